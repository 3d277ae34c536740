// What sprite tracks and holograms hand to the render context: the atlas section on the hologram mesh with its
// texture window and the reordered, turned scale; models, physics shapes in preview, image animations; the
// shadow-map gate, the preview end rule and the transparent colours that draw nothing; the texture filters by
// filtering mode; and the Lua surface of the drawing methods.
#include "SpriteFixture.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RenderContext.h"
#include "API/Game/objects/Hologram.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/SpritePose.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "API/Game/sprites/SpriteSequenceTrack.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/Image.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"

#include <cmath>
#include <cstring>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Phase = OpenGL::Renderer::Enum_RenderPhase;
using Vector3 = Root::Vector3;

// Records each model drawing with the renderer's world matrix and the mesh's texture window at that moment.
class RecordingContext : public GUI::RenderContext {
    QEN_OBJECT(RecordingContext)

public:
    // The recorder's sType is given the type of GUI::RenderContext before an instance is made, so
    // the new object goes by that type.
    static QEN::StrongPtr<RecordingContext> Make()
    {
        sType = GUI::RenderContext::sType;
        return QEN::NewPtr<RecordingContext>();
    }
    // Everything is kept as it was at the moment of the call. The world matrix is put back after
    // the drawing, and holograms that share a mesh also share its material, so reading either
    // later would show another state.
    struct Call {
        QEN::StrongPtr<Root::Model> model;
        int32_t animation;
        double time, speed;
        int32_t repeat;
        Root::ColorHDR color;
        Root::Matrix4x4 world;
        QEN::StrongPtr<Root::Image> texture;
        Root::Vector2 offset, scale;
    };
    void Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time, double speed,
        int32_t repeat, const Root::ColorHDR& color) override
    {
        // The cast is not checked, so the active renderer has to be an OpenGL::Renderer, as SetUp
        // makes it. The last three members start empty and are filled below when the model has a
        // material.
        Call call { model, animation, time, speed, repeat, color,
            static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr())->MatrixWorld, {}, {}, {} };
        QEN::StrongPtr<Root::Model> resolved = model;
        // A model without a format or without materials is still recorded, with a null texture, so
        // the number of calls stays right for plain models too.
        if (QEN::StrongPtr<OpenGL::RFModel> format = Game::ModelFormatOf(resolved);
            format && !format->Materials.empty()) {
            call.texture = format->Materials[0].TextureDiffuse;
            call.offset = format->Materials[0].TextureDiffuseOffset;
            call.scale = format->Materials[0].TextureDiffuseScale;
        }
        calls.push_back(call);
    }
    void Func_Draw3DBox(const Vector3& position, const Vector3& size, const Root::Vector4&, const Root::Color&,
        const Root::Color&) override
    {
        // One box adds two entries, its position and then its size, so a single drawn shape makes
        // boxes.size() 2.
        boxes.push_back(position);
        boxes.push_back(size);
    }
    QEN::Array<Call> calls;
    QEN::Array<Vector3> boxes;
};

// The rows of a matrix's upper 3 x 3 and its translation, each within the tolerance.
void ExpectAxes(const Root::Matrix4x4& m, const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& at)
{
    // Transforming the unit axes as directions gives the turned and scaled axes without the
    // translation; transforming the origin as a position gives the translation alone.
    const Vector3 rows[] = { m.TransformDirection(Vector3(1, 0, 0)), m.TransformDirection(Vector3(0, 1, 0)),
        m.TransformDirection(Vector3(0, 0, 1)), m.TransformPosition(Vector3(0, 0, 0)) };
    const Vector3 expected[] = { x, y, z, at };
    for (int i = 0; i < 4; ++i) {
        // The index in a failure's trace names the part: 0, 1 and 2 are the axes X, Y and Z, and 3
        // is the position.
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[i].X, expected[i].X, 1e-4);
        EXPECT_NEAR(rows[i].Y, expected[i].Y, 1e-4);
        EXPECT_NEAR(rows[i].Z, expected[i].Z, 1e-4);
    }
}

// Holds one track, in one sequence of one pose, drawn into a recording context instead of a
// window. SetUp makes the renderer active and gives the data an atlas with two items; a test then
// changes the track, calls Draw and reads context->calls. The calls pile up across drawings, so a
// test that counts them anew has to clear the list first.
class TrackDraw : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the renderer is set and cleared while
        // the base fixture is up.
        SpriteFixture::SetUp();
        renderer = OpenGL::Renderer::Func__New();
        // This pointer is global. The recorder reads the world matrix through it, and TearDown has
        // to clear it so that the next test does not start with this renderer.
        GUI::ActiveRenderer = renderer;
        context = RecordingContext::Make();
        data = Data();
        // Facing no turn of its own, so the drawing's turn is all there is.
        data->DefaultTrackOrientation = Root::Vector4(0, 0, 0, 1);
        pose = AddPose(AddTile(data), "walk");
        pose->SequenceDuration = 1;
        track = AddSequence(pose, 0)->Tracks[0];
        data->Images = Root::ImageList::Func__New();
        atlas = GUI::RFImageAtlas::Func__New();
        for (int i = 0; i < 2; ++i)
            atlas->Canvases.push_back(TexturedImage());
        // Item 0: 32 x 16 in one section; item 1: two sections on the two canvases.
        atlas->Items.push_back(Item(Root::Vector2(32, 16), { Section(0, Root::Rect(0.5f, 0, 0.5f, 1)) }));
        atlas->Items.push_back(Item(Root::Vector2(8, 8),
            { Section(0, Root::Rect(0, 0, 0.25f, 0.25f)), Section(1, Root::Rect(0.25f, 0.5f, 0.25f, 0.5f)) }));
        data->Images->AddFormat(atlas);
    }
    void TearDown() override
    {
        GUI::ActiveRenderer = nullptr;
        SpriteFixture::TearDown();
    }
    // An image with its texture format, so that drawing finds its filters without a GL context.
    static QEN::StrongPtr<Root::Image> TexturedImage()
    {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        image->AddFormat(OpenGL::RFTexture::Func__New());
        return image;
    }
    // The source rectangle is twice as wide as the texture rectangle, so a test can tell which of
    // the two was used. For item 0 the texture window must be 0.5 wide, from TextureRect, while
    // Hologram.Section must be 1 wide, from SourceTextureRect.
    static GUI::ImageAtlasItemSection Section(int32_t canvas, const Root::Rect& texture)
    {
        GUI::ImageAtlasItemSection section;
        section.CanvasIndex = canvas;
        section.TextureRect = texture;
        section.SourceTextureRect = Root::Rect(texture.X, texture.Y, texture.Width * 2, texture.Height);
        return section;
    }
    static GUI::ImageAtlasItem Item(const Root::Vector2& size, const QEN::Array<GUI::ImageAtlasItemSection>& sections)
    {
        GUI::ImageAtlasItem item;
        item.Size = size;
        item.Sections = sections;
        return item;
    }
    // The last colour, the layer's, is white here and so changes nothing: the recorded colour is
    // the track's key colour times the tint.
    void Draw(float time, bool preview = false, const Root::ColorHDR& tint = Root::ColorHDR(1, 1, 1, 1))
    {
        track->Func_Draw(
            context, data, pose, time, tint, Root::ColorHDR(0, 0, 0, 1), Root::ColorHDR(1, 1, 1, 1), preview);
    }
    // The scripter under number 3 is cast without a check, so it has to be the Lua one.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }

    QEN::StrongPtr<OpenGL::Renderer> renderer;
    QEN::StrongPtr<RecordingContext> context;
    QEN::StrongPtr<Game::SpriteData> data;
    QEN::StrongPtr<Game::SpritePose> pose;
    QEN::StrongPtr<Game::SpriteSequenceTrack> track;
    QEN::StrongPtr<GUI::RFImageAtlas> atlas;
};

TEST_F(TrackDraw, AnAtlasImageLiesOnTheHologramMeshInItsSectionsPlane)
{
    track->ImageIndex = 0;
    // With a single key the position is the same at any time, and it has to come out as the
    // translation of the world matrix.
    track->KeysPosition = { { 0, Vector3(5, 6, 7) } };
    // A scale that must not survive. Drawing an image sets it to (1, 1, 1), because the size
    // already comes in through the world matrix.
    track->Hologram.Scale = Vector3(9, 9, 9);
    Draw(0);
    ASSERT_EQ(context->calls.size(), 1u);
    const RecordingContext::Call& call = context->calls[0];
    // The track's hologram keeps a weak link to the mesh it was drawn with, and the context must
    // have been handed that same mesh.
    EXPECT_EQ(call.model.Ptr(), track->Hologram.CachedHologram.lock().Ptr());
    EXPECT_EQ(call.model->Name, "_InstantHologram_9PlaneFlat");
    EXPECT_EQ(call.texture.Ptr(), atlas->Canvases[0].Ptr());
    // Offset and scale are the section's TextureRect taken apart: (0.5, 0, 0.5, 1) gives the
    // offset (0.5, 0) and the scale (0.5, 1), the right half of the canvas.
    EXPECT_EQ(call.offset, Root::Vector2(0.5f, 0));
    EXPECT_EQ(call.scale, Root::Vector2(0.5f, 1));
    EXPECT_EQ(track->Hologram.Section, Root::Rect(0.5f, 0, 1, 1));
    EXPECT_EQ(track->Hologram.Scale, Vector3(1, 1, 1));
    // The size (32, 16, 16) handed on as (16, 32, 16) and turned a quarter about -Y: X onto +Z, Z onto -X.
    ExpectAxes(call.world, Vector3(0, 0, 16), Vector3(0, 32, 0), Vector3(-16, 0, 0), Vector3(5, 6, 7));
    EXPECT_EQ(call.color, Root::ColorHDR(1, 1, 1, 1));
    EXPECT_EQ(call.animation, 0);
    EXPECT_EQ(call.speed, 1.0);
    // The drawing leaves the world matrix as it found it.
    EXPECT_EQ(renderer->MatrixWorld, Root::Matrix4x4());
}

TEST_F(TrackDraw, WhatATrackShowsAndWhenItShowsNothing)
{
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    QEN::StrongPtr<OpenGL::RFModel> format = OpenGL::RFModel::Func__New();
    // The format has no materials. That is enough for the model to be drawn, and the recorder
    // leaves its texture null.
    model->AddFormat(format);
    data->Models = { model };
    QEN::StrongPtr<Game::ShapeBox> box = Game::ShapeBox::Func__New();
    data->PhysicsShapes = { box };
    QEN::StrongPtr<Game::SpriteAnimation> animation = Game::SpriteAnimation::Func__New();
    // The frames show atlas items 0 and 1 and then no item at all. The -1 of the third frame is
    // what the logged error complains about.
    for (int32_t image : { 0, 1, -1 }) {
        QEN::StrongPtr<Game::SpriteAnimationFrame> frame = Game::SpriteAnimationFrame::Func__New();
        frame->ImageIndex = image;
        animation->Frames.push_back(frame);
    }
    // The second animation has no frames, so index 1 is valid but shows nothing, while index 2
    // lies past the end.
    data->Animations = { animation, Game::SpriteAnimation::Func__New() };
    const Root::ColorHDR white(1, 1, 1, 1);
    enum Shows { Nothing, Image0, Image1, Model, Shape };
    const struct {
        const char* name;
        // An index of -1 means that nothing of that kind is chosen. Where two are set, an image
        // wins over a model or an animation, and a model wins over a shape.
        int32_t image, animation, model, shape;
        float time;
        bool preview;
        // An alpha of 0 in the tint or in the key colour stops the drawing, whatever the other
        // channels hold. An alpha of 0.01 still draws, so nothing is rounded away to transparent.
        Root::ColorHDR tint, key;
        Shows shows;
        // Null means that the case must log nothing at all, so a choice past the end of a list has
        // to be passed over in silence.
        const char* logged;
    } cases[] = {
        { "image over model", 0, -1, 0, -1, 0, false, white, white, Image0, nullptr },
        { "model", -1, -1, 0, -1, 0, false, white, white, Model, nullptr },
        { "model past the end", -1, -1, 1, -1, 0, false, white, white, Nothing, nullptr },
        { "model over shape", -1, -1, 0, 0, 0, true, white, white, Model, nullptr },
        { "shape only in preview", -1, -1, -1, 0, 0, false, white, white, Nothing, nullptr },
        { "shape in preview", -1, -1, -1, 0, 0, true, white, white, Shape, nullptr },
        { "shape past the end", -1, -1, -1, 1, 0, true, white, white, Nothing, nullptr },
        { "nothing chosen", -1, -1, -1, -1, 0, true, white, white, Nothing, nullptr },
        { "item past the atlas", 2, -1, -1, -1, 0, false, white, white, Nothing, nullptr },
        { "animation frame 0", -1, 0, -1, -1, 0.05f, false, white, white, Image0, nullptr },
        { "animation frame 1", -1, 0, -1, -1, 0.15f, false, white, white, Image1, nullptr },
        { "a frame of no item", -1, 0, -1, -1, 0.25f, false, white, white, Nothing,
            "Invalid 'GUI.ImageAtlasItem' array index: -1, size: 2" },
        { "animation without frames", -1, 1, -1, -1, 0, false, white, white, Nothing, nullptr },
        { "animation past the end", -1, 2, -1, -1, 0, false, white, white, Nothing, nullptr },
        { "image over animation", 1, 0, -1, -1, 0.05f, false, white, white, Image1, nullptr },
        { "transparent tint", 0, -1, -1, -1, 0, false, Root::ColorHDR(1, 1, 1, 0), white, Nothing, nullptr },
        { "transparent key", -1, -1, 0, -1, 0, false, white, Root::ColorHDR(1, 0, 0, 0), Nothing, nullptr },
        { "faint tint", 0, -1, -1, -1, 0, false, Root::ColorHDR(1, 1, 1, 0.01f), white, Image0, nullptr },
    };
    // Without a duration the time is passed on as it is, so 0.05, 0.15 and 0.25 fall into frames
    // 0, 1 and 2 of the animation.
    pose->SequenceDuration = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        track->ImageIndex = c.image;
        track->AnimationIndex = c.animation;
        track->ModelIndex = c.model;
        track->PhysicsShapeIndex = c.shape;
        // A single colour key holds at any time, so the key colour of a case does not depend on
        // its time.
        track->KeysColor = { { 0, c.key } };
        context->calls.clear();
        context->boxes.clear();
        QEN::LogCapture log;
        Draw(c.time, c.preview, c.tint);
        // Item 0 has one section and item 1 has two, with one model drawing for each. A shape
        // counts as 0 here because it goes through Draw3DBox.
        const size_t draws = c.shows == Image0 ? 1 : c.shows == Image1 ? 2 : c.shows == Model ? 1 : 0;
        // Asserted because the checks below index into the calls, up to calls[1] for the second
        // item.
        ASSERT_EQ(context->calls.size(), draws);
        EXPECT_EQ(context->boxes.size(), c.shows == Shape ? 2u : 0u);
        if (c.shows == Model) {
            EXPECT_EQ(context->calls[0].model.Ptr(), model.Ptr());
            // A model keeps its own scale: no size and no turn.
            ExpectAxes(context->calls[0].world, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3());
        }
        if (c.shows == Image0)
            EXPECT_EQ(context->calls[0].offset, Root::Vector2(0.5f, 0));
        if (c.shows == Image1) {
            // One drawing per section, each on its own canvas with its own window.
            EXPECT_EQ(context->calls[0].texture.Ptr(), atlas->Canvases[0].Ptr());
            EXPECT_EQ(context->calls[1].texture.Ptr(), atlas->Canvases[1].Ptr());
            EXPECT_EQ(context->calls[1].offset, Root::Vector2(0.25f, 0.5f));
            // The hologram keeps the section drawn last. The second one is (0.25, 0.5, 0.25, 0.5),
            // and its source rectangle doubles the width to 0.5.
            EXPECT_EQ(track->Hologram.Section, Root::Rect(0.25f, 0.5f, 0.5f, 0.5f));
            ExpectAxes(context->calls[1].world, Vector3(0, 0, 8), Vector3(0, 8, 0), Vector3(-8, 0, 0), Vector3());
        }
        if (c.logged)
            EXPECT_TRUE(log.Contains(Level::E_Error, c.logged)) << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

TEST_F(TrackDraw, ColoursTimesAndPhases)
{
    track->ImageIndex = 0;
    // Key (0.5, 1, 1) times tint (1, 0.5, 1) is (0.5, 0.5, 1), and the layer's 0.25 then brings
    // blue down to 0.25. Each factor lowers a channel of its own, so a missing one shows at once.
    track->KeysColor = { { 0, Root::ColorHDR(0.5f, 1, 1, 1) } };
    track->KeysPosition = { { 0, Vector3(0, 0, 0) }, { 1, Vector3(10, 0, 0) } };
    // The key colour times the tint, times the layer colour while Tinted.
    track->Func_Draw(context, data, pose, 0, Root::ColorHDR(1, 0.5f, 1, 1), Root::ColorHDR(0, 0, 0, 1),
        Root::ColorHDR(1, 1, 0.25f, 1), false);
    // 28 is the default 29 without the bit 1, Tinted. The layer colour then drops out and blue
    // stays 1, while key and tint still count.
    track->Hologram.Drawing = Game::HologramParameters::Enum_DrawingFlags(28);
    track->Func_Draw(context, data, pose, 0, Root::ColorHDR(1, 0.5f, 1, 1), Root::ColorHDR(0, 0, 0, 1),
        Root::ColorHDR(1, 1, 0.25f, 1), false);
    ASSERT_EQ(context->calls.size(), 2u);
    EXPECT_EQ(context->calls[0].color, Root::ColorHDR(0.5f, 0.5f, 0.25f, 1));
    EXPECT_EQ(context->calls[1].color, Root::ColorHDR(0.5f, 0.5f, 1, 1));

    // The time reaches the keys and the model drawing mapped by the track's repeating method.
    const struct {
        // x is where the position keys put the track, and handedTime is what the model drawing
        // receives. Both must come from the same mapped time: with duration 1, the time 1.25 wraps
        // to 0.25, which gives x = 10 * 0.25 = 2.5.
        float duration, time;
        bool preview;
        float x, handedTime;
    } times[] = {
        { 1, 0.25f, false, 2.5f, 0.25f },
        { 1, 1.25f, false, 2.5f, 0.25f },
        // At the very end a preview shows the last moment, a game the loop's start.
        { 1, 1, false, 0, 0 },
        { 1, 1, true, 10, 1 },
        { 64, 64, true, 10, 64 },
        { 0, 0.5f, false, 5, 0.5f },
    };
    for (const auto& c : times) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.time << " " << c.preview);
        pose->SequenceDuration = c.duration;
        // The second key moves to the end of the pose, so x is 10 * time / duration in each row.
        // Without a duration it stays at 1, and the unwrapped time 0.5 gives 5.
        track->KeysPosition.back().Time = c.duration > 0 ? c.duration : 1;
        context->calls.clear();
        Draw(c.time, c.preview);
        ASSERT_EQ(context->calls.size(), 1u);
        // M41 is the X part of the world matrix's translation.
        EXPECT_NEAR(context->calls[0].world.M41, c.x, 1e-3);
        EXPECT_NEAR(context->calls[0].time, c.handedTime, 1e-5);
        if (c.preview) {
            // The preview has to stop just short of the end, since the end itself would wrap to
            // the start. Just below 64, floats lie about 0.000004 apart, so a fixed step back of
            // 0.000001 would be lost there; the row with 64 checks that the time still ends up
            // smaller.
            EXPECT_LT(context->calls[0].time, double(c.duration));
        }
    }

    // In the shadow-map pass only holograms that cast shadows draw.
    renderer->CurrentPhase = Phase::E_ShadowMap;
    // 13 is 29 without the bit 16, the flag that lets a hologram cast a shadow.
    track->Hologram.Drawing = Game::HologramParameters::Enum_DrawingFlags(13);
    context->calls.clear();
    Draw(0.5f);
    EXPECT_TRUE(context->calls.empty());
    track->Hologram.Drawing = Game::HologramParameters::Enum_DrawingFlags(29);
    // The list is not cleared between the two drawings, so the one call counted below is this one
    // alone.
    Draw(0.5f);
    EXPECT_EQ(context->calls.size(), 1u);
}

TEST_F(TrackDraw, HologramsDrawTheirImageAtTheirPlace)
{
    QEN::StrongPtr<Game::Hologram> hologram = Game::Hologram::Func__New();
    QEN::StrongPtr<Root::Image> image = TexturedImage();
    hologram->Image = image;
    hologram->Position = Vector3(100, 0, 0);
    hologram->Scale = Vector3(2, 3, 4);
    hologram->Time = 1.5f;
    hologram->TintColor = Root::ColorHDR(1, 0.5f, 1, 1);
    hologram->Set_LayerColor(Root::ColorHDR(0.5f, 1, 1, 1));
    // As with a track, this scale is overwritten with (1, 1, 1) when an image is drawn; the size
    // comes from the object's own scale, (2, 3, 4).
    hologram->Parameters.Scale = Vector3(7, 7, 7);
    // Stands for a value left behind by an earlier sprite track. A hologram belongs to no track,
    // so drawing it has to set the number back to 0.
    renderer->CurrentSpriteTrack = 5;
    hologram->Func_Draw(context);
    ASSERT_EQ(context->calls.size(), 1u);
    // A copy and not a reference: the drawings below add to the list, which may move its elements
    // and would leave a reference dangling.
    const RecordingContext::Call call = context->calls[0];
    EXPECT_EQ(call.texture.Ptr(), image.Ptr());
    // An image that comes from no atlas is shown whole, with the window from (0, 0) at scale (1,
    // 1).
    EXPECT_EQ(call.offset, Root::Vector2(0, 0));
    EXPECT_EQ(call.scale, Root::Vector2(1, 1));
    EXPECT_EQ(call.time, 1.5);
    // Tint (1, 0.5, 1) times layer colour (0.5, 1, 1).
    EXPECT_EQ(call.color, Root::ColorHDR(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(renderer->CurrentSpriteTrack, 0);
    EXPECT_EQ(hologram->Parameters.Scale, Vector3(1, 1, 1));
    // The object's world matrix, which leaves the scale to the drawing, then the scale (4, 2, 3), turned.
    ExpectAxes(call.world, Vector3(0, 0, 4), Vector3(0, 2, 0), Vector3(-3, 0, 0), Vector3(100, 0, 0));

    // Two holograms that differ only in tint share one mesh.
    QEN::StrongPtr<Game::Hologram> other = QEN::StaticCast<Game::Hologram>(hologram->AbstractClone());
    other->TintColor = Root::ColorHDR(0, 1, 0, 1);
    other->Func_Draw(context);
    ASSERT_EQ(context->calls.size(), 2u);
    // The tint travels with the drawing call and is no part of the mesh, so a different tint needs
    // no second mesh.
    EXPECT_EQ(context->calls[1].model.Ptr(), call.model.Ptr());

    // In the shadow-map pass a hologram that casts no shadow draws nothing; a patch is built for its drawn size.
    renderer->CurrentPhase = Phase::E_ShadowMap;
    hologram->Parameters.Drawing = Game::HologramParameters::Enum_DrawingFlags(13);
    hologram->Func_Draw(context);
    EXPECT_EQ(context->calls.size(), 2u);
    // The phase has to change back first: the hologram still has the flags 13 and would draw
    // nothing in the shadow-map pass.
    renderer->CurrentPhase = Phase::E_Draw;
    hologram->Parameters.Type = Game::HologramParameters::Enum_HologramType::E_PatchStretched;
    hologram->Func_Draw(context);
    ASSERT_EQ(context->calls.size(), 3u);
    // The name carries the 2 and the 3 of the hologram's scale, so a patch of another size gets a
    // mesh of its own. A plain plane has no size in its name and is shared across sizes.
    EXPECT_EQ(context->calls[2].model->Name, "_InstantHologram_9PatchStretched2x3x0.333333x32.000000");

    // A Custom set without a model to show draws nothing.
    hologram->Parameters.Type = Game::HologramParameters::Enum_HologramType::E_Custom;
    // The set has no model at all in this drawing, and in the next a model without any format. The
    // count has to stay at 3 after both.
    hologram->Func_Draw(context);
    QEN::StrongPtr<Root::Model> empty = Root::Model::Func__New();
    hologram->Parameters.Model = empty;
    hologram->Func_Draw(context);
    EXPECT_EQ(context->calls.size(), 3u);
}

TEST_F(TrackDraw, FacingModesTurnTheHologramTowardsTheEye)
{
    using Mode = Game::HologramParameters::Enum_RenderingMode;
    // The sine and cosine of 45 degrees, so quarterZ below is a turn of 90 degrees about Z. It
    // also serves as the length of each part of a unit direction at 45 degrees.
    const float r = 0.70710678f;
    const Root::Vector4 none(0, 0, 0, 1);
    const Root::Vector4 quarterZ(0, 0, r, r);
    const struct {
        const char* name;
        Mode mode;
        // The hologram stands at (10, 0, 0) in all cases, and the expected forward runs from the
        // eye to it. From (10, -10, 10) that is (0, 10, -10), or (0, r, -r) at unit length. A
        // facing mode first drops the part along its own axis: Z leaves (0, 10, 0), which gives
        // (0, 1, 0).
        Vector3 eye;
        Root::Vector4 objectTurn, rotation;
        // Where the hologram's forward (-Y) and up (+Z) point in the world afterwards.
        Vector3 forward, up;
    } cases[] = {
        { "billboard level", Mode::E_Billboard, Vector3(0, 0, 0), none, none, Vector3(1, 0, 0), Vector3(0, 0, 1) },
        { "billboard from above", Mode::E_Billboard, Vector3(10, -10, 10), none, none, Vector3(0, r, -r),
            Vector3(0, r, r) },
        // Along the world's up any roll would do: the shortest turn decides.
        { "billboard from straight above", Mode::E_Billboard, Vector3(10, 0, 50), none, none, Vector3(0, 0, -1),
            Vector3(0, -1, 0) },
        { "overlay", Mode::E_Overlay, Vector3(10, -10, 10), none, none, Vector3(0, r, -r), Vector3(0, r, r) },
        { "facing Z keeps upright", Mode::E_FacingZ, Vector3(10, -10, 10), none, none, Vector3(0, 1, 0),
            Vector3(0, 0, 1) },
        { "facing Y", Mode::E_FacingY, Vector3(0, -5, 0), none, none, Vector3(1, 0, 0), Vector3(0, 0, 1) },
        // Nothing left of the direction: the rotation stays.
        { "facing Z from straight above", Mode::E_FacingZ, Vector3(10, 0, 50), none, none, Vector3(0, -1, 0),
            Vector3(0, 0, 1) },
        { "facing X along X", Mode::E_FacingX, Vector3(0, 0, 0), none, none, Vector3(0, -1, 0), Vector3(0, 0, 1) },
        { "default", Mode::E_Default, Vector3(0, 0, 0), none, none, Vector3(0, -1, 0), Vector3(0, 0, 1) },
        // The hologram's own rotation acts first: its -X, turned onto -Y, is what faces along the view.
        { "own rotation first", Mode::E_Billboard, Vector3(0, 0, 0), none, quarterZ, Vector3(1, 0, 0),
            Vector3(0, 0, 1) },
        // A turned object still faces the eye.
        { "turned object", Mode::E_Billboard, Vector3(0, 0, 0), quarterZ, none, Vector3(1, 0, 0), Vector3(0, 0, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, because DrawPre keeps its last placement and no case may lean
        // on the one before.
        Game::HologramParameters parameters;
        parameters.Rendering = c.mode;
        const Root::Matrix4x4 world
            = Root::Matrix4x4::CreateTransformation(Vector3(10, 0, 0), Vector3(1, 1, 1), c.objectTurn, {});
        renderer->Set_MatrixWorld(world);
        // The view of an unturned camera at the eye moves the world by the eye's negative
        // position.
        renderer->Set_MatrixView(Root::Matrix4x4::CreateTranslation(Vector3(-c.eye.X, -c.eye.Y, -c.eye.Z)));
        parameters.Func_DrawPre(context, Vector3(), Vector3(1, 1, 1), c.rotation);
        // Copied before DrawPost, which puts the old world matrix back. The checks below need the
        // matrix that was in force between the two calls.
        const Root::Matrix4x4 placed = renderer->MatrixWorld;
        parameters.Func_DrawPost(context);
        EXPECT_EQ(renderer->MatrixWorld, world);
        // A quarter turn about Z takes -X to -Y. With that rotation it is therefore the mesh's -X
        // that ends up as forward, and without it -Y itself.
        const Vector3 forward = placed.TransformDirection(c.rotation == none ? Vector3(0, -1, 0) : Vector3(-1, 0, 0));
        EXPECT_NEAR(forward.X, c.forward.X, 1e-5);
        EXPECT_NEAR(forward.Y, c.forward.Y, 1e-5);
        EXPECT_NEAR(forward.Z, c.forward.Z, 1e-5);
        const Vector3 up = placed.TransformDirection(Vector3(0, 0, 1));
        EXPECT_NEAR(up.X, c.up.X, 1e-5);
        EXPECT_NEAR(up.Y, c.up.Y, 1e-5);
        EXPECT_NEAR(up.Z, c.up.Z, 1e-5);
    }
    // The eye of a turned camera's view.
    Game::HologramParameters parameters;
    parameters.Rendering = Mode::E_Billboard;
    renderer->Set_MatrixWorld(Root::Matrix4x4::CreateTranslation(Vector3(10, 0, 0)));
    // For an unturned camera the eye can be read straight from the view's translation; for a
    // turned one the rotation has to be undone first. The point looked at, (3, 4, 5), plays no
    // part in the result: a billboard follows the line from the eye to the hologram, here (10, 20,
    // 0).
    renderer->Set_MatrixView(Root::Matrix4x4::CreateLookAt(Vector3(0, -20, 0), Vector3(3, 4, 5), Vector3(0, 0, 1)));
    parameters.Func_DrawPre(context, Vector3(), Vector3(1, 1, 1), none);
    const Vector3 forward = renderer->MatrixWorld.TransformDirection(Vector3(0, -1, 0));
    const Vector3 expected = Vector3(10, 20, 0).Normalized();
    EXPECT_NEAR(forward.X, expected.X, 1e-5);
    EXPECT_NEAR(forward.Y, expected.Y, 1e-5);
    EXPECT_NEAR(forward.Z, expected.Z, 1e-5);
    parameters.Func_DrawPost(context);
}

TEST_F(TrackDraw, OneParameterSetIsPlacedAnewWheneverAPartOfItsPlacementChanges)
{
    // DrawPre keeps its last placement: one set drawn again and again, changing one input at a time.
    const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Vector3(0.5f, 0, 1));
    // The second step repeats the first, so a kept placement has to give the same matrix. The
    // later ones change position, scale, rotation and world one at a time, and the last returns to
    // the first inputs, which fails if one of them is missing from the comparison with the kept
    // placement.
    const struct {
        const char* name;
        Root::Matrix4x4 world;
        Vector3 position, scale;
        Root::Vector4 rotation;
    } steps[] = {
        { "first", Root::Matrix4x4(), Vector3(1, 2, 3), Vector3(1, 1, 1), Root::Vector4() },
        { "again", Root::Matrix4x4(), Vector3(1, 2, 3), Vector3(1, 1, 1), Root::Vector4() },
        { "moved", Root::Matrix4x4(), Vector3(4, 2, 3), Vector3(1, 1, 1), Root::Vector4() },
        { "scaled", Root::Matrix4x4(), Vector3(4, 2, 3), Vector3(2, 3, 4), Root::Vector4() },
        { "turned", Root::Matrix4x4(), Vector3(4, 2, 3), Vector3(2, 3, 4), turn },
        { "other world", Root::Matrix4x4::CreateTranslation(Vector3(0, 10, 0)), Vector3(4, 2, 3), Vector3(2, 3, 4),
            turn },
        { "back", Root::Matrix4x4(), Vector3(1, 2, 3), Vector3(1, 1, 1), Root::Vector4() },
    };
    Game::HologramParameters parameters;
    renderer->Set_MatrixView(Root::Matrix4x4());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        renderer->Set_MatrixWorld(step.world);
        parameters.Func_DrawPre(context, step.position, step.scale, step.rotation);
        // The expected matrix is worked out anew from this step's inputs, with the world as the
        // parent, so it depends on nothing kept in the parameters.
        EXPECT_EQ(renderer->MatrixWorld,
            Root::Matrix4x4::CreateTransformation(step.position, step.scale, step.rotation, step.world));
        parameters.Func_DrawPost(context);
        // DrawPost must put back the world of this step. One remembered from an earlier step would
        // show at "other world" and at "back", where the world changes.
        EXPECT_EQ(renderer->MatrixWorld, step.world);
    }
}

// Needs none of what TrackDraw sets up: applying a filtering mode only writes two fields of the
// image's texture format, without a renderer or a drawing.
class HologramFiltering : public SpriteFixture { };

TEST_F(HologramFiltering, TheFilteringModeSetsTheTexturesFilters)
{
    using Mode = Game::HologramParameters::Enum_FilteringMode;
    using Filter = OpenGL::Enum_TexParameterFilter;
    // OpenGL accepts the mipmap filters for minifying only, so the magnifying filter is NEAREST or
    // LINEAR even in the mipmap modes.
    const struct {
        Mode mode;
        Filter minifying, magnifying;
    } cases[] = {
        { Mode::E_Block, Filter::E_NEAREST, Filter::E_NEAREST },
        { Mode::E_Bilinear, Filter::E_LINEAR, Filter::E_LINEAR },
        { Mode::E_BlockMipMap, Filter::E_NEAREST_MIPMAP_NEAREST, Filter::E_NEAREST },
        { Mode::E_LinearMipMap, Filter::E_NEAREST_MIPMAP_LINEAR, Filter::E_NEAREST },
        { Mode::E_BilinearMipMap, Filter::E_LINEAR_MIPMAP_NEAREST, Filter::E_LINEAR },
        { Mode::E_TrilinearMipMap, Filter::E_LINEAR_MIPMAP_LINEAR, Filter::E_LINEAR },
    };
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<OpenGL::RFTexture> texture = OpenGL::RFTexture::Func__New();
    image->AddFormat(texture);
    Game::HologramParameters parameters;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // 99 is none of the expected filters, so a field that is not written cannot pass with the
        // value of the case before.
        texture->FilteringMin = texture->FilteringMag = 99;
        parameters.Filtering = c.mode;
        parameters.Func_ApplyFiltering(image);
        EXPECT_EQ(texture->FilteringMin, uint32_t(c.minifying));
        EXPECT_EQ(texture->FilteringMag, uint32_t(c.magnifying));
    }
    // No image or a gone image: nothing to set, nothing said. An image that makes no texture says so.
    QEN::LogCapture log;
    parameters.Func_ApplyFiltering(nullptr);
    // The weak pointer outlives the block that holds the only strong one, so by the time of the
    // call it leads to no image.
    QEN::WeakPtr<Root::Image> gone;
    {
        QEN::StrongPtr<Root::Image> shortLived = Root::Image::Func__New();
        gone = shortLived;
    }
    parameters.Func_ApplyFiltering(gone);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // This image exists but has no texture format and nothing to make one from, so the failed
    // conversion is reported as a warning instead of being passed over.
    parameters.Func_ApplyFiltering(Root::Image::Func__New());
    EXPECT_TRUE(log.Contains(Level::E_Warning, "Could not convert resource '' to OpenGL.RFTexture.")) << log.Text();
}

TEST_F(TrackDraw, DrawingMembersThroughTheGlue)
{
    const struct {
        // The first chunk joins the defaults without separators: 1, 9, 32.0, 1001001, 1.0, 29, 0
        // and 1.0. The chunks that expect an error catch it with pcall and return its text; the
        // object before the colon is not counted among the arguments, so p:Draw with nine values
        // reports 9.
        String chunk;
        // In the static array's case m is added twice; removing a model that was not added changes
        // nothing, and removing m takes out one entry, so the size is n + 1 and the result starts
        // with 1. In the DrawPre case OldMatrixWorld holds the matrix from before the placement,
        // so its M41 is 0.0 and not the 1 of the new position.
        const char* result;
    } cases[] = {
        { "local p = Game.HologramParameters() "
          "return p.Type .. p.Detail .. p.PatchEdgeScale .. p.InternalVersion .. p.AnimationSpeed .. p.Drawing .. "
          "p.Cubemap .. p.Scale.Y",
            "1932.010010011.02901.0" },
        { "local ok, e = pcall(function() local p = Game.HologramParameters() "
          "p:Draw(null, Root.Vector3._New(), Root.Vector3._New(), Root.Vector4._New(), 0, Root.ColorHDR._New(), "
          "Root.ColorHDR._New(), "
          "Root.ColorHDR._New(), null) end) return e",
            "test:1: Function 'Game::HologramParameters::Draw' expected 10 argument(s), but 9 was provided." },
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():Draw(null, null, null, 0, Root.ColorHDR._New(), "
          "Root.ColorHDR._New()) end) return e",
            "test:1: Function 'Game::SpriteSequenceTrack::Draw' expected 7 to 8 arguments, but 6 was provided." },
        { "local ok, e = pcall(function() Game.HologramParameters():DrawPre(null) end) return e",
            "test:1: Function 'Game::HologramParameters::DrawPre' expected 4 argument(s), but 1 was provided." },
        { "local ok, e = pcall(function() Game.HologramParameters():ApplyFiltering() end) return e",
            "test:1: Function 'Game::HologramParameters::ApplyFiltering' expected 1 argument(s), but 0 was provided." },
        // The getters hand out the value inside its holder.
        { "local h = Game.Hologram() local s = h.Parameters.Scale s.X = 5 h.Parameters.Drawing = 13 "
          "return h.Parameters.Scale.X .. ' ' .. h.Parameters.Drawing",
            "5.0 13" },
        // A script may bracket drawing of its own: the world matrix is placed, then put back.
        { "local p = Game.HologramParameters() p:DrawPre(null, Root.Vector3(1, 2, 3), Root.Vector3(2, 2, 2), "
          "Root.Vector4._New()) local m = p.OldMatrixWorld.M41 p:DrawPost(null) return m",
            "0.0" },
        // The static array is one for every value.
        { "local H = Game.HologramParameters local m = Root.Model() local n = H._Size_ManagedHolograms() "
          "H._Add_ManagedHolograms(m) H._Add_ManagedHolograms(m) local back = H._GetBackAt_ManagedHolograms(0) "
          "H._Remove_ManagedHolograms(Root.Model()) H._Remove_ManagedHolograms(m) "
          "return (H._Size_ManagedHolograms() - n) .. tostring(back == m) .. tostring(H._GetAt_ManagedHolograms(n) == "
          "m)",
            "1truetrue" },
        // A track outside a sprite data draws nothing but the script's error.
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():Draw(null, null, null, 0, Root.ColorHDR._New(), "
          "Root.ColorHDR._New(), Root.ColorHDR._New()) end) return tostring(ok)",
            "false" },
    };
    for (const auto& c : cases) {
        const String result = QENTest::EvalChunk(State(), c.chunk);
        // Just the beginning of the result is compared, as long as the expected text, so an error
        // may carry more text after its message. A result that is too short still fails, because
        // substr then returns less.
        EXPECT_EQ(result.substr(0, std::strlen(c.result)), c.result) << c.chunk << "\n" << result;
    }
}

} // namespace
