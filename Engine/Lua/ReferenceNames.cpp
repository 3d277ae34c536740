// The reference's names and cures that messages add after the inner names their texts give.
#include "Engine/Lua/ReferenceNames.h"

#include "API/Root/resources/Instance.h"
#include "API/Root/tree/APINode.h"
#include "Base/StringUtil.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/ScriptContext.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace QEN {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

namespace {

// The class prefix of a weak handle's metatable, as LuaClassPrefixOfValue counts them.
constexpr int kWeakPrefix = 3;

// The name of the class made for a resource's object is this and the resource's name.
constexpr const char* kResourceClassPrefix = "_Res_";

// A constructor as the description holds it: a function without a name, its generated caller "_New<N>".
bool IsDescribedConstructor(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_function) && node.Name.empty();
}

String TypeText(const APINode& node)
{
    const StrongPtr<APINode> type = node.Type.lock();
    String text = type ? type->GetURI() : String("void");
    if (node.Has(Enum_APINodeFlags::E_array))
        text += "[]";
    return text;
}

// "Name: Type = Default, ..." of a function's arguments.
String ArgumentsText(const APINode& function)
{
    String text;
    for (const StrongPtr<APINode>& child : function.Children) {
        if (!child || !child->Is(Enum_APINodeType::E_arg))
            continue;
        if (!text.empty())
            text += ", ";
        text += child->Name + ": " + TypeText(*child);
        if (!child->Default.empty())
            text += " = " + child->Default;
    }
    return text;
}

// The described constructor whose generated caller the node is, or the node itself when it holds the arguments.
const APINode* DescribedConstructorOf(const APINode& generated, const APINode& owner)
{
    for (const StrongPtr<APINode>& child : owner.Children) {
        if (!child || !IsDescribedConstructor(*child))
            continue;
        for (const WeakPtr<APINode>& made : child->GeneratedFunctions) {
            if (made.PtrIfAlive() == &generated)
                return child.Ptr();
        }
    }
    return nullptr;
}

} // namespace

const APINode* ReferenceNodeOfNative(const String& native)
{
    if (native.find("::") == String::npos)
        return nullptr;
    // Held by the tree: the caller's message is made while the node's class is registered.
    const StrongPtr<APINode> node = APINode::FindExisting(ReplaceAll(native, "::", "."));
    return node && !node->Is(Enum_APINodeType::E_unresolved) ? node.Ptr() : nullptr;
}

String ReferenceCallForm(const APINode& function)
{
    const StrongPtr<APINode> owner = function.Parent.lock();
    const bool constructor = owner && owner->Is(Enum_APINodeType::E_class) && function.Name.rfind("_New", 0) == 0
        && function.Has(Enum_APINodeGeneratedFlags::E_constructor);
    if (!constructor)
        return function.GetURI() + "(" + ArgumentsText(function) + ")";
    const String name = owner->GetURI();
    const APINode* described = DescribedConstructorOf(function, *owner);
    String text = name + "(" + ArgumentsText(described ? *described : function) + ")";
    size_t others = 0;
    for (const StrongPtr<APINode>& child : owner->Children) {
        if (child && IsDescribedConstructor(*child) && child.Ptr() != described)
            ++others;
    }
    if (others == 1)
        text += ", or its one other form";
    else if (others > 1)
        text += ", or one of its " + std::to_string(others) + " other forms";
    return text;
}

String ReferenceCallNote(const String& native)
{
    const APINode* node = ReferenceNodeOfNative(native);
    return node ? " (" + ReferenceCallForm(*node) + ")" : String();
}

String ReferenceDefaultNote(const String& native)
{
    const APINode* node = ReferenceNodeOfNative(native);
    const StrongPtr<APINode> owner = node ? node->Parent.lock() : nullptr;
    if (!node || !owner || !(IsDescribedConstructor(*node) || node->Name.rfind("_New", 0) == 0)
        || !owner->Func_FindChild({ "_New" }, false))
        return {};
    return " (" + owner->GetURI() + "._New() gives the default value)";
}

String ReferenceSetterNote(const String& native)
{
    const APINode* node = ReferenceNodeOfNative(native);
    return node ? " (" + node->GetURI() + ": " + TypeText(*node) + ")" : String();
}

String ReferenceMemberNote(const String& native)
{
    const APINode* node = ReferenceNodeOfNative(native);
    return node ? " (" + node->GetURI() + ")" : String();
}

String ReferenceLookupNote(const APINode& lookup, const String* member)
{
    // The class a resource's object is made of is generated for the resource ("_Res_Clock"); its base is the class
    // the reference describes.
    if (!lookup.Has(Enum_APINodeGeneratedFlags::E_primary))
        return {};
    const StrongPtr<APINode> type = lookup.Type.lock();
    const String resource = lookup.Name.rfind(kResourceClassPrefix, 0) == 0
        ? lookup.Name.substr(std::char_traits<char>::length(kResourceClassPrefix))
        : lookup.Name;
    String text = " (the object of the resource " + resource + ", a " + (type ? type->GetURI() : String("void"));
    if (member && *member == "Object")
        text += ": a window or object resource's name already is its object";
    return text + ")";
}

namespace {

// Edits (a letter added, dropped or changed) between two names, up to most + 1; a letter of another case costs none.
size_t NameDistance(std::string_view a, std::string_view b, size_t most)
{
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1]))
                == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The value at index as an engine handle: its object (null when the handle is empty), and whether it is one.
bool HandleObject(lua_State* state, int index, const Abstract*& object)
{
    void* memory = nullptr;
    if (LuaEngineUserdataKind(state, index, memory) != LuaUserdataKind::Handle)
        return false;
    if (LuaClassPrefixOfValue(state, index, nullptr) == kWeakPrefix)
        object = static_cast<const WeakPtr<Abstract>*>(memory)->PtrIfAlive();
    else
        object = static_cast<const StrongPtr<Abstract>*>(memory)->Ptr();
    return true;
}

} // namespace

String NearbyMemberNote(const APINode& lookup, const String& name)
{
    // Members of the class and its bases, a bounded walk: the name within two edits (one for a short name) nearest.
    constexpr int kMostLevels = 64;
    // A name of a letter or two is near too many others to point at one.
    if (name.size() < 3)
        return {};
    const size_t most = name.size() <= 4 ? 1 : 2;
    String best;
    size_t bestDistance = most + 1;
    StrongPtr<APINode> level = lookup.Self();
    for (int depth = 0; level && depth < kMostLevels; ++depth, level = level->Type.lock()) {
        for (const StrongPtr<APINode>& child : level->Children) {
            if (!child || child->Name.empty() || child->Name[0] == '_'
                || !(child->Is(Enum_APINodeType::E_property) || child->Is(Enum_APINodeType::E_function)
                    || child->Is(Enum_APINodeType::E_event)))
                continue;
            const size_t distance = NameDistance(name, child->Name, most);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = child->Name;
            }
        }
    }
    return best.empty() || best == name ? String() : " (did you mean " + best + "?)";
}

String ValueNote(lua_State* state, int index, const APINode& lookup)
{
    const Abstract* object = nullptr;
    if (!HandleObject(state, index, object))
        return {};
    if (!object)
        return " (the value is a null " + lookup.GetURI() + " handle: what gave it found nothing)";
    const auto* instance = dynamic_cast<const Root::Instance*>(object);
    if (!instance || instance->Name.empty() || lookup.Has(Enum_APINodeGeneratedFlags::E_primary))
        return {};
    String text = " (the value is the " + lookup.GetURI() + " '" + instance->Name + "'";
    // A named object is a variable of its window's scripts: one named like a module hides the module there.
    lua_pushglobaltable(state);
    LuaPushString(state, instance->Name);
    if (lua_rawget(state, -2) == LUA_TTABLE)
        text += ", whose name hides the module " + instance->Name + " in this script";
    lua_pop(state, 2);
    return text + ")";
}

String ObjectText(lua_State* state, int index)
{
    String name = "userdata";
    if (luaL_getmetafield(state, index, "__name") != LUA_TNIL) {
        if (lua_type(state, -1) == LUA_TSTRING)
            name = LuaToString(state, -1);
        lua_pop(state, 1);
    }
    char address[32];
    std::snprintf(address, sizeof address, "%p", lua_topointer(state, index));
    const Abstract* object = nullptr;
    const bool null = HandleObject(state, index, object) && !object;
    return name + ": " + address + (null ? " (null)" : "");
}

String MissingInstanceNote(lua_State* state, int index, const APINode& member, bool written)
{
    // Only an engine value whose handle or pointer is empty, or whose weak handle's object is gone: a class table, a
    // value of no class or an object of another class has a cure of its own.
    const LuaUserdataKind userdata = LuaEngineUserdataKind(state, index);
    if (userdata == LuaUserdataKind::None)
        return {};
    bool empty = LuaFirstWord(state, index) == nullptr;
    if (!empty && userdata == LuaUserdataKind::Handle && LuaClassPrefixOfValue(state, index, nullptr) == kWeakPrefix)
        empty = static_cast<const WeakPtr<Abstract>*>(lua_touserdata(state, index))->PtrIfAlive() == nullptr;
    if (!empty)
        return {};
    const StrongPtr<APINode> owner = member.Parent.lock();
    const String kind = member.Is(Enum_APINodeType::E_property) ? "a property"
        : member.Is(Enum_APINodeType::E_event)                  ? "an event"
                                                                : "a function";
    return " (" + kind + " of " + (owner ? owner->GetURI() : String("void")) + (written ? ", set" : ", read")
        + " through a handle that is null)";
}

String TableAccessorNote(uint32_t kind)
{
    static const struct {
        Enum_APINodeGeneratedFlags kind;
        const char* name;
    } kMethods[] = {
        { Enum_APINodeGeneratedFlags::E_arrayer_add, "Add" },
        { Enum_APINodeGeneratedFlags::E_arrayer_insert, "Insert" },
        { Enum_APINodeGeneratedFlags::E_arrayer_removeat, "RemoveAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_remove, "Remove" },
        { Enum_APINodeGeneratedFlags::E_arrayer_getbackat, "GetBackAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_setat, "SetAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_setbackat, "SetBackAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_clear, "Clear" },
        { Enum_APINodeGeneratedFlags::E_arrayer_size, "Size" },
    };
    String method = "this array method";
    for (const auto& entry : kMethods) {
        if (uint32_t(entry.kind) == kind)
            method = String("the array method ") + entry.name;
    }
    return " (" + method
        + " on a Lua table: an array property reaches Lua as a copy, so change the table and assign it back)";
}

String HandlerObjectNote(const ScriptContext& context)
{
    const auto* object = dynamic_cast<const Root::Instance*>(context.mThis.Ptr());
    if (!object)
        return {};
    StrongPtr<APINode> type = Root::NodeOf(object->GetType());
    // A resource's object is of the class made for the resource: the reference names the class it is made from.
    if (type && type->Has(Enum_APINodeGeneratedFlags::E_primary))
        type = type->Type.lock();
    String text = " (in the handler of " + (type ? type->GetURI() : String("an object"));
    text += object->Name.empty() ? String(" without a name") : " '" + object->Name + "'";
    const Root::Instance* root = object->OwnerInstance.PtrIfAlive();
    if (root && root != object && !root->Name.empty())
        text += " in '" + root->Name + "'";
    return text + ")";
}

} // namespace QEN
