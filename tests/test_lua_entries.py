#!/usr/bin/env python3
"""Every place the engine hands Lua a C function, a continuation or a hook, and every call it makes into Lua, goes
through the boundary of Engine/Lua/LuaBoundary.h: Lua's errors and yields are longjmps, which no C++ object's frame may
see. Fails with each place that does not, by file and line.

Usage: tests/test_lua_entries.py [SOURCE]   (SOURCE: the repository, by default the one this file is in)"""
import os
import re
import sys

SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("Engine", "API", "Base", "Platform", "Toolkit", "Support")
# The boundary itself makes the protected calls and resumes the rest of the engine uses; the resume of a run's thread
# is inlined from its header.
BOUNDARY = os.path.join("Engine", "Lua", "LuaBoundary.cpp")
BOUNDARY_RESUME = os.path.join("Engine", "Lua", "LuaResume.h")

PUSH = re.compile(r"\blua_push(?:cfunction|cclosure)\s*\(\s*[^,]+,\s*([^,)]+)")
CONTINUED = re.compile(r"\blua_(?:pcallk|callk|yieldk)\s*\(([^;]*)\)\s*;", re.S)
HOOK = re.compile(r"\blua_sethook\s*\(\s*[^,]+,\s*([^,)]+)")
PAUSE = re.compile(r"\bLuaYieldPause\s*\(\s*[^,]+,\s*([^,)]+(?:<[^>]*>)?)")
RAW_CALL = re.compile(r"\blua_(?:pcall|resume)\s*\(")
# Handler setters whose function parameter the callers fill with entries (checked at their calls below), and the
# replaced library functions' wrappers (checked at their tables). LuaClassMemberReader and LuaConstructorEntry hand out
# entries of their own.
PASSED_ON = {"function", "light", "wrapper->function"}
# Tables of library functions: each row's function is an entry.
TABLE = re.compile(r"\b(?:luaL_Reg|WrappingFunction)\s+\w+\[\]\s*=\s*\{(.*?)\n\};", re.S)
ROW = re.compile(r"\{\s*(?:\"[^\"]*\"|nullptr)\s*,\s*(?:(?:\"[^\"]*\"|nullptr)\s*,\s*)?([^{},]+?)\s*\}")
SETTERS = re.compile(r"\bSet(?:Plain|Member|ClassMember)?Handler\s*\(\s*state\s*,\s*\"[^\"]+\"\s*,\s*([^,)]+)")
TABLED = {"entry.read", "entry.write", "entry.equal", "entry.collect"}
HOOKS = {"nullptr", "ScriptHookEntry", "StopForQuit", "StopOnSignal", "PeekForClose"}


def entry(text):
    text = text.strip()
    return text.startswith(("LuaEntry<", "&LuaEntry<", "QEN::LuaEntry<", "LuaFinalizer<", "LuaApiOnly<"))


def check(path, text, failures):
    relative = os.path.relpath(path, SOURCE)

    def fail(match, what):
        line = text.count("\n", 0, match.start()) + 1
        failures.append(f"{relative}:{line}: {what}: {match.group(0).strip()[:100]}")

    for match in PUSH.finditer(text):
        function = match.group(1).strip()
        if not entry(function) and function not in PASSED_ON:
            fail(match, "a C function handed to Lua without LuaEntry")
    for table in TABLE.finditer(text):
        for match in ROW.finditer(text, table.start(1), table.end(1)):
            function = match.group(1).strip()
            if not entry(function) and function != "nullptr":
                fail(match, "a library function in a table without LuaEntry")
    for match in SETTERS.finditer(text):
        function = match.group(1).strip()
        makers = ("LuaClassMemberReader(", "LuaConstructorEntry(")
        if not entry(function) and function not in TABLED and not function.startswith(makers):
            fail(match, "a handler set without LuaEntry")
    for match in CONTINUED.finditer(text):
        last = match.group(1).rsplit(",", 1)[-1].strip()
        # The boundary yields with the continuation a LuaYieldRequest carries (checked at LuaYieldPause below).
        if last not in ("nullptr", "NULL", "0") and "LuaContinuation<" not in last and relative != BOUNDARY:
            fail(match, "a continuation without LuaContinuation")
    for match in PAUSE.finditer(text):
        again = match.group(1).strip()
        # Its own declaration and definition name the parameter's type.
        if again.startswith("int "):
            continue
        if again not in ("nullptr", "again") and "LuaContinuation<" not in again:
            fail(match, "a pause whose continuation is no LuaContinuation")
    for match in HOOK.finditer(text):
        if match.group(1).strip() not in HOOKS:
            fail(match, "a hook that is no entry")
    if relative not in (BOUNDARY, BOUNDARY_RESUME):
        for match in RAW_CALL.finditer(text):
            fail(match, "a call into Lua that does not mark Lua's frames (LuaProtectedCall, LuaResumeThread)")


# Each kind of fault in a sample, which the check must find.
SAMPLE = """
lua_pushcfunction(state, Raw);
lua_pushcclosure(state, Other, 2);
SetHandler(state, "__index", Reader, box);
lua_pcallk(state, 0, 0, 0, 0, Finish);
lua_sethook(thread, Trace, LUA_MASKLINE, 0);
lua_pcall(state, 0, 0, 0);
LuaYieldPause(state, Again, 0);
lua_pushcfunction(state, LuaEntry<Fine>);
const luaL_Reg kSample[] = {
    { "raw", Raw },
    { "fine", LuaEntry<Fine> },
    { nullptr, nullptr },
};
"""


def main():
    found = []
    check(os.path.join(SOURCE, "sample.cpp"), SAMPLE, found)
    if len(found) != 8:
        print("the check misses faults of its own sample:", *found, sep="\n")
        return 1
    failures = []
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(SOURCE, folder)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as source:
                        check(path, source.read(), failures)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} places hand Lua a function or call into it past the boundary (Engine/Lua/LuaBoundary.h)")
        return 1
    print("every C function, continuation and hook the engine hands Lua is an entry")
    return 0


if __name__ == "__main__":
    sys.exit(main())
