// The TOTP module's registration: it has no classes; its member registration is generated from the description,
// except the Lua callers of the two functions that decode a key, which are written here.
#include "API/TOTP/TOTPModule.h"

#include "API/Root/tree/APINode.h"
#include "API/TOTP/TOTP.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

#include <exception>

namespace TOTP {

namespace {

// Runs the call; a decoding error ends it as a Lua error with the decoder's text. The exception is gone before the
// Lua error unwinds the stack.
template <class Call> auto CallOrRaise(lua_State* state, Call&& call)
{
    String failure;
    try {
        return call();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    QEN::LuaRaise(state, failure);
}

int LuaGenerateTOTP(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "TOTP::GenerateTOTP", false, 1, 1);
    const String key = QEN::LuaToString(state, -1);
    QEN::LuaPushInteger(state, CallOrRaise(state, [&] { return GenerateTOTP(key); }));
    return 1;
}

int LuaValidateTOTP(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "TOTP::ValidateTOTP", false, 2, 2);
    const String key = QEN::LuaToString(state, -2);
    const String code = QEN::LuaToString(state, -1);
    QEN::LuaPushBool(state, CallOrRaise(state, [&] { return ValidateTOTP(key, code); }));
    return 1;
}

void SetLuaCaller(const char* uri, Root::APINode::LuaCallerType caller)
{
    if (QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(uri))
        node->LuaCaller = caller;
}

} // namespace

// Runs before the generated member registration, which keeps and marks these nodes and leaves their Lua callers.
void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    SetLuaCaller("TOTP.GenerateTOTP", &LuaGenerateTOTP);
    SetLuaCaller("TOTP.ValidateTOTP", &LuaValidateTOTP);
}

// RegisterMembers is generated from the description (the TOTPGlue library).

} // namespace TOTP
