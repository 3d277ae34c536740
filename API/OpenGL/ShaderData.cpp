// ShaderData: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/ShaderData.h"

namespace OpenGL {

QEN::StrongPtr<ShaderData> ShaderData::Func__New()
{
    QEN::StrongPtr<ShaderData> object = QEN::NewPtr<ShaderData>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void ShaderData::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::Instance::Serialize(serial);
}

bool ShaderData::operator==(const ShaderData& other) const
{
    return Root::Instance::operator==(other);
}

} // namespace OpenGL
