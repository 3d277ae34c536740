// Tile patches: the tile axis transforms against GLM, slots, grid coordinates and positions over unit and skewed axes,
// the tile bytes with their messages, the binding to a sprite (at once and through a wait), the stored form and the
// bounding box of the filled slots.
#include "tests/API/Game/sprites/SpriteFixture.h"

#include "API/Game/objects/Tilepatch.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/TileAxes.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"

#include <glm/glm.hpp>

#include <cmath>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Root::Vector3;

// Widening a float to double is exact, so the GLM side of each comparison starts from the same
// numbers and adds only double rounding.
glm::dvec3 Glm(const Vector3& v)
{
    return { v.X, v.Y, v.Z };
}

// The axes as the columns of a matrix: the point (a, b, c) goes to a·X + b·Y + c·Z.
glm::dmat3 Basis(const Vector3& x, const Vector3& y, const Vector3& z)
{
    return glm::dmat3(Glm(x), Glm(y), Glm(z));
}

// The tolerance is absolute and applies to each component on its own. Callers working with cells
// of 32 pass 1e-3, because float results of that size carry more rounding than the default 1e-4
// leaves room for.
void ExpectNear(const Vector3& actual, const glm::dvec3& expected, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.X, expected.x, tolerance);
    EXPECT_NEAR(actual.Y, expected.y, tolerance);
    EXPECT_NEAR(actual.Z, expected.z, tolerance);
}

struct Axes {
    const char* name;
    Vector3 x, y, z;
};

// Tests pick rows by index, such as kAxes[1] for the cells of 32 and kAxes[3] for the isometric
// axes, so reordering the rows changes what those tests expect. Each row must span space, since
// the oracles invert its basis: the skewed row has determinant 13.25, the isometric one 3072.
const Axes kAxes[] = {
    { "unit", { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
    { "cells of 32", { 32, 0, 0 }, { 0, 32, 0 }, { 0, 0, 32 } },
    { "skewed", { 2, 1, 0 }, { -0.5f, 3, 0.25f }, { 1, 0, 2 } },
    { "isometric", { 16, 8, 0 }, { -16, 8, 0 }, { 0, 0, 12 } },
};

TEST(TileAxes, TransformsAndSlotsAgreeWithGLM)
{
    // The origin gives the coordinate (0, 0, 0) under every basis, so it only checks the transform
    // and is skipped for the slot. The negative and fractional points exercise the rounding.
    const Vector3 points[]
        = { { 0, 0, 0 }, { 1, 2, 3 }, { -2.25f, 0.75f, 5.5f }, { 7.1f, -3.3f, -1.9f }, { 40.4f, 17.6f, -9.2f } };
    for (const Axes& axes : kAxes) {
        SCOPED_TRACE(axes.name);
        const glm::dmat3 basis = Basis(axes.x, axes.y, axes.z);
        // The inverse takes a point back to cell units. With cells of 32, the point (7.1, -3.3,
        // -1.9) becomes about (0.22, -0.10, -0.06), which lies in cell (0, -1, -1).
        const glm::dmat3 inverse = glm::inverse(basis);
        for (const Vector3& point : points) {
            ExpectNear(Game::TransformByAxes(point, axes.x, axes.y, axes.z), basis * Glm(point), 1e-3);
            const glm::dvec3 coordinate = inverse * Glm(point);
            // Points that fall onto a cell boundary in double precision are left to the exact cases below.
            if (glm::any(glm::lessThan(glm::abs(coordinate - glm::round(coordinate)), glm::dvec3(1e-3))))
                continue;
            const std::array<int32_t, 3> slot = Game::SlotByAxes(point, axes.x, axes.y, axes.z);
            // The oracle uses floor because a plain integer conversion rounds toward zero and
            // would put -0.10 into cell 0 instead of cell -1.
            EXPECT_EQ(slot[0], int32_t(std::floor(coordinate.x)));
            EXPECT_EQ(slot[1], int32_t(std::floor(coordinate.y)));
            EXPECT_EQ(slot[2], int32_t(std::floor(coordinate.z)));
        }
    }
    // A position on a cell boundary belongs to the cell above it; negative coordinates round down.
    const Vector3 unitX(1, 0, 0), unitY(0, 1, 0), unitZ(0, 0, 1);
    EXPECT_EQ(Game::TransformByAxes({ 1, 2, 3 }, unitX, unitY, unitZ), Vector3(1, 2, 3));
    EXPECT_EQ(Game::SlotByAxes({ 1.5f, 2.0f, -0.5f }, unitX, unitY, unitZ), (std::array<int32_t, 3> { 1, 2, -1 }));
    const Vector3 twoX(2, 0, 0), twoY(0, 2, 0), twoZ(0, 0, 2);
    EXPECT_EQ(Game::TransformByAxes({ 1, 1, 1 }, twoX, twoY, twoZ), Vector3(2, 2, 2));
    // 3.9 / 2 is 1.95, which is still cell 1: the fraction is dropped, not rounded to the nearest
    // cell.
    EXPECT_EQ(Game::SlotByAxes({ 3.9f, 0, 0 }, twoX, twoY, twoZ), (std::array<int32_t, 3> { 1, 0, 0 }));
    // Axes that span no space put everything into cell 0; coordinates past the integers are clamped.
    EXPECT_EQ(Game::SlotByAxes({ 5, 6, 7 }, unitX, unitX, unitZ), (std::array<int32_t, 3> { 0, 0, 0 }));
    // Converting a float outside the int32_t range to an integer is undefined in C++, so the
    // limits have to be applied before the conversion. NaN has no place in any range and needs its
    // own result, 0.
    EXPECT_EQ(Game::AxisCell(3e10f), INT32_MAX);
    EXPECT_EQ(Game::AxisCell(-3e10f), INT32_MIN);
    EXPECT_EQ(Game::AxisCell(std::nanf("")), 0);
}

class TilepatchFixture : public SpriteFixture {
protected:
    void TearDown() override
    {
        // The list of waits is static and outlives a test. A wait left behind by one test would be
        // counted by the next one that checks the size of the list, and would run on its ticks.
        Root::SystemInfo::WaitCallbacks.clear();
        SpriteFixture::TearDown();
    }
    // A patch with these counts and axes, one empty slot each, without a sprite.
    static QEN::StrongPtr<Game::Tilepatch> Patch(int cx, int cy, int cz, const Axes& axes, Vector3 midpoint = {})
    {
        QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
        patch->TileCountX = uint8_t(cx);
        patch->TileCountY = uint8_t(cy);
        patch->TileCountZ = uint8_t(cz);
        patch->TileAxisX = axes.x;
        patch->TileAxisY = axes.y;
        patch->TileAxisZ = axes.z;
        // The axes and the midpoint are written straight into the fields. No sprite is bound here,
        // so nothing derives the midpoint from the counts, and a test can choose one that does not
        // match the grid's middle.
        patch->Midpoint = midpoint;
        patch->Tiles.resize(size_t(cx * cy * cz), 0);
        return patch;
    }
    // A ready sprite of the running project whose data has these counts and axes.
    QEN::StrongPtr<Game::Sprite> MakeSprite(int cx, int cy, int cz, const Axes& axes)
    {
        // A test may ask for several sprites. The project is set up only for the first, so the
        // later ones share it.
        if (!m_project)
            UseProject({});
        QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
        sprite->CreateDefaultObject();
        QEN::StrongPtr<Game::SpriteData> data = sprite->Data();
        data->TileCountX = cx;
        data->TileCountY = cy;
        data->TileCountZ = cz;
        data->TileAxisX = axes.x;
        data->TileAxisY = axes.y;
        data->TileAxisZ = axes.z;
        return sprite;
    }
};

TEST_F(TilepatchFixture, NewPatchesHaveTheirDefaults)
{
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    EXPECT_EQ(patch->TintColor, Root::ColorHDR(1, 1, 1, 1));
    EXPECT_EQ(patch->TintSpecular, Root::ColorHDR(0, 0, 0, 1));
    EXPECT_EQ(patch->LayerColor, Root::ColorHDR(1, 1, 1, 1));
    // The slot array starts empty and the counts start at 0. Binding to a sprite relies on this
    // state to tell that the patch has no grid of its own yet.
    EXPECT_TRUE(patch->Tiles.empty());
    for (uint8_t low : { patch->TileSpanX1, patch->TileSpanY1, patch->TileSpanZ1 })
        EXPECT_EQ(low, 0);
    // Counts are bytes, so a span end of 255 reaches the last column of any grid without knowing
    // its size.
    for (uint8_t high : { patch->TileSpanX2, patch->TileSpanY2, patch->TileSpanZ2 })
        EXPECT_EQ(high, 255);
    for (uint8_t count : { patch->TileCountX, patch->TileCountY, patch->TileCountZ })
        EXPECT_EQ(count, 0);
    EXPECT_EQ(patch->TileAxisX, Vector3());
    EXPECT_EQ(patch->Midpoint, Vector3());
    EXPECT_FALSE(patch->Sprite.lock());
    EXPECT_EQ(patch->Get_BoundingBox(), Root::Box());
    // With counts of 0 even the coordinate (0, 0, 0) lies outside the grid. The lookup by vector
    // must give the same answer although the axes are still zero and cannot be inverted.
    EXPECT_EQ(patch->Func_GetSlotByCoord(0, 0, 0), -1);
    EXPECT_EQ(patch->Func_GetSlotByVector({ 0, 0, 0 }), -1);
}

TEST_F(TilepatchFixture, SlotsOfGridCoordinates)
{
    QEN::StrongPtr<Game::Tilepatch> patch = Patch(4, 3, 2, kAxes[0]);
    struct Case {
        int x, y, z, slot;
    };
    // A slot is x + 4 * (y + 3 * z), so (3, 2, 1) is 3 + 4 * 5 = 23 and (1, 0, 1) is 1 + 12 = 13.
    // Each coordinate needs its own range check: (4, 0, 0) would otherwise give 4, which is the
    // slot of (0, 1, 0).
    const Case cases[] = { { 0, 0, 0, 0 }, { 3, 2, 1, 23 }, { 2, 1, 0, 6 }, { 1, 0, 1, 13 }, { 4, 0, 0, -1 },
        { 0, 3, 0, -1 }, { 0, 0, 2, -1 }, { 0, 0, -1, -1 }, { -1, 0, 0, -1 }, { 0, -1, 0, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(patch->Func_GetSlotByCoord(c.x, c.y, c.z), c.slot) << c.x << ", " << c.y << ", " << c.z;
    // Every slot of the grid once, x fastest.
    int expected = 0;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(patch->Func_GetSlotByCoord(x, y, z), expected++);
}

TEST_F(TilepatchFixture, TilePositionsAreCellCentresOnTheLayerBase)
{
    // Slot 23 is the cell (3, 2, 1). The half cell is added along X and Y only, so the position is
    // the middle of the cell's base, not of its volume.
    EXPECT_EQ(Patch(4, 3, 2, kAxes[0])->Func_GetTilePosition(23), Vector3(3.5f, 2.5f, 1));
    // The midpoint is in the patch's own units, not in cells, and is therefore subtracted after
    // the axes have been applied.
    const Vector3 midpoint(5, -2, 1.5f);
    for (const Axes& axes : kAxes) {
        SCOPED_TRACE(axes.name);
        QEN::StrongPtr<Game::Tilepatch> patch = Patch(4, 3, 2, axes, midpoint);
        const glm::dmat3 basis = Basis(axes.x, axes.y, axes.z);
        // The slot counts up with x innermost, in the same order as the array layout. Changing the
        // loop order would pair positions with the wrong slots.
        int slot = 0;
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x, ++slot)
                    ExpectNear(patch->Func_GetTilePosition(slot),
                        basis * glm::dvec3(x + 0.5, y + 0.5, z) - Glm(midpoint), 1e-3);
    }
}

TEST_F(TilepatchFixture, SlotsUnderWorldPositions)
{
    // Cells of 32: a tile's position lies inside its own cell.
    QEN::StrongPtr<Game::Tilepatch> large = Patch(4, 3, 2, kAxes[1]);
    // The lookup first moves the position by half a unit along each axis direction. For the first
    // cell this turns the centre 16 into 16.5, well inside a width of 32, so position and slot are
    // inverse to each other here.
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ(large->Func_GetSlotByVector(large->Func_GetTilePosition(slot)), slot);
    // Unit cells: the half-unit step reaches the next cell along X and along Y.
    QEN::StrongPtr<Game::Tilepatch> unit = Patch(4, 3, 2, kAxes[0]);
    // The centre of cell (0, 0, 0) is (0.5, 0.5, 0). The half-unit step makes it (1, 1, 0.5),
    // which falls into cell (1, 1, 0).
    EXPECT_EQ(unit->Func_GetSlotByVector(unit->Func_GetTilePosition(0)), unit->Func_GetSlotByCoord(1, 1, 0));
    // Slot 3 is the last column: 3.5 plus the step is 4, past the end of a grid four cells wide,
    // so there is no slot.
    EXPECT_EQ(unit->Func_GetSlotByVector(unit->Func_GetTilePosition(3)), -1);

    // A placed patch over skewed axes: the oracle takes the patch's world matrix and the inverse basis from GLM.
    const Axes& axes = kAxes[3];
    const Vector3 midpoint(12, 4, 0);
    QEN::StrongPtr<Game::Tilepatch> patch = Patch(6, 5, 3, axes, midpoint);
    // Position, an uneven scale and a turn together make the world matrix differ from a plain
    // offset, so a lookup that skips or misorders one of them disagrees with the oracle.
    patch->Set_RawPosition({ 100, -40, 6 });
    patch->Set_RawScale({ 2, 2, 1 });
    patch->Set_RawOrientation(Facing(0.6f));
    const Root::Matrix4x4& world = patch->Get_MatrixWorld();
    // GLM's constructor fills columns, while the elements are passed row by row. The result is the
    // transpose of the world matrix, which is why it is transposed back before it is inverted
    // below.
    const glm::dmat4 toWorld(world.M11, world.M12, world.M13, world.M14, world.M21, world.M22, world.M23, world.M24,
        world.M31, world.M32, world.M33, world.M34, world.M41, world.M42, world.M43, world.M44);
    const glm::dmat3 inverse = glm::inverse(Basis(axes.x, axes.y, axes.z));
    // Each step is half a unit long whatever the length of the axis. It is added to the world
    // position before the inverse matrix is applied, so it follows the axes as stored, without the
    // patch's turn or scale.
    auto half = [](const Vector3& axis) { return Glm(axis) / (2.0 * glm::length(Glm(axis))); };
    int inside = 0;
    for (float u = -150; u <= 350; u += 23.7f) {
        for (float v = -150; v <= 250; v += 19.3f) {
            for (float w = -10; w <= 60; w += 11.1f) {
                const Vector3 position(u, v, w);
                const glm::dvec3 shifted = Glm(position) + half(axes.x) + half(axes.y) + half(axes.z);
                // Row vectors: the point is multiplied from the left.
                const glm::dvec4 local = glm::dvec4(shifted, 1.0) * glm::inverse(glm::transpose(toWorld));
                // The patch's local origin lies at the midpoint, so the midpoint is added back
                // before the inverse basis turns the point into cell units.
                const glm::dvec3 grid = inverse * (glm::dvec3(local) + Glm(midpoint));
                // Near a cell boundary the float lookup and the double oracle may round to
                // different sides, so such points prove nothing and are left out.
                if (glm::any(glm::lessThan(glm::abs(grid - glm::round(grid)), glm::dvec3(1e-3))))
                    continue;
                const glm::ivec3 cell(glm::floor(grid));
                const bool within = glm::all(glm::greaterThanEqual(cell, glm::ivec3(0)))
                    && glm::all(glm::lessThan(cell, glm::ivec3(6, 5, 3)));
                inside += within;
                // This is the slot formula for counts of 6, 5 and 3. It may be used only for cells
                // inside the grid, since an outside cell can produce the number of a valid slot.
                const int expected = within ? cell.x + 6 * (cell.y + 5 * cell.z) : -1;
                EXPECT_EQ(patch->Func_GetSlotByVector(position), expected) << u << ", " << v << ", " << w;
                // Unlike the slot lookup, the coordinate is not limited to the grid: a point
                // outside still gets its cell, including negative ones.
                const QEN::Array<int32_t> coordinate = patch->Func_GetTileCoordByVector(position, false);
                EXPECT_EQ(coordinate, (QEN::Array<int32_t> { cell.x, cell.y, cell.z }));
                // In whole patches the axes are the patch's sides.
                const glm::dvec3 wholes = glm::inverse(Basis(Vector3::Scale(axes.x, 6), Vector3::Scale(axes.y, 5),
                                              Vector3::Scale(axes.z, 3)))
                    * (glm::dvec3(local) + Glm(midpoint));
                if (glm::any(glm::lessThan(glm::abs(wholes - glm::round(wholes)), glm::dvec3(1e-3))))
                    continue;
                // Whole coordinates number patches laid side by side. This patch is (0, 0, 0),
                // cell 6 along X belongs to patch 1, and cell -1 belongs to patch -1.
                const glm::ivec3 whole(glm::floor(wholes));
                EXPECT_EQ(patch->Func_GetTileCoordByVector(position, true),
                    (QEN::Array<int32_t> { whole.x, whole.y, whole.z }));
            }
        }
    }
    // If the sampled region missed the patch, every expected slot would be -1 and the loop would
    // pass without testing anything. This makes sure enough samples hit real cells.
    EXPECT_GT(inside, 50);
}

TEST_F(TilepatchFixture, TileBytesAndTheirMessages)
{
    QEN::StrongPtr<Game::Tilepatch> patch = Patch(2, 2, 1, kAxes[0]);
    struct Case {
        const char* what;
        std::function<void()> run;
        Level level;
    };
    // A 2 by 2 by 1 patch has slots 0 to 3, so -1 and 4 are the nearest indices on either side.
    // Reading a tile only warns, while asking for a position or storing a tile is reported as an
    // error.
    const Case refused[] = {
        { "position of -1", [&] { EXPECT_EQ(patch->Func_GetTilePosition(-1), Vector3()); }, Level::E_Error },
        { "position past the end", [&] { EXPECT_EQ(patch->Func_GetTilePosition(4), Vector3()); }, Level::E_Error },
        { "tile of -1", [&] { EXPECT_EQ(patch->Func_GetTileSpriteTile(-1), -1); }, Level::E_Warning },
        { "tile past the end", [&] { EXPECT_EQ(patch->Func_GetTileSpriteTile(4), -1); }, Level::E_Warning },
        { "store past the end", [&] { patch->Func_SetTileSpriteTile(4, 1); }, Level::E_Error },
        { "store at -1", [&] { patch->Func_SetTileSpriteTile(-1, 1); }, Level::E_Error },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        QEN::LogCapture log;
        c.run();
        // Exactly one message is expected per call, so a check repeated in a nested call would
        // show up here.
        ASSERT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(c.level, "Invalid tile index.")) << log.Text();
    }
    // The refused stores must neither change a byte nor grow the array.
    EXPECT_EQ(patch->Tiles, (QEN::Array<uint8_t> { 0, 0, 0, 0 }));

    // This capture stays open to the end of the test, so everything below must run without a
    // message.
    QEN::LogCapture quiet;
    struct Store {
        int tile;
        uint8_t byte;
        int read;
    };
    // A tile is stored as its number plus one in a byte, with 0 for an empty slot. Tile 6 becomes
    // 7 and -1 becomes 0. Tile 254 is the highest that fits; 255 would need 256, whose low byte is
    // 0, so it reads back as empty.
    for (const Store& s :
        { Store { 0, 1, 0 }, Store { 6, 7, 6 }, Store { -1, 0, -1 }, Store { 255, 0, -1 }, Store { 254, 255, 254 } }) {
        // A box is planted first so that its reset can be seen. The check afterwards reads the
        // field itself, because the getter may compute a new box.
        patch->Set_BoundingBox({ 1, 1, 1, 2, 2, 2 });
        patch->Func_SetTileSpriteTile(3, s.tile);
        EXPECT_EQ(patch->Tiles[3], s.byte) << s.tile;
        EXPECT_EQ(patch->Func_GetTileSpriteTile(3), s.read) << s.tile;
        // A stored tile lets the box be computed again.
        EXPECT_EQ(patch->BoundingBox, Root::Box());
    }
    // A patch without counts has no positions.
    patch->TileCountY = 0;
    // Slot 1 is still inside the four stored bytes, so this is not the refused index from above:
    // the zero vector comes back without a message.
    EXPECT_EQ(patch->Func_GetTilePosition(1), Vector3());
    EXPECT_EQ(quiet.Count(), 0u) << quiet.Text();
}

TEST_F(TilepatchFixture, BindingTakesTheGridFromTheSprite)
{
    const Axes& axes = kAxes[2];
    // data holds the counts of the sprite's data, patch the patch's counts before binding and
    // stored the number of bytes it already has. counts and half are the results, half being the
    // midpoint in whole cells.
    struct Case {
        const char* what;
        int data[3];
        int patch[3];
        size_t stored;
        int counts[3];
        int half[3];
    };
    // An 8x8x1 data grid is taken as it is. 64x64x2 would need 8192 slots and drops to one layer
    // of 4096. Counts of 0 and 99 become 1 and 64. With 100 bytes stored, 5x4x5 matches exactly
    // and is used, while 8x8x1 has only 64 slots, so the patch gets the smallest cube that holds
    // them: 4x4x4 is 64, 5x5x5 is 125. A single missing count discards the other two.
    const Case cases[] = {
        { "data grid 8x8x1", { 8, 8, 1 }, { 0, 0, 0 }, 0, { 8, 8, 1 }, { 4, 4, 0 } },
        { "data grid 5x5x1", { 5, 5, 1 }, { 0, 0, 0 }, 0, { 5, 5, 1 }, { 2, 2, 0 } },
        { "too many slots", { 64, 64, 2 }, { 0, 0, 0 }, 0, { 64, 64, 1 }, { 32, 32, 0 } },
        { "counts clamped", { 0, 99, 3 }, { 0, 0, 0 }, 0, { 1, 64, 3 }, { 0, 32, 1 } },
        { "stored slots without a grid", { 8, 8, 1 }, { 0, 0, 0 }, 100, { 5, 5, 5 }, { 2, 2, 2 } },
        { "stored slots that fit", { 5, 4, 5 }, { 0, 0, 0 }, 100, { 5, 4, 5 }, { 2, 2, 2 } },
        { "one count missing", { 8, 8, 1 }, { 3, 0, 2 }, 0, { 8, 8, 1 }, { 4, 4, 0 } },
        { "own counts kept", { 8, 8, 1 }, { 3, 7, 2 }, 0, { 3, 7, 2 }, { 1, 3, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(c.data[0], c.data[1], c.data[2], axes);
        QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
        patch->TileCountX = uint8_t(c.patch[0]);
        patch->TileCountY = uint8_t(c.patch[1]);
        patch->TileCountZ = uint8_t(c.patch[2]);
        for (size_t i = 0; i < c.stored; ++i)
            patch->Tiles.push_back(uint8_t(i % 7));
        // The copy is needed because binding resizes the patch's own array in place.
        const QEN::Array<uint8_t> before = patch->Tiles;
        patch->Set_Sprite(sprite);
        EXPECT_EQ(patch->Sprite.lock(), sprite);
        EXPECT_EQ(patch->TileAxisX, axes.x);
        EXPECT_EQ(patch->TileAxisZ, axes.z);
        EXPECT_EQ(int(patch->TileCountX), c.counts[0]);
        EXPECT_EQ(int(patch->TileCountY), c.counts[1]);
        EXPECT_EQ(int(patch->TileCountZ), c.counts[2]);
        // One count of 0 is enough to make the binding choose a new grid and resize the array to
        // it. When all three are set, the array keeps its length, even 0 bytes for a 3x7x2 grid.
        const bool resized = c.patch[0] == 0 || c.patch[1] == 0 || c.patch[2] == 0;
        const size_t slots = resized ? size_t(c.counts[0] * c.counts[1] * c.counts[2]) : c.stored;
        ASSERT_EQ(patch->Tiles.size(), slots);
        // Resizing keeps the stored bytes at their indices and fills the rest with empty slots:
        // 100 bytes in a 5x5x5 grid are followed by 25 zeros.
        for (size_t i = 0; i < slots; ++i)
            EXPECT_EQ(patch->Tiles[i], i < before.size() ? before[i] : 0) << i;
        // Half of each count is rounded down before the axes are applied, so the midpoint falls on
        // a cell corner. For 5x5x1 over the skewed axes it is 2 * X + 2 * Y = (3, 8, 0.5).
        ExpectNear(patch->Midpoint, Basis(axes.x, axes.y, axes.z) * glm::dvec3(c.half[0], c.half[1], c.half[2]), 1e-4);
    }

    // An empty handle is stored and changes nothing else.
    QEN::StrongPtr<Game::Tilepatch> patch = Patch(2, 2, 1, kAxes[1], { 3, 3, 3 });
    // A real binding would have moved the midpoint to (32, 32, 0), one cell along X and Y, so the
    // kept (3, 3, 3) shows that the grid step was not run.
    patch->Set_Sprite(QEN::WeakPtr<Game::Sprite>());
    EXPECT_FALSE(patch->Sprite.lock());
    EXPECT_EQ(patch->Midpoint, Vector3(3, 3, 3));
    EXPECT_EQ(patch->Tiles.size(), 4u);
}

TEST_F(TilepatchFixture, BindingWaitsForALoadingSprite)
{
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(4, 2, 1, kAxes[1]);
    QEN::StrongPtr<Root::ResourceFormat> pending = Root::RFNull::Func__New();
    // One pending format is enough to keep the sprite from being ready, although its data is
    // already there. The test steers the wait by changing this status.
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    sprite->AddFormat(pending);
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->Set_Sprite(sprite);
    EXPECT_EQ(patch->TileCountX, 0);
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    // A tick while the format is still pending must leave the wait in the list and the patch
    // without a grid.
    Root::SystemInfo::Tick();
    EXPECT_EQ(patch->TileCountX, 0);
    pending->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // The wait is checked on a tick, not at the moment the status changes, so the binding needs
    // this second call. It also removes the wait.
    Root::SystemInfo::Tick();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_EQ(patch->TileCountX, 4);
    EXPECT_EQ(patch->Tiles.size(), 8u);
    EXPECT_EQ(patch->Midpoint, Vector3(64, 32, 0));

    // The wait holds neither the patch nor the sprite: a patch gone meanwhile ends it without effect.
    QEN::StrongPtr<Root::ResourceFormat> again = Root::RFNull::Func__New();
    again->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    sprite->AddFormat(again);
    // The new patch is a temporary and is gone at the end of this statement, before the tick,
    // while its wait is still in the list.
    Game::Tilepatch::Func__New()->Set_Sprite(sprite);
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    again->Status = Root::Enum_ResourceFormatStatus::E_Success;
    Root::SystemInfo::Tick();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());

    // A sprite without any format never binds.
    QEN::StrongPtr<Game::Sprite> empty = Game::Sprite::Func__New();
    QEN::StrongPtr<Game::Tilepatch> unbound = Game::Tilepatch::Func__New();
    unbound->Set_Sprite(empty);
    // The handle is stored although no binding follows, and no wait is queued that could never
    // end.
    EXPECT_EQ(unbound->Sprite.lock(), empty);
    EXPECT_EQ(unbound->TileCountX, 0);
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
}

TEST_F(TilepatchFixture, StoredFormRoundTripsAndBindsOnReading)
{
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(8, 8, 1, kAxes[1]);
    sprite->Name = "Grass";
    sprite->FolderPath = "Sprites";
    // The reader finds a sprite by its folder path and name among the project's resources, so it
    // has to be listed here before the patch is read back.
    m_project->Resources.push_back(sprite);
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->TintColor = Root::ColorHDR(0.5f, 0.25f, 1, 1);
    patch->TileSpanX1 = 2;
    patch->TileSpanZ2 = 9;
    for (uint8_t byte : { 0, 3, 0, 1, 2 })
        patch->Tiles.push_back(byte);
    // The field is set directly. Set_Sprite would bind at once and resize the five bytes, and the
    // stored form would no longer be that of a patch without a grid.
    patch->Sprite = sprite;

    QEN::SerialXMLWrite writer;
    patch->Serialize(&writer);
    String xml;
    writer.Print(xml);
    EXPECT_NE(xml.find("Sprites/Grass"), String::npos);
    EXPECT_NE(xml.find("TileSpanX1"), String::npos);
    // Derived values are not stored.
    EXPECT_EQ(xml.find("TileAxisX"), String::npos);
    EXPECT_EQ(xml.find("Midpoint"), String::npos);
    QEN::StrongPtr<Game::Tilepatch> read = Game::Tilepatch::Func__New();
    QEN::SerialXMLRead reader;
    // The domain must be set before the patch is read, because the sprite's path is resolved
    // against it during that step.
    reader.SetDomain(m_project);
    reader.Parse(xml);
    read->Serialize(&reader);
    EXPECT_EQ(read->TintColor, patch->TintColor);
    EXPECT_EQ(read->TileSpanX1, 2);
    EXPECT_EQ(read->TileSpanZ2, 9);
    EXPECT_EQ(read->Sprite.lock(), sprite);
    // Five stored slots and no counts: the reading binds the patch to a 2x2x2 grid.
    EXPECT_EQ(read->TileCountX, 2);
    // The sprite's own 8x8x1 grid does not match five bytes, so the smallest cube is used: 1 slot
    // is too few, 2x2x2 gives 8. The last three slots are new and empty.
    EXPECT_EQ(read->Tiles, (QEN::Array<uint8_t> { 0, 3, 0, 1, 2, 0, 0, 0 }));
    EXPECT_EQ(read->TileAxisY, kAxes[1].y);
    EXPECT_EQ(read->Midpoint, Vector3(32, 32, 32));

    QEN::StrongPtr<Game::Tilepatch> clone = QEN::StaticCast<Game::Tilepatch>(read->AbstractClone());
    EXPECT_TRUE(*clone == *read);
    // The clone has its own byte array. Changing it makes the two patches unequal, which also
    // shows that the bytes take part in the comparison.
    clone->Tiles[0] = 4;
    EXPECT_FALSE(*clone == *read);
}

// A project is read before all its resources are: a patch that names a sprite read later holds a placeholder, and
// so does the clone a running scene is made of. The patch binds to the sprite once a drawing finds it; until then
// it draws nothing and stops nothing.
TEST_F(TilepatchFixture, ASpriteNamedBeforeItIsReadBindsWhenTheDrawingFindsIt)
{
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(8, 8, 1, kAxes[1]);
    sprite->Name = "Grass";
    sprite->FolderPath = "Sprites";
    QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
    // The tile brings its own box, so the patch's box can be computed without any images.
    tile->BoundingBox = Root::Box(0, 0, 0, 2, 2, 2);
    sprite->Data()->Tiles.push_back(tile);
    const String xml = "<Game.Tilepatch Sprite=\"Sprites/Grass\" TileCountX=\"2\" TileCountY=\"1\" "
                       "TileCountZ=\"1\" Tiles=\"AQE=\"/>";
    QEN::StrongPtr<Game::Tilepatch> read = Game::Tilepatch::Func__New();
    // The reading runs without an application project and with the reader's domain alone. The
    // sprite is not among the project's resources yet, and leaving it unresolved must not be
    // logged.
    Root::SystemInfo::Set_AppProject(nullptr);
    {
        QEN::LogCapture log;
        QEN::SerialXMLRead reader;
        reader.SetDomain(m_project);
        reader.Parse(xml);
        read->Serialize(&reader);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    Root::SystemInfo::Set_AppProject(m_project);
    ASSERT_TRUE(read->Sprite.lock() && read->Sprite.lock()->Is_Placeholder());
    EXPECT_EQ(read->TileAxisX, Vector3());
    // The clone is taken while the sprite is still a placeholder, so it has to find the sprite by
    // itself later and cannot inherit a finished binding.
    QEN::StrongPtr<Game::Tilepatch> clone = QEN::StaticCast<Game::Tilepatch>(read->AbstractClone());
    {
        QEN::LogCapture log;
        // Asking for the box tries to resolve the sprite. The attempt fails with a warning and an
        // empty box, but keeps the placeholder, so a later call can try again.
        EXPECT_EQ(clone->Get_BoundingBox(), Root::Box());
        EXPECT_TRUE(log.Contains(Level::E_Warning, "Missing domain for unresolved resource: Sprites/Grass"))
            << log.Text();
        EXPECT_TRUE(clone->Sprite.lock()->Is_Placeholder());
    }
    m_project->Resources.push_back(sprite);
    QEN::LogCapture log;
    // The same call now finds the sprite, binds the patch and computes the box in one go. The
    // earlier empty result must not have been kept as the answer.
    const Root::Box box = clone->Get_BoundingBox();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_EQ(clone->Sprite.lock(), sprite);
    EXPECT_EQ(clone->TileAxisX, kAxes[1].x);
    EXPECT_EQ(clone->TileAxisY, kAxes[1].y);
    EXPECT_EQ(clone->TileCountX, 2);
    // The patch keeps its counts of 2, 1 and 1 from the stored form instead of the data's 8x8x1.
    // Halved and rounded down they are (1, 0, 0) cells of 32.
    EXPECT_EQ(clone->Midpoint, Vector3(32, 0, 0));
    // Two filled slots at the cell centres (-16, 16, 0) and (16, 16, 0), each holding the tile's box.
    EXPECT_EQ(clone->Func_GetTilePosition(0), Vector3(-16, 16, 0));
    EXPECT_EQ(clone->Func_GetTilePosition(1), Vector3(16, 16, 0));
    // Along X the boxes run from -16 to -14 and from 16 to 18, so their union is 34 wide. Along Y
    // and Z both tiles cover the same 2 units.
    EXPECT_EQ(box, Root::Box(-16, 16, 0, 34, 2, 2));
}

class TilepatchLua : public TilepatchFixture {
protected:
    // The cast is not checked at run time, so the scripter at this index has to be the Lua one.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
};

TEST_F(TilepatchLua, MembersThroughTheGlue)
{
    struct Case {
        String chunk;
        const char* result;
        // Left null, the case demands that nothing at all is logged, and the level is then not
        // used.
        const char* logged = nullptr;
        Level level = Level::E_Error;
    };
    // The prefix builds a 4x3x1 grid with unit axes and no sprite, so counts, axes and bytes are
    // exactly those written here. Slots 1, 3 and 11 hold the tiles 4, 0 and 8.
    const String grid = "local p = Game.Tilepatch() p.TileCountX = 4 p.TileCountY = 3 p.TileCountZ = 1 "
                        "p.TileAxisX = Root.Vector3(1, 0, 0) p.TileAxisY = Root.Vector3(0, 1, 0) "
                        "p.TileAxisZ = Root.Vector3(0, 0, 1) p.Tiles = { 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9 } ";
    // Results are joined into one string. The point (2.2, 1.7, 0.1) moves by the half-unit step to
    // (2.7, 2.2, 0.6), so cell 2, 2, 0 and length 3 read "2203". Bytes keep the low eight bits:
    // 300 is 44, -1 is 255, 256 is 0. Removing 261 therefore removes the first 5 of 5, 44, 5 and
    // leaves two bytes, "2445". With an X axis of 5 and a midpoint of 1, slot 1 lies at 7.5 - 1 =
    // 6.5.
    const Case cases[] = {
        { "return Game.Tilepatch():GetSlotByCoord(0, 0, 0)", "-1" },
        { grid + "return p:GetSlotByCoord(2, 1, 0) .. ' ' .. p:GetSlotByCoord(-1, 0, 0)", "6 -1" },
        { grid + "local t = p:GetTileCoordByVector(Root.Vector3(2.2, 1.7, 0.1), 0) return t[1] .. t[2] .. t[3] .. #t",
            "2203" },
        { grid + "return p:GetSlotByVector(Root.Vector3(1, 0, 0)) .. ' ' .. p:GetSlotByVector(Root.Vector3(9, 0, 0))",
            "1 -1" },
        // Positions are Lua's own copies; colours are borrowed from the patch.
        { grid + "local v = p:GetTilePosition(5) v.X = 100 return p:GetTilePosition(5).X .. ' ' .. v.X", "1.5 100.0" },
        { "local p = Game.Tilepatch() local c = p.TintColor c.Red = 0.5 return p.TintColor.Red", "0.5" },
        { grid + "return p:GetTileSpriteTile(0) .. ' ' .. p:GetTileSpriteTile(1)", "-1 4" },
        { grid + "p:SetTileSpriteTile(1, -1) p:SetTileSpriteTile(2, 7) return p:_GetAt_Tiles(1) .. p:_GetAt_Tiles(2)",
            "08" },
        { grid + "return p:GetTileSpriteTile(12)", "-1", "Invalid tile index.", Level::E_Warning },
        { grid + "return p:GetTilePosition(-1).X", "0.0", "Invalid tile index." },
        // The byte array: a fresh table per read, low bytes stored, bad indices only logged.
        { grid + "local t = p.Tiles t[2] = 77 return p:_GetAt_Tiles(1) .. tostring(p.Tiles == p.Tiles) .. #p.Tiles",
            "5false12" },
        { "local p = Game.Tilepatch() p:_Add_Tiles(5) p:_Add_Tiles(300) p:_Add_Tiles(5) p:_Remove_Tiles(261) "
          "return #p.Tiles .. p:_GetAt_Tiles(0) .. p:_GetBackAt_Tiles(0)",
            "2445" },
        { "local p = Game.Tilepatch() return p:_GetBackAt_Tiles(0)", "0",
            "Invalid 'unsigned char' array index: -1, size: 0" },
        // Setters store low bytes and recompute nothing.
        { grid
                + "p.TileCountX = 300 p.TileSpanY2 = -1 p.TileCountZ = 256 "
                  "return p.TileCountX .. ' ' .. p.TileSpanY2 .. ' ' .. p.TileCountZ .. ' ' .. #p.Tiles",
            "44 255 0 12" },
        { grid
                + "p.TileAxisX = Root.Vector3(5, 0, 0) p.Midpoint = Root.Vector3(1, 2, 3) "
                  "return p.Midpoint.Y .. ' ' .. p:GetTilePosition(1).X",
            "2.0 6.5" },
        { grid + "p.Tiles = {} return #p.Tiles .. p.TileCountX", "04" },
        { grid + "p.Tiles = { 1, 2, 300 } return p:_GetAt_Tiles(0) .. p:_GetAt_Tiles(1) .. p:_GetAt_Tiles(2)", "1244" },
        // Tile bytes come from a sequence in index order, also when the constructor put them out of order.
        { grid
                + "p.Tiles = { [2] = 6, [1] = 4, [3] = 8 } return p:_GetAt_Tiles(0) .. p:_GetAt_Tiles(1) .. "
                  "p:_GetAt_Tiles(2)",
            "468" },
        { grid + "local ok, e = pcall(function() p.Tiles = { 1, 2, x = 3 } end) return e .. ' ' .. #p.Tiles",
            "test:1: Array expected with the keys 1 to n; found the key x. 12" },
        { grid + "local ok, e = pcall(function() p.Tiles = { 1, nil, 3 } end) return e .. ' ' .. #p.Tiles",
            "test:1: Array expected with the keys 1 to n; found the key 3. 12" },
        { grid + "local ok, e = pcall(function() p.Tiles = { [0] = 1 } end) return e",
            "test:1: Array expected with the keys 1 to n; found the key 0." },
        { grid + "local ok, e = pcall(function() p.Tiles = 5 end) return e .. ' ' .. #p.Tiles",
            "test:1: Array expected but non-array was provided. 12" },
        { grid + "p:_Set_Tiles({ 3, 2 }) p:_Set_TileSpanX1(9) return #p.Tiles .. p.TileSpanX1", "29" },
        { grid + "p.Sprite = null return tostring(p.Sprite == null) .. p.TileCountX", "true4" },
        // Counts and the argument rules of the glue.
        { "local ok, e = pcall(function() return Game.Tilepatch():GetSlotByVector(Root.Vector3._New(), 1) end) return "
          "e",
            "test:1: Function 'Game::Tilepatch::GetSlotByVector' expected 1 argument(s), but 2 was provided. "
            "(Game.Tilepatch.GetSlotByVector(Position: Root.Vector3))" },
        { "local ok, e = pcall(function() return Game.Tilepatch():GetTileCoordByVector(Root.Vector3._New()) end) "
          "return e",
            "test:1: Function 'Game::Tilepatch::GetTileCoordByVector' expected 2 argument(s), but 1 was provided. "
            "(Game.Tilepatch.GetTileCoordByVector(Position: Root.Vector3, Whole: bool))" },
        { "local p = Game.Tilepatch() p:Tick(1, 2, 3) return p.TileCountX", "0" },
        { "local p = Game.Tilepatch(1, 2) local c = p:_Clone() c.TileSpanX1 = 3 return p.TileSpanX1 .. c.TileSpanX1",
            "03" },
    };
    for (const Case& c : cases) {
        // A new capture for each chunk keeps the messages of one case from counting for the next.
        QEN::LogCapture log;
        EXPECT_EQ(Eval(c.chunk), c.result) << c.chunk;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.level, c.logged)) << c.chunk << "\n" << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << c.chunk << "\n" << log.Text();
    }
}

TEST_F(TilepatchLua, TheGameStateWhileRunningOnly)
{
    // Without a state the script sees the null object, which is a userdata value and not nil.
    // Scripts therefore have to compare with null, since a plain truth test would succeed.
    EXPECT_EQ(Eval("return tostring(Game.State == null) .. type(Game.State)"), "trueuserdata");
    QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
    // The property has no storage of its own in this test: the state is put into the App scope's
    // variable, and the script reads it from there.
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
        = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
    EXPECT_EQ(Eval("return tostring(Game.State == null) .. tostring(Game._Get_State == null)"), "falsefalse");
    EXPECT_EQ(Eval("return #Game.State.Scenes"), "0");
    // The variable still holds the state, so the null seen by the script comes from the system
    // state alone.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    EXPECT_EQ(Eval("return tostring(Game.State == null)"), "true");
    // The system state is static, so it is set back before the last check, which would otherwise
    // run in the editing state.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    // The property cannot be assigned: the attempt raises a script error, which pcall turns into
    // false.
    EXPECT_EQ(Eval("local ok, e = pcall(function() Game.State = null end) return tostring(ok)"), "false");
}

} // namespace
