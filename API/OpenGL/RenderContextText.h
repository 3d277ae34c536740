// Text drawn twice from one layout: a label's shadow and its text share the glyph look-ups, the line breaks and the
// atlas pages, and differ only in place and colours.
#pragma once

#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>

namespace Root {
class Font;
}

namespace OpenGL {

class RenderContext;

// Names the layout of the last text drawn by DrawTextKept while no other text has been laid out since; the layout's
// handles (font formats, atlas pages) go when it goes.
class KeptText {
public:
    KeptText() = default;
    ~KeptText();
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

private:
    friend void DrawTextKept(RenderContext&, const String&, const Root::Rect&, const Root::ColorHDR&,
        const Root::ColorHDR&, const QEN::StrongPtr<Root::Font>&, float, float, KeptText&);
    friend bool DrawKeptText(
        RenderContext&, const KeptText&, const Root::Rect&, const Root::ColorHDR&, const Root::ColorHDR&);
    uint64_t m_layout = 0;
};

// RenderContext::Func_DrawTextEx with the built-in shader, keeping the layout.
void DrawTextKept(RenderContext& context, const String& text, const Root::Rect& area, const Root::ColorHDR& topColor,
    const Root::ColorHDR& bottomColor, const QEN::StrongPtr<Root::Font>& font, float lineSpacing,
    float characterSpacing, KeptText& kept);
// The kept text again from the area's top-left corner, in other colours, as Func_DrawTextEx would draw it; false
// (nothing drawn) when the layout is no longer kept or the context's text scaling has changed.
bool DrawKeptText(RenderContext& context, const KeptText& kept, const Root::Rect& area, const Root::ColorHDR& topColor,
    const Root::ColorHDR& bottomColor);

} // namespace OpenGL
