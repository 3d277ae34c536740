// The node kinds and flag bits of API nodes; a variant's Flags use the same bits.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace Root {

// Numbers the node kinds and names the bits of two separate flag words, with helpers to combine
// and test them. The same bit differs between the words: bit 20 is E_transient in one and
// E_registered in the other. HasFlag picks its overload from the flag's enum, but the word itself
// is a plain integer, so the caller must pass the matching one.
enum class Enum_APINodeType : enum_int {
    E_root = 0,
    E_node = 1,
    E_namespace = 2,
    E_type = 3,
    E_class = 4,
    E_property = 5,
    E_function = 6,
    E_event = 7,
    E_arg = 8,
    E_enum = 9,
    E_flags = 10,
    E_const = 11,
    E_unresolved = 12,
};

// All 32 bits are taken; the unsigned shifts keep bit 31 well defined.
enum class Enum_APINodeFlags : uint32_t {
    E_intrinsic = 1u << 0,
    E_editor = 1u << 1,
    E_struct = 1u << 2,
    E_customtype = 1u << 3,
    E_domain = 1u << 4,
    E_customserial = 1u << 5,
    E_resource = 1u << 6,
    E_forward = 1u << 7,
    E_pointer = 1u << 8,
    E_weak = 1u << 9,
    E_cpointer = 1u << 10,
    E_array = 1u << 11,
    E_static = 1u << 12,
    E_readonly = 1u << 13,
    E_virtual = 1u << 14,
    E_pure = 1u << 15,
    E_impure = 1u << 16,
    E_poly = 1u << 17,
    E_parent = 1u << 18,
    E_nonequal = 1u << 19,
    E_transient = 1u << 20,
    E_scripted = 1u << 21,
    E_simplearray = 1u << 22,
    E_transparent = 1u << 23,
    E_dynamic = 1u << 24,
    E_connection = 1u << 25,
    E_style = 1u << 26,
    E_override = 1u << 27,
    E_tick = 1u << 28,
    E_callback = 1u << 29,
    E_container = 1u << 30,
    E_branches = 1u << 31,
};

enum class Enum_APINodeGeneratedFlags : uint32_t {
    // GetBitIndex turns this into 7, the setter's element in GeneratedFunctions.
    E_setter = 1u << 7,
    E_registered = 1u << 20,
    E_user = 1u << 22,
};

constexpr uint32_t operator|(Enum_APINodeFlags a, Enum_APINodeFlags b)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
// Lets a chain go on after the first pair has become an integer: E_static | E_readonly gives
// 0x3000, and adding E_intrinsic gives 0x3001.
constexpr uint32_t operator|(uint32_t a, Enum_APINodeFlags b)
{
    return a | static_cast<uint32_t>(b);
}
constexpr bool HasFlag(uint32_t flags, Enum_APINodeFlags flag)
{
    return (flags & static_cast<uint32_t>(flag)) != 0;
}
constexpr bool HasFlag(uint32_t flags, Enum_APINodeGeneratedFlags flag)
{
    return (flags & static_cast<uint32_t>(flag)) != 0;
}

// The bit number of a single-bit value, -1 for any other value.
int32_t GetBitIndex(uint32_t value);

} // namespace Root
