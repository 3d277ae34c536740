// The stored form of a scene object and its drawing hooks.
#include "API/Game/objects/Object.h"
#include "API/Game/objects/ObjectTreeInternal.h"

#include "API/GUI/Renderer.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/script/Script.h"
#include "Base/Serial.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialStreamRead.h"
#include "Base/SerialStreamWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Root/RootEnums.gen.h"

#include <typeinfo>

namespace Game {

namespace {

QEN::StrongPtr<QEN::Abstract> NewEventScript()
{
    return Root::Script::Func__New();
}

// Reads or writes a value through the object's accessors: the getter's value is written, a read value that
// differs goes through the setter.
template <class V, class Get, class Set>
void ThroughAccessors(QEN::Serial* serial, const char* name, Get get, Set set, const V& fallback)
{
    V value = get();
    if constexpr (std::is_same_v<V,
                      bool> || std::is_same_v<V, float> || std::is_same_v<V, int32_t> || std::is_same_v<V, String>)
        serial->Serialize(name, &value, fallback);
    else
        serial->SerializeMember(name, &value, &fallback);
    if (!serial->IsWriting() && value != get())
        set(value);
}

constexpr size_t kMaximumLights = 20;

// Publishes the first lights of the scene's frame list to the renderer's light slots and the GFX_* defines, unless
// the renderer's current light list holds exactly these lights. The scene's draw empties that list, and its end
// turns the lights off for what draws after it, so its first object publishes them again.
void PublishLights(OpenGL::Renderer& renderer, const Scene* scene)
{
    // A scene without lights, after another object of it: nothing to gather or compare (the draw asks this per
    // object).
    if ((!scene || scene->RenderLights.empty()) && renderer.CurrentLightList.empty())
        return;
    QEN::Array<const SceneLight*> lights;
    QEN::Array<const void*> identities;
    int32_t sceneLights = 0;
    if (scene) {
        for (const SceneLight& entry : scene->RenderLights) {
            const void* light = entry.light.PtrIfAlive();
            if (!light)
                continue;
            ++sceneLights;
            if (lights.size() == kMaximumLights)
                continue;
            lights.push_back(&entry);
            identities.push_back(light);
        }
    }
    if (renderer.CurrentLightList == identities)
        return;
    // The lighting define is set below: what a hologram left unlit is given back first.
    HologramParameters::SettleSwitches();
    for (size_t i = 0; i < lights.size(); ++i) {
        const SceneLight& entry = *lights[i];
        QEN::StrongPtr<Object> light = entry.light.lock();
        renderer.Func_ChangeLight(int32_t(i), entry.style, entry.shadowing, light->Get_PositionWorld(),
            light->Get_OrientationWorld(), light->Get_ScaleWorld().Get_Length(), entry.color, entry.attenuation,
            entry.spotOuter, entry.spotInner, entry.shadowMatrices, entry.shadowTextures);
    }
    renderer.PublishLights(int32_t(lights.size()), sceneLights);
    renderer.CurrentLightList = identities;
}

} // namespace

void Object::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsParenting()) {
        const QEN::StrongPtr<Object> parent = serial->GetParent<Object>();
        if (Object* former = Parent.PtrIfAlive(); former != parent.Ptr())
            MarkChildrenIrregular(former);
        Parent = parent;
    }
    serial->SerializeDynamicChildren("Children", &Children);
    // Anything but a writer may have changed the list in place.
    if (!serial->IsWriting())
        SettleChildrenShape();
    // A stored child of a class that cannot be made reads as empty; the tree never holds one (copies stop on it).
    if (!serial->IsWriting() && !serial->IsProcessor())
        DropNullElements(Children, "the children of an object");

    ThroughAccessors<Root::Vector3>(
        serial, "Position", [&] { return Get_Position(); }, [&](const Root::Vector3& v) { Set_Position(v); }, {});
    ThroughAccessors<Root::Vector3>(
        serial, "Scale", [&] { return Scale; }, [&](const Root::Vector3& v) { Set_Scale(v); }, { 1, 1, 1 });
    ThroughAccessors<Root::Vector4>(
        serial, "Orientation", [&] { return Get_Orientation(); }, [&](const Root::Vector4& v) { Set_Orientation(v); },
        {});
    if (serial->IsProcessor()) {
        ThroughAccessors<Root::Vector3>(
            serial, "RawPosition", [&] { return Position; }, [&](const Root::Vector3& v) { Set_RawPosition(v); }, {});
        ThroughAccessors<Root::Vector3>(
            serial, "RawScale", [&] { return Scale; }, [&](const Root::Vector3& v) { Set_RawScale(v); }, { 0, 0, 0 });
        ThroughAccessors<Root::Vector4>(
            serial, "RawOrientation", [&] { return Orientation; },
            [&](const Root::Vector4& v) { Set_RawOrientation(v); }, {});
        ThroughAccessors<Root::Vector3>(
            serial, "RawVelocity", [&] { return Velocity; }, [&](const Root::Vector3& v) { Velocity = v; }, {});
        ThroughAccessors<Root::Vector3>(
            serial, "RawAngularVelocity", [&] { return AngularVelocity; },
            [&](const Root::Vector3& v) { AngularVelocity = v; }, {});
    }
    serial->Serialize("PropagatePosition", &PropagatePosition, false);
    serial->Serialize("PropagateScale", &PropagateScale, false);
    serial->Serialize("PropagateOrientation", &PropagateOrientation, false);
    const Root::Vector3 zero;
    // Through a copy: an object keeps no rare members of its own until one differs from its default.
    Root::Vector3 editorPosition = RareOrNone().editorPosition;
    serial->SerializeMember("EditorPosition", &editorPosition, &zero);
    if (!serial->IsWriting() && !(editorPosition == RareOrNone().editorPosition))
        Rare().editorPosition = editorPosition;
    serial->Serialize("Visible", &Visible, true);
    serial->Serialize("Selectable", &Selectable, true);
    serial->Serialize("CursorHitTest", &CursorHitTest, true);
    // Through a copy, as the rare members above.
    String renderGroup = Get_RenderGroup();
    serial->Serialize("RenderGroup", &renderGroup, String());
    if (!serial->IsWriting() && renderGroup != Get_RenderGroup())
        Set_RenderGroup(renderGroup);

    int32_t type = int32_t(PhysicsType);
    serial->Serialize("PhysicsType", EnumNames_PhysicsType, &type, int32_t(Enum_PhysicsType::E_Dynamic));
    if (!serial->IsWriting())
        Set_PhysicsType(Enum_PhysicsType(type));
    auto physicsFloat = [&](const char* name, float& field, float fallback, void (Object::*set)(float)) {
        float value = field;
        serial->Serialize(name, &value, fallback);
        if (!serial->IsWriting())
            (this->*set)(value);
    };
    auto physicsBool = [&](const char* name, bool& field, bool fallback, void (Object::*set)(bool)) {
        bool value = field;
        serial->Serialize(name, &value, fallback);
        if (!serial->IsWriting())
            (this->*set)(value);
    };
    auto physicsAxes = [&](const char* name, int32_t& field, void (Object::*set)(int32_t)) {
        int32_t value = field;
        serial->SerializeFlags(name, Root::EnumNames_Axes, &value, 7);
        if (!serial->IsWriting())
            (this->*set)(value);
    };
    physicsFloat("PhysicsDensity", PhysicsDensity, 1.0f, &Object::Set_PhysicsDensity);
    physicsFloat("PhysicsFriction", PhysicsFriction, 1.0f, &Object::Set_PhysicsFriction);
    physicsFloat("PhysicsRestitution", PhysicsRestitution, 0.0f, &Object::Set_PhysicsRestitution);
    physicsFloat("PhysicsVelocityDamping", PhysicsVelocityDamping, 0.0f, &Object::Set_PhysicsVelocityDamping);
    physicsFloat("PhysicsRotationDamping", PhysicsRotationDamping, 0.0f, &Object::Set_PhysicsRotationDamping);
    physicsFloat("PhysicsInertiaMultiplier", PhysicsInertiaMultiplier, 1.0f, &Object::Set_PhysicsInertiaMultiplier);
    physicsBool("PhysicsSolid", PhysicsSolid, true, &Object::Set_PhysicsSolid);
    physicsAxes("PhysicsRotate", PhysicsRotate, &Object::Set_PhysicsRotate);
    physicsAxes("PhysicsTranslate", PhysicsTranslate, &Object::Set_PhysicsTranslate);
    physicsAxes("PhysicsOrientation", PhysicsOrientation, &Object::Set_PhysicsOrientation);
    physicsBool("PhysicsSweep", PhysicsSweep, false, &Object::Set_PhysicsSweep);
    physicsBool("PhysicsSleep", PhysicsSleep, true, &Object::Set_PhysicsSleep);
    physicsFloat("PhysicsMaximumVelocity", PhysicsMaximumVelocity, 500.0f, &Object::Set_PhysicsMaximumVelocity);
    physicsFloat("PhysicsMaximumRotation", PhysicsMaximumRotation, 47.12389f, &Object::Set_PhysicsMaximumRotation);
    physicsFloat("PhysicsGravityFactor", PhysicsGravityFactor, 1.0f, &Object::Set_PhysicsGravityFactor);

    ThroughAccessors<Root::Vector3>(
        serial, "Velocity", [&] { return Get_Velocity(); }, [&](const Root::Vector3& v) { Set_Velocity(v); }, {});
    ThroughAccessors<Root::Vector3>(
        serial, "AngularVelocity", [&] { return Get_AngularVelocity(); },
        [&](const Root::Vector3& v) { Set_AngularVelocity(v); }, {});

    {
        QEN::Array<PhysicsForce> forces = Forces();
        serial->SerializeConnection("Forces", &forces);
        if (!serial->IsWriting() && forces != Forces())
            Set_Forces(forces);
    }
    serial->Serialize("TickCallInterval", &TickCallInterval, 0.015f);

    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    OwnEventsFor(serial);
    // Without holders of its own (none, or the block it shares, which a writer only reads), each holder is visited in
    // a copy, kept when the visit put a script there.
    if (!m_events || serial->IsWriting()) {
        QEN::StrongPtr<Root::Script> visited[kEventCount];
        for (int i = 0; i < kEventCount; ++i) {
            visited[i] = EventHolder(i);
            const String name = String("Event_") + kEventNames[i];
            serial->SerializePointer(name.c_str(), &visited[i], scriptType, &NewEventScript, false);
        }
        for (int i = 0; i < kEventCount; ++i)
            if (visited[i].Ptr() != EventHolder(i).Ptr() || visited[i].Block() != EventHolder(i).Block())
                WritableEventHolder(i) = visited[i];
    } else {
        for (int i = 0; i < kEventCount; ++i) {
            const String name = String("Event_") + kEventNames[i];
            serial->SerializePointer(name.c_str(), &WritableEventHolder(i), scriptType, &NewEventScript, false);
        }
    }
    Root::Instance::Serialize(serial);
}

void Object::OwnEventsFor(QEN::Serial* serial)
{
    uint16_t held = 0;
    for (int i = 0; i < kEventCount; ++i)
        if (EventHolder(i))
            held |= uint16_t(1u << i);
    if (!held && !m_eventSharing.shared)
        return;
    const bool writer = dynamic_cast<QEN::SerialXMLWrite*>(serial) || dynamic_cast<QEN::SerialBinaryWrite*>(serial)
        || dynamic_cast<QEN::SerialStreamWrite*>(serial);
    if (writer)
        return;
    const bool reader = dynamic_cast<QEN::SerialXMLRead*>(serial) || dynamic_cast<QEN::SerialBinaryRead*>(serial)
        || dynamic_cast<QEN::SerialStreamRead*>(serial);
    for (int i = 0; i < kEventCount; ++i)
        OwnEventHolder(i);
    if (!reader)
        m_eventSharing.exposed |= held;
}

void Object::Func_DrawPre(QEN::StrongPtr<GUI::RenderContext>)
{
    if (OpenGL::Renderer* renderer = OpenGL::ActiveGLRenderer())
        DrawPreWith(*renderer);
}

void Object::DrawPreWith(OpenGL::Renderer& renderer)
{
    renderer.CurrentDrawObject = this;
    if (renderer.CurrentPhase == OpenGL::Renderer::Enum_RenderPhase::E_HitTest) {
        // The colour handed out here is what the object's own draw paints, so the cursor finds it.
        renderer.Func_CreateHitTestResult(GetThis());
        return;
    }
    if (renderer.CurrentPhase != OpenGL::Renderer::Enum_RenderPhase::E_Draw)
        return;
    PublishLights(renderer, SceneOf());
}

void Object::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    // A leaf has no walk to bound or share.
    if (Children.empty())
        return;
    const TreeLevel level;
    if (level.TooDeep())
        return;
    // An object is drawn at each place an array lists it, its children once, from its first place: an object that
    // two arrays list, or a ring leads back to, adds its own entry again and nothing below it.
    SharedTreeWalk walk(TreeWalkKind::Draw, *this);
    if (!walk.Began() && !walk.Enter(*this))
        return;
    constexpr size_t kFetchAhead = 8;
    for (size_t i = 0; i < Children.size(); ++i) {
        if (i + kFetchAhead < Children.size())
            if (const Object* ahead = Children[i + kFetchAhead].Ptr())
                ahead->FetchEntryMemory();
        // A plain hologram or actor without children only adds its entry, which runs nothing that could let go of
        // it: no handle is taken for it (on every frame, for every one of a scene's holograms and actors).
        Object* plain = Children[i].Ptr();
        if (plain && plain->Children.empty()
            && (typeid(*plain) == typeid(Hologram) || typeid(*plain) == typeid(Actor))) {
            if (scene && (plain->Visible || plain->IsFrozen()))
                AddPointRenderEntry(*scene, *plain);
            continue;
        }
        QEN::StrongPtr<Object> child = Children[i];
        if (child && (child->Visible || child->IsFrozen()))
            child->Func_DrawProcess(scene);
    }
}

} // namespace Game
