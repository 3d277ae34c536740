// RFFont: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RFFont.h"

namespace OpenGL {

QEN::StrongPtr<RFFont> RFFont::Func__New()
{
    QEN::StrongPtr<RFFont> object = QEN::NewPtr<RFFont>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFFont::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::ResourceFormat::Serialize(serial);
}

bool RFFont::operator==(const RFFont& other) const
{
    return Root::ResourceFormat::operator==(other) && Glyphs == other.Glyphs;
}

bool RFFont::Func_CanImport(const TypeHandle&)
{
    return false;
}

bool RFFont::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFFont::Func_Import(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

int32_t RFFont::Func_Export(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

void RFFont::Func_AddCharacters(const String&) { }

} // namespace OpenGL
