// QEN::VariantValue: what Base's streams know of the variant values they carry.
#pragma once

namespace QEN {

// Variants live above Base: their class derives from this one and names itself by specializing VariantClass for
// void, so that a stream can read one by value. Base's own streams carry none.
class VariantValue {
protected:
    VariantValue() = default;
};
template <class Tag> struct VariantClass;

} // namespace QEN
