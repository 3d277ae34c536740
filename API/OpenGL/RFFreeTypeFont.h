// OpenGL::RFFreeTypeFont: a font rasterized with FreeType into glyph images with their metrics.
#pragma once

#include "API/OpenGL/FreeTypeFontGlyph.h"
#include "API/Root/ImageList.h"
#include "API/Root/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RFFreeTypeFont : public Root::ResourceFormat {
    QEN_OBJECT(RFFreeTypeFont)

public:
    QEN::Array<FreeTypeFontGlyph> Glyphs;
    // Shared.
    QEN::StrongPtr<Root::ImageList> GlyphImages;

    static QEN::StrongPtr<RFFreeTypeFont> Func__New();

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

    bool operator==(const RFFreeTypeFont& other) const;
    bool operator!=(const RFFreeTypeFont& other) const { return !(*this == other); }
    RFFreeTypeFont& operator=(const RFFreeTypeFont& other) = default;

protected:
    RFFreeTypeFont() = default;
    RFFreeTypeFont(const RFFreeTypeFont& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFFreeTypeFont, "class OpenGL::RFFreeTypeFont")
