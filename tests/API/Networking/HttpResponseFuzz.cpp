// libFuzzer entry for the HTTP response reader (built with -DQEN_FUZZ=ON and clang).
#include "HttpResponseFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetTest::FuzzHttpResponse(data, size);
    return 0;
}
