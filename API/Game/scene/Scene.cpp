/*
 * Ties a scene into the running game and takes it out again, and copies, compares and stores it.
 * Constructor queues a wait callback that adds a weak handle to the game state's Scenes, and
 * PostInit registers the tick; a clone makes both registrations itself, and the destructor undoes
 * them. Event scripts are reached by index through SceneEventHolder, so assignment, CopyEvents and
 * Serialize all loop in the order of the name table. Gravity is held both in the scene's field and
 * in the physics object, and the accessors and Serialize carry changes between the two.
 */
#include "API/Game/scene/Scene.h"
#include "API/Game/objects/ObjectTreeInternal.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Light.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/plugin/GameState.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

namespace Game {

// The order must match the table in SceneEventHolder: Serialize pairs name i with holder i. The
// names also become stored keys, so renaming one would leave the scripts already saved under the
// old key unread.
const char* const Scene::kSceneEventNames[kSceneEventCount]
    = { "Opened", "Closed", "Navigation", "Accepted", "Cancelled", "Resized" };

namespace {

const char* const kSceneTickNode = "Game.Scene.SceneTick";

// Registering and unregistering the tick both look the node up here, so they name the same
// function. Null when there is no API tree.
QEN::StrongPtr<Root::APINode> SceneTickNode()
{
    return QEN::gAPI ? QEN::gAPI->Find(kSceneTickNode) : nullptr;
}

QEN::StrongPtr<QEN::Abstract> NewSceneEventScript()
{
    return Root::Script::Func__New();
}

// Same object, or both set, of one type, and equal as that type.
bool SamePhysics(const QEN::StrongPtr<Physics>& a, const QEN::StrongPtr<Physics>& b)
{
    // Also answers true when both handles are null, so the test below only has to reject a single
    // null.
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b || Root::NodeOf(a->GetType()) != Root::NodeOf(b->GetType()))
        return false;
    return *a == *b;
}

bool SameCamera(const QEN::StrongPtr<Camera>& a, const QEN::StrongPtr<Camera>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b || Root::NodeOf(a->GetType()) != Root::NodeOf(b->GetType()))
        return false;
    return *a == *b;
}

// Passed by address to SerializePointer, hence a free function that returns the base handle type.
QEN::StrongPtr<QEN::Abstract> NewSceneCamera()
{
    return Camera::Func__New();
}

// Walks the tree depth first, parents before children. A child that the walk refuses to enter is
// skipped together with everything below it.
void ReleaseLightShadows(const QEN::Array<QEN::StrongPtr<Object>>& children, TreeWalk& walk)
{
    // Lives as long as this call, one per level of recursion; once it reports too deep, the branch
    // below is left unvisited.
    const TreeLevel level;
    if (level.TooDeep())
        return;
    for (const QEN::StrongPtr<Object>& child : children) {
        if (!child || !walk.Enter(*child))
            continue;
        // A light can have children of its own, so the recursion below runs for lights as well.
        if (auto* light = dynamic_cast<Light*>(child.Ptr()))
            light->ReleaseShadows();
        ReleaseLightShadows(child->Children, walk);
    }
}

} // namespace

Scene::Scene()
    : DefaultCamera(Camera::Func__New())
{
    // A scene is a world, not a body.
    ClearPhysicsProperties();
}

QEN::StrongPtr<Scene> Scene::Func__New()
{
    return NewObject<Scene>();
}

void Scene::Constructor()
{
    Object::Constructor();
    JoinGameState("api/game/game/scene/constructor", 8);
}

// The game state may not exist yet when a scene is made, so joining waits: the first function is
// the condition, the second does the work once it holds. The file and line only label the request.
// Outside a running system nothing is queued.
void Scene::JoinGameState(const char* file, int32_t line)
{
    if (!QEN::gEngine || Root::SystemInfo::State != Root::Enum_SystemState::E_Running)
        return;
    // A weak handle, so that a pending wait does not keep the scene alive.
    QEN::WeakPtr<Scene> self = GetThis();
    QEN::gEngine->AddWaitCallback(
        file, line,
        [] {
            bool present = false;
            GameState::FromAppScope(&present);
            return present;
        },
        [self] {
            QEN::StrongPtr<GameState> state = GameState::FromAppScope();
            if (state)
                state->Scenes.push_back(self);
        });
}

// The member-wise copy of a clone: the world's resources stay with the source.
Scene::Scene(const Scene& other)
    : Object(other)
    , Resource(other.Resource)
    , Engine(other.Engine)
    , Frozen(other.Frozen)
    , Finished(other.Finished)
    , InternalVersion(other.InternalVersion)
    , AlwaysProcess(other.AlwaysProcess)
    , PhysicsQueuedRegisters(other.PhysicsQueuedRegisters)
    , PhysicsQueuedUnregisters(other.PhysicsQueuedUnregisters)
    , PhysicsQueuedCollisionStarts(other.PhysicsQueuedCollisionStarts)
    , PhysicsQueuedCollisionEnds(other.PhysicsQueuedCollisionEnds)
    , AmbientLightColor(other.AmbientLightColor)
    , RenderOrderIndex(other.RenderOrderIndex)
    , RenderDepth(other.RenderDepth)
    , Gravity(other.Gravity)
    , GridAxisX(other.GridAxisX)
    , GridAxisY(other.GridAxisY)
    , GridAxisZ(other.GridAxisZ)
    , DefaultCamera(other.DefaultCamera ? CastTo<Camera>(other.DefaultCamera->AbstractClone()) : nullptr)
    , EditorCamera(other.EditorCamera)
    , FocusedViews(other.FocusedViews)
    , Event_Opened(other.Event_Opened)
    , Event_Closed(other.Event_Closed)
    , Event_Navigation(other.Event_Navigation)
    , Event_Accepted(other.Event_Accepted)
    , Event_Cancelled(other.Event_Cancelled)
    , Event_Resized(other.Event_Resized)
{
}

Scene::~Scene()
{
    {
        // Done in the destructor body, while Children still exists. The child handles are shared,
        // so a light may outlive its scene and cannot be left to give up its shadows when it is
        // destroyed itself.
        TreeWalk walk(TreeWalkKind::Pass, *this);
        ReleaseLightShadows(Children, walk);
    }
    // The guard unlocks at the end of this block, before the members are destroyed, so the mutex
    // is not held when it is freed.
    if (PhysicsLock) {
        Physics.reset();
        // A back-end thread still inside the lock finishes before it goes.
        std::lock_guard<std::mutex> wait(*PhysicsLock);
    }
    if (QEN::gEngine && Root::SystemInfo::State == Root::Enum_SystemState::E_Running) {
        // This scene's own entry is the first one whose scene is gone.
        if (QEN::StrongPtr<GameState> state = GameState::FromAppScope()) {
            // With entries A, gone, B, the loop stops at index 1 and leaves A, B. Should several
            // scenes be gone at once, each destructor removes one such entry, and it does not
            // matter which, since they are all empty alike.
            for (size_t i = 0; i < state->Scenes.size(); ++i) {
                if (!state->Scenes[i].lock()) {
                    state->Scenes.erase(state->Scenes.begin() + long(i));
                    break;
                }
            }
        }
    }
    if (QEN::gAPI)
        Root::SystemInfo::Func_UnregisterTick(SceneTickNode(), this);
}

// The physics object is shared with the source; the lock and the effect manager stay the target's own, since each
// scene owns and frees its own.
Scene& Scene::operator=(const Scene& other)
{
    if (this == &other)
        return *this;
    Object::operator=(other);
    Resource = other.Resource;
    Engine = other.Engine;
    Frozen = other.Frozen;
    Finished = other.Finished;
    InternalVersion = other.InternalVersion;
    // The draw list and its lights are taken over by assignment only; the copy constructor leaves
    // them out, so a clone starts with its own empty ones.
    RenderList = other.RenderList;
    RenderLights = other.RenderLights;
    AlwaysProcess = other.AlwaysProcess;
    Physics = other.Physics;
    PhysicsQueuedRegisters = other.PhysicsQueuedRegisters;
    PhysicsQueuedUnregisters = other.PhysicsQueuedUnregisters;
    PhysicsQueuedCollisionStarts = other.PhysicsQueuedCollisionStarts;
    PhysicsQueuedCollisionEnds = other.PhysicsQueuedCollisionEnds;
    AmbientLightColor = other.AmbientLightColor;
    RenderOrderIndex = other.RenderOrderIndex;
    RenderDepth = other.RenderDepth;
    Gravity = other.Gravity;
    GridAxisX = other.GridAxisX;
    GridAxisY = other.GridAxisY;
    GridAxisZ = other.GridAxisZ;
    // Assignment shares the source's camera, whereas the copy constructor clones it.
    DefaultCamera = other.DefaultCamera;
    EditorCamera = other.EditorCamera;
    FocusedViews = other.FocusedViews;
    // Copies handles, not scripts: both scenes refer to the same scripts until CopyEvents gives
    // this one its own. The const_cast only reaches the accessor; the source is just read.
    for (int i = 0; i < kSceneEventCount; ++i)
        SceneEventHolder(i) = const_cast<Scene&>(other).SceneEventHolder(i);
    return *this;
}

void Scene::PostInit()
{
    Object::PostInit();
    RegisterSceneTick();
}

// Needs a live strong handle to the scene, because the callback is bound to it as the object to
// tick.
void Scene::RegisterSceneTick()
{
    // Without an API tree there is no function to bind: nothing ticks the scene then.
    QEN::StrongPtr<Root::APINode> function = SceneTickNode();
    QEN::StrongPtr<QEN::Abstract> self = GetThis().lock();
    if (!function || !self)
        return;
    Root::Callback tick(function, nullptr, self);
    Root::SystemInfo::Func_RegisterTick(tick);
}

// The copy constructor neither joins the game state nor registers a tick, so both are done here,
// after the children are in place.
QEN::StrongPtr<QEN::Abstract> Scene::AbstractClone() const
{
    QEN::StrongPtr<Scene> copy = QEN::NewPtr<Scene>(*this);
    CloneInto(*copy, *this);
    // The copy is its own owner instance, and the descendants are pointed at it too, so that the
    // cloned tree belongs to the clone and not to the source.
    copy->OwnerInstance = copy;
    for (const QEN::StrongPtr<Object>& descendant : copy->Func_GetAllChildren())
        if (descendant)
            descendant->OwnerInstance = copy;
    copy->RegisterSceneTick();
    copy->JoinGameState("api/game/game/scene/copyconstructor", 26);
    return copy;
}

void Scene::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

// Replaces each shared script handle with a clone, so that a later change to one scene's script
// does not show in the other. Events without a script stay empty.
void Scene::CopyEvents()
{
    Object::CopyEvents();
    for (int i = 0; i < kSceneEventCount; ++i) {
        QEN::StrongPtr<Root::Script>& holder = SceneEventHolder(i);
        if (holder)
            holder = CastTo<Root::Script>(holder->AbstractClone());
    }
}

// The Frozen field counts only in client mode; in any other launch mode the scene reports frozen
// whatever the field holds.
bool Scene::IsFrozen() const
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return true;
    return Frozen;
}

// The index must lie from 0 to kSceneEventCount - 1; it is not checked. The result refers to the
// member itself, so assigning through it replaces the scene's script: index 2 is Event_Navigation.
QEN::StrongPtr<Root::Script>& Scene::SceneEventHolder(int index)
{
    QEN::StrongPtr<Root::Script>* holders[kSceneEventCount]
        = { &Event_Opened, &Event_Closed, &Event_Navigation, &Event_Accepted, &Event_Cancelled, &Event_Resized };
    return *holders[index];
}

// Refreshes the field from the physics object before handing it out. Writing through the returned
// reference changes the field alone, and the next call overwrites it while physics exists; use
// Set_Gravity for a change that must reach physics.
Root::Vector3& Scene::Get_Gravity()
{
    if (Physics)
        Gravity = Physics->Func_GetGravity();
    return Gravity;
}

void Scene::Set_Gravity(const Root::Vector3& gravity)
{
    Gravity = gravity;
    if (Physics)
        Physics->Func_SetGravity(gravity);
}

// The first focused view is the managed one; with none focused the handle is empty.
QEN::WeakPtr<View> Scene::Get_ManagedView() const
{
    return FocusedViews.empty() ? QEN::WeakPtr<View>() : FocusedViews.front();
}

// Compares the Gravity fields as they stand, without asking physics for the present value. The
// event scripts are not compared here.
bool Scene::operator==(const Scene& other) const
{
    if (!Object::operator==(other))
        return false;
    if (Resource.lock() != other.Resource.lock() || Engine != other.Engine || Frozen != other.Frozen
        || Finished != other.Finished || InternalVersion != other.InternalVersion)
        return false;
    if (RenderList != other.RenderList || RenderLights.size() != other.RenderLights.size())
        return false;
    // The sizes were found equal above, so one index serves both lists. Lights compare by
    // identity, and two handles whose lights are gone count as equal.
    for (size_t i = 0; i < RenderLights.size(); ++i)
        if (RenderLights[i].light.lock() != other.RenderLights[i].light.lock())
            return false;
    return AlwaysProcess == other.AlwaysProcess && SamePhysics(Physics, other.Physics)
        && ArrayEquals(PhysicsQueuedRegisters, other.PhysicsQueuedRegisters, -1)
        && ArrayEquals(PhysicsQueuedCollisionStarts, other.PhysicsQueuedCollisionStarts, -1)
        && ArrayEquals(PhysicsQueuedCollisionEnds, other.PhysicsQueuedCollisionEnds, -1)
        && PhysicsQueuedUnregisters == other.PhysicsQueuedUnregisters && AmbientLightColor == other.AmbientLightColor
        && RenderOrderIndex == other.RenderOrderIndex && RenderDepth == other.RenderDepth && Gravity == other.Gravity
        && GridAxisX == other.GridAxisX && GridAxisY == other.GridAxisY && GridAxisZ == other.GridAxisZ
        && SameCamera(DefaultCamera, other.DefaultCamera) && SameCamera(EditorCamera, other.EditorCamera)
        && ArrayEquals(FocusedViews, other.FocusedViews, -1) && BoundingBox == other.BoundingBox;
}

// Serves both reading and writing. Run-time state such as Frozen, EditorCamera, FocusedViews and
// the physics queues is not passed to the serial here.
void Scene::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Finished", &Finished, false);
    serial->Serialize("InternalVersion", &InternalVersion, 0);
    serial->Serialize("AlwaysProcess", &AlwaysProcess, false);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    serial->SerializeMember("AmbientLightColor", &AmbientLightColor, &white);
    serial->Serialize("RenderOrderIndex", &RenderOrderIndex, 0);
    serial->Serialize("RenderDepth", &RenderDepth, true);
    const Root::Vector3 zero;
    // Goes through a local so that the value read can be compared with the field. With the field
    // at (0, 0, 0) and (0, -10, 0) stored, they differ and Set_Gravity passes the new value to
    // physics; reading straight into the field would hide the change.
    Root::Vector3 gravity = serial->IsWriting() ? Get_Gravity() : Gravity;
    serial->SerializeMember("Gravity", &gravity, &zero);
    if (!serial->IsWriting() && gravity != Gravity)
        Set_Gravity(gravity);
    if (serial->IsProcessor()) {
        // When writing, Get_Gravity above has already brought the field up to date.
        Root::Vector3 raw = Gravity;
        serial->SerializeMember("RawGravity", &raw, &zero);
        if (!serial->IsWriting() && raw != Gravity)
            Set_RawGravity(raw);
    }
    serial->SerializeMember("GridAxisX", &GridAxisX, &zero);
    serial->SerializeMember("GridAxisY", &GridAxisY, &zero);
    serial->SerializeMember("GridAxisZ", &GridAxisZ, &zero);
    serial->SerializePointer("DefaultCamera", &DefaultCamera, Root::NodeOf(Camera::sType), &NewSceneCamera, false);
    // Every scene has a default camera: the shadow pass takes its range from it. A stored form without one reads as a
    // new camera.
    if (!serial->IsWriting() && !DefaultCamera)
        DefaultCamera = Camera::Func__New();
    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    for (int i = 0; i < kSceneEventCount; ++i) {
        const String name = String("Event_") + kSceneEventNames[i];
        serial->SerializePointer(name.c_str(), &SceneEventHolder(i), scriptType, &NewSceneEventScript, false);
    }
    Object::Serialize(serial);
}

} // namespace Game
