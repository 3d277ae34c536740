// Base64 through Mbed TLS.
#include "Base/Base64.h"

#include <mbedtls/base64.h>

namespace QEN {

String EncodeBase64(const String& bytes)
{
    if (bytes.empty())
        return {};
    size_t needed = 0;
    auto source = reinterpret_cast<const unsigned char*>(bytes.data());
    mbedtls_base64_encode(nullptr, 0, &needed, source, bytes.size());
    String text(needed, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(
            reinterpret_cast<unsigned char*>(text.data()), text.size(), &written, source, bytes.size())
        != 0)
        return {};
    text.resize(written);
    return text;
}

String DecodeBase64(const String& text)
{
    if (text.empty())
        return {};
    size_t needed = 0;
    auto source = reinterpret_cast<const unsigned char*>(text.data());
    if (mbedtls_base64_decode(nullptr, 0, &needed, source, text.size()) == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        return {};
    String bytes(needed, '\0');
    size_t written = 0;
    if (mbedtls_base64_decode(
            reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), &written, source, text.size())
        != 0)
        return {};
    bytes.resize(written);
    return bytes;
}

} // namespace QEN
