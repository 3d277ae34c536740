// OpenGL::ModelMaterial: the shader, uniforms, textures and colours a mesh is drawn with.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/variant/MapSymbolVariant.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {
class Shader;
} // namespace OpenGL

namespace OpenGL {

class ModelMaterial {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    // Not owned.
    QEN::WeakPtr<OpenGL::Shader> Shader;
    Root::MapSymbolVariant Uniforms;
    // Shared with whoever else holds them.
    QEN::StrongPtr<Root::Image> TextureDiffuse;
    Root::Vector2 TextureDiffuseOffset;
    Root::Vector2 TextureDiffuseScale { 1.0f, 1.0f };
    QEN::StrongPtr<Root::Image> TextureNormal;
    Root::ColorHDR Ambient { 1.0f, 1.0f, 1.0f, 1.0f };
    Root::ColorHDR Diffuse { 1.0f, 1.0f, 1.0f, 1.0f };
    Root::ColorHDR Specular { 0.0f, 0.0f, 0.0f, 1.0f };
    Root::ColorHDR Emissive { 0.0f, 0.0f, 0.0f, 1.0f };
    float Power = 0.0f;

    // Back to no shader, no textures and the default scale, colours and power; the uniforms and the offset stay.
    void Constructor();

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelMaterial& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelMaterial, "class OpenGL::ModelMaterial")
