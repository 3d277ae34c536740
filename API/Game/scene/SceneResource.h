// Game::SceneResource: the project resource that holds one scene. It walks the scene's object tree as its instances,
// gives added objects their class defaults, reorders siblings and turns a started copy into a running scene.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/resources/InstanceWalk.h"
#include "API/Root/resources/ObjectResource.h"
#include "Base/PointerSet.h"
#include "Root/RootEnums.gen.h"

namespace Game {

class Object;
class Scene;

class SceneResource : public Root::ObjectResource {
    QEN_OBJECT(SceneResource)

public:
    static constexpr const char* kFinishSource = "api/game/game/sceneresource/method_finish";

    static QEN::StrongPtr<SceneResource> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::ObjectResource::Constructor(); }
    void PostInit() { Root::ObjectResource::PostInit(); }

    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    // A pre-order walk over the scene and its objects, one step per call.
    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override;
    // The same walk in one go, over the children lists as they stand.
    void VisitInstances(const ObjectHandle& root, const std::function<bool(Root::Instance&)>& visit) override;
    InstanceHandle Func_GetInstanceParent(const ObjectHandle& root, const InstanceHandle& instance) override;
    InstanceArray Func_GetInstanceChildren(const ObjectHandle& root, const InstanceHandle& instance) override;
    // Appends the object to the parent's children; with defaults, the object's class gets its physics and turn.
    bool AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool defaults) override;
    InstanceHandle GetFirstSelected() override { return {}; }
    // Moves each object among its siblings: Front and Back to an end, Forward and Backward by one place.
    void MoveInstances(
        const QEN::Array<QEN::StrongPtr<Game::Object>>& objects, Root::Enum_ObjectResourceMoveAction action);
    // The initial scene of a new resource, with the project's default axes and camera.
    void CreateDefaultObject();
    // Binds the started scene and queues its placement on the canvases, its physics and its Created events.
    void Func_Finish(const ObjectHandle& object) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    bool operator==(const SceneResource& other) const { return ObjectResource::operator==(other); }

protected:
    SceneResource() = default;
    SceneResource(const SceneResource& other) = default;
    SceneResource& operator=(const SceneResource& other) = default;

private:
    // The instance walk in progress: each object once, whatever the children lists hold.
    Root::InstanceWalk<Game::Object> m_walk;
    // The objects the last whole walk met, kept for its room; a copy starts without.
    struct VisitRoom {
        QEN::PointerSet seen;
        std::vector<const Game::Object*> met;
        bool visiting = false;
        VisitRoom() = default;
        VisitRoom(const VisitRoom&) { }
        VisitRoom& operator=(const VisitRoom&) { return *this; }
    };
    VisitRoom m_visit;
};

} // namespace Game
