// Shader: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/RFShader.h"

namespace OpenGL {

QEN::StrongPtr<Shader> Shader::Func__New()
{
    QEN::StrongPtr<Shader> object = QEN::NewPtr<Shader>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Shader::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    Root::ObjectResource::Serialize(serial);
}

bool Shader::operator==(const Shader& other) const
{
    return Root::ObjectResource::operator==(other)
        && PermutationHitTest.lock().Ptr() == other.PermutationHitTest.lock().Ptr()
        && RFInternal.lock().Ptr() == other.RFInternal.lock().Ptr()
        && RFShader.lock().Ptr() == other.RFShader.lock().Ptr();
}

QEN::StrongPtr<QEN::Abstract> Shader::AbstractClone() const
{
    // The object resource's copy step: the copy owns a clone of the object and of the formats.
    QEN::StrongPtr<Shader> copy = QEN::NewPtr<Shader>(*this);
    copy->MutedObject.reset();
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

QEN::StrongPtr<QEN::Abstract> Shader::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

} // namespace OpenGL
