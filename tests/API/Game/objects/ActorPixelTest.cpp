// Actors drawn through a view on an OpenGL canvas under the test display: a body layer whose walk animation shows
// its frames at the pose times the test sets, with a second layer hung on the body's attachment track above it; and
// a sequence mirrored for the facing it lacks; and tracks of their own turns drawn one after the other. The frames are
// written to the build tree as "game-actor-*.png".
#include "tests/API/Game/view/GamePixelFixture.h"

#include "tests/API/Game/objects/ActorFixture.h"

#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteAnimation.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/view/View.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/script/Script.h"
#include "Toolkit/Image.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GamePixels;
using Drawing = Game::HologramParameters::Enum_DrawingFlags;

const Root::Color kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kYellow(255, 255, 0, 255);
const Root::ColorHDR kBackground(0, 0, 0, 1);
float kLookDown = 1.5707964f;

// An image of the size, its left half one colour and its right half another.
QEN::StrongPtr<Root::Image> SplitImage(int32_t width, int32_t height, const Root::Color& left, const Root::Color& right)
{
    QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(width, height, left, false);
    Toolkit::gui_image& pixels = *GUI::RFImage::Of(image)->RasterImage;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Root::Color& c = x < width / 2 ? left : right;
            uint8_t* p = pixels.get_data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
        }
    return image;
}

class ActorPixels : public GameViewPixels {
protected:
    // The hologram mesh cache outlives a test's tree; each test starts without it.
    void TearDown() override
    {
        Game::HologramParameters::ManagedHolograms.clear();
        GameViewPixels::TearDown();
    }
    // An image list of the images with its atlas designed.
    static QEN::StrongPtr<Root::ImageList> Sheet(const std::vector<QEN::StrongPtr<Root::Image>>& images)
    {
        QEN::StrongPtr<Root::ImageList> list = Root::ImageList::Func__New();
        QEN::StrongPtr<GUI::RFImageList> source = GUI::RFImageList::Func__New();
        for (const QEN::StrongPtr<Root::Image>& image : images)
            source->Images.push_back(image);
        list->AddFormat(source);
        QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
        list->AddFormat(atlas);
        EXPECT_EQ(atlas->Func_Import(source), Root::FormatSuccess);
        return list;
    }
    static QEN::StrongPtr<Game::SpriteTile> AddTile(const QEN::StrongPtr<Game::SpriteData>& data)
    {
        QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
        tile->Parent = data;
        data->Tiles.push_back(tile);
        return tile;
    }
    static QEN::StrongPtr<Game::SpriteSequence> AddSequence(
        const QEN::StrongPtr<Game::SpriteTile>& tile, const String& pose, const Root::Vector4& facing)
    {
        QEN::StrongPtr<Game::SpritePose> owner;
        for (const QEN::StrongPtr<Game::SpritePose>& existing : tile->Poses)
            if (existing->Name == pose)
                owner = existing;
        if (!owner) {
            owner = Game::SpritePose::Func__New();
            owner->Name = pose;
            owner->Parent = tile;
            tile->Poses.push_back(owner);
        }
        QEN::StrongPtr<Game::SpriteSequence> sequence = Game::SpriteSequence::Func__New();
        sequence->Orientation = facing;
        sequence->Parent = owner;
        owner->Sequences.push_back(sequence);
        return sequence;
    }
    // A track of the sequence showing an image (or an animation), lit by the scene's white ambient light, without
    // depth test.
    static QEN::StrongPtr<Game::SpriteSequenceTrack> AddTrack(
        const QEN::StrongPtr<Game::SpriteSequence>& sequence, int32_t image, int32_t animation = -1)
    {
        QEN::StrongPtr<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
        track->ImageIndex = image;
        track->AnimationIndex = animation;
        track->Hologram.Drawing = Drawing(int32_t(Drawing::E_Tinted) | int32_t(Drawing::E_Lit));
        track->Parent = sequence;
        sequence->Tracks.push_back(track);
        return track;
    }
    static Root::Vector4 Facing(float angle) { return Root::Vector4(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

    // A 64 by 64 canvas with one view over a lit scene that holds the actor; draws one frame.
    void DrawFrame(const QEN::StrongPtr<Game::Actor>& actor)
    {
        if (!m_canvas) {
            m_canvas = ShowCanvas(64, 64);
            m_view = ColourView(0, 64, 64, kBackground);
            scenes.back()->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
            // Looking straight down onto the ground plane, where flat sprites lie.
            scenes.back()->DefaultCamera->Orientation = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, kLookDown, 0));
        }
        if (actor && !actor->Parent.lock())
            scenes.back()->Func__Add_Children(actor);
        g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { m_view->Func_Draw(context); };
        ActiveGL().Func_Render(m_canvas, int32_t(Phase::E_Draw));
    }
    // The colours in one column of the canvas, bottom to top, each run once.
    static std::vector<Pixel> ColumnColours(int x)
    {
        std::vector<Pixel> runs;
        for (int y = 0; y < 64; ++y) {
            const Pixel pixel = PixelAt(x, y);
            if (runs.empty() || runs.back() != pixel)
                runs.push_back(pixel);
        }
        return runs;
    }

    QEN::StrongPtr<GUI::Canvas> m_canvas;
    QEN::StrongPtr<Game::View> m_view;
};

Pixel Of(const Root::Color& c)
{
    return Pixel { c.Red, c.Green, c.Blue, 255 };
}

// What a view's DrawBefore handler changes of the tile it is given.
std::function<void(Game::SpriteTile&)> g_change;
QEN::StrongPtr<Game::SpriteTile> g_changedTile;
void ChangeTheTile(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, QEN::StrongPtr<QEN::Abstract>)
{
    g_change(*g_changedTile);
}

} // namespace

TEST_F(ActorPixels, TheWalkShowsItsFramesAtThePoseTimes)
{
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    data->Images = Sheet({ SplitImage(16, 16, kRed, kRed), SplitImage(16, 16, kGreen, kGreen),
        SplitImage(16, 16, kBlue, kBlue), SplitImage(8, 8, kWhite, kWhite) });
    // The walk animation: three frames of 0.1 s.
    QEN::StrongPtr<Game::SpriteAnimation> walk = Game::SpriteAnimation::Func__New();
    walk->Parent = data;
    for (int32_t image = 0; image < 3; ++image) {
        QEN::StrongPtr<Game::SpriteAnimationFrame> frame = Game::SpriteAnimationFrame::Func__New();
        frame->ImageIndex = image;
        frame->Parent = walk;
        walk->Frames.push_back(frame);
    }
    data->Animations.push_back(walk);
    QEN::StrongPtr<Game::SpriteTile> body = AddTile(data);
    QEN::StrongPtr<Game::SpriteSequence> bodyWalk = AddSequence(body, "walk", Root::Vector4(0, 0, 0, 1));
    bodyWalk->Parent.lock()->SequenceDuration = 0.3f;
    AddTrack(bodyWalk, -1, 0);
    // The neck: an invisible track (no image) carrying attachment 1, 12 units above the body.
    QEN::StrongPtr<Game::SpriteSequenceTrack> neck = AddTrack(bodyWalk, -1);
    neck->AttachmentIndex = 1;
    neck->KeysPosition = { Game::SpriteSequenceKeyPosition(0, Root::Vector3(12, 0, 0)) };
    QEN::StrongPtr<Game::SpriteTile> head = AddTile(data);
    QEN::StrongPtr<Game::SpriteSequence> headWalk = AddSequence(head, "walk", Root::Vector4(0, 0, 0, 1));
    AddTrack(headWalk, 3)->RenderLayer = 1;
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);

    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Layers = { Game::ActorLayer(sprite, 0), Game::ActorLayer(sprite, 1, Root::ColorHDR(1, 1, 0, 1), 1) };
    actor->Poses = { Game::ActorPose("walk") };
    // Frame times come from the tick, 0.1 s a step; the test never reads the clock.
    Root::SystemInfo::TickInterval = 0.05;
    const Root::Color expected[] = { kRed, kGreen, kBlue, kRed, kGreen };
    for (size_t step = 0; step < std::size(expected); ++step) {
        SCOPED_TRACE(step);
        actor->Func_Tick();
        DrawFrame(actor);
        if (step == 0)
            WriteScreenshot(64, 64, "game-actor-walk");
        ASSERT_EQ(actor->Poses.size(), 1u);
        EXPECT_FLOAT_EQ(actor->Poses[0].Time, 0.05f + 0.1f * float(step)) << "set by the ticks below";
        Root::SystemInfo::TickInterval = 0.1;
        // The body fills 16 by 16 pixels about the centre; the yellow-tinted white head sits 12 above it.
        const Pixel centre = PixelAt(32, 32);
        EXPECT_EQ(centre, Of(expected[step]));
        EXPECT_EQ(PixelAt(32, 32 + 12), Of(kYellow));
        EXPECT_EQ(PixelAt(32, 4), (Pixel { 0, 0, 0, 255 }));
        EXPECT_EQ(PixelAt(4, 32), (Pixel { 0, 0, 0, 255 }));
        // The head's render layer stepped the depth bias; the draw resets it.
        GLfloat range[2] = { -1, -1 };
        glGetFloatv(GL_DEPTH_RANGE, range);
        EXPECT_EQ(range[0], 0.0f);
        EXPECT_EQ(range[1], 1.0f);
        // The body and the head, hung under each of the two entries of the body's sequence, keep what their draws
        // worked out; the neck shows nothing and keeps nothing.
        EXPECT_EQ(actor->m_entryMemos.list.size(), 3u);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ActorPixels, AFacingWithoutItsSequenceShowsTheMirroredOne)
{
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    data->Images = Sheet({ SplitImage(16, 16, kRed, kBlue) });
    QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
    AddTrack(AddSequence(tile, "stand", Facing(0)), 0);
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Layers = { Game::ActorLayer(sprite, 0) };
    DrawFrame(actor);
    const std::vector<Pixel> facing = ColumnColours(32);
    WriteScreenshot(64, 64, "game-actor-facing");
    actor->Orientation = Facing(3.14159265f);
    DrawFrame(actor);
    const std::vector<Pixel> mirrored = ColumnColours(32);
    WriteScreenshot(64, 64, "game-actor-mirrored");
    const Pixel black { 0, 0, 0, 255 };
    ASSERT_EQ(facing.size(), 4u);
    EXPECT_EQ(facing[0], black);
    EXPECT_EQ(facing[3], black);
    // The two halves swap sides.
    EXPECT_EQ(mirrored, (std::vector<Pixel> { black, facing[2], facing[1], black }));
    EXPECT_NE(facing[1], facing[2]);
}

// A view drawn among a scene's objects runs its draw events there: a handler that changes a sprite between two actors'
// draws is seen by the second, as when each actor builds its own entries and draws its tracks afresh: the pose's
// sequences, or the track the first actor drew (its image, its colour key).
TEST_F(ActorPixels, ASpriteAHandlerChangesBetweenTwoActorsDrawsShowsTheChangeOnTheSecond)
{
    const Root::Color kShown[] = { kRed, kGreen, kWhite };
    struct Case {
        const char* name;
        int32_t image;
        std::function<void(Game::SpriteTile&)> change;
        Root::Color first, second;
    };
    const Case cases[] = {
        { "the pose's sequences", 0,
            [](Game::SpriteTile& tile) { tile.Poses[0]->Sequences = tile.Poses[1]->Sequences; }, kRed, kGreen },
        { "the track's image", 0,
            [](Game::SpriteTile& tile) { tile.Poses[0]->Sequences[0]->Tracks[0]->ImageIndex = 1; }, kRed, kGreen },
        { "the track's colour key", 2,
            [](Game::SpriteTile& tile) {
                tile.Poses[0]->Sequences[0]->Tracks[0]->KeysColor
                    = { Game::SpriteSequenceKeyColor(0, Root::ColorHDR(0, 0, 1, 1)) };
            },
            kWhite, kBlue },
    };
    DrawFrame(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
        data->Images = Sheet({ SplitImage(16, 16, kShown[0], kShown[0]), SplitImage(16, 16, kShown[1], kShown[1]),
            SplitImage(16, 16, kShown[2], kShown[2]) });
        QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
        AddTrack(AddSequence(tile, "still", Root::Vector4(0, 0, 0, 1)), c.image);
        AddTrack(AddSequence(tile, "other", Root::Vector4(0, 0, 0, 1)), 1);
        QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);
        g_changedTile = tile;
        g_change = c.change;
        auto actorAt = [&](float x) {
            QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
            actor->Layers = { Game::ActorLayer(sprite, 0) };
            actor->Poses = { Game::ActorPose("still") };
            actor->Position = Root::Vector3(x, 0, 0);
            return actor;
        };
        const QEN::StrongPtr<Game::Actor> first = actorAt(-16);
        const QEN::StrongPtr<Game::Actor> second = actorAt(16);
        QEN::StrongPtr<Game::View> between = Game::View::Func__New();
        between->Event_DrawBefore = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
            reinterpret_cast<Root::Script::InternalFunction>(&ChangeTheTile), "");
        // A frame without the handler first: the sprite is ready, as in a game's later frames.
        scenes.back()->Func__Add_Children(first);
        scenes.back()->Func__Add_Children(second);
        DrawFrame(nullptr);
        scenes.back()->Func__Remove_Children(second);
        scenes.back()->Func__Add_Children(between);
        scenes.back()->Func__Add_Children(second);
        DrawFrame(nullptr);
        WriteScreenshot(64, 64, (std::string("game-actor-changed-between-") + std::to_string(&c - cases)).c_str());
        g_changedTile = nullptr;
        // The first was drawn before the change, the second after it.
        EXPECT_EQ(PixelAt(32, 32 - 16), Of(c.first));
        EXPECT_EQ(PixelAt(32, 32 + 16), Of(c.second));
        for (const QEN::StrongPtr<Game::Object>& object : { QEN::StrongPtr<Game::Object>(first),
                 QEN::StrongPtr<Game::Object>(between), QEN::StrongPtr<Game::Object>(second) })
            scenes.back()->Func__Remove_Children(object);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Tracks of their own turns about the view's axis draw one after the other, each in its own: a quarter turn, a half
// turn and the quarter turn again, against the image unturned. Unturned, the image's two halves lie side by side along
// a row; a half turn swaps them, a quarter turn lays them one above the other.
TEST_F(ActorPixels, TracksOfTheirOwnTurnsDrawnInTurnEachShowTheirTurn)
{
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    data->Images = Sheet({ SplitImage(16, 16, kRed, kBlue) });
    const float half = 0.70710678f;
    for (const Root::Vector4& turn :
        { Root::Vector4(0, 0, 0, 1), Root::Vector4(0, 0, half, half), Root::Vector4(0, 0, 1, 0) })
        AddTrack(AddSequence(AddTile(data), "still", Root::Vector4(0, 0, 0, 1)), 0)->KeysOrientation
            = { Game::SpriteSequenceKeyOrientation(0, turn) };
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);
    auto actorAt = [&](int32_t tile, float x) {
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Layers = { Game::ActorLayer(sprite, tile) };
        actor->Position = Root::Vector3(x, 0, 0);
        return actor;
    };
    const QEN::StrongPtr<Game::Actor> unturned = actorAt(0, 0);
    DrawFrame(unturned);
    // The unturned image about the centre: one half on the left, the other on the right, each the same up its column.
    const Pixel left = PixelAt(28, 28);
    const Pixel right = PixelAt(36, 28);
    ASSERT_NE(left, right);
    ASSERT_EQ(PixelAt(28, 36), left);
    ASSERT_EQ(PixelAt(36, 36), right);
    scenes.back()->Func__Remove_Children(unturned);
    // Drawn in this order, 20 units apart: up the canvas.
    const QEN::StrongPtr<Game::Actor> first = actorAt(1, -20);
    const QEN::StrongPtr<Game::Actor> middle = actorAt(2, 0);
    const QEN::StrongPtr<Game::Actor> last = actorAt(1, 20);
    for (const QEN::StrongPtr<Game::Actor>& actor : { first, middle, last })
        scenes.back()->Func__Add_Children(actor);
    // Twice: the second frame draws what the first one kept.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame(nullptr);
        if (frame == 0)
            WriteScreenshot(64, 64, "game-actor-turned-tracks");
        // The half turn swaps the halves, each the same up its column.
        for (const int y : { 28, 36 }) {
            EXPECT_EQ(PixelAt(28, y), right);
            EXPECT_EQ(PixelAt(36, y), left);
        }
        for (const int y : { 12, 52 }) {
            SCOPED_TRACE(y);
            EXPECT_EQ(PixelAt(28, y - 4), PixelAt(36, y - 4));
            EXPECT_EQ(PixelAt(28, y + 4), PixelAt(36, y + 4));
            EXPECT_NE(PixelAt(28, y - 4), PixelAt(28, y + 4));
            EXPECT_TRUE(PixelAt(28, y - 4) == left || PixelAt(28, y - 4) == right);
            EXPECT_TRUE(PixelAt(28, y + 4) == left || PixelAt(28, y + 4) == right);
        }
        // The one turn of the first and the last.
        EXPECT_EQ(PixelAt(28, 8), PixelAt(28, 48));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An image the atlas cuts into sections (two, one above the other: the atlas's pages are smaller than the image) on a
// bent plane, whose triangles each section keeps differ: actors of it drawn one after the other in one frame, frame
// after frame, show what each shows drawn alone, and each section's draw takes a model built for that section (the
// check that compares what the later actors' draws take as unchanged finds nothing differing).
TEST_F(ActorPixels, ActorsOfAnImageInSectionsShowWhatEachShowsDrawnAlone)
{
    QEN::StrongPtr<Root::ImageList> list = Root::ImageList::Func__New();
    list->MaximumDimension = 18;
    QEN::StrongPtr<GUI::RFImageList> source = GUI::RFImageList::Func__New();
    source->Images.push_back(SplitImage(16, 32, kRed, kBlue));
    list->AddFormat(source);
    QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
    list->AddFormat(atlas);
    ASSERT_EQ(atlas->Func_Import(source), Root::FormatSuccess);
    ASSERT_EQ(atlas->Items.size(), 1u);
    ASSERT_EQ(atlas->Items[0].Sections.size(), 2u);
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    data->Images = list;
    AddTrack(AddSequence(AddTile(data), "still", Root::Vector4(0, 0, 0, 1)), 0)->Hologram.Type
        = Game::HologramParameters::Enum_HologramType::E_PlaneBent;
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);
    std::vector<QEN::StrongPtr<Game::Actor>> actors;
    for (const float x : { -20.0f, 0.0f, 20.0f }) {
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Layers = { Game::ActorLayer(sprite, 0) };
        actor->Position = Root::Vector3(x, 0, 0);
        actors.push_back(actor);
    }
    auto readFrame = [] {
        std::vector<uint8_t> frame(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    };
    Game::HologramParameters::s_compareMatched = true;
    const size_t differedBefore = Game::HologramParameters::s_matchedDiffered;
    DrawFrame(nullptr);
    const std::vector<uint8_t> background = readFrame();
    // Each drawn alone, its pixels laid over the background: the actors do not overlap.
    std::vector<uint8_t> expected = background;
    for (const QEN::StrongPtr<Game::Actor>& actor : actors) {
        DrawFrame(actor);
        const std::vector<uint8_t> alone = readFrame();
        size_t shown = 0;
        for (size_t i = 0; i < alone.size(); i += 4) {
            if (std::equal(
                    alone.begin() + ptrdiff_t(i), alone.begin() + ptrdiff_t(i + 4), background.begin() + ptrdiff_t(i)))
                continue;
            std::copy_n(alone.begin() + ptrdiff_t(i), 4, expected.begin() + ptrdiff_t(i));
            ++shown;
        }
        EXPECT_GT(shown, 100u);
        scenes.back()->Func__Remove_Children(actor);
    }
    for (const QEN::StrongPtr<Game::Actor>& actor : actors)
        scenes.back()->Func__Add_Children(actor);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame(nullptr);
        if (frame == 0)
            WriteScreenshot(64, 64, "game-actor-sections");
        const std::vector<uint8_t> together = readFrame();
        size_t differing = 0;
        for (size_t i = 0; i < together.size(); ++i)
            differing += together[i] != expected[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_EQ(Game::HologramParameters::s_matchedDiffered, differedBefore);
    Game::HologramParameters::s_compareMatched = false;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A hologram drawn between two actors of one sprite shows the sprite's atlas page with filters of its own: the second
// actor shows its image with the track's filters again, as the first does, block by block.
TEST_F(ActorPixels, AHologramBetweenTwoActorsWithOtherFiltersLeavesTheSecondItsOwn)
{
    QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
    QEN::StrongPtr<Root::ImageList> list = Root::ImageList::Func__New();
    QEN::StrongPtr<GUI::RFImageList> source = GUI::RFImageList::Func__New();
    source->Images.push_back(SplitImage(4, 4, kRed, kBlue));
    list->AddFormat(source);
    QEN::StrongPtr<GUI::RFImageAtlas> atlas = GUI::RFImageAtlas::Func__New();
    list->AddFormat(atlas);
    ASSERT_EQ(atlas->Func_Import(source), Root::FormatSuccess);
    data->Images = list;
    AddTrack(AddSequence(AddTile(data), "still", Root::Vector4(0, 0, 0, 1)), 0);
    QEN::StrongPtr<Game::Sprite> sprite = GameTest::MakeSprite(data);
    auto actorAt = [&](float x) {
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Layers = { Game::ActorLayer(sprite, 0) };
        actor->Position = Root::Vector3(x, 0, 0);
        actor->Scale = Root::Vector3(4, 4, 4);
        return actor;
    };
    DrawFrame(nullptr);
    const QEN::StrongPtr<Game::Actor> first = actorAt(-16);
    QEN::StrongPtr<Game::Hologram> between = Game::Hologram::Func__New();
    between->Image = atlas->Canvases.at(0);
    between->Parameters.Filtering = Game::HologramParameters::Enum_FilteringMode::E_Bilinear;
    between->Scale = Root::Vector3(8, 8, 8);
    const QEN::StrongPtr<Game::Actor> second = actorAt(16);
    for (const QEN::StrongPtr<Game::Object>& object : { QEN::StrongPtr<Game::Object>(first),
             QEN::StrongPtr<Game::Object>(between), QEN::StrongPtr<Game::Object>(second) })
        scenes.back()->Func__Add_Children(object);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame(nullptr);
        if (frame == 0)
            WriteScreenshot(64, 64, "game-actor-filters-between");
        // Each actor's 16 pixels square: its two halves sharp, the same for both.
        for (int x = 24; x < 40; ++x) {
            SCOPED_TRACE(x);
            for (int y = 8; y < 24; ++y) {
                const Pixel low = PixelAt(x, y);
                EXPECT_TRUE(low == Of(kRed) || low == Of(kBlue));
                EXPECT_EQ(PixelAt(x, y + 32), low);
            }
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
