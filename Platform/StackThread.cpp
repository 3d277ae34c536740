// Threads with a chosen stack size, over POSIX threads.
#include "Platform/StackThread.h"

#include <pthread.h>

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

} // namespace Platform
