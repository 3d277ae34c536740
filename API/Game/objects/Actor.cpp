// Game::Actor: copies, equality, stored form, the layers' bounding box, the pose calls and the pose timing.
#include "API/Game/objects/Actor.h"

#include "API/Game/GameTypes.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteTile.h"
#include "API/Game/view/View.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

namespace Game {

namespace {

// The context of the calling script; the pose calls are made from scripts, so a missing one is a broken invariant.
QEN::ScriptContext& CallingContext()
{
    if (!QEN::gEngine)
        QEN::FailAssertion("gEngine");
    if (!QEN::gEngine->mContext)
        QEN::FailAssertion("gEngine->mContext");
    return *QEN::gEngine->mContext;
}

// The tile a layer shows, when its sprite lives, has data and the index is in range.
QEN::StrongPtr<SpriteTile> LayerTile(ActorLayer& layer)
{
    QEN::StrongPtr<Sprite> sprite = Sprite::Resolve(layer.Sprite);
    if (!sprite)
        return nullptr;
    sprite->Func_PrimeObject(false);
    QEN::StrongPtr<SpriteData> data = CastTo<SpriteData>(sprite->Get_Object());
    if (!data || layer.Tile < 0 || size_t(layer.Tile) >= data->Tiles.size())
        return nullptr;
    return data->Tiles[size_t(layer.Tile)];
}

// A cube about the origin that holds the box in any orientation.
Root::Box TurningCube(const Root::Box& box)
{
    const Root::Vector3 centre = box.Get_Center();
    const float half[3]
        = { box.Width * 0.5f * float(M_SQRT2), box.Height * 0.5f * float(M_SQRT2), box.Depth * 0.5f * float(M_SQRT2) };
    const float middle[3] = { centre.X, centre.Y, centre.Z };
    float m = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        m = std::max({ m, std::fabs(middle[axis] - half[axis]), std::fabs(middle[axis] + half[axis]) });
    return Root::Box(-m, -m, -m, 2 * m, 2 * m, 2 * m);
}

// The completed cycles: the quotient in single precision, floored in double; a quotient that does not fit (Duration 0
// among them) gives the lowest integer.
int32_t CompletedCycles(float time, float duration)
{
    const float quotient = time / duration;
    const double cycles = std::floor(double(quotient));
    if (!std::isfinite(quotient) || cycles < double(INT32_MIN) || cycles > double(INT32_MAX))
        return INT32_MIN;
    return int32_t(cycles);
}

bool PoseEnded(const ActorPose& pose)
{
    const bool counted = (pose.EndTime != 0 && pose.Limit == 0) || (pose.Limit > 0 && pose.Counter >= pose.Limit);
    if (!counted)
        return false;
    return pose.EndTime == 0 || pose.Time - float(pose.Counter) * pose.Duration >= pose.EndTime;
}

// Whether the Object's tick of the actor may run a script, which may drop the last reference to the actor: its Ticked
// event when due (a handler, or a script class that may handle it), its children's ticks, and the physics calls that
// replay queued changes or pushes. What the tick tests first, read the same way.
bool TickMayRunScripts(const Actor& actor)
{
    if (!actor.Children.empty() || uint32_t(actor.PhysicsQueued) != 0 || !actor.Forces().empty())
        return true;
    if (!actor.EventHolder(Object::kEventTicked) && !actor.mMeta)
        return false;
    float callTime = actor.TickCallTime;
    callTime += float(Root::SystemInfo::TickInterval);
    return callTime >= actor.TickCallInterval;
}

// Object::IsFrozen's answer for the actor, its owner read without a handle (nothing runs while the answer is used)
// and compared with the scene class by its type's record before the full cast: the tick of every actor that plays a
// pose asks it.
bool FrozenForPoses(const Actor& actor)
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return true;
    const Root::Instance* owner = actor.OwnerInstance.PtrIfAlive();
    if (!owner)
        return false;
    const Scene* scene
        = &typeid(*owner) == &typeid(Scene) ? static_cast<const Scene*>(owner) : dynamic_cast<const Scene*>(owner);
    return scene ? scene->Frozen : false;
}

} // namespace

QEN::StrongPtr<Actor> Actor::Func__New()
{
    return NewObject<Actor>();
}

QEN::StrongPtr<QEN::Abstract> Actor::AbstractClone() const
{
    QEN::StrongPtr<Actor> copy = QEN::NewPtr<Actor>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Actor::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Actor::operator==(const Actor& other) const
{
    return Object::operator==(other) && TintColor == other.TintColor && TintSpecular == other.TintSpecular
        && Layers == other.Layers && Poses == other.Poses && BoundingBox == other.BoundingBox;
}

void Actor::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    const Root::ColorHDR black { 0, 0, 0, 1 };
    serial->SerializeMember("TintColor", &TintColor, &white);
    serial->SerializeMember("TintSpecular", &TintSpecular, &black);
    serial->SerializeConnection("Layers", &Layers);
    serial->SerializeConnection("Poses", &Poses);
    Object::Serialize(serial);
}

Root::Box& Actor::Get_BoundingBox()
{
    if (BoundingBox.Width != 0 || BoundingBox.Height != 0 || BoundingBox.Depth != 0)
        return BoundingBox;
    bool first = true;
    for (ActorLayer& layer : Layers) {
        QEN::StrongPtr<SpriteTile> tile = LayerTile(layer);
        if (!tile)
            continue;
        Root::Box box = tile->Get_BoundingBox();
        // A tile that cannot compute its box yet: stay empty, so that the next read tries again.
        if (box.Width < 0) {
            BoundingBox = Root::Box();
            return BoundingBox;
        }
        if (tile->DirectionRotateGraphic != 0)
            box = TurningCube(box);
        BoundingBox.ExpandBox(box, first);
        first = false;
    }
    return BoundingBox;
}

void Actor::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    if (scene)
        AddPointRenderEntry(*scene, *this);
    // Most actors have no children: no walk below them.
    if (!Children.empty())
        Object::Func_DrawProcess(scene);
}

void Actor::Func_Tick()
{
    // A script the Object's tick runs may drop the last reference to this actor: it is held then, through the weak
    // self handle itself (the class's own GetThis makes and drops two more handles on the way). A tick that runs none
    // takes no handle: each of its atomic counts waits for the actor's memory.
    const QEN::StrongPtr<QEN::Abstract> self = TickMayRunScripts(*this) ? ThisHandle().lock() : nullptr;
    // The poses lie apart on the heap: asked for before the Object's tick, they have come when their times move.
    if (!Poses.empty())
        __builtin_prefetch(Poses.data(), 1);
    Object::Func_Tick();
    if (Poses.empty() || FrozenForPoses(*this))
        return;
    const double interval = Root::SystemInfo::TickInterval;
    for (size_t i = 0; i < Poses.size();) {
        ActorPose& pose = Poses[i];
        pose.Time = float(double(pose.Speed) * interval + double(pose.Time));
        pose.Counter = CompletedCycles(pose.Time, pose.Duration);
        if (PoseEnded(pose))
            Poses.erase(Poses.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void Actor::Func_PlayPose(const String& name, float speed, float playTime, int32_t limit, float time, float endTime)
{
    float storedSpeed = speed;
    float duration = 0.0f;
    if (playTime == 0) {
        if (limit != 0)
            duration = Func_GetPoseDuration(name);
    } else if (speed == 0) {
        duration = Func_GetPoseDuration(name);
        storedSpeed = duration / playTime;
    } else if (limit != 0) {
        duration = playTime;
    }
    // A sprite still loading outside a script's run: nothing is played this time.
    if (CallingContext().mPause)
        return;
    bool found = false;
    for (size_t i = Poses.size(); i-- > 0;) {
        if (Poses[i].Name != name)
            continue;
        if (found) {
            Poses.erase(Poses.begin() + std::ptrdiff_t(i));
            continue;
        }
        ActorPose& pose = Poses[i];
        pose.Speed = storedSpeed;
        pose.Time = time;
        pose.Limit = limit;
        pose.EndTime = endTime;
        pose.Duration = duration;
        found = true;
    }
    if (!found)
        Poses.push_back(ActorPose(name, storedSpeed, time, limit, endTime, duration));
}

void Actor::Func_StopPose(const String& name)
{
    // Through the array's own erase, which counts the elements it moves.
    Poses.erase(std::remove_if(Poses.begin(), Poses.end(), [&](const ActorPose& pose) { return pose.Name == name; }),
        Poses.end());
}

float Actor::Func_GetPoseDuration(const String& name)
{
    for (const ActorPose& pose : Poses) {
        if (pose.Name == name && pose.Duration != 0)
            return pose.Duration;
    }
    float result = 0.0f;
    for (ActorLayer& layer : Layers) {
        QEN::StrongPtr<Sprite> sprite = Sprite::Resolve(layer.Sprite);
        if (!sprite)
            continue;
        sprite->Func_PrimeObject(false);
        if (!sprite->Get_Finished()) {
            // The script waits a frame for the sprite and makes its call again.
            QEN::LuaPauseToCallAgain(CallingContext());
            return 0.0f;
        }
        QEN::StrongPtr<SpriteData> data = CastTo<SpriteData>(sprite->Get_Object());
        if (!data || layer.Tile < 0 || size_t(layer.Tile) >= data->Tiles.size())
            continue;
        QEN::StrongPtr<SpriteTile> tile = data->Tiles[size_t(layer.Tile)];
        if (!tile)
            continue;
        for (const QEN::StrongPtr<SpritePose>& pose : tile->Poses) {
            if (pose && (!pose->Sequences.empty() || !pose->PhysicsShapes.empty()) && pose->Name == name)
                result = std::max(result, pose->Get_SequenceDurationConcrete());
        }
    }
    return result;
}

} // namespace Game
