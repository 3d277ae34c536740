// OpenGL::ParticleHost: what drawing a particle-effect model needs of the game objects, scenes and views it plays
// in. The game module implements it and installs the look-ups from the renderer's current object and view.
#pragma once

#include "API/OpenGL/ParticleEffects.h"
#include "API/Root/values/ColorHDR.h"
#include "Base/Array.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OpenGL {

class RFModel;
class RenderContext;
class Renderer;

// One effect instance per sprite track: its handle (-1 none, -2 a Once effect that ended), the time of the latest
// draw, and a flag the drawing does not use.
struct ParticleEntry {
    ParticleEffects::Handle Handle = ParticleEffects::kNoInstance;
    float Time = 0.0f;
    bool Flag = false;
    bool operator==(const ParticleEntry&) const = default;
};
constexpr ParticleEffects::Handle kParticleEnded = -2;

class ParticleHost {
public:
    virtual ~ParticleHost() = default;
    virtual QEN::Array<ParticleEntry>& ParticleEntries() = 0;
    // The scene the object is in now, or null.
    virtual ParticleHost* ParticleScene() = 0;
    // A frozen scene hit-tests its effects as boxes.
    virtual bool ParticleFrozen() const { return false; }
    // The manager slot of a scene or view.
    virtual std::shared_ptr<ParticleEffects::Manager>& ParticleManager() = 0;
    // Finds this host again while it lives; null after.
    virtual std::function<ParticleHost*()> ParticleWeak() = 0;
};

// The hosts behind the renderer's current draw object and current view; none until the game module installs them.
using ParticleHostLookup = ParticleHost* (*)(void* object);
inline ParticleHostLookup gParticleObjectHost = nullptr;
inline ParticleHostLookup gParticleViewHost = nullptr;

// The particle-model steps of model drawing, for the renderer's current phase, object, view and sprite track.
void DrawParticleModel(RenderContext& context, Renderer& renderer, RFModel& model, double time, double speed,
    int32_t repeat, const Root::ColorHDR& tint);

} // namespace OpenGL
