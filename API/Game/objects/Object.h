// Game::Object: the base of everything in a scene: transform with physics read-back and write-through, cached
// matrices, the object tree, tick and motion, the physics body description, events and the drawing hooks.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Game/objects/TreeWalk.h"
#include "API/Game/physics/PhysicsForce.h"
#include "API/Game/scene/RenderEntry.h"
#include "API/OpenGL/ParticleEffectsHost.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/script/Script.h"
#include "API/Root/values/Box.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Array.h"
#include "Base/DeepCopyPtr.h"
#include "Game/GameEnums.gen.h"

#include <cstdint>
#include <memory>

namespace QEN {
class Engine;
} // namespace QEN

namespace GUI {
class RenderContext;
} // namespace GUI

namespace OpenGL {
class Renderer;
} // namespace OpenGL

namespace Root {
class APINode;
class ObjectResource;
} // namespace Root

namespace Game {

class Physics;
class Scene;

// The handle as a T when the object is one, else empty.
template <class T, class U> QEN::StrongPtr<T> CastTo(const QEN::StrongPtr<U>& handle)
{
    return dynamic_cast<T*>(handle.Ptr()) ? QEN::StaticCast<T>(handle) : QEN::StrongPtr<T>();
}

// The box scaled, its corners turned about the origin (the enclosing axis-aligned box), then moved.
Root::Box TransformBox(
    const Root::Box& box, const Root::Vector3& position, const Root::Vector3& scale, const Root::Vector4& rotation);

class Object : public Root::Instance, public OpenGL::ParticleHost {
    QEN_OBJECT(Object)

public:
    static constexpr int kEventCount = 11;
    // Event names in declared order; the stored form prefixes each with "Event_".
    static const char* const kEventNames[kEventCount];

    static QEN::StrongPtr<Object> Func__New();
    void Constructor() { }
    void PostInit() { Root::Instance::PostInit(); }
    ~Object() override;
    // Member-wise assignment, as Overwrite makes it.
    Object& operator=(const Object& other) = default;

    // Virtual slots, in the order every derived class keeps.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;
    virtual QEN::Engine* GetEngine() const;
    virtual bool IsFrozen() const;
    // This object as a scene: null for every object that is not one, without a type look-up.
    virtual const Scene* AsScene() const { return nullptr; }
    virtual Root::Box& Get_BoundingBox() { return BoundingBox; }
    virtual void Set_BoundingBox(const Root::Box& box) { BoundingBox = box; }
    virtual void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene);
    virtual void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>&) { }
    virtual void Func_Tick();
    // Lets go of what the object's draws keep for its next draw, as it leaves its scene: a dropped object lives on
    // until the script's collector frees it, and a scene's objects may come and go by the thousand.
    virtual void ForgetDrawMemos() { }
    // Ask for the memory a tick of the object, or its entry in a draw list, reads, a few objects before the walk
    // gets there: the objects of a large scene lie scattered on the heap, and each would otherwise wait for its
    // lines in turn.
    void FetchTickMemory() const;
    void FetchEntryMemory() const;

    // Copies every member from the source (the API's _Copy).
    void Func__Copy(QEN::StrongPtr<Object> source);

    // Transform: the plain pairs talk to the scene's physics, the Raw pairs touch only the stored value.
    Root::Vector3& Get_Position();
    void Set_Position(const Root::Vector3& position);
    Root::Vector3& Get_Scale() { return Scale; }
    void Set_Scale(const Root::Vector3& scale);
    Root::Vector4& Get_Orientation();
    void Set_Orientation(const Root::Vector4& orientation);
    Root::Vector3& Get_Velocity();
    void Set_Velocity(const Root::Vector3& velocity);
    Root::Vector3& Get_AngularVelocity();
    void Set_AngularVelocity(const Root::Vector3& velocity);
    Root::Vector3& Get_RawPosition() { return Position; }
    void Set_RawPosition(const Root::Vector3& position);
    Root::Vector3& Get_RawScale() { return Scale; }
    void Set_RawScale(const Root::Vector3& scale);
    Root::Vector4& Get_RawOrientation() { return Orientation; }
    void Set_RawOrientation(const Root::Vector4& orientation);
    Root::Vector3& Get_RawVelocity() { return Velocity; }
    void Set_RawVelocity(const Root::Vector3& velocity) { Velocity = velocity; }
    Root::Vector3& Get_RawAngularVelocity() { return AngularVelocity; }
    void Set_RawAngularVelocity(const Root::Vector3& velocity) { AngularVelocity = velocity; }
    // What Get_Position and then Get_Orientation read of the body into the stored values, with one look-up of the
    // scene's physics and of the body.
    void ReadBodyPlace();

    // Keeps the axes outside the mask from the base orientation and takes the others from the source.
    static Root::Vector4 MergeAxes(const Root::Vector4& base, const Root::Vector4& source, int32_t axes);

    // Matrices, prepared on demand.
    void Func_MatrixPrepare();
    void Func_MatrixUnprepare();
    Root::Matrix4x4& Get_MatrixLocal();
    Root::Matrix4x4& Get_MatrixWorld();
    Root::Matrix4x4& Get_MatrixNest();
    void Set_MatrixLocal(const Root::Matrix4x4& matrix);
    void Set_MatrixWorld(const Root::Matrix4x4& matrix) { MatrixWorld = matrix; }
    void Set_MatrixNest(const Root::Matrix4x4& matrix);
    // The nest of a prepared object that keeps it made, or null: read without running anything, as the children's
    // preparations and draws read their parent's.
    const Root::Matrix4x4* PreparedNest() const
    {
        return MatrixPrepared && m_matrixNestFresh ? m_matrixNest.Get() : nullptr;
    }

    Root::Vector3 Get_PositionWorld();
    Root::Vector3 Get_RawPositionWorld();
    Root::Vector3 Get_ScaleWorld();
    Root::Vector4 Get_OrientationWorld();
    Root::Vector4 Get_RawOrientationWorld();
    Root::Vector4 Get_RawOrientationNest();
    Root::Box Get_BoundingBoxWorld();
    // CullTest of the world box against the planes; kept with the box and planes it was made of, compared bit for bit.
    CullResult CullAgainst(const FrustumPlanes& planes);
    // The same, with the number FrustumNumber gave for the planes: a pass that culls many objects against one frustum
    // asks it once.
    CullResult CullAgainst(const FrustumPlanes& planes, uint32_t frustum);
    // A number for the planes, the same while the planes asked are the same bit for bit as the last ones (never 0).
    static uint32_t FrustumNumber(const FrustumPlanes& planes);
    Root::ColorHDR Get_EditorHighlight() const { return Root::ColorHDR(0, 0, 0, 1); }

    QEN::WeakPtr<Scene> Get_Scene() const;
    // The scene's physics object, or none when there is no scene or it has none.
    QEN::StrongPtr<Physics> ScenePhysics() const;

    // The tree.
    // Stores the reference only; the tree operations are the normal way to re-parent. Refuses a cycle.
    void Set_Parent(const QEN::WeakPtr<Object>& parent);
    QEN::Array<QEN::StrongPtr<Object>>& Get_Children() { return Children; }
    void Set_Children(const QEN::Array<QEN::StrongPtr<Object>>& children);
    void Func__Add_Children(QEN::StrongPtr<Object> child);
    void Func__InsertAt_Children(int32_t index, QEN::StrongPtr<Object> child);
    void Func__Insert_Children(QEN::StrongPtr<Object> before, QEN::StrongPtr<Object> child);
    void Func__RemoveAt_Children(int32_t index);
    void Func__Remove_Children(QEN::StrongPtr<Object> child);
    void Func__SetAt_Children(int32_t index, QEN::StrongPtr<Object> child);
    void Func__SetBackAt_Children(int32_t index, QEN::StrongPtr<Object> child);
    void Func__Clear_Children();
    QEN::StrongPtr<Object>& Func__GetAt_Children(int32_t index) { return Children.at(index); }
    QEN::StrongPtr<Object>& Func__GetBackAt_Children(int32_t index)
    {
        return Children.at(int32_t(Children.Size()) - 1 - index);
    }
    int32_t Func__Size_Children() const { return int32_t(Children.Size()); }
    QEN::Array<QEN::StrongPtr<Object>> Func_GetAllChildren(QEN::StrongPtr<Root::APINode> type = nullptr);
    // True when the object is this one or lies below it.
    bool HasInSubtree(const Object* object) const;

    // Tick and motion.
    // Without the third argument a force is constant, as scripts that leave it out expect.
    void Func_Push(const Root::Vector3& velocity, float time, bool constant = true);
    void Func_Slide(const Root::Vector3& offset, float time, bool constant = true);
    void Func_Move(const Root::Vector3& position, const Root::Vector4& orientation, float time);
    QEN::Array<PhysicsForce>& Get_Forces() { return Rare().forces; }
    const QEN::Array<PhysicsForce>& Forces() const { return m_rare ? m_rare->forces : NoRare().forces; }
    void Set_Forces(const QEN::Array<PhysicsForce>& forces);
    // Takes a force's part out of a velocity, never reversing a component.
    static Root::Vector3 RemoveForce(const Root::Vector3& velocity, const Root::Vector3& force);

    // Physics properties: each setter hands its bit to the scene's physics, changed or not.
    void Set_PhysicsType(Enum_PhysicsType type);
    void Set_PhysicsDensity(float value);
    void Set_PhysicsFriction(float value);
    void Set_PhysicsRestitution(float value);
    void Set_PhysicsVelocityDamping(float value);
    void Set_PhysicsRotationDamping(float value);
    void Set_PhysicsInertiaMultiplier(float value);
    void Set_PhysicsSolid(bool value);
    void Set_PhysicsRotate(int32_t value);
    void Set_PhysicsTranslate(int32_t value);
    void Set_PhysicsOrientation(int32_t value);
    void Set_PhysicsSweep(bool value);
    void Set_PhysicsSleep(bool value);
    void Set_PhysicsMaximumVelocity(float value);
    void Set_PhysicsMaximumRotation(float value);
    void Set_PhysicsGravityFactor(float value);

    // Drawing hooks.
    void Func_DrawPre(QEN::StrongPtr<GUI::RenderContext> context = nullptr);
    // The same with the active renderer the caller holds.
    void DrawPreWith(OpenGL::Renderer& renderer);

    // The events' indices in kEventNames.
    enum EventIndex : int {
        kEventCollisionActorStarted,
        kEventCollisionActorEnded,
        kEventCollisionStarted,
        kEventCollisionEnded,
        kEventCreated,
        kEventTicked,
        kEventMousePressed,
        kEventMouseEntered,
        kEventMouseMoved,
        kEventMouseLeft,
        kEventMouseReleased,
    };
    // The handler of event i of kEventNames (empty when there is none).
    const QEN::StrongPtr<Root::Script>& EventHolder(int index) const
    {
        return m_events ? m_events->holders[index] : NoEventScript();
    }
    // The holder of event i for a write of the holder itself: the object's own block of holders, made, or copied
    // from the one it shares, first.
    QEN::StrongPtr<Root::Script>& WritableEventHolder(int index);
    // The holder for a change of its script: a script shared with a clone's template, or with its clones, is copied
    // into it first, so that the change stays this object's.
    QEN::StrongPtr<Root::Script>& OwnEventHolder(int index);
    // A block of event holders of its own, for a test of the sharing.
    bool SharesEventHolders(const Object& other) const { return m_events && m_events == other.m_events; }
    // Raises event i through the common dispatch with both options; true when the caller must stop.
    bool RaiseEvent(int index);

    bool operator==(const Object& other) const;

    QEN::WeakPtr<Object> Parent;
    QEN::Array<QEN::StrongPtr<Object>> Children;

private:
    friend class TreeWalk;
    // Beside the children: a walk looks at both.
    TreeWalkMarks m_walkMarks;
    // A bit an event. Shared: the script is the one of the object this was cloned from, or of a clone of this one,
    // until a change could reach it. Exposed: a handle to the script may have gone out (a property path read it),
    // so a clone takes a copy of its own at once, as a change through that handle must not reach the clone.
    struct EventSharing {
        uint16_t shared = 0;
        uint16_t exposed = 0;
    };
    mutable EventSharing m_eventSharing;
    // Before a serial visits the event holders: the stored forms' writers only read them; every other serial may
    // change a script or hand one out.
    void OwnEventsFor(QEN::Serial* serial);

public:
    // Beside the position: a physics step reads and writes both for every body.
    Root::Vector3 Velocity;
    Root::Vector3 Position;
    Root::Vector3 Scale { 1, 1, 1 };
    Root::Vector4 Orientation;
    bool PropagatePosition = false;
    bool PropagateScale = false;
    bool PropagateOrientation = false;
    bool Visible = true;
    bool Selectable = true;
    bool CursorHitTest = true;
    bool RenderSplit = false;
    // Beside the flags above, where it takes no room.
    bool PhysicsSolid = true;
    Enum_PhysicsType PhysicsType = Enum_PhysicsType::E_Dynamic;
    float PhysicsDensity = 1.0f;
    float PhysicsFriction = 1.0f;
    // What every read of a body looks at, beside the orientation, the type and the mask below: the reads of a crowd's
    // bodies after each step and in the culling touch fewer of the object's cache lines.
    uint32_t PhysicsBody = 0;
    Enum_PhysicsQueued PhysicsQueued = Enum_PhysicsQueued(0);
    // Where the world that made PhysicsBody lists that body, counted from 1 (0: not known): a hint for that world's
    // look-up alone, which checks it against the handle before it takes it.
    uint16_t PhysicsBodyPlace = 0;
    bool PhysicsSweep = false;
    bool PhysicsSleep = true;
    float PhysicsVelocityDamping = 0.0f;
    float PhysicsRotationDamping = 0.0f;
    int32_t PhysicsRotate = 7;
    int32_t PhysicsOrientation = 7;
    // Read when a body is made or changed only.
    float PhysicsRestitution = 0.0f;
    float PhysicsInertiaMultiplier = 1.0f;
    int32_t PhysicsTranslate = 7;
    float PhysicsMaximumVelocity = 500.0f;
    float PhysicsMaximumRotation = 47.12389f;
    float PhysicsGravityFactor = 1.0f;
    QEN::Array<QEN::WeakPtr<Object>> CollisionObjects;
    Root::Vector3 AngularVelocity;
    float Time = 0.0f;
    bool MatrixPrepared = false;

private:
    // Whether Children may list an object twice, or one whose Parent is another object: a whole assignment, a copy of
    // another object's list, a stored form read or a Parent set alone may leave it so. Until then an object is listed
    // at most once, and exactly when its Parent is this one, which spares an add and a remove their walks over every
    // child. A copy of the object starts irregular.
    struct ChildrenShape {
        bool irregular = false;
        ChildrenShape() = default;
        ChildrenShape(const ChildrenShape&)
            : irregular(true)
        {
        }
        ChildrenShape& operator=(const ChildrenShape&)
        {
            irregular = true;
            return *this;
        }
    };
    ChildrenShape m_childrenShape;

public:
    // Whether the calls shaped the children list: each object listed once, and exactly those whose Parent this is.
    bool ChildrenListedOnce() const { return !m_childrenShape.irregular; }

private:
    // The local matrix, apart and made only once asked for or set: the world matrix of a hologram, a label or a light
    // is made without it, an actor's from it as a step, and a scene's thousands of objects are moved every frame
    // while nobody reads theirs. Fresh while it is the one of the last preparation (or the one set since); else made
    // again on the next ask from the stored transform, which the preparation read. A copy of the object copies it.
    using KeptMatrix = QEN::DeepCopyPtr<Root::Matrix4x4>;
    // Whether the kept local matrix and nest are the current ones; beside the flags, where they take no room.
    bool m_matrixLocalFresh = false;
    bool m_matrixNestFresh = false;
    // The signature of the inputs of the last world box made without its memos (see CullMemos); in the room left
    // beside the flags.
    uint32_t m_worldBoxSignature = 0;
    KeptMatrix m_matrixLocal;
    // The nest, kept the same way: made at each preparation of an object that has children (theirs are made on it)
    // or kept one before, else only once asked for, as most objects of a scene are leaves.
    KeptMatrix m_matrixNest;
    static bool SameKept(bool fresh, const KeptMatrix& kept, bool otherFresh, const KeptMatrix& other);
    // The nest on the parent's, as the preparation makes it of the position, scale and turn it read.
    Root::Matrix4x4 NestOn(const Root::Matrix4x4& parentNest, const Root::Vector3& position, const Root::Vector3& scale,
        const Root::Matrix4x4& turn) const;
    void StoreNest(const Root::Matrix4x4& nest);
    // The kept nest, made first where it is not fresh, on the ancestors' (made first too where they are not).
    const Root::Matrix4x4& KeptNest();

public:
    Root::Matrix4x4 MatrixWorld;
    Root::Box BoundingBox;
    float TickCallTime = 0.0f;
    float TickCallInterval = 0.015f;

private:
    // The event holders, apart: most objects handle no event, and the clones of one template share its block (a copy
    // of the object shares it) until a holder of one is written, which gives that one a block of its own.
    struct EventHolders {
        QEN::StrongPtr<Root::Script> holders[kEventCount];
    };
    std::shared_ptr<EventHolders> m_events;
    static const QEN::StrongPtr<Root::Script>& NoEventScript();

public:
    // What the model drawing of particle effects asks of the object it draws for: its records, its scene, and the
    // manager slot, which only scenes and views have (the others answer an empty one).
    QEN::Array<OpenGL::ParticleEntry>& ParticleEntries() override { return Rare().effects; }
    // The particle effects the model drawing started for this object, one record per sprite track.
    const QEN::Array<OpenGL::ParticleEntry>& EffectInstances() const
    {
        return m_rare ? m_rare->effects : NoRare().effects;
    }
    void ClearEffectInstances()
    {
        if (m_rare)
            m_rare->effects.clear();
    }

    Root::Vector3& Get_MovePosition() { return Rare().movePosition; }
    void Set_MovePosition(const Root::Vector3& value) { Rare().movePosition = value; }
    Root::Vector4& Get_MoveOrientation() { return Rare().moveOrientation; }
    void Set_MoveOrientation(const Root::Vector4& value) { Rare().moveOrientation = value; }
    float Get_MoveTime() const { return m_rare ? m_rare->moveTime : 0.0f; }
    void Set_MoveTime(float value) { Rare().moveTime = value; }
    Root::Vector3& Get_EditorPosition() { return Rare().editorPosition; }
    void Set_EditorPosition(const Root::Vector3& value) { Rare().editorPosition = value; }
    float Get_EditorGlow() const { return m_rare ? m_rare->editorGlow : 0.0f; }
    void Set_EditorGlow(float value) { Rare().editorGlow = value; }
    const String& Get_RenderGroup() const { return m_rare ? m_rare->renderGroup : NoRare().renderGroup; }
    void Set_RenderGroup(const String& group);
    OpenGL::ParticleHost* ParticleScene() override;
    std::shared_ptr<OpenGL::ParticleEffects::Manager>& ParticleManager() override;
    std::function<OpenGL::ParticleHost*()> ParticleWeak() override;

protected:
    Object() = default;
    // For objects that are never bodies (scenes, cameras, views): every physics property off.
    void ClearPhysicsProperties();
    Object(const Object& other) = default;

    // The deep part of a clone: children cloned, no body, no effects.
    static void CloneInto(Object& copy, const Object& source);

private:
    void AttachChild(const QEN::StrongPtr<Object>& child);
    // Whether the list is regular after a change made to it as a whole.
    void SettleChildrenShape();
    // The list of an object that may still hold this one while this one's Parent goes elsewhere.
    static void MarkChildrenIrregular(Object* parent)
    {
        if (parent)
            parent->m_childrenShape.irregular = true;
    }
    // Func_MatrixPrepare in two steps: the unprepared ancestors from the top down, then this object on its parent.
    void PrepareAncestorMatrices();
    void PrepareOwnMatrices();
    void TellPhysicsProperty(Enum_PhysicsQueued bit);
    // Whether the stored value of the bit comes from the body (a simulated type with no write of it queued), and the
    // reads of the body that the getters and the world box share.
    bool ReadsBody(Enum_PhysicsQueued value) const;
    // The scene's physics for a read of a body, without a handle: a read runs nothing, so the scene's own handle
    // keeps it for the read (the getters and the culling read every body of a crowd on every frame).
    Physics* ReadingPhysics() const;
    void ReadBodyPosition(Physics& physics);
    void ReadBodyOrientation(Physics& physics);
    // The world orientation from the stored one, read from the body already (the parents' are read as they go).
    Root::Vector4 OrientationWorldOfRead();
    // The scene Get_Scene answers, as a pointer that is valid while nothing runs.
    Scene* SceneOf() const;

    // What the world box is made of: the class's box, the world position, and the scale and turn the class takes,
    // sixteen floats in a row for the memos' comparisons.
    struct WorldBoxInputs {
        Root::Box box;
        Root::Vector3 position;
        Root::Vector3 scale { 1, 1, 1 };
        Root::Vector4 rotation;
    };
    WorldBoxInputs ReadWorldBoxInputs();
    // The box kept for the inputs, made first where they changed; null while the object keeps no memos and the inputs
    // differ from the last ones asked (noted for the next ask).
    const Root::Box* KeptWorldBox(const WorldBoxInputs& inputs);
    // The memos with the inputs noted in them, or null while the object keeps none (see CullMemos).
    struct CullMemos;
    CullMemos* MemosNoting(const WorldBoxInputs& inputs);
    // The inputs of the last ask, compared bit for bit, a number that changes each time they change, and the world box
    // made of them once asked for.
    struct WorldBoxMemo {
        float inputs[16] = {};
        Root::Box box;
        uint32_t made = 0;
        bool valid = false;
    };
    // Which of the classes drawing tells apart the type is (bits in the order light, label, hologram, actor): culling
    // asks it of every drawn object on every frame. Kept by type, not by object (Object.cpp).
    static constexpr uint8_t kLightKind = 1, kLabelKind = 2, kHologramKind = 4, kActorKind = 8;
    uint8_t ClassKinds() const;
    // The kinds found again by the type's classes.
    uint8_t ClassKindsAgain() const;

    // The planes are those of the last frustum culled against (one for the whole pass): the memo keeps which
    // frustum that was, not the planes, and which inputs of the world box (their number), not the box.
    struct CullMemo {
        uint32_t frustum = 0;
        uint32_t box = 0;
        CullResult result = CullResult::Outside;
        bool valid = false;
    };
    // The two apart, made once the world box was asked of the same inputs twice running (m_worldBoxSignature): an
    // object that moves between any two asks would only copy its inputs into them for nothing. One that moves on every
    // frame and is culled twice a frame (a shadow pass, then the draw) keeps them for the second ask's answer.
    // A copy of the object starts without them.
    struct CullMemos {
        WorldBoxMemo box;
        CullMemo cull;
    };
    struct KeptCullMemos {
        std::unique_ptr<CullMemos> memos;
        KeptCullMemos() = default;
        KeptCullMemos(const KeptCullMemos&) { }
        KeptCullMemos& operator=(const KeptCullMemos&) { return *this; }
        ~KeptCullMemos();
    };
    KeptCullMemos m_cullMemos;

    // What most objects never set (timed forces, particle effects, a queued move, the editor's marks, a render group),
    // apart: null until a write, or a read that may write, through the accessors above. A copy of the object copies it.
    struct RareMembers {
        QEN::Array<PhysicsForce> forces;
        QEN::Array<OpenGL::ParticleEntry> effects;
        Root::Vector3 movePosition;
        Root::Vector4 moveOrientation;
        float moveTime = 0.0f;
        Root::Vector3 editorPosition;
        float editorGlow = 0.0f;
        String renderGroup;
        bool operator==(const RareMembers& other) const = default;
    };
    QEN::DeepCopyPtr<RareMembers> m_rare;
    RareMembers& Rare() { return m_rare.Make(); }
    static const RareMembers& NoRare();
    const RareMembers& RareOrNone() const { return m_rare ? *m_rare : NoRare(); }
};

inline bool TreeWalk::Enter(Object& object)
{
    uint64_t& mark = object.m_walkMarks.last[size_t(m_kind)];
    if (mark == m_number)
        return false;
    mark = m_number;
    return true;
}

} // namespace Game
