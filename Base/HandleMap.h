// QEN::HandleMap: values by non-zero 32-bit handle in one table, for the maps that hold an entry for each of
// thousands of objects (a world's bodies): no allocation of its own per entry, as a node map makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace QEN {

// Open addressing with linear probing over a power of two of places, at most three quarters of them taken; a removal
// moves the entries after it back, so that no place is left marked as deleted. Handle 0 marks an empty place, and is
// never held. Values are small and cheap to move (pointers); a pointer to a value holds only until the next insert or
// removal.
template <class V> class HandleMap {
public:
    HandleMap() = default;
    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    V* Find(uint32_t handle)
    {
        const size_t at = PlaceOf(handle);
        return at == kNowhere ? nullptr : &m_values[at];
    }
    const V* Find(uint32_t handle) const { return const_cast<HandleMap*>(this)->Find(handle); }
    bool Contains(uint32_t handle) const { return PlaceOf(handle) != kNowhere; }

    // The value under the handle, made (value-initialised) when there is none. Null for handle 0.
    V* FindOrAdd(uint32_t handle)
    {
        if (handle == 0)
            return nullptr;
        if (V* found = Find(handle))
            return found;
        if ((m_size + 1) * 4 > m_room * 3)
            Grow();
        const size_t at = FreePlaceFor(handle);
        m_handles[at] = handle;
        m_values[at] = V();
        ++m_size;
        return &m_values[at];
    }

    // True when the handle was held.
    bool Erase(uint32_t handle)
    {
        size_t hole = PlaceOf(handle);
        if (hole == kNowhere)
            return false;
        const size_t mask = m_room - 1;
        // Each entry after the hole whose probe passes it moves into it, which leaves a hole where it was.
        for (size_t at = (hole + 1) & mask; m_handles[at] != 0; at = (at + 1) & mask) {
            const size_t home = Home(m_handles[at]);
            // Whether home lies cyclically in (hole, at]: then the entry is found from home without the hole.
            const bool reachable = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (reachable)
                continue;
            m_handles[hole] = m_handles[at];
            m_values[hole] = std::move(m_values[at]);
            hole = at;
        }
        m_handles[hole] = 0;
        m_values[hole] = V();
        --m_size;
        return true;
    }

    // Calls visit(handle, value) for every entry, in no particular order; the visit must not change the map.
    template <class F> void ForEach(F&& visit) const
    {
        for (size_t i = 0; i < m_room; ++i)
            if (m_handles[i] != 0)
                visit(m_handles[i], m_values[i]);
    }

    void Clear()
    {
        m_handles.reset();
        m_values.reset();
        m_room = 0;
        m_size = 0;
    }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    static constexpr size_t kLeastRoom = 16;
    static constexpr size_t kNowhere = SIZE_MAX;

    // Handles are handed out in sequence: the multiply spreads them over the places.
    size_t Home(uint32_t handle) const
    {
        return size_t((uint64_t(handle) * 0x9E3779B97F4A7C15ull) >> 32) & (m_room - 1);
    }

    size_t PlaceOf(uint32_t handle) const
    {
        if (handle == 0 || m_size == 0)
            return kNowhere;
        const size_t mask = m_room - 1;
        for (size_t at = Home(handle); m_handles[at] != 0; at = (at + 1) & mask)
            if (m_handles[at] == handle)
                return at;
        return kNowhere;
    }

    size_t FreePlaceFor(uint32_t handle) const
    {
        const size_t mask = m_room - 1;
        size_t at = Home(handle);
        while (m_handles[at] != 0)
            at = (at + 1) & mask;
        return at;
    }

    void Grow()
    {
        const size_t oldRoom = m_room;
        std::unique_ptr<uint32_t[]> oldHandles = std::move(m_handles);
        std::unique_ptr<V[]> oldValues = std::move(m_values);
        const size_t room = oldRoom ? oldRoom * 2 : kLeastRoom;
        m_handles = std::make_unique<uint32_t[]>(room);
        m_values = std::make_unique<V[]>(room);
        m_room = room;
        for (size_t i = 0; i < oldRoom; ++i) {
            if (oldHandles[i] == 0)
                continue;
            const size_t at = FreePlaceFor(oldHandles[i]);
            m_handles[at] = oldHandles[i];
            m_values[at] = std::move(oldValues[i]);
        }
    }

    std::unique_ptr<uint32_t[]> m_handles;
    std::unique_ptr<V[]> m_values;
    size_t m_room = 0;
    size_t m_size = 0;
};

} // namespace QEN
