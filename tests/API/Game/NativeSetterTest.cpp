// The native callers of the hidden "_Set_" nodes of the scene objects, holograms, labels, lights, cameras, scenes,
// views, locations, render groups, sprites, physics values and shapes: for every such node a value is written into a
// parameter stream the way the serializers and stream writers write it, the node's native caller reads it into a
// fresh object, and the value is read back from the object, together with what the setter must also do (physics
// told, parents set, geometry rebuilt, the class's own virtual setter run) or must not do.
#include "tests/API/Game/sprites/SpriteFixture.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Label.h"
#include "API/Game/objects/Light.h"
#include "API/Game/objects/Location.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/physics/PhysicsForce.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/scene/RenderGroup.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/sprites/ResourceHologramParametersMetadata.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Base/SerialStreamWrite.h"
#include "tests/API/Game/sprites/SpriteBuilders.h"

#include <functional>
#include <set>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Vector3 = Root::Vector3;
using Vector4 = Root::Vector4;
using Color = Root::ColorHDR;
// These aliases keep the table rows short. Values are written as Strong even where the member that
// receives them is a Weak handle, because something has to keep the pointed-to object alive until
// the check has run.
template <class T> using Strong = QEN::StrongPtr<T>;
template <class T> using Weak = QEN::WeakPtr<T>;
template <class T> using Array = QEN::Array<T>;

// ---- Writing values as the stream writers and the serializers write them ----

template <class T> struct IsArray : std::false_type {
};
// Matches QEN::Array alone and exposes its element type, which Put needs to choose between the
// stream's ready-made array writers and its own count-and-elements form.
template <class T> struct IsArray<Array<T>> : std::true_type {
    using Element = T;
};
template <class T> struct IsHandle : std::false_type {
};
// Matches strong handles alone. A weak handle given to Put would fall through to the record branch
// and need a Serialize method, so a new row should pass a Strong value.
template <class T> struct IsHandle<Strong<T>> : std::true_type {
};

// Writes one value in the form that suits its type. The branches are resolved at compile time, so
// a type needs to support just the calls in its own branch; Serialize, for example, is not
// required of a float. A type that fits no earlier branch is taken for a record.
template <class T> void Put(Root::Stream& stream, const T& value)
{
    // Bool and uint8_t are integral types too, so they have to be tested before the general
    // integer branch. Placed after it, a tile span such as uint8_t(7) would be written as a
    // four-byte integer instead of one byte, and the reader would be out of step with the stream.
    if constexpr (std::is_same_v<T, bool>) {
        stream.Func_WriteBool(value);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        stream.Func_WriteByte(value);
    } else if constexpr (std::is_same_v<T, float>) {
        stream.Func_WriteFloat(value);
    } else if constexpr (std::is_same_v<T, String>) {
        stream.Func_WriteString(value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        // The remaining integers and the enums go out as 32-bit values; the count 65 in a row
        // below is written as the integer 65. A wider integer would be cut to 32 bits here, so a
        // row with such a type needs a branch of its own.
        stream.Func_WriteInt(int32_t(value));
    } else if constexpr (IsHandle<T>::value) {
        // The handle is turned into one to the common base class, which is what the pointer writer
        // takes. An empty handle passes through the same branch, and the row that clears the
        // scene's Physics depends on that.
        stream.Func_WritePointer(Strong<QEN::Abstract>(value));
    } else if constexpr (IsArray<T>::value) {
        using E = typename IsArray<T>::Element;
        // Bytes, integers, strings and handles have array writers of their own in the stream.
        // Testing the element type first keeps these arrays from being written through the generic
        // form below, whose layout is chosen here and not by the stream.
        if constexpr (std::is_same_v<E, uint8_t>) {
            stream.Func_WriteArrayByte(value);
        } else if constexpr (std::is_same_v<E, int32_t>) {
            stream.Func_WriteArrayInt(value);
        } else if constexpr (std::is_same_v<E, String>) {
            stream.Func_WriteArrayString(value);
        } else if constexpr (IsHandle<E>::value) {
            // An array of handles to a derived class is unrelated to an array of base handles as
            // far as the language goes, so it is rebuilt element by element. Order and duplicates
            // are kept: { other, other } stays two entries.
            Array<Strong<QEN::Abstract>> objects;
            for (const E& element : value)
                objects.push_back(Strong<QEN::Abstract>(element));
            stream.Func_WriteArrayPointer(objects);
        } else {
            // Arrays of other element types are written as a count followed by the elements, each
            // through Put again. Two PhysicsForce values become the integer 2 and then two
            // serialized records; an empty array becomes just the integer 0.
            stream.Func_WriteInt(int32_t(value.size()));
            for (const E& element : value)
                Put(stream, element);
        }
    } else {
        // A record: its own serialization into the stream.
        T copy = value;
        // The value arrives as a const reference, so a copy is what gets serialized. Record types
        // therefore have to be copyable, and whatever Serialize may do to the copy does not reach
        // the value that the check compares with later.
        QEN::SerialStreamWrite serial(&stream);
        copy.Serialize(&serial);
    }
}

// ---- Comparing what was stored with what was written ----

template <class A, class B> bool Same(const A& stored, const B& written)
{
    // The general case needs an equality operator between the two types. The overloads below are
    // more specialized and win for handles and arrays, where the stored and the written type may
    // differ.
    return stored == written;
}
template <class A, class B> bool Same(const Weak<A>& stored, const Strong<B>& written)
{
    // Compares by address, because the member is weak while the written value is strong. A weak
    // handle whose object is gone locks to an empty handle, so it matches a written empty handle
    // and no live object.
    return stored.lock().Ptr() == written.Ptr();
}
template <class A, class B> bool Same(const Strong<A>& stored, const Strong<B>& written)
{
    // The two handles may name different classes, for instance a base and a derived one, so the
    // addresses are compared and not the objects' contents. Two separate objects with equal fields
    // count as different.
    return stored.Ptr() == written.Ptr();
}
// This overload must stay below the two handle overloads. Its call to Same is resolved from the
// declarations seen so far plus the namespaces of the argument types, and the unnamed namespace is
// not among those. Declared earlier, it would miss the handle versions and use the general one.
template <class A, class B> bool Same(const Array<A>& stored, const Array<B>& written)
{
    // The sizes are compared first so that one index is valid for both arrays in the loop.
    if (stored.size() != written.size())
        return false;
    // Elements are compared in order, so the same handles in another order do not match. An array
    // of weak handles can be checked against an array of strong ones, since each pair picks its
    // own overload.
    for (size_t i = 0; i < stored.size(); ++i)
        if (!Same(stored[i], written[i]))
            return false;
    // Two empty arrays reach this point without entering the loop and count as the same.
    return true;
}

// ---- The rows ----

struct Row {
    // Full name of the node, such as "Game.Object._Set_Time". The test looks the node up by it and
    // also records it as covered, so a misspelled owner or property makes the lookup fail instead
    // of leaving a gap unnoticed.
    String uri;
    // Makes the object, writes the value, calls the node and checks what it stored and did.
    std::function<void(const Strong<Root::APINode>& node)> run;
};

// Runs the native caller directly with a raw pointer as This. That lets the same helper serve
// records, which have no handle, as well as objects.
void CallWith(const Strong<Root::APINode>& node, Root::Stream& stream, void* self)
{
    // Put leaves the stream position behind the last byte it wrote. Without the rewind the caller
    // would start reading at the end and find no value.
    stream.Set_Seek(0);
    node->ScripterCaller(stream, self, nullptr);
}

// Splits the tested classes at compile time into those deriving from QEN::Abstract, which are made
// by their factory and held by a handle, and plain records such as Game::Location, which are held
// by value.
template <class C> constexpr bool kObject = std::is_base_of_v<QEN::Abstract, C>;

// The object a row writes into: a new instance of the class, or a default record.
template <class C> struct Target {
    Target()
    {
        // Calls the factory of the class itself, which is why the two helper classes below each
        // declare a Func__New. For a record the constructor has nothing to do, as the member below
        // is value-initialized.
        if constexpr (kObject<C>)
            handle = C::Func__New();
    }
    C& operator*()
    {
        // Gives prepare and check a plain reference in both cases, so their code does not need to
        // know how the target is held.
        if constexpr (kObject<C>)
            return *handle;
        else
            return record;
    }
    void* Self()
    {
        // The cast to the base class has to come before the conversion to void*, because a void*
        // carries no type with which to adjust the address afterwards. An object is therefore
        // handed over as its QEN::Abstract part, a record by the address of the record itself.
        if constexpr (kObject<C>)
            return static_cast<QEN::Abstract*>(handle.Ptr());
        else
            return &record;
    }
    // Keeps the object alive for the whole row. Checks that lock a child's weak link back to its
    // parent depend on this: with the target gone, the link would be empty. For records the handle
    // is declared too but stays empty.
    Strong<C> handle;
    // For objects this is a mere char, so no second instance is built beside the one the factory
    // made, and the class need not be constructible as a plain member. The empty braces start a
    // record from its default values.
    std::conditional_t<kObject<C>, char, C> record {};
};

// Writes the value into a fresh target, calls the node, then runs check (target, value) and finds the stream clean.
template <class C, class T>
Row Effect(const String& owner, const String& property, T value, std::function<void(C&, const T&)> check,
    std::function<void(C&)> prepare = nullptr)
{
    // The row runs long after this function has returned, so the value and both functions are
    // captured by copy. The copied value also holds strong handles, which keeps objects created
    // inside the table alive when the setter stores them weakly, as with a new SpriteTile given as
    // the Parent of a pose.
    return { owner + "._Set_" + property, [=](const Strong<Root::APINode>& node) {
                // The target is made when the row runs, not when the table is built. A row
                // therefore starts from a new instance and does not see what another row stored in
                // its own target.
                Target<C> target;
                // Preparation has to come before the call, as it sets up what the setter will
                // meet: a scene around the object, a recording physics object, or 16 tile slots. A
                // row without it passes an empty function, which this test skips.
                if (prepare)
                    prepare(*target);
                Root::StreamMemory stream;
                // A new stream per run holds this one value and nothing else, so the caller reads
                // exactly what Put produced for the type T. A T that differs from what the node
                // reads would be written in another form, hence the explicit uint8_t(7) in the
                // tile rows.
                Put(stream, value);
                CallWith(node, stream, target.Self());
                // A read error is reported apart from the stored value, which helps to tell a
                // value written in the wrong form from a setter that stored it wrongly. The check
                // still runs afterwards.
                EXPECT_EQ(stream.Get_Error(), "");
                check(*target, value);
            } };
}

// A plain assignment: the member holds what was written.
template <class C, class B, class M, class T>
Row Field(const String& owner, const String& property, M B::*member, T value)
{
    // B is deduced apart from C because a pointer to an inherited member names the base class:
    // &Game::ShapeCapsule::Parent can be applied to a capsule even if Parent is declared higher
    // up. M and T are separate as well, so a weak member can take a strong value. Effect's types
    // are spelled out since a lambda cannot be used to deduce a std::function parameter.
    return Effect<C, T>(
        owner, property, value, [member](C& target, const T& written) { EXPECT_TRUE(Same(target.*member, written)); });
}

// Supplies a scene with a recording physics object, which the rows of Game.Object use to see
// whether a setter passed its value on. Rows for other classes make their targets without it.
class NativeSetters : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, as the scene is built with its helpers. The type
        // assigned after it is a static member, so it stays in place for later tests in the same
        // process; nothing here puts the old one back.
        SpriteFixture::SetUp();
        // Typed as the physics interface, so that handle readers take it for one.
        RecordingPhysics::sType = Game::Physics::sType;
        // MakeScene also fills in the physics handle passed by address, so both members refer to
        // one pair: what an object in this scene tells its physics can be read from
        // physics->calls.
        scene = MakeScene("scene", &physics);
    }
    // An object of the scene, whose physics records what the object tells it.
    template <class C = Game::Object> std::function<void(C&)> InScene()
    {
        // The returned function holds a pointer to the fixture and is run later, from inside a
        // row. That works because the table is a local of the test body and so does not outlive
        // the fixture.
        return [this](C& object) {
            // The name is part of the recorded text. Expected calls such as "SetPosition o" end
            // with it, so changing it here means changing those strings as well.
            object.Name = "o";
            // The scene needs a strong handle, while the row has just a reference, so the handle
            // is taken from the object itself. This requires an object that is already owned by a
            // handle, as those made by Target are.
            scene->Func__Add_Children(object.GetThis().lock());
            // Clearing comes last so that calls recorded while the object joined the scene are
            // dropped. Whatever is in the list afterwards was caused by the setter, which lets the
            // check look at the front entry.
            physics->calls.clear();
        };
    }
    // The physics heard the call (a prefix of it), or nothing at all.
    void ExpectPhysicsCall(const char* prefix)
    {
        // A null prefix asks for silence and must return here, since the search further down
        // cannot take a null pointer.
        if (!prefix) {
            // The text after << is evaluated when the expectation fails, and then the list has a
            // front entry to print. With an empty list front() is not reached.
            EXPECT_TRUE(physics->calls.empty()) << physics->calls.front();
            return;
        }
        // ASSERT leaves this helper before front() is read from an empty list. It returns from the
        // helper alone, so the calling check and the remaining rows go on.
        ASSERT_FALSE(physics->calls.empty()) << prefix;
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a starts-with test. "SetPhysicsProperty" thus accepts whatever follows it,
        // while "SetPhysicsType 1 o" also fixes the value and the object. Calls after the first
        // are not compared.
        EXPECT_EQ(physics->calls.front().rfind(prefix, 0), 0u) << physics->calls.front();
    }

    Strong<Game::Scene> scene;
    Strong<RecordingPhysics> physics;
};

// A physics object made the way the rows make their targets.
class StubPhysics : public RecordingPhysics {
public:
    // Target creates its object through C::Func__New(). Declaring one here makes it return the
    // recording class instead of a handle to some other physics type.
    static Strong<StubPhysics> Func__New() { return QEN::NewPtr<StubPhysics>(); }
};

// A box a setter can tell apart from the plain object's.
class BoxedObject : public Game::Object {
    QEN_OBJECT(BoxedObject)

public:
    static Strong<BoxedObject> Func__New()
    {
        // The class takes over the type of Game::Object before its instance is made, as SetUp does
        // for the physics recorder. The node belongs to Game.Object, so the instance has to pass
        // for one.
        sType = Game::Object::sType;
        return QEN::NewPtr<BoxedObject>();
    }
    // Stores the box just as a plain write would and also counts the call. The count is what shows
    // that the node went through the virtual setter: a direct write to BoundingBox would leave the
    // right box but a count of 0.
    void Set_BoundingBox(const Root::Box& box) override
    {
        BoundingBox = box;
        ++boxSets;
    }
    // Starts at 0 for a new object; the row expects exactly 1, so a setter that ran twice would be
    // noticed too.
    int boxSets = 0;
};

// Works in two directions. The table first runs its rows one after the other and collects their
// names; then the nodes registered under the listed classes are walked to see that each one had a
// row. A new hidden setter in a listed class therefore fails this test until a row is added for
// it.
TEST_F(NativeSetters, EveryHiddenSetterStoresWhatTheStreamHolds)
{
    using Object = Game::Object;
    using Hologram = Game::Hologram;
    using Parameters = Game::HologramParameters;
    // Three different components, so a setter or reader that mixes up the axes does not produce an
    // equal vector.
    const Vector3 v(1, 2, 3);
    // A unit quaternion, as 0.6 * 0.6 + 0.8 * 0.8 = 0.36 + 0.64 = 1. It keeps the matrix built
    // from it a proper rotation, and code that normalizes it would have nothing to change beyond
    // rounding.
    const Vector4 q(0, 0, 0.6f, 0.8f);
    const Color c(0.25f, 0.5f, 0.75f, 1);
    // Six different numbers, so two swapped corners or axes would show up in the comparison.
    const Root::Box box(1, 2, 3, 4, 5, 6);
    const Root::Rect rect(0.25f, 0.5f, 0.5f, 0.25f);
    // Combines a move by v, a scale of 2 on the three axes and the rotation q, so the matrix
    // differs from the identity and a setter that leaves a default matrix in place is caught.
    const Root::Matrix4x4 matrix = Root::Matrix4x4::CreateTransformation(v, Vector3(2, 2, 2), q, {});
    // Shared by several rows as a parent and as an array element. The Parent row expects it to
    // have no children, so a row added before that one must not attach anything to it.
    const Strong<Game::Object> other = MakeObject("other");
    // A second scene, apart from the fixture's, made without asking for a physics recorder. The
    // view rows compare with it to see which scene a camera or an actor brought along.
    const Strong<Game::Scene> otherScene = MakeScene("other", nullptr);
    const Strong<Game::Camera> camera = Game::Camera::Func__New();
    // The camera has to belong to a scene before the table runs; otherwise focusing it would give
    // the view no scene to follow, and the FocusedCamera row would have nothing to find.
    otherScene->Func__Add_Children(camera);
    const Strong<Game::Actor> actor = Game::Actor::Func__New();
    // The same holds for the actor, whose row expects the view to end up on this scene as well.
    otherScene->Func__Add_Children(actor);
    const Strong<Root::Model> model = Root::Model::Func__New();
    const Strong<Root::Image> image = Root::Image::Func__New();
    using Tilepatch = Game::Tilepatch;
    // Describes a grid that the Tilepatch.Sprite row expects to find again in the patch: 5 columns
    // by 2 rows, with a step of 16 along X. The Z count is left at its default.
    const Strong<Game::SpriteData> tileData = Game::SpriteData::Func__New();
    tileData->TileCountX = 5;
    tileData->TileCountY = 2;
    tileData->TileAxisX = Vector3(16, 0, 0);
    // The sprite is created from finished data, after the counts and the axis have been set,
    // because the patch takes its grid from the sprite at the moment of binding.
    const Strong<Game::Sprite> tileSprite = MakeSprite(tileData);
    const Strong<OpenGL::Surface> surface = OpenGL::Surface::Func__New();
    // The SpriteTile.Parent row expects this data to have no tiles, so nothing may add one to it
    // before that row runs. Several other rows share it as a parent.
    const Strong<Game::SpriteData> data = Data();
    const Strong<Game::SpriteSequence> sequence = Game::SpriteSequence::Func__New();
    const Strong<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
    const Strong<Game::SpritePose> pose = Game::SpritePose::Func__New();
    // Stands as the parent in the frame row. Like the other shared objects, it is held by a local
    // handle, so a member that stores it weakly can still be locked when the check looks at it.
    const Strong<Game::SpriteAnimation> animation = Game::SpriteAnimation::Func__New();
    const Strong<Game::Sprite> sprite = Game::Sprite::Func__New();
    const Strong<Game::SceneResource> sceneResource = Game::SceneResource::Func__New();
    const Strong<Game::ShapeBox> shapeBox = Game::ShapeBox::Func__New();
    const Strong<Game::GameCanvas> canvas = Game::GameCanvas::Func__New();
    // Several fields are set so that the record travels as a whole. The same value is written to
    // the hologram, the label, the track and the resource metadata, where it goes through
    // Serialize and is compared with ==.
    Parameters parameters;
    parameters.Type = Parameters::Enum_HologramType::E_Box;
    parameters.Detail = 3;
    parameters.Drawing = Parameters::Enum_DrawingFlags(13);
    OpenGL::ModelMaterial material;
    // One field is set before the material is copied into its row; the row captures the value as
    // it is at that time, so later changes to this local would not reach it.
    material.Diffuse = c;
    Root::FontParameters font;
    font.Size = 31;

    // What the physics of the object's scene hears from the class setters: the plain transform and the physics
    // properties are told, the raw values and the scale are not.
    auto toldField = [this](const char* property, auto member, auto value, const char* heard) {
        using T = decltype(value);
        // T follows from the value passed in, so the value must already have the type that the
        // node reads: 3 for an integer and 2.5f for a float. The expected call is kept as a plain
        // pointer, which is fine for the string literals used here because they live as long as
        // the program.
        return Effect<Object, T>(
            "Game.Object", property, value,
            [this, member, heard](Object& object, const T& written) {
                // The raw and the plain setters share one member: both "Position" and
                // "RawPosition" are checked against Object::Position. What tells them apart is the
                // next expectation.
                EXPECT_TRUE(Same(object.*member, written));
                ExpectPhysicsCall(heard);
            },
            InScene());
    };

    // Building the table runs no setter; it just stores names, values and functions. The shared
    // locals above must therefore be ready before this point, and the rows later run in the order
    // written. Two rows may carry the same name to try a second value on one node.
    const Row rows[] = {
        // ---- Game.Object: plain assignments ----
        Field<Object>("Game.Object", "Visible", &Object::Visible, false),
        Field<Object>("Game.Object", "Selectable", &Object::Selectable, false),
        Field<Object>("Game.Object", "CursorHitTest", &Object::CursorHitTest, false),
        Field<Object>("Game.Object", "RenderSplit", &Object::RenderSplit, true),
        Field<Object>("Game.Object", "MatrixPrepared", &Object::MatrixPrepared, true),
        Field<Object>("Game.Object", "PropagatePosition", &Object::PropagatePosition, true),
        Field<Object>("Game.Object", "PropagateScale", &Object::PropagateScale, true),
        Field<Object>("Game.Object", "PropagateOrientation", &Object::PropagateOrientation, true),
        Field<Object>("Game.Object", "Time", &Object::Time, 1.5f),
        Effect<Object, float>("Game.Object", "MoveTime", 2.5f,
            [](Object& target, const float& written) { EXPECT_EQ(target.Get_MoveTime(), written); }),
        Effect<Object, float>("Game.Object", "EditorGlow", 0.5f,
            [](Object& target, const float& written) { EXPECT_EQ(target.Get_EditorGlow(), written); }),
        Field<Object>("Game.Object", "TickCallInterval", &Object::TickCallInterval, 0.25f),
        Field<Object>("Game.Object", "TickCallTime", &Object::TickCallTime, 0.125f),
        Field<Object>("Game.Object", "PhysicsQueued", &Object::PhysicsQueued, Game::Enum_PhysicsQueued(5)),
        Effect<Object, String>("Game.Object", "RenderGroup", String("front"),
            [](Object& target, const String& written) { EXPECT_EQ(target.Get_RenderGroup(), written); }),
        Effect<Object, Vector3>("Game.Object", "MovePosition", v,
            [](Object& target, const Vector3& written) { EXPECT_TRUE(Same(target.Get_MovePosition(), written)); }),
        Effect<Object, Vector3>("Game.Object", "EditorPosition", v,
            [](Object& target, const Vector3& written) { EXPECT_TRUE(Same(target.Get_EditorPosition(), written)); }),
        Effect<Object, Vector4>("Game.Object", "MoveOrientation", q, [](Object& target, const Vector4& written) {
            // Read back through the getter, like the other values whose rows name a Get_ method.
            // The check then says what a caller of the object would see and not where the object
            // keeps the value.
            EXPECT_TRUE(Same(target.Get_MoveOrientation(), written));
        }),
        // Only the weak handle: the parent's children stay as they were.
        Effect<Object, Strong<Object>>("Game.Object", "Parent", other,
            [&](Object& object, const Strong<Object>& written) {
                // Strong handles are compared here, so the parent has to be alive; the local
                // handle above sees to that.
                EXPECT_EQ(object.Parent.lock(), written);
                EXPECT_TRUE(written->Children.empty());
            }),
        Field<Object>("Game.Object", "CollisionObjects", &Object::CollisionObjects, Array<Strong<Object>> { other }),
        // ---- Game.Object: the class setters ----
        toldField("Position", &Object::Position, v, "SetPosition o"),
        toldField("Velocity", &Object::Velocity, v, "SetVelocity o"),
        toldField("AngularVelocity", &Object::AngularVelocity, v, "SetAngularVelocity o"),
        toldField("Orientation", &Object::Orientation, q, "SetOrientation o"),
        toldField("Scale", &Object::Scale, v, nullptr),
        toldField("RawPosition", &Object::Position, v, nullptr),
        toldField("RawScale", &Object::Scale, v, nullptr),
        toldField("RawVelocity", &Object::Velocity, v, nullptr),
        toldField("RawAngularVelocity", &Object::AngularVelocity, v, nullptr),
        toldField("RawOrientation", &Object::Orientation, q, nullptr),
        toldField("PhysicsDensity", &Object::PhysicsDensity, 2.5f, "SetPhysicsProperty"),
        toldField("PhysicsFriction", &Object::PhysicsFriction, 2.5f, "SetPhysicsProperty"),
        toldField("PhysicsRestitution", &Object::PhysicsRestitution, 0.5f, "SetPhysicsProperty"),
        toldField("PhysicsGravityFactor", &Object::PhysicsGravityFactor, 0.5f, "SetPhysicsProperty"),
        toldField("PhysicsInertiaMultiplier", &Object::PhysicsInertiaMultiplier, 0.5f, "SetPhysicsProperty"),
        toldField("PhysicsVelocityDamping", &Object::PhysicsVelocityDamping, 0.5f, "SetPhysicsProperty"),
        toldField("PhysicsRotationDamping", &Object::PhysicsRotationDamping, 0.5f, "SetPhysicsProperty"),
        toldField("PhysicsMaximumVelocity", &Object::PhysicsMaximumVelocity, 9.5f, "SetPhysicsProperty"),
        toldField("PhysicsMaximumRotation", &Object::PhysicsMaximumRotation, 9.5f, "SetPhysicsProperty"),
        toldField("PhysicsType", &Object::PhysicsType, Game::Enum_PhysicsType::E_Static, "SetPhysicsType 1 o"),
        toldField("PhysicsRotate", &Object::PhysicsRotate, 3, "SetPhysicsProperty"),
        toldField("PhysicsTranslate", &Object::PhysicsTranslate, 3, "SetPhysicsProperty"),
        toldField("PhysicsOrientation", &Object::PhysicsOrientation, 3, "SetPhysicsProperty"),
        toldField("PhysicsSolid", &Object::PhysicsSolid, false, "SetPhysicsProperty"),
        toldField("PhysicsSweep", &Object::PhysicsSweep, true, "SetPhysicsProperty"),
        toldField("PhysicsSleep", &Object::PhysicsSleep, false, "SetPhysicsProperty"),
        // The object's own class's box setter runs.
        Effect<BoxedObject, Root::Box>("Game.Object", "BoundingBox", box,
            [](BoxedObject& object, const Root::Box& written) {
                // The row names Game.Object while its target is the derived class. A count of 1
                // shows that the node called the override once and did not write the member
                // itself.
                EXPECT_EQ(object.boxSets, 1);
                EXPECT_EQ(object.BoundingBox, written);
            }),
        // Kept apart, and given back while the matrices count as prepared.
        Effect<Object, Root::Matrix4x4>("Game.Object", "MatrixLocal", matrix,
            [](Object& target, const Root::Matrix4x4& written) {
                // The flag is set after the call, so the row tests storing alone. It has to be set
                // before the getter is used, since the getter hands out the stored matrix on that
                // condition.
                target.MatrixPrepared = true;
                EXPECT_TRUE(Same(target.Get_MatrixLocal(), written));
            }),
        Effect<Object, Root::Matrix4x4>("Game.Object", "MatrixNest", matrix,
            [](Object& target, const Root::Matrix4x4& written) {
                // The nest matrix follows the same condition as the local one. The MatrixWorld row
                // after this needs no flag, because it reads the member directly.
                target.MatrixPrepared = true;
                EXPECT_TRUE(Same(target.Get_MatrixNest(), written));
            }),
        Field<Object>("Game.Object", "MatrixWorld", &Object::MatrixWorld, matrix),
        // Every child points back at its new parent.
        Effect<Object, Array<Strong<Object>>>("Game.Object", "Children", { MakeObject("a"), MakeObject("b") },
            [](Object& object, const Array<Strong<Object>>& written) {
                // ASSERT ends just this check when the lists differ, since the parent links of
                // children that were not stored would tell nothing more.
                ASSERT_TRUE(Same(object.Children, written));
                // The written handles point at the very objects the setter stored, so the links it
                // set are visible through them. Both children are looked at, which catches a
                // setter that links the first one alone.
                for (const Strong<Object>& child : written)
                    EXPECT_EQ(child->Parent.lock().Ptr(), &object);
            }),
        Effect<Object, Array<Game::PhysicsForce>>("Game.Object", "Forces",
            Array<Game::PhysicsForce> { { v, 2.0f, true }, { Vector3(0, 0, 9), 0.5f, false } },
            [](Object& target, const Array<Game::PhysicsForce>& written) {
                // PhysicsForce has no array writer in the stream, so this value goes out as the
                // count 2 and two records. The two forces differ in velocity, time and flag, so
                // swapped elements or fields would not compare equal.
                EXPECT_TRUE(Same(target.Forces(), written));
            }),
        // ---- Game.Camera ----
        Field<Game::Camera>("Game.Camera", "Projection", &Game::Camera::Projection,
            Game::Enum_CameraProjection::E_Perspective),
        Field<Game::Camera>("Game.Camera", "Clearing", &Game::Camera::Clearing, 1),
        Field<Game::Camera>("Game.Camera", "FieldOfView", &Game::Camera::FieldOfView, 0.5f),
        Field<Game::Camera>("Game.Camera", "RangeNear", &Game::Camera::RangeNear, 0.5f),
        Field<Game::Camera>("Game.Camera", "RangeFar", &Game::Camera::RangeFar, 50.0f),
        Field<Game::Camera>("Game.Camera", "Distance", &Game::Camera::Distance, 50.0f),
        Field<Game::Camera>("Game.Camera", "VRForcePerspective", &Game::Camera::VRForcePerspective, true),
        Field<Game::Camera>("Game.Camera", "VRClampOrientation", &Game::Camera::VRClampOrientation, false),
        Field<Game::Camera>("Game.Camera", "BackgroundColor", &Game::Camera::BackgroundColor, c),
        Field<Game::Camera>("Game.Camera", "TargetOffset", &Game::Camera::TargetOffset, v),
        Field<Game::Camera>("Game.Camera", "VectorSource", &Game::Camera::VectorSource, v),
        Field<Game::Camera>("Game.Camera", "VectorDestination", &Game::Camera::VectorDestination, v),
        Field<Game::Camera>("Game.Camera", "VectorForward", &Game::Camera::VectorForward, v),
        Field<Game::Camera>("Game.Camera", "VectorUp", &Game::Camera::VectorUp, v),
        Field<Game::Camera>("Game.Camera", "VectorVRPositions", &Game::Camera::VectorVRPositions, Array<Vector3> { v, v }),
        Field<Game::Camera>(
            "Game.Camera", "VectorVROrientations", &Game::Camera::VectorVROrientations, Array<Vector4> { q }),
        // ---- Game.Hologram ----
        Field<Hologram>("Game.Hologram", "TintColor", &Hologram::TintColor, c),
        Effect<Hologram, Color>("Game.Hologram", "TintSpecular", c,
            [](Hologram& target, const Color& written) { EXPECT_TRUE(Same(target.TintSpecularOrDefault(), written)); }),
        Effect<Hologram, Color>("Game.Hologram", "LayerColor", c,
            [](Hologram& target, const Color& written) { EXPECT_TRUE(Same(target.LayerColorOrDefault(), written)); }),
        Field<Hologram>("Game.Hologram", "Image", &Hologram::Image, image),
        Effect<Hologram, Strong<Root::Model>>("Game.Hologram", "Model", model,
            [](Hologram& target, const Strong<Root::Model>& written) { EXPECT_TRUE(Same(target.Get_Model(), written)); }),
        Field<Hologram>("Game.Hologram", "Parameters", &Hologram::Parameters, parameters),
        // ---- Game.HologramParameters (the value itself is This) ----
        Field<Parameters>("Game.HologramParameters", "Type", &Parameters::Type, Parameters::Enum_HologramType::E_Cone),
        Field<Parameters>("Game.HologramParameters", "Detail", &Parameters::Detail, 4),
        Field<Parameters>("Game.HologramParameters", "AnimationTrack", &Parameters::AnimationTrack, 2),
        Field<Parameters>("Game.HologramParameters", "AnimationRepeatingMethod", &Parameters::AnimationRepeatingMethod, 2),
        Field<Parameters>("Game.HologramParameters", "Drawing", &Parameters::Drawing, Parameters::Enum_DrawingFlags(7)),
        Field<Parameters>(
            "Game.HologramParameters", "Rendering", &Parameters::Rendering, Parameters::Enum_RenderingMode::E_Overlay),
        Field<Parameters>(
            "Game.HologramParameters", "Coloring", &Parameters::Coloring, Parameters::Enum_ColoringMode::E_Additive),
        Field<Parameters>("Game.HologramParameters", "Filtering", &Parameters::Filtering,
            Parameters::Enum_FilteringMode::E_TrilinearMipMap),
        Field<Parameters>("Game.HologramParameters", "Siding", &Parameters::Siding, Parameters::Enum_SidingMode::E_Both),
        Field<Parameters>("Game.HologramParameters", "InternalVersion", &Parameters::InternalVersion, 7),
        Field<Parameters>("Game.HologramParameters", "AnimationSpeed", &Parameters::AnimationSpeed, 0.5f),
        Field<Parameters>("Game.HologramParameters", "PatchEdgeScale", &Parameters::PatchEdgeScale, 8.0f),
        Field<Parameters>("Game.HologramParameters", "PatchEdgeTexture", &Parameters::PatchEdgeTexture, 0.25f),
        Field<Parameters>("Game.HologramParameters", "Cubemap", &Parameters::Cubemap, true),
        Field<Parameters>("Game.HologramParameters", "Scale", &Parameters::Scale, v),
        Field<Parameters>("Game.HologramParameters", "Section", &Parameters::Section, rect),
        Field<Parameters>("Game.HologramParameters", "OldMatrixWorld", &Parameters::OldMatrixWorld, matrix),
        Effect<Parameters, Root::Variant>("Game.HologramParameters", "OldInAmbient", Root::Variant(0.5f),
            [](Parameters& target, const Root::Variant& written) {
                // A Variant takes the record path in Put, with its own serialization deciding how
                // the float inside is written. The next row does the same with a bool, so two
                // kinds of content are tried.
                EXPECT_TRUE(Same(target.Get_OldInAmbient(), written));
            }),
        Effect<Parameters, Root::Variant>("Game.HologramParameters", "OldNoLight", Root::Variant(true),
            [](Parameters& target, const Root::Variant& written) {
                EXPECT_TRUE(Same(target.Get_OldNoLight(), written));
            }),
        Effect<Parameters, OpenGL::ModelMaterial>("Game.HologramParameters", "Material", material,
            [](Parameters& target, const OpenGL::ModelMaterial& written) {
                // The material is a record inside a record: the target is the HologramParameters
                // value, and the getter gives back the material stored for it.
                EXPECT_TRUE(Same(target.Get_Material(), written));
            }),
        Field<Parameters>("Game.HologramParameters", "Model", &Parameters::Model, model),
        Field<Parameters>("Game.HologramParameters", "CachedHologram", &Parameters::CachedHologram, model),
        // The class-wide array, whatever value the call is made on.
        Effect<Parameters, Array<Strong<Root::Model>>>("Game.HologramParameters", "ManagedHolograms", { model, model },
            [](Parameters&, const Array<Strong<Root::Model>>& written) {
                // The target is left unnamed because the array is static and belongs to the class.
                // It is read through the class name for that reason.
                EXPECT_TRUE(Same(Parameters::ManagedHolograms, written));
                // Static data outlives the row, so it is emptied here. Otherwise the two model
                // handles would stay in the array for the rows and tests that follow.
                Parameters::ManagedHolograms.clear();
            }),
        Field<Game::ResourceHologramParametersMetadata>("Game.ResourceHologramParametersMetadata", "Parameters",
            &Game::ResourceHologramParametersMetadata::Parameters, parameters),
        // ---- Game.Label ----
        Field<Game::Label>("Game.Label", "LineSpacing", &Game::Label::LineSpacing, 1.5f),
        Field<Game::Label>("Game.Label", "CharacterSpacing", &Game::Label::CharacterSpacing, 1.5f),
        Field<Game::Label>("Game.Label", "ShadowDistance", &Game::Label::ShadowDistance, 0.5f),
        Field<Game::Label>("Game.Label", "WrapWidth", &Game::Label::WrapWidth, 120.0f),
        Field<Game::Label>("Game.Label", "Text", &Game::Label::Text, String("Score: 3")),
        Field<Game::Label>("Game.Label", "TextColorTop", &Game::Label::TextColorTop, c),
        Field<Game::Label>("Game.Label", "TextColorBottom", &Game::Label::TextColorBottom, c),
        Field<Game::Label>("Game.Label", "ShadowColor", &Game::Label::ShadowColor, c),
        Field<Game::Label>("Game.Label", "Font", &Game::Label::Font, font),
        Field<Game::Label>("Game.Label", "Parameters", &Game::Label::Parameters, parameters),
        // ---- Game.Light ----
        Field<Game::Light>("Game.Light", "Style", &Game::Light::Style, Game::Light::Enum_LightStyle::E_Spot),
        Field<Game::Light>(
            "Game.Light", "Shadowing", &Game::Light::Shadowing, Game::Light::Enum_ShadowingMode(1)),
        Field<Game::Light>("Game.Light", "ShadowResolution", &Game::Light::ShadowResolution, 512),
        Field<Game::Light>("Game.Light", "Attenuation", &Game::Light::Attenuation, 0.5f),
        Field<Game::Light>("Game.Light", "SpotOuterAngle", &Game::Light::SpotOuterAngle, 0.5f),
        Field<Game::Light>("Game.Light", "SpotInnerAngle", &Game::Light::SpotInnerAngle, 0.25f),
        Field<Game::Light>("Game.Light", "Color", &Game::Light::Color, c),
        Field<Game::Light>("Game.Light", "MatrixShadows", &Game::Light::MatrixShadows, Array<Root::Matrix4x4> { matrix }),
        Field<Game::Light>("Game.Light", "ShadowSurface", &Game::Light::ShadowSurface, surface),
        // Shadow textures belong to the light as their owner instance.
        Effect<Game::Light, Array<Strong<Root::Image>>>("Game.Light", "ShadowTextures", { image },
            [](Game::Light& light, const Array<Strong<Root::Image>>& written) {
                // The image list must match before the link is looked at. The image is the shared
                // local one, so after this row its owner link still names a light that goes away
                // with the row's target.
                ASSERT_TRUE(Same(light.ShadowTextures, written));
                EXPECT_EQ(written[0]->ParentInstance.lock().Ptr(), &light);
            }),
        // ---- Game.Scene ----
        Field<Game::Scene>("Game.Scene", "Frozen", &Game::Scene::Frozen, false),
        Field<Game::Scene>("Game.Scene", "Finished", &Game::Scene::Finished, true),
        Field<Game::Scene>("Game.Scene", "AlwaysProcess", &Game::Scene::AlwaysProcess, true),
        Field<Game::Scene>("Game.Scene", "RenderDepth", &Game::Scene::RenderDepth, false),
        Field<Game::Scene>("Game.Scene", "InternalVersion", &Game::Scene::InternalVersion, 5),
        Field<Game::Scene>("Game.Scene", "RenderOrderIndex", &Game::Scene::RenderOrderIndex, 5),
        Field<Game::Scene>("Game.Scene", "AmbientLightColor", &Game::Scene::AmbientLightColor, c),
        Field<Game::Scene>("Game.Scene", "GridAxisX", &Game::Scene::GridAxisX, v),
        Field<Game::Scene>("Game.Scene", "GridAxisY", &Game::Scene::GridAxisY, v),
        Field<Game::Scene>("Game.Scene", "GridAxisZ", &Game::Scene::GridAxisZ, v),
        // Gravity reaches the physics object; the raw form does not.
        Effect<Game::Scene, Vector3>("Game.Scene", "Gravity", v, [](Game::Scene& scene, const Vector3& written) {
            EXPECT_EQ(scene.Gravity, written);
            // The cast is valid because the preparation at the end of this row put a
            // RecordingPhysics into the scene. A row that skips the preparation must not copy this
            // line.
            auto* heard = static_cast<RecordingPhysics*>(scene.Physics.Ptr());
            // The recorder keeps the gravity it was told in a field of its own, so this shows that
            // the value was passed on, beyond being stored in the scene.
            EXPECT_EQ(heard->gravity, written);
        }, [](Game::Scene& scene) { scene.Physics = RecordingPhysics::Make(); }),
        Effect<Game::Scene, Vector3>("Game.Scene", "RawGravity", v, [](Game::Scene& scene, const Vector3& written) {
            EXPECT_EQ(scene.Gravity, written);
            // The preparation is the same as in the row above, but the recorder must have heard
            // nothing. Together the two rows pin down the difference between the plain and the raw
            // node, which store the same value in the same member.
            EXPECT_TRUE(static_cast<RecordingPhysics*>(scene.Physics.Ptr())->calls.empty());
        }, [](Game::Scene& scene) { scene.Physics = RecordingPhysics::Make(); }),
        Field<Game::Scene>("Game.Scene", "DefaultCamera", &Game::Scene::DefaultCamera, camera),
        Field<Game::Scene>("Game.Scene", "EditorCamera", &Game::Scene::EditorCamera, camera),
        Field<Game::Scene>("Game.Scene", "Physics", &Game::Scene::Physics, Strong<Game::Physics>(physics)),
        // An empty handle releases the physics object.
        Effect<Game::Scene, Strong<Game::Physics>>("Game.Scene", "Physics", nullptr,
            [](Game::Scene& scene, const Strong<Game::Physics>&) { EXPECT_FALSE(scene.Physics); },
            [](Game::Scene& scene) { scene.Physics = RecordingPhysics::Make(); }),
        Field<Game::Scene>("Game.Scene", "PhysicsQueuedRegisters", &Game::Scene::PhysicsQueuedRegisters,
            Array<Strong<Object>> { other }),
        Field<Game::Scene>("Game.Scene", "PhysicsQueuedCollisionStarts", &Game::Scene::PhysicsQueuedCollisionStarts,
            Array<Strong<Object>> { other, other }),
        Field<Game::Scene>("Game.Scene", "PhysicsQueuedCollisionEnds", &Game::Scene::PhysicsQueuedCollisionEnds,
            Array<Strong<Object>> { other, other }),
        Field<Game::Scene>("Game.Scene", "Resource", &Game::Scene::Resource, sceneResource),
        Field<Game::Scene>("Game.Scene", "FocusedViews", &Game::Scene::FocusedViews,
            Array<Strong<Game::View>> { Game::View::Func__New() }),
        // ---- Game.View ----
        Field<Game::View>("Game.View", "FocusedFree", &Game::View::FocusedFree, true),
        Field<Game::View>("Game.View", "EffekseerTime", &Game::View::EffekseerTime, 2.5f),
        Field<Game::View>("Game.View", "CameraSourceOffset", &Game::View::CameraSourceOffset, v),
        Field<Game::View>("Game.View", "FocusedPosition", &Game::View::FocusedPosition, v),
        Field<Game::View>("Game.View", "RenderImage", &Game::View::RenderImage, image),
        Field<Game::View>("Game.View", "ManagedCamera", &Game::View::ManagedCamera, camera),
        Field<Game::View>("Game.View", "ManagedSurface", &Game::View::ManagedSurface, surface),
        Effect<Game::View, Root::MatrixProjectionInfo>("Game.View", "ProjectionInfo",
            Root::MatrixProjectionInfo { matrix, rect, 1, 100 },
            [](Game::View& view, const Root::MatrixProjectionInfo& written) {
                // The record combines the matrix, the rectangle and the range from 1 to 100, and
                // is compared as a whole.
                EXPECT_TRUE(view.ProjectionInfo == written);
            }),
        // Focusing a camera focuses its scene too.
        Effect<Game::View, Strong<Game::Camera>>("Game.View", "FocusedCamera", camera,
            [&](Game::View& view, const Strong<Game::Camera>& written) {
                EXPECT_EQ(view.FocusedCamera.lock(), written);
                // The new view was given no scene, so a match here must come from the setter
                // following the camera to the scene it was added to.
                EXPECT_EQ(view.FocusedScene.lock(), otherScene);
            }),
        // Focusing an actor focuses its scene too.
        Effect<Game::View, Strong<Game::Actor>>("Game.View", "FocusedActor", actor,
            [&](Game::View& view, const Strong<Game::Actor>& written) {
                EXPECT_EQ(view.FocusedActor.lock(), written);
                // As with the camera, the scene is reached through the actor's place among the
                // children of otherScene.
                EXPECT_EQ(view.FocusedScene.lock(), otherScene);
            }),
        Effect<Game::View, Strong<Game::Scene>>("Game.View", "FocusedScene", otherScene,
            [](Game::View& view, const Strong<Game::Scene>& written) {
                EXPECT_EQ(view.FocusedScene.lock(), written);
            }),
        Effect<Game::View, Array<Strong<Game::Scene>>>("Game.View", "LayeredScenesAbove", { otherScene },
            [](Game::View& view, const Array<Strong<Game::Scene>>& written) {
                // Compared through Same, which handles the layers whether the view keeps them as
                // strong or weak handles. The scene is kept alive by its local handle.
                EXPECT_TRUE(Same(view.LayeredScenesAbove, written));
            }),
        Effect<Game::View, Array<Strong<Game::Scene>>>("Game.View", "LayeredScenesBelow", { otherScene },
            [](Game::View& view, const Array<Strong<Game::Scene>>& written) {
                EXPECT_TRUE(Same(view.LayeredScenesBelow, written));
            }),
        Effect<Game::View, Strong<Game::GameCanvas>>("Game.View", "FocusedCanvas", canvas,
            [](Game::View& view, const Strong<Game::GameCanvas>& written) {
                // Compares addresses after locking, so an expired handle would give null and fail
                // against the live canvas.
                EXPECT_EQ(view.FocusedCanvas.lock().Ptr(), written.Ptr());
            }),
        // ---- Game.Location and Game.RenderGroup (values) ----
        Field<Game::Location>("Game.Location", "Position", &Game::Location::Position, v),
        Field<Game::Location>("Game.Location", "Scene", &Game::Location::Scene, otherScene),
        Field<Game::RenderGroup>("Game.RenderGroup", "Name", &Game::RenderGroup::Name, String("back")),
        Field<Game::RenderGroup>(
            "Game.RenderGroup", "Sorting", &Game::RenderGroup::Sorting, Game::Enum_RenderGroupSorting(2)),
        Field<Game::RenderGroup>("Game.RenderGroup", "OrderIndex", &Game::RenderGroup::OrderIndex, 4),

        // ---- Game.SpriteData ----
        Field<Game::SpriteData>("Game.SpriteData", "TileColumns", &Game::SpriteData::TileColumns, 6),
        Field<Game::SpriteData>("Game.SpriteData", "TileCountX", &Game::SpriteData::TileCountX, 16),
        Field<Game::SpriteData>("Game.SpriteData", "TileCountY", &Game::SpriteData::TileCountY, 2),
        Field<Game::SpriteData>("Game.SpriteData", "TileCountZ", &Game::SpriteData::TileCountZ, 3),
        // The checked count keeps a refused value out, with the check's message.
        Effect<Game::SpriteData, int32_t>("Game.SpriteData", "TileCountZ", 65,
            [](Game::SpriteData& data, const int32_t&) { EXPECT_EQ(data.TileCountZ, 1); }),
        Field<Game::SpriteData>("Game.SpriteData", "TileAxisX", &Game::SpriteData::TileAxisX, v),
        Field<Game::SpriteData>("Game.SpriteData", "TileAxisY", &Game::SpriteData::TileAxisY, v),
        Field<Game::SpriteData>("Game.SpriteData", "TileAxisZ", &Game::SpriteData::TileAxisZ, v),
        Field<Game::SpriteData>(
            "Game.SpriteData", "DefaultSpriteOrientation", &Game::SpriteData::DefaultSpriteOrientation, q),
        Field<Game::SpriteData>(
            "Game.SpriteData", "DefaultTrackOrientation", &Game::SpriteData::DefaultTrackOrientation, q),
        Field<Game::SpriteData>("Game.SpriteData", "Resource", &Game::SpriteData::Resource, sprite),
        Field<Game::SpriteData>("Game.SpriteData", "Images", &Game::SpriteData::Images, Root::ImageList::Func__New()),
        Effect<Game::SpriteData, Array<Strong<Game::SpriteAnimation>>>("Game.SpriteData", "Animations",
            { Game::SpriteAnimation::Func__New() },
            [](Game::SpriteData& data, const Array<Strong<Game::SpriteAnimation>>& written) {
                ASSERT_TRUE(Same(data.Animations, written));
                // The animation was created in the row, and its parent link can come from nowhere
                // but this setter. The comparison is with the target's address, so a link to some
                // other data object would fail.
                EXPECT_EQ(written[0]->Parent.lock().Ptr(), &data);
            }),
        Effect<Game::SpriteData, Array<Strong<Game::SpriteAsset>>>("Game.SpriteData", "Assets",
            { Game::SpriteAsset::Func__New() },
            [](Game::SpriteData& data, const Array<Strong<Game::SpriteAsset>>& written) {
                // Storing is all that is checked for assets, unlike for animations, models, shapes
                // and tiles around it, whose rows also look at the link back to the data.
                EXPECT_TRUE(Same(data.Assets, written));
            }),
        Effect<Game::SpriteData, Array<Strong<Root::Model>>>("Game.SpriteData", "Models", { Root::Model::Func__New() },
            [](Game::SpriteData& data, const Array<Strong<Root::Model>>& written) {
                ASSERT_TRUE(Same(data.Models, written));
                // Models are linked through ParentInstance, as shadow textures are in the light
                // row, and not through a Parent member as animations and tiles are.
                EXPECT_EQ(written[0]->ParentInstance.lock().Ptr(), &data);
            }),
        Effect<Game::SpriteData, Array<Strong<Game::Shape>>>("Game.SpriteData", "PhysicsShapes",
            { Game::ShapeCapsule::Func__New() },
            [](Game::SpriteData& data, const Array<Strong<Game::Shape>>& written) {
                ASSERT_TRUE(Same(data.PhysicsShapes, written));
                // The array is typed by the base class Shape and filled with a capsule, so this
                // also shows that a derived shape survives the trip through the stream as the same
                // object.
                EXPECT_EQ(written[0]->Parent.lock().Ptr(), &data);
            }),
        Effect<Game::SpriteData, Array<Strong<Game::SpriteTile>>>("Game.SpriteData", "Tiles",
            { Game::SpriteTile::Func__New(), Game::SpriteTile::Func__New() },
            [](Game::SpriteData& data, const Array<Strong<Game::SpriteTile>>& written) {
                ASSERT_TRUE(Same(data.Tiles, written));
                // Looks at the second tile, so a setter that links just the first element fails
                // here.
                EXPECT_EQ(written[1]->Parent.lock().Ptr(), &data);
            }),
        // ---- Game.SpriteTile ----
        Field<Game::SpriteTile>("Game.SpriteTile", "DirectionCamera", &Game::SpriteTile::DirectionCamera, true),
        Field<Game::SpriteTile>("Game.SpriteTile", "DirectionNotches", &Game::SpriteTile::DirectionNotches, 4),
        Field<Game::SpriteTile>("Game.SpriteTile", "DirectionAxes", &Game::SpriteTile::DirectionAxes, 1),
        Field<Game::SpriteTile>("Game.SpriteTile", "DirectionFlip", &Game::SpriteTile::DirectionFlip, 2),
        Field<Game::SpriteTile>(
            "Game.SpriteTile", "DirectionRotateGraphic", &Game::SpriteTile::DirectionRotateGraphic, 1),
        Field<Game::SpriteTile>("Game.SpriteTile", "Name", &Game::SpriteTile::Name, String("grass")),
        Field<Game::SpriteTile>("Game.SpriteTile", "RenderGroup", &Game::SpriteTile::RenderGroup, String("ground")),
        Field<Game::SpriteTile>("Game.SpriteTile", "BoundingBox", &Game::SpriteTile::BoundingBox, box),
        // Only the link: the data's tiles stay as they were.
        Effect<Game::SpriteTile, Strong<Game::SpriteData>>("Game.SpriteTile", "Parent", data,
            [](Game::SpriteTile& tile, const Strong<Game::SpriteData>& written) {
                EXPECT_EQ(tile.Parent.lock(), written);
                EXPECT_TRUE(written->Tiles.empty());
            }),
        Field<Game::SpriteTile>("Game.SpriteTile", "CachedPrimaryPose", &Game::SpriteTile::CachedPrimaryPose, pose),
        Effect<Game::SpriteTile, Array<Strong<Game::SpritePose>>>("Game.SpriteTile", "Poses",
            { Game::SpritePose::Func__New() },
            [](Game::SpriteTile& tile, const Array<Strong<Game::SpritePose>>& written) {
                ASSERT_TRUE(Same(tile.Poses, written));
                // The pose was made for this row alone, apart from the shared one above, so no
                // earlier row can have given it this parent.
                EXPECT_EQ(written[0]->Parent.lock().Ptr(), &tile);
            }),
        // ---- Game.SpritePose ----
        Field<Game::SpritePose>("Game.SpritePose", "Name", &Game::SpritePose::Name, String("walk")),
        Field<Game::SpritePose>("Game.SpritePose", "SequenceDuration", &Game::SpritePose::SequenceDuration, 2.5f),
        Field<Game::SpritePose>("Game.SpritePose", "Parent", &Game::SpritePose::Parent, Game::SpriteTile::Func__New()),
        Effect<Game::SpritePose, Array<Strong<Game::SpriteSequence>>>("Game.SpritePose", "Sequences",
            { Game::SpriteSequence::Func__New() },
            [](Game::SpritePose& pose, const Array<Strong<Game::SpriteSequence>>& written) {
                ASSERT_TRUE(Same(pose.Sequences, written));
                // One level further down the same pattern holds: the sequences handed over must
                // point back at the pose that now holds them.
                EXPECT_EQ(written[0]->Parent.lock().Ptr(), &pose);
            }),
        // ---- Game.SpriteSequence ----
        Field<Game::SpriteSequence>("Game.SpriteSequence", "Orientation", &Game::SpriteSequence::Orientation, q),
        Field<Game::SpriteSequence>("Game.SpriteSequence", "Parent", &Game::SpriteSequence::Parent, pose),
        Effect<Game::SpriteSequence, Array<Strong<Game::SpriteSequenceTrack>>>("Game.SpriteSequence", "Tracks",
            { Game::SpriteSequenceTrack::Func__New() },
            [](Game::SpriteSequence& sequence, const Array<Strong<Game::SpriteSequenceTrack>>& written) {
                ASSERT_TRUE(Same(sequence.Tracks, written));
                // Tracks link to their sequence in the same way. A list replaced without setting
                // these links would leave a track unable to find its sequence through Parent.
                EXPECT_EQ(written[0]->Parent.lock().Ptr(), &sequence);
            }),
        // ---- Game.SpriteSequenceTrack ----
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "RenderLayer", &Game::SpriteSequenceTrack::RenderLayer, 2),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "TransitionCurve", &Game::SpriteSequenceTrack::TransitionCurve, 2),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "RepeatingMethod", &Game::SpriteSequenceTrack::RepeatingMethod, 1),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "Shared", &Game::SpriteSequenceTrack::Shared,
            Game::Enum_SpriteSequenceShared(3)),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "ImageIndex", &Game::SpriteSequenceTrack::ImageIndex, 4),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "AnimationIndex", &Game::SpriteSequenceTrack::AnimationIndex, 4),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "ModelIndex", &Game::SpriteSequenceTrack::ModelIndex, 4),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "AttachmentIndex", &Game::SpriteSequenceTrack::AttachmentIndex, 4),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "PhysicsShapeIndex", &Game::SpriteSequenceTrack::PhysicsShapeIndex, 4),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "EditorTimelineDuration", &Game::SpriteSequenceTrack::EditorTimelineDuration, 3.5f),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "EditorTimelineArea", &Game::SpriteSequenceTrack::EditorTimelineArea, rect),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "Hologram", &Game::SpriteSequenceTrack::Hologram, parameters),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "Parent", &Game::SpriteSequenceTrack::Parent, sequence),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "EditorChainNext", &Game::SpriteSequenceTrack::EditorChainNext, track),
        Field<Game::SpriteSequenceTrack>(
            "Game.SpriteSequenceTrack", "EditorChainPrevious", &Game::SpriteSequenceTrack::EditorChainPrevious, track),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "KeysColor", &Game::SpriteSequenceTrack::KeysColor,
            Array<Game::SpriteSequenceKeyColor> { { 0.5f, c }, { 1.5f, Color(1, 0, 0, 1) } }),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "KeysOrientation",
            &Game::SpriteSequenceTrack::KeysOrientation, Array<Game::SpriteSequenceKeyOrientation> { { 0.5f, q } }),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "KeysPosition",
            &Game::SpriteSequenceTrack::KeysPosition, Array<Game::SpriteSequenceKeyPosition> { { 0.5f, v }, { 2, v } }),
        Field<Game::SpriteSequenceTrack>("Game.SpriteSequenceTrack", "KeysScale", &Game::SpriteSequenceTrack::KeysScale,
            Array<Game::SpriteSequenceKeyScale> { { 0.25f, v } }),
        // ---- Game.SpriteSequenceKey and the keyframe values ----
        Field<Game::SpriteSequenceKey>("Game.SpriteSequenceKey", "Position", &Game::SpriteSequenceKey::Position, v),
        Field<Game::SpriteSequenceKey>("Game.SpriteSequenceKey", "Scale", &Game::SpriteSequenceKey::Scale, v),
        Field<Game::SpriteSequenceKey>("Game.SpriteSequenceKey", "Orientation", &Game::SpriteSequenceKey::Orientation, q),
        Field<Game::SpriteSequenceKey>("Game.SpriteSequenceKey", "Color", &Game::SpriteSequenceKey::Color, c),
        Field<Game::SpriteSequenceKeyColor>("Game.SpriteSequenceKeyColor", "Time", &Game::SpriteSequenceKeyColor::Time, 1.5f),
        Field<Game::SpriteSequenceKeyColor>("Game.SpriteSequenceKeyColor", "Value", &Game::SpriteSequenceKeyColor::Value, c),
        Field<Game::SpriteSequenceKeyOrientation>(
            "Game.SpriteSequenceKeyOrientation", "Time", &Game::SpriteSequenceKeyOrientation::Time, 1.5f),
        Field<Game::SpriteSequenceKeyOrientation>(
            "Game.SpriteSequenceKeyOrientation", "Value", &Game::SpriteSequenceKeyOrientation::Value, q),
        Field<Game::SpriteSequenceKeyPosition>(
            "Game.SpriteSequenceKeyPosition", "Time", &Game::SpriteSequenceKeyPosition::Time, 1.5f),
        Field<Game::SpriteSequenceKeyPosition>(
            "Game.SpriteSequenceKeyPosition", "Value", &Game::SpriteSequenceKeyPosition::Value, v),
        Field<Game::SpriteSequenceKeyScale>("Game.SpriteSequenceKeyScale", "Time", &Game::SpriteSequenceKeyScale::Time, 1.5f),
        Field<Game::SpriteSequenceKeyScale>("Game.SpriteSequenceKeyScale", "Value", &Game::SpriteSequenceKeyScale::Value, v),
        // ---- Game.SpriteSequenceResult ----
        Field<Game::SpriteSequenceResult>("Game.SpriteSequenceResult", "FlipX", &Game::SpriteSequenceResult::FlipX, true),
        Field<Game::SpriteSequenceResult>("Game.SpriteSequenceResult", "FlipY", &Game::SpriteSequenceResult::FlipY, true),
        Field<Game::SpriteSequenceResult>("Game.SpriteSequenceResult", "FlipZ", &Game::SpriteSequenceResult::FlipZ, true),
        Field<Game::SpriteSequenceResult>(
            "Game.SpriteSequenceResult", "Sequence", &Game::SpriteSequenceResult::Sequence, sequence),
        // ---- Game.SpriteAnimation and its frames ----
        Field<Game::SpriteAnimation>("Game.SpriteAnimation", "Parent", &Game::SpriteAnimation::Parent, data),
        Effect<Game::SpriteAnimation, Array<Strong<Game::SpriteAnimationFrame>>>("Game.SpriteAnimation", "Frames",
            { Game::SpriteAnimationFrame::Func__New(), Game::SpriteAnimationFrame::Func__New() },
            [](Game::SpriteAnimation& animation, const Array<Strong<Game::SpriteAnimationFrame>>& written) {
                ASSERT_TRUE(Same(animation.Frames, written));
                // Again the second element is examined, as with the tiles.
                EXPECT_EQ(written[1]->Parent.lock().Ptr(), &animation);
            }),
        Field<Game::SpriteAnimationFrame>("Game.SpriteAnimationFrame", "ImageIndex", &Game::SpriteAnimationFrame::ImageIndex, 3),
        Field<Game::SpriteAnimationFrame>("Game.SpriteAnimationFrame", "Time", &Game::SpriteAnimationFrame::Time, 0.5f),
        Field<Game::SpriteAnimationFrame>("Game.SpriteAnimationFrame", "Parent", &Game::SpriteAnimationFrame::Parent, animation),
        // ---- Game.SpriteAsset ----
        Field<Game::SpriteAsset>("Game.SpriteAsset", "Visible", &Game::SpriteAsset::Visible, false),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "ImageIndex", &Game::SpriteAsset::ImageIndex, 2),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "AnimationIndex", &Game::SpriteAsset::AnimationIndex, 2),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "ModelIndex", &Game::SpriteAsset::ModelIndex, 2),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "PhysicsShapeIndex", &Game::SpriteAsset::PhysicsShapeIndex, 2),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "Name", &Game::SpriteAsset::Name, String("coin")),
        Field<Game::SpriteAsset>(
            "Game.SpriteAsset", "ModelTexturePaths", &Game::SpriteAsset::ModelTexturePaths, Array<String> { "a.png", "b" }),
        Field<Game::SpriteAsset>("Game.SpriteAsset", "ModelTextureImageIndices",
            &Game::SpriteAsset::ModelTextureImageIndices, Array<int32_t> { 3, 1 }),
        // ---- Game.Physics, Game.PhysicsForce, Game.PhysicsShape ----
        Effect<StubPhysics, bool>("Game.Physics", "Updating", true,
            [](StubPhysics& target, const bool&) { EXPECT_TRUE(target.Updating); }),
        Effect<StubPhysics, Strong<Game::Scene>>("Game.Physics", "Scene", otherScene,
            [](StubPhysics& target, const Strong<Game::Scene>& written) {
                // The target is the helper class above, so the node of Game.Physics writes into a
                // physics object that the test can create by itself.
                EXPECT_EQ(target.Scene.lock(), written);
            }),
        Field<Game::PhysicsForce>("Game.PhysicsForce", "Constant", &Game::PhysicsForce::Constant, true),
        Field<Game::PhysicsForce>("Game.PhysicsForce", "Time", &Game::PhysicsForce::Time, 0.5f),
        Field<Game::PhysicsForce>("Game.PhysicsForce", "Velocity", &Game::PhysicsForce::Velocity, v),
        Field<Game::PhysicsShape>("Game.PhysicsShape", "Offset", &Game::PhysicsShape::Offset, v),
        Field<Game::PhysicsShape>("Game.PhysicsShape", "Orientation", &Game::PhysicsShape::Orientation, q),
        Field<Game::PhysicsShape>("Game.PhysicsShape", "Shape", &Game::PhysicsShape::Shape, Strong<Game::Shape>(shapeBox)),
        // ---- Game.Shape, Game.ShapeBox, Game.ShapeCapsule ----
        Field<Game::ShapeCapsule>("Game.Shape", "Parent", &Game::ShapeCapsule::Parent, data),
        Field<Game::ShapeBox>("Game.ShapeBox", "CornerRadius", &Game::ShapeBox::CornerRadius, 0.5f),
        Field<Game::ShapeBox>("Game.ShapeBox", "AxisAligned", &Game::ShapeBox::AxisAligned, true),
        Field<Game::ShapeBox>("Game.ShapeBox", "Center", &Game::ShapeBox::Center, v),
        Field<Game::ShapeBox>("Game.ShapeBox", "Size", &Game::ShapeBox::Size, v),
        Field<Game::ShapeBox>("Game.ShapeBox", "AxisOrientation", &Game::ShapeBox::AxisOrientation, q),
        Field<Game::ShapeCapsule>("Game.ShapeCapsule", "Sphere", &Game::ShapeCapsule::Sphere, true),
        Field<Game::ShapeCapsule>("Game.ShapeCapsule", "Diameter", &Game::ShapeCapsule::Diameter, 20.0f),
        Field<Game::ShapeCapsule>("Game.ShapeCapsule", "PointA", &Game::ShapeCapsule::PointA, v),
        Field<Game::ShapeCapsule>("Game.ShapeCapsule", "PointB", &Game::ShapeCapsule::PointB, v),

        // ---- Game.Actor, Game.ActorLayer, Game.ActorPose, Game.Tilepatch ----
        // Their rows come with the classes; add the class to kClasses below with them.
        Field<Tilepatch>("Game.Tilepatch", "TintColor", &Tilepatch::TintColor, c),
        Field<Tilepatch>("Game.Tilepatch", "TintSpecular", &Tilepatch::TintSpecular, c),
        Field<Tilepatch>("Game.Tilepatch", "LayerColor", &Tilepatch::LayerColor, c),
        Field<Tilepatch>("Game.Tilepatch", "TileAxisX", &Tilepatch::TileAxisX, v),
        Field<Tilepatch>("Game.Tilepatch", "TileAxisY", &Tilepatch::TileAxisY, v),
        Field<Tilepatch>("Game.Tilepatch", "TileAxisZ", &Tilepatch::TileAxisZ, v),
        Field<Tilepatch>("Game.Tilepatch", "Midpoint", &Tilepatch::Midpoint, v),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanX1", &Tilepatch::TileSpanX1, uint8_t(7)),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanX2", &Tilepatch::TileSpanX2, uint8_t(8)),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanY1", &Tilepatch::TileSpanY1, uint8_t(9)),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanY2", &Tilepatch::TileSpanY2, uint8_t(10)),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanZ1", &Tilepatch::TileSpanZ1, uint8_t(11)),
        Field<Tilepatch>("Game.Tilepatch", "TileSpanZ2", &Tilepatch::TileSpanZ2, uint8_t(12)),
        // A count is stored alone: the slots keep their number.
        Effect<Tilepatch, uint8_t>("Game.Tilepatch", "TileCountX", uint8_t(3),
            [](Tilepatch& patch, const uint8_t& written) {
                EXPECT_EQ(patch.TileCountX, written);
                // The preparation made 16 slots and the new count is 3. The slots must still
                // number 16: were the setter to resize them to fit the count, tiles read before or
                // after it could be lost.
                EXPECT_EQ(patch.Tiles.size(), 16u);
            },
            [](Tilepatch& patch) { patch.Tiles.resize(16); }),
        Field<Tilepatch>("Game.Tilepatch", "TileCountY", &Tilepatch::TileCountY, uint8_t(4)),
        Field<Tilepatch>("Game.Tilepatch", "TileCountZ", &Tilepatch::TileCountZ, uint8_t(5)),
        Field<Tilepatch>("Game.Tilepatch", "Tiles", &Tilepatch::Tiles, Array<uint8_t> { 0, 1, 2, 255 }),
        // The sprite binds the patch: its grid comes from the ready sprite's data.
        Effect<Tilepatch, Strong<Game::Sprite>>("Game.Tilepatch", "Sprite", tileSprite,
            [](Tilepatch& patch, const Strong<Game::Sprite>& written) {
                // The handle alone would be satisfied by a plain assignment; the next three
                // expectations are what show that binding took place.
                EXPECT_EQ(patch.Sprite.lock(), written);
                EXPECT_EQ(patch.TileCountX, 5);
                // 5 columns times 2 rows times 1 layer gives 10 slots, so binding both copies the
                // counts and makes room for the tiles. This is the opposite of setting TileCountX
                // alone, which leaves the slots as they are.
                EXPECT_EQ(patch.Tiles.size(), 10u);
                // The step along X comes from the sprite's data and replaces what the new patch
                // started with.
                EXPECT_EQ(patch.TileAxisX, Vector3(16, 0, 0));
            }),
    };
    // The classes whose every "_Set_" node with a native caller must have a row above.
    const char* const kClasses[] = { "Game.Object", "Game.Camera", "Game.Hologram", "Game.HologramParameters",
        "Game.ResourceHologramParametersMetadata", "Game.Label", "Game.Light", "Game.Scene", "Game.View",
        "Game.Tilepatch", "Game.Location", "Game.RenderGroup", "Game.SpriteData", "Game.SpriteTile", "Game.SpritePose",
        "Game.SpriteSequence", "Game.SpriteSequenceTrack", "Game.SpriteSequenceKey", "Game.SpriteSequenceKeyColor",
        "Game.SpriteSequenceKeyOrientation", "Game.SpriteSequenceKeyPosition", "Game.SpriteSequenceKeyScale",
        "Game.SpriteSequenceResult", "Game.SpriteAnimation", "Game.SpriteAnimationFrame", "Game.SpriteAsset",
        "Game.Physics", "Game.PhysicsForce", "Game.PhysicsShape", "Game.Shape", "Game.ShapeBox", "Game.ShapeCapsule" };

    // A set, because a node may have more than one row: Scene's Physics and SpriteData's
    // TileCountZ have two each but count once in the comparison at the end.
    std::set<String> covered;
    for (const Row& row : rows) {
        // Adds the node's name to failures reported from inside the row, whose checks are shared
        // lambdas and would not say which node they were run for.
        SCOPED_TRACE(row.uri);
        covered.insert(row.uri);
        Strong<Root::APINode> node = QEN::gAPI->Find(row.uri);
        // ASSERT ends the whole test here, since a row whose node is unknown or has no native
        // caller cannot be run. A misspelled name or a removed node shows up this way.
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->ScripterCaller);
        // A new capture for each row, made before the call, so a count above zero belongs to this
        // row and not to an earlier one.
        QEN::LogCapture log;
        row.run(node);
        // Two rows share this name, one writing 3 and one writing 65, so the name alone cannot
        // tell them apart; the presence of a message does. When something was logged it must be
        // the range message, as for 65, which is above 64. With nothing logged, as for 3, the
        // branch below applies.
        if (row.uri == "Game.SpriteData._Set_TileCountZ" && log.Count() != 0)
            EXPECT_TRUE(log.Contains(Level::E_Error, "Tile counts must be between 1 and 64.")) << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    // Counts the nodes that need a row, to be compared with the number of distinct names at the
    // end.
    size_t nodes = 0;
    for (const char* uri : kClasses) {
        Strong<Root::APINode> type = QEN::gAPI->Find(uri);
        // A class that cannot be found ends the test, as its children could not be walked and its
        // setters would go unchecked.
        ASSERT_TRUE(type) << uri;
        for (const Strong<Root::APINode>& child : type->Children) {
            // Skips empty entries, nodes whose name does not begin with "_Set_", and hidden
            // setters without a native caller, since there is nothing to call for those. The empty
            // entry must be tested first because the other two conditions read the child.
            if (!child || child->Name.rfind("_Set_", 0) != 0 || !child->ScripterCaller)
                continue;
            ++nodes;
            // EXPECT keeps the walk going, so a single run lists all the nodes that still lack a
            // row.
            EXPECT_TRUE(covered.count(String(uri) + "." + child->Name)) << "no row for " << uri << "." << child->Name;
        }
    }
    // The loop shows that each node found has a row; this adds the reverse. If the table named a
    // node of a class missing from kClasses, the set would be larger than the count. Adding rows
    // for a new class therefore means adding the class to the list as well.
    EXPECT_EQ(nodes, covered.size());
}

// The rows above keep their values alive through the check, so they cannot show what happens to a
// weak link whose target has no other owner. This test drops the last outside handle before the
// call.
TEST_F(NativeSetters, AWeakHandleToAnObjectOnlyTheStreamHeldEndsEmpty)
{
    Strong<Game::Object> object = MakeObject("child");
    Strong<Root::APINode> node = QEN::gAPI->Find("Game.Object._Set_Parent");
    // Both parts are needed before going on: a missing node could not be asked for its caller, and
    // a node without a native caller would not exercise the path this test is about.
    ASSERT_TRUE(node && node->ScripterCaller);
    Root::StreamMemory stream;
    {
        // The inner block ends the life of this handle once the object has been written. From then
        // on the test itself holds no strong handle to it, and what the stream holds is the one
        // thing left to keep it alive.
        Strong<Game::Object> loose = MakeObject("loose");
        Put(stream, loose);
    }
    // Uses the node's general call with a handle as This, instead of the raw pointer form in
    // CallWith.
    node->Func_Call(stream, object);
    // The setter stores a weak handle, which does not keep its object alive, so the parent is gone
    // after the call and locking gives an empty handle. A strong link would leave the loose object
    // reachable here.
    EXPECT_FALSE(object->Parent.lock());
}

} // namespace
