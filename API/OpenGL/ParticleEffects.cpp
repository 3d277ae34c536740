// ParticleEffects: the library without effects, which reads no file and plays nothing.
#include "API/OpenGL/ParticleEffects.h"

namespace OpenGL::ParticleEffects {

namespace {

// Declines every request with false or null and serves as the default in the single library slot
// that Current reads and Install swaps.
class NoEffects final : public Library {
public:
    bool CreateRenderer() override { return false; }
    void ReleaseRenderer() override { }
    std::shared_ptr<Manager> CreateManager(int32_t) override { return nullptr; }
    std::shared_ptr<Effect> Load(FileInterface&, const std::u16string&) override { return nullptr; }
};

std::unique_ptr<Library>& Installed()
{
    // Built on the first call, so other static initializers can use it.
    static std::unique_ptr<Library> s_library = std::make_unique<NoEffects>();
    return s_library;
}

} // namespace

Library& Current()
{
    return *Installed();
}

std::unique_ptr<Library> Install(std::unique_ptr<Library> library)
{
    // Moved out first, because the assignment below would otherwise destroy the library being
    // handed back.
    std::unique_ptr<Library> previous = std::move(Installed());
    Installed() = library ? std::move(library) : std::make_unique<NoEffects>();
    return previous;
}

} // namespace OpenGL::ParticleEffects
