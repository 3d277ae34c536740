// A library whose loading ends its process at once: a prober that ends before it has answered.
#include <unistd.h>

namespace {

__attribute__((constructor)) void EndAtOnce()
{
    _exit(3);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ProbeQuitterReady()
{
    return 1;
}
