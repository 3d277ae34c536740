// Text drawn twice from one layout: a label's shadow and its text share the glyph look-ups, the line breaks and the
// atlas pages, and differ only in place and colours.
#pragma once

#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class Font;
class ResourceFormat;
} // namespace Root

namespace GUI {
class RFImageAtlas;
}

namespace OpenGL {

class RenderContext;
class RFFont;
class RFFreeTypeFont;

// The formats a text's font is drawn from while the text draws: its glyph atlas, its FreeType metrics and the atlas
// of the metrics' glyph images, whose pages the glyphs are drawn from. Each is borrowed from the font while it is a
// success there, and held only when a look-up had to convert the font.
class TextFont {
public:
    TextFont();
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // False when there is no font or it has no glyph atlas; a font with an atlas but no FreeType format is a stop. A
    // null font is the default one.
    bool Open(const QEN::StrongPtr<Root::Font>& font);
    // The first half of Open as a label draws: the FreeType format and its glyph images' atlas, whose pages the label
    // filters (also when the glyph atlas cannot be had). OpenAtlas is the second half. The font's handle is the
    // caller's, which keeps it while the formats are used.
    void OpenPages(const QEN::StrongPtr<Root::Font>& font);
    // The glyph atlas of an open font, looked for once: false when there is none.
    bool OpenAtlas();
    // Open once more with the font held, as a draw of its own would.
    bool OpenAgain() { return Open(QEN::StrongPtr<Root::Font>(*m_handle)); }

    // Every character of the text that the font lacks is added at once, with one rebuild; one that the face cannot
    // load stays missing and takes no room.
    void AddMissing(const String& text);

    bool IsOpen() const { return m_atlas != nullptr; }
    const Root::Font& Font() const { return *m_font; }
    RFFont& Atlas() const { return *m_atlas; }
    RFFreeTypeFont& FreeType() const { return *m_freeType; }
    // The FreeType format and the atlas of its glyph images, when there are (null otherwise).
    RFFreeTypeFont* FreeTypeIfAny() const { return m_freeType; }
    GUI::RFImageAtlas* Pages()
    {
        if (!m_pagesFound)
            FindPages();
        return m_pages;
    }

private:
    bool Hold(const QEN::StrongPtr<Root::Font>& font, bool borrowed);
    // A font whose glyph pages were uploaded under a shared context that has gone has them made again first.
    void RenewGoneContextPages();
    void FindAtlas();
    void FindFreeType();
    void FindPages();

    // The font's handle: the caller's or the held one (a placeholder is held, its look-up replaces the handle).
    QEN::StrongPtr<Root::Font> m_heldFont;
    const QEN::StrongPtr<Root::Font>* m_handle = &m_heldFont;
    Root::Font* m_font = nullptr;
    // Null while the format is borrowed.
    QEN::StrongPtr<Root::ResourceFormat> m_atlasHolder;
    QEN::StrongPtr<Root::ResourceFormat> m_freeTypeHolder;
    QEN::StrongPtr<Root::ResourceFormat> m_pagesHolder;
    RFFont* m_atlas = nullptr;
    RFFreeTypeFont* m_freeType = nullptr;
    GUI::RFImageAtlas* m_pages = nullptr;
    // The pages are found when first asked for: a text that is only measured does not make their atlas.
    bool m_pagesFound = false;
    bool m_atlasTried = false;
};

// A label's shadow and text from one layout, as RenderContext::Func_DrawTextEx with the built-in shader draws each
// in the colours that are these bytes over 255 (which give the bytes back): the shadow in its colour from its area
// without depth writes, then the text from its area with them; depth writes are on afterwards. The font's formats are
// the ones the label opened.
void DrawShadowedText(RenderContext& context, const String& text, const Root::Rect& shadowArea,
    const Root::Color& shadowColor, const Root::Rect& area, const Root::Color& topColor, const Root::Color& bottomColor,
    TextFont& fonts, float lineSpacing, float characterSpacing);

} // namespace OpenGL
