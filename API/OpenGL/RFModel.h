// OpenGL::RFModel: the model format: meshes, materials, bones, animations and the node tree of a model.
#pragma once

#include "API/OpenGL/ModelAnimation.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/Box.h"
#include "API/Root/Image.h"
#include "API/Root/Matrix4x4.h"
#include "API/Root/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RFModel : public Root::ResourceFormat {
    QEN_OBJECT(RFModel)

public:
    QEN::Array<ModelMesh> Meshes;
    QEN::Array<ModelMaterial> Materials;
    QEN::Array<ModelAnimation> Animations;
    QEN::Array<Root::Matrix4x4> BoneDataOffset;
    QEN::Array<Root::Matrix4x4> BoneDataFinal;
    ModelNode RootNode;
    // Filled when read while empty.
    Root::Box BoundingBox;
    QEN::StrongPtr<Root::Image> Thumbnail;
    // The node tree's transformations are up to date for drawing without an animation.
    bool Primed = false;

    static QEN::StrongPtr<RFModel> Func__New();

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // The format operations; the format's own behaviour comes with its import and drawing code.
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RFModel& other) const;
    bool operator!=(const RFModel& other) const { return !(*this == other); }
    RFModel& operator=(const RFModel& other) = default;

protected:
    RFModel() = default;
    RFModel(const RFModel& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFModel, "class OpenGL::RFModel")
