// EffectBackgroundTexture: allocation, the framebuffer copy between the layers of a particle pass, and deletion.
#include "API/OpenGL/EffectBackgroundTexture.h"

#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/ParticleEffects.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

namespace OpenGL {

namespace {

// Keeps one GL texture as the target of a framebuffer copy. The constructor makes its storage,
// CopyToBackground refills it and passes its name to the renderer, and the destructor deletes it.
// A Texture of 0 means there is none, and the latter two then do nothing. Each GL call on the
// texture runs between the two guards, which both get the call's text.
template <class Call> void Guarded(const char* callText, Call&& call)
{
    GLGuardBefore(callText);
    call();
    GLGuardAfter(callText);
}

} // namespace

EffectBackgroundTexture::EffectBackgroundTexture(int32_t width, int32_t height)
    : Width(width)
    , Height(height)
{
    // Stays 0 if the query writes nothing, and then every size is refused below.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width < 1 || height < 1 || width > largest || height > largest)
        return;
    GLuint name = 0;
    Guarded(": glGenTextures(1, &m_Texture)", [&] { glGenTextures(1, &name); });
    Texture = name;
    Guarded(": glBindTexture(GL_TEXTURE_2D, m_Texture)", [&] { glBindTexture(GL_TEXTURE_2D, name); });
    Guarded(": glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)",
        [&] { glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); });
    // Leaves the unit with no 2-D texture bound; the earlier binding is not restored.
    Guarded(": glBindTexture(GL_TEXTURE_2D, 0)", [&] { glBindTexture(GL_TEXTURE_2D, 0); });
}

EffectBackgroundTexture::~EffectBackgroundTexture()
{
    if (Texture == 0 || !Platform::GLIsCurrent())
        return;
    const GLuint name = Texture;
    Guarded(": glDeleteTextures(1, &m_Texture)", [&] { glDeleteTextures(1, &name); });
}

bool EffectBackgroundTexture::CopyToBackground(ParticleEffects::EffectRenderer& renderer)
{
    if (Texture == 0)
        return false;
    const GLuint name = Texture;
    Guarded(": glBindTexture(GL_TEXTURE_2D, m_Texture)", [&] { glBindTexture(GL_TEXTURE_2D, name); });
    // Reads from the lower left corner of the current read framebuffer; texels whose source lies
    // outside it are undefined.
    Guarded(": glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_Width, m_Height)",
        [&] { glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Width, Height); });
    Guarded(": glBindTexture(GL_TEXTURE_2D, 0)", [&] { glBindTexture(GL_TEXTURE_2D, 0); });
    renderer.SetBackground(Texture, false);
    return true;
}

} // namespace OpenGL
