// FreeTypeFontGlyph values compare and are stored member by member.
#include "API/OpenGL/FreeTypeFontGlyph.h"

#include "Base/Serial.h"

namespace OpenGL {

bool FreeTypeFontGlyph::operator==(const FreeTypeFontGlyph& other) const
{
    return Character == other.Character && PaintArea == other.PaintArea && Advance == other.Advance;
}

void FreeTypeFontGlyph::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Character", &Character, int32_t(0));
    static const Root::Rect none;
    serial->SerializeMember("PaintArea", &PaintArea, &none);
    serial->Serialize("Advance", &Advance, 0.0f);
}

} // namespace OpenGL
