// The default Serialize of instances of script-defined classes: every member, event handler and override
// mark that a user type node of the object's type chain declares, stored as instance values.
#include "API/Root/script/InstanceSerialize.h"

#include "API/Root/project/Project.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/MemberState.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"
#include "Base/Serial.h"
#include "Base/SerialPropertyPath.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"

#include <any>
#include <memory>
#include <vector>

namespace Root {

namespace {

using QEN::StrongPtr;
using QEN::WeakPtr;

bool HasFlag(int32_t flags, Enum_APINodeFlags flag)
{
    return (flags & int32_t(flag)) != 0;
}

bool IsUserType(const APINode& node)
{
    return node.Has(Enum_APINodeGeneratedFlags::E_user);
}

// The type chain from the object's type through its bases, cut where it comes back to the start.
std::vector<StrongPtr<APINode>> TypeChain(const StrongPtr<APINode>& type)
{
    std::vector<StrongPtr<APINode>> chain;
    for (StrongPtr<APINode> node = type; node;) {
        chain.push_back(node);
        StrongPtr<APINode> next = node->Get_Type().lock();
        if (next == type)
            break;
        node = next;
    }
    return chain;
}

bool LiveMode()
{
    return SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Client && SystemInfo::Get_AppProject().lock();
}

StrongPtr<QEN::Abstract> AppProjectObject()
{
    return SystemInfo::Get_AppProject().lock();
}

StrongPtr<QEN::Abstract> NewScriptObject()
{
    return Script::Func__New();
}

// The registry's intrinsic node of that kind, compared by identity; a loose tree without a registry
// compares the intrinsic node's name.
bool Intrinsic(const StrongPtr<APINode>& type, const StrongPtr<APINode> QEN::ApiBuilder::*member, const char* name)
{
    if (!type)
        return false;
    if (QEN::gAPI && (*QEN::gAPI).*member)
        return type == (*QEN::gAPI).*member;
    return type->Has(Enum_APINodeFlags::E_intrinsic) && type->Name == name;
}

// How the member is walked, decided once per member and serializer.
struct MemberCase {
    bool applying = false;
    bool live = false;
};

MemberCase DecideCase(QEN::Serial* serial, const APINode& member)
{
    MemberCase result;
    if (!serial->IsPropertyPath()) {
        result.applying = !serial->IsWriting();
        result.live = LiveMode();
        return result;
    }
    auto* path = static_cast<QEN::SerialPropertyPath*>(serial);
    const int32_t depth = path->mDepth;
    bool target = (path->mAspects & (QEN::SerialPropertyPath::DynamicType | QEN::SerialPropertyPath::Script)) == 0
        && path->mBeyondCount == 0 && path->mPathNames.size() == static_cast<size_t>(depth) + 1
        && path->mPathNames[static_cast<size_t>(depth)] == member.Name;
    for (int32_t level = 0; target && level < depth; ++level) {
        const bool inStack = static_cast<size_t>(level) < path->mIndexStack.size();
        const bool inPath = static_cast<size_t>(level) < path->mPathIndices.size();
        target = inStack && inPath
            && path->mIndexStack[static_cast<size_t>(level)] == path->mPathIndices[static_cast<size_t>(level)];
    }
    if (target)
        result.live = LiveMode();
    else
        result.applying = true;
    return result;
}

// ---- Events ---------------------------------------------------------------------------------------

void SerializeEvent(QEN::InstanceMeta& meta, const APINode& event, QEN::Serial* serial)
{
    if (event.Has(Enum_APINodeFlags::E_override))
        return;
    Variant& slot = InstanceValue(meta, "__Event_" + event.Name);
    StrongPtr<QEN::Abstract> handle = slot.Get_ValuePointer();
    const QEN::Abstract* before = handle.Ptr();
    const String name = "Event_" + event.Name;
    serial->SerializePointer(name.c_str(), &handle, Root::NodeOf(Script::sType), &NewScriptObject, false);
    if (handle.Ptr() != before)
        slot = Variant::VariantFromPointer(handle, Root::NodeOf(Script::sType));
}

// ---- Override members -----------------------------------------------------------------------------

// An override member carries its stored value down to the member it overrides while that one still
// holds its default.
void ApplyOverride(QEN::Abstract& object, QEN::InstanceMeta& meta, APINode& member)
{
    StrongPtr<APINode> destination = member.Get_OverrideDestination();
    if (!destination)
        return;
    const QEN::StringArray names = APINode::Func_GetPropertyPath({ destination });
    QEN::PropertyGetter getter(names, QEN::Array<int32_t>(names.size(), -1));
    getter.mOwnerObject = object.GetThis().lock();
    getter.SetDomain(AppProjectObject());
    getter.mAspects = QEN::SerialPropertyPath::KeepOverride;
    getter.mVariant = Variant();
    object.Serialize(&getter);
    Variant defaultValue
        = Variant::VariantOfType(destination->Default, destination->Get_Type().lock(), uint32_t(destination->Flags));
    if (member.Has(Enum_APINodeFlags::E_array) && destination->Has(Enum_APINodeFlags::E_array))
        defaultValue = Variant(defaultValue.Size());
    const auto* current = std::any_cast<Variant>(&getter.mVariant);
    if (current && *current == defaultValue)
        InitMemberState(object.GetThis().lock(), meta, member.Self(), true, nullptr);
}

// ---- Values ---------------------------------------------------------------------------------------

// Serializes a scalar through a local copy of the variant's storage.
template <class T, class Get, class Set>
void ScalarMember(QEN::Serial* serial, const char* name, Variant& value, Get get, Set set, T defaultValue)
{
    T local = (value.*get)();
    serial->Serialize(name, &local, defaultValue);
    (value.*set)(local);
}

template <class T> void ArrayMember(QEN::Serial* serial, const char* name, Variant& value)
{
    serial->Serialize(name, &value.ValueArray<T>());
}

void WarnUnserializable(const APINode& member, const StrongPtr<APINode>& type, bool array)
{
    const String uri = type ? type->GetURI() : String("void");
    QEN::LogWarning(
        String(array ? "Could not serialize array member of type: " : "Could not serialize member of type: ") + uri);
}

void SerializeArrayValue(QEN::Serial* serial, const APINode& member, const StrongPtr<APINode>& type, Variant& value)
{
    const char* name = member.Name.c_str();
    if (member.Has(Enum_APINodeFlags::E_weak)) {
        serial->SerializeChildren(name, &value.ValueArray<WeakPtr<QEN::Abstract>>(), type);
    } else if (member.Has(Enum_APINodeFlags::E_pointer)) {
        serial->SerializeChildren(name, &value.ValueArray<StrongPtr<QEN::Abstract>>(), type,
            type ? type->Get_NewFunction() : nullptr, sizeof(StrongPtr<QEN::Abstract>));
    } else if (!type || type->Is(Enum_APINodeType::E_unresolved)) {
        if (member.Flags != int32_t(Enum_APINodeFlags::E_array))
            WarnUnserializable(member, type, true);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mBool, "bool")) {
        ArrayMember<bool>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mByte, "byte")) {
        ArrayMember<uint8_t>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mShort, "short")) {
        ArrayMember<int16_t>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mInt, "int") || IsEnumIntHandle(type)) {
        ArrayMember<int32_t>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mLong, "Long")) {
        ArrayMember<int64_t>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mFloat, "float")) {
        ArrayMember<float>(serial, name, value);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mDouble, "double")) {
        ArrayMember<double>(serial, name, value);
    } else if (IsStringHandle(type)) {
        ArrayMember<String>(serial, name, value);
    } else if (HasFlag(value.Get_Flags(), Enum_APINodeFlags::E_cpointer)) {
        serial->SerializeNativePointers(name, &value.ValueArray<void*>(), type);
    } else {
        WarnUnserializable(member, type, true);
    }
}

void SerializeSingleValue(QEN::Serial* serial, const APINode& member, const StrongPtr<APINode>& type, Variant& value)
{
    const char* name = member.Name.c_str();
    if (member.Has(Enum_APINodeFlags::E_weak)) {
        WeakPtr<QEN::Abstract> handle = value.Get_ValueWeak();
        serial->SerializePointer(name, &handle, type, false);
        value.Set_ValueWeak(handle);
    } else if (member.Has(Enum_APINodeFlags::E_pointer)) {
        StrongPtr<QEN::Abstract> handle = value.Get_ValuePointer();
        serial->SerializePointer(name, &handle, type, type ? type->Get_NewFunction() : nullptr, false);
        value.Set_ValuePointer(handle);
    } else if (!type || type->Is(Enum_APINodeType::E_unresolved)) {
        if (member.Flags != 0)
            WarnUnserializable(member, type, false);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mBool, "bool")) {
        ScalarMember<bool>(serial, name, value, &Variant::Get_ValueBool, &Variant::Set_ValueBool, false);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mByte, "byte")) {
        ScalarMember<uint8_t>(serial, name, value, &Variant::Get_ValueByte, &Variant::Set_ValueByte, 0);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mShort, "short")) {
        ScalarMember<int16_t>(serial, name, value, &Variant::Get_ValueShort, &Variant::Set_ValueShort, 0);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mInt, "int") || IsEnumIntHandle(type)) {
        ScalarMember<int32_t>(serial, name, value, &Variant::Get_ValueInt, &Variant::Set_ValueInt, 0);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mLong, "Long")) {
        ScalarMember<int64_t>(serial, name, value, &Variant::Get_ValueLong, &Variant::Set_ValueLong, 0);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mFloat, "float")) {
        ScalarMember<float>(serial, name, value, &Variant::Get_ValueFloat, &Variant::Set_ValueFloat, 0.0f);
    } else if (Intrinsic(type, &QEN::ApiBuilder::mDouble, "double")) {
        ScalarMember<double>(serial, name, value, &Variant::Get_ValueDouble, &Variant::Set_ValueDouble, 0.0);
    } else if (IsStringHandle(type)) {
        ScalarMember<String>(serial, name, value, &Variant::Get_ValueString, &Variant::Set_ValueString, String());
    } else if (HasFlag(value.Get_Flags(), Enum_APINodeFlags::E_cpointer)) {
        if (void* block = value.GetCPointer())
            serial->SerializeNativePointer(name, block, type);
    } else {
        WarnUnserializable(member, type, false);
    }
}

// A value of the wrong shape never reaches a typed slot; false when the member is skipped.
bool EnsureShape(QEN::Abstract& object, QEN::InstanceMeta& meta, APINode& member, bool scriptedMember,
    QEN::Serial* serial, Variant*& value)
{
    const StrongPtr<APINode> node = member.Self();
    if (ValueSuitsMember(*value, node))
        return true;
    const bool processor = serial->IsProcessor();
    if (processor && serial->IsWriting())
        return false;
    if (processor && scriptedMember)
        return false;
    if (!processor && !serial->IsWriting()) {
        int32_t scratch = 0;
        serial->Serialize(member.Name.c_str(), &scratch, 0);
        return false;
    }
    InitMemberState(object.GetThis().lock(), meta, node, true, nullptr);
    // The initializer may have replaced the entry: the container of a non-scripted member is the entry.
    if (!scriptedMember)
        value = &InstanceValue(meta, member.Name);
    if (ValueSuitsMember(*value, node))
        return true;
    if (!processor) {
        int32_t zero = 0;
        serial->Serialize(member.Name.c_str(), &zero, 0);
    }
    return false;
}

// ---- Parent members -------------------------------------------------------------------------------

// The object that encloses this one while it is read, when the member takes it: of the member's type
// or derived from it.
StrongPtr<QEN::Abstract> EnclosingParent(const APINode& member, const StrongPtr<APINode>& type, QEN::Serial* serial)
{
    if (!member.Has(Enum_APINodeFlags::E_parent) || !serial->IsParenting())
        return nullptr;
    const StrongPtr<QEN::Abstract>& parent = serial->GetParentObject();
    if (!parent)
        return nullptr;
    StrongPtr<APINode> parentType = Root::NodeOf(parent->GetType(false));
    return parentType && parentType->Func_IsA(type) ? parent : nullptr;
}

void StoreParent(const APINode& member, const StrongPtr<QEN::Abstract>& parent, Variant& value)
{
    if (member.Has(Enum_APINodeFlags::E_weak))
        value.Set_Weak(parent);
    else
        value = Variant::VariantFromStrongPtr(parent);
}

bool HoldsObject(const APINode& member, const Variant& value)
{
    if (member.Has(Enum_APINodeFlags::E_weak))
        return value.Get_ValueWeak().lock() != nullptr;
    return value.Get_ValuePointer() != nullptr;
}

void SerializeProperty(QEN::Abstract& object, QEN::InstanceMeta& meta, APINode& member, QEN::Serial* serial)
{
    if (member.Has(Enum_APINodeFlags::E_transient) || member.Has(Enum_APINodeFlags::E_readonly)
        || (member.Has(Enum_APINodeFlags::E_transparent) && !serial->IsProcessor()))
        return;
    const MemberCase memberCase = DecideCase(serial, member);
    if (member.Has(Enum_APINodeFlags::E_override)) {
        if (serial->IsParenting() && memberCase.applying)
            ApplyOverride(object, meta, member);
        return;
    }
    const StrongPtr<APINode> type = member.Get_Type().lock();
    const bool scriptedMember
        = member.Has(Enum_APINodeFlags::E_scripted) || member.Has(Enum_APINodeFlags::E_transparent);
    const bool throughScripts = memberCase.live && scriptedMember;
    Variant temporary;
    Variant before;
    Variant* value = nullptr;
    if (throughScripts) {
        temporary
            = serial->IsWriting() ? GetMemberValue(meta, &object, member.Self()) : InstanceValue(meta, member.Name);
        before = temporary;
        value = &temporary;
    } else {
        value = &InstanceValue(meta, member.Name);
    }
    const StrongPtr<QEN::Abstract> parent = EnclosingParent(member, type, serial);
    if (parent)
        StoreParent(member, parent, *value);
    if (!EnsureShape(object, meta, member, scriptedMember, serial, value))
        return;
    if (member.Has(Enum_APINodeFlags::E_array)) {
        SerializeArrayValue(serial, member, type, *value);
    } else {
        SerializeSingleValue(serial, member, type, *value);
        // Stored data cannot name the enclosing object, and a document written while the link was empty
        // reads as an absent member, which would empty the handle: the link just made stays.
        if (parent && !HoldsObject(member, *value))
            StoreParent(member, parent, *value);
    }
    if (throughScripts && !serial->IsWriting() && temporary != before)
        SetMemberValue(meta, &object, member.Self(), temporary);
}

void SerializeOverrideMark(QEN::InstanceMeta& meta, const APINode& member, QEN::Serial* serial)
{
    if (!member.Has(Enum_APINodeFlags::E_style) && !member.Has(Enum_APINodeFlags::E_override))
        return;
    Variant& slot = InstanceValue(meta, "_Override_" + member.Name);
    bool mark = slot.Get_ValueBool();
    serial->SerializeOverride(member.Name.c_str(), &mark);
    slot.Set_Bool(mark);
}

// Runs a member's script on the object until it has finished; window events go on while it waits.
Variant RunMemberScript(
    QEN::Abstract* object, const StrongPtr<APINode>& member, const StrongPtr<Script>& script, const Variant* argument)
{
    const bool engineExisted = QEN::gEngine != nullptr;
    QEN::ScriptContext context = QEN::ScriptContext::Create(QEN::gEngine,
        object ? Root::NodeOf(object->GetType(false)) : nullptr, object ? object->GetThis() : nullptr, member, script);
    if (argument)
        context.Local("Value") = *argument;
    context.mEngine->RunScript(script, context);
    Variant result = FinishScriptRun(context);
    if (!engineExisted)
        context.ReleaseEngine();
    return result;
}

// ---- Waiting for a paused run ---------------------------------------------------------------------

// Processes the window events once with no engine set, as the event pump expects.
void PumpEventsOnce()
{
    QEN::Engine* engine = QEN::gEngine;
    QEN::gEngine = nullptr;
    QEN::gPumpEvents();
    QEN::gEngine = engine;
}

// Whether the run of this context still waits for the engine to resume it: the engine lists the innermost
// context of every paused chain, and a context waits while it is that one or encloses it.
bool AwaitsResume(const QEN::Engine& engine, const QEN::ScriptContext* context)
{
    for (const QEN::ScriptContext* paused : engine.mPausedContexts) {
        for (const QEN::ScriptContext* link = paused; link; link = link->mParentContext) {
            if (link == context)
                return true;
        }
    }
    return false;
}

// Nothing resumes a paused run without an event pump to drive the frames, once no wait is left, or while
// the engine quits; waiting then would never end.
bool CanResume(const QEN::Engine& engine)
{
    return QEN::gPumpEvents && !engine.mQuitting
        && (!SystemInfo::WaitCallbacks.empty() || !engine.mPausedContexts.empty());
}

// A continuation the waiter held: the new copy of the chain, if any, stands for the run from now on.
void DropContinuation(QEN::ScriptContext* continuation)
{
    continuation->mChildContext = nullptr;
    std::unique_ptr<QEN::ScriptContext> dropped(continuation);
}

String RunName(const QEN::ScriptContext& context)
{
    return context.mNode ? context.mNode->GetURI() : String("(Script)");
}

} // namespace

Variant FinishScriptRun(QEN::ScriptContext& context)
{
    if (!context.mPause)
        return context.Returned();
    QEN::Engine* engine = context.mEngine;
    // The engine resumes a copy of the paused chain; each pause again makes a newer one.
    QEN::ScriptContext* pending = context.mLatestCopy;
    while (pending && engine && CanResume(*engine)) {
        // Held here, the continuation outlives its resume so that its outcome can be read.
        pending->mWaited = true;
        PumpEventsOnce();
        if (AwaitsResume(*engine, pending))
            continue;
        QEN::ScriptContext* next = pending->mLatestCopy;
        Variant result = pending->Returned();
        DropContinuation(pending);
        if (!next)
            return result;
        // Paused again: the newer copy goes on, unless it ran to its end within the same round, which
        // freed it before it could be held.
        if (!AwaitsResume(*engine, next)) {
            QEN::LogError("Script " + RunName(context) + " ended unseen while its caller waited.");
            return Variant();
        }
        pending = next;
    }
    QEN::LogError("Script " + RunName(context) + " paused with nothing to resume it while its caller waits.");
    // The run stays with its engine, which resumes it on a later frame or drops it when it goes.
    if (pending)
        pending->mWaited = false;
    return Variant();
}

void SerializeInstanceMembers(QEN::Abstract& object, QEN::Serial* serial)
{
    const StrongPtr<APINode> type = Root::NodeOf(object.GetType(false));
    const std::vector<StrongPtr<APINode>> chain = TypeChain(type);
    bool allUser = type != nullptr;
    for (const StrongPtr<APINode>& node : chain)
        allUser = allUser && IsUserType(*node);
    if (allUser)
        serial->SetThis(object.GetThis().lock());

    // Writing an instance without metadata walks empty tables; reading gives it its own.
    QEN::InstanceMeta scratch;
    for (const StrongPtr<APINode>& node : chain) {
        if (!IsUserType(*node))
            continue;
        if (serial->IsParenting()) {
            if (!object.mMeta)
                object.mMeta = std::make_unique<QEN::InstanceMeta>();
            if (object.mMeta->mValues.empty())
                InitMemberStates(object.GetThis().lock(), *object.mMeta, node, false, nullptr);
        }
        QEN::InstanceMeta& meta = object.mMeta ? *object.mMeta : scratch;
        // The walk may add members to the node while it runs; it goes over the children it began with.
        const QEN::Array<StrongPtr<APINode>> children = node->Children;
        for (const StrongPtr<APINode>& child : children) {
            APINode& member = *QEN::CheckPointer(child);
            if (!IsUserType(member))
                continue;
            if (member.Is(Enum_APINodeType::E_event)) {
                SerializeEvent(meta, member, serial);
            } else if (member.Is(Enum_APINodeType::E_property)) {
                SerializeProperty(object, meta, member, serial);
                SerializeOverrideMark(meta, member, serial);
            }
        }
    }
}

void SetMemberValue(
    QEN::InstanceMeta& meta, QEN::Abstract* object, const StrongPtr<APINode>& member, const Variant& value)
{
    const APINode& node = *QEN::CheckPointer(member);
    const StrongPtr<Script> setter = node.Get_SetterScript();
    if (!setter || !setter->Get_Valid() || meta.mScriptGuard.contains(member)) {
        InstanceValue(meta, node.Name) = value;
        return;
    }
    // A setter that writes its own member stores the value instead of calling itself again.
    meta.mScriptGuard[member] = true;
    RunMemberScript(object, member, setter, &value);
    meta.mScriptGuard.erase(member);
}

void ApplyPropertyScripts(QEN::Abstract& object, QEN::ScriptContext* context)
{
    if (!object.mMeta)
        return;
    // A script may change the table; the pass runs over the entries it began with.
    const auto entries = object.mMeta->mPropertyScripts;
    for (const auto& [path, held] : entries) {
        // The table holds only scripts: the serializers store nothing else there.
        const StrongPtr<Script> script = QEN::StaticCast<Script>(held);
        StrongPtr<APINode> node = Root::NodeOf(object.GetType(false));
        bool resolved = node != nullptr;
        for (const String& name : path.names) {
            StrongPtr<APINode> member = node ? node->Func_FindChild({ name }, true) : nullptr;
            if (!member) {
                resolved = false;
                break;
            }
            node = member->Get_Type().lock();
        }
        if (!resolved || !script)
            continue;
        Variant result;
        const StrongPtr<QEN::Abstract> self = object.GetThis().lock();
        if (context) {
            context->Local("owner").Set_Weak(self);
            context->Local("this").Set_Weak(self);
            context->mEngine->RunScript(script, *context);
            result = FinishScriptRun(*context);
        } else {
            result = RunMemberScript(&object, nullptr, script, nullptr);
        }
        QEN::PropertyChanger changer(path.names, path.indices, result);
        changer.SetDomain(AppProjectObject());
        object.Serialize(&changer);
    }
}

} // namespace Root
