// Variant construction from constant text: numbers, bools, quoted strings, enum constants, URIs, structures, lists.
#include "API/Root/project/Project.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/StreamVariants.h"
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Root {

using Kind = Variant::Kind;
using D = VariantDetail;

namespace {

// One enclosing pair removed only when the text both starts and ends with it.
String CutSides(const String& text, char open, char close)
{
    if (text.size() >= 2 && text.front() == open && text.back() == close)
        return text.substr(1, text.size() - 2);
    if (text.size() == 1 && open == close && text.front() == open)
        return text;
    return text;
}

// Items at the commas that lie outside parentheses, braces and double quotes; items keep their spaces.
QEN::StringArray SplitItems(const String& text)
{
    QEN::StringArray items;
    String item;
    int32_t depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '(' || c == '{'))
            ++depth;
        else if (!quoted && (c == ')' || c == '}'))
            --depth;
        if (c == ',' && depth == 0 && !quoted) {
            items.push_back(item);
            item.clear();
            continue;
        }
        item += c;
    }
    items.push_back(item);
    return items;
}

// The list literal of a text: no items for the empty text, else the items of its brace-stripped form.
QEN::StringArray ListItems(const String& text)
{
    if (text.empty())
        return {};
    return SplitItems(CutSides(text, '{', '}'));
}

QEN::StrongPtr<QEN::Abstract> RunningProject()
{
    return SystemInfo::Get_AppProject().lock();
}

// Writes the constructor arguments of a structure (nested structures as their own argument lists). A structure that
// holds a member of its own type (a variant inside a variant) has no finite argument list: `cyclic` is set and the
// caller builds the type's plain default instead (a copy of nothing).
void WriteArguments(Stream& stream, const QEN::StringArray& items, const QEN::StrongPtr<APINode>& node,
    std::vector<const APINode*>& chain, bool& cyclic)
{
    if (std::find(chain.begin(), chain.end(), node.Ptr()) != chain.end()) {
        cyclic = true;
        return;
    }
    chain.push_back(node.Ptr());
    size_t index = 0;
    for (const QEN::StrongPtr<APINode>& entry : QEN::CheckPointer(node)->Children) {
        APINode* child = QEN::CheckPointer(entry);
        // A transient member is not part of the structure's stored form, which its constructor caller reads: giving
        // it an item would shift every later one.
        if (!child->Is(Enum_APINodeType::E_arg)
            && (!child->Get_IsDataMember() || child->Has(Enum_APINodeFlags::E_transient)))
            continue;
        const String text = index < items.size() ? items[index] : child->Default;
        ++index;
        QEN::StrongPtr<APINode> type = child->Get_Type().lock();
        if (type && type->Get_IsStructure())
            WriteArguments(stream, ListItems(text), type, chain, cyclic);
        else
            stream.Func_WriteString(text);
        if (cyclic)
            break;
    }
    chain.pop_back();
}

// A new structure block of the type built from a brace list of constructor arguments; null on failure.
void* StructureFromText(const QEN::StrongPtr<APINode>& type, const String& text)
{
    const QEN::StringArray items = ListItems(text);
    QEN::StrongPtr<APINode> function;
    QEN::StrongPtr<APINode> arguments;
    if (!text.empty()) {
        QEN::StrongPtr<APINode> constructor = type->Func_GetDefaultConstructor(int32_t(items.size()));
        if (constructor && constructor->Children.size() >= items.size()) {
            function = constructor->Get_GeneratedFunctions().at(0).lock();
            if (!function)
                return type->CopyStructure(nullptr);
            arguments = constructor;
        }
    }
    if (!function) {
        function = type->Get_GeneratedFunctions().at(0).lock();
        arguments = type;
        if (!function) {
            QEN::LogWarning("Constructor has not been generated: " + type->GetURI());
            Variant::ConstructionError = true;
            return nullptr;
        }
    }
    StreamVariants stream;
    stream.Set_Domain(RunningProject());
    std::vector<const APINode*> chain;
    bool cyclic = false;
    WriteArguments(stream, items, arguments, chain, cyclic);
    if (cyclic)
        return type->CopyStructure(nullptr);
    return function->CallPointer(stream, nullptr);
}

// A placeholder for the object resource the dotted text names in the running project; null when it names none.
// A reference the look-up could not resolve is no resource of the project.
QEN::StrongPtr<QEN::Abstract> ResourcePlaceholder(const String& text)
{
    QEN::StrongPtr<APINode> resourceType = Root::NodeOf(ObjectResource::sType);
    if (!resourceType || !resourceType->Get_FindURI())
        return {};
    String uri = text;
    std::replace(uri.begin(), uri.end(), '.', '/');
    QEN::StrongPtr<QEN::Abstract> found = resourceType->Func_CallFindURI(uri, RunningProject(), resourceType);
    auto* resource = dynamic_cast<ObjectResource*>(found.Ptr());
    if (!resource || resource->UnresolvedDomain.lock())
        return {};
    QEN::StrongPtr<UnloadedResource> placeholder = UnloadedResource::Func__New();
    QEN::CheckPointer(placeholder)->Resource = QEN::StaticCast<ObjectResource>(found);
    return placeholder;
}

} // namespace

void Variant::ConstructFromText(const String& text, const QEN::StrongPtr<APINode>& type, int32_t flags)
{
    ConstructionError = false;
    *this = Variant();
    if (!type || type->Is(Enum_APINodeType::E_unresolved)) {
        ConstructionError = true;
        return;
    }
    if (!(flags & kArrayFlag)) {
        const bool weak = (flags & kWeakFlag) != 0;
        const bool pointer = (flags & kPointerFlag) != 0;
        const Kind scalar = D::ScalarKindOf(type.Ptr());
        if (type->Get_IsEnumInt()) {
            if (type->Func_CanConvertConstantString(text)) {
                Set_Int(type->Func_ConvertConstantString(text));
                return;
            }
            LogConstruction("Could not construct variant enum/flags '" + type->GetURI() + "' from: " + text);
            ConstructionError = true;
        } else if (scalar == Kind::Bool) {
            Set_Bool(!(text.empty() || text == "false" || text == "0"));
        } else if (scalar == Kind::Byte) {
            Set_Byte(uint8_t(QEN::TextToInt32(text)));
        } else if (scalar == Kind::Short) {
            Set_Short(int16_t(QEN::TextToInt32(text)));
        } else if (scalar == Kind::Int) {
            Set_Int(QEN::TextToInt32(text));
        } else if (scalar == Kind::Long) {
            Set_Long(QEN::TextToInt64(text));
        } else if (scalar == Kind::Float) {
            Set_Float(QEN::TextToFloat(text));
        } else if (scalar == Kind::Double) {
            Set_Double(QEN::TextToDouble(text));
        } else if (D::IsStringType(type.Ptr())) {
            Set_String(CutSides(text, '"', '"'));
        } else if (type->Get_IsClass() && (weak || pointer)) {
            QEN::StrongPtr<QEN::Abstract> object;
            if (!text.empty() && type->Get_FindURI()) {
                object = type->Func_CallFindURI(text, RunningProject(), type);
            } else if (!text.empty() && pointer && !weak) {
                // A class without a look-up of its own (an object resource's class) is named by its resource,
                // which stands in for the object until it is loaded.
                QEN::StrongPtr<QEN::Abstract> placeholder = ResourcePlaceholder(text);
                if (!placeholder) {
                    LogConstruction("Could not construct variant strong pointer from: " + text);
                    ConstructionError = true;
                    return;
                }
                *this = VariantFromPointer(placeholder, Root::NodeOf(UnloadedResource::sType));
                return;
            } else if (!text.empty() && !(weak && text == "null")) {
                LogConstruction("Could not construct variant weak pointer from: " + text);
                ConstructionError = true;
                return;
            }
            if (weak)
                Set_Weak(object);
            else
                Set_Pointer(object);
            Type = type;
        } else if (!type->Get_IsStructure()) {
            LogConstruction("Could not construct variant for raw type: " + type->GetURI());
            ConstructionError = true;
        } else {
            void* block = StructureFromText(type, text);
            if (!ConstructionError)
                *this = Variant(block, type);
        }
        return;
    }

    const QEN::StringArray items = ListItems(text);
    const Kind scalar = D::ScalarKindOf(type.Ptr());
    if (type->Get_IsEnumInt()) {
        QEN::Array<int32_t> values;
        for (const String& item : items) {
            if (type->Func_CanConvertConstantString(item)) {
                values.push_back(type->Func_ConvertConstantString(item));
                continue;
            }
            LogConstruction("Could not construct variant enum/flags '" + type->GetURI() + "' from: " + item);
            values.push_back(0);
            ConstructionError = true;
        }
        const bool failed = ConstructionError;
        *this = Variant(values);
        ConstructionError = failed;
    } else if (scalar != Kind::None || D::IsStringType(type.Ptr())) {
        Type = scalar != Kind::None ? type : D::IntrinsicNode(Kind::String);
        Flags = kArrayFlag;
        const Kind kind = Dispatch();
        MakeLive(kind);
        for (const String& item : items) {
            Variant element(item, type, 0);
            D::AppendConverted(*this, kind, element);
        }
    } else if (flags & (kWeakFlag | kPointerFlag)) {
        const int32_t handle = flags & (kWeakFlag | kPointerFlag);
        QEN::Array<Variant> elements;
        bool failed = false;
        for (const String& item : items) {
            elements.push_back(Variant(item, type, handle));
            failed = failed || ConstructionError;
        }
        Type = type;
        Flags = kArrayFlag | handle;
        MakeLive(Dispatch());
        for (const Variant& element : elements)
            D::AppendConverted(*this, Dispatch(), element);
        ConstructionError = failed;
    } else if (type == D::VariantNode()) {
        QEN::LogError("Variant arrays not supported yet!");
    } else if (type->Get_IsStructure()) {
        QEN::Array<void*> blocks;
        bool failed = false;
        for (const String& item : items) {
            ConstructionError = false;
            void* block = StructureFromText(type, item);
            if (ConstructionError)
                failed = true;
            else
                blocks.push_back(block);
        }
        *this = Variant(blocks, type);
        ConstructionError = failed;
    } else {
        LogConstruction("Could not construct variant array from type: " + type->GetURI());
        ConstructionError = true;
    }
}

// ---- The object model's default values ----

Variant Variant::VariantOfType(const String& text, const QEN::StrongPtr<APINode>& type, uint32_t flags)
{
    constexpr int32_t shapeBits = kPointerFlag | kWeakFlag | kCPointerFlag | kArrayFlag;
    Variant value;
    const int32_t shape = int32_t(flags) & shapeBits;
    if (!type && shape == 0)
        return value;
    value.Set_Type(type);
    value.Flags = shape;
    if (shape & kArrayFlag) {
        const Kind kind = value.Dispatch();
        if (kind != Kind::None && kind != Kind::ArrayCPointer)
            value.MakeLive(kind);
        return value;
    }
    if (shape & kWeakFlag) {
        value.MakeLive(Kind::Weak);
        return value;
    }
    if (shape & kPointerFlag) {
        // A default that names an object (a resource, or what the class's look-up finds) gives that object or
        // the resource's placeholder; "null" and a text that names nothing give the empty handle.
        if (!text.empty() && text != "null") {
            const bool outerError = ConstructionError;
            Variant named;
            named.ConstructFromText(text, type, flags);
            const bool failed = ConstructionError;
            ConstructionError = outerError;
            if (!failed)
                return named;
        }
        value.MakeLive(Kind::Pointer);
        return value;
    }
    // A structure holds its value: the one the brace list describes, else the type's default.
    if (type && type->Get_IsStructure() && !type->Get_IsEnumInt()) {
        const bool outerError = ConstructionError;
        Variant built;
        built.ConstructFromText(text, type, flags);
        if (ConstructionError && !text.empty())
            built.ConstructFromText(String(), type, flags);
        const bool failed = ConstructionError;
        ConstructionError = outerError;
        return failed ? value : built;
    }
    const Kind scalar = D::ScalarKindOf(type.Ptr());
    const String name = type->GetURI();
    if (type->Get_IsEnumInt() || scalar == Kind::Int || scalar == Kind::Short || scalar == Kind::Byte || name == "int"
        || name == "short" || name == "byte") {
        value.MakeLive(Kind::Int);
        value.m_value.ValueInt = int32_t(std::strtol(text.c_str(), nullptr, 0));
    } else if (scalar == Kind::Long || name == "Long") {
        value.MakeLive(Kind::Long);
        value.m_value.ValueLong = std::strtoll(text.c_str(), nullptr, 0);
    } else if (scalar == Kind::Float || name == "float") {
        value.MakeLive(Kind::Float);
        value.m_value.ValueFloat = std::strtof(text.c_str(), nullptr);
    } else if (scalar == Kind::Double || name == "double") {
        value.MakeLive(Kind::Double);
        value.m_value.ValueDouble = std::strtod(text.c_str(), nullptr);
    } else if (scalar == Kind::Bool || name == "bool") {
        value.MakeLive(Kind::Bool);
        value.m_value.ValueBool = text == "true" || text == "1";
    } else if (D::IsStringType(type.Ptr()) || name == "String" || name == "LocalizedString") {
        value.MakeLive(Kind::String);
        value.m_value.ValueString = text;
    }
    return value;
}

} // namespace Root
