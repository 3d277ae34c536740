// A library whose loading waits until its process may run on two processors or more: a probe child kept on one
// answers only once its parent lets it onto the parent's own. After ten seconds it ends the process unanswered.
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void WaitForASecondProcessor()
{
    for (int i = 0; i < 10000; ++i) {
        cpu_set_t processors;
        CPU_ZERO(&processors);
        if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2)
            return;
        const timespec pause { 0, 1000000 };
        nanosleep(&pause, nullptr);
    }
    _exit(0);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ProbeWaiterReady()
{
    return 1;
}
