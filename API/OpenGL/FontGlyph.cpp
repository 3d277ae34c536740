// FontGlyph values compare member by member.
#include "API/OpenGL/FontGlyph.h"

#include "API/Root/ObjectArrays.h"

namespace OpenGL {

bool FontGlyph::operator==(const FontGlyph& other) const
{
    return Root::ObjectEquals(Canvas, other.Canvas) && TextureArea == other.TextureArea;
}

} // namespace OpenGL
