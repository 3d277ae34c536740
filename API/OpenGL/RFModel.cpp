// RFModel: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RFModel.h"
#include "API/Root/ObjectArrays.h"

namespace OpenGL {

QEN::StrongPtr<RFModel> RFModel::Func__New()
{
    QEN::StrongPtr<RFModel> object = QEN::NewPtr<RFModel>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

bool RFModel::operator==(const RFModel& other) const
{
    return Root::ResourceFormat::operator==(other) && Meshes == other.Meshes && Materials == other.Materials
        && Animations == other.Animations && BoneDataOffset == other.BoneDataOffset
        && BoneDataFinal == other.BoneDataFinal && RootNode == other.RootNode && BoundingBox == other.BoundingBox
        && Root::ObjectEquals(Thumbnail, other.Thumbnail) && Primed == other.Primed;
}

bool RFModel::Func_CanImport(const TypeHandle&)
{
    return false;
}

bool RFModel::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFModel::Func_Import(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

int32_t RFModel::Func_Export(const FormatHandle&)
{
    return int32_t(Root::Enum_ResourceFormatStatus::E_Failed);
}

} // namespace OpenGL
