// Scratch allocator handed to the physics update. Bullet needs no scratch, so only the size is kept.
#pragma once

#include "Support/jolt/Core.h"

namespace Support::Jolt {

class TempAllocator {
public:
    virtual ~TempAllocator() = default;
};

class TempAllocatorImpl final : public TempAllocator {
public:
    explicit TempAllocatorImpl(uint size)
        : m_Size(size)
    {
    }

    uint GetSize() const { return m_Size; }

private:
    uint m_Size;
};

} // namespace Support::Jolt
