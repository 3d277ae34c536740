// Component arrays from Lua: an index outside the components is reported by the array's checked access and reads
// its placeholder, never a Lua error.
#include "API/Root/values/ComponentArrayGlue.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

#include <lua.h>

#include <string>

namespace Root {

namespace {

template <class T> const T& ComponentOwner(lua_State* state)
{
    // The value itself is argument 1, looked up by T's type node; callers get a reference to it.
    return *static_cast<const T*>(QEN::LuaReadCPtr(state, 1, QEN::Glue::TypeNode<T>(), true));
}

// Serves both directions, counting from 0. In an array of three, index 0 from the back is position
// 3 - 1 - 0 = 2, and index 3 becomes -1.
template <class T> int GetAt(lua_State* state, const char* member, bool fromBack)
{
    QEN::Glue::CheckLuaArguments(state, member, true, 1, 1);
    const T& value = ComponentOwner<T>(state);
    // The index is the last argument, hence the top of the stack; it is narrowed to 32 bits before
    // the position is worked out.
    const auto index = static_cast<int32_t>(QEN::LuaReadInteger(state, -1));
    const QEN::Array<float> components = value.Array();
    // Computed in 32 bits, so an index not below the size gives a negative position the checked access refuses.
    const int32_t position = fromBack ? static_cast<int32_t>(components.Size()) - 1 - index : index;
    QEN::LuaPushNumber(state, components.at(position));
    return 1;
}

template <class T> int Size(lua_State* state)
{
    const T& value = ComponentOwner<T>(state);
    lua_pushinteger(state, value.Array().Size());
    return 1;
}

// Left undefined for other types, so Install of a class without its own specialization does not
// compile.
template <class T> struct Members;
template <> struct Members<Vector3> {
    // kUri plus a member name that starts with a dot forms the path of the API node; the names
    // with "::" only go to the argument check.
    static constexpr const char* kUri = "Root.Vector3";
    static constexpr const char* kGetAt = "Root::Vector3::_GetAt_Array";
    static constexpr const char* kGetBackAt = "Root::Vector3::_GetBackAt_Array";
};
template <> struct Members<Vector4> {
    static constexpr const char* kUri = "Root.Vector4";
    static constexpr const char* kGetAt = "Root::Vector4::_GetAt_Array";
    static constexpr const char* kGetBackAt = "Root::Vector4::_GetBackAt_Array";
};
template <> struct Members<ColorHDR> {
    static constexpr const char* kUri = "Root.ColorHDR";
    static constexpr const char* kGetAt = "Root::ColorHDR::_GetAt_Array";
    static constexpr const char* kGetBackAt = "Root::ColorHDR::_GetBackAt_Array";
};

template <class T> void Install()
{
    using M = Members<T>;
    const std::string uri = M::kUri;
    // Lambdas without captures convert to plain function pointers, so the type and the direction
    // are fixed at compile time and the void pointer goes unused.
    const struct {
        const char* member;
        int (*caller)(lua_State*, void*);
    } members[] = {
        { "._GetAt_Array", [](lua_State* state, void*) { return GetAt<T>(state, M::kGetAt, false); } },
        { "._GetBackAt_Array", [](lua_State* state, void*) { return GetAt<T>(state, M::kGetBackAt, true); } },
        { "._Size_Array", [](lua_State* state, void*) { return Size<T>(state); } },
    };
    // A path that Find does not resolve is skipped silently, and the other members are still
    // installed.
    for (const auto& entry : members)
        if (QEN::StrongPtr<APINode> node = QEN::gAPI->Find(uri + entry.member))
            node->LuaCaller = entry.caller;
}

} // namespace

void InstallComponentArrayGlue()
{
    // Without an API tree there are no nodes to fill, so the call does nothing.
    if (!QEN::gAPI)
        return;
    Install<Vector3>();
    Install<Vector4>();
    Install<ColorHDR>();
}

} // namespace Root
