// Tile patch drawing without a GL context: the render-list entries of whole and split patches, the slots drawn by the
// span or by the entry's sub-object, the sprite-track numbering and slot placement of each track drawn, and the
// bounding box as the union of the filled slots' tile boxes.
#include "tests/API/Game/sprites/SpriteFixture.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RenderContext.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/sprites/Sprite.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/Image.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

using namespace GameTest;
using Root::Vector3;

// Records the sprite track and the world position of every mesh drawn.
class TrackRecorder : public GUI::RenderContext {
    QEN_OBJECT(TrackRecorder)

public:
    static QEN::StrongPtr<TrackRecorder> Make()
    {
        sType = GUI::RenderContext::sType;
        return QEN::NewPtr<TrackRecorder>();
    }
    void Func_DrawModel(
        const QEN::StrongPtr<Root::Model>&, int32_t, double, double, int32_t, const Root::ColorHDR& color) override
    {
        auto* renderer = static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
        tracks.push_back(renderer->CurrentSpriteTrack);
        places.push_back(renderer->MatrixWorld.TransformPosition(Vector3()));
        colors.push_back(color);
    }
    QEN::Array<int32_t> tracks;
    QEN::Array<Vector3> places;
    QEN::Array<Root::ColorHDR> colors;
};

class TilepatchDraw : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        UseProject({});
        renderer = OpenGL::Renderer::Func__New();
        GUI::ActiveRenderer = renderer;
        context = TrackRecorder::Make();
        sprite = Game::Sprite::Func__New();
        sprite->CreateDefaultObject();
        data = sprite->Data();
        data->TileAxisX = Vector3(32, 0, 0);
        data->TileAxisY = Vector3(0, 32, 0);
        data->TileAxisZ = Vector3(0, 0, 32);
        data->DefaultTrackOrientation = Root::Vector4(0, 0, 0, 1);
        // One 16 x 16 image shown by every track.
        data->Images = Root::ImageList::Func__New();
        QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
        QEN::StrongPtr<Root::Image> canvas = Root::Image::Func__New();
        canvas->AddFormat(OpenGL::RFTexture::Func__New());
        atlas->Canvases.push_back(canvas);
        GUI::ImageAtlasItem item;
        item.Size = Root::Vector2(16, 16);
        GUI::ImageAtlasItemSection section;
        section.CanvasIndex = 0;
        section.TextureRect = section.SourceTextureRect = Root::Rect(0, 0, 1, 1);
        item.Sections.push_back(section);
        atlas->Items.push_back(item);
        data->Images->AddFormat(atlas);
        // Tile 0 draws three tracks, tile 1 one.
        for (int tracks : { 3, 1 }) {
            QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
            QEN::StrongPtr<Game::SpritePose> pose = AddPose(tile, "Idle");
            tile->CachedPrimaryPose = pose;
            QEN::StrongPtr<Game::SpriteSequence> sequence = AddSequence(pose, 0, tracks);
            for (const QEN::StrongPtr<Game::SpriteSequenceTrack>& track : sequence->Tracks)
                track->ImageIndex = 0;
        }
        patch = Game::Tilepatch::Func__New();
        patch->TileCountX = 10;
        patch->TileCountY = 2;
        patch->TileCountZ = 1;
        patch->Tiles.resize(20, 0);
        patch->Set_Sprite(sprite);
        scene = MakeScene("Level", nullptr);
    }
    void TearDown() override
    {
        GUI::ActiveRenderer = nullptr;
        SpriteFixture::TearDown();
    }
    // Draws as the scene draws one entry of the patch.
    void DrawEntry(int32_t subObject)
    {
        context->tracks.clear();
        context->places.clear();
        renderer->CurrentSubObjectIndex = subObject;
        patch->Func_Draw(context);
    }
    Vector3 SlotPlace(int slot) const
    {
        const int x = slot % 10, y = slot / 10;
        // Cell centres of 32 less the midpoint (5, 1, 0) cells, then the patch's own offset.
        return Vector3::Add(patch->Position, Vector3((x + 0.5f - 5) * 32, (y + 0.5f - 1) * 32, 0));
    }

    QEN::StrongPtr<OpenGL::Renderer> renderer;
    QEN::StrongPtr<TrackRecorder> context;
    QEN::StrongPtr<Game::Sprite> sprite;
    QEN::StrongPtr<Game::SpriteData> data;
    QEN::StrongPtr<Game::Tilepatch> patch;
    QEN::StrongPtr<Game::Scene> scene;
};

// A point entry's depth is the depth coordinate of the renderer's projection of the object's place, bit for bit,
// under a perspective that divides by w (also for places beside and behind the eye).
TEST_F(TilepatchDraw, APointEntrysDepthIsItsProjectedDepth)
{
    renderer->Set_MatrixView(Root::Matrix4x4::CreateLookAt(Vector3(-50, 10, 30), Vector3(0, 0, 0), Vector3(0, 0, 1)));
    renderer->Set_MatrixProjection(Root::Matrix4x4::CreatePerspectiveFov(1.1f, 1.25f, 1.0f, 500.0f));
    renderer->Viewport = Root::Rect(0, 0, 800, 600);
    renderer->ViewportMinZ = 0.125f;
    renderer->ViewportMaxZ = 0.875f;
    const Vector3 places[] = { { 0, 0, 0 }, { 12.5f, -3.25f, 7 }, { 400, 250, -90 }, { -50, 10, 30 }, { -80, 10, 30 },
        { -0.001f, 1e-4f, 3e5f } };
    for (const Vector3& place : places) {
        SCOPED_TRACE(::testing::Message() << place.X << " " << place.Y << " " << place.Z);
        QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
        hologram->Set_RawPosition(place);
        scene->Func__Add_Children(hologram);
        scene->RenderList.clear();
        hologram->Func_DrawProcess(scene);
        ASSERT_EQ(scene->RenderList.size(), 1u);
        const float expected
            = Root::Matrix4x4::VectorProject(renderer->Get_ProjectionInfo(), hologram->Get_RawPositionWorld()).Z;
        EXPECT_EQ(std::bit_cast<uint32_t>(scene->RenderList[0].DepthNear), std::bit_cast<uint32_t>(expected));
        EXPECT_EQ(scene->RenderList[0].DepthFar, scene->RenderList[0].DepthNear);
        scene->Func__Remove_Children(hologram);
    }
}

TEST_F(TilepatchDraw, RenderEntriesForTheWholePatchOrEachFilledSlot)
{
    ASSERT_EQ(patch->Tiles.size(), 20u);
    ASSERT_EQ(patch->Midpoint, Vector3(160, 32, 0));
    QEN::StrongPtr<Game::Hologram> child = Game::Hologram::Func__New();
    patch->Func__Add_Children(child);
    patch->Set_RawPosition({ 10, 20, 30 });

    // Nothing filled: no entry of its own, the child's still.
    patch->Func_DrawProcess(scene);
    ASSERT_EQ(scene->RenderList.size(), 1u);
    EXPECT_EQ(scene->RenderList[0].object, child.Ptr());

    patch->Func_SetTileSpriteTile(3, 0);
    patch->Func_SetTileSpriteTile(12, 1);
    patch->Func_SetTileSpriteTile(17, 0);
    scene->RenderList.clear();
    patch->Func_DrawProcess(scene);
    ASSERT_EQ(scene->RenderList.size(), 2u);
    const Game::RenderEntry& whole = scene->RenderList[0];
    EXPECT_EQ(whole.object, patch.Ptr());
    EXPECT_EQ(whole.SubObjectIndex, -1);
    EXPECT_EQ(whole.Index, 0);
    const Root::MatrixProjectionInfo projection = renderer->Get_ProjectionInfo();
    EXPECT_EQ(whole.DepthNear, Root::Matrix4x4::VectorProject(projection, patch->Get_RawPositionWorld()).Z);

    patch->RenderSplit = true;
    scene->RenderList.push_back({});
    patch->Func_DrawProcess(scene);
    ASSERT_EQ(scene->RenderList.size(), 7u);
    // In span order, X outermost: (2, 1), (3, 0), (7, 1).
    const int slots[] = { 12, 3, 17 };
    for (int i = 0; i < 3; ++i) {
        const Game::RenderEntry& entry = scene->RenderList[size_t(3 + i)];
        SCOPED_TRACE(slots[i]);
        EXPECT_EQ(entry.object, patch.Ptr());
        EXPECT_EQ(entry.SubObjectIndex, slots[i]);
        EXPECT_EQ(entry.Index, 3 + i);
        // Each slot at its own depth: the patch's position plus the slot's, without the patch's turn.
        const Vector3 at = Vector3::Add(patch->Get_RawPositionWorld(), patch->Func_GetTilePosition(slots[i]));
        EXPECT_EQ(entry.DepthNear, Root::Matrix4x4::VectorProject(projection, at).Z);
        EXPECT_EQ(entry.DepthFar, entry.DepthNear);
    }
    EXPECT_EQ(scene->RenderList[6].object, child.Ptr());

    // Spans limit the slots that count: only columns 5 and 6 hold nothing.
    patch->TileSpanX1 = 5;
    patch->TileSpanX2 = 6;
    scene->RenderList.clear();
    patch->Func_DrawProcess(scene);
    ASSERT_EQ(scene->RenderList.size(), 1u);
    EXPECT_EQ(scene->RenderList[0].object, child.Ptr());

    // An unbound patch without a sprite adds nothing and runs no step of its own.
    QEN::StrongPtr<Game::Tilepatch> bare = Game::Tilepatch::Func__New();
    bare->Func__Add_Children(Game::Hologram::Func__New());
    scene->RenderList.clear();
    bare->Func_DrawProcess(scene);
    EXPECT_TRUE(scene->RenderList.empty());
    EXPECT_EQ(bare->Get_BoundingBox(), Root::Box());
}

// A grid larger than the slot array: the split entries are exactly the filled slots the array holds, in span order
// (the oracle runs the whole grid and keeps the slots below the array's size), and the slots beyond the array are
// reported once for that array and grid, however often the patch is drawn.
TEST_F(TilepatchDraw, AGridBeyondItsSlotArrayWalksTheSlotsItHoldsAndReportsTheRestOnce)
{
    struct Case {
        uint8_t counts[3];
        uint8_t spanFirst[3];
        size_t slots;
    };
    const Case cases[] = {
        { { 3, 3, 3 }, { 0, 0, 0 }, 27 }, // the array holds the grid: nothing to report
        { { 3, 3, 3 }, { 0, 0, 0 }, 5 },
        { { 3, 3, 3 }, { 0, 0, 0 }, 13 },
        { { 3, 3, 3 }, { 1, 0, 1 }, 20 },
        { { 4, 2, 5 }, { 0, 1, 0 }, 17 },
        { { 255, 255, 255 }, { 0, 0, 0 }, 3 },
        { { 2, 2, 2 }, { 0, 0, 0 }, 0 },
    };
    patch->RenderSplit = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << int(c.counts[0]) << "x" << int(c.counts[1]) << "x" << int(c.counts[2]) << " holding " << c.slots);
        patch->TileCountX = c.counts[0];
        patch->TileCountY = c.counts[1];
        patch->TileCountZ = c.counts[2];
        patch->TileSpanX1 = c.spanFirst[0];
        patch->TileSpanY1 = c.spanFirst[1];
        patch->TileSpanZ1 = c.spanFirst[2];
        patch->Tiles.assign(c.slots, 1);
        std::vector<int32_t> expected;
        for (int x = c.spanFirst[0]; x < c.counts[0]; ++x)
            for (int y = c.spanFirst[1]; y < c.counts[1]; ++y)
                for (int z = c.spanFirst[2]; z < c.counts[2]; ++z) {
                    const int64_t slot = x + int64_t(c.counts[0]) * (y + int64_t(z) * c.counts[1]);
                    if (slot < int64_t(c.slots))
                        expected.push_back(int32_t(slot));
                }
        const bool beyond = size_t(c.counts[0]) * c.counts[1] * c.counts[2] > c.slots;
        QEN::LogCapture log;
        for (int draw = 0; draw < 3; ++draw) {
            scene->RenderList.clear();
            patch->Func_DrawProcess(scene);
            std::vector<int32_t> walked;
            for (const Game::RenderEntry& entry : scene->RenderList)
                walked.push_back(entry.SubObjectIndex);
            EXPECT_EQ(walked, expected) << "draw " << draw;
        }
        EXPECT_EQ(log.Count(), beyond ? 1u : 0u) << log.Text();
        if (beyond)
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Warning, "Invalid tile index.")) << log.Text();
    }
    patch->TileSpanX1 = patch->TileSpanY1 = patch->TileSpanZ1 = 0;
}

TEST_F(TilepatchDraw, SlotsDrawTheirTracksNumberedByTileCount)
{
    patch->Set_RawPosition({ 1000, 2000, 3000 });
    for (int slot : { 0, 7, 11, 19 })
        patch->Func_SetTileSpriteTile(slot, 0);
    patch->Func_SetTileSpriteTile(13, 1);
    // Slot 5 names a tile the data does not have.
    patch->Func_SetTileSpriteTile(5, 9);

    // The whole patch: X outermost, then Y; three tracks for tile 0, one for tile 1.
    DrawEntry(-1);
    struct Drawn {
        int slot, track;
    };
    const Drawn order[] = { { 0, 0 }, { 0, 2 }, { 0, 4 }, { 11, 11 }, { 11, 13 }, { 11, 15 }, { 13, 13 }, { 7, 7 },
        { 7, 9 }, { 7, 11 }, { 19, 19 }, { 19, 21 }, { 19, 23 } };
    ASSERT_EQ(context->tracks.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(context->tracks[i], order[i].track);
        EXPECT_NEAR(context->places[i].X, SlotPlace(order[i].slot).X, 1e-3);
        EXPECT_NEAR(context->places[i].Y, SlotPlace(order[i].slot).Y, 1e-3);
        EXPECT_NEAR(context->places[i].Z, SlotPlace(order[i].slot).Z, 1e-3);
    }
    EXPECT_EQ(context->colors[0], patch->TintColor);

    // One entry of a split patch: that slot alone, also outside the span.
    patch->TileSpanX1 = 2;
    patch->TileSpanX2 = 3;
    DrawEntry(7);
    EXPECT_EQ(context->tracks, (QEN::Array<int32_t> { 7, 9, 11 }));
    DrawEntry(5);
    EXPECT_TRUE(context->tracks.empty());
    // Columns 2 and 3 only; a span end of 255 stops at the last column.
    patch->Func_SetTileSpriteTile(12, 1);
    DrawEntry(-1);
    EXPECT_EQ(context->tracks, (QEN::Array<int32_t> { 12, 13 }));
    patch->TileSpanX2 = 255;
    patch->TileSpanY1 = 1;
    DrawEntry(-1);
    EXPECT_EQ(context->tracks, (QEN::Array<int32_t> { 12, 13, 19, 21, 23 }));

    // A flat scale draws nothing.
    patch->Set_RawScale({ 1, 0, 1 });
    DrawEntry(-1);
    EXPECT_TRUE(context->tracks.empty());
}

TEST_F(TilepatchDraw, TheBoxIsTheUnionOfTheFilledSlotsTileBoxes)
{
    const Root::Box tile = data->Tiles[0]->Get_BoundingBox();
    ASSERT_GT(tile.Width, 0.0f);
    patch->Func_SetTileSpriteTile(2, 0);
    patch->Func_SetTileSpriteTile(15, 0);
    // The union by hand: the tile box moved to each slot's position.
    Vector3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int slot : { 2, 15 }) {
        const Vector3 at = patch->Func_GetTilePosition(slot);
        low = Vector3(std::min(low.X, at.X + tile.X), std::min(low.Y, at.Y + tile.Y), std::min(low.Z, at.Z + tile.Z));
        high = Vector3(std::max(high.X, at.X + tile.X + tile.Width), std::max(high.Y, at.Y + tile.Y + tile.Height),
            std::max(high.Z, at.Z + tile.Z + tile.Depth));
    }
    const Root::Box box = patch->Get_BoundingBox();
    EXPECT_NEAR(box.X, low.X, 1e-3);
    EXPECT_NEAR(box.Y, low.Y, 1e-3);
    EXPECT_NEAR(box.Z, low.Z, 1e-3);
    EXPECT_NEAR(box.Width, high.X - low.X, 1e-3);
    EXPECT_NEAR(box.Height, high.Y - low.Y, 1e-3);
    EXPECT_NEAR(box.Depth, high.Z - low.Z, 1e-3);

    // Cached until a tile is stored; the byte array's own operations leave it.
    patch->Tiles[2] = 0;
    EXPECT_EQ(patch->Get_BoundingBox(), box);
    patch->Func_SetTileSpriteTile(15, -1);
    patch->Func_SetTileSpriteTile(0, 0);
    const Root::Box single = patch->Get_BoundingBox();
    EXPECT_NEAR(single.X, patch->Func_GetTilePosition(0).X + tile.X, 1e-3);
    EXPECT_NEAR(single.Width, tile.Width, 1e-3);

    // A tile whose box cannot be computed (its images are gone) leaves the all-zero box, computed again next time.
    QEN::StrongPtr<Root::ImageList> images = data->Images;
    data->Images = nullptr;
    data->Tiles[1]->Set_BoundingBox(Root::Box());
    patch->Func_SetTileSpriteTile(1, 1);
    EXPECT_EQ(patch->Get_BoundingBox(), Root::Box());
    data->Images = images;
    EXPECT_GT(patch->Get_BoundingBox().Width, tile.Width);
}

} // namespace
