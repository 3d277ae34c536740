// GUI::ImageAtlasItem: one image of an atlas, cut into sections column by column.
#pragma once

#include "API/GUI/ImageAtlasItemSection.h"
#include "API/Root/values/Vector2.h"
#include "Base/Array.h"

namespace GUI {

struct ImageAtlasItem {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // Index = column * rows + row.
    QEN::Array<ImageAtlasItemSection> Sections;
    // The source image's size in pixels.
    Root::Vector2 Size { 0.0f, 0.0f };

    void Serialize(QEN::Serial* serial);

    bool operator==(const ImageAtlasItem& other) const { return Sections == other.Sections && Size == other.Size; }
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::ImageAtlasItem, "struct GUI::ImageAtlasItem")
