// Digests through the one-shot functions of Mbed TLS; empty when its library cannot be loaded.
#include "Base/Digest.h"

#include "Base/CryptoLibrary.h"
#include "Base/HexText.h"

namespace QEN {

namespace {

// Each digest function fetches the crypto function table, has it fill a stack buffer of the
// digest's exact size, and turns that buffer into hex text here. When the table is null they
// return an empty string, which no real digest equals, so callers can tell the two apart.
String DigestToHex(const unsigned char* digest, size_t size)
{
    // The explicit size keeps zero bytes inside the digest from ending the string early.
    return BytesToHex(String(reinterpret_cast<const char*>(digest), size));
}

const unsigned char* Bytes(const String& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

String Md5Hex(const String& bytes)
{
    return Md5Hex(bytes.data(), bytes.size());
}

String Md5Hex(const void* start, size_t length)
{
    const CryptoFunctions* crypto = Crypto();
    if (!crypto)
        return {};
    unsigned char digest[16];
    crypto->md5(static_cast<const unsigned char*>(start), length, digest);
    return DigestToHex(digest, sizeof digest);
}

String Sha1Hex(const String& bytes)
{
    const CryptoFunctions* crypto = Crypto();
    if (!crypto)
        return {};
    unsigned char digest[20];
    crypto->sha1(Bytes(bytes), bytes.size(), digest);
    return DigestToHex(digest, sizeof digest);
}

String Sha256Hex(const String& bytes)
{
    const CryptoFunctions* crypto = Crypto();
    if (!crypto)
        return {};
    unsigned char digest[32];
    // The final 0 selects SHA-256; 1 would select SHA-224.
    crypto->sha256(Bytes(bytes), bytes.size(), digest, 0);
    return DigestToHex(digest, sizeof digest);
}

} // namespace QEN
