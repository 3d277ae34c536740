// A tile patch drawn through a view on an OpenGL canvas under the test display: a 3 by 3 grid of coloured tiles with
// empty cells shows each tile in its own cell, the same whether the patch is drawn whole or slot by slot, and only
// its span's columns when a span is set. The grid is written to the build tree as "game-tilepatch.png".
#include "tests/API/Game/view/GamePixelFixture.h"

#include "tests/API/Game/sprites/SpriteBuilders.h"

#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Root/resources/ImageList.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace {

using namespace GamePixels;
using Drawing = Game::HologramParameters::Enum_DrawingFlags;

const Root::Color kPatchTileColours[] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } };
const Pixel kEmptyCell { 0, 0, 0, 255 };

Pixel PixelOfColour(const Root::Color& c)
{
    return Pixel { c.Red, c.Green, c.Blue, 255 };
}

class TilepatchPixels : public GameViewPixels {
protected:
    void TearDown() override
    {
        Game::HologramParameters::ManagedHolograms.clear();
        GameViewPixels::TearDown();
    }

    // Sprite data of three tiles, each one track showing a 16 by 16 image of its colour, on axes of 16 units.
    static QEN::StrongPtr<Game::Sprite> MakeSprite()
    {
        QEN::StrongPtr<GUI::RFImageList> source = GUI::RFImageList::Func__New();
        for (const Root::Color& colour : kPatchTileColours)
            source->Images.push_back(GUI::Func_CreateImage(16, 16, colour, false));
        QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
        data->Images = Root::ImageList::Func__New();
        data->Images->AddFormat(source);
        QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
        data->Images->AddFormat(atlas);
        EXPECT_EQ(atlas->Func_Import(source), Root::FormatSuccess);
        data->TileAxisX = Root::Vector3(16, 0, 0);
        data->TileAxisY = Root::Vector3(0, 16, 0);
        data->TileAxisZ = Root::Vector3(0, 0, 16);
        for (int32_t image = 0; image < 3; ++image) {
            QEN::StrongPtr<Game::SpriteSequenceTrack> track = GameTest::AddTileSequence(data, 1)->Tracks[0];
            track->ImageIndex = image;
            track->Hologram.Drawing = Drawing(int32_t(Drawing::E_Tinted) | int32_t(Drawing::E_Lit));
        }
        return GameTest::MakeSprite(data);
    }

    // A 64 by 64 canvas with one view looking straight down onto a lit scene that holds the patch; one frame.
    void DrawFrame(const QEN::StrongPtr<Game::Tilepatch>& patch)
    {
        if (!m_canvas) {
            m_canvas = ShowCanvas(64, 64);
            m_view = ColourView(0, 64, 64, Root::ColorHDR(0, 0, 0, 1));
            scenes.back()->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
            scenes.back()->DefaultCamera->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, 1.5707964f, 0));
            scenes.back()->Func__Add_Children(patch);
        }
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { m_view->Func_Draw(context); };
        ActiveGL().Func_Render(m_canvas, int32_t(Phase::E_Draw));
    }

    // The colour at the centre of each cell, x + 3·y, where a cell's centre lies at 16·(x + 0.5, y + 0.5) less the
    // midpoint (16, 16) in the scene: scene X runs up the canvas and scene Y to the right, from its centre.
    static std::vector<Pixel> CellColours()
    {
        std::vector<Pixel> cells;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const int sceneX = 16 * x - 8, sceneY = 16 * y - 8;
                cells.push_back(PixelAt(32 + sceneY, 32 + sceneX));
            }
        return cells;
    }

    QEN::StrongPtr<GUI::Canvas> m_canvas;
    QEN::StrongPtr<Game::View> m_view;
};

} // namespace

TEST_F(TilepatchPixels, EachTileShowsInItsOwnCell)
{
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite();
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->TileCountX = 3;
    patch->TileCountY = 3;
    patch->TileCountZ = 1;
    patch->Tiles.resize(9, 0);
    patch->Set_Sprite(sprite);
    ASSERT_EQ(patch->Midpoint, Root::Vector3(16, 16, 0));
    // Tile k + 1 stored as its byte, 0 empty.
    const int pattern[9] = { 1, 0, 2, 0, 3, 1, 2, 0, 3 };
    for (int slot = 0; slot < 9; ++slot)
        patch->Func_SetTileSpriteTile(slot, pattern[slot] - 1);
    std::vector<Pixel> expected;
    for (int byte : pattern)
        expected.push_back(byte == 0 ? kEmptyCell : PixelOfColour(kPatchTileColours[byte - 1]));

    DrawFrame(patch);
    WriteScreenshot(64, 64, "game-tilepatch");
    EXPECT_EQ(CellColours(), expected);
    // Outside the grid nothing is drawn.
    EXPECT_EQ(PixelAt(4, 40), kEmptyCell);
    EXPECT_EQ(PixelAt(40, 4), kEmptyCell);

    // Slot by slot through the split entries: the same cells.
    patch->RenderSplit = true;
    DrawFrame(patch);
    EXPECT_EQ(CellColours(), expected);

    // Columns 1 and 2 only.
    patch->RenderSplit = false;
    patch->TileSpanX1 = 1;
    for (int slot = 0; slot < 9; ++slot)
        if (slot % 3 == 0)
            expected[size_t(slot)] = kEmptyCell;
    DrawFrame(patch);
    EXPECT_EQ(CellColours(), expected);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
