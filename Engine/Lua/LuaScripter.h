// QEN::LuaScripter: the one Lua 5.3 state in which every project script runs.
#pragma once

#include "Base/Ptr.h"
#include "Engine/Lua/LuaPendingNames.h"
#include "Engine/Lua/Scripter.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct lua_State;

namespace QEN {

class LuaChunk;
class NamedObjects;
class ScriptContext;

// A Lua value kept in the state's registry for engine code (the thread a script runs in): let go when the last
// holder goes, unless the state has closed since.
class LuaLocalValues {
public:
    LuaLocalValues(lua_State* state, std::weak_ptr<const bool> stateAlive, int reference);
    // Lets go of the values unless the state has closed since.
    ~LuaLocalValues();
    LuaLocalValues(const LuaLocalValues&) = delete;
    LuaLocalValues& operator=(const LuaLocalValues&) = delete;

    // The state's main thread, which lives as long as the state: a coroutine that kept values may be collected first.
    lua_State* m_main;
    std::weak_ptr<const bool> m_stateAlive;
    // The value's reference in the state's registry.
    int m_reference;
    // The registry's slot of the function the thread's last run that binds its variables called (LUA_NOREF, -2,
    // until one did): each such run of the thread writes its own function there, where a table keyed by the threads
    // cost each thread a node of its hash.
    int m_function = -2;
    // The thread, where the value is a run's thread (the reference keeps it alive): found without the registry.
    lua_State* m_thread = nullptr;
};
// A paused run holds one each, made with its shared counts in one block: 56 bytes fit malloc's 64-byte chunks.
static_assert(sizeof(LuaLocalValues) <= 40);

// A chain of script-function calls deeper than this fails with Lua's "stack overflow" in the call that would go deeper:
// Lua's own bound on C calls sees only part of a chain whose runs are coroutines, and the C stack must hold it.
inline constexpr int kMostNestedRuns = 80;
// Runs that native code starts inside a run (an event a script's call raises) nest beyond the scripts' own bound by
// at most this many before a run fails by itself.
inline constexpr int kNestedRunsBeyondScripts = 16;

class LuaScripter : public Scripter {
public:
    LuaScripter();
    ~LuaScripter() override;
    LuaScripter(const LuaScripter&) = delete;
    LuaScripter& operator=(const LuaScripter&) = delete;

    int GetLanguage() const override { return 3; }
    void Run(ScriptContext& context, const String& code) override;
    bool GoOnAlone(ScriptContext& context) override;
    // GoOnAlone inlined, where the engine resumes its runs (LuaGoOn.h).
    bool GoOnAloneInline(ScriptContext& context);
    LuaScripter* AsLuaScripter() override { return this; }
    void RegisterType(StrongPtr<Root::APINode> type) override;
    void DefineVariable(const String& name, bool global, Root::Variant& value, bool quiet) override;
    void UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value) override;
    String ToScriptIdentifier(const String& name) const override;
    String FromScriptIdentifier(const String& name) const override;

    lua_State* GetState() const { return mLuaState; }
    std::weak_ptr<const bool> StateAlive() const { return m_stateAlive; }
    // True the first time a run's variable of that name takes a global's place.
    bool FirstConflict(const String& name) { return m_conflicts.insert(name).second; }
    // Whether a run's variable of that name took a global's place before.
    bool Conflicted(const String& name) const { return m_conflicts.count(name) != 0; }
    // A global may have been added or replaced.
    void GlobalsChanged() { ++m_globalsGeneration; }
    // How many runs of this state are under way, one inside another.
    int RunDepth() const { return m_runDepth; }
    // Idle threads for runs, each with the registry reference that keeps it: a run takes one and gives it back when
    // it ends, so that a run makes no thread or reference of its own.
    std::vector<std::shared_ptr<LuaLocalValues>>& IdleChunkThreads() { return m_idleChunkThreads; }
    // The registry's references to the strings "owner" (0) and "this" (1), which every run of an object's handler
    // looks up among the globals.
    int DeferredNameReference(int which) const { return m_deferredNames[which]; }

    // Classes are published when first needed rather than with the tree they stand in: makes the class table and
    // its entry in the table of the namespace that holds it, when the class lies in a published tree and is not
    // secret (its other metatables are made at their first use). True once the class is published.
    bool PublishClass(const Root::APINode& node);
    // A namespace's or a class's functions, enumerations and constants are published into its table (a class's:
    // into its metatables) when a script first reads or writes them: with the table at tableIndex and the key at
    // keyIndex, publishes the pending member of that name (a write only takes it off the list, the caller stores the
    // value). True when there was one.
    bool PublishPendingMember(lua_State* state, int tableIndex, int keyIndex, bool publish);
    // The globals of the functions of App and Root wait for their first use too: publishes the pending global of
    // the name at keyIndex and leaves it on the stack (a write only takes it off the list). True when there was one.
    bool PublishPendingGlobal(lua_State* state, int keyIndex, bool publish);
    // Before a script walks a table (pairs, next) or reads it raw (rawget), everything the table would hold had its
    // tree been published whole is put into it: a namespace table's or class metatable's waiting members and the
    // classes it holds, the globals table's waiting function globals, and for the registry every class. What a
    // script stored under a waiting name stays.
    void PublishWhole(lua_State* state, int index);
    // Whether the table (whose metatable is given) may be one PublishWhole fills: the globals, the registry, a
    // namespace's or a class's table (its own metatable) or another metatable of a class. A script's table answers
    // no at once.
    bool MayBeUnpublished(const void* table, const void* metatable) const
    {
        return metatable == table || metatable == m_classKindMetatable || table == m_globals || table == m_registry;
    }
    // ---- Project variables ----
    // A project's variables are globals whose one value is the entry of the engine's scope: a script reads and writes
    // them through the globals' look-up, and a raw read (rawget), a walk (next, pairs) and a raw write (rawset) of
    // the globals table reach that entry too, so that a change from either side is seen by the other at once.
    void PublishProjectVariable(const String& name, const String& scope);
    bool IsProjectVariable(const String& name) const { return m_projectVariables.count(name) != 0; }
    // Whether a raw read of the globals finds a value under the name: a raw field, or a project variable's value.
    bool ShowsGlobal(lua_State* state, const String& name);
    // A raw read of the globals (at tableIndex) that found no field for the key at keyIndex: pushes the project
    // variable's value, or the running script's variable that takes a global's place; false, pushing nothing, where
    // neither holds the name.
    bool PushGlobalBeyondFields(lua_State* state, int tableIndex, int keyIndex);
    // A walk of the globals (at tableIndex) goes on past the fields through those names: pushes the name after the key
    // at keyIndex (nil: the first) with its value and gives 1; 0 at the end, -1 for a key that is no such name.
    int NextGlobalBeyondFields(lua_State* state, int tableIndex, int keyIndex);
    // Whether a raw write of the globals under the key at keyIndex goes to a project variable or the running script's
    // variable instead of a field.
    bool WritesBeyondFields(lua_State* state, int tableIndex, int keyIndex);
    const void* GlobalsTable() const { return m_globals; }

    // A run's variables named like a global take its place while the run goes on (its own text, code it makes with
    // load, _G.<name>); the global is back while the run waits or once it has ended. Hide takes the globals of the
    // context's variables off the table, Restore puts them back.
    void HideGlobals(lua_State* state, ScriptContext& context);
    void RestoreGlobals(lua_State* state, ScriptContext& context);

    // The scripter whose state this is (any of its threads); null while none is installed.
    static LuaScripter* Of(lua_State* state);
    // The data of this state's function closures, which hold it by a light pointer rather than as a collectable
    // value each; it is let go after the state has closed.
    std::shared_ptr<void>& ClosureData() { return m_closureData; }

private:
    // Runs the chunk with the globals the context's variables take the place of off the table.
    void RunHiding(lua_State* state, ScriptContext& context, const std::shared_ptr<const LuaChunk>& chunk);
    // The entry of the project variable of that name, in the running engine's scope; null for none.
    const Root::Variant* ProjectValue(lua_State* state, const String& name) const;
    // Pushes what a raw read of the globals shows for a name no field holds (see PushGlobalBeyondFields).
    bool PushBeyondFields(lua_State* state, const String& name);
    // The registry's look-up that publishes classes asked for by name, and this scripter's entry for the hooks.
    void InstallPublishing();
    void StopPublishing();
    // The script's source compiled once per text and name, kept while a run holds it or the cache has room; null
    // when the state could not make it (the failure is logged).
    std::shared_ptr<const LuaChunk> ChunkFor(const String& code, const String& name);
    void RegisterNode(const StrongPtr<Root::APINode>& node);
    void RegisterClass(const StrongPtr<Root::APINode>& node);
    void RegisterChildren(const Root::APINode& node);
    // Stores the value on top under the name into the table below it, and pops popCount values.
    void SetMemberField(std::string_view identifier, int popCount);
    // A member of a namespace table (on top of the stack) waits for its first use instead: true when it does.
    bool DeferMember(std::string_view identifier, const StrongPtr<Root::APINode>& node);
    // A class member just published into the table below its key on top goes into the class's other metatables too,
    // where no value of that name is stored yet; the key is popped.
    void SpreadClassMember(const Root::APINode& type, std::string_view identifier);
    // A function's global waits for its first use instead, unless the name holds a value already: true when it does.
    bool DeferGlobal(std::string_view identifier, const StrongPtr<Root::APINode>& node);
    std::shared_ptr<void> m_closureData;
    lua_State* mLuaState = nullptr;
    int m_runDepth = 0;
    std::unordered_set<String> m_conflicts;
    // The project variables by name: the scope that holds each, and its place in the walk's order.
    struct ProjectVariable {
        String scope;
        size_t order;
    };
    std::unordered_map<String, ProjectVariable> m_projectVariables;
    // Their names in that order: the map's own keys, which a resource's long name may make megabytes each.
    std::vector<const String*> m_projectNames;
    uint64_t m_globalsGeneration = 0;
    // Lives as long as the state is open: kept values outliving it are not let go into a closed state.
    std::shared_ptr<const bool> m_stateAlive = std::make_shared<const bool>(true);
    std::vector<std::shared_ptr<LuaLocalValues>> m_idleChunkThreads;
    int m_deferredNames[2] = { -2, -2 };
    // Tables this registration pushed that a node can publish into.
    int m_tables = 0;
    // The node being published lies under no secret node: its children need only test their own visibility.
    bool m_underVisible = false;
    // While a class's first metatable is filled: the names its members store into it (at table depth
    // m_recordDepth), so that its other three metatables get the same entries by copy instead of a new walk.
    std::vector<String>* m_recorded = nullptr;
    int m_recordDepth = 0;
    // The trees RegisterType published: their classes are made on first use.
    std::vector<WeakPtr<Root::APINode>> m_published;
    // The tables MayBeUnpublished looks for, by address.
    const void* m_globals = nullptr;
    const void* m_registry = nullptr;
    const void* m_classKindMetatable = nullptr;
    // The globals' own metatable, which reads the globals that wait to be published.
    const void* m_globalsMetatable = nullptr;
    // Set while the state closes: nothing is published any more.
    bool m_closing = false;
    std::unordered_map<String, std::shared_ptr<const LuaChunk>> m_chunks;
    // The chunk a node's script ran last, by the node: a handler run again asks for the same text under the same
    // name, which would otherwise be built into a key each time. The node is held weakly, so that an entry whose node
    // went is never taken for a new node at its address.
    struct NodeChunk {
        WeakPtr<Root::APINode> node;
        std::shared_ptr<const LuaChunk> chunk;
        String code;
    };
    std::unordered_map<const Root::APINode*, NodeChunk> m_nodeChunks;
    // The table just pushed for children is a namespace's or a class's first metatable: its functions, enumerations
    // and constants wait.
    bool m_holderDefers = false;
    // The members each namespace table or class metatable (by address) has not published yet, by script identifier.
    std::unordered_map<const void*, LuaPendingNames> m_pendingMembers;
    // The function globals not published yet, by script identifier.
    LuaPendingNames m_pendingGlobals;
    // The node each namespace table and class metatable (by address) stands for, and the tables PublishWhole has
    // filled since the last registration.
    std::unordered_map<const void*, WeakPtr<Root::APINode>> m_tableNodes;
    std::unordered_set<const void*> m_wholeTables;
};

} // namespace QEN
