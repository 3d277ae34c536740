// The plug-in callbacks and the library's process-wide set-up.
#include "API/PhysicsJolt/PhysicsJolt.h"

#include "Base/Log.h"
#include "Support/jolt/Jolt.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <thread>
#include <utility>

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
    // Every call repeats each step, and what it makes replaces what an earlier call made. That is released once
    // replaced: no world steps while a script runs and nothing else keeps it, so keeping it would only leave its
    // workers waiting for the end of the process.
    JPH::RegisterDefaultAllocator();
    JPH::Trace = &TraceHook;
    JPH::Factory* factory = new JPH::Factory();
    delete std::exchange(JPH::Factory::sInstance, factory);
    JPH::RegisterTypes();
    auto* temp = new JPH::TempAllocatorImpl(kTempAllocatorSize);
    delete std::exchange(gTempAllocator, temp);
    const int processors = int(std::thread::hardware_concurrency());
    auto* jobs = new (std::nothrow) JPH::JobSystemThreadPool(kMaxJobs, kMaxBarriers, std::max(processors - 1, 0));
    delete std::exchange(gJobSystem, jobs);
    g_libraryReady = true;
}

void PluginTerminate() { }

bool IsLibraryReady()
{
    return g_libraryReady;
}

} // namespace PhysicsJolt
