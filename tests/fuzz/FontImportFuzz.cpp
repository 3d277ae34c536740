// The FreeType font import from a package's memory file, then the glyph-atlas font built from it: two size bytes (little-endian), a
// style byte (bold, italics, outline), a count byte and that many bytes of the font's character list, then the font
// file. The size is a signed 16-bit value. A font file FreeType cannot open falls back to the system face, as the player's does.
#include "OpenGLFuzzTree.h"

#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/Root/Font.h"
#include "API/Root/RFMemoryFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    if (size < 4 || size > (1 << 20))
        return 0;
    const size_t characters = std::min<size_t>(data[3] % 33, size - 4);
    QEN::StrongPtr<Root::Font> font = Root::Font::Func__New();
    font->Name = "Packed";
    font->Parameters.Size = int32_t(int16_t(uint16_t(data[0] | data[1] << 8)));
    font->Parameters.Bold = data[2] & 1;
    font->Parameters.Italics = data[2] & 2;
    font->Parameters.Outline = float(data[2] >> 4) / 4.0f;
    font->Characters = QENFuzz::Text(data + 4, characters);
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    files->Files.emplace_back().Stream.Set_Data(QENFuzz::Text(data + 4 + characters, size - 4 - characters));
    QEN::StrongPtr<OpenGL::RFFreeTypeFont> glyphs = OpenGL::RFFreeTypeFont::Func__New();
    font->AddFormat(glyphs);
    if (glyphs->Func_Import(files) != Root::FormatSuccess)
        return 0;
    QEN::StrongPtr<OpenGL::RFFont> atlas = OpenGL::RFFont::Func__New();
    font->AddFormat(atlas);
    atlas->Func_Import(glyphs);
    QENFuzz::UseOpenGLObject(font, QENFuzz::StoreAgain::XmlAndBinary);
    return 0;
}
