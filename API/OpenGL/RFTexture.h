// OpenGL::RFTexture: an image uploaded as an OpenGL texture.
#pragma once

#include "API/Root/Rect.h"
#include "API/Root/ResourceFormat.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RFTexture : public Root::ResourceFormat {
    QEN_OBJECT(RFTexture)

public:
    // The OpenGL texture name; 0: none.
    int32_t Handle = 0;
    uint32_t FilteringMag = 0;
    uint32_t FilteringMin = 0;
    uint32_t LastFilteringMag = 0;
    uint32_t LastFilteringMin = 0;
    uint32_t Format = 0;
    uint32_t Type = 0;
    // The part of the texture that holds the image.
    Root::Rect TextureArea;
    int32_t Width = 0;
    int32_t Height = 0;

    static QEN::StrongPtr<RFTexture> Func__New();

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

    bool operator==(const RFTexture& other) const;
    bool operator!=(const RFTexture& other) const { return !(*this == other); }
    RFTexture& operator=(const RFTexture& other) = default;

protected:
    RFTexture() = default;
    RFTexture(const RFTexture& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFTexture, "class OpenGL::RFTexture")
