// Surface: the framebuffer and renderbuffers made at creation, their deletion by the surface that made them, the
// stored form, copies and equality.
#include "API/OpenGL/Surface.h"

#include "API/GUI/Renderer.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

namespace OpenGL {

namespace {

// A guarded GL call: queued errors are warnings naming the call, its own error is an Error.
template <class Call> void SurfaceGuarded(const char* callText, Call&& call)
{
    GLGuardBefore(callText);
    call();
    GLGuardAfter(callText);
}

// GL objects are deleted only while a context exists: the active renderer holds a window, and that context is
// current.
bool SurfaceContextExists()
{
    // The cast gives null both when no renderer is active and when the active one is of another
    // kind, so either case counts as no context.
    auto* renderer = dynamic_cast<Renderer*>(GUI::ActiveRenderer.Ptr());
    return renderer && !renderer->RendererWindows.empty() && Platform::GLIsCurrent();
}

// The image's texture format; a placeholder is looked up by its URI first and gives none while unresolved.
QEN::StrongPtr<RFTexture> TextureOfImage(QEN::StrongPtr<Root::Image>& image)
{
    if (image->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::ResourceFormat> format = ResolveFormat(RFTexture::sType, image, true);
        // A format of another class gives null here, just as an unresolved one does, so the caller
        // sees a texture format or nothing.
        return format && dynamic_cast<RFTexture*>(format.Ptr()) ? QEN::StaticCast<RFTexture>(format) : nullptr;
    }
    QEN::StrongPtr<Root::ResourceFormat> format = image->Get_RFTexture().lock();
    return format && dynamic_cast<RFTexture*>(format.Ptr()) ? QEN::StaticCast<RFTexture>(format) : nullptr;
}

} // namespace

QEN::StrongPtr<Surface> Surface::Func__New()
{
    // This path makes no GL objects: the names stay 0 and destruction has nothing to delete.
    QEN::StrongPtr<Surface> object = QEN::NewPtr<Surface>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

QEN::StrongPtr<Surface> Surface::Func__New2(int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image)
{
    QEN::StrongPtr<Surface> object = QEN::NewPtr<Surface>();
    QEN::CheckPointer(object)->Constructor(width, height, image);
    QEN::CheckPointer(object)->PostInit();
    return object;
}

// Builds the framebuffer in one pass: save the bindings, attach colour or a depth texture, add a
// depth renderbuffer where needed, check completeness, restore the bindings. GL calls here act on
// whatever is bound, so the order of the steps matters.
void Surface::Constructor(int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image)
{
    // Without a context only the requested size is recorded, even when an image is given. No name
    // is made, so m_owned stays empty and the destructor does nothing.
    if (!Platform::GLIsCurrent()) {
        QEN::LogError("No current OpenGL context.");
        Width = width;
        Height = height;
        return;
    }
    GLint oldFramebuffer = 0;
    GLint oldRenderbuffer = 0;
    SurfaceGuarded(": glGetIntegerv(GL_FRAMEBUFFER_BINDING, (GLint*)&oldFramebuffer)",
        [&] { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer); });
    SurfaceGuarded(": glGetIntegerv(GL_RENDERBUFFER_BINDING, (GLint*)&oldRenderbuffer)",
        [&] { glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer); });
    // Framebuffer names mean something only in the context that made them, so the context is kept
    // beside them for DeleteOwnedNames to compare.
    m_owned.context = Platform::GLContextHandle();
    SurfaceGuarded(
        ": glGenFramebuffers(1, (GLuint*)&m_Framebuffer)", [&] { glGenFramebuffers(1, &m_owned.framebuffer); });
    // The public field is a signed copy for show and storage. Deletion goes by m_owned, so
    // changing this field does not change what gets deleted.
    Framebuffer = int32_t(m_owned.framebuffer);
    SurfaceGuarded(": glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer)",
        [&] { glBindFramebuffer(GL_FRAMEBUFFER, m_owned.framebuffer); });

    bool depthTexture = false;
    if (image) {
        QEN::StrongPtr<OpenGL::RFTexture> texture = TextureOfImage(image);
        // The image's size wins over the arguments: asked for 256 by 256 with a 512 by 512 image,
        // the surface reports 512 by 512.
        Width = image->Width;
        Height = image->Height;
        // The member is a weak pointer, so the surface does not keep the texture alive. The
        // texture's handle never enters m_owned either, so deleting the surface leaves the texture
        // in place.
        RFTexture = texture;
        const auto handle = GLuint(QEN::CheckPointer(texture)->Handle);
        const bool depth = texture->Format == uint32_t(Enum_Format::E_DEPTH_COMPONENT)
            || texture->Format == uint32_t(Enum_Format::E_DEPTH_STENCIL);
        if (depth) {
            SurfaceGuarded(": glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, "
                           "rfTexture->Get_Handle(), 0)",
                [&] { glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, handle, 0); });
            // There is no colour attachment in this case. A new framebuffer draws to colour
            // attachment 0 by default, which some GL versions report as incomplete when nothing is
            // attached there.
            SurfaceGuarded(": glDrawBuffers(0, NULL)", [] { glDrawBuffers(0, nullptr); });
            depthTexture = true;
        } else {
            SurfaceGuarded(": glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, "
                           "rfTexture->Get_Handle(), 0)",
                [&] { glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, handle, 0); });
        }
    } else {
        SurfaceGuarded(": glGenRenderbuffers(1, (GLuint*)&m_RenderbufferColor)",
            [&] { glGenRenderbuffers(1, &m_owned.renderbufferColor); });
        RenderbufferColor = int32_t(m_owned.renderbufferColor);
        // Generating only reserves a name; the first bind creates the object. Storage and
        // attachment need that, and so does the glIsRenderbuffer check at deletion.
        SurfaceGuarded(": glBindRenderbuffer(GL_RENDERBUFFER, m_RenderbufferColor)",
            [&] { glBindRenderbuffer(GL_RENDERBUFFER, m_owned.renderbufferColor); });
        SurfaceGuarded(": glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height)",
            [&] { glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height); });
        SurfaceGuarded(
            ": glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_RenderbufferColor)",
            [&] {
                glFramebufferRenderbuffer(
                    GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_owned.renderbufferColor);
            });
        Width = width;
        Height = height;
    }
    // A depth texture already fills the depth attachment. Colour targets, whether texture or
    // renderbuffer, get their depth from a renderbuffer made here.
    if (!depthTexture) {
        const GLenum drawBuffers[] = { GL_COLOR_ATTACHMENT0 };
        SurfaceGuarded(": glDrawBuffers(1, drawBuffers)", [&] { glDrawBuffers(1, drawBuffers); });
        SurfaceGuarded(": glGenRenderbuffers(1, (GLuint*)&m_RenderbufferDepth)",
            [&] { glGenRenderbuffers(1, &m_owned.renderbufferDepth); });
        RenderbufferDepth = int32_t(m_owned.renderbufferDepth);
        // This replaces the colour renderbuffer as the bound one, which does no harm to the colour
        // attachment already recorded in the framebuffer.
        SurfaceGuarded(": glBindRenderbuffer(GL_RENDERBUFFER, m_RenderbufferDepth)",
            [&] { glBindRenderbuffer(GL_RENDERBUFFER, m_owned.renderbufferDepth); });
        // The arguments' size also when the colour texture's image has another one.
        SurfaceGuarded(": glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, Width, Height)",
            [&] { glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height); });
        SurfaceGuarded(
            ": glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_RenderbufferDepth)",
            [&] {
                glFramebufferRenderbuffer(
                    GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_owned.renderbufferDepth);
            });
    }
    // The status is that of the bound framebuffer, so the check has to come after the last
    // attachment and before the old binding returns.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        QEN::FailAssertion("glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE");
    SurfaceGuarded(": glBindFramebuffer(GL_FRAMEBUFFER, oldFramebuffer)",
        [&] { glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFramebuffer)); });
    SurfaceGuarded(": glBindRenderbuffer(GL_RENDERBUFFER, oldRenderbuffer)",
        [&] { glBindRenderbuffer(GL_RENDERBUFFER, GLuint(oldRenderbuffer)); });
}

Surface::~Surface()
{
    DeleteOwnedNames();
}

void Surface::DeleteOwnedNames()
{
    // Names made in a context that has since gone went with it.
    if (!m_owned.framebuffer && !m_owned.renderbufferColor && !m_owned.renderbufferDepth)
        return;
    // In another context the same number could name an unrelated object, so nothing is deleted
    // unless the current context is the one recorded at creation.
    if (!SurfaceContextExists() || Platform::GLContextHandle() != m_owned.context)
        return;
    GLint oldFramebuffer = 0;
    SurfaceGuarded(": glGetIntegerv(GL_FRAMEBUFFER_BINDING, (GLint*)&oldFramebuffer)",
        [&] { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer); });
    // A deleted name cannot be bound again. If framebuffer 5 is both bound and about to be
    // deleted, 0 is restored instead; if 3 was bound, 3 comes back.
    if (GLuint(oldFramebuffer) == m_owned.framebuffer)
        oldFramebuffer = 0;
    // Deleting a renderbuffer detaches it only from the framebuffer bound at that moment, so this
    // one is bound before its renderbuffers go.
    SurfaceGuarded(": glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer)",
        [&] { glBindFramebuffer(GL_FRAMEBUFFER, m_owned.framebuffer); });
    // Zero when the colour came from an image's texture.
    if (m_owned.renderbufferColor) {
        QEN::LogDebug("Deleting color renderbuffer " + std::to_string(m_owned.renderbufferColor));
        if (!glIsRenderbuffer(m_owned.renderbufferColor))
            QEN::FailAssertion("glIsRenderbuffer(m_RenderbufferColor)");
        SurfaceGuarded(": glDeleteRenderbuffers(1, (const GLuint*)&m_RenderbufferColor)",
            [&] { glDeleteRenderbuffers(1, &m_owned.renderbufferColor); });
    }
    // Zero when the image's texture served as the depth attachment.
    if (m_owned.renderbufferDepth) {
        QEN::LogDebug("Deleting depth renderbuffer " + std::to_string(m_owned.renderbufferDepth));
        if (!glIsRenderbuffer(m_owned.renderbufferDepth))
            QEN::FailAssertion("glIsRenderbuffer(m_RenderbufferDepth)");
        SurfaceGuarded(": glDeleteRenderbuffers(1, (const GLuint*)&m_RenderbufferDepth)",
            [&] { glDeleteRenderbuffers(1, &m_owned.renderbufferDepth); });
    }
    // The framebuffer goes last. Deleting the bound one resets the binding to 0, and the call
    // after this block puts the earlier binding back.
    if (m_owned.framebuffer) {
        QEN::LogDebug("Deleting framebuffer " + std::to_string(m_owned.framebuffer));
        if (!glIsFramebuffer(m_owned.framebuffer))
            QEN::FailAssertion("glIsFramebuffer(m_Framebuffer)");
        SurfaceGuarded(": glDeleteFramebuffers(1, (const GLuint*)&m_Framebuffer)",
            [&] { glDeleteFramebuffers(1, &m_owned.framebuffer); });
    }
    SurfaceGuarded(": glBindFramebuffer(GL_FRAMEBUFFER, oldFramebuffer)",
        [&] { glBindFramebuffer(GL_FRAMEBUFFER, GLuint(oldFramebuffer)); });
    // With the record cleared, another call returns at the first test. The public fields keep
    // their numbers.
    m_owned = OwnedNames();
}

// ---- Copies, stored form and equality ----

Surface::Surface(const Surface& other)
    : QEN::Abstract(other)
{
    *this = other;
}

Surface& Surface::operator=(const Surface& other)
{
    if (this == &other)
        return *this;
    // The names made here stay this surface's to delete, whatever names it now shows.
    QEN::Abstract::operator=(other);
    // m_owned is left out on purpose of the copying: if A made framebuffer 7 and B is assigned
    // from A, both show 7 but only A deletes it. Adding m_owned here would delete the name twice.
    Framebuffer = other.Framebuffer;
    RenderbufferColor = other.RenderbufferColor;
    RenderbufferDepth = other.RenderbufferDepth;
    Width = other.Width;
    Height = other.Height;
    RFTexture = other.RFTexture;
    return *this;
}

void Surface::Serialize(QEN::Serial* serial)
{
    // Only the shown numbers and the size are written. Neither the texture link nor m_owned is
    // stored, so a loaded surface deletes nothing.
    serial->SetThis(this);
    serial->Serialize("Framebuffer", &Framebuffer, 0);
    serial->Serialize("RenderbufferColor", &RenderbufferColor, 0);
    serial->Serialize("RenderbufferDepth", &RenderbufferDepth, 0);
    serial->Serialize("Width", &Width, 0);
    serial->Serialize("Height", &Height, 0);
    QEN::Abstract::Serialize(serial);
}

bool Surface::operator==(const Surface& other) const
{
    // Textures compare by identity, not content, and two empty or expired links count as equal.
    // Ownership is ignored, so it never sets a copy apart from the surface it was made from.
    return Framebuffer == other.Framebuffer && RenderbufferColor == other.RenderbufferColor
        && RenderbufferDepth == other.RenderbufferDepth && Width == other.Width && Height == other.Height
        && RFTexture.lock().Ptr() == other.RFTexture.lock().Ptr() && MatchEntries(other);
}

} // namespace OpenGL
