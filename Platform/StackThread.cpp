// Threads with a chosen stack size, over POSIX threads.
#include "Platform/StackThread.h"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

void* RunBody(void* context)
{
    (*static_cast<const std::function<void()>*>(context))();
    return nullptr;
}

// The lowest address a thread's stack may use as the thread library reports it, or 0. For the main thread the
// library finds the stack in the process's whole memory map.
uintptr_t ReportedStackLimit()
{
    uintptr_t limit = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        size_t size = 0;
        size_t guard = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0 && size != 0) {
            pthread_attr_getguardsize(&attributes, &guard);
            limit = reinterpret_cast<uintptr_t>(low) + guard;
        }
        pthread_attr_destroy(&attributes);
    }
    return limit;
}

// The main thread's limit without the memory map: the kernel puts the program's file name at the very top of the
// stack, so the stack's mapping ends at the page after that name, and the stack reaches down the stack's size limit
// from there. 0 when the limit is unlimited or the name is missing.
uintptr_t MainStackLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    const long page = sysconf(_SC_PAGESIZE);
    if (name == nullptr || page <= 0)
        return 0;
    const uintptr_t nameEnd = reinterpret_cast<uintptr_t>(name) + std::strlen(name) + 1;
    const uintptr_t top = (nameEnd + uintptr_t(page) - 1) & ~(uintptr_t(page) - 1);
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here >= top || top - here > limit.rlim_cur)
        return 0;
    return top - uintptr_t(limit.rlim_cur);
}

} // namespace

bool RunWithStack(size_t stackBytes, const std::function<void()>& body)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool made = pthread_attr_setstacksize(&attributes, stackBytes) == 0
        && pthread_create(&thread, &attributes, RunBody, const_cast<std::function<void()>*>(&body)) == 0;
    pthread_attr_destroy(&attributes);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

size_t StackRoomLeft()
{
    // Found once per thread.
    thread_local uintptr_t t_limit = 0;
    thread_local bool t_known = false;
    if (!t_known) {
        t_known = true;
        if (gettid() == getpid())
            t_limit = MainStackLimit();
        if (t_limit == 0)
            t_limit = ReportedStackLimit();
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return t_limit != 0 && here > t_limit ? here - t_limit : 0;
}

} // namespace Platform
