// Calling API functions and constructors from Lua: generated callers, script functions in child contexts,
// events, and the built-in creation and cloning.
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Assert.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaInternal.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ReferenceNames.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace QEN {

namespace {

using Root::APINode;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Root::Enum_ScriptLanguage;

// The links of clone sources followed at most: a tree's copies are a few levels deep.
constexpr int kMostCloneLinks = 64;

// The member a generated node was made from, or the node itself. A generated member is named apart from its source
// ("_Get_" and the property's name); a copy keeps its source's name and is a member of its own, whose script is the
// one the copy holds, so a script given to the node a look-up finds is the one its call runs. A copy of a generated
// member finds the member that was generated from through the copies.
StrongPtr<APINode> Origin(APINode& node)
{
    const APINode* at = &node;
    for (int link = 0; link < kMostCloneLinks; ++link) {
        StrongPtr<APINode> source = at->CloneSource.lock();
        if (!source || source.Ptr() == at)
            break;
        if (source->Name != at->Name)
            return source;
        at = source.Ptr();
    }
    return node.Self();
}

// Whether the node still stands among its parent's children: a function taken off the tree is not called any more.
// The place it stood at last is looked at first.
bool StandsInTree(const APINode& node, uint32_t& place)
{
    const StrongPtr<APINode> parent = node.Parent.lock();
    if (!parent)
        return false;
    const auto& children = parent->Children;
    if (place < children.size() && children[place].Ptr() == &node)
        return true;
    for (size_t at = 0; at < children.size(); ++at) {
        if (children[at].Ptr() == &node) {
            place = uint32_t(at);
            return true;
        }
    }
    return false;
}

bool HasScript(const APINode& node)
{
    return node.Get_Script() != nullptr;
}

void CountArguments(const APINode& origin, int32_t& required, int32_t& total)
{
    total = static_cast<int32_t>(origin.Children.size());
    required = 0;
    for (const StrongPtr<APINode>& child : origin.Children) {
        if (!child->Is(Enum_APINodeType::E_arg) || !child->Default.empty())
            break;
        ++required;
    }
}

// The prefixes of LuaClassPrefixOfValue that name handles.
constexpr int kStrongPrefix = 2;
constexpr int kWeakPrefix = 3;

void PushNew(lua_State* state, APINode& type)
{
    LuaPushStrongPtr(state, type.Func_New(), &type);
}

// Creates the child context for a script function and binds its arguments. A count out of range is logged: with a
// fixed count the call goes on (missing arguments keep their defaults, surplus values are left unread); with a range
// nothing runs and the call gives nothing (false).
bool Bind(lua_State* state, ScriptContext& parent, const StrongPtr<APINode>& origin, Abstract* instance,
    std::unique_ptr<ScriptContext>& child)
{
    StrongPtr<Abstract> self = instance ? instance->GetThis().lock() : nullptr;
    StrongPtr<APINode> thisType = self ? Root::NodeOf(self->GetType()) : nullptr;
    if (self && !thisType)
        CheckPointer(thisType);
    // An instance of an object resource's tree runs as its resource's class, with its owner and the resource's
    // named objects in scope.
    StrongPtr<Root::ObjectResource> resource;
    StrongPtr<Abstract> owner;
    StrongPtr<APINode> instanceType = Root::NodeOf(Root::Instance::sType);
    auto* member = dynamic_cast<Root::Instance*>(self.Ptr());
    if (member && instanceType && thisType->Func_IsA(instanceType)) {
        StrongPtr<Root::Resource> owned = member->Get_OwnerResource();
        if (dynamic_cast<Root::ObjectResource*>(owned.Ptr())) {
            resource = StaticCast<Root::ObjectResource>(owned);
            thisType = resource->Get_ClassNode();
        }
        owner = member->OwnerInstance.lock();
    }
    child = std::make_unique<ScriptContext>(
        ScriptContext::Create(parent.mEngine, thisType, self, origin, origin->Get_Script(), owner, resource));
    child->mReportErrors = parent.mReportErrors;
    if (child->PluginProject() != parent.PluginProject()) {
        child.reset();
        LuaRaise(state, "Failed assertion: newContext->mPluginProject == context->mPluginProject");
    }
    int32_t required = 0;
    int32_t total = 0;
    CountArguments(*origin, required, total);
    const int32_t given = lua_gettop(state) - (instance ? 1 : 0);
    if (given < required || given > total) {
        LogError(LuaArgumentCountText(origin->GetURI(), required, total, given));
        if (required != total) {
            child.reset();
            return false;
        }
    }
    int32_t position = total - 1;
    for (auto it = origin->Children.rbegin(); it != origin->Children.rend(); ++it, --position) {
        const APINode& argument = **it;
        if (!argument.Is(Enum_APINodeType::E_arg))
            continue;
        Root::Variant& local = child->Local(argument.Name);
        local = Root::Variant::VariantOfType(argument.Default, argument.Type.lock(), uint32_t(argument.Flags));
        if (position < given) {
            LuaPullVariant(state, local);
            lua_pop(state, 1);
        }
    }
    child->mParentContext = &parent;
    parent.mChildContext = child.get();
    return true;
}

// After the child ran: its return value goes to Lua when the function declares one.
int EndCall(lua_State* state, ScriptContext& parent, const APINode& origin, std::unique_ptr<ScriptContext>& child)
{
    if (child->mPause) {
        if (!parent.mChildContext)
            FailAssertion("context->mChildContext");
        if (child->mWaitsAlone) {
            // The caller cannot wait here (a C function that cannot yield called it): the paused copy of the function
            // goes on by itself, and the caller fails as a yield there would.
            child.reset();
            parent.mChildContext = nullptr;
            LuaRefusePause(state, parent);
        }
        parent.mPause = true;
        // The paused child stays with the parent until the engine resumes it.
        child.release();
        // The caller's run waits here for the child's value.
        LuaSuspendForCall(state, parent);
        return 0;
    }
    if (child->mFailed && child->mOverflow) {
        // The chain went deeper than Lua or the engine allows: its callers fail too, without a word more.
        parent.mOverflow = true;
        parent.mReportedBelow = true;
        child.reset();
        parent.mChildContext = nullptr;
        lua_pushliteral(state, "stack overflow");
        LuaThrowTop();
    }
    const int results = LuaPushCallResult(state, origin, *child);
    child.reset();
    parent.mChildContext = nullptr;
    return results;
}

void RaiseGuardFailure(const String& text)
{
    lua_State* state = LuaGuardScope::Current();
    if (!state)
        return;
    LuaRaise(state, text);
}

// A record (a borrowed or Lua-owned structure pointer) is no engine object: only its native callers may run on it.
bool HoldsRecord(lua_State* state, int index)
{
    if (!LuaIsEngineUserdata(state, index))
        return false;
    const int prefix = LuaClassPrefixOfValue(state, index, nullptr);
    return prefix != kStrongPrefix && prefix != kWeakPrefix;
}

} // namespace

int LuaPushCallResult(lua_State* state, const APINode& origin, ScriptContext& child)
{
    const bool declared = origin.Type.lock() != nullptr || origin.Flags != 0;
    const bool returned = child.Returned().Get_Type() != nullptr || child.Returned().Get_Flags() != 0;
    if (declared && returned) {
        const int language = origin.Get_Script() ? origin.Get_Script()->Language : 0;
        if (language != int(Enum_ScriptLanguage::E_Lua) && language != int(Enum_ScriptLanguage::E_Flow))
            LogError("Unexpected scripting language returned a value from: " + origin.GetURI());
        // The child goes now: a record it returned must not be handed out as a pointer into it.
        LuaPushValueCopy(state, child.Returned());
        return 1;
    }
    // A function that failed ends like one that returned nothing: a declared value is missing all the same.
    if (declared) {
        if (!(gEngine && gEngine->mQuitting))
            LogError("Function expected a return value: " + origin.GetURI());
    } else if (returned && !child.mFailed) {
        LogError("Function did not expect a return value: " + origin.GetURI()
            + " (a function that returns a value names its type: Type=\"int\", for one, on its node)");
    }
    return 0;
}

// Off the hot path: the caller's frame builds no text unless something was thrown.
void LuaRaiseNativeFailure(lua_State* state, const char* what)
{
    LuaRaise(state, String(what));
}

int LuaRunCaller(lua_State* state, Root::APINode::LuaCallerType caller, void* instance)
{
    // A native failure is the script's error, raised by the entry above once this frame is gone.
    try {
        return caller(state, instance);
    } catch (const std::exception& error) {
        LuaRaiseNativeFailure(state, error.what());
    }
}

bool LuaGuardScope::Install()
{
    SetGuardFailureHandler(&RaiseGuardFailure);
    return true;
}

const bool LuaGuardScope::s_installed = LuaGuardScope::Install();

void LuaFailArgumentCount(lua_State* state, const char* expression)
{
    LuaGuardScope guard(state);
    FailAssertion(expression);
}

void LuaRefuseRecordMember(lua_State* state, int index, const APINode& member)
{
    if (HoldsRecord(state, index))
        LuaRaise(state, "Member '" + member.GetURI() + "' has no native caller and cannot run on a structure.");
}

namespace {

bool TypeFits(const StrongPtr<APINode>& found, const APINode& member)
{
    // The member's own class: the common case, answered without taking a reference to the parent.
    if (found && found.Block() == member.Parent.Block() && found->Is(Enum_APINodeType::E_class))
        return true;
    StrongPtr<APINode> owner = member.Parent.lock();
    if (!owner || !owner->Is(Enum_APINodeType::E_class))
        return true;
    return found && !found->Is(Enum_APINodeType::E_unresolved) && found->Func_IsA(owner);
}

// The constructor APINode::Func_GetDefaultConstructor picks for that many arguments (the first whose count fits, else
// the one with most arguments), found without taking a reference: a script makes value records on every pass of its
// loops, and each reference taken and dropped is an atomic step.
const APINode* DefaultConstructor(const APINode& type, int given)
{
    const APINode* longest = nullptr;
    int32_t most = -1;
    for (const StrongPtr<APINode>& entry : type.Children) {
        const APINode* child = CheckPointer(entry);
        if (!child->Is(Enum_APINodeType::E_function) || !child->Name.empty())
            continue;
        const auto total = static_cast<int32_t>(child->Children.size());
        int32_t required = 0;
        for (const StrongPtr<APINode>& argument : child->Children) {
            if (!CheckPointer(argument)->Default.empty())
                break;
            ++required;
        }
        if (required <= given && given <= total)
            return child;
        if (total >= most) {
            longest = child;
            most = total;
        }
    }
    return longest;
}

// The generated node of the constructor for that many arguments whose Lua caller a call runs, null for none.
const APINode* GeneratedConstructor(const APINode& type, int given)
{
    // Walked on every call, not remembered: a script may rename, retype or change the arguments of any child of a
    // class, and the walk stops at the first that fits.
    const APINode* constructor = DefaultConstructor(type, given);
    if (!constructor) [[unlikely]]
        return nullptr;
    const APINode* generated = constructor->GeneratedFunctions.Get(0).PtrIfAlive();
    return generated && generated->LuaCaller ? generated : nullptr;
}

} // namespace

bool LuaInstanceFits(lua_State* state, int index, const APINode& member)
{
    return TypeFits(LuaTypeOfValue(state, index), member);
}

namespace {

// A class's constructor call, its node given while it lives, null once it has gone. One copy for every slot's entry.
[[gnu::noinline]] int ConstructorCallOf(lua_State* state, APINode* node)
{
    if (!node) [[unlikely]]
        return LuaRefuseRemovedType(state, "Constructor called after its class was removed", 0);
    LuaGuardScope guard(state);
    APINode& type = *node;
    // The class table stays at 1 for a glue caller that reads the arguments above it. A script that calls the
    // handler itself may give it nothing at all: a nil stands for the table, as for a call without arguments.
    int top = lua_gettop(state);
    if (top == 0) {
        lua_pushnil(state);
        top = 1;
    }
    const int given = top - 1;
    // The generated caller of the constructor is all a call needs: no reference is taken to reach it.
    if (const APINode* generated = GeneratedConstructor(type, given)) [[likely]] {
        LuaAnchorScope anchors(state);
        LuaBorrowScope borrow(state, 0);
        if (Glue::TakesClassCall(generated->LuaCaller))
            return LuaRunCaller(state, generated->LuaCaller, Glue::ClassCallSelf());
        lua_remove(state, 1);
        return LuaRunCaller(state, generated->LuaCaller, nullptr);
    }
    lua_remove(state, 1);
    StrongPtr<APINode> found;
    if (StrongPtr<APINode> constructor = type.Func_GetDefaultConstructor(given))
        found = constructor->GeneratedFunctions.Get(0).lock();
    if (!found)
        found = type.GeneratedFunctions.Get(0).lock();
    if (!found) {
        LogError("Constructor has not been generated: " + type.GetURI());
        return 0;
    }
    if (found->LuaCaller) {
        LuaAnchorScope anchors(state);
        LuaBorrowScope borrow(state, 0);
        return LuaRunCaller(state, found->LuaCaller, nullptr);
    }
    if (given > 0) {
        // With a value the call is a type-tested cast.
        StrongPtr<Abstract> object = LuaReadStrongPtrOfType(state, given, type.Self());
        LuaPushStrongPtr(state, object, &type);
        return 1;
    }
    PushNew(state, type);
    return 1;
}

// The node's slot among count, claimed on its first ask (its block weakly held for good, then the node), or count
// once all are taken; the caller holds the lock of its slots. By the node's block where a handle owns it: a node made
// later at a dead one's address is another node.
size_t ClaimNodeSlot(const APINode& node, std::unordered_map<const void*, size_t>& slots, size_t count,
    std::atomic<PtrBlock*>* blocks, std::atomic<APINode*>* nodes)
{
    PtrBlock* block = node.Self().Block();
    const void* key = block ? static_cast<const void*>(block) : &node;
    auto found = slots.find(key);
    if (found != slots.end())
        return found->second;
    if (slots.size() == count)
        return count;
    const size_t slot = slots.emplace(key, slots.size()).first->second;
    if (block)
        block->AddWeak();
    blocks[slot].store(block, std::memory_order_relaxed);
    nodes[slot].store(const_cast<APINode*>(&node), std::memory_order_release);
    return slot;
}

// Classes get a constructor call of their own, which finds its node in a slot instead of reading its closure's box (a
// value a script makes pays that read on every call). A slot holds its node's block with a weak reference for good, so
// no other node takes the slot of one that died, and a call after the node died is refused as the box's is. Once all
// are taken, the handler reads the box.
constexpr size_t kConstructorSlots = 256;
std::atomic<APINode*> g_constructorNodes[kConstructorSlots];
std::atomic<PtrBlock*> g_constructorBlocks[kConstructorSlots];

template <size_t Slot> int SlotConstructorCall(lua_State* state)
{
    const PtrBlock* block = g_constructorBlocks[Slot].load(std::memory_order_relaxed);
    APINode* node = g_constructorNodes[Slot].load(std::memory_order_acquire);
    return ConstructorCallOf(state, block && block->UseCount() == 0 ? nullptr : node);
}

} // namespace

int LuaConstructorCall(lua_State* state)
{
    return ConstructorCallOf(state, LuaHandlerNode(state));
}

lua_CFunction LuaConstructorEntry(const APINode& type)
{
    static const auto functions = []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<lua_CFunction, kConstructorSlots> { &LuaEntry<&SlotConstructorCall<I>>... };
    }
    (std::make_index_sequence<kConstructorSlots>());
    static std::mutex mutex;
    static std::unordered_map<const void*, size_t> slots;
    const std::lock_guard lock(mutex);
    const size_t slot = ClaimNodeSlot(type, slots, kConstructorSlots, g_constructorBlocks, g_constructorNodes);
    if (slot == kConstructorSlots)
        return &LuaEntry<LuaConstructorCall>;
    return functions[slot];
}

namespace {

// What a function's closure keeps, in a userdata of its own (its one upvalue): the node, whether the call takes an
// object (fixed by the node's place in the tree, worked out once: the parent's look-up takes and drops a
// reference), and the class metatable of the last object the call accepted with its prefix.
struct FunctionUpvalue {
    APINode* node;
    const void* metatable;
    int prefix;
    bool takesInstance;
    // The node's caller when the closure was made, if the glue marked it plain.
    APINode::LuaCallerType plainCaller;
    // A callback maker counts its arguments before it looks at its object, which only the full path does.
    bool maker;
    // Takes an object and is no callback maker: the hot path's one test of the two.
    bool fastMethod = false;
    // The method slot the record claimed (see MethodFunction), -1 for none.
    int slot = -1;
    // The node's control block, kept allocated by a weak reference of the data's owner (null for a node no handle
    // owns): a script may keep the function past the node's life.
    PtrBlock* block = nullptr;
    // Where a script function's node stood among its parent's children when last called.
    uint32_t place = 0;
};

// A function of a member the API's owner has removed since: the call names what is gone and gives nothing.
[[gnu::noinline]] int RefuseRemovedMember(lua_State* state)
{
    LuaGuardScope guard(state);
    LogError("Function called after its member was removed");
    return 0;
}

bool MemberRemoved(const PtrBlock* block)
{
    return block && block->UseCount() == 0;
}

FunctionUpvalue& FunctionData(lua_State* state)
{
    return *static_cast<FunctionUpvalue*>(lua_touserdata(state, lua_upvalueindex(1)));
}

} // namespace

namespace {

[[gnu::noinline]] int FullMemberFunctionCall(lua_State* state, FunctionUpvalue& data);

// The hot case: a native function that takes no object.
int RunNativeFunction(lua_State* state, APINode::LuaCallerType caller)
{
    LuaGuardScope guard(state);
    LuaAnchorScope anchors(state);
    LuaBorrowScope borrow(state, 0);
    return LuaRunCaller(state, caller, nullptr);
}

// A native function the glue marked plain: it reads no variant and hands out no borrowed value.
[[gnu::always_inline]] inline int RunPlainFunction(lua_State* state, APINode::LuaCallerType caller)
{
    LuaGuardScope guard(state);
    return LuaRunCaller(state, caller, nullptr);
}

// The same out of line, for the slots' functions: they then only test and jump, and keep no frame of their own.
[[gnu::noinline]] int RunDirectPlainFunction(lua_State* state, APINode::LuaCallerType caller)
{
    return RunPlainFunction(state, caller);
}

[[gnu::noinline]] int FullDirectCall(lua_State* state)
{
    return FullMemberFunctionCall(state, FunctionData(state));
}

// Functions that take no object get a C function of their own, which finds its node in a slot instead of reading
// its closure's upvalue (kept for the full path). A node keeps its slot for good; once all are taken, closures are
// made with LuaMemberFunctionCall. Beside the node, the slot keeps the node's caller when the glue marked it plain:
// a node given another caller since runs with every scope. A slot holds a weak reference to its node's block for
// good, so no other node takes the slot of one that died.
constexpr size_t kDirectSlots = 256;
std::atomic<APINode*> g_directNodes[kDirectSlots];
std::atomic<PtrBlock*> g_directBlocks[kDirectSlots];
std::atomic<APINode::LuaCallerType> g_plainCallers[kDirectSlots];

template <size_t Slot> int DirectFunctionCall(lua_State* state)
{
    // The full path refuses it: a tail call keeps this frame empty.
    if (MemberRemoved(g_directBlocks[Slot].load(std::memory_order_relaxed))) [[unlikely]]
        return FullDirectCall(state);
    const APINode::LuaCallerType caller = g_directNodes[Slot].load(std::memory_order_acquire)->LuaCaller;
    if (!caller)
        return FullDirectCall(state);
    if (caller == g_plainCallers[Slot].load(std::memory_order_relaxed))
        return RunDirectPlainFunction(state, caller);
    return RunNativeFunction(state, caller);
}

// ---- The glue's direct entries ----
struct OfferedEntry {
    lua_CFunction entry;
    Glue::DirectEntrySlot* slot;
    // Runs with the scopes of a native call (a function that reads records), not as a plain function's.
    bool scoped;
};

// Filled while the program and the module libraries start, from their glue's static initialisers: made at first use.
std::mutex& OfferedEntriesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<APINode::LuaCallerType, OfferedEntry>& OfferedEntries()
{
    static std::unordered_map<APINode::LuaCallerType, OfferedEntry> entries;
    return entries;
}

// The glue's own entry for the caller (a plain one, or one that takes the scopes), claimed for the node if no other
// node holds it; null for none.
lua_CFunction ClaimDirectEntry(const APINode& node, APINode::LuaCallerType caller, bool scoped)
{
    PtrBlock* block = node.Self().Block();
    const std::lock_guard lock(OfferedEntriesMutex());
    const auto found = OfferedEntries().find(caller);
    if (found == OfferedEntries().end() || found->second.scoped != scoped)
        return nullptr;
    Glue::DirectEntrySlot& slot = *found->second.slot;
    if (!slot.node.load(std::memory_order_relaxed)) {
        if (block)
            block->AddWeak();
        slot.block.store(block, std::memory_order_relaxed);
        slot.node.store(const_cast<APINode*>(&node), std::memory_order_release);
    }
    // By the block where a handle owns the node, as the slots below: a node made later at a dead one's address is
    // another node.
    if (slot.node.load(std::memory_order_relaxed) != &node || slot.block.load(std::memory_order_relaxed) != block)
        return nullptr;
    return found->second.entry;
}

// The C function of a function that takes no object: its plain caller's entry, else the entry of the caller a call
// runs with every scope (null for a callback maker, which the slots' call runs), else a slot's.
lua_CFunction DirectFunction(
    const APINode& node, APINode::LuaCallerType plainCaller, APINode::LuaCallerType scopedCaller)
{
    if (plainCaller) {
        if (const lua_CFunction entry = ClaimDirectEntry(node, plainCaller, false))
            return entry;
    } else if (scopedCaller) {
        if (const lua_CFunction entry = ClaimDirectEntry(node, scopedCaller, true))
            return entry;
    }
    static const auto functions = []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<lua_CFunction, kDirectSlots> { &LuaEntry<&DirectFunctionCall<I>>... };
    }
    (std::make_index_sequence<kDirectSlots>());
    static std::mutex mutex;
    static std::unordered_map<const void*, size_t> slots;
    const std::lock_guard lock(mutex);
    const size_t slot = ClaimNodeSlot(node, slots, kDirectSlots, g_directBlocks, g_directNodes);
    if (slot == kDirectSlots)
        return &LuaEntry<LuaMemberFunctionCall>;
    // Made again with every closure: the node's caller may have been stored or replaced since.
    g_plainCallers[slot].store(plainCaller, std::memory_order_relaxed);
    return functions[slot];
}

} // namespace

namespace {

// One record per function node and state, shared by every closure of the node the state makes: the node's caller
// facts and the class its methods last accepted. A record whose node died is made again for a new node at its address.
struct FunctionRecord {
    WeakPtr<APINode> owner;
    FunctionUpvalue data;
};
// A scripter's records, which it drops once its state has closed: the method slots they claimed are given up then.
struct FunctionRecords {
    std::unordered_map<const APINode*, FunctionRecord> records;
    FunctionRecords() = default;
    FunctionRecords(const FunctionRecords&) = delete;
    FunctionRecords& operator=(const FunctionRecords&) = delete;
    ~FunctionRecords();
};

FunctionUpvalue* ScripterFunctionData(lua_State* state, const APINode& node)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    StrongPtr<APINode> self = node.Self();
    if (!scripter || self.Ptr() != &node)
        return nullptr;
    std::shared_ptr<void>& holder = scripter->ClosureData();
    if (!holder)
        holder = std::make_shared<FunctionRecords>();
    FunctionRecord& record = static_cast<FunctionRecords*>(holder.get())->records[&node];
    if (record.owner.PtrIfAlive() != &node) {
        // The record stays where it is, so a slot it claimed still names it.
        const int slot = record.data.slot;
        record = { self, { const_cast<APINode*>(&node), nullptr, -1, false, nullptr, false } };
        record.data.slot = slot;
        record.data.block = record.owner.Block();
    }
    return &record.data;
}

// ---- Methods that find their record without reading their closure's upvalue ----
// A method of a scripter's state gets a C function of its own, which finds its record in a slot claimed for the
// state's main thread instead of reading the upvalue (kept for a coroutine, and for every method once the slots are
// all taken). A record keeps its slot until the scripter drops its records, after its state has closed: no closure
// of another state can name the slot before then.
constexpr size_t kMethodSlots = 256;

struct MethodSlot {
    std::atomic<lua_State*> state { nullptr };
    std::atomic<FunctionUpvalue*> data { nullptr };
};

MethodSlot g_methodSlots[kMethodSlots];
std::mutex g_methodSlotsMutex;

int ClaimMethodSlot(lua_State* mainThread, FunctionUpvalue* data)
{
    const std::lock_guard lock(g_methodSlotsMutex);
    for (size_t i = 0; i < kMethodSlots; ++i) {
        MethodSlot& slot = g_methodSlots[i];
        if (slot.state.load(std::memory_order_relaxed) == nullptr) {
            slot.data.store(data, std::memory_order_relaxed);
            slot.state.store(mainThread, std::memory_order_release);
            return int(i);
        }
    }
    return -1;
}

} // namespace

FunctionRecords::~FunctionRecords()
{
    const std::lock_guard lock(g_methodSlotsMutex);
    for (auto& entry : records) {
        if (const int slot = entry.second.data.slot; slot >= 0) {
            g_methodSlots[slot].state.store(nullptr, std::memory_order_release);
            g_methodSlots[slot].data.store(nullptr, std::memory_order_relaxed);
        }
    }
}

namespace {

// Defined with the call below.
[[gnu::always_inline]] inline int MethodCall(lua_State* state, FunctionUpvalue& data);

// Pushed as a light C function: only the state that claimed the slot (and its coroutines, which share its values)
// can hold one, and the slot stays claimed until that state has closed, so the slot's record is its own.
template <size_t Slot> int MethodSlotCall(lua_State* state)
{
    return MethodCall(state, *g_methodSlots[Slot].data.load(std::memory_order_acquire));
}

// The C function of a method whose record belongs to a scripter's state: one of the slots' functions, pushed without
// an upvalue, or (the slots all taken) the closure's call.
lua_CFunction MethodFunction(lua_State* state, FunctionUpvalue& data)
{
    static const auto functions = []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<lua_CFunction, kMethodSlots> { &LuaEntry<&MethodSlotCall<I>>... };
    }
    (std::make_index_sequence<kMethodSlots>());
    if (data.slot < 0) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
        lua_State* mainThread = lua_tothread(state, -1);
        lua_pop(state, 1);
        data.slot = ClaimMethodSlot(mainThread, &data);
        if (data.slot < 0)
            return &LuaEntry<LuaMemberFunctionCall>;
    }
    return functions[size_t(data.slot)];
}

// The collector of a bare state's function data: its weak reference to the node goes.
int ReleaseFunctionData(lua_State* state)
{
    auto* held = static_cast<FunctionUpvalue*>(lua_touserdata(state, 1));
    if (held && held->block)
        std::exchange(held->block, nullptr)->ReleaseWeak();
    return 0;
}

} // namespace

void LuaPushMemberFunction(lua_State* state, const APINode& node)
{
    // In a scripter's state the closure holds its data by a light pointer: the full collection each frame has one
    // object less to mark and sweep per function. A bare state keeps the data in a userdata of the closure's own.
    FunctionUpvalue* data = ScripterFunctionData(state, node);
    const bool recorded = data != nullptr;
    if (!data) {
        data = static_cast<FunctionUpvalue*>(lua_newuserdata(state, sizeof(FunctionUpvalue)));
        *data = { const_cast<APINode*>(&node), nullptr, -1, false, nullptr, false };
        if (PtrBlock* block = node.Self().Block()) {
            // The userdata's own weak reference, given up when it is collected.
            block->AddWeak();
            data->block = block;
            if (luaL_newmetatable(state, "QEN.FunctionData")) {
                lua_pushcfunction(state, LuaFinalizer<ReleaseFunctionData>);
                lua_setfield(state, -2, "__gc");
            }
            lua_setmetatable(state, -2);
        }
    }
    const APINode::LuaCallerType caller = node.LuaCaller;
    // A callback maker checks its count before its object, which only the full path does.
    const bool maker = node.Has(Root::Enum_APINodeFlags::E_tick) || node.Has(Root::Enum_APINodeFlags::E_callback);
    // Made again with every closure, as the node may have been given another caller since.
    data->takesInstance = node.Get_HasInstanceParameter();
    data->plainCaller = caller && !maker && LuaIsPlainCaller(caller) ? caller : nullptr;
    data->maker = maker;
    data->fastMethod = data->takesInstance && !maker;
    lua_CFunction function = &LuaEntry<LuaMemberFunctionCall>;
    if (!data->takesInstance)
        function = DirectFunction(node, data->plainCaller, maker ? nullptr : caller);
    else if (recorded)
        function = MethodFunction(state, *data);
    // A method that found a slot needs no upvalue: handing out a light C function allocates nothing, and a member read
    // pushes it again without a registry read.
    if (recorded && function != &LuaEntry<LuaMemberFunctionCall> && data->takesInstance) {
        lua_pushcfunction(state, function);
        return;
    }
    if (recorded)
        lua_pushlightuserdata(state, data);
    lua_pushcclosure(state, function, 1);
}

namespace {

// The object of an engine userdata at index 1 by its layout and its metatable's prefix; a weak handle is locked
// into hold. A strong handle is read in place: the value stays on the stack while the call runs.
void* InstanceByPrefix(lua_State* state, LuaUserdataKind kind, void* memory, int prefix, StrongPtr<Abstract>& hold)
{
    if (kind != LuaUserdataKind::Handle)
        return LuaUserdataObject(state, 1, kind);
    if (prefix == kStrongPrefix)
        return static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
    if (prefix == kWeakPrefix) {
        hold = static_cast<WeakPtr<Abstract>*>(memory)->lock();
        return hold.Ptr();
    }
    return nullptr;
}

// A method called without an object of its class (nil, a table, an empty handle, an object of an unrelated class, as
// when it is called with "." instead of ":") is logged, and the call gives nothing: the script goes on.
[[gnu::noinline]] void* RefuseInstance(lua_State* state, const APINode& node)
{
    // Called with "." and nothing else, a method gets no object: the colon hands it over.
    String note;
    if (lua_gettop(state) == 0)
        note = " (a method: call it on its object with a colon, value:" + node.Name + "())";
    LogError("Function expected instance: " + node.GetURI() + note);
    return nullptr;
}

// The object a method runs on, with the class check of its value; a value whose class metatable the call accepted
// before is not checked again. Null, logged, when there is none.
void* MethodInstance(
    lua_State* state, FunctionUpvalue& data, StrongPtr<Abstract>& hold, void*& memory, LuaUserdataKind& kind)
{
    const APINode& node = *data.node;
    // An engine value is known by its record, whatever metatable a script gave it since.
    const void* record = nullptr;
    kind = LuaEngineUserdataKind(state, 1, memory, record);
    const void* metatable = kind != LuaUserdataKind::None ? record : LuaMetatableIdentity(state, 1);
    if (metatable && metatable == data.metatable) {
        void* instance = InstanceByPrefix(state, kind, memory, data.prefix, hold);
        return instance ? instance : RefuseInstance(state, node);
    }
    StrongPtr<APINode> type;
    const int prefix = LuaClassPrefixOfValue(state, 1, &type);
    void* instance = InstanceByPrefix(state, kind, memory, prefix, hold);
    // An engine handle or record holding no object is an empty value of its class.
    if (!instance || !TypeFits(type, node))
        return RefuseInstance(state, node);
    if (metatable && LuaIsClassMetatable(state, metatable)) {
        data.metatable = metatable;
        data.prefix = prefix;
    }
    return instance;
}

// A member that packs its call into a Root::Callback counts its object among its arguments, and its maker checks
// that count before it reads the object: a call with another count gets the maker's message, not the instance check.
bool CountFailsCallbackMaker(lua_State* state, const APINode& node)
{
    const bool maker = node.Has(Root::Enum_APINodeFlags::E_tick) || node.Has(Root::Enum_APINodeFlags::E_callback);
    if (!node.LuaCaller || !maker)
        return false;
    int expected = 1;
    for (const StrongPtr<APINode>& child : node.Get_Children())
        expected += child && child->Is(Enum_APINodeType::E_arg);
    return lua_gettop(state) != expected;
}

} // namespace

namespace {

// A method called on a value of the class metatable the call accepted last, holding an object in place (a strong
// handle or a Lua-owned record); 0 for every other value, which the full path checks and reports. The value's memory
// and layout come back for the borrow scope.
void* AcceptedInstance(lua_State* state, const FunctionUpvalue& data, void*& memory, LuaUserdataKind& layout)
{
    const void* record = nullptr;
    const uint64_t kind = LuaEngineUserdataWord(state, 1, memory, record);
    if (kind == uint64_t(LuaUserdataKind::Handle)) {
        if (record != data.metatable || data.prefix != kStrongPrefix)
            return nullptr;
        layout = LuaUserdataKind::Handle;
        return static_cast<StrongPtr<Abstract>*>(memory)->Ptr();
    }
    if (kind == uint64_t(LuaUserdataKind::Owned) && record == data.metatable) {
        layout = LuaUserdataKind::Owned;
        return *static_cast<void**>(memory);
    }
    return nullptr;
}

// A native method on such a value, with the scopes of the full path: its arguments may be anchored and the records
// it hands out borrowed from the value.
[[gnu::noinline]] int RunAcceptedMethod(
    lua_State* state, APINode::LuaCallerType caller, void* instance, void* memory, LuaUserdataKind kind)
{
    LuaGuardScope guard(state);
    LuaAnchorScope anchors(state);
    LuaBorrowScope borrow(state, 1, memory, kind);
    return LuaRunCaller(state, caller, instance);
}

} // namespace

namespace {

// The call of a function or method with its record.
[[gnu::always_inline]] inline int MethodCall(lua_State* state, FunctionUpvalue& data)
{
    if (MemberRemoved(data.block)) [[unlikely]]
        return FullMemberFunctionCall(state, data);
    // The hot cases on their own, in a small frame: a native function that takes no object, and a plain method on a
    // value of the class it was last called on.
    const APINode::LuaCallerType caller = data.node->LuaCaller;
    if (data.fastMethod && caller) {
        void* memory = nullptr;
        LuaUserdataKind kind = LuaUserdataKind::None;
        if (void* instance = AcceptedInstance(state, data, memory, kind)) {
            if (caller != data.plainCaller)
                return RunAcceptedMethod(state, caller, instance, memory, kind);
            LuaGuardScope guard(state);
            return LuaRunCaller(state, caller, instance);
        }
    }
    if (data.takesInstance || !caller)
        return FullMemberFunctionCall(state, data);
    if (caller == data.plainCaller)
        return RunPlainFunction(state, caller);
    return RunNativeFunction(state, caller);
}

} // namespace

int LuaMemberFunctionCall(lua_State* state)
{
    return MethodCall(state, FunctionData(state));
}

namespace {

int FullMemberFunctionCall(lua_State* state, FunctionUpvalue& data)
{
    if (MemberRemoved(data.block))
        return RefuseRemovedMember(state);
    LuaGuardScope guard(state);
    APINode& node = *data.node;
    StrongPtr<Abstract> hold;
    void* instance = nullptr;
    void* memory = nullptr;
    LuaUserdataKind kind = LuaUserdataKind::None;
    if (data.takesInstance && !CountFailsCallbackMaker(state, node)) {
        instance = MethodInstance(state, data, hold, memory, kind);
        if (!instance)
            return 0;
    }
    // Checked like any method's object; what the call reads and gives needs no anchors and borrows nothing.
    if (node.LuaCaller && node.LuaCaller == data.plainCaller)
        return LuaRunCaller(state, node.LuaCaller, instance);
    if (node.LuaCaller) {
        LuaAnchorScope anchors(state);
        LuaBorrowScope borrow(state, instance ? 1 : 0, memory, kind);
        return LuaRunCaller(state, node.LuaCaller, instance);
    }
    // The reflective path below works on engine objects only.
    if (instance)
        LuaRefuseRecordMember(state, 1, node);
    StrongPtr<APINode> origin = Origin(node);
    // A script function a script took off the tree (or whose parent it cleared) has gone as a member.
    if (HasScript(*origin) && origin->Is(Enum_APINodeType::E_function) && !StandsInTree(*origin, data.place)) {
        LogError("Function called after its member was removed: " + origin->GetURI());
        return 0;
    }
    if (!origin->Parent.lock())
        FailAssertion("originalFunc->Get_Parent()");
    auto* abstract = static_cast<Abstract*>(instance);
    if (origin->Is(Enum_APINodeType::E_property) && origin->Has(Enum_APINodeGeneratedFlags::E_user)) {
        const uint32_t kind = uint32_t(node.GeneratedFlags) & 0xFFF80u;
        return LuaAccessVariable(state, origin, abstract, kind, {});
    }
    ScriptContext* parent = LuaRunningContext(state);
    if (!parent) {
        LogError("Function expected a running script: " + origin->GetURI());
        return 0;
    }
    const bool builtIn
        = origin->Has(Enum_APINodeGeneratedFlags::E_constructor) || origin->Has(Enum_APINodeGeneratedFlags::E_cloner);
    // A module's function without native glue and without a script has nothing to run: the script's error.
    if (!builtIn && !HasScript(*origin) && origin->Is(Enum_APINodeType::E_function)
        && origin->Has(Enum_APINodeGeneratedFlags::E_registered))
        LuaRaise(state, "Function '" + origin->GetURI() + "' has no native caller and cannot be called from a script.");
    const bool scripted = HasScript(*origin) && !origin->Is(Enum_APINodeType::E_event);
    if (scripted && !parent->mChildContext) {
        // The C stack holds only so many runs inside one another.
        const LuaScripter* scripter = LuaScripter::Of(state);
        if (scripter && scripter->RunDepth() >= kMostNestedRuns) {
            parent->mOverflow = true;
            LuaRaise(state, "stack overflow");
        }
    }
    // A child of an earlier call is no longer the parent's: a waiter holds it.
    parent->mChildContext = nullptr;
    std::unique_ptr<ScriptContext> child;
    if (!builtIn || HasScript(*origin)) {
        if (!Bind(state, *parent, origin, abstract, child))
            return 0;
    }
    Engine& engine = *parent->mEngine;
    if (origin->Is(Enum_APINodeType::E_event)) {
        if (!abstract)
            FailAssertion("instance");
        // The object's own script for the event runs detached from the caller; the run still chains the event's own
        // script and the overrides.
        StrongPtr<Abstract> object = abstract->GetThis().lock();
        StrongPtr<Root::Script> script
            = object ? Root::SystemInfo::Func_GetObjectEventScript(object, { origin }, { -1 }, false) : nullptr;
        child->mScript = script;
        child->mParentContext = nullptr;
        parent->mChildContext = nullptr;
        engine.RunScript(script, *child);
        return 0;
    }
    if (HasScript(*origin)) {
        child->mScript = origin->Get_Script();
        child->mWaitsAlone = parent->mInChunk > 0 && !lua_isyieldable(state);
        engine.RunScript(origin->Get_Script(), *child);
        return EndCall(state, *parent, *origin, child);
    }
    if (origin->Has(Enum_APINodeGeneratedFlags::E_cloner)) {
        if (!abstract)
            FailAssertion("instance");
        if (parent->mChildContext)
            FailAssertion("!context->mChildContext");
        LuaPushObject<Abstract>(state, abstract->AbstractClone());
        return 1;
    }
    if (origin->Has(Enum_APINodeGeneratedFlags::E_constructor)) {
        if (!origin->Children.empty()) {
            LogError("Custom constructor does not have a script: " + origin->GetURI());
            return 0;
        }
        if (parent->mChildContext)
            FailAssertion("!context->mChildContext");
        PushNew(state, *CheckPointer(origin->Parent.lock()));
        return 1;
    }
    return EndCall(state, *parent, *origin, child);
}

} // namespace

} // namespace QEN

namespace QEN::Glue {

bool OfferDirectEntry(
    APINode::LuaCallerType caller, LuaFunction entry, DirectEntrySlot& slot, const void* guard, bool scoped)
{
    // A module library with a guard of its own would run its callers outside the engine's.
    if (guard != LuaGuardScope::Identity())
        return true;
    const std::lock_guard lock(OfferedEntriesMutex());
    OfferedEntries().emplace(caller, OfferedEntry { entry, &slot, scoped });
    return true;
}

int RunDirectEntryFully(lua_State* state)
{
    return FullDirectCall(state);
}

} // namespace QEN::Glue
