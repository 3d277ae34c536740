// Game::ResourceHologramParametersMetadata: the parameter set a hologram model was built for, kept as the model's
// metadata so that an equal set finds the model again.
#pragma once

#include "API/Game/sprites/HologramParameters.h"
#include "Base/Abstract.h"

namespace Game {

class ResourceHologramParametersMetadata : public QEN::Abstract {
    QEN_OBJECT(ResourceHologramParametersMetadata)

public:
    static QEN::StrongPtr<ResourceHologramParametersMetadata> Func__New();
    ~ResourceHologramParametersMetadata() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const ResourceHologramParametersMetadata& other) const
    {
        return Parameters == other.Parameters && MatchEntries(other);
    }
    ResourceHologramParametersMetadata& operator=(const ResourceHologramParametersMetadata& other) = default;

    HologramParameters Parameters;
    // Whether a parameter set asked for the model since the cache was last trimmed; not part of the value.
    bool AskedFor = true;

protected:
    ResourceHologramParametersMetadata() = default;
    ResourceHologramParametersMetadata(const ResourceHologramParametersMetadata& other) = default;
};

} // namespace Game
