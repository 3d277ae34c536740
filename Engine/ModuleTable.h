// The modules the start-up registers, in their registration order.
#pragma once

#include <vector>

namespace QEN {

struct ModuleRegistration {
    const char* name;
    void (*registerTypes)();
    void (*registerMembers)();
};

// Defined beside the modules, which the engine core does not include; the `qen` executable links it.
std::vector<ModuleRegistration> ModuleRegistrations();

} // namespace QEN
