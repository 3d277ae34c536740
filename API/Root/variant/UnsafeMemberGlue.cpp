// The raw-address constructors of a variant take a memory address from their caller; a script that could give one
// could make the engine read or write any memory, so from Lua they only raise.
#include "API/Root/variant/UnsafeMemberGlue.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaValues.h"

#include <utility>

namespace Root {

namespace {

template <const char* Name> int RefuseRawAddress(lua_State* state, void*)
{
    QEN::LuaRaise(
        state, String("Function '") + Name + "' cannot be called from a script: it takes a raw memory address.");
}

constexpr char kNew11[] = "Root::Variant::_New11";
constexpr char kNew24[] = "Root::Variant::_New24";
constexpr char kNew26[] = "Root::Variant::_New26";
constexpr char kNew27[] = "Root::Variant::_New27";

} // namespace

void InstallUnsafeMemberGlue()
{
    if (!QEN::gAPI)
        return;
    const std::pair<const char*, APINode::LuaCallerType> refused[] = {
        { "Root.Variant._New11", &RefuseRawAddress<kNew11> },
        { "Root.Variant._New24", &RefuseRawAddress<kNew24> },
        { "Root.Variant._New26", &RefuseRawAddress<kNew26> },
        { "Root.Variant._New27", &RefuseRawAddress<kNew27> },
    };
    for (const auto& [uri, caller] : refused)
        if (QEN::StrongPtr<APINode> node = QEN::gAPI->Find(uri))
            node->LuaCaller = caller;
}

} // namespace Root
