// Drawing of tile patches: the scene's render-list entries, the slots' track drawing and the bounding box of the
// filled slots.
#include "API/Game/objects/Tilepatch.h"

#include "API/GUI/Renderer.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Game/sprites/SpriteTile.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"

#include <algorithm>

namespace Game {

namespace {

QEN::StrongPtr<OpenGL::Renderer> ActiveRenderer()
{
    return CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
}

// The projected depth of a world position; 0 while no renderer draws.
float ProjectedDepth(const Root::Vector3& position)
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = ActiveRenderer();
    if (!renderer)
        return 0.0f;
    return Root::Matrix4x4::VectorProject(renderer->Get_ProjectionInfo(), position).Z;
}

// The sprite data of a live sprite, loaded first; empty when either is missing.
QEN::StrongPtr<SpriteData> DataOf(const QEN::WeakPtr<Sprite>& handle)
{
    QEN::StrongPtr<Sprite> sprite = handle.lock();
    return sprite ? sprite->Data() : nullptr;
}

// The box that holds the local box's corners taken through the matrix.
Root::Box WorldBox(const Root::Box& box, const Root::Matrix4x4& world)
{
    Root::Vector3 low, high;
    for (int corner = 0; corner < 8; ++corner) {
        const Root::Vector3 at = world.TransformPosition(Root::Vector3((corner & 1) ? box.X + box.Width : box.X,
            (corner & 2) ? box.Y + box.Height : box.Y, (corner & 4) ? box.Z + box.Depth : box.Z));
        low = corner == 0 ? at : Root::Vector3::Minimum(low, at);
        high = corner == 0 ? at : Root::Vector3::Maximum(high, at);
    }
    return Root::Box(low.X, low.Y, low.Z, high.X - low.X, high.Y - low.Y, high.Z - low.Z);
}

} // namespace

template <class F> void Tilepatch::ForEachSpanSlot(F&& visit) const
{
    const int32_t lastX = std::min(int32_t(TileCountX) - 1, int32_t(TileSpanX2));
    const int32_t lastY = std::min(int32_t(TileCountY) - 1, int32_t(TileSpanY2));
    const int32_t lastZ = std::min(int32_t(TileCountZ) - 1, int32_t(TileSpanZ2));
    // A slot number grows with each coordinate: once one lies beyond the array, so does every later one of its row;
    // when a row's first one does, every later row of the column; when a column's first one does, every later column.
    const int64_t size = int64_t(Tiles.size());
    bool beyond = false;
    for (int32_t x = TileSpanX1; x <= lastX; ++x) {
        int32_t y = TileSpanY1;
        for (; y <= lastY; ++y) {
            int32_t z = TileSpanZ1;
            for (; z <= lastZ; ++z) {
                const int32_t slot = Func_GetSlotByCoord(x, y, z);
                if (slot >= size)
                    break;
                visit(slot, x, y, z);
            }
            if (z <= lastZ) {
                beyond = true;
                if (z == TileSpanZ1)
                    break;
            }
        }
        if (y <= lastY && y == TileSpanY1)
            break;
    }
    if (beyond)
        ReportSlotsBeyondTiles();
}

void Tilepatch::ReportSlotsBeyondTiles() const
{
    const std::array<size_t, 4> key { Tiles.size() + 1, TileCountX, TileCountY, TileCountZ };
    if (m_reportedShortTiles == key)
        return;
    m_reportedShortTiles = key;
    QEN::LogWarning(kInvalidTileText);
}

void Tilepatch::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    ResolveSprite();
    if (TileCountX == 0 && TileCountY == 0 && TileCountZ == 0) {
        // Not bound yet: bind again once the sprite's data has something to show.
        QEN::StrongPtr<SpriteData> data = DataOf(Sprite);
        if (!data)
            return;
        if (!data->Tiles.empty())
            Set_Sprite(Sprite);
    }
    if (scene) {
        const RenderEntry entry = MakeRenderEntry(*scene, *this);
        if (RenderSplit) {
            const Root::Vector3 origin = Get_RawPositionWorld();
            ForEachSpanSlot([&](int32_t slot, int32_t, int32_t, int32_t) {
                if (Tiles.at(slot) == 0)
                    return;
                // The slot's offset goes on without the patch's rotation and scale.
                const float depth = ProjectedDepth(Root::Vector3::Add(origin, Func_GetTilePosition(slot)));
                RenderEntry part = entry;
                part.DepthNear = part.DepthFar = depth;
                part.SubObjectIndex = slot;
                part.Index = int32_t(scene->RenderList.size());
                scene->RenderList.push_back(part);
            });
        } else {
            bool filled = false;
            ForEachSpanSlot([&](int32_t slot, int32_t, int32_t, int32_t) { filled = filled || Tiles.at(slot) != 0; });
            if (filled) {
                RenderEntry whole = entry;
                whole.DepthNear = whole.DepthFar = ProjectedDepth(Get_RawPositionWorld());
                scene->RenderList.push_back(whole);
            }
        }
    }
    Object::Func_DrawProcess(scene);
}

void Tilepatch::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    if (!Sprite.lock() || Tiles.empty() || Scale.X == 0 || Scale.Y == 0 || Scale.Z == 0)
        return;
    QEN::StrongPtr<SpriteData> data = DataOf(Sprite);
    if (!data)
        return;
    OpenGL::Renderer& renderer = *QEN::CheckPointer(ActiveRenderer());
    const Root::Matrix4x4 world = Get_MatrixWorld();
    renderer.Set_MatrixWorld(world);
    Func_DrawPre(context);
    if (renderer.CurrentSubObjectIndex != -1) {
        DrawSlot(renderer.CurrentSubObjectIndex, data, renderer, world, context);
        return;
    }
    // While a scene culls its list, the slots whose tiles lie wholly outside its view are left out: they would draw no
    // pixel. Not in the per-object path, and not for a sprite with models, whose particle tracks are kept up by
    // their draws.
    const FrustumPlanes* planes = OpenGL::ImageBatching() && data->Models.empty() ? DrawPassFrustum() : nullptr;
    int32_t blocksY = 0, blocksZ = 0;
    const std::vector<bool> visible
        = planes ? VisibleBlocks(*data, world, *planes, blocksY, blocksZ) : std::vector<bool>();
    if (visible.empty()) {
        ForEachSpanSlot(
            [&](int32_t slot, int32_t, int32_t, int32_t) { DrawSlot(slot, data, renderer, world, context); });
        return;
    }
    ForEachSpanSlot([&](int32_t slot, int32_t x, int32_t y, int32_t z) {
        const size_t block
            = (size_t((x - TileSpanX1) / kCullBlock) * size_t(blocksY) + size_t((y - TileSpanY1) / kCullBlock))
                * size_t(blocksZ)
            + size_t(z - TileSpanZ1);
        if (visible[block])
            DrawSlot(slot, data, renderer, world, context);
    });
}

std::vector<bool> Tilepatch::VisibleBlocks(const SpriteData& data, const Root::Matrix4x4& world,
    const FrustumPlanes& planes, int32_t& blocksY, int32_t& blocksZ) const
{
    const int32_t lastX = std::min(int32_t(TileCountX) - 1, int32_t(TileSpanX2));
    const int32_t lastY = std::min(int32_t(TileCountY) - 1, int32_t(TileSpanY2));
    const int32_t lastZ = std::min(int32_t(TileCountZ) - 1, int32_t(TileSpanZ2));
    if (lastX < TileSpanX1 || lastY < TileSpanY1 || lastZ < TileSpanZ1 || Tiles.empty())
        return {};
    // What a tile draws reaches this far about its slot's position: the union of the sprite's tile boxes.
    Root::Box reach;
    bool first = true;
    for (const QEN::StrongPtr<SpriteTile>& tile : data.Tiles) {
        if (!tile)
            continue;
        const Root::Box box = tile->Get_BoundingBox();
        if (box.Width < 0 || box.Height < 0 || box.Depth < 0)
            return {};
        reach.ExpandBox(box, first);
        first = false;
    }
    if (first)
        return {};
    // Beside the float products of the draw, a unit more each way.
    constexpr float kMargin = 1.0f;
    const int32_t blocksX = (lastX - TileSpanX1) / kCullBlock + 1;
    blocksY = (lastY - TileSpanY1) / kCullBlock + 1;
    blocksZ = lastZ - TileSpanZ1 + 1;
    std::vector<bool> visible(size_t(blocksX) * size_t(blocksY) * size_t(blocksZ), true);
    const int32_t count = int32_t(Tiles.size());
    size_t index = 0;
    for (int32_t bx = 0; bx < blocksX; ++bx) {
        const int32_t x0 = TileSpanX1 + bx * kCullBlock, x1 = std::min(lastX, x0 + kCullBlock - 1);
        for (int32_t by = 0; by < blocksY; ++by) {
            const int32_t y0 = TileSpanY1 + by * kCullBlock, y1 = std::min(lastY, y0 + kCullBlock - 1);
            for (int32_t bz = 0; bz < blocksZ; ++bz, ++index) {
                const int32_t z = TileSpanZ1 + bz;
                // The block's corner cells give the extremes of its slots' positions, which are affine in the cell.
                Root::Vector3 low, high;
                bool known = true;
                bool started = false;
                for (const int32_t cx : { x0, x1 }) {
                    for (const int32_t cy : { y0, y1 }) {
                        const int32_t slot = Func_GetSlotByCoord(cx, cy, z);
                        if (slot < 0 || slot >= count) {
                            known = false;
                            continue;
                        }
                        const Root::Vector3 at = Func_GetTilePosition(slot);
                        low = started ? Root::Vector3::Minimum(low, at) : at;
                        high = started ? Root::Vector3::Maximum(high, at) : at;
                        started = true;
                    }
                }
                // A block reaching past a short array is drawn as it is: its slots are visited as they come.
                if (!known || !started)
                    continue;
                const Root::Box local(low.X + reach.X - kMargin, low.Y + reach.Y - kMargin, low.Z + reach.Z - kMargin,
                    high.X - low.X + reach.Width + 2 * kMargin, high.Y - low.Y + reach.Height + 2 * kMargin,
                    high.Z - low.Z + reach.Depth + 2 * kMargin);
                visible[index] = CullTest(planes, WorldBox(local, world)) != CullResult::Outside;
            }
        }
    }
    return visible;
}

void Tilepatch::DrawSlot(int32_t slot, const QEN::StrongPtr<SpriteData>& data, OpenGL::Renderer& renderer,
    const Root::Matrix4x4& world, const QEN::StrongPtr<GUI::RenderContext>& context)
{
    const int32_t index = Func_GetTileSpriteTile(slot);
    if (index < 0 || size_t(index) >= data->Tiles.size())
        return;
    const QEN::StrongPtr<SpriteTile>& tile = data->Tiles[size_t(index)];
    if (!tile || tile->Poses.empty())
        return;
    QEN::StrongPtr<SpritePose> pose = tile->CachedPrimaryPose.lock();
    if (!pose || pose->Sequences.empty())
        return;
    renderer.Set_MatrixWorld(
        Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateTranslation(Func_GetTilePosition(slot)), world));
    // Null elements that stored data left are skipped: drawing never stops the run.
    const QEN::StrongPtr<SpriteSequence>& sequence = pose->Sequences[0];
    if (!sequence)
        return;
    const int32_t tileCount = int32_t(data->Tiles.size());
    for (size_t k = 0; k < sequence->Tracks.size(); ++k) {
        const QEN::StrongPtr<SpriteSequenceTrack>& track = sequence->Tracks[k];
        if (!track)
            continue;
        renderer.CurrentSpriteTrack = slot + int32_t(k) * tileCount;
        track->Func_Draw(context, data, pose, 0.0f, TintColor, TintSpecular, LayerColor, false);
    }
}

Root::Box& Tilepatch::Get_BoundingBox()
{
    const Root::Vector3 size = BoundingBox.Get_Size();
    if (size.X != 0 || size.Y != 0 || size.Z != 0)
        return BoundingBox;
    ResolveSprite();
    QEN::StrongPtr<SpriteData> data = DataOf(Sprite);
    if (!data)
        return BoundingBox;
    bool first = true;
    for (size_t slot = 0; slot < Tiles.size(); ++slot) {
        const int32_t index = int32_t(Tiles[slot]) - 1;
        if (index < 0 || size_t(index) >= data->Tiles.size() || !data->Tiles[size_t(index)])
            continue;
        const Root::Box box = data->Tiles[size_t(index)]->Get_BoundingBox();
        if (box.Width < 0) {
            // A tile whose box cannot be computed yet: try again on the next call.
            BoundingBox = Root::Box();
            return BoundingBox;
        }
        BoundingBox.ExpandBox(
            TransformBox(box, Func_GetTilePosition(int32_t(slot)), Root::Vector3(1, 1, 1), Root::Vector4()), first);
        first = false;
    }
    return BoundingBox;
}

} // namespace Game
