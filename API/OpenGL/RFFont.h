// OpenGL::RFFont: a font drawn from glyph atlases, with characters added on demand.
#pragma once

#include "API/OpenGL/FontGlyph.h"
#include "API/Root/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RFFont : public Root::ResourceFormat {
    QEN_OBJECT(RFFont)

public:
    QEN::Array<FontGlyph> Glyphs;

    static QEN::StrongPtr<RFFont> Func__New();

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // The format operations; the format's own behaviour comes with its import and drawing code.
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    // Puts the characters of the text into the atlas; it comes with the atlas drawing.
    void Func_AddCharacters(const String& characters);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RFFont& other) const;
    bool operator!=(const RFFont& other) const { return !(*this == other); }
    RFFont& operator=(const RFFont& other) = default;

protected:
    RFFont() = default;
    RFFont(const RFFont& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFFont, "class OpenGL::RFFont")
