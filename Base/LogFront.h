// Internals of the log front shared by Log, the log core switch and log captures.
#pragma once

#include <mutex>

namespace QEN {

class LogCapture;

namespace LogFront {

// Log is called from worker threads too; one recursive lock serializes entries, since a core's
// callbacks may log again on the same thread.
std::unique_lock<std::recursive_mutex> Lock();
// The lock if it can be had within that many milliseconds, else an unlocked one: for a thread that writes the log's
// last lines while the thread that holds the lock may never let it go.
std::unique_lock<std::recursive_mutex> TryLock(int milliseconds);
void AddCapture(LogCapture* capture);
void RemoveCapture(LogCapture* capture);

} // namespace LogFront

} // namespace QEN
