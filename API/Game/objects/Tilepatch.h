// Game::Tilepatch: a scene object that lays the tiles of one sprite out in a three-dimensional grid, one byte per
// slot; the grid's axes, and its size when unset, come from the sprite data once the sprite is ready.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector3.h"
#include "Base/Array.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OpenGL {
class Renderer;
} // namespace OpenGL

namespace Game {

class Sprite;
class SpriteData;

class Tilepatch : public Object {
    QEN_OBJECT(Tilepatch)

public:
    static constexpr const char* kInvalidTileText = "Invalid tile index.";

    static QEN::StrongPtr<Tilepatch> Func__New();
    ~Tilepatch() override = default;
    Tilepatch& operator=(const Tilepatch& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // The union of the filled slots' tile boxes, computed while the cached box is empty.
    Root::Box& Get_BoundingBox() override;
    // One entry for the patch, or one per filled slot of the span when RenderSplit is set; then the children.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;
    // Every filled slot of the span, or only the slot the renderer's current entry names.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;

    // Slot x + CX·(y + CY·z) of a grid coordinate, -1 outside the grid.
    int32_t Func_GetSlotByCoord(int32_t x, int32_t y, int32_t z) const;
    // The grid coordinate of a world position, counted in whole patches when asked.
    QEN::Array<int32_t> Func_GetTileCoordByVector(const Root::Vector3& position, bool whole);
    // The slot under a world position, -1 outside the grid.
    int32_t Func_GetSlotByVector(const Root::Vector3& position);
    // The centre of a slot's cell in X and Y and the base of its layer in Z, in the patch's own space.
    Root::Vector3 Func_GetTilePosition(int32_t slot) const;
    // The slot's position in the sprite data's Tiles, -1 when it is empty.
    int32_t Func_GetTileSpriteTile(int32_t slot) const;
    // Puts a tile into a slot (-1 empties it) and lets the bounding box be computed again.
    void Func_SetTileSpriteTile(int32_t slot, int32_t tile);

    QEN::WeakPtr<Game::Sprite>& Get_Sprite() { return Sprite; }
    // Binds the patch to the sprite: axes, missing counts, slots and midpoint follow once the sprite is ready.
    void Set_Sprite(QEN::WeakPtr<Game::Sprite> sprite);

    bool operator==(const Tilepatch& other) const;

    Root::ColorHDR TintColor { 1, 1, 1, 1 };
    Root::ColorHDR TintSpecular { 0, 0, 0, 1 };
    Root::ColorHDR LayerColor { 1, 1, 1, 1 };
    QEN::Array<uint8_t> Tiles;
    uint8_t TileSpanX1 = 0;
    uint8_t TileSpanX2 = 255;
    uint8_t TileSpanY1 = 0;
    uint8_t TileSpanY2 = 255;
    uint8_t TileSpanZ1 = 0;
    uint8_t TileSpanZ2 = 255;
    Root::Vector3 TileAxisX;
    Root::Vector3 TileAxisY;
    Root::Vector3 TileAxisZ;
    uint8_t TileCountX = 0;
    uint8_t TileCountY = 0;
    uint8_t TileCountZ = 0;
    Root::Vector3 Midpoint;
    QEN::WeakPtr<Game::Sprite> Sprite;

protected:
    Tilepatch() = default;
    Tilepatch(const Tilepatch& other) = default;

private:
    // A reference read before its sprite (a placeholder) is bound to the sprite once that is found, as a sprite a
    // script gives is.
    void ResolveSprite();
    // Takes the grid from the ready sprite's data; nothing when the patch or the sprite is gone.
    static void OnSpriteReady(const QEN::WeakPtr<Tilepatch>& patch, const QEN::WeakPtr<Game::Sprite>& sprite);
    // The grid position of a world position: half a unit along each axis, into the patch's space, then the cell
    // along the given axes.
    std::array<int32_t, 3> CellOfVector(const Root::Vector3& position, const Root::Vector3& axisX,
        const Root::Vector3& axisY, const Root::Vector3& axisZ);
    // Calls the visitor with each slot of the span that Tiles holds and its grid coordinate (slot, x, y, z), X
    // outermost and Z innermost. Slots of the grid beyond the array are not visited and are reported once for the
    // array and grid, not once a slot and a frame.
    template <class F> void ForEachSpanSlot(F&& visit) const;
    // Which blocks of the span's slots (kCullBlock by kCullBlock cells of a layer) can show inside the planes, one flag
    // a block, X outermost; empty when the tiles' extent is not known, and then every slot is drawn.
    std::vector<bool> VisibleBlocks(const SpriteData& data, const Root::Matrix4x4& world, const FrustumPlanes& planes,
        int32_t& blocksY, int32_t& blocksZ) const;
    static constexpr int32_t kCullBlock = 16;
    void ReportSlotsBeyondTiles() const;
    void DrawSlot(int32_t slot, const QEN::StrongPtr<SpriteData>& data, OpenGL::Renderer& renderer,
        const Root::Matrix4x4& world, const QEN::StrongPtr<GUI::RenderContext>& context);

    // The array size and grid last reported as too short for each other.
    mutable std::array<size_t, 4> m_reportedShortTiles {};
};

} // namespace Game
