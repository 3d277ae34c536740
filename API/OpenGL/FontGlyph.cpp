// FontGlyph values compare and are stored member by member.
#include "API/OpenGL/FontGlyph.h"

#include "API/OpenGL/OwnedImage.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Serial.h"

namespace OpenGL {

bool FontGlyph::operator==(const FontGlyph& other) const
{
    return Root::ObjectEquals(Canvas, other.Canvas) && TextureArea == other.TextureArea;
}

void FontGlyph::Serialize(QEN::Serial* serial)
{
    SerializeOwnedImage(serial, "Canvas", &Canvas);
    static const Root::Rect none;
    serial->SerializeMember("TextureArea", &TextureArea, &none);
}

} // namespace OpenGL
