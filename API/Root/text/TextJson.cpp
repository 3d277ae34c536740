// Root::Text JSON dictionaries: JSON text to variant dictionaries and back, through cJSON.
#include "API/Root/text/Text.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/VariantInternal.h"

#include <cjson/cJSON.h>

#include <memory>

namespace Root {

namespace {

// cJSON_Delete frees an item with all its children, so only a root may be held in a Tree.
struct TreeDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using Tree = std::unique_ptr<cJSON, TreeDeleter>;

// Declared early because objects and arrays convert their members through it, and it calls back
// into both.
Variant FromJSON(const cJSON* item);

MapStringVariant DictionaryFromJSON(const cJSON* object)
{
    MapStringVariant dictionary;
    for (const cJSON* member = object->child; member; member = member->next)
        dictionary.Set(member->string ? member->string : "", FromJSON(member));
    return dictionary;
}

// An array of variants: each element is a variant block of its own.
Variant ArrayFromJSON(const cJSON* array)
{
    QEN::Array<Variant> elements;
    for (const cJSON* element = array->child; element; element = element->next)
        elements.push_back(FromJSON(element));
    // Without the variant type's node the typed block form below cannot be built, so the elements
    // go into an array with a null type.
    QEN::StrongPtr<APINode> variantType = VariantDetail::VariantNode();
    if (!variantType)
        return Variant::FromArray(elements, nullptr);
    QEN::Array<void*> blocks;
    // Each element is copied to the heap and released from its unique_ptr, so nothing in this
    // function frees the blocks afterwards.
    for (const Variant& element : elements)
        blocks.push_back(std::make_unique<Variant>(element).release());
    return Variant(blocks, variantType);
}

Variant FromJSON(const cJSON* item)
{
    if (cJSON_IsObject(item))
        return Variant(DictionaryFromJSON(item));
    if (cJSON_IsArray(item))
        return ArrayFromJSON(item);
    if (cJSON_IsString(item))
        return Variant(String(cJSON_GetStringValue(item)));
    // Every JSON number arrives as a double, so an integer written out by ToJSON does not come
    // back as an integer kind.
    if (cJSON_IsNumber(item))
        return Variant(cJSON_GetNumberValue(item));
    // cJSON's tests return int; the cast makes the variant a bool rather than a number.
    if (cJSON_IsTrue(item) || cJSON_IsFalse(item))
        return Variant(bool(cJSON_IsTrue(item)));
    if (cJSON_IsNull(item))
        return Variant();
    QEN::LogWarning("Invalid JSON type: " + std::to_string(item->type));
    return Variant();
}

cJSON* ToJSON(const Variant& value);

// Adding an item hands it to the object, so the caller has just the returned root to free.
cJSON* ObjectToJSON(const MapStringVariant& dictionary)
{
    cJSON* object = cJSON_CreateObject();
    for (const auto& [key, entry] : dictionary.mMap)
        cJSON_AddItemToObject(object, key.c_str(), ToJSON(entry));
    return object;
}

// Types that derive from the string type are written as JSON strings as well, not just the
// intrinsic one.
bool IsStringOrDerived(const APINode* type)
{
    if (VariantDetail::IsStringType(type))
        return true;
    QEN::StrongPtr<APINode> text = VariantDetail::IntrinsicNode(Variant::Kind::String);
    return type && text && type->Func_IsA(text);
}

// The order of the tests matters: the array flag comes first because the scalar switch looks at
// the type alone and would take an array for a single value.
cJSON* ToJSON(const Variant& value)
{
    if (value.Flags & kArrayFlag) {
        cJSON* array = cJSON_CreateArray();
        for (const Variant& element : value.Get_Array())
            cJSON_AddItemToArray(array, ToJSON(element));
        return array;
    }
    if (value.Get_IsDictionary())
        return ObjectToJSON(value.Get_Dictionary());
    QEN::StrongPtr<APINode> type = value.Get_Type();
    switch (VariantDetail::ScalarKindOf(type.Ptr())) {
    case Variant::Kind::Bool:
        return cJSON_CreateBool(value.Get_Bool());
    case Variant::Kind::Byte:
    case Variant::Kind::Short:
    case Variant::Kind::Int:
        return cJSON_CreateNumber(value.Get_Int());
    case Variant::Kind::Long:
        // Beyond 2^53 the value loses its low bits, as every JSON number does here.
        return cJSON_CreateNumber(static_cast<double>(value.Get_Long()));
    case Variant::Kind::Float:
    case Variant::Kind::Double:
        return cJSON_CreateNumber(value.Get_Double());
    default:
        break;
    }
    // Enums are written by number, not by name. Pointers and weak references are kept out here and
    // at the string test, as their type alone would let them pass.
    if (type && type->Get_IsEnumInt() && !(value.Flags & (kPointerFlag | kWeakFlag | kCPointerFlag)))
        return cJSON_CreateNumber(value.Get_Int());
    if (IsStringOrDerived(type.Ptr()) && !(value.Flags & (kPointerFlag | kWeakFlag | kCPointerFlag)))
        return cJSON_CreateString(value.Get_String().c_str());
    // A variant held in a variant leaves no trace in the JSON: the inner value is written in its
    // place.
    if (value.Get_IsVariant())
        return ToJSON(value.Get_Variant());
    QEN::LogError("Could not convert item to JSON.");
    // A value with no JSON form becomes this marker text, so the rest of the dictionary is still
    // written.
    return cJSON_CreateString("<Error>");
}

} // namespace

// Text that does not parse and a root that is no object, such as "[1,2]", both give an empty
// dictionary, which the caller cannot tell from reading "{}".
MapStringVariant Text::Func_ReadJSONDictionary(const String& text)
{
    Tree tree(cJSON_Parse(text.c_str()));
    if (!tree || !cJSON_IsObject(tree.get()))
        return {};
    return DictionaryFromJSON(tree.get());
}

String Text::Func_WriteJSONDictionary(const MapStringVariant& dictionary)
{
    Tree tree(ObjectToJSON(dictionary));
    // The printed text is a buffer from cJSON's own allocator: it is copied first and then given
    // back through cJSON_free, not delete. A failed print gives an empty string.
    char* printed = cJSON_Print(tree.get());
    if (!printed)
        return {};
    String result(printed);
    cJSON_free(printed);
    return result;
}

} // namespace Root
