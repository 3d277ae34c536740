// Base64 through Mbed TLS; empty when its library cannot be loaded.
#include "Base/Base64.h"

#include "Base/CryptoLibrary.h"

namespace QEN {

// Converts between bytes and Base64 text with two library calls each way: one without a buffer to
// learn the size, one to fill a string of that size. Empty input returns before Crypto(), so it
// never loads the library.
String EncodeBase64(const String& bytes)
{
    const CryptoFunctions* crypto = bytes.empty() ? nullptr : Crypto();
    if (!crypto)
        return {};
    size_t needed = 0;
    auto source = reinterpret_cast<const unsigned char*>(bytes.data());
    crypto->base64Encode(nullptr, 0, &needed, source, bytes.size());
    String text(needed, '\0');
    size_t written = 0;
    if (crypto->base64Encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written, source, bytes.size())
        != 0)
        return {};
    // The size asked for includes a terminating zero, the written count does not: 3 bytes need 5
    // and write 4.
    text.resize(written);
    return text;
}

String DecodeBase64(const String& text)
{
    const CryptoFunctions* crypto = text.empty() ? nullptr : Crypto();
    if (!crypto)
        return {};
    size_t needed = 0;
    auto source = reinterpret_cast<const unsigned char*>(text.data());
    // Valid text also gets an error here, for the missing buffer, so only the invalid-character
    // code ends the call.
    if (crypto->base64Decode(nullptr, 0, &needed, source, text.size()) == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        return {};
    String bytes(needed, '\0');
    size_t written = 0;
    if (crypto->base64Decode(
            reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), &written, source, text.size())
        != 0)
        return {};
    bytes.resize(written);
    return bytes;
}

} // namespace QEN
