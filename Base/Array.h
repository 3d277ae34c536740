// The engine's checked array: a bad index is logged at Error with the element type's name, and
// the operation goes on with a defined result so that a script with a wrong index keeps running.
#pragma once

#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <vector>

namespace QEN {

enum class ArrayOperation { Access, Insert, Remove };

// Logs "Invalid '<type>' array index: <index>, size: <size>" (or the insert and remove forms).
void ReportBadArrayIndex(ArrayOperation operation, const String& typeName, int32_t index, uint32_t size);
// Logs that an array cannot be copied into itself.
void ReportArrayCopyIntoItself();

template <class T> class Array : public std::vector<T> {
public:
    using Base = std::vector<T>;
    using Base::Base;
    using Reference = typename Base::reference;
    using ConstReference = typename Base::const_reference;

    Reference at(int32_t index)
    {
        if (IsValid(index))
            return Base::operator[](static_cast<uint32_t>(index));
        ReportBadArrayIndex(ArrayOperation::Access, GetTypeName<T>(), index, Size());
        return FallbackElement();
    }
    ConstReference at(int32_t index) const { return const_cast<Array*>(this)->at(index); }

    // Inserts before the element at the index; a bad index appends instead.
    Reference InsertAt(int32_t index, const T& value)
    {
        if (static_cast<uint32_t>(index) <= Size()) {
            Base::insert(Base::begin() + static_cast<uint32_t>(index), value);
            return Base::operator[](static_cast<uint32_t>(index));
        }
        ReportBadArrayIndex(ArrayOperation::Insert, GetTypeName<T>(), index, Size());
        Base::push_back(value);
        return Base::back();
    }

    void RemoveAt(int32_t index)
    {
        if (!IsValid(index)) {
            ReportBadArrayIndex(ArrayOperation::Remove, GetTypeName<T>(), index, Size());
            return;
        }
        Base::erase(Base::begin() + static_cast<uint32_t>(index));
    }

    // Appends copies of the source's elements to the destination.
    static void CopyFrom(Array& destination, const Array& source)
    {
        if (&destination == &source) {
            ReportArrayCopyIntoItself();
            return;
        }
        destination.Base::insert(destination.end(), source.begin(), source.end());
    }

    uint32_t Size() const { return static_cast<uint32_t>(Base::size()); }

private:
    // Every negative index reads as a large unsigned one, so it is invalid too.
    bool IsValid(int32_t index) const { return static_cast<uint32_t>(index) < Size(); }

    // One element per element type, shared by every array of that type. It is made new at each failed
    // access, so a value written through one bad index never shows in another array and holds no object.
    static Reference FallbackElement()
    {
        static Array fallback;
        fallback.Base::clear();
        fallback.Base::resize(1);
        return fallback.Base::operator[](0);
    }
};

using StringArray = Array<String>;

// The element at the index, or the process-wide fallback text (made from the first caller's
// fallback and never changed) when the index is outside the array.
const String& GetStringAt(const StringArray& array, int32_t index, const String& fallback);
// The position of the first element equal to the text, or -1.
int32_t FindStringIndex(const StringArray& array, const String& text);

// Equal elements in order: all of them with count -1 (sizes must match), else the first count,
// which both arrays must hold.
bool ArrayEquals(const Array<int32_t>& a, const Array<int32_t>& b, int32_t count);
bool ArrayEquals(const StringArray& a, const StringArray& b, int32_t count);

} // namespace QEN
