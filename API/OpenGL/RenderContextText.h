// Text drawn twice from one layout: a label's shadow and its text share the glyph look-ups, the line breaks and the
// atlas pages, and differ only in place and colours.
#pragma once

#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class Font;
}

namespace OpenGL {

class RenderContext;

// A label's shadow and text from one layout, as RenderContext::Func_DrawTextEx with the built-in shader draws each
// in the colours that are these bytes over 255 (which give the bytes back): the shadow in its colour from its area
// without depth writes, then the text from its area with them; depth writes are on afterwards.
void DrawShadowedText(RenderContext& context, const String& text, const Root::Rect& shadowArea,
    const Root::Color& shadowColor, const Root::Rect& area, const Root::Color& topColor, const Root::Color& bottomColor,
    const QEN::StrongPtr<Root::Font>& font, float lineSpacing, float characterSpacing);

} // namespace OpenGL
