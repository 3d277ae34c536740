// FreeTypeFontGlyph values compare member by member.
#include "API/OpenGL/FreeTypeFontGlyph.h"

namespace OpenGL {

bool FreeTypeFontGlyph::operator==(const FreeTypeFontGlyph& other) const
{
    return Character == other.Character && PaintArea == other.PaintArea && Advance == other.Advance;
}

} // namespace OpenGL
