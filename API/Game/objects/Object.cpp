#include "API/Game/objects/Object.h"

#include "API/Game/objects/ObjectTreeInternal.h"
#include "API/Game/objects/SameBytes.h"

#include "API/Game/physics/Physics.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Engine/ApiBuilder.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Game {

namespace {

bool Simulated(Enum_PhysicsType type)
{
    return type == Enum_PhysicsType::E_Controlled || type == Enum_PhysicsType::E_Dynamic;
}

// A class node by URI, looked up again only when the tree it came from is gone or replaced: the tests below run for
// every drawn object.
class ClassNode {
public:
    explicit ClassNode(const char* uri)
        : m_uri(uri)
    {
    }

    QEN::StrongPtr<Root::APINode> Get()
    {
        if (!QEN::gAPI)
            return {};
        QEN::StrongPtr<Root::APINode> found = m_node.lock();
        if (!found || m_api != QEN::gAPI.get()) {
            found = QEN::gAPI->Find(m_uri);
            m_node = found;
            m_api = QEN::gAPI.get();
        }
        return found;
    }

private:
    const char* m_uri;
    const QEN::ApiBuilder* m_api = nullptr;
    QEN::WeakPtr<Root::APINode> m_node;
};

ClassNode g_lightClass { "Game.Light" };
ClassNode g_labelClass { "Game.Label" };
ClassNode g_hologramClass { "Game.Hologram" };
ClassNode g_actorClass { "Game.Actor" };

bool TypeIsA(const Object& object, ClassNode& base)
{
    const QEN::StrongPtr<Root::APINode> node = base.Get();
    if (!node)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object.GetType(false));
    return type && type->Func_IsA(node);
}

ClassNode* const g_kindClasses[] = { &g_lightClass, &g_labelClass, &g_hologramClass, &g_actorClass };

Root::Vector4 NormalizedProduct(const Root::Vector4& a, const Root::Vector4& b)
{
    return Root::Vector4::MultiplyQuaternion(a, b).Normalized();
}

} // namespace

const char* const Object::kEventNames[kEventCount]
    = { "CollisionActorStarted", "CollisionActorEnded", "CollisionStarted", "CollisionEnded", "Created", "Ticked",
          "MousePressed", "MouseEntered", "MouseMoved", "MouseLeft", "MouseReleased" };

QEN::StrongPtr<Object> Object::Func__New()
{
    QEN::StrongPtr<Object> object = QEN::NewPtr<Object>();
    object->Constructor();
    object->PostInit();
    return object;
}

void Object::Set_RenderGroup(const String& group)
{
    if (m_rare || !group.empty())
        Rare().renderGroup = group;
}

const Object::RareMembers& Object::NoRare()
{
    static const RareMembers none;
    return none;
}

const QEN::StrongPtr<Root::Script>& Object::NoEventScript()
{
    static const QEN::StrongPtr<Root::Script> none;
    return none;
}

QEN::StrongPtr<Root::Script>& Object::WritableEventHolder(int index)
{
    if (!m_events)
        m_events = std::make_shared<EventHolders>();
    else if (m_events.use_count() > 1)
        m_events = std::make_shared<EventHolders>(*m_events);
    return m_events->holders[index];
}

QEN::StrongPtr<Root::Script>& Object::OwnEventHolder(int index)
{
    QEN::StrongPtr<Root::Script>& holder = WritableEventHolder(index);
    const uint16_t bit = uint16_t(1u << index);
    if (m_eventSharing.shared & bit) {
        m_eventSharing.shared &= uint16_t(~bit);
        if (holder)
            holder = CastTo<Root::Script>(holder->AbstractClone());
    }
    return holder;
}

QEN::StrongPtr<Root::Resource> Object::Get_OwnerResource() const
{
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    auto* scene = dynamic_cast<Scene*>(owner.Ptr());
    return scene ? scene->Resource.lock() : nullptr;
}

// The last handle of a tree's top releases its children, each of them its own, and so on: one destructor inside the
// other per level. Below a few levels the children are handed to the outermost destructor instead, which releases
// them one array after the other, so a deep tree goes without a deep stack.
Object::~Object()
{
    constexpr int32_t kNestedReleases = 64;
    static thread_local int32_t s_releasing = 0;
    static thread_local std::vector<QEN::Array<QEN::StrongPtr<Object>>> s_waiting;
    if (s_releasing >= kNestedReleases) {
        if (!Children.empty())
            s_waiting.push_back(std::move(Children));
        return;
    }
    ++s_releasing;
    Children.clear();
    if (s_releasing == 1) {
        while (!s_waiting.empty()) {
            QEN::Array<QEN::StrongPtr<Object>> children = std::move(s_waiting.back());
            s_waiting.pop_back();
            children.clear();
        }
    }
    --s_releasing;
}

QEN::Engine* Object::GetEngine() const
{
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    auto* scene = dynamic_cast<Scene*>(owner.Ptr());
    return scene ? scene->Engine : nullptr;
}

bool Object::IsFrozen() const
{
    if (Root::SystemInfo::LaunchMode != Root::Enum_SystemLaunchMode::E_Client)
        return true;
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    auto* scene = dynamic_cast<Scene*>(owner.Ptr());
    return scene ? scene->Frozen : false;
}

void Object::ClearPhysicsProperties()
{
    PhysicsType = Enum_PhysicsType::E_Disabled;
    PhysicsDensity = 0.0f;
    PhysicsFriction = 0.0f;
    PhysicsRestitution = 0.0f;
    PhysicsVelocityDamping = 0.0f;
    PhysicsRotationDamping = 0.0f;
    PhysicsInertiaMultiplier = 0.0f;
    PhysicsSolid = false;
    PhysicsRotate = 0;
    PhysicsTranslate = 0;
    PhysicsOrientation = 0;
    PhysicsSweep = false;
    PhysicsSleep = false;
    PhysicsMaximumVelocity = 0.0f;
    PhysicsMaximumRotation = 0.0f;
    PhysicsGravityFactor = 0.0f;
}

namespace {

// The kinds of a type, held with the type (so that no other node takes its block) and the API it was asked in. A
// scene has few types: a small table by the type's block, an entry taken over by the next type that falls on it.
struct ClassKindEntry {
    QEN::WeakPtr<QEN::TypeNode> type;
    const void* api = nullptr;
    uint8_t kinds = 0;
};

constexpr size_t kClassKindEntries = 64;

ClassKindEntry& ClassKindSlot(const void* block)
{
    static ClassKindEntry entries[kClassKindEntries];
    const auto bits = reinterpret_cast<uintptr_t>(block);
    return entries[((bits >> 4) ^ (bits >> 10)) % kClassKindEntries];
}

} // namespace

// Out of line: the culling asks every object on every frame, and the answer kept is found with a lean frame.
[[gnu::noinline]] uint8_t Object::ClassKindsAgain() const
{
    uint8_t kinds = 0;
    for (size_t i = 0; i < std::size(g_kindClasses); ++i) {
        if (TypeIsA(*this, *g_kindClasses[i]))
            kinds |= uint8_t(1u << i);
    }
    const QEN::WeakPtr<QEN::TypeNode>& type = GetType(false);
    ClassKindEntry& entry = ClassKindSlot(type.Block());
    entry.type = type;
    entry.api = QEN::gAPI.get();
    entry.kinds = kinds;
    return kinds;
}

uint8_t Object::ClassKinds() const
{
    // A live type belongs to the tree it was asked in; the class nodes are that tree's while it is the API.
    const QEN::WeakPtr<QEN::TypeNode>& type = GetType(false);
    const ClassKindEntry& entry = ClassKindSlot(type.Block());
    if (entry.api && entry.api == QEN::gAPI.get() && type.Block() == entry.type.Block() && entry.type)
        return entry.kinds;
    return ClassKindsAgain();
}

Scene* Object::SceneOf() const
{
    if (!ThisHandle())
        return dynamic_cast<Scene*>(OwnerInstance.PtrIfAlive());
    // Nothing runs during the walk, so the objects on the way need no references. A scene object's type is a scene
    // type (its script class derives from the scene class): the class of the object answers without a type look-up.
    int32_t levels = 0;
    for (const Object* object = this; object && levels++ < kMaxTreeLevels; object = object->Parent.PtrIfAlive()) {
        if (const Scene* scene = object->AsScene())
            return const_cast<Scene*>(scene);
    }
    return nullptr;
}

QEN::WeakPtr<Scene> Object::Get_Scene() const
{
    Scene* scene = SceneOf();
    return scene ? scene->GetThis() : QEN::WeakPtr<Scene>();
}

QEN::StrongPtr<Physics> Object::ScenePhysics() const
{
    Scene* scene = SceneOf();
    return scene ? scene->Physics : nullptr;
}

Physics* Object::ReadingPhysics() const
{
    const Scene* scene = SceneOf();
    return scene ? scene->Physics.Ptr() : nullptr;
}

// Transform.

void Object::Set_RawPosition(const Root::Vector3& position)
{
    if (position == Position)
        return;
    Position = position;
    Func_MatrixUnprepare();
}

void Object::Set_RawScale(const Root::Vector3& scale)
{
    if (scale == Scale)
        return;
    Scale = scale;
    Func_MatrixUnprepare();
}

void Object::Set_RawOrientation(const Root::Vector4& orientation)
{
    if (orientation == Orientation)
        return;
    Orientation = orientation;
    Func_MatrixUnprepare();
}

bool Object::ReadsBody(Enum_PhysicsQueued value) const
{
    return !(int32_t(PhysicsQueued) & int32_t(value)) && Simulated(PhysicsType);
}

void Object::ReadBodyPosition(Physics& physics)
{
    Set_RawPosition(physics.ReadPosition(*this));
}

void Object::ReadBodyOrientation(Physics& physics)
{
    const Root::Vector4 body = physics.ReadOrientation(*this);
    Set_RawOrientation(PhysicsOrientation == 7 ? body : MergeAxes(Orientation, body, PhysicsOrientation));
}

Root::Vector3& Object::Get_Position()
{
    if (ReadsBody(Enum_PhysicsQueued::E_Position))
        if (Physics* physics = ReadingPhysics())
            ReadBodyPosition(*physics);
    return Position;
}

Root::Vector4& Object::Get_Orientation()
{
    if (ReadsBody(Enum_PhysicsQueued::E_Orientation))
        if (Physics* physics = ReadingPhysics())
            ReadBodyOrientation(*physics);
    return Orientation;
}

void Object::ReadBodyPlace()
{
    const bool position = ReadsBody(Enum_PhysicsQueued::E_Position);
    const bool orientation = ReadsBody(Enum_PhysicsQueued::E_Orientation);
    if (!position && !orientation)
        return;
    Physics* physics = ReadingPhysics();
    if (!physics)
        return;
    if (!position || !orientation) {
        if (position)
            ReadBodyPosition(*physics);
        else
            ReadBodyOrientation(*physics);
        return;
    }
    // The turn's read takes nothing from the place, which is stored first, as the two getters do.
    Root::Vector3 place;
    Root::Vector4 turn;
    physics->ReadPlace(*this, place, turn);
    Set_RawPosition(place);
    Set_RawOrientation(PhysicsOrientation == 7 ? turn : MergeAxes(Orientation, turn, PhysicsOrientation));
}

Root::Vector3& Object::Get_Velocity()
{
    if (Simulated(PhysicsType))
        if (QEN::StrongPtr<Physics> physics = ScenePhysics())
            Velocity = physics->Func_GetVelocity(GetThis().lock());
    return Velocity;
}

Root::Vector3& Object::Get_AngularVelocity()
{
    if (Simulated(PhysicsType))
        if (QEN::StrongPtr<Physics> physics = ScenePhysics())
            AngularVelocity = physics->Func_GetAngularVelocity(GetThis().lock());
    return AngularVelocity;
}

void Object::Set_Position(const Root::Vector3& position)
{
    const Root::Vector3 value = position;
    Set_RawPosition(value);
    if (PhysicsType == Enum_PhysicsType::E_Disabled)
        return;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_SetPosition(GetThis().lock(), value);
}

void Object::Set_Scale(const Root::Vector3& scale)
{
    Set_RawScale(scale);
}

void Object::Set_Orientation(const Root::Vector4& orientation)
{
    const Root::Vector4 value = orientation;
    Set_RawOrientation(value);
    if (PhysicsType == Enum_PhysicsType::E_Disabled)
        return;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics()) {
        QEN::StrongPtr<Object> self = GetThis().lock();
        if (PhysicsOrientation == 7)
            physics->Func_SetOrientation(self, value);
        else
            physics->Func_SetOrientation(
                self, MergeAxes(physics->Func_GetOrientation(self), value, PhysicsOrientation));
    }
}

void Object::Set_Velocity(const Root::Vector3& velocity)
{
    Velocity = velocity;
    if (PhysicsType == Enum_PhysicsType::E_Disabled)
        return;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_SetVelocity(GetThis().lock(), Velocity);
}

void Object::Set_AngularVelocity(const Root::Vector3& velocity)
{
    AngularVelocity = velocity;
    if (PhysicsType == Enum_PhysicsType::E_Disabled)
        return;
    if (QEN::StrongPtr<Physics> physics = ScenePhysics())
        physics->Func_SetAngularVelocity(GetThis().lock(), AngularVelocity);
}

Root::Vector4 Object::MergeAxes(const Root::Vector4& base, const Root::Vector4& source, int32_t axes)
{
    Root::Vector3 angles = base.AnglesXYZ();
    const Root::Vector3 from = source.AnglesXYZ();
    if (axes & 1)
        angles.X = from.X;
    if (axes & 2)
        angles.Y = from.Y;
    if (axes & 4)
        angles.Z = from.Z;
    return Root::Vector4::CreateAnglesXYZ(angles);
}

// Matrices.

void Object::Func_MatrixPrepare()
{
    if (const Object* parent = Parent.PtrIfAlive(); parent && !parent->MatrixPrepared)
        PrepareAncestorMatrices();
    PrepareOwnMatrices();
}

// The ancestors whose matrices are not prepared, from the topmost of them down, each on its prepared parent.
void Object::PrepareAncestorMatrices()
{
    QEN::Array<QEN::StrongPtr<Object>> unprepared;
    for (QEN::StrongPtr<Object> up = Parent.lock(); up && !up->MatrixPrepared; up = up->Parent.lock()) {
        if (unprepared.size() >= size_t(kMaxTreeLevels))
            break;
        unprepared.push_back(up);
    }
    for (size_t i = unprepared.size(); i-- > 0;)
        unprepared[i]->PrepareOwnMatrices();
}

void Object::PrepareOwnMatrices()
{
    const Root::Vector3 p = Get_Position();
    const Root::Vector3 s = Scale;
    const Root::Vector4 q = Get_Orientation();
    const uint8_t kinds = ClassKinds();
    const bool unscaled = (kinds & (kLightKind | kLabelKind | kHologramKind)) != 0;
    const Root::Matrix4x4 identity;
    // One turn for the three matrices; the nest's own when it turns with the object.
    const Root::Matrix4x4 turn = Root::Matrix4x4::CreateRotationQuaternion(q);
    m_matrixLocalFresh = false;
    // Nothing runs while the matrices are made: the parent needs no reference.
    Object* parent = Parent.PtrIfAlive();
    Root::Matrix4x4 nest;
    if (parent)
        nest = parent->KeptNest();
    if (unscaled)
        MatrixWorld = Root::Matrix4x4::CreateTransformationTurned(p, Root::Vector3(1, 1, 1), turn, nest);
    else if (parent)
        MatrixWorld
            = Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateTransformationTurned(p, s, turn, identity), nest);
    else
        MatrixWorld = Root::Matrix4x4::CreateTransformationTurned(p, s, turn, identity);
    if (!Children.empty() || m_matrixNest)
        StoreNest(NestOn(nest, p, s, turn));
    else
        m_matrixNestFresh = false;
    MatrixPrepared = true;
}

Root::Matrix4x4 Object::NestOn(const Root::Matrix4x4& parentNest, const Root::Vector3& position,
    const Root::Vector3& scale, const Root::Matrix4x4& turn) const
{
    static const Root::Matrix4x4 identity;
    static const Root::Matrix4x4 unturned = Root::Matrix4x4::CreateRotationQuaternion(Root::Vector4());
    // The identity composed with the parent's nest, as the composition gives it.
    if (!PropagatePosition && !PropagateScale && !PropagateOrientation)
        return std::memcmp(&parentNest, &identity, sizeof(parentNest)) == 0
            ? identity
            : Root::Matrix4x4::Multiply(identity, parentNest);
    return Root::Matrix4x4::CreateTransformationTurned(PropagatePosition ? position : Root::Vector3(),
        PropagateScale ? scale : Root::Vector3(1, 1, 1), PropagateOrientation ? turn : unturned, parentNest);
}

void Object::StoreNest(const Root::Matrix4x4& nest)
{
    m_matrixNest.Set(nest);
    m_matrixNestFresh = true;
}

const Root::Matrix4x4& Object::KeptNest()
{
    if (m_matrixNestFresh && m_matrixNest)
        return *m_matrixNest;
    // This object and the ancestors without a fresh nest, made from the topmost of them down, each of the transform
    // its preparation stored. Nothing runs meanwhile: no references are taken.
    QEN::Array<Object*> chain { this };
    for (Object* up = Parent.PtrIfAlive();
         up && !(up->m_matrixNestFresh && up->m_matrixNest) && chain.size() < size_t(kMaxTreeLevels);
         up = up->Parent.PtrIfAlive())
        chain.push_back(up);
    static const Root::Matrix4x4 identity;
    for (size_t i = chain.size(); i-- > 0;) {
        Object& at = *chain[i];
        const Object* parent = at.Parent.PtrIfAlive();
        const Root::Matrix4x4& parentNest = parent && parent->m_matrixNest ? *parent->m_matrixNest : identity;
        const Root::Matrix4x4 turn
            = at.PropagateOrientation ? Root::Matrix4x4::CreateRotationQuaternion(at.Orientation) : Root::Matrix4x4();
        at.StoreNest(at.NestOn(parentNest, at.Position, at.Scale, turn));
    }
    return *m_matrixNest;
}

namespace {

void UnprepareBelow(const Object& object, TreeWalk& walk)
{
    const TreeLevel level;
    if (level.TooDeep())
        return;
    for (const QEN::StrongPtr<Object>& entry : object.Children) {
        Object& child = *QEN::CheckPointer(entry);
        if (!walk.Enter(child))
            continue;
        child.MatrixPrepared = false;
        if (!child.Children.empty())
            UnprepareBelow(child, walk);
    }
}

} // namespace

void Object::Func_MatrixUnprepare()
{
    MatrixPrepared = false;
    // A leaf, as most moved objects are, needs no walk.
    if (Children.empty())
        return;
    TreeWalk walk(TreeWalkKind::Pass, *this);
    UnprepareBelow(*this, walk);
}

bool Object::SameKept(bool fresh, const KeptMatrix& kept, bool otherFresh, const KeptMatrix& other)
{
    const bool held = kept && fresh;
    const bool otherHeld = other && otherFresh;
    return held == otherHeld && (!held || *kept == *other);
}

Root::Matrix4x4& Object::Get_MatrixLocal()
{
    if (!MatrixPrepared)
        Func_MatrixPrepare();
    Root::Matrix4x4& kept = m_matrixLocal.Make();
    if (!m_matrixLocalFresh) {
        // The preparation stored the position and orientation it read: the matrix is the one it made.
        kept = Root::Matrix4x4::CreateTransformationTurned(
            Position, Scale, Root::Matrix4x4::CreateRotationQuaternion(Orientation), Root::Matrix4x4());
        m_matrixLocalFresh = true;
    }
    return kept;
}

void Object::Set_MatrixLocal(const Root::Matrix4x4& matrix)
{
    m_matrixLocal.Set(matrix);
    m_matrixLocalFresh = true;
}

Root::Matrix4x4& Object::Get_MatrixWorld()
{
    if (!MatrixPrepared)
        Func_MatrixPrepare();
    return MatrixWorld;
}

Root::Matrix4x4& Object::Get_MatrixNest()
{
    if (!MatrixPrepared)
        Func_MatrixPrepare();
    KeptNest();
    return *m_matrixNest;
}

void Object::Set_MatrixNest(const Root::Matrix4x4& matrix)
{
    StoreNest(matrix);
}

Root::Vector3 Object::Get_PositionWorld()
{
    const Root::Vector3 position = Get_Position();
    if (QEN::StrongPtr<Object> parent = Parent.lock())
        return parent->Get_MatrixNest().TransformPosition(position);
    return position;
}

Root::Vector3 Object::Get_RawPositionWorld()
{
    // A prepared nest is read without running anything: the parent needs no reference.
    if (const Object* parent = Parent.PtrIfAlive()) {
        if (const Root::Matrix4x4* nest = parent->PreparedNest()) {
            // Under the identity, as a scene's objects are, a finite position goes through as the product gives it:
            // each sum adds zeros only, which turn a -0 into +0.
            static const Root::Matrix4x4 identity;
            const Root::Vector3& p = Position;
            if (SameBytes<sizeof(Root::Matrix4x4)>(nest, &identity) && std::isfinite(p.X) && std::isfinite(p.Y)
                && std::isfinite(p.Z))
                return Root::Vector3(p.X + 0.0f, p.Y + 0.0f, p.Z + 0.0f);
            return nest->TransformPosition(Position);
        }
    }
    if (QEN::StrongPtr<Object> parent = Parent.lock())
        return parent->Get_MatrixNest().TransformPosition(Position);
    return Position;
}

namespace {

// Whether an ancestor propagates what the flag names; the walk runs nothing, so it takes no references.
bool AncestorPropagates(const Object& object, bool Object::*flag)
{
    int32_t levels = 0;
    for (const Object* up = object.Parent.PtrIfAlive(); up && levels++ < kMaxTreeLevels; up = up->Parent.PtrIfAlive())
        if (up->*flag)
            return true;
    return false;
}

// The ancestors that propagate what the flag names, nearest first.
QEN::Array<QEN::StrongPtr<Object>> PropagatingAncestors(const Object& object, bool Object::*flag)
{
    QEN::Array<QEN::StrongPtr<Object>> chain;
    int32_t levels = 0;
    for (QEN::StrongPtr<Object> up = object.Parent.lock(); up && levels++ < kMaxTreeLevels; up = up->Parent.lock())
        if ((*up).*flag)
            chain.push_back(up);
    return chain;
}

} // namespace

// Each propagating ancestor's world scale is its nearest propagating ancestor's times its own: the product runs from
// the topmost of them down.
Root::Vector3 Object::Get_ScaleWorld()
{
    if (!AncestorPropagates(*this, &Object::PropagateScale))
        return Scale;
    const QEN::Array<QEN::StrongPtr<Object>> chain = PropagatingAncestors(*this, &Object::PropagateScale);
    Root::Vector3 world = chain.back()->Scale;
    for (size_t i = chain.size() - 1; i-- > 0;)
        world = Root::Vector3::Multiply(world, chain[i]->Scale);
    return Root::Vector3::Multiply(world, Scale);
}

Root::Vector4 Object::Get_OrientationWorld()
{
    Get_Orientation();
    return OrientationWorldOfRead();
}

// As for the scale: each propagating ancestor's world orientation is its nearest propagating ancestor's turned by its
// own (read as its getter reads it, nearest first), from the topmost of them down.
Root::Vector4 Object::OrientationWorldOfRead()
{
    if (!AncestorPropagates(*this, &Object::PropagateOrientation))
        return Orientation;
    const QEN::Array<QEN::StrongPtr<Object>> chain = PropagatingAncestors(*this, &Object::PropagateOrientation);
    for (const QEN::StrongPtr<Object>& up : chain)
        up->Get_Orientation();
    Root::Vector4 world = chain.back()->Orientation;
    for (size_t i = chain.size() - 1; i-- > 0;)
        world = NormalizedProduct(world, chain[i]->Orientation);
    return NormalizedProduct(world, Orientation);
}

namespace {

// The raw nest and world orientations of an object: its world is its parent's nest turned by its own orientation
// (its own alone without a parent), its nest its world when it propagates its orientation, else its parent's nest
// (none without a parent). Worked out from the topmost ancestor down; nothing runs, so no references are taken.
struct RawOrientations {
    Root::Vector4 nest;
    Root::Vector4 world;
};

RawOrientations RawOrientationsOf(const Object& object)
{
    // The chain from the object up: a few levels on the stack, as most are, and only a deeper one on the heap. The
    // physics' read of every nested body's turn asks for it.
    constexpr size_t kOnStack = 16;
    const Object* onStack[kOnStack];
    std::vector<const Object*> onHeap;
    size_t count = 0;
    for (const Object* up = &object; up && count < size_t(kMaxTreeLevels); up = up->Parent.PtrIfAlive()) {
        if (count == kOnStack)
            onHeap.assign(onStack, onStack + kOnStack);
        if (count < kOnStack)
            onStack[count] = up;
        else
            onHeap.push_back(up);
        ++count;
    }
    const Object* const* chain = count > kOnStack ? onHeap.data() : onStack;
    RawOrientations above;
    bool hasAbove = false;
    for (size_t i = count; i-- > 0;) {
        const Object& at = *chain[i];
        RawOrientations here;
        here.world = hasAbove ? NormalizedProduct(above.nest, at.Orientation) : at.Orientation;
        here.nest = at.PropagateOrientation ? here.world : hasAbove ? above.nest : Root::Vector4();
        above = here;
        hasAbove = true;
    }
    return above;
}

} // namespace

Root::Vector4 Object::Get_RawOrientationNest()
{
    return RawOrientationsOf(*this).nest;
}

Root::Vector4 Object::Get_RawOrientationWorld()
{
    if (!Parent.PtrIfAlive())
        return Orientation;
    return RawOrientationsOf(*this).world;
}

Root::Box TransformBox(
    const Root::Box& box, const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation)
{
    const Root::Vector3 low(box.X * scale.X, box.Y * scale.Y, box.Z * scale.Z);
    const Root::Vector3 size(box.Width * scale.X, box.Height * scale.Y, box.Depth * scale.Z);
    Root::Vector3 least(INFINITY, INFINITY, INFINITY);
    Root::Vector3 most(-INFINITY, -INFINITY, -INFINITY);
    static_assert(sizeof(Root::Vector4) == 4 * sizeof(float));
    static const Root::Vector4 unturned(0, 0, 0, 1);
    // Unturned, as most objects are: the identity moves each finite corner onto itself with a zero as +0, so the box
    // spans the two values of each axis.
    const float lowX = low.X + 0.0f, lowY = low.Y + 0.0f, lowZ = low.Z + 0.0f;
    const float highX = (low.X + size.X) + 0.0f, highY = (low.Y + size.Y) + 0.0f, highZ = (low.Z + size.Z) + 0.0f;
    if (std::memcmp(&rotation, &unturned, sizeof(Root::Vector4)) == 0 && std::isfinite(lowX) && std::isfinite(lowY)
        && std::isfinite(lowZ) && std::isfinite(highX) && std::isfinite(highY) && std::isfinite(highZ)) {
        least = Root::Vector3(std::fmin(lowX, highX), std::fmin(lowY, highY), std::fmin(lowZ, highZ));
        most = Root::Vector3(std::fmax(lowX, highX), std::fmax(lowY, highY), std::fmax(lowZ, highZ));
    } else {
        // The turn's matrix once for the eight corners, which the culling asks for every moving object every frame.
        const Root::Matrix4x4 turn = Root::Matrix4x4::CreateRotationQuaternion(rotation);
        for (int corner = 0; corner < 8; ++corner) {
            const Root::Vector3 point(low.X + ((corner & 1) ? size.X : 0), low.Y + ((corner & 2) ? size.Y : 0),
                low.Z + ((corner & 4) ? size.Z : 0));
            const Root::Vector3 turned = turn.TransformPosition(point);
            least = Root::Vector3(
                std::fmin(least.X, turned.X), std::fmin(least.Y, turned.Y), std::fmin(least.Z, turned.Z));
            most = Root::Vector3(std::fmax(most.X, turned.X), std::fmax(most.Y, turned.Y), std::fmax(most.Z, turned.Z));
        }
    }
    Root::Box result = Root::Box::_New3(least, Root::Vector3::Subtract(most, least));
    result.X += position.X;
    result.Y += position.Y;
    result.Z += position.Z;
    return result;
}

Object::WorldBoxInputs Object::ReadWorldBoxInputs()
{
    WorldBoxInputs inputs;
    inputs.box = Get_BoundingBox();
    const uint8_t kinds = ClassKinds();
    const bool turned = (kinds & kActorKind) == 0 || (kinds & (kHologramKind | kLabelKind)) != 0;
    // The body's place and turn are read through one look-up of the scene's physics.
    const bool readPosition = ReadsBody(Enum_PhysicsQueued::E_Position);
    const bool readOrientation = turned && ReadsBody(Enum_PhysicsQueued::E_Orientation);
    if (readPosition || readOrientation) {
        if (Physics* physics = ReadingPhysics()) {
            if (readOrientation)
                ReadBodyOrientation(*physics);
            if (readPosition)
                ReadBodyPosition(*physics);
        }
    }
    if ((kinds & (kHologramKind | kLabelKind)) != 0) {
        inputs.rotation = OrientationWorldOfRead();
    } else if ((kinds & kActorKind) != 0) {
        inputs.scale = Get_ScaleWorld();
    } else {
        inputs.rotation = OrientationWorldOfRead();
        inputs.scale = Get_ScaleWorld();
    }
    inputs.position = Get_RawPositionWorld();
    return inputs;
}

Object::CullMemos* Object::MemosNoting(const WorldBoxInputs& inputs)
{
    static_assert(sizeof(WorldBoxInputs) == 16 * sizeof(float));
    // The culling asks for every object on every frame, mostly of objects that did not move.
    if (!m_cullMemos.memos) {
        const uint32_t signature = BytesSignature<sizeof(inputs)>(&inputs);
        if (signature != m_worldBoxSignature) {
            m_worldBoxSignature = signature;
            return nullptr;
        }
        m_cullMemos.memos = std::make_unique<CullMemos>();
    }
    WorldBoxMemo& memo = m_cullMemos.memos->box;
    if (!memo.made || !SameBytes<sizeof(inputs)>(memo.inputs, &inputs)) {
        std::memcpy(memo.inputs, &inputs, sizeof(inputs));
        memo.made = memo.made == UINT32_MAX ? 1 : memo.made + 1;
        memo.valid = false;
    }
    return m_cullMemos.memos.get();
}

const Root::Box* Object::KeptWorldBox(const WorldBoxInputs& inputs)
{
    CullMemos* memos = MemosNoting(inputs);
    if (!memos)
        return nullptr;
    WorldBoxMemo& memo = memos->box;
    if (!memo.valid) {
        memo.box = TransformBox(inputs.box, inputs.position, inputs.scale, inputs.rotation);
        memo.valid = true;
    }
    return &memo.box;
}

Root::Box Object::Get_BoundingBoxWorld()
{
    const WorldBoxInputs inputs = ReadWorldBoxInputs();
    if (const Root::Box* kept = KeptWorldBox(inputs))
        return *kept;
    return TransformBox(inputs.box, inputs.position, inputs.scale, inputs.rotation);
}

Object::KeptCullMemos::~KeptCullMemos() = default;

// Every object of a pass asks with the one frustum.
uint32_t Object::FrustumNumber(const FrustumPlanes& planes)
{
    static FrustumPlanes last {};
    static uint32_t number = 0;
    if (number == 0 || std::memcmp(&last, &planes, sizeof(FrustumPlanes)) != 0) {
        last = planes;
        number = number == UINT32_MAX ? 1 : number + 1;
    }
    return number;
}

CullResult Object::CullAgainst(const FrustumPlanes& planes)
{
    return CullAgainst(planes, FrustumNumber(planes));
}

CullResult Object::CullAgainst(const FrustumPlanes& planes, uint32_t frustum)
{
    // Tested from the box's inputs, without the box; the answer is kept with the inputs and the frustum it was for.
    const WorldBoxInputs inputs = ReadWorldBoxInputs();
    CullMemos* memos = MemosNoting(inputs);
    // A camera that stays and an object that does not move give the same answer frame after frame.
    CullMemo* memo = memos ? &memos->cull : nullptr;
    if (memo && memo->valid && memo->frustum == frustum && memo->box == memos->box.made)
        return memo->result;
    // The planes made ready once for the pass.
    static uint32_t preparedFrustum = 0;
    static CullPlanes prepared;
    if (preparedFrustum != frustum) {
        prepared = PrepareCullPlanes(planes);
        preparedFrustum = frustum;
    }
    const CullResult result
        = CullTransformedBox(planes, prepared, inputs.box, inputs.position, inputs.scale, inputs.rotation);
    if (memo)
        *memo = CullMemo { frustum, memos->box.made, result, true };
    return result;
}

// Copies and equality.

namespace {

// The clones one clone of a tree has made, by their sources: an object that two arrays of the tree list is cloned
// once, and the copy's arrays share its clone as the source's share the object.
struct ClonePass {
    std::unordered_map<const Object*, QEN::StrongPtr<Object>> clones;
    // The sources whose clones are still being filled, from the top of the tree down to the one being cloned.
    std::unordered_set<const Object*> open;
};

thread_local ClonePass* t_clonePass = nullptr;

// The object a clone is being made of, while the clone's events are copied: the clone shares its scripts.
struct EventSource {
    const Object* copy = nullptr;
    const Object* source = nullptr;
};
thread_local EventSource t_eventSource;

// Sets the clone pass in progress for a while. What runs besides the clones themselves (the events of an attached
// child, the copies' own start) runs outside the pass: the clones it makes are its own.
class ClonePassScope {
public:
    explicit ClonePassScope(ClonePass* pass)
        : m_held(std::exchange(t_clonePass, pass))
    {
    }
    ~ClonePassScope() { t_clonePass = m_held; }
    ClonePassScope(const ClonePassScope&) = delete;
    ClonePassScope& operator=(const ClonePassScope&) = delete;

private:
    ClonePass* m_held;
};

} // namespace

void Object::CloneInto(Object& copy, const Object& source)
{
    // A copy starts outside every tree, as its children's copies do: kept, the source's parent would make the copy's
    // adding to that parent's scene no change of scene, and a moving copy would get no body there.
    copy.Parent.reset();
    copy.Children.clear();
    copy.m_childrenShape.irregular = false;
    // Each level of the tree clones the next: a tree deeper than a walk goes is cloned down to that level.
    const TreeLevel level;
    if (!level.TooDeep() && !source.Children.empty()) {
        ClonePass own;
        ClonePass& pass = t_clonePass ? *t_clonePass : own;
        const ClonePassScope scope(&pass);
        if (QEN::StrongPtr<Object> self = copy.GetThis().lock())
            pass.clones[&source] = self;
        pass.open.insert(&source);
        for (const QEN::StrongPtr<Object>& child : source.Children) {
            const Object* original = QEN::CheckPointer(child);
            if (auto found = pass.clones.find(original); found != pass.clones.end()) {
                // A place that leads back to an object being cloned would close a ring in the copy.
                if (pass.open.count(original))
                    continue;
                // The clone is listed a second time, here or in another copy.
                copy.Children.push_back(found->second);
                copy.m_childrenShape.irregular = true;
                if (original->Parent.PtrIfAlive() == &source) {
                    MarkChildrenIrregular(found->second->Parent.PtrIfAlive());
                    found->second->Parent = copy.GetThis();
                }
                continue;
            }
            QEN::StrongPtr<Object> clone = CastTo<Object>(child->AbstractClone());
            if (clone)
                pass.clones.emplace(original, clone);
            const ClonePassScope pause(nullptr);
            QEN::CheckPointer(clone)->Parent.reset();
            copy.Func__Add_Children(clone);
        }
        pass.open.erase(&source);
    }
    const ClonePassScope pause(nullptr);
    copy.PhysicsBody = 0;
    const EventSource held = std::exchange(t_eventSource, EventSource { &copy, &source });
    Root::Instance::CloneFrom(&copy, source);
    t_eventSource = held;
    copy.ClearEffectInstances();
    copy.PostInit();
}

QEN::StrongPtr<QEN::Abstract> Object::AbstractClone() const
{
    QEN::StrongPtr<Object> copy = QEN::NewPtr<Object>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Object::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

void Object::Func__Copy(QEN::StrongPtr<Object> source)
{
    if (source && source.Ptr() != this)
        *this = *source;
}

// A clone shares its template's event scripts, which neither changes until OwnEventHolder gives it a copy: thousands
// of clones of one template hold one script. A script a handle went out for, or one that chains another, is copied.
void Object::CopyEvents()
{
    const Object* source = t_eventSource.copy == this ? t_eventSource.source : nullptr;
    t_eventSource = EventSource {};
    for (int i = 0; i < kEventCount; ++i) {
        const QEN::StrongPtr<Root::Script>& holder = EventHolder(i);
        const uint16_t bit = uint16_t(1u << i);
        m_eventSharing.exposed &= uint16_t(~bit);
        m_eventSharing.shared &= uint16_t(~bit);
        if (!holder)
            continue;
        const bool shareable = source && source->EventHolder(i).Ptr() == holder.Ptr()
            && !(source->m_eventSharing.exposed & bit) && !holder->LinkedScript;
        if (shareable) {
            m_eventSharing.shared |= bit;
            source->m_eventSharing.shared |= bit;
        } else {
            QEN::StrongPtr<Root::Script> copy = CastTo<Root::Script>(holder->AbstractClone());
            WritableEventHolder(i) = copy;
        }
    }
}

bool Object::operator==(const Object& other) const
{
    return Root::Instance::operator==(other) && Children == other.Children && Position == other.Position
        && Scale == other.Scale && Orientation == other.Orientation && RareOrNone() == other.RareOrNone()
        && PropagatePosition == other.PropagatePosition && PropagateScale == other.PropagateScale
        && PropagateOrientation == other.PropagateOrientation && Visible == other.Visible
        && Selectable == other.Selectable && CursorHitTest == other.CursorHitTest && RenderSplit == other.RenderSplit
        && PhysicsType == other.PhysicsType && PhysicsDensity == other.PhysicsDensity
        && PhysicsFriction == other.PhysicsFriction && PhysicsRestitution == other.PhysicsRestitution
        && PhysicsVelocityDamping == other.PhysicsVelocityDamping
        && PhysicsRotationDamping == other.PhysicsRotationDamping
        && PhysicsInertiaMultiplier == other.PhysicsInertiaMultiplier && PhysicsSolid == other.PhysicsSolid
        && PhysicsRotate == other.PhysicsRotate && PhysicsTranslate == other.PhysicsTranslate
        && PhysicsOrientation == other.PhysicsOrientation && PhysicsSweep == other.PhysicsSweep
        && PhysicsSleep == other.PhysicsSleep && PhysicsMaximumVelocity == other.PhysicsMaximumVelocity
        && PhysicsMaximumRotation == other.PhysicsMaximumRotation && PhysicsGravityFactor == other.PhysicsGravityFactor
        && CollisionObjects == other.CollisionObjects && Velocity == other.Velocity
        && AngularVelocity == other.AngularVelocity && Time == other.Time && PhysicsBody == other.PhysicsBody
        && PhysicsQueued == other.PhysicsQueued && MatrixPrepared == other.MatrixPrepared
        && SameKept(m_matrixLocalFresh, m_matrixLocal, other.m_matrixLocalFresh, other.m_matrixLocal)
        && MatrixWorld == other.MatrixWorld
        && SameKept(m_matrixNestFresh, m_matrixNest, other.m_matrixNestFresh, other.m_matrixNest)
        && BoundingBox == other.BoundingBox && TickCallTime == other.TickCallTime
        && TickCallInterval == other.TickCallInterval;
}

} // namespace Game
