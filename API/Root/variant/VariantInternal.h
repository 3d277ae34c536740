// Helpers shared by the variant sources: intrinsic type identity, message levels and the raw-block operations.
#pragma once

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"

namespace Root {

struct VariantDetail {
    using Kind = Variant::Kind;

    // The intrinsic node of a scalar or text kind (array kinds give their element's), or null when this
    // process has none: the API builder's handle, else the node of that name in a loose tree.
    static QEN::StrongPtr<APINode> IntrinsicNode(Kind kind);
    // The scalar kind whose intrinsic node the type is, else None.
    static Kind ScalarKindOf(const APINode* type);
    static bool IsStringType(const APINode* type);
    // Without an API tree a value of a plain kind has no type node; its kind travels in serialized form
    // as the name of the intrinsic, read back as an unresolved placeholder of that name.
    static Kind StandaloneKindOf(const APINode* placeholder);
    static QEN::StrongPtr<APINode> StandalonePlaceholder(const Variant& variant);
    static bool IsIntegerType(const APINode* type);
    static bool IsFloatType(const APINode* type);
    static bool IsScalar(Kind kind) { return kind >= Kind::Bool && kind <= Kind::Double; }
    static bool IsArray(Kind kind) { return kind >= Kind::ArrayBool; }
    // Bool..Double and String map to ArrayBool..ArrayString and back.
    static Kind ArrayOf(Kind kind);
    static Kind ElementOf(Kind kind);
    static QEN::StrongPtr<APINode> AbstractNode();
    static QEN::StrongPtr<APINode> DictionaryNode();
    static QEN::StrongPtr<APINode> VariantNode();

    // How many dictionaries and variant references a copied value holds one inside the other; below that, a copy
    // holds empty ones.
    static constexpr int32_t kMaxNesting = 64;
    // Copies a block of the variant's kind; null with no way to copy it.
    static void* CopyBlock(const Variant& owner, const void* source);
    static void ReleaseBlock(const Variant& owner, void* block);
    // Element conversions of the array operations.
    static void AppendConverted(Variant& array, Kind kind, const Variant& value);
    static void SetConverted(Variant& array, Kind kind, int32_t index, const Variant& value);
    static void StoreConverted(Variant& array, Kind kind, int32_t index, const Variant& value, bool append);
    // The element type of an array kind as the checked array names it in its messages.
    static String ElementTypeName(Kind kind);
};

inline constexpr int32_t kPointerFlag = int32_t(Enum_APINodeFlags::E_pointer);
inline constexpr int32_t kWeakFlag = int32_t(Enum_APINodeFlags::E_weak);
inline constexpr int32_t kCPointerFlag = int32_t(Enum_APINodeFlags::E_cpointer);
inline constexpr int32_t kArrayFlag = int32_t(Enum_APINodeFlags::E_array);

// Conversion messages: Error in the Client and Process launch modes, Verbose in the others.
void LogConversion(const String& text);
// Construction messages: Warning in the Client and Process launch modes, Verbose in the others.
void LogConstruction(const String& text);
// The launch mode's level: the given one in Client and Process, Verbose otherwise.
Enum_LogLevel VariantModeLevel(Enum_LogLevel clientLevel);

} // namespace Root
