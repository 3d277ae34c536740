// OpenGL::FreeTypeFontGlyph: the metrics of one rasterized character of a FreeType font.
#pragma once

#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class FreeTypeFontGlyph {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    int32_t Character = 0;
    Root::Rect PaintArea;
    float Advance = 0.0f;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const FreeTypeFontGlyph& other) const;

    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::FreeTypeFontGlyph, "class OpenGL::FreeTypeFontGlyph")
