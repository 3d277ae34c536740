// Threads with a chosen stack size, over POSIX threads.
#include "Platform/StackThread.h"

#include <pthread.h>

#include <cstdint>

namespace Platform {

namespace {

void* RunBody(void* context)
{
    (*static_cast<const std::function<void()>*>(context))();
    return nullptr;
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
    // The lowest address the thread may use, found once per thread (for the main thread the system reads its
    // memory map for it).
    thread_local uintptr_t t_limit = 0;
    thread_local bool t_known = false;
    if (!t_known) {
        t_known = true;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* low = nullptr;
            size_t size = 0;
            size_t guard = 0;
            if (pthread_attr_getstack(&attributes, &low, &size) == 0 && size != 0) {
                pthread_attr_getguardsize(&attributes, &guard);
                t_limit = reinterpret_cast<uintptr_t>(low) + guard;
            }
            pthread_attr_destroy(&attributes);
        }
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return t_limit != 0 && here > t_limit ? here - t_limit : 0;
}

} // namespace Platform
