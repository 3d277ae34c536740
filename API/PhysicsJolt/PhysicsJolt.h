// The PhysicsJolt module's own members: the plug-in callbacks that prepare the physics library for the process, the
// library's trace hook, and the scratch allocator and job system every world steps with.
#pragma once

namespace Support::Jolt {
class TempAllocatorImpl;
class JobSystemThreadPool;
} // namespace Support::Jolt

namespace PhysicsJolt {

// Size of the scratch block handed to every update.
inline constexpr unsigned kTempAllocatorSize = 26214400;
inline constexpr unsigned kMaxJobs = 2048;
inline constexpr unsigned kMaxBarriers = 8;
// Longest trace message, its terminating zero included.
inline constexpr int kTraceBufferSize = 1024;

// Null until PluginInit has run; replaced by each later run.
extern Support::Jolt::TempAllocatorImpl* gTempAllocator;
extern Support::Jolt::JobSystemThreadPool* gJobSystem;

// Prepares the library: allocation and trace hooks, factory, type registration, scratch allocator and a job system
// of one worker fewer than the processors. Each call (scripts can make them) does it all again, in place of what
// the call before made.
void PluginInit();
// Nothing to undo: the library's set-up lasts until the process ends.
void PluginTerminate();
// True once PluginInit has run.
bool IsLibraryReady();

// The library's trace output, logged at level Debug.
void TraceHook(const char* format, ...);

} // namespace PhysicsJolt
