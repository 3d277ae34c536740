// Default allocation hooks, the silent trace hook and type registration.
#include "Support/jolt/Core.h"

#include <cstdlib>

namespace Support::Jolt {

namespace {

void* DefaultAllocate(size_t size)
{
    return std::malloc(size);
}

void DefaultFree(void* block)
{
    std::free(block);
}

void* DefaultAlignedAllocate(size_t size, size_t alignment)
{
    // aligned_alloc wants a power of two of at least pointer size and a size that is a multiple of it.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void DefaultAlignedFree(void* block)
{
    std::free(block);
}

void SilentTrace(const char*, ...) { }

bool g_TypesRegistered = false;

} // namespace

AllocateFunction Allocate = DefaultAllocate;
FreeFunction Free = DefaultFree;
AlignedAllocateFunction AlignedAllocate = DefaultAlignedAllocate;
AlignedFreeFunction AlignedFree = DefaultAlignedFree;
TraceFunction Trace = SilentTrace;

Factory* Factory::sInstance = nullptr;

void RegisterDefaultAllocator()
{
    Allocate = DefaultAllocate;
    Free = DefaultFree;
    AlignedAllocate = DefaultAlignedAllocate;
    AlignedFree = DefaultAlignedFree;
}

void RegisterTypes()
{
    if (Factory::sInstance == nullptr) {
        Trace("Jolt: RegisterTypes needs Factory::sInstance");
        return;
    }
    g_TypesRegistered = true;
}

bool AreTypesRegistered()
{
    return g_TypesRegistered;
}

} // namespace Support::Jolt
