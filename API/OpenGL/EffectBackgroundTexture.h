// OpenGL::EffectBackgroundTexture: a render window's copy of its framebuffer, taken between the back and the front
// layer of a particle pass, which the front layer's distortion effects sample.
#pragma once

#include <cstdint>

namespace OpenGL {

namespace ParticleEffects {
class EffectRenderer;
} // namespace ParticleEffects

class EffectBackgroundTexture {
public:
    // Allocates an RGBA texture of the size, without content; Texture stays 0 when OpenGL cannot hold that size.
    EffectBackgroundTexture(int32_t width, int32_t height);
    // Deletes the texture while a GL context is current (otherwise it went with its context).
    ~EffectBackgroundTexture();
    EffectBackgroundTexture(const EffectBackgroundTexture&) = delete;
    EffectBackgroundTexture& operator=(const EffectBackgroundTexture&) = delete;

    // The framebuffer's rectangle (0, 0, Width, Height) into the texture's level 0, then the texture to the renderer;
    // false when there is no texture to copy into.
    bool CopyToBackground(ParticleEffects::EffectRenderer& renderer);

    uint32_t Texture = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

} // namespace OpenGL
