// Mbed TLS's crypto library, loaded at the first digest or Base64 text that needs it: a start that needs none maps
// and relocates none of it.
#pragma once

#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

namespace QEN {

struct CryptoFunctions {
    decltype(&::mbedtls_md5_ret) md5;
    decltype(&::mbedtls_sha1_ret) sha1;
    decltype(&::mbedtls_sha256_ret) sha256;
    decltype(&::mbedtls_base64_encode) base64Encode;
    decltype(&::mbedtls_base64_decode) base64Decode;
};

// The library's functions, all found, or null when it cannot be loaded (logged once).
const CryptoFunctions* Crypto();

} // namespace QEN
