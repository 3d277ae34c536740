// Labels drawn by the OpenGL renderer under the test display, seen from above as a 2-D game sees them: rows of labels
// merged into runs show what each drawn on its own shows, byte for byte, frame after frame while their texts change, in
// several fonts and sizes, with and without shadows, and while a text's new characters grow the font's glyph pages. A
// merged frame is written to the build tree as "game-labels-merged.png".
#include "API/Game/objects/Label.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "tests/API/Game/view/GamePixelFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace GamePixels;

constexpr int kWidth = 160, kHeight = 96;

// What one label shows: its text on each frame (by frame number, the last one kept), its font and its shadow.
struct Shown {
    std::vector<std::string> texts;
    const char* family;
    int32_t size;
    float shadowAlpha;
};

std::vector<uint8_t> ReadFrame()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

size_t Ink(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& background)
{
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        differing += pixels[i] != background[i] || pixels[i + 1] != background[i + 1] ? 1 : 0;
    return differing;
}

// Labels merged and each drawn alone show the same pixels, byte for byte, and the merged draw shows them again the
// same; with their texts emptied the frame changes over the share of the view given (half of it unless told).
// frame(merged) draws and reads one frame.
void ExpectMergedShowsWhatEachShows(const std::function<std::vector<uint8_t>(bool)>& frame,
    const std::vector<QEN::StrongPtr<Game::Label>>& labels, const char* screenshot, size_t inkShare = 2)
{
    QEN::LogCapture logged;
    const std::vector<uint8_t> merged = frame(true);
    WriteScreenshot(kWidth, kHeight, screenshot);
    const std::vector<uint8_t> single = frame(false);
    size_t differing = 0;
    size_t firstAt = 0;
    for (size_t i = 0; i < merged.size(); i += 4) {
        const bool differs = !std::equal(
            merged.begin() + ptrdiff_t(i), merged.begin() + ptrdiff_t(i + 4), single.begin() + ptrdiff_t(i));
        if (differs && differing++ == 0)
            firstAt = i / 4;
    }
    EXPECT_EQ(differing, 0u) << "first at " << firstAt % kWidth << ", " << firstAt / kWidth;
    EXPECT_EQ(frame(true), merged);
    for (const QEN::StrongPtr<Game::Label>& label : labels)
        label->Text = "";
    EXPECT_GT(Ink(merged, frame(true)), size_t(kWidth * kHeight) / inkShare);
    OpenGL::SetImageBatching(true);
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

TEST_F(GameViewPixels, LabelsMergedShowWhatEachDrawnOnItsOwnShowsWhileTheirTextsAndFontsChange)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    // Seen from above: X to the right, Y down, one pixel a unit.
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    // A grid of labels apart from one another, two over one another, and texts whose characters the fonts lack
    // (accented, Greek, Cyrillic), which grow their glyph pages as they come: a font no other test draws with grows on
    // each frame after labels of its own glyphs wait in the run.
    const std::vector<Shown> shown = {
        { { "7", "42", "99", "3" }, "Nimbus Sans", 13, 0.1f },
        { { "10", "11", "12", "13" }, "Nimbus Sans", 13, 0.1f },
        { { "ab", "cd", "ef", "gh" }, "Verdana", 12, 0.0f },
        { { "W", "WW", "W", "M" }, "Verdana", 20, 0.5f },
        { { "x1", "x2", "x3", "x4" }, "Verdana", 20, 0.0f },
        { { "é", "ñ", "ü", "ß" }, "Nimbus Sans", 13, 0.3f },
        { { "Hi", "Hä", "Hö", "Ho" }, "DejaVu Sans", 16, 0.1f },
        { { "Σ", "λΩ", "ψ", "φχ" }, "DejaVu Sans", 16, 0.6f },
        { { "Жд", "Ыю", "Щ", "Я" }, "DejaVu Sans", 28, 0.4f },
        { { "Over", "Over", "Ova", "Ov" }, "Verdana", 16, 0.6f },
        { { "Over", "Oyer", "Over", "Ov" }, "Verdana", 16, 0.6f },
        { { "5", "", "6", "7" }, "Nimbus Sans", 13, 0.1f },
    };
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    for (size_t i = 0; i < shown.size(); ++i) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        const bool over = i == 9 || i == 10;
        const float x = over ? 30.0f + 3.0f * float(i - 9) : -76.0f + 38.0f * float(i % 4);
        const float y = over ? 20.0f + 2.0f * float(i - 9) : -44.0f + 30.0f * float(i / 4);
        label->Position = Root::Vector3(x, y, 0);
        label->Font.Family = shown[i].family;
        label->Font.Size = shown[i].size;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, shown[i].shadowAlpha);
        label->ShadowDistance = 0.15f;
        label->TextColorTop = Root::ColorHDR(1, over && i == 10 ? 0.3f : 1, 0.3f, 1);
        scene->Func__Add_Children(label);
        labels.push_back(label);
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    QEN::LogCapture logged;
    // The background alone, for the ink each frame shows.
    for (const QEN::StrongPtr<Game::Label>& label : labels)
        label->Text = "";
    const std::vector<uint8_t> background = frame(true);
    std::vector<uint8_t> before;
    for (size_t step = 0; step < 4; ++step) {
        SCOPED_TRACE("frame " + std::to_string(step));
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->Text = shown[i].texts[step];
        // Merged first: a text's new characters grow its font during the merged draw.
        const std::vector<uint8_t> merged = frame(true);
        const std::vector<uint8_t> single = frame(false);
        const std::vector<uint8_t> again = frame(true);
        if (step == 1)
            WriteScreenshot(kWidth, kHeight, "game-labels-merged");
        // Drawn merged again, the frame is the same byte for byte; drawn label by label, too.
        EXPECT_EQ(again, merged);
        size_t differing = 0;
        size_t firstAt = 0;
        for (size_t i = 0; i < merged.size(); i += 4) {
            const bool differs = !std::equal(
                merged.begin() + ptrdiff_t(i), merged.begin() + ptrdiff_t(i + 4), single.begin() + ptrdiff_t(i));
            if (differs && differing++ == 0)
                firstAt = i / 4;
        }
        EXPECT_EQ(differing, 0u) << "first at " << firstAt % kWidth << ", " << firstAt / kWidth;
        // Every label shows ink, and each frame shows its own texts.
        EXPECT_GT(Ink(merged, background), 300u);
        if (!before.empty())
            EXPECT_NE(merged, before);
        before = merged;
    }
    OpenGL::SetImageBatching(true);
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A font drawn under one GL context and then under the next one, merged and label by label, with and without new
// characters: its glyphs show as they did, also in the frame whose text grows the font (the pages it had were
// uploaded to the context that went, and keep no pixels of their own). The merged frame that grows the font is written
// to the build tree as "game-labels-next-context.png".
TEST_F(GameViewPixels, LabelsOfAFontFromAGoneContextShowTheirGlyphsAlsoWhileTheFontGrows)
{
    constexpr int width = 64, height = 32;
    QEN::StrongPtr<GUI::Canvas> canvas;
    // A font no other test draws with, so that its pages are first made here.
    auto labelled = [&](const char* first, const char* second) {
        QEN::StrongPtr<Game::View> view = ColourView(0, width, height, Root::ColorHDR(0.2f, 0.2f, 0.4f, 1));
        QEN::StrongPtr<Game::Scene> scene = scenes.back();
        scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
        scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
        for (int i = 0; i < 2; ++i) {
            QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
            label->Position = Root::Vector3(-28.0f + 30.0f * float(i), -8.0f, 0);
            label->Font.Family = "DejaVu Serif";
            label->Font.Size = 15;
            label->ShadowColor = Root::ColorHDR(0, 0, 0, i == 0 ? 0.5f : 0.0f);
            label->Text = i == 0 ? first : second;
            scene->Func__Add_Children(label);
        }
        return view;
    };
    auto frame = [&](const QEN::StrongPtr<Game::View>& view, bool merged) {
        g_draw = [view](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // The player's GL plug-in ended and started again: the shared context goes, a new one comes.
    auto nextContext = [&] {
        g_draw = nullptr;
        for (QEN::StrongPtr<GUI::Window>& shown : windows)
            shown->Func_Destroy();
        windows.clear();
        scenes.clear();
        End();
        ASSERT_TRUE(Start(Root::Enum_SystemLaunchMode::E_Client));
        canvas = ShowCanvas(width, height);
    };
    canvas = ShowCanvas(width, height);
    const std::vector<uint8_t> shown = frame(labelled("Ab", "cd"), true);
    const std::vector<uint8_t> background = frame(labelled("", ""), true);
    EXPECT_GT(Ink(shown, background), 60u);
    // In the next context, without and then with new characters.
    for (const bool merged : { true, false }) {
        SCOPED_TRACE(merged ? "merged" : "label by label");
        nextContext();
        EXPECT_EQ(frame(labelled("Ab", "cd"), merged), shown);
        nextContext();
        // The second label's characters grow the font after the first label's glyphs were drawn.
        const char* grown = merged ? "dé" : "dñ";
        const std::vector<uint8_t> growing = frame(labelled("Ab", grown), merged);
        if (merged)
            WriteScreenshot(width, height, "game-labels-next-context");
        EXPECT_EQ(frame(labelled("Ab", grown), merged), growing);
        // The first label, drawn before the font grew, as in the first context.
        for (size_t row = 0; row < size_t(height); ++row) {
            const size_t at = row * width * 4;
            EXPECT_TRUE(std::equal(growing.begin() + ptrdiff_t(at), growing.begin() + ptrdiff_t(at + 32 * 4),
                shown.begin() + ptrdiff_t(at)))
                << "row " << row;
        }
        EXPECT_EQ(frame(labelled("Ab", ""), merged), frame(labelled("Ab", ""), !merged));
        EXPECT_GT(Ink(growing, background), 60u);
    }
    OpenGL::SetImageBatching(true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A frame of more glyphs than a run of text takes (a run is drawn once it holds some thousands of corners, and the
// labels after it begin the next one): labels of one to three characters in a grid whose rows and columns overlap,
// shadowed, merged and label by label give the same pixels, byte for byte, and the merged draw shows them again the
// same.
TEST_F(GameViewPixels, AFrameOfMoreGlyphsThanOneRunShowsWhatEachLabelDrawnOnItsOwnShows)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    // 40 columns 4 units apart and 30 rows 3 apart: about 4,800 glyph quads with their shadows, more corners than a
    // run takes.
    const char* const texts[] = { "7", "42", "981", "5", "13", "Wx", "206" };
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    for (int i = 0; i < 1200; ++i) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = Root::Vector3(-78.0f + 4.0f * float(i % 40), -46.0f + 3.0f * float(i / 40), 0);
        label->Font.Family = "Nimbus Sans";
        label->Font.Size = 11;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, 0.4f);
        label->TextColorTop = Root::ColorHDR(1, float(i % 5) / 4.0f, 0.3f, 1);
        label->Text = texts[i % 7];
        scene->Func__Add_Children(label);
        labels.push_back(label);
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    ExpectMergedShowsWhatEachShows(frame, labels, "game-labels-many");
}

// Labels of more glyphs than a run of text keeps in place: a grid of short labels that nearly fills a run, a label of a
// thousand glyphs over them that the run takes after them, a label of some thousands of glyphs (its lines and
// characters over one another) and its shadow, and a short label after them. Merged they show what each drawn on its
// own shows, byte for byte, and again the same. Written to the build tree as "game-labels-long-texts.png".
TEST_F(GameViewPixels, LabelsOfMoreGlyphsThanARunHoldsShowWhatEachDrawnOnItsOwnShows)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    // Lines of digits, the given fraction of a line apart.
    auto lines = [](int count, int length) {
        std::string text;
        for (int line = 0; line < count; ++line) {
            for (int i = 0; i < length; ++i)
                text += char('0' + (line * 7 + i) % 10);
            text += '\n';
        }
        return text;
    };
    auto add = [&](const Root::Vector3& position, const std::string& text, float lineSpacing, float shadow,
                   const Root::ColorHDR& top) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = position;
        label->Font.Family = "Nimbus Sans";
        label->Font.Size = 11;
        label->LineSpacing = lineSpacing;
        label->CharacterSpacing = lineSpacing < 1.0f ? 0.4f : 1.0f;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, shadow);
        label->TextColorTop = top;
        label->Text = text;
        scene->Func__Add_Children(label);
        return label;
    };
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    // 1,990 labels of two glyphs without shadows: 15,920 corners, nearly a run's.
    for (int i = 0; i < 1990; ++i)
        labels.push_back(add(Root::Vector3(-78.0f + 4.0f * float(i % 40), -46.0f + 2.0f * float(i / 40), 0), "12", 1.0f,
            0.0f, Root::ColorHDR(0.2f, 0.9f, float(i % 3) / 2.0f, 1)));
    // 1,200 glyphs over the grid, which the run takes after the grid's.
    labels.push_back(
        add(Root::Vector3(-70.0f, -40.0f, 0), lines(30, 40), 0.25f, 0.0f, Root::ColorHDR(1, 0.3f, 0.3f, 0.8f)));
    // 6,000 glyphs and their shadow, all of them inside the view.
    labels.push_back(
        add(Root::Vector3(-78.0f, -46.0f, 0), lines(100, 60), 0.06f, 0.5f, Root::ColorHDR(1, 0.8f, 0.3f, 0.3f)));
    labels.push_back(add(Root::Vector3(40.0f, 30.0f, 0), "12", 1.0f, 0.5f, Root::ColorHDR(0.2f, 0.2f, 1, 1)));
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    ExpectMergedShowsWhatEachShows(frame, labels, "game-labels-long-texts");
}

// Labels that reach out of the view on each of its sides, among labels inside it and over one another, and long labels
// whose glyphs reach out of it too: the glyphs of a run go to the driver in draw calls split around the texts out of
// the view, and merged the labels show what each drawn on its own shows, byte for byte, and again the same. One long
// label joins the labels' texts after what the run keeps in place, another stands alone past it. Written to the build
// tree as "game-labels-out-of-view.png".
TEST_F(GameViewPixels, LabelsReachingOutOfTheViewShowWhatEachDrawnOnItsOwnShows)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    auto add = [&](const Root::Vector3& position, const std::string& text, float shadow, const Root::ColorHDR& top) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = position;
        label->Font.Family = "Nimbus Sans";
        label->Font.Size = 11;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, shadow);
        label->TextColorTop = top;
        label->Text = text;
        scene->Func__Add_Children(label);
        return label;
    };
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    // 30 columns 6 units apart and 20 rows 6 apart: the outer ones lie across each edge of the view or past it, the
    // rest inside, each label over its neighbours. A row across the bottom edge comes in the run as one stretch out of
    // the view, a column across the right edge as texts out of it between texts inside.
    const char* const texts[] = { "8", "47", "W", "310", "gy" };
    for (int i = 0; i < 600; ++i)
        labels.push_back(add(Root::Vector3(-90.0f + 6.0f * float(i % 30), -56.0f + 6.0f * float(i / 30), 0),
            texts[i % 5], 0.4f, Root::ColorHDR(1, float(i % 4) / 3.0f, 0.3f, 0.7f)));
    // Lines of digits across the right edge: 4,800 glyphs without a shadow, which join the labels' texts past what the
    // run keeps in place, and 2,400 with one.
    auto lines = [](int count, int length) {
        std::string text;
        for (int line = 0; line < count; ++line) {
            for (int i = 0; i < length; ++i)
                text += char('0' + (line * 3 + i) % 10);
            text += '\n';
        }
        return text;
    };
    labels.push_back(add(Root::Vector3(50.0f, -30.0f, 0), lines(80, 60), 0.0f, Root::ColorHDR(0.3f, 1, 1, 0.5f)));
    labels.push_back(add(Root::Vector3(-100.0f, 20.0f, 0), lines(40, 60), 0.5f, Root::ColorHDR(1, 1, 0.3f, 0.6f)));
    // A short label across the bottom edge after them.
    labels.push_back(add(Root::Vector3(0.0f, 44.0f, 0), "Wy", 0.5f, Root::ColorHDR(0.2f, 0.2f, 1, 1)));
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    ExpectMergedShowsWhatEachShows(frame, labels, "game-labels-out-of-view");
}

// Pairs of labels of a full block whose glyph boxes come within a few pixels of each other, at every step of a pixel
// across the edge, on each side of the first: the second's shadow meets the first's text on its right or left side, or
// below or above it, by some pixels, by one, or not at all. A shadow drawn in a group before the first's text where
// they share a pixel would show the text over the shadow there. Merged they show what each drawn on its own shows,
// byte for byte, and again the same. Written to the build tree as "game-labels-meeting.png".
TEST_F(GameViewPixels, LabelsMeetingAtTheirEdgesShowWhatEachDrawnOnItsOwnShows)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    auto add = [&](float x, float y, const Root::ColorHDR& top) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = Root::Vector3(x, y, 0);
        label->Font.Family = "DejaVu Sans";
        label->Font.Size = 8;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, 0.7f);
        label->ShadowDistance = 0.1f;
        label->TextColorTop = top;
        label->Text = "\u2588";
        scene->Func__Add_Children(label);
        labels.push_back(label);
    };
    // The first of each pair, then the second by the step across the first's edge.
    struct Side {
        float x;
        float y;
        float stepX;
        float stepY;
    };
    const Side sides[] = {
        { -78.0f, -46.0f, 1.0f, 0.0f }, // the second to the right
        { -70.0f, -32.0f, -1.0f, 0.0f }, // to the left
        { -78.0f, -18.0f, 0.0f, 1.0f }, // below
        { -78.0f, 34.0f, 0.0f, -1.0f }, // above
    };
    for (const Side& side : sides) {
        for (int step = 0; step < 8; ++step) {
            const bool across = side.stepY == 0.0f;
            const float x = side.x + float(step) * (across ? 19.0f : 10.0f);
            const float distance = float(step) + (across ? 2.0f : 7.0f);
            add(x, side.y, Root::ColorHDR(1, 0.9f, 0.3f, 1));
            add(x + side.stepX * distance, side.y + side.stepY * distance, Root::ColorHDR(0.3f, 0.6f, 1, 1));
        }
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    // The pairs cover a quarter of the view and more.
    ExpectMergedShowsWhatEachShows(frame, labels, "game-labels-meeting", 4);
}

// Pairs of a block and a column of three blocks beside it, in one font, the column a line higher: the column's shadow
// or text meets the block only on rows within the column's box, neither at its top nor at its bottom, on the block's
// right or left side, at every step of a pixel across its edge. Merged they show what each drawn on its own shows, byte
// for byte, and again the same. Written to the build tree as "game-labels-column-beside-block.png".
TEST_F(GameViewPixels, AColumnOfBlocksMeetingABlockWithinItsRowsShowsWhatEachDrawnOnItsOwnShows)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    auto add = [&](float x, float y, const char* text, const Root::ColorHDR& top) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = Root::Vector3(x, y, 0);
        label->Font.Family = "DejaVu Sans";
        label->Font.Size = 8;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, 0.7f);
        label->ShadowDistance = 0.1f;
        label->TextColorTop = top;
        label->Text = text;
        scene->Func__Add_Children(label);
        labels.push_back(label);
    };
    // The block first, then the column by the step across the block's edge: to its right on the first row of pairs,
    // to its left on the second.
    for (int side = 0; side < 2; ++side) {
        for (int step = 0; step < 8; ++step) {
            const float x = -70.0f + (side == 0 ? 0.0f : 8.0f) + 19.0f * float(step);
            const float y = -30.0f + 45.0f * float(side);
            const float distance = float(step) + 2.0f;
            add(x, y, "\u2588", Root::ColorHDR(1, 0.9f, 0.3f, 1));
            add(side == 0 ? x + distance : x - distance, y - 10.0f, "\u2588\n\u2588\n\u2588",
                Root::ColorHDR(0.3f, 0.6f, 1, 1));
        }
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool merged) {
        OpenGL::SetImageBatching(merged);
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    ExpectMergedShowsWhatEachShows(frame, labels, "game-labels-column-beside-block", 4);
}

// Colours beyond 0 and 1 show as the nearest of the two, a channel of no number as 0: labels of full blocks in such
// colours show what the same labels in the colours they come to show, byte for byte, and the inside of each block is
// the pure colour.
TEST_F(GameViewPixels, LabelColoursBeyondTheirRangeShowClampedAndAChannelOfNoNumberShowsAsZero)
{
    QEN::StrongPtr<GUI::Canvas> canvas = ShowCanvas(kWidth, kHeight);
    QEN::StrongPtr<Game::View> view = ColourView(0, kWidth, kHeight, Root::ColorHDR(0.2f, 0.4f, 0.2f, 1));
    QEN::StrongPtr<Game::Scene> scene = scenes.back();
    scene->AmbientLightColor = Root::ColorHDR(1, 1, 1, 1);
    scene->DefaultCamera->Orientation = Root::Vector4(0.5f, 0.5f, -0.5f, 0.5f);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Each colour as given and as it comes to.
    const std::pair<Root::ColorHDR, Root::ColorHDR> colours[] = {
        { { 4, -2, kNaN, 9 }, { 1, 0, 0, 1 } },
        { { -kInfinity, kInfinity, -0.0f, 1.5f }, { 0, 1, 0, 1 } },
        { { kNaN, -kNaN, 255, kInfinity }, { 0, 0, 1, 1 } },
        { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
    };
    std::vector<QEN::StrongPtr<Game::Label>> labels;
    for (size_t i = 0; i < std::size(colours); ++i) {
        QEN::StrongPtr<Game::Label> label = Game::Label::Func__New();
        label->Position = Root::Vector3(-70.0f + 36.0f * float(i), -20.0f, 0);
        label->Font.Family = "DejaVu Sans";
        label->Font.Size = 28;
        label->ShadowColor = Root::ColorHDR(0, 0, 0, 0);
        label->Text = "\u2588";
        scene->Func__Add_Children(label);
        labels.push_back(label);
    }
    g_draw = [&](const QEN::StrongPtr<GUI::RenderContext>& context) { view->Func_Draw(context); };
    auto frame = [&](bool given) {
        for (size_t i = 0; i < labels.size(); ++i) {
            const Root::ColorHDR& colour = given ? colours[i].first : colours[i].second;
            labels[i]->TextColorTop = colour;
            labels[i]->TextColorBottom = colour;
        }
        ActiveGL().Func_Render(canvas, int32_t(Phase::E_Draw));
        return ReadFrame();
    };
    QEN::LogCapture logged;
    const std::vector<uint8_t> given = frame(true);
    const std::vector<uint8_t> clamped = frame(false);
    EXPECT_EQ(given, clamped);
    const std::array<uint8_t, 3> pures[] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (const std::array<uint8_t, 3>& pure : pures) {
        size_t inside = 0;
        for (size_t at = 0; at < given.size(); at += 4)
            inside += std::equal(pure.begin(), pure.end(), given.begin() + ptrdiff_t(at)) ? 1 : 0;
        EXPECT_GT(inside, 20u) << int(pure[0]) << " " << int(pure[1]) << " " << int(pure[2]);
    }
    EXPECT_EQ(logged.Text().find("Error"), std::string::npos) << logged.Text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
