// RFFreeTypeFont: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/Root/ObjectArrays.h"

namespace OpenGL {

QEN::StrongPtr<RFFreeTypeFont> RFFreeTypeFont::Func__New()
{
    QEN::StrongPtr<RFFreeTypeFont> object = QEN::NewPtr<RFFreeTypeFont>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFFreeTypeFont::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::ResourceFormat::Serialize(serial);
}

bool RFFreeTypeFont::operator==(const RFFreeTypeFont& other) const
{
    return Root::ResourceFormat::operator==(other) && Glyphs == other.Glyphs
        && Root::ObjectEquals(GlyphImages, other.GlyphImages);
}

bool RFFreeTypeFont::Func_CanImport(const TypeHandle&)
{
    return false;
}

bool RFFreeTypeFont::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFFreeTypeFont::Func_Import(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

int32_t RFFreeTypeFont::Func_Export(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

} // namespace OpenGL
