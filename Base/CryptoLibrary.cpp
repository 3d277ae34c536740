// Loading the crypto library once, at its first use.
#include "Base/CryptoLibrary.h"

#include "Base/Log.h"
#include "Platform/DynamicLibrary.h"

namespace QEN {

// Opens the library on the first call, looks up the five functions by name and hands every caller
// the same table, or null if anything is missing.
const CryptoFunctions* Crypto()
{
    // The static's initializer runs once, even with several threads calling, and its result is
    // kept: after a failure, later calls return null without another try or log line.
    static const CryptoFunctions* s_functions = []() -> const CryptoFunctions* {
        // Static because the returned pointer is used long after the lambda has ended.
        static CryptoFunctions functions;
        void* library = Platform::OpenLibrary(QEN_MBEDCRYPTO_LIBRARY);
        if (library) {
            functions.md5
                = reinterpret_cast<decltype(functions.md5)>(Platform::LibrarySymbol(library, "mbedtls_md5_ret"));
            functions.sha1
                = reinterpret_cast<decltype(functions.sha1)>(Platform::LibrarySymbol(library, "mbedtls_sha1_ret"));
            functions.sha256
                = reinterpret_cast<decltype(functions.sha256)>(Platform::LibrarySymbol(library, "mbedtls_sha256_ret"));
            functions.base64Encode = reinterpret_cast<decltype(functions.base64Encode)>(
                Platform::LibrarySymbol(library, "mbedtls_base64_encode"));
            functions.base64Decode = reinterpret_cast<decltype(functions.base64Decode)>(
                Platform::LibrarySymbol(library, "mbedtls_base64_decode"));
            // The table is handed out only when complete, so callers test the one pointer and not
            // each function.
            if (functions.md5 && functions.sha1 && functions.sha256 && functions.base64Encode && functions.base64Decode)
                return &functions;
        }
        LogError(String("The crypto library ") + QEN_MBEDCRYPTO_LIBRARY
            + " could not be loaded: " + Platform::LibraryError());
        return nullptr;
    }();
    return s_functions;
}

} // namespace QEN
