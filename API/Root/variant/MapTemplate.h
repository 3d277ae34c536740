// The shape shared by the string- and symbol-keyed maps: a hash map with a fixed miss value.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <unordered_map>

namespace QEN {
class Abstract;
class Serial;
} // namespace QEN

namespace Root {

// What a look-up that misses returns, and how two stored values compare.
template <class Value> struct MapValueTraits {
    static Value Miss() { return Value(); }
    static Value Read(const Value& stored) { return stored; }
    static bool Equal(const Value& a, const Value& b) { return a == b; }
};
template <> struct MapValueTraits<int32_t> {
    static int32_t Miss() { return -1; }
    static int32_t Read(int32_t stored) { return stored; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
// A weak entry is read through a strong reference, so an entry whose object is gone reads empty.
template <class T> struct MapValueTraits<QEN::WeakPtr<T>> {
    static QEN::WeakPtr<T> Miss() { return {}; }
    static QEN::WeakPtr<T> Read(const QEN::WeakPtr<T>& stored) { return QEN::WeakPtr<T>(stored.lock()); }
    static bool Equal(const QEN::WeakPtr<T>& a, const QEN::WeakPtr<T>& b) { return a.lock().Ptr() == b.lock().Ptr(); }
};

// A symbol is its own hash.
struct SymbolHash {
    size_t operator()(uint32_t symbol) const { return symbol; }
};

template <class Key, class Value, class Hash = std::hash<Key>> class KeyedMap {
public:
    using Storage = std::unordered_map<Key, Value, Hash>;

    KeyedMap()
        : mMap(8)
    {
        mMap.max_load_factor(1.0f);
    }

    // Never inserts.
    Value Get(const Key& key) const
    {
        auto found = mMap.find(key);
        return found == mMap.end() ? MapValueTraits<Value>::Miss() : MapValueTraits<Value>::Read(found->second);
    }
    void Set(const Key& key, const Value& value) { mMap[key] = value; }
    bool Exists(const Key& key) const { return mMap.find(key) != mMap.end(); }
    int32_t Get_Size() const { return static_cast<int32_t>(mMap.size()); }
    void Clear() { mMap.clear(); }

    bool operator==(const KeyedMap& other) const
    {
        if (mMap.size() != other.mMap.size())
            return false;
        for (const auto& [key, value] : mMap) {
            auto found = other.mMap.find(key);
            if (found == other.mMap.end() || !MapValueTraits<Value>::Equal(value, found->second))
                return false;
        }
        return true;
    }

    // The entries are never stored: maps hold run-time state only.
    void Serialize(QEN::Serial*) { }

    Storage mMap;
};

} // namespace Root
