// RFTexture: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RFTexture.h"

namespace OpenGL {

QEN::StrongPtr<RFTexture> RFTexture::Func__New()
{
    QEN::StrongPtr<RFTexture> object = QEN::NewPtr<RFTexture>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFTexture::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::ResourceFormat::Serialize(serial);
}

bool RFTexture::operator==(const RFTexture& other) const
{
    return Root::ResourceFormat::operator==(other) && Handle == other.Handle && FilteringMag == other.FilteringMag
        && FilteringMin == other.FilteringMin && LastFilteringMag == other.LastFilteringMag
        && LastFilteringMin == other.LastFilteringMin && Format == other.Format && Type == other.Type
        && TextureArea == other.TextureArea && Width == other.Width && Height == other.Height;
}

bool RFTexture::Func_CanImport(const TypeHandle&)
{
    return false;
}

bool RFTexture::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFTexture::Func_Import(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

int32_t RFTexture::Func_Export(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

} // namespace OpenGL
