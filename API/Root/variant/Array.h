// Root::Array: the static array functions of the API over variant arrays; the record itself holds nothing.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Root/RootEnums.gen.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class Variant;

class Array {
public:
    static inline QEN::WeakPtr<APINode> sType;

    // Every function works on a copy of the elements: the array passed in never changes.
    static bool Func_Contains(const Variant& array, const Variant& value);
    // The index of the first equal element, or -1.
    static int32_t Func_Search(const Variant& array, const Variant& value);
    // A stable sort by the method; key and descending are accepted and ignored.
    static QEN::Array<Variant> Func_Sort(
        const Variant& array, int32_t key, bool descending, Enum_ArraySortMethod method);

    // Whether a comes before b under the method; false for an unknown method, which keeps the order.
    static bool SortsBefore(const Variant& a, const Variant& b, Enum_ArraySortMethod method);

    // An empty record: only a record is equal to itself, and nothing is stored.
    bool operator==(const Array& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
