// Running one piece of work on a thread of its own with a stack of a chosen size.
#pragma once

#include <cstddef>
#include <functional>

namespace Platform {

// Runs body on a new thread whose stack holds stackBytes and waits for it to end. The stack is only
// reserved: pages are taken as the work reaches them. False when no such thread could be made.
bool RunWithStack(size_t stackBytes, const std::function<void()>& body);

// The bytes of the calling thread's stack left below the caller's frame; 0 when the thread cannot tell its stack.
size_t StackRoomLeft();

} // namespace Platform
