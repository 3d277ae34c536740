// OpenGL::RFModel: the model format: meshes, materials, bones, animations and the node tree of a model.
#pragma once

#include "API/OpenGL/ModelAnimation.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Box.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <memory>

namespace GUI {
class RenderContext;
} // namespace GUI

namespace OpenGL {

class RFModel : public Root::ResourceFormat {
    QEN_OBJECT(RFModel)

public:
    QEN::Array<ModelMesh> Meshes;
    QEN::Array<ModelMaterial> Materials;
    QEN::Array<ModelAnimation> Animations;
    QEN::Array<Root::Matrix4x4> BoneDataOffset;
    QEN::Array<Root::Matrix4x4> BoneDataFinal;
    // Per bone: the first node of RootNode, in pre-order, that carries it; derived from the tree, never stored.
    QEN::Array<ModelNode*> BoneNodes;
    ModelNode RootNode;
    // Filled when read while empty.
    Root::Box BoundingBox;
    QEN::StrongPtr<Root::Image> Thumbnail;
    // The node tree's transformations are up to date for drawing without an animation.
    bool Primed = false;
    // The particle effect when the model is one; never shared between two models.
    std::shared_ptr<ParticleEffects::Effect> Effect;

    static QEN::StrongPtr<RFModel> Func__New();

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // Computed from the vertices the node tree places when the stored box has no size.
    const Root::Box& Get_BoundingBox();
    void Set_BoundingBox(const Root::Box& box) { BoundingBox = box; }
    const QEN::StrongPtr<Root::Image>& Get_Thumbnail() const { return Thumbnail; }
    void Set_Thumbnail(const QEN::StrongPtr<Root::Image>& image) { Thumbnail = image; }

    String Get_FileFilters() override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    // Rebuilds BoneNodes, which a stored model does not keep.
    void Func_Initialize() override;

    // BoneNodes from the current tree, by the pre-order rule. Every draw asks: a model without bones whose table is
    // empty already is answered without a call.
    void RebuildBoneNodes()
    {
        if (BoneDataOffset.empty() && BoneDataFinal.empty() && BoneNodes.empty())
            return;
        RebuildBoneTable();
    }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFModel& other) const;
    // A copy refers to its own nodes and never takes over the effect, which it must import again.
    RFModel& operator=(const RFModel& other);

protected:
    RFModel() = default;
    RFModel(const RFModel& other);

private:
    void RebuildBoneTable();
};

// ---- Model drawing helpers (RenderContextModel.cpp) ----

class RenderContext;
class Renderer;
struct MeshDrawMemo;

// The time inside an animation of that duration by the repeat method (Loop 0, Once 1, Oscillate 2).
double ApplyRepeatingMethod(int32_t method, double time, double duration);
// The keys' value at the time: the first key at or after it, interpolated from the key before; the last key after
// the end; the fallback without keys.
Root::Vector3 SampleModelKeys(
    const QEN::Array<ModelNodeAnimationKeyVector3>& keys, double time, const Root::Vector3& fallback);
Root::Vector4 SampleModelKeys(
    const QEN::Array<ModelNodeAnimationKeyVector4>& keys, double time, const Root::Vector4& fallback);
// The mesh-model steps: compute pass (skipped for an unanimated model that is Primed), bone matrices and meshes. A
// caller that draws the model again and again may give a memo of its own, used while the model has one mesh node
// with one mesh; such a caller puts its own world matrix back afterwards, the draw leaves the mesh node's.
void DrawMeshModel(RenderContext& context, Renderer& renderer, RFModel& model, int32_t animation, double time,
    double speed, int32_t repeat, const Root::ColorHDR& tint, const Root::ColorHDR& tintSpecular,
    MeshDrawMemo* memo = nullptr);

// The import canvas's render context, made by the first import outside rendering; null before.
QEN::StrongPtr<GUI::RenderContext> ImportRenderContext();

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFModel, "class OpenGL::RFModel")
