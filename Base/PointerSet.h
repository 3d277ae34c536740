// QEN::PointerSet: a set of plain addresses in one block, for the walks that note each object they meet once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace QEN {

// Open addressing over a power of two of places, at most half of them taken. Emptying keeps the room, so a walk
// made every frame allocates nothing once the room is there; an insert allocates only when the room doubles.
class PointerSet {
public:
    PointerSet() = default;
    PointerSet(const PointerSet&) = delete;
    PointerSet& operator=(const PointerSet&) = delete;

    // True when the address was not in the set yet. Null is never held.
    bool Insert(const void* address)
    {
        if (!address)
            return false;
        if ((m_size + 1) * 2 > m_room)
            Grow();
        const size_t mask = m_room - 1;
        for (size_t at = Hash(address) & mask;; at = (at + 1) & mask) {
            if (m_places[at] == address)
                return false;
            if (!m_places[at]) {
                m_places[at] = address;
                ++m_size;
                return true;
            }
        }
    }
    bool Contains(const void* address) const
    {
        if (!address || m_size == 0)
            return false;
        const size_t mask = m_room - 1;
        for (size_t at = Hash(address) & mask; m_places[at]; at = (at + 1) & mask)
            if (m_places[at] == address)
                return true;
        return false;
    }
    void Clear()
    {
        if (m_size == 0)
            return;
        // A set far larger than what filled it last gives its room back.
        if (m_room > kLeastRoom && m_size * 16 < m_room) {
            m_places.reset();
            m_room = 0;
        } else {
            std::memset(m_places.get(), 0, m_room * sizeof(const void*));
        }
        m_size = 0;
    }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    static constexpr size_t kLeastRoom = 64;

    static size_t Hash(const void* address)
    {
        // Objects lie at least 16 bytes apart: the multiply spreads the high bits over the low ones.
        const uint64_t value = reinterpret_cast<uintptr_t>(address);
        return size_t((value * 0x9E3779B97F4A7C15ull) >> 20);
    }

    void Grow()
    {
        const size_t room = m_room ? m_room * 2 : kLeastRoom;
        std::unique_ptr<const void*[]> old = std::move(m_places);
        const size_t oldRoom = m_room;
        m_places = std::make_unique<const void*[]>(room);
        m_room = room;
        const size_t mask = room - 1;
        for (size_t i = 0; i < oldRoom; ++i) {
            const void* address = old[i];
            if (!address)
                continue;
            size_t at = Hash(address) & mask;
            while (m_places[at])
                at = (at + 1) & mask;
            m_places[at] = address;
        }
    }

    std::unique_ptr<const void*[]> m_places;
    size_t m_room = 0;
    size_t m_size = 0;
};

} // namespace QEN
