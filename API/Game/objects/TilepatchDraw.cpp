// Drawing of tile patches: the scene's render-list entries, the slots' track drawing and the bounding box of the
// filled slots.
#include "API/Game/objects/Tilepatch.h"

#include "API/GUI/Renderer.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/Game/view/View.h"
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
                visit(slot);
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
            ForEachSpanSlot([&](int32_t slot) {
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
            ForEachSpanSlot([&](int32_t slot) { filled = filled || Tiles.at(slot) != 0; });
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
    if (renderer.CurrentSubObjectIndex == -1)
        ForEachSpanSlot([&](int32_t slot) { DrawSlot(slot, data, renderer, world, context); });
    else
        DrawSlot(renderer.CurrentSubObjectIndex, data, renderer, world, context);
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
