// Lua constructors of log entries: the arguments are read before anything is made, so a Lua error leaks nothing.
#include "API/Root/LogEntryGlue.h"

#include "API/Root/APINode.h"
#include "API/Root/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/LuaValues.h"

#include <lua.h>

namespace Root {

namespace {

int NewLogEntry(lua_State* state, void*)
{
    const int given = lua_gettop(state);
    LogEntry entry;
    if (given >= 1)
        entry.Process = static_cast<Enum_LogProcess>(QEN::LuaReadInteger(state, 1));
    if (given >= 2)
        entry.Level = static_cast<Enum_LogLevel>(QEN::LuaReadInteger(state, 2));
    if (given >= 3)
        QEN::LuaReadString(state, 3, entry.Message);
    APINode* type = LogEntry::sType.lock().Ptr();
    // Lua owns the copy; its collection frees it through the type's release function.
    QEN::LuaPushNewCPtr(state, type->Get_CopyFunction()(&entry), type);
    return 1;
}

// Root.Log.Add: the entry is copied, so a script keeps its own.
int AddLogEntry(lua_State* state, void*)
{
    if (lua_gettop(state) != 1)
        QEN::LuaArgumentCountError(state, "Root.Log.Add", 1, lua_gettop(state));
    LogEntry entry = *static_cast<LogEntry*>(QEN::LuaReadCPtr(state, 1, LogEntry::sType.lock(), true));
    Log::Func_Add(entry);
    return 0;
}

} // namespace

void InstallLogEntryGlue()
{
    QEN::StrongPtr<APINode> type = LogEntry::sType.lock();
    if (!type || !type->Get_CopyFunction() || !QEN::gAPI)
        return;
    QEN::LuaSetDestroyFunction(type.Ptr(), type->Get_ReleaseFunction());
    for (const char* uri : { "Root.LogEntry._New", "Root.LogEntry._New2" }) {
        if (QEN::StrongPtr<APINode> constructor = QEN::gAPI->Find(uri))
            constructor->LuaCaller = &NewLogEntry;
    }
    if (QEN::StrongPtr<APINode> add = QEN::gAPI->Find("Root.Log.Add"))
        add->LuaCaller = &AddLogEntry;
}

} // namespace Root
