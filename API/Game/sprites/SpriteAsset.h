// Game::SpriteAsset: a named entry of sprite data that points at an image, an animation, a model and a physics shape
// of the same data by position, with the texture replacements of its model.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

#include <cstdint>

namespace Game {

class SpriteAsset : public QEN::Abstract {
    QEN_OBJECT(SpriteAsset)

public:
    static QEN::StrongPtr<SpriteAsset> Func__New();
    ~SpriteAsset() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const SpriteAsset& other) const
    {
        return Name == other.Name && Visible == other.Visible && ImageIndex == other.ImageIndex
            && AnimationIndex == other.AnimationIndex && ModelIndex == other.ModelIndex
            && PhysicsShapeIndex == other.PhysicsShapeIndex
            && ModelTextureImageIndices == other.ModelTextureImageIndices
            && ModelTexturePaths == other.ModelTexturePaths && MatchEntries(other);
    }
    SpriteAsset& operator=(const SpriteAsset& other) = default;

    String Name;
    bool Visible = true;
    int32_t ImageIndex = -1;
    int32_t AnimationIndex = -1;
    int32_t ModelIndex = -1;
    int32_t PhysicsShapeIndex = -1;
    QEN::Array<int32_t> ModelTextureImageIndices;
    // Filled by the model import; not stored.
    QEN::Array<String> ModelTexturePaths;

protected:
    SpriteAsset() = default;
    SpriteAsset(const SpriteAsset& other) = default;
};

} // namespace Game
