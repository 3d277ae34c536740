// Game::SpriteData: the content of a sprite: its image list, animations, models, physics shapes, assets and tiles,
// and the tile grid that tile patches take over.
#pragma once

#include "API/Game/sprites/SpriteAnimation.h"
#include "API/Game/sprites/SpriteAsset.h"
#include "API/Game/sprites/SpriteTile.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/Model.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"

namespace GUI {
class RFImageAtlas;
} // namespace GUI

namespace Game {

class Shape;
class Sprite;

class SpriteData : public Root::Instance {
    QEN_OBJECT(SpriteData)

public:
    static constexpr int32_t kMaxTileCount = 64;
    static constexpr int32_t kLargeTileProduct = 1024;
    static constexpr int32_t kMaxTileProduct = 4096;

    static QEN::StrongPtr<SpriteData> Func__New();
    ~SpriteData() override = default;
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    // Own copies of everything but the physics shapes, which the copy shares.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;

    // Each count 1 to 64 and their product at most 4096; a product from 1024 is stored with a warning. A setter
    // stores only what this accepts and answers whether it did: a refused count leaves all three as they were.
    static bool ValidateTileCounts(int32_t x, int32_t y, int32_t z);
    bool Set_TileCountX(int32_t count);
    bool Set_TileCountY(int32_t count);
    bool Set_TileCountZ(int32_t count);
    // The asset of Assets that shows the object (an image, animation, model or shape of this data), else a new
    // asset with the object's positions, not added.
    QEN::StrongPtr<SpriteAsset> FindOrCreateAsset(const void* object) const;
    // The image atlas of the image list, resolving a placeholder list first; empty without one.
    QEN::StrongPtr<GUI::RFImageAtlas> ImageAtlas();
    // The same without a handle when the list holds a converted atlas already, else null (ImageAtlas then makes or
    // resolves it). The list keeps it while nothing changes its formats: an image's draw changes none.
    const GUI::RFImageAtlas* ReadyImageAtlas() const;

    bool operator==(const SpriteData& other) const;
    SpriteData& operator=(const SpriteData& other) = default;

    QEN::WeakPtr<Sprite> Resource;
    int32_t TileColumns = 4;
    Root::Vector3 TileAxisX;
    Root::Vector3 TileAxisY;
    Root::Vector3 TileAxisZ;
    int32_t TileCountX = 8;
    int32_t TileCountY = 8;
    int32_t TileCountZ = 1;
    Root::Vector4 DefaultSpriteOrientation { 0, 0, 0.70710683f, 0.70710683f };
    Root::Vector4 DefaultTrackOrientation { 0, 0, 0.70710683f, 0.70710683f };
    QEN::StrongPtr<Root::ImageList> Images;
    QEN::Array<QEN::StrongPtr<SpriteAnimation>> Animations;
    QEN::Array<QEN::StrongPtr<Root::Model>> Models;
    QEN::Array<QEN::StrongPtr<Shape>> PhysicsShapes;
    QEN::Array<QEN::StrongPtr<SpriteAsset>> Assets;
    QEN::Array<QEN::StrongPtr<SpriteTile>> Tiles;

protected:
    SpriteData() = default;
    SpriteData(const SpriteData& other) = default;

private:
    // Moves the shapes that older data kept in its poses into PhysicsShapes, one shared track per shape.
    void SerializeCustom(QEN::Serial* serial);
    void SerializeTileCount(
        QEN::Serial* serial, const char* name, int32_t& count, int32_t fallback, bool (SpriteData::*setter)(int32_t));
};

} // namespace Game
