// GUI::ImageAtlasItemSection: where one piece of an atlas image lies, on its canvas and in its source image.
#pragma once

#include "API/Root/values/Rect.h"
#include "API/Root/values/RectInt.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace GUI {

struct ImageAtlasItemSection {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // -1 while the section is not placed.
    int32_t CanvasIndex = -1;
    // On the canvas, without the padding around it.
    Root::RectInt ImageRect;
    // ImageRect in unit coordinates of the canvas.
    Root::Rect TextureRect;
    // The part of the source image, in its unit coordinates and in its pixels.
    Root::Rect SourceTextureRect;
    Root::RectInt SourceImageRect;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ImageAtlasItemSection& other) const
    {
        return CanvasIndex == other.CanvasIndex && ImageRect == other.ImageRect && TextureRect == other.TextureRect
            && SourceTextureRect == other.SourceTextureRect && SourceImageRect == other.SourceImageRect;
    }
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::ImageAtlasItemSection, "struct GUI::ImageAtlasItemSection")
