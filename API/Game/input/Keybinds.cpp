// Game::Keybinds: the instance walk, editing, the stored form and the finish of a started set.
#include "API/Game/input/Keybinds.h"

#include "API/Game/GameTypes.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GameState.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/script/InstanceModel.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/Engine.h"

namespace Game {

namespace {

constexpr int32_t kRegisterLine = 14;

bool GameStateExists()
{
    // The engine is tested first because the scope is reached through it. This is the condition
    // Func_Finish waits on.
    return QEN::gEngine && !Root::InstanceValue(QEN::gEngine->GetScope("App"), GameState::kVariable).IsEmpty();
}

void RegisterKeybindsData(const QEN::WeakPtr<KeybindsData>& handle)
{
    // The variable can only have been emptied again since the condition held.
    QEN::StrongPtr<GameState> state = GameState::FromAppScope();
    if (!state) {
        QEN::FailCheck("gamestate");
        return;
    }
    // The set may have been destroyed during the wait, in which case there is nothing to register.
    // One that is already listed is not added again, so finishing a set twice leaves a single
    // entry.
    QEN::StrongPtr<KeybindsData> set = handle.lock();
    if (set && !ArrayContains(state->KeybindsDatas, set))
        state->KeybindsDatas.push_back(set);
}

} // namespace

QEN::StrongPtr<Keybinds> Keybinds::Func__New()
{
    return NewObject<Keybinds>();
}

QEN::StrongPtr<QEN::Abstract> Keybinds::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

void Keybinds::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ObjectResource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Keybinds::AbstractClone() const
{
    QEN::StrongPtr<Keybinds> copy = QEN::NewPtr<Keybinds>(*this);
    copy->MutedObject.reset();
    // The copy constructor left the copy holding the source's own object. Cloning it gives the
    // copy a separate set; otherwise adding or moving bindings through one resource would show up
    // in the other.
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

Keybinds::InstanceHandle Keybinds::Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current)
{
    if (!root) {
        QEN::LogError("No keybinds specified.");
        return {};
    }
    // An empty current starts the walk, and its first step is the set itself.
    if (!current)
        return CastTo<Root::Instance>(root);
    QEN::StrongPtr<KeybindsData> set = CastTo<KeybindsData>(root);
    if (!set)
        return {};
    const auto& keybinds = set->Keybinds;
    // The set is converted to its Instance base before the comparison, so that both sides are
    // pointers to the same type.
    const bool top = current.Ptr() == static_cast<Root::Instance*>(set.Ptr());
    // The set counts as position -1, which makes the first binding, index 0, its successor. An
    // instance that is neither the set nor in the list ends the walk below.
    const int32_t at = top ? -1 : FindHandle(keybinds, current);
    if (!top && at < 0)
        return {};
    // A keybind listed twice is handed out at its first place only: from its second one the walk would go back.
    for (size_t next = size_t(at + 1); next < keybinds.size(); ++next) {
        // In a list A, B, A the entry at index 2 is found at index 0 and skipped, so the walk ends
        // after B. Handing it out would lead back to B without end.
        if (FindHandle(keybinds, keybinds[next]) == int32_t(next))
            return keybinds[next];
    }
    return {};
}

Keybinds::InstanceHandle Keybinds::Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance)
{
    // The set has no parent. For any other instance the root is returned without checking that the
    // set really lists it.
    if (static_cast<const void*>(instance.Ptr()) == static_cast<const void*>(CastTo<Root::Instance>(root).Ptr()))
        return {};
    return CastTo<Root::Instance>(root);
}

bool Keybinds::AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename)
{
    // The base goes first: when it refuses the instance, the set's list stays untouched.
    if (!Root::ObjectResource::AddInstance(parent, instance, rename))
        return false;
    QEN::StrongPtr<KeybindsData> set = CastTo<KeybindsData>(parent);
    QEN::StrongPtr<Keybind> keybind = CastTo<Keybind>(instance);
    if (!set || !keybind)
        return false;
    // Nothing here looks for an existing entry; Func_GetNextInstance copes with a binding that is
    // listed twice.
    set->Keybinds.push_back(keybind);
    return true;
}

void Keybinds::MoveInstances(
    const QEN::Array<QEN::StrongPtr<Keybind>>& keybinds, Root::Enum_ObjectResourceMoveAction action)
{
    QEN::StrongPtr<KeybindsData> set = CastTo<KeybindsData>(Object);
    if (!set)
        return;
    const int32_t movement = Movement(action);
    // The bindings move one after another in the order given. With A, B, C, D in the set, moving A
    // and B to the end gives C, D, A, B, while moving them to the front gives B, A, C, D.
    for (const QEN::StrongPtr<Keybind>& keybind : keybinds)
        Keybind::MoveInstanceInList(set->Keybinds, keybind, movement);
}

void Keybinds::InitializeObject()
{
    QEN::StrongPtr<KeybindsData> set = KeybindsData::Func__New();
    AddFormat(Root::RFInternal::Func__New());
    // The type has to match the object set next: the other methods cast the object to KeybindsData
    // and do nothing when that fails.
    Set_Type(Root::NodeOf(KeybindsData::sType));
    Set_Object(set);
}

void Keybinds::Func_Finish(const ObjectHandle& instance)
{
    Root::ObjectResource::Func_Finish(instance);
    QEN::StrongPtr<KeybindsData> set = CastTo<KeybindsData>(instance);
    if (!set)
        return;
    // These two assignments apply to every set finished here, listed or not. Keybind::IsFrozen and
    // Keybind::GetEngine read them through the owning set.
    set->Frozen = false;
    set->Engine = QEN::gEngine;
    QEN::StrongPtr<Config> config = ProjectConfig();
    // The configuration lists resources, not running sets, so the lookup needs a handle to this
    // resource.
    QEN::StrongPtr<Keybinds> self = QEN::StaticCast<Keybinds>(GetThis().lock());
    if (!config || !QEN::gEngine || !ArrayContains(config->Keybinds, self))
        return;
    // The callback captures a weak handle, so a pending wait does not keep a discarded set alive.
    const QEN::WeakPtr<KeybindsData> handle = set;
    QEN::gEngine->AddWaitCallback(
        kFinishSource, kRegisterLine, [] { return GameStateExists(); }, [handle] { RegisterKeybindsData(handle); });
}

} // namespace Game
