// Assertions of engine invariants: a failed one is logged at Fatal and stops the process.
#pragma once

namespace QEN {

// Logs "Failed assertion: " followed by the expression at level Fatal, then calls FatalExit.
[[noreturn]] void FailAssertion(const char* expression);

} // namespace QEN

#define QEN_ASSERT(expression)                                                                                         \
    do {                                                                                                               \
        if (!(expression))                                                                                             \
            ::QEN::FailAssertion(#expression);                                                                         \
    } while (false)
