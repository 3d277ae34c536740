// OpenGL::RFShader: a linked GLSL program with its reflected attributes and uniforms.
#pragma once

#include "API/OpenGL/ShaderVariable.h"
#include "API/Root/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RFShader : public Root::ResourceFormat {
    QEN_OBJECT(RFShader)

public:
    int32_t Handle = 0;
    QEN::Array<ShaderVariable> Attributes;
    QEN::Array<ShaderVariable> Uniforms;
    // Locations in the linked program; -1: the program has none.
    int32_t AttributePosition = -1;
    int32_t AttributeUV0 = -1;
    int32_t AttributeUV1 = -1;
    int32_t AttributeColor = -1;
    int32_t AttributeSpecular = -1;
    int32_t AttributeNormal = -1;
    int32_t AttributeTangent = -1;
    int32_t AttributeBitangent = -1;
    int32_t AttributeBoneID = -1;
    int32_t AttributeBoneWeight = -1;
    int32_t UniformTextureDiffuse = -1;
    int32_t UniformTextureNormal = -1;
    int32_t UniformMatrixMVP = -1;
    int32_t UniformMatrixMV = -1;
    int32_t UniformMatrixNMV = -1;
    int32_t UniformMatrixM = -1;
    int32_t UniformMatrixNV = -1;
    int32_t UniformUV0Offset = -1;
    int32_t UniformUV0Scale = -1;
    int32_t UniformHitColor = -1;
    int32_t UniformTintColor = -1;
    int32_t UniformTintSpecular = -1;
    int32_t UniformAmbient = -1;
    int32_t UniformMaterialAmbient = -1;
    int32_t UniformMaterialDiffuse = -1;
    int32_t UniformMaterialSpecular = -1;
    int32_t UniformMaterialEmissive = -1;
    int32_t UniformMaterialShininess = -1;
    int32_t UniformBones = -1;

    static QEN::StrongPtr<RFShader> Func__New();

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

    bool operator==(const RFShader& other) const;
    bool operator!=(const RFShader& other) const { return !(*this == other); }
    RFShader& operator=(const RFShader& other) = default;

protected:
    RFShader() = default;
    RFShader(const RFShader& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFShader, "class OpenGL::RFShader")
