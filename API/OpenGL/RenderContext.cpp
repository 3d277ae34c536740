// RenderContext: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/RenderContext.h"

namespace OpenGL {

QEN::StrongPtr<RenderContext> RenderContext::Func__New()
{
    QEN::StrongPtr<RenderContext> object = QEN::NewPtr<RenderContext>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RenderContext::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    QEN::Abstract::Serialize(serial);
}

bool RenderContext::operator==(const RenderContext& other) const
{
    return Parent.lock().Ptr() == other.Parent.lock().Ptr() && Translation == other.Translation
        && Scaling == other.Scaling && Rotation == other.Rotation && TextScaling == other.TextScaling
        && MatchEntries(other);
}

} // namespace OpenGL
