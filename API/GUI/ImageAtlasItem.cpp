// The stored form of atlas items and sections.
#include "API/GUI/ImageAtlasItem.h"

#include "Base/Serial.h"

namespace GUI {

// Passes the members of a section, and below those of an atlas item, to the serializer one after
// another under their own names. The plain values go with a default; the -1 for the canvas equals
// the not-placed value a section starts with.
void ImageAtlasItemSection::Serialize(QEN::Serial* serial)
{
    const Root::RectInt noPixels;
    const Root::Rect noArea(0.0f, 0.0f, 0.0f, 0.0f);
    serial->Serialize("CanvasIndex", &CanvasIndex, -1);
    serial->SerializeMember("ImageRect", &ImageRect, &noPixels);
    serial->SerializeMember("TextureRect", &TextureRect, &noArea);
    serial->SerializeMember("SourceTextureRect", &SourceTextureRect, &noArea);
    serial->SerializeMember("SourceImageRect", &SourceImageRect, &noPixels);
}

void ImageAtlasItem::Serialize(QEN::Serial* serial)
{
    const Root::Vector2 noSize(0.0f, 0.0f);
    serial->SerializeConnection("Sections", &Sections);
    serial->SerializeMember("Size", &Size, &noSize);
}

} // namespace GUI
