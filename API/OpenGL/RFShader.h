// OpenGL::RFShader: a linked GLSL program with its reflected attributes and uniforms.
#pragma once

#include "API/OpenGL/ShaderVariable.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/variant/MapSymbolInt.h"
#include "API/Root/variant/MapSymbolVariant.h"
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
    // Locations in the linked program (-1: the program has none); 0 until a program is reflected.
    int32_t AttributePosition = 0;
    int32_t AttributeUV0 = 0;
    int32_t AttributeUV1 = 0;
    int32_t AttributeColor = 0;
    int32_t AttributeSpecular = 0;
    int32_t AttributeNormal = 0;
    int32_t AttributeTangent = 0;
    int32_t AttributeBitangent = 0;
    int32_t AttributeBoneID = 0;
    int32_t AttributeBoneWeight = 0;
    int32_t UniformTextureDiffuse = 0;
    int32_t UniformTextureNormal = 0;
    int32_t UniformMatrixMVP = 0;
    int32_t UniformMatrixMV = 0;
    int32_t UniformMatrixNMV = 0;
    int32_t UniformMatrixM = 0;
    int32_t UniformMatrixNV = 0;
    int32_t UniformUV0Offset = 0;
    int32_t UniformUV0Scale = 0;
    int32_t UniformHitColor = 0;
    int32_t UniformTintColor = 0;
    int32_t UniformTintSpecular = 0;
    int32_t UniformAmbient = 0;
    int32_t UniformMaterialAmbient = 0;
    int32_t UniformMaterialDiffuse = 0;
    int32_t UniformMaterialSpecular = 0;
    int32_t UniformMaterialEmissive = 0;
    int32_t UniformMaterialShininess = 0;
    int32_t UniformBones = 0;
    // Set once an Error said that this program lacks a location a mesh draw needs.
    mutable bool MeshLocationReported = false;

    // Interned uniform name (array elements by element name) to its position in Uniforms.
    Root::MapSymbolInt m_UniformMap;

    static QEN::StrongPtr<RFShader> Func__New();
    ~RFShader() override;

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // A program is made only from the internal format of a shader resource, with its permutation's defines.
    String Get_FileFilters() override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    // Deletes the program this format linked, while a GL context exists.
    void Func_Terminate() override;

    // The uniform's position in Uniforms, or -1.
    int32_t UniformIndex(uint32_t symbol) const { return m_UniformMap.Get(symbol); }

    // The head line of text stays first, a "#define" line follows for each true switch, and every value define's
    // name in the rest of the text is replaced by its value.
    static void InjectDefines(const Root::MapSymbolVariant& defines, String& text);
    // Attributes, uniforms (arrays expanded per element), the uniform index and the well-known locations.
    void Reflect(int32_t program);
    static void MapGLType(ShaderVariable& variable, uint32_t glType);

    void Serialize(QEN::Serial* serial) override;
    // A clone holds no program: it is imported again when needed.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFShader& other) const;
    RFShader& operator=(const RFShader& other) = default;

protected:
    RFShader() = default;
    RFShader(const RFShader& other) = default;

private:
    // The program this format linked itself; only that one is ever deleted by it.
    int32_t m_ownedProgram = 0;
    // The context it was linked in, as the count of contexts gone before it.
    uint32_t m_ownedContext = 0;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFShader, "class OpenGL::RFShader")
