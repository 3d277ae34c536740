// Game::Physics: collision events, the shapes gathered per object kind, and which world holds each body handle.
#include "API/Game/physics/Physics.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Object.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "Base/HandleMap.h"
#include "Base/Log.h"
#include "Root/RootEnums.gen.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Game {

namespace {

// The longest time a world may have due, either way: a day. Frames alone never gather more than a frame's cap and
// a step; beyond a day single precision no longer keeps the remainder within a step, and the count of due steps
// soon leaves what an integer holds.
constexpr float kMaximumTime = 86400.0f;

// The world that holds each handle's body. Worlds are made, stepped and destroyed on the user-interface thread, and
// so is every body.
QEN::HandleMap<Physics*>& BodyHolders()
{
    static QEN::HandleMap<Physics*> holders;
    return holders;
}

uint32_t g_nextBodyHandle = 1;

} // namespace

Physics::~Physics()
{
    // A back-end releases the handles of the bodies it destroys; none may name a world that is gone.
    QEN::HandleMap<Physics*>& holders = BodyHolders();
    std::vector<uint32_t> left;
    holders.ForEach([&](uint32_t handle, Physics* holder) {
        if (holder == this)
            left.push_back(handle);
    });
    for (uint32_t handle : left)
        holders.Erase(handle);
}

uint32_t Physics::ClaimBodyHandle()
{
    QEN::HandleMap<Physics*>& holders = BodyHolders();
    uint32_t handle = g_nextBodyHandle++;
    while (handle == 0 || holders.Contains(handle))
        handle = g_nextBodyHandle++;
    *holders.FindOrAdd(handle) = this;
    return handle;
}

void Physics::ReleaseBodyHandle(uint32_t handle)
{
    BodyHolders().Erase(handle);
}

void Physics::TakeFromOtherWorld(const ObjectHandle& object)
{
    const uint32_t handle = object ? object->PhysicsBody : 0;
    if (handle == 0)
        return;
    Physics* const* found = BodyHolders().Find(handle);
    if (!found || *found == this)
        return;
    QEN::StrongPtr<Physics> holder = (*found)->GetThis().lock();
    if (!holder)
        return;
    if (holder->Func_IsLocked()) {
        // That world is stepping: its scene's queue takes the body out once the step is over.
        if (QEN::StrongPtr<Game::Scene> scene = holder->Scene.lock())
            scene->PhysicsQueuedUnregisters.push_back(handle);
        object->PhysicsBody = 0;
        return;
    }
    holder->Func_UnregisterObject(object);
}

float Physics::UsableTime(float time)
{
    char text[160];
    if (!std::isfinite(time)) {
        std::snprintf(text, sizeof(text), "Physics time is not finite (%g s): it starts again from 0.", double(time));
        QEN::LogError(text);
        return 0.0f;
    }
    if (std::fabs(time) <= kMaximumTime)
        return time;
    const float clamped = std::copysign(kMaximumTime, time);
    std::snprintf(
        text, sizeof(text), "Physics time %g s is out of range: clamped to %g s.", double(time), double(clamped));
    QEN::LogError(text);
    return clamped;
}

void Physics::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Updating", &Updating, false);
    QEN::Abstract::Serialize(serial);
}

void Physics::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

// Without a body of their own the getters answer what the object holds.
Root::Vector3 Physics::Func_GetPosition(ObjectHandle object)
{
    return object ? object->Get_RawPosition() : Root::Vector3();
}

Root::Vector3 Physics::ReadPosition(Object& object)
{
    return Func_GetPosition(object.GetThis().lock());
}

Root::Vector4 Physics::ReadOrientation(Object& object)
{
    return Func_GetOrientation(object.GetThis().lock());
}

void Physics::ReadPlace(Object& object, Root::Vector3& position, Root::Vector4& orientation)
{
    position = ReadPosition(object);
    orientation = ReadOrientation(object);
}

Root::Vector3 Physics::Func_GetScale(ObjectHandle object)
{
    return object ? object->Get_RawScale() : Root::Vector3();
}

Root::Vector4 Physics::Func_GetOrientation(ObjectHandle object)
{
    return object ? object->Get_RawOrientation() : Root::Vector4();
}

Root::Vector3 Physics::Func_GetVelocity(ObjectHandle object)
{
    return object ? object->Get_RawVelocity() : Root::Vector3();
}

Root::Vector3 Physics::Func_GetAngularVelocity(ObjectHandle object)
{
    return object ? object->Get_RawAngularVelocity() : Root::Vector3();
}

namespace {

// Each handle goes into the queue as one weak handle, whichever kind the caller holds.
template <class Handle> void AppendCollision(Physics& physics, const Handle& objectA, const Handle& objectB, bool start)
{
    QEN::StrongPtr<Game::Scene> scene = physics.Scene.lock();
    if (!scene) {
        // A script can call this on a physics object whose scene is gone: the contact has nowhere to go.
        QEN::LogError("Collision event of a physics object without a scene.");
        return;
    }
    QEN::Array<QEN::WeakPtr<Object>>& queue
        = start ? scene->PhysicsQueuedCollisionStarts : scene->PhysicsQueuedCollisionEnds;
    std::unique_lock<std::mutex> lock;
    if (scene->PhysicsLock)
        lock = std::unique_lock<std::mutex>(*scene->PhysicsLock);
    queue.push_back(objectA);
    queue.push_back(objectB);
}

} // namespace

void Physics::Func_CollisionEvent(ObjectHandle objectA, ObjectHandle objectB, bool start)
{
    AppendCollision(*this, objectA, objectB, start);
}

void Physics::QueueCollisionEvent(const QEN::WeakPtr<Object>& objectA, const QEN::WeakPtr<Object>& objectB, bool start)
{
    AppendCollision(*this, objectA, objectB, start);
}

namespace {

// A shape of no extent takes no part in a body.
bool HasExtent(const Shape& shape)
{
    if (const auto* box = dynamic_cast<const ShapeBox*>(&shape)) {
        const Root::Vector3& size = box->Get_Size();
        return size.X != 0 || size.Y != 0 || size.Z != 0 || size.X != size.X || size.Y != size.Y || size.Z != size.Z;
    }
    if (const auto* capsule = dynamic_cast<const ShapeCapsule*>(&shape))
        return capsule->Get_Diameter() != 0;
    return true;
}

void AddShapes(QEN::Array<PhysicsShape>& result, const QEN::Array<QEN::StrongPtr<Shape>>& shapes,
    const Root::Vector3& offset, const Root::Vector4& orientation)
{
    for (const QEN::StrongPtr<Shape>& shape : shapes) {
        if (!shape || !HasExtent(*shape))
            continue;
        PhysicsShape entry;
        entry.Shape = shape;
        entry.Offset = offset;
        entry.Orientation = orientation;
        result.push_back(entry);
    }
}

bool IsA(const QEN::StrongPtr<Root::APINode>& type, const QEN::WeakPtr<QEN::TypeNode>& base)
{
    QEN::StrongPtr<Root::APINode> node = Root::NodeOf(base);
    return type && node && type->Func_IsA(node);
}

// The orientation of a tile's shapes: the inverse of the sequence's turn, kept to the axes the tile turns its
// graphic on.
Root::Vector4 TileShapeOrientation(const SpriteTile& tile, const SpriteSequence& sequence)
{
    const int32_t axes = tile.DirectionRotateGraphic;
    if (axes == 0)
        return {};
    const Root::Vector4 turn
        = axes == 7 ? sequence.Orientation : Object::MergeAxes(Root::Vector4(), sequence.Orientation, axes);
    return turn.Inverted();
}

// The shapes the tracks of the tile's primary pose name, in the sequence closest to the facing.
void AddTileShapes(QEN::Array<PhysicsShape>& result, const SpriteTile& tile, const Root::Vector4& facing, bool identity,
    const Root::Vector3& offset)
{
    QEN::StrongPtr<SpritePose> pose = tile.CachedPrimaryPose.lock();
    if (!pose)
        return;
    QEN::StrongPtr<SpriteSequence> sequence = pose->Func_FindClosestSequence(facing).Sequence.lock();
    QEN::StrongPtr<SpriteData> data = tile.Parent.lock();
    // A tile outside any sprite data has no shapes to name.
    if (!sequence || !data)
        return;
    QEN::Array<QEN::StrongPtr<Shape>> candidates;
    for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence->Func_GetAllTracks(false)) {
        if (!track)
            continue;
        const int32_t index = track->PhysicsShapeIndex;
        if (index >= 0 && size_t(index) < data->PhysicsShapes.size())
            candidates.push_back(data->PhysicsShapes[size_t(index)]);
    }
    AddShapes(result, candidates, offset, identity ? Root::Vector4() : TileShapeOrientation(tile, *sequence));
}

// The tile at that position of the data, or none.
const SpriteTile* TileAt(const SpriteData& data, int32_t index)
{
    if (index < 0 || size_t(index) >= data.Tiles.size())
        return nullptr;
    return data.Tiles[size_t(index)].Ptr();
}

// The actor's layers' shapes; false when no layer resolved to a tile.
bool AddActorShapes(QEN::Array<PhysicsShape>& result, Actor& actor)
{
    bool resolved = false;
    const Root::Vector4 facing = actor.Get_RawOrientationWorld();
    for (ActorLayer& layer : actor.Layers) {
        QEN::StrongPtr<Sprite> sprite = Sprite::Resolve(layer.Sprite);
        QEN::StrongPtr<SpriteData> data = sprite ? sprite->Data() : nullptr;
        const SpriteTile* tile = data ? TileAt(*data, layer.Tile) : nullptr;
        if (!tile)
            continue;
        AddTileShapes(result, *tile, facing, false, Root::Vector3());
        resolved = true;
    }
    return resolved;
}

void AddTilepatchShapes(QEN::Array<PhysicsShape>& result, const Tilepatch& patch)
{
    QEN::StrongPtr<Sprite> sprite = patch.Sprite.lock();
    QEN::StrongPtr<SpriteData> data = sprite ? sprite->Data() : nullptr;
    if (!data)
        return;
    for (size_t slot = 0; slot < patch.Tiles.size(); ++slot) {
        if (const SpriteTile* tile = TileAt(*data, patch.Func_GetTileSpriteTile(int32_t(slot))))
            AddTileShapes(
                result, *tile, data->DefaultSpriteOrientation, true, patch.Func_GetTilePosition(int32_t(slot)));
    }
}

// The hologram and default cases make their shape anew on every call: a result a script or a back-end keeps shows
// the values of its own object, never those of a later call.
// Sets the box's size unscaled, then scaled, and its centre when one is given.
QEN::StrongPtr<Shape> ScaledBox(const Root::Vector3& size, const Root::Vector3& scale, const Root::Vector3* center)
{
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    box->Set_Size(size);
    box->Set_Size(Root::Vector3::Multiply(size, scale));
    if (center)
        box->Set_Center(Root::Vector3::Multiply(*center, scale));
    return box;
}

// The shape of the hologram's type, or none for a type without a shape of its own.
QEN::StrongPtr<Shape> HologramShape(const Hologram& hologram)
{
    using Type = HologramParameters::Enum_HologramType;
    const Root::Vector3& s = hologram.Scale;
    switch (hologram.Parameters.Type) {
    case Type::E_PlaneFlat:
    case Type::E_PatchStretched:
    case Type::E_PatchTiled:
        return ScaledBox({ 1, 1, 0.0001f }, s, nullptr);
    case Type::E_PlaneTall: {
        const Root::Vector3 center(0, 0, 0.5f);
        return ScaledBox({ 1, 0.0001f, 1 }, s, &center);
    }
    case Type::E_PlaneBent:
        return ScaledBox({ 1, 1, 0.5f }, s, nullptr);
    case Type::E_Box:
        return ScaledBox({ 1, 1, 1 }, s, nullptr);
    case Type::E_Sphere:
    case Type::E_Cone: {
        QEN::StrongPtr<ShapeCapsule> ball = ShapeCapsule::Func__New();
        ball->Set_Diameter(s.X);
        return ball;
    }
    default:
        return nullptr;
    }
}

// The box of the object's bounds; a point is a ball of diameter 1.
QEN::StrongPtr<Shape> BoundsShape(Object& object)
{
    Root::Box bounds = object.Get_BoundingBox();
    if (bounds.Width == 0 && bounds.Height == 0 && bounds.Depth == 0) {
        QEN::StrongPtr<ShapeCapsule> ball = ShapeCapsule::Func__New();
        ball->Set_Diameter(1.0f);
        return ball;
    }
    for (float* extent : { &bounds.Width, &bounds.Height, &bounds.Depth }) {
        if (*extent == 0)
            *extent = 0.0001f;
    }
    QEN::StrongPtr<ShapeBox> box = ShapeBox::Func__New();
    box->Set_Center(
        Root::Vector3(bounds.X + bounds.Width / 2, bounds.Y + bounds.Height / 2, bounds.Z + bounds.Depth / 2));
    box->Set_Size(Root::Vector3(bounds.Width, bounds.Height, bounds.Depth));
    return box;
}

} // namespace

QEN::Array<PhysicsShape> Physics::Func_GetShapes(ObjectHandle object)
{
    if (!object)
        throw std::invalid_argument("Game::Physics::GetShapes: Unexpected null pointer of type: Game.Object");
    QEN::Array<PhysicsShape> result;
    const QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object->GetType());
    if (IsA(type, Actor::sType)) {
        if (QEN::StrongPtr<Actor> actor = CastTo<Actor>(object); actor && AddActorShapes(result, *actor))
            return result;
    } else if (IsA(type, Tilepatch::sType)) {
        if (QEN::StrongPtr<Tilepatch> patch = CastTo<Tilepatch>(object))
            AddTilepatchShapes(result, *patch);
        return result;
    } else if (IsA(type, Hologram::sType)) {
        QEN::StrongPtr<Hologram> hologram = CastTo<Hologram>(object);
        if (QEN::StrongPtr<Shape> shape = hologram ? HologramShape(*hologram) : nullptr) {
            static const Root::Vector4 turn
                = Root::Vector4::CreateStandardOrientation(Root::Enum_StandardOrientation::E_YN);
            AddShapes(result, { shape }, Root::Vector3(), turn);
            return result;
        }
    }
    AddShapes(result, { BoundsShape(*object) }, Root::Vector3(), Root::Vector4());
    return result;
}

bool Physics::operator==(const Physics& other) const
{
    return Scene.lock() == other.Scene.lock() && Updating == other.Updating;
}

} // namespace Game
