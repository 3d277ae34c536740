// Model drawing on the render context: a mesh model computes its node transforms from the chosen animation at the
// given time, then its bone matrices, and draws every mesh; a particle model plays one effect instance per object
// and sprite track in its scene's or view's manager, and stands in as a small box when hit-tested.
#include "API/OpenGL/RenderContext.h"

#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/MeshDrawMemo.h"
#include "API/OpenGL/ParticleEffectsHost.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/Root/resources/Model.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace OpenGL {

namespace {

using Phase = Renderer::Enum_RenderPhase;

enum RepeatMethod : int32_t { Loop = 0, Once = 1, Oscillate = 2 };

void ComputePass(ModelNode& top, const Root::Matrix4x4& parent, int32_t animation, double time)
{
    WalkModelNodes(top, parent, [&](ModelNode& node, const Root::Matrix4x4& above) {
        Root::Matrix4x4 global;
        if (animation >= 0 && size_t(animation) < node.Animations.size()) {
            const ModelNodeAnimation& keys = node.Animations[size_t(animation)];
            const Root::Vector3 position = SampleModelKeys(keys.KeysPosition, time, Root::Vector3(0.0f, 0.0f, 0.0f));
            const Root::Vector3 scale = SampleModelKeys(keys.KeysScale, time, Root::Vector3(1.0f, 1.0f, 1.0f));
            const Root::Vector4 orientation
                = SampleModelKeys(keys.KeysOrientation, time, Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
            global = Root::Matrix4x4::CreateTransformation(position, scale, orientation, above);
        } else {
            global = Root::Matrix4x4::Multiply(node.TransformationLocal, above);
        }
        node.TransformationGlobal = global;
        node.TransformationGlobalInverted = global.Inverted();
        return global;
    });
}

// The mesh under a node of the model, its bone matrices made first.
ModelMesh& PoseMesh(RFModel& model, const ModelNode& node, int32_t index)
{
    // Inline for a good index: a one-mesh model's draw asks once an object.
    const bool inside = index >= 0 && size_t(index) < model.Meshes.size();
    ModelMesh& mesh = inside ? model.Meshes[size_t(index)] : model.Meshes.at(index);
    for (int32_t bone : mesh.BoneIndices) {
        // A bone no node carries keeps its last matrix.
        ModelNode* carrier = BoneNode(model.BoneNodes, bone);
        if (!carrier)
            continue;
        model.BoneDataFinal.at(bone) = Root::Matrix4x4::Multiply(
            Root::Matrix4x4::Multiply(model.BoneDataOffset.at(bone), carrier->TransformationGlobal),
            node.TransformationGlobalInverted);
    }
    return mesh;
}

// memo: the caller's, for a model whose only meshes are this node's one mesh (else null).
void DrawPass(RenderContext& context, Renderer& renderer, RFModel& model, ModelNode& top, const Root::Matrix4x4& world,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, MeshDrawMemo* memo)
{
    WalkModelNodes(top, 0, [&](ModelNode& node, int) {
        if (node.MeshIndices.empty())
            return 0;
        MeshDrawMemo* kept = &node == &top ? memo : nullptr;
        renderer.Set_MatrixWorld(Root::Matrix4x4::Multiply(node.TransformationGlobal, world));
        for (int32_t index : node.MeshIndices) {
            ModelMesh& mesh = PoseMesh(model, node, index);
            context.DrawMeshMemo(renderer, mesh, model.Materials, tint, tintSpecular, model.BoneDataFinal, kept);
        }
        return 0;
    });
}

// DrawPass of a model whose root node holds its one mesh and no children, with the caller's memo: without the walk.
void DrawMemoPass(RenderContext& context, Renderer& renderer, RFModel& model, const Root::Matrix4x4& world,
    const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, MeshDrawMemo& memo)
{
    ModelNode& node = model.RootNode;
    // Multiplied again rather than kept: the product costs about what comparing both of its inputs with copies did,
    // and the copies were lines of their own in every hologram.
    renderer.Set_MatrixWorld(Root::Matrix4x4::Multiply(node.TransformationGlobal, world));
    ModelMesh& mesh = PoseMesh(model, node, node.MeshIndices.front());
    context.DrawMeshMemo(renderer, mesh, model.Materials, tint, tintSpecular, model.BoneDataFinal, &memo);
}

template <class Value, class Key> Value Sample(const QEN::Array<Key>& keys, double time, const Value& fallback)
{
    if (keys.empty())
        return fallback;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].Time < time)
            continue;
        if (keys[k].Time == time || k == 0)
            return keys[k].Value;
        const Key& previous = keys[k - 1];
        const double f = (time - previous.Time) / (keys[k].Time - previous.Time);
        if constexpr (std::is_same_v<Value, Root::Vector3>)
            return Root::Vector3::Lerp(previous.Value, keys[k].Value, f);
        else
            return Root::Vector4::Slerp(previous.Value, keys[k].Value, f);
    }
    return keys.back().Value;
}

// fmod's answer without its loop over the bits of the quotient, for a time at or past zero whose quotient is small
// enough that its division is off by at most one: the remainder of the right whole quotient is fmod's answer, which
// is always a double, so the fused product and difference give it with a rounding that changes nothing; a wrong
// quotient gives a difference outside [0, duration) and the next one is tried.
double Remainder(double time, double duration)
{
    constexpr double kSmallQuotient = 1125899906842624.0; // 2^50
    const double ratio = time / duration;
    if (!(time >= 0.0) || !std::isfinite(duration) || !(ratio < kSmallQuotient))
        return std::fmod(time, duration);
    const auto whole = double(int64_t(ratio));
    for (const double quotient : { whole, whole - 1.0, whole + 1.0 }) {
        const double rest = std::fma(-quotient, duration, time);
        if (rest >= 0.0 && rest < duration)
            return rest;
    }
    return std::fmod(time, duration);
}

} // namespace

double ApplyRepeatingMethod(int32_t method, double time, double duration)
{
    if (!(duration > 0.0))
        return time;
    // Inside the first cycle every method gives the time as it is (fmod's answer for it is exact).
    if (time >= 0.0 && time < duration)
        return time;
    switch (method) {
    case Loop:
        return Remainder(time, duration);
    case Once:
        return time > duration ? duration : time;
    case Oscillate: {
        const double r = Remainder(time, 2.0 * duration);
        return r < duration ? r : 2.0 * duration - r;
    }
    default:
        return time;
    }
}

Root::Vector3 SampleModelKeys(
    const QEN::Array<ModelNodeAnimationKeyVector3>& keys, double time, const Root::Vector3& fallback)
{
    return Sample(keys, time, fallback);
}

Root::Vector4 SampleModelKeys(
    const QEN::Array<ModelNodeAnimationKeyVector4>& keys, double time, const Root::Vector4& fallback)
{
    return Sample(keys, time, fallback);
}

void DrawMeshModel(RenderContext& context, Renderer& renderer, RFModel& model, int32_t animation, double time,
    double speed, int32_t repeat, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular, MeshDrawMemo* memo)
{
    const Root::Matrix4x4 world = renderer.Get_MatrixWorld();
    DrawMeshModelUnder(context, renderer, model, world, animation, time, speed, repeat, tint, tintSpecular, memo);
    if (!memo)
        renderer.Set_MatrixWorld(world);
}

void DrawMeshModelUnder(RenderContext& context, Renderer& renderer, RFModel& model, const Root::Matrix4x4& world,
    int32_t animation, double time, double speed, int32_t repeat, const Root::ColorHDR& tint,
    const Root::ColorHDR& tintSpecular, MeshDrawMemo* memo)
{
    const double scaled = time * speed;
    // The table follows the tree, which scripts may have replaced since the last draw.
    model.RebuildBoneNodes();
    // The memo holds one node's one mesh.
    if (memo && (model.RootNode.MeshIndices.size() != 1 || !model.RootNode.Nodes.empty()))
        memo = nullptr;
    if (animation >= 0 && size_t(animation) < model.Animations.size()) {
        const ModelAnimation& clip = model.Animations[size_t(animation)];
        const double t = ApplyRepeatingMethod(repeat, clip.Frequency * scaled, clip.Duration);
        ComputePass(model.RootNode, Root::Matrix4x4(), animation, t);
        DrawPass(context, renderer, model, model.RootNode, world, tint, tintSpecular, memo);
        model.Primed = false;
    } else {
        if (!model.Primed) {
            ComputePass(model.RootNode, Root::Matrix4x4(), animation, scaled);
            model.Primed = true;
        }
        if (memo)
            DrawMemoPass(context, renderer, model, world, tint, tintSpecular, *memo);
        else
            DrawPass(context, renderer, model, model.RootNode, world, tint, tintSpecular, memo);
    }
}

void DrawParticleModel(RenderContext& context, Renderer& renderer, RFModel& model, double time, double speed,
    int32_t repeat, const Root::ColorHDR& tint)
{
    if (renderer.CurrentPhase == Phase::E_ShadowMap)
        return;
    ParticleHost* object
        = gParticleObjectHost && renderer.CurrentDrawObject ? gParticleObjectHost(renderer.CurrentDrawObject) : nullptr;
    ParticleHost* scene = object ? object->ParticleScene() : nullptr;
    const Root::Matrix4x4 world = renderer.Get_MatrixWorld();
    if (renderer.CurrentPhase == Phase::E_HitTest) {
        if (scene && !scene->ParticleFrozen())
            return;
        Root::Matrix4x4 box = world;
        box.M11 = 1.0f, box.M22 = 1.0f, box.M33 = 1.0f;
        renderer.Set_MatrixWorld(box);
        const Root::Color color = renderer.CurrentHitTestColor;
        context.Func_Draw3DBox(Root::Vector3(0.0f, 0.0f, 0.0f), Root::Vector3(8.0f, 8.0f, 8.0f),
            Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f), color, color);
        renderer.Set_MatrixWorld(world);
        return;
    }
    std::shared_ptr<ParticleEffects::Manager>* slot = nullptr;
    if (object && scene) {
        slot = &scene->ParticleManager();
    } else if (ParticleHost* view
        = gParticleViewHost && renderer.CurrentView ? gParticleViewHost(renderer.CurrentView) : nullptr) {
        slot = &view->ParticleManager();
        object = view;
    } else if (!object) {
        return;
    }
    // A negative track plays nothing.
    const int32_t track = renderer.CurrentSpriteTrack;
    if (track < 0)
        return;
    QEN::Array<ParticleEntry>& entries = object->ParticleEntries();
    if (entries.size() <= size_t(track))
        entries.resize(size_t(track) + 1);
    if (!slot)
        return;
    ParticleEntry& entry = entries[size_t(track)];
    ParticleEffects::Handle handle = entry.Handle;
    std::shared_ptr<ParticleEffects::Manager>& manager = *slot;
    if (handle != ParticleEffects::kNoInstance && double(entry.Time) > time) {
        if (manager)
            manager->Stop(handle);
        entry.Handle = handle = ParticleEffects::kNoInstance;
    }
    entry.Time = float(time);
    if (handle == ParticleEffects::kNoInstance) {
        if (!manager)
            manager = ParticleEffects::Current().CreateManager(ParticleEffects::kManagerInstances);
        if (!manager || !model.Effect)
            return;
        entry.Handle = handle = manager->Play(*model.Effect, Root::Vector3(0.0f, 0.0f, 0.0f));
        if (handle == ParticleEffects::kNoInstance)
            return;
        std::function<ParticleHost*()> weakObject = object->ParticleWeak();
        std::function<ParticleHost*()> weakScene = scene ? scene->ParticleWeak() : nullptr;
        manager->SetRemovingCallback(handle, [=] {
            ParticleHost* owner = weakObject ? weakObject() : nullptr;
            ParticleHost* home = weakScene ? weakScene() : nullptr;
            if (!owner || !home || owner->ParticleScene() != home)
                return;
            QEN::Array<ParticleEntry>& list = owner->ParticleEntries();
            if (size_t(track) < list.size() && list[size_t(track)].Handle == handle)
                list[size_t(track)].Handle = repeat == Once ? kParticleEnded : ParticleEffects::kNoInstance;
        });
    } else {
        if (!manager)
            return;
        manager->Show(handle);
    }
    if (handle == ParticleEffects::kNoInstance || handle == kParticleEnded || !manager)
        return;
    const Root::Matrix4x4& m = renderer.Get_MatrixWorld();
    manager->SetMatrix(handle, { m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33, m.M41, m.M42, m.M43 });
    manager->SetAllColor(handle, Root::Color::_New4(tint));
    manager->SetSpeed(handle, float(speed));
}

void RenderContext::Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time,
    double speed, int32_t repeat, const Root::ColorHDR& tint)
{
    Func_DrawModel(model, animation, time, speed, repeat, tint, Root::ColorHDR(0.0f, 0.0f, 0.0f, 1.0f));
}

void RenderContext::Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time,
    double speed, int32_t repeat, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular)
{
    if (!model)
        return;
    QEN::StrongPtr<Root::Model> held = model;
    QEN::StrongPtr<Root::ResourceFormat> format = held->Is_Placeholder()
        ? ResolveFormat(RFModel::sType, held, true)
        : QEN::StrongPtr<Root::ResourceFormat>(held->RefreshedRFModel().lock());
    auto* modelFormat = dynamic_cast<RFModel*>(format.Ptr());
    if (!modelFormat)
        return;
    QEN::StrongPtr<GUI::Renderer> active = GUI::ActiveRenderer;
    auto* renderer = QEN::CheckPointer(QEN::StaticCast<Renderer>(active));
    if (modelFormat->Effect)
        DrawParticleModel(*this, *renderer, *modelFormat, time, speed, repeat, tint);
    else
        DrawMeshModel(*this, *renderer, *modelFormat, animation, time, speed, repeat, tint, tintSpecular);
}

} // namespace OpenGL
