// OpenGL::FontGlyph: where one character of a glyph-atlas font lies in its image.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class FontGlyph {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    // The image holding the glyph; shared.
    QEN::StrongPtr<Root::Image> Canvas;
    Root::Rect TextureArea;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const FontGlyph& other) const;

    // The canvas is stored with the record, as an image of its own.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::FontGlyph, "class OpenGL::FontGlyph")
