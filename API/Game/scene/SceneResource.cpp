// Game::SceneResource: the walk over the scene's object tree, added objects' defaults, reordering, the initial scene
// of a new resource and copies. The activation of a started scene is in SceneResourceFinish.cpp.
#include "API/Game/scene/SceneResource.h"
#include "API/Game/objects/ObjectTreeInternal.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/scene/Scene.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/values/Vector4.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace Game {

namespace {

QEN::StrongPtr<Game::Object> ObjectHandleOf(const QEN::StrongPtr<QEN::Abstract>& handle)
{
    return CastTo<Game::Object>(handle);
}

// The scene object of an instance of the walk, or none for an instance of another class; a null instance is the
// typed null stop of a scene object.
QEN::StrongPtr<Game::Object> SceneObjectOf(const QEN::StrongPtr<Root::Instance>& instance)
{
    if (!instance)
        QEN::CheckPointer(QEN::StrongPtr<Game::Object>());
    return ObjectHandleOf(instance);
}

bool TypeIs(const QEN::Abstract& object, const char* uri)
{
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object.GetType(false));
    QEN::StrongPtr<Root::APINode> wanted = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
    return type && wanted && type->Func_IsA(wanted);
}

} // namespace

QEN::StrongPtr<SceneResource> SceneResource::Func__New()
{
    QEN::StrongPtr<SceneResource> resource = QEN::NewPtr<SceneResource>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

QEN::StrongPtr<QEN::Abstract> SceneResource::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

void SceneResource::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ObjectResource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> SceneResource::AbstractClone() const
{
    QEN::StrongPtr<SceneResource> copy = QEN::NewPtr<SceneResource>(*this);
    copy->MutedObject.reset();
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

SceneResource::InstanceHandle SceneResource::Func_GetNextInstance(
    const ObjectHandle& root, const InstanceHandle& current)
{
    if (!root) {
        QEN::LogError("No scene specified.");
        return {};
    }
    if (!current)
        return CastTo<Root::Instance>(root);
    QEN::StrongPtr<Game::Object> next
        = m_walk.Next(ObjectHandleOf(root), ObjectHandleOf(current).Ptr(), size_t(kMaxTreeLevels));
    if (!next && m_walk.TooDeep())
        TreeLevel::ReportTooDeep();
    return next;
}

// GetNextInstance's walk: the root, then each object once in pre-order at its first place in the lists, no deeper
// than the walk goes, without a handle a step.
void SceneResource::VisitInstances(const ObjectHandle& root, const std::function<bool(Root::Instance&)>& visit)
{
    if (!root) {
        QEN::LogError("No scene specified.");
        return;
    }
    const InstanceHandle top = CastTo<Root::Instance>(root);
    if (!top || !visit(*top))
        return;
    Game::Object* object = dynamic_cast<Game::Object*>(root.Ptr());
    if (!object)
        return;
    struct Level {
        const Game::Object* holder;
        size_t next;
        // The holder's own handle when the calls shaped its list, else null.
        const void* shaped;
    };
    std::vector<Level> path;
    QEN::PointerSet ownSeen;
    std::vector<const Game::Object*> ownMet;
    QEN::PointerSet& seen = m_visit.visiting ? ownSeen : m_visit.seen;
    std::vector<const Game::Object*>& met = m_visit.visiting ? ownMet : m_visit.met;
    const bool outer = !m_visit.visiting;
    m_visit.visiting = true;
    struct EndVisit {
        bool& visiting;
        bool outer;
        ~EndVisit()
        {
            if (outer)
                visiting = false;
        }
    } endVisit { m_visit.visiting, outer };
    // Until a child is met at a place the calls did not give it, each object met is listed once, under its parent:
    // none is met twice and the walk notes nothing. From there on every object met is noted, those met before too.
    bool noting = false;
    met.clear();
    met.push_back(object);
    bool tooDeep = false;
    const auto enter = [&](const Game::Object& holder) {
        if (holder.Children.empty())
            return;
        if (path.size() < size_t(kMaxTreeLevels))
            path.push_back({ &holder, 0, holder.ChildrenListedOnce() ? holder.ThisHandle().Block() : nullptr });
        else
            tooDeep = true;
    };
    enter(*object);
    while (!path.empty()) {
        Level& level = path.back();
        const QEN::Array<QEN::StrongPtr<Game::Object>>& children = level.holder->Children;
        if (level.next >= children.size()) {
            path.pop_back();
            continue;
        }
        const QEN::StrongPtr<Game::Object>& child = children[level.next++];
        if (!child)
            continue;
        Game::Object& next = *child.Ptr();
        if (!noting) {
            if (level.shaped && &next != object && next.Parent.Block() == level.shaped) {
                met.push_back(&next);
            } else {
                noting = true;
                seen.Clear();
                for (const Game::Object* each : met)
                    seen.Insert(each);
            }
        }
        if (noting && !seen.Insert(&next))
            continue;
        if (!visit(next))
            return;
        enter(next);
    }
    if (tooDeep)
        TreeLevel::ReportTooDeep();
}

// The walk hands out the root first, whatever its class: an instance that is no scene object (the odd object a
// project file gave a scene resource) has neither parent nor children here.
SceneResource::InstanceHandle SceneResource::Func_GetInstanceParent(
    const ObjectHandle& root, const InstanceHandle& instance)
{
    (void)root;
    QEN::StrongPtr<Game::Object> object = SceneObjectOf(instance);
    return object ? object->Parent.lock() : nullptr;
}

SceneResource::InstanceArray SceneResource::Func_GetInstanceChildren(
    const ObjectHandle& root, const InstanceHandle& instance)
{
    (void)root;
    InstanceArray children;
    if (QEN::StrongPtr<Game::Object> object = SceneObjectOf(instance))
        for (const QEN::StrongPtr<Game::Object>& child : object->Children)
            children.push_back(child);
    return children;
}

bool SceneResource::AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool defaults)
{
    if (!Root::ObjectResource::AddInstance(parent, instance, defaults))
        return false;
    Game::Object* parentObject = QEN::CheckPointer(ObjectHandleOf(parent));
    QEN::StrongPtr<Game::Object> child = ObjectHandleOf(instance);
    parentObject->Func__Add_Children(child);
    if (!defaults || !child)
        return true;
    const Root::Vector4 turned = Root::Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation::E_YP);
    if (TypeIs(*child, "Game.Tilepatch")) {
        child->Set_PhysicsType(Enum_PhysicsType::E_Static);
        QEN::StrongPtr<Config> config = ProjectConfig(ConfigCreation::Create);
        if (auto* patch = dynamic_cast<Tilepatch*>(child.Ptr()); patch && config) {
            patch->TileAxisX = config->DefaultAxisX;
            patch->TileAxisY = config->DefaultAxisY;
            patch->TileAxisZ = config->DefaultAxisZ;
        }
    } else if (TypeIs(*child, "Game.Actor")) {
        child->Set_Orientation(turned);
    } else if (TypeIs(*child, "Game.Hologram")) {
        child->Set_PhysicsType(Enum_PhysicsType::E_Disabled);
        child->Set_Orientation(turned);
    } else {
        child->Set_PhysicsType(Enum_PhysicsType::E_Disabled);
    }
    return true;
}

void SceneResource::MoveInstances(
    const QEN::Array<QEN::StrongPtr<Game::Object>>& objects, Root::Enum_ObjectResourceMoveAction action)
{
    const int32_t movement = Movement(action);
    for (const QEN::StrongPtr<Game::Object>& object : objects) {
        QEN::StrongPtr<Game::Object> parent = QEN::CheckPointer(object)->Parent.lock();
        MoveArrayElement(QEN::CheckPointer(parent)->Children, object, movement);
    }
}

void SceneResource::CreateDefaultObject()
{
    QEN::StrongPtr<Scene> scene = Scene::Func__New();
    AddFormat(Root::RFInternal::Func__New());
    Set_Type(Root::NodeOf(Scene::sType));
    Set_Object(scene);
    // A project without a Game configuration gets one here, as adding an object would make it.
    QEN::StrongPtr<Config> config = ProjectConfig(ConfigCreation::Create);
    if (!config)
        return;
    scene->GridAxisX = config->DefaultAxisX;
    scene->GridAxisY = config->DefaultAxisY;
    scene->GridAxisZ = config->DefaultAxisZ;
    if (scene->DefaultCamera && config->DefaultCamera)
        *scene->DefaultCamera = *config->DefaultCamera;
}

} // namespace Game
