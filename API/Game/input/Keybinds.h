// Game::Keybinds: the project resource that stores a set of key bindings. Its instances are the set and the set's
// bindings; a started copy of the set joins the game state's running sets when the Game configuration lists the
// resource.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/resources/ObjectResource.h"
#include "Root/RootEnums.gen.h"

namespace Game {

class Keybind;
class KeybindsData;

class Keybinds : public Root::ObjectResource {
    QEN_OBJECT(Keybinds)

public:
    static constexpr const char* kFinishSource = "code/api/game/game/keybinds/method_finish";

    static QEN::StrongPtr<Keybinds> Func__New();
    void Constructor() { Root::ObjectResource::Constructor(); }
    void PostInit() { Root::ObjectResource::PostInit(); }
    ~Keybinds() override = default;

    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    // Pre-order: the set, then its bindings in order.
    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override;
    // The set for every binding; none for the set.
    InstanceHandle Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance) override;
    // Registers the binding with the resource, then appends it to the parent set.
    bool AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename) override;
    // Front and Back move a binding to the end or the start of the set, Forward and Backward by one place.
    void MoveInstances(const QEN::Array<QEN::StrongPtr<Keybind>>& keybinds, Root::Enum_ObjectResourceMoveAction action);
    // A new, empty set with an internal format.
    void InitializeObject();
    // Unfreezes the running set and, for a resource the Game configuration lists, has it join the game state's
    // running sets once the game state exists.
    void Func_Finish(const ObjectHandle& instance) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    bool operator==(const Keybinds& other) const { return ObjectResource::operator==(other); }

protected:
    Keybinds() = default;
    Keybinds(const Keybinds& other) = default;
    Keybinds& operator=(const Keybinds& other) = default;
};

} // namespace Game
