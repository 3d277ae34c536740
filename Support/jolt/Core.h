// Process-wide set-up of the physics layer: integer names, allocation and trace hooks, the factory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Support::Jolt {

using uint = unsigned int;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

using AllocateFunction = void* (*)(size_t size);
using FreeFunction = void (*)(void* block);
using AlignedAllocateFunction = void* (*)(size_t size, size_t alignment);
using AlignedFreeFunction = void (*)(void* block);
using TraceFunction = void (*)(const char* format, ...);

// The hooks start out as the default allocator, so the layer works before RegisterDefaultAllocator too.
extern AllocateFunction Allocate;
extern FreeFunction Free;
extern AlignedAllocateFunction AlignedAllocate;
extern AlignedFreeFunction AlignedFree;

// Receives the layer's own problem reports; does nothing until a program points it elsewhere.
extern TraceFunction Trace;

// Points the allocation hooks at the C run time.
void RegisterDefaultAllocator();

// Stands for the serialization factory; this layer creates nothing through it.
class Factory {
public:
    static Factory* sInstance;
};

// Marks the layer's types as registered; needs Factory::sInstance.
void RegisterTypes();
bool AreTypesRegistered();

} // namespace Support::Jolt
