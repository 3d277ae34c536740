// The FreeType font import from a package's memory file, and the glyph-atlas font built from it: a size byte (signed),
// a style byte (bit 0 bold, bit 1 italics, bit 2 a size past the glyph bounds if the count byte is 224 or more, bit 3
// the atlas built too, bits 4 to 7 the outline in quarter pixels), a count byte (modulo 33 the length of the font's
// character list, divided by 33 the atlas's page side) and that many bytes of characters, then the font file. A font
// file FreeType cannot open falls back to the system face, as the player's does. The atlas's pages are filled pixel by
// pixel, so only some inputs build them and most runs rasterize.
#include "OpenGLFuzzTree.h"

#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/RFMemoryFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    if (size < 3 || size > (1 << 20))
        return 0;
    const size_t characters = std::min<size_t>(data[2] % 33, size - 3);
    QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
    font->Name = "Packed";
    // Mostly text sizes, so that a run rasterizes many fonts; now and then (one input in sixteen) sizes of 4,096 to
    // 8,128 pixels, where a letter's glyph is past the side bound and a few of them past the bytes bound. Sizes just
    // under the bounds only rasterize tens of megabytes through the same code at a third of a second an input; the
    // atlas's several pages and split glyphs come from its page side instead.
    const bool large = (data[1] & 4) != 0 && data[2] >= 224;
    font->Parameters.Size = large ? (64 + (data[0] & 63)) * 64 : int32_t(int8_t(data[0]));
    font->Parameters.Bold = data[1] & 1;
    font->Parameters.Italics = data[1] & 2;
    font->Parameters.Outline = float(data[1] >> 4) / 4.0f;
    font->Characters = QENFuzz::Text(data + 3, characters);
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    files->Files.emplace_back().Stream.Set_Data(QENFuzz::Text(data + 3 + characters, size - 3 - characters));
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> glyphs = OpenGL::RFFreeTypeFont::Func__New();
    font->AddFormat(glyphs);
    if (glyphs->Func_Import(files) != Root::FormatSuccess)
        return 0;
    if (data[1] & 8) {
        // Pages of 64 to 4,096 pixels a side, or the list's own 2,048 for a short count byte.
        if (const int pages = data[2] / 33; pages > 0 && glyphs->GlyphImages)
            glyphs->GlyphImages->MaximumDimension = 32 << pages;
        QEN::StrongPtr<OpenGL::RFFont> atlas = OpenGL::RFFont::Func__New();
        font->AddFormat(atlas);
        atlas->Func_Import(glyphs);
    }
    // Stored in bytes only: the text form of these classes is the gl_formats target's, and writing it was a third
    // of each input here.
    QENFuzz::UseOpenGLObject(font, QENFuzz::StoreAgain::Binary);
    return 0;
}
