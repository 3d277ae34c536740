// Digests through the one-shot functions of Mbed TLS.
#include "Base/Digest.h"

#include "Base/HexText.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

namespace QEN {

namespace {

String DigestToHex(const unsigned char* digest, size_t size)
{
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
    unsigned char digest[16];
    mbedtls_md5_ret(static_cast<const unsigned char*>(start), length, digest);
    return DigestToHex(digest, sizeof digest);
}

String Sha1Hex(const String& bytes)
{
    unsigned char digest[20];
    mbedtls_sha1_ret(Bytes(bytes), bytes.size(), digest);
    return DigestToHex(digest, sizeof digest);
}

String Sha256Hex(const String& bytes)
{
    unsigned char digest[32];
    mbedtls_sha256_ret(Bytes(bytes), bytes.size(), digest, 0);
    return DigestToHex(digest, sizeof digest);
}

} // namespace QEN
