// The native type's C++ spelling.
#include "tools/bindgen/GlueModel.h"

#include "tools/bindgen/Template.h"

namespace Bindgen {

namespace {

constexpr const char* kArrayType = "QEN::Array<{{element}}>";
constexpr const char* kStrongType = "QEN::StrongPtr<{{class}}>";
constexpr const char* kWeakType = "QEN::WeakPtr<{{class}}>";
constexpr const char* kEnumType = "QEN::Glue::EnumValue";
constexpr const char* kVoidType = "void";

} // namespace

NativeType NativeType::Element() const
{
    NativeType element = *this;
    element.array = false;
    return element;
}

String NativeType::Text() const
{
    if (array)
        return RenderTemplate(kArrayType, { { "element", Element().Text() } });
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Void:
        return kVoidType;
    case Kind::Enum:
        return kEnumType;
    case Kind::Borrowed:
        return name;
    case Kind::Value:
    case Kind::Object:
        break;
    }
    if (holder == Holder::Strong)
        return RenderTemplate(kStrongType, { { "class", name } });
    if (holder == Holder::Weak)
        return RenderTemplate(kWeakType, { { "class", name } });
    return name;
}

} // namespace Bindgen
