// Surface: creation, copy and equality; the behaviour comes with the renderer and resource code.
#include "API/OpenGL/Surface.h"

namespace OpenGL {

QEN::StrongPtr<Surface> Surface::Func__New()
{
    QEN::StrongPtr<Surface> object = QEN::NewPtr<Surface>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Surface::Serialize(QEN::Serial* serial)
{
    // The stored fields come with the class's own behaviour; the base part is stored already.
    QEN::Abstract::Serialize(serial);
}

bool Surface::operator==(const Surface& other) const
{
    return Framebuffer == other.Framebuffer && RenderbufferColor == other.RenderbufferColor
        && RenderbufferDepth == other.RenderbufferDepth && Width == other.Width && Height == other.Height
        && RFTexture.lock().Ptr() == other.RFTexture.lock().Ptr() && MatchEntries(other);
}

QEN::StrongPtr<Surface> Surface::Func__New2(int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image)
{
    QEN::StrongPtr<Surface> object = QEN::NewPtr<Surface>();
    QEN::CheckPointer(object)->Constructor(width, height, image);
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Surface::Constructor(int32_t width, int32_t height, const QEN::StrongPtr<Root::Image>&)
{
    Width = width;
    Height = height;
}

} // namespace OpenGL
