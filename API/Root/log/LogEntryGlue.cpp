// Lua and stream constructors of log entries: the arguments are read before anything is made, so a Lua error leaks
// nothing.
#include "API/Root/log/LogEntryGlue.h"

#include "API/Root/log/Log.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Stream.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

#include <lua.h>

namespace Root {

namespace {

void PushLogEntry(lua_State* state, const LogEntry& entry)
{
    APINode* type = LogEntry::sType.lock().Ptr();
    // Lua owns the copy; its collection frees it through the type's release function.
    QEN::LuaPushNewCPtr(state, type->Get_CopyFunction()(&entry), type);
}

// _New takes no argument and checks no count.
int NewLogEntry(lua_State* state, void*)
{
    PushLogEntry(state, LogEntry());
    return 1;
}

int NewLogEntryWith(lua_State* state, void*)
{
    const int given = QEN::Glue::CheckLuaArguments(state, "Root::LogEntry::_New2", false, 0, 3);
    LogEntry entry;
    if (given >= 1)
        entry.Process = static_cast<Enum_LogProcess>(QEN::LuaReadInteger(state, 1));
    if (given >= 2)
        entry.Level = static_cast<Enum_LogLevel>(QEN::LuaReadInteger(state, 2));
    if (given >= 3)
        QEN::LuaReadString(state, 3, entry.Message);
    PushLogEntry(state, entry);
    return 1;
}

// Root.Log.Add: the entry is copied, so a script keeps its own.
int AddLogEntry(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "Root::Log::Add", false, 1, 1);
    LogEntry entry = *static_cast<LogEntry*>(QEN::LuaReadCPtr(state, 1, LogEntry::sType.lock(), true));
    Log::Func_Add(entry);
    return 0;
}

// The stream constructors hand the new record to CallPointer, whose receiver owns it.
void HandOut(void* result, LogEntry entry)
{
    if (result)
        *static_cast<void**>(result) = new LogEntry(std::move(entry));
}

void StreamNewLogEntry(Stream&, void*, void* result)
{
    HandOut(result, LogEntry::Func__New());
}

// Process and level as int numbers, then the message.
void StreamNewLogEntryWith(Stream& parameters, void*, void* result)
{
    const auto process = static_cast<Enum_LogProcess>(parameters.Func_ReadInt());
    const auto level = static_cast<Enum_LogLevel>(parameters.Func_ReadInt());
    const String message = parameters.Func_ReadString();
    HandOut(result, LogEntry::Func__New2(process, level, message));
}

} // namespace

void InstallLogEntryGlue()
{
    QEN::StrongPtr<APINode> type = LogEntry::sType.lock();
    if (!type || !type->Get_CopyFunction() || !QEN::gAPI)
        return;
    QEN::LuaSetDestroyFunction(type.Ptr(), type->Get_ReleaseFunction());
    // The generator links the core before the glue and its handles exist, so the core finds nodes by name.
    if (QEN::StrongPtr<APINode> constructor = QEN::gAPI->Find("Root.LogEntry._New")) {
        constructor->LuaCaller = &NewLogEntry;
        constructor->ScripterCaller = &StreamNewLogEntry;
    }
    if (QEN::StrongPtr<APINode> constructor = QEN::gAPI->Find("Root.LogEntry._New2")) {
        constructor->LuaCaller = &NewLogEntryWith;
        constructor->ScripterCaller = &StreamNewLogEntryWith;
    }
    if (QEN::StrongPtr<APINode> add = QEN::gAPI->Find("Root.Log.Add"))
        add->LuaCaller = &AddLogEntry;
}

} // namespace Root
