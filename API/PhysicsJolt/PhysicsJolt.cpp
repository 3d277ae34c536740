// The plug-in callbacks and the library's process-wide set-up.
#include "API/PhysicsJolt/PhysicsJolt.h"

#include "Base/Log.h"
#include "Support/jolt/Jolt.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <thread>

namespace JPH = Support::Jolt;

namespace PhysicsJolt {

JPH::TempAllocatorImpl* gTempAllocator = nullptr;
JPH::JobSystemThreadPool* gJobSystem = nullptr;

namespace {

bool g_libraryReady = false;

} // namespace

void TraceHook(const char* format, ...)
{
    char buffer[kTraceBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    QEN::LogDebug(buffer);
}

void PluginInit()
{
    // A second run would replace the globals and leave the first allocator and job system behind, still in use by
    // nothing: the set-up is kept from the first run.
    if (g_libraryReady)
        return;
    g_libraryReady = true;
    JPH::RegisterDefaultAllocator();
    JPH::Trace = &TraceHook;
    JPH::Factory::sInstance = new JPH::Factory();
    JPH::RegisterTypes();
    gTempAllocator = new JPH::TempAllocatorImpl(kTempAllocatorSize);
    const int processors = int(std::thread::hardware_concurrency());
    gJobSystem = new (std::nothrow) JPH::JobSystemThreadPool(kMaxJobs, kMaxBarriers, std::max(processors - 1, 0));
}

void PluginTerminate() { }

bool IsLibraryReady()
{
    return g_libraryReady;
}

} // namespace PhysicsJolt
