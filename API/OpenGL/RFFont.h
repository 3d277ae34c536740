// OpenGL::RFFont: a font drawn from glyph atlases, with characters added on demand.
#pragma once

#include "API/OpenGL/FontGlyph.h"
#include "API/Root/resources/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <unordered_set>

namespace Root {
class Font;
}

namespace OpenGL {

class RFFreeTypeFont;

class RFFont : public Root::ResourceFormat {
    QEN_OBJECT(RFFont)

public:
    QEN::Array<FontGlyph> Glyphs;

    static QEN::StrongPtr<RFFont> Func__New();

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // Made from the FreeType format of the same font.
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    // Records where the image atlas of the FreeType format's glyph images put each glyph.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    // Appends the text's characters that the FreeType format lacks to the font's list, and rebuilds both formats
    // and the atlas. Characters the face could not load at the last rebuild are not appended again.
    void Func_AddCharacters(const String& characters);
    // Whether the glyph pages were made before the last shared context went: a page uploaded there kept its pixels
    // only in that context's texture, and a new one would be made of no pixels (a solid box a glyph).
    bool PagesOfGoneContext() const;
    // Makes the glyph pages again from the font's face, as a growth of its characters does.
    void RebuildPages();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RFFont& other) const;
    RFFont& operator=(const RFFont& other) = default;

protected:
    RFFont() = default;
    RFFont(const RFFont& other) = default;

private:
    // Characters appended by AddCharacters that the rebuilt FreeType format still lacks; forgotten by any rebuild
    // that AddCharacters did not start, since another face or size may load them. Not stored.
    std::unordered_set<int32_t> m_unloadable;
    bool m_addingCharacters = false;
    // The count of gone shared contexts when the pages were made. Not stored.
    uint32_t m_context = 0;

    // Expires this format and the font's FreeType format and converts the font again: new glyph images and pages.
    void Rebuild(const QEN::StrongPtr<Root::Font>& font, RFFreeTypeFont& freeType);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFFont, "class OpenGL::RFFont")
