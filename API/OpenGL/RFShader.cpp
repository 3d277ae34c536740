// RFShader: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RFShader.h"

namespace OpenGL {

QEN::StrongPtr<RFShader> RFShader::Func__New()
{
    QEN::StrongPtr<RFShader> object = QEN::NewPtr<RFShader>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFShader::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::ResourceFormat::Serialize(serial);
}

bool RFShader::operator==(const RFShader& other) const
{
    return Root::ResourceFormat::operator==(other) && Handle == other.Handle && Attributes == other.Attributes
        && Uniforms == other.Uniforms && AttributePosition == other.AttributePosition
        && AttributeUV0 == other.AttributeUV0 && AttributeUV1 == other.AttributeUV1
        && AttributeColor == other.AttributeColor && AttributeSpecular == other.AttributeSpecular
        && AttributeNormal == other.AttributeNormal && AttributeTangent == other.AttributeTangent
        && AttributeBitangent == other.AttributeBitangent && AttributeBoneID == other.AttributeBoneID
        && AttributeBoneWeight == other.AttributeBoneWeight && UniformTextureDiffuse == other.UniformTextureDiffuse
        && UniformTextureNormal == other.UniformTextureNormal && UniformMatrixMVP == other.UniformMatrixMVP
        && UniformMatrixMV == other.UniformMatrixMV && UniformMatrixNMV == other.UniformMatrixNMV
        && UniformMatrixM == other.UniformMatrixM && UniformMatrixNV == other.UniformMatrixNV
        && UniformUV0Offset == other.UniformUV0Offset && UniformUV0Scale == other.UniformUV0Scale
        && UniformHitColor == other.UniformHitColor && UniformTintColor == other.UniformTintColor
        && UniformTintSpecular == other.UniformTintSpecular && UniformAmbient == other.UniformAmbient
        && UniformMaterialAmbient == other.UniformMaterialAmbient
        && UniformMaterialDiffuse == other.UniformMaterialDiffuse
        && UniformMaterialSpecular == other.UniformMaterialSpecular
        && UniformMaterialEmissive == other.UniformMaterialEmissive
        && UniformMaterialShininess == other.UniformMaterialShininess && UniformBones == other.UniformBones;
}

bool RFShader::Func_CanImport(const TypeHandle&)
{
    return false;
}

bool RFShader::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFShader::Func_Import(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

int32_t RFShader::Func_Export(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

} // namespace OpenGL
