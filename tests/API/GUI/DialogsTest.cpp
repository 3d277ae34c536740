// The GUI module's own functions on the real GTK back-end under the test display: native text forms, images made in
// memory, text measuring, the colour self-test, the clipboard against another X client (xclip, with pngcheck and
// PIL as oracles of the image forms), and one real dialog of each kind driven by X input (xdotool).
#include "ImageTestSupport.h"
#include "LuaEval.h"

#include "API/GUI/Clipboard.h"
#include "API/GUI/Dialogs.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Window.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/NativeText.h"
#include "Toolkit/App.h"
#include "Toolkit/Dialogs.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ImageTests;
using Toolkit::gui_gtk_backend;
using Toolkit::Testing::Settle;

namespace {

bool HaveTool(const char* tool)
{
    return !RunCommand(String("command -v ") + tool + " 2>/dev/null").empty();
}

// A command run while this process serves the clipboard: the loop runs until the command ends.
String WhileServing(const String& command)
{
    String output;
    std::thread runner([&] { output = RunCommand(command); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread marker([&runner, done] {
        runner.join();
        *done = true;
    });
    while (!*done)
        g_main_context_iteration(nullptr, FALSE);
    marker.join();
    return output;
}

// Another client takes the clipboard with the bytes of the file in the format and serves them in the background.
void OfferWithXclip(const String& file, const String& format)
{
    RunCommand("xclip -selection clipboard -t '" + format + "' -i '" + file + "' >/dev/null 2>&1");
    Settle(3);
}

} // namespace

class Dialogs : public ImageFixture {
protected:
    void SetUp() override
    {
        // The file chooser keeps its settings, bookmarks, caches and recent files: none may reach the user's own.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
            setenv(name, ScratchFolder().c_str(), 1);
        QEN_START_GTK();
        ASSERT_TRUE(Toolkit::gui_app::init(0, nullptr));
        ImageFixture::SetUp();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_project = Root::Project::Func__New();
        QEN::StrongPtr<Root::RootConfig> config = Root::RootConfig::Func__New();
        config->BrandingType = Root::Enum_BrandingType::E_NoBranding;
        m_project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(m_project);
        m_started = true;
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        for (const QEN::StrongPtr<GUI::Window>& window : QEN::Array<QEN::StrongPtr<GUI::Window>>(GUI::Windows))
            window->Func_Destroy();
        GUI::Windows.clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        m_project = nullptr;
        QEN::gEngine = nullptr;
        m_engine.reset();
        ImageFixture::TearDown();
        Settle();
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::Project> m_project;
    bool m_started = false;
};

TEST(NativeText, FormsAndLengths)
{
    struct Case {
        const char* text;
        bool mnemonics;
        const char* native;
        int32_t length;
    };
    const Case cases[] = {
        { "", false, "", 0 },
        { "ab\ncd", false, "ab\r\ncd", 6 },
        { "a\r\nb", false, "a\r\nb", 4 },
        { "a\rb", false, "a\r\nb", 4 },
        { "a&b", true, "a&&b", 4 },
        { "a_b", true, "a&b", 3 },
        { "a__b", true, "a_b", 3 },
        { "a&b_c", false, "a&b_c", 5 },
        { "Save _As & Exit", true, "Save &As && Exit", 16 },
        { "é😀", false, "é😀", 3 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(GUI::NativeTextConversion(test.text, test.mnemonics), test.native);
        EXPECT_EQ(GUI::ToNativeText(test.text, test.mnemonics), test.native);
        EXPECT_EQ(GUI::NativeTextLength(test.text, test.mnemonics), test.length);
    }
    const struct {
        const char* native;
        bool mnemonics;
        const char* text;
    } back[] = {
        { "a\r\nb\rc\nd", false, "a\nb\nc\nd" },
        { "a&&b", true, "a&b" },
        { "&Save", true, "_Save" },
        { "a_b", true, "a__b" },
        { "a&b_c", false, "a&b_c" },
    };
    for (const auto& test : back)
        EXPECT_EQ(GUI::FromNativeText(test.native, test.mnemonics), test.text) << test.native;
}

// The byte rules of images made in memory, through the module's Lua function.
TEST_F(Dialogs, CreateImageFillsEveryPixelByTheColourRules)
{
    struct Case {
        const char* call;
        int32_t pixelSize;
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {
        { "GUI.CreateImage(2, 2, Root.Color(255, 0, 0, 255), false)", 3, { 255, 0, 0 } },
        { "GUI.CreateImage(2, 2, Root.Color(255, 0, 0, 255), true)", 4, { 255, 0, 0, 255 } },
        { "GUI.CreateImage(2, 2, Root.Color(0, 0, 0, 0), true)", 4, { 0, 0, 0, 0 } },
        { "GUI.CreateImage(2, 2, Root.Color(0, 0, 0, 255), true)", 4, { 0, 0, 0, 255 } },
        { "GUI.CreateImage(2, 2, Root.Color(255, 255, 255, 0), false)", 3, { 255, 255, 255 } },
        { "GUI.CreateImage(2, 2, Root.Color(10, 20, 30, 40), true)", 4, { 10, 20, 30, 40 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.call);
        EXPECT_EQ(Eval(String("local i = ") + test.call + " return i.Width .. 'x' .. i.Height"), "2x2");
    }
    struct Bytes {
        Root::Color color;
        bool alpha;
        std::vector<uint8_t> pixel;
    };
    const Bytes tables[] = {
        { Root::Color(255, 0, 0, 255), false, { 255, 0, 0 } },
        { Root::Color(255, 0, 0, 255), true, { 255, 0, 0, 255 } },
        { Root::Color(0, 0, 0, 0), true, { 0, 0, 0, 0 } },
        { Root::Color(0, 0, 0, 255), true, { 0, 0, 0, 255 } },
        { Root::Color(255, 255, 255, 0), false, { 255, 255, 255 } },
        { Root::Color(255, 255, 255, 255), true, { 255, 255, 255, 255 } },
        { Root::Color(10, 20, 30, 40), true, { 10, 20, 30, 40 } },
    };
    for (const Bytes& test : tables) {
        const QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(2, 2, test.color, test.alpha);
        auto* format = dynamic_cast<GUI::RFImage*>(image->Get_RFImage().lock().Ptr());
        ASSERT_TRUE(format && format->RasterImage && format->RasterImage->get_data());
        const uint8_t* bytes = format->RasterImage->get_data();
        std::vector<uint8_t> expected;
        for (int i = 0; i < 4; ++i)
            expected.insert(expected.end(), test.pixel.begin(), test.pixel.end());
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + expected.size()), expected) << int(test.color.Red);
        EXPECT_EQ(format->RasterImage->get_format(), test.alpha ? Toolkit::GUI_IMAGE_RGBA32 : Toolkit::GUI_IMAGE_RGB24);
    }
    // Sizes without pixels make an image without a raster; nothing is written.
    EXPECT_EQ(Eval("local i = GUI.CreateImage(-3, 0, Root.Color(1, 2, 3, 4), true) return i.Width .. 'x' .. i.Height"),
        "0x0");
    EXPECT_EQ(Eval("return select(2, pcall(GUI.CreateImage, 1, 2, Root.Color._New()))"),
        "Function 'GUI::CreateImage' expected 4 argument(s), but 3 was provided. (GUI.CreateImage(Width: int, Height: "
        "int, Color: Root.Color, Alpha: bool))");
}

TEST_F(Dialogs, TextDimensionsAreInUnscaledPixelsAndTheColourSelfTestPasses)
{
    const Toolkit::gui_size device = Toolkit::gui_measure_text(nullptr, "Measured text", 0);
    ASSERT_GT(device.width, 0);
    Root::SystemInfo::Dpi = 144;
    const Root::Vector2 at144 = GUI::Func_GetTextDimensions("Measured text", nullptr, 0);
    EXPECT_FLOAT_EQ(at144.X, float(device.width) * 96.0f / 144.0f);
    EXPECT_FLOAT_EQ(at144.Y, float(device.height) * 96.0f / 144.0f);
    Root::SystemInfo::Dpi = 96;
    const Root::Vector2 at96 = GUI::Func_GetTextDimensions("Measured text", nullptr, 0);
    EXPECT_FLOAT_EQ(at96.X, float(device.width));
    // A wrap width breaks the text into more lines.
    const Root::Vector2 wrapped = GUI::Func_GetTextDimensions("one two three four five six", nullptr, 40);
    EXPECT_GT(wrapped.Y, float(device.height));
    EXPECT_EQ(Eval("return select(2, pcall(GUI.GetTextDimensions, 'x'))"),
        "Function 'GUI::GetTextDimensions' expected 2 to 3 arguments, but 1 was provided. (GUI.GetTextDimensions(Text: "
        "String, Font: Root.Font, WrapWidth: int = 0))");
    EXPECT_EQ(Eval("GUI.TestColor() return 'passed'"), "passed");
    // The font families come from the font map once; every member reads the same list.
    EXPECT_EQ(Eval("return #GUI.FontFamilies == GUI._Size_FontFamilies() and GUI._Size_FontFamilies() > 0 and "
                   "GUI._GetAt_FontFamilies(0) == GUI.FontFamilies[1]"),
        "true");
}

// Text, files, data and images on the desktop's clipboard, written here and read by xclip and the other way round.
TEST_F(Dialogs, ClipboardRoundTripsWithAnotherClient)
{
    if (!HaveTool("xclip"))
        GTEST_SKIP() << "xclip missing";
    // Text: three bytes each way, the line feed unchanged.
    Eval("GUI.Clipboard.Text = 'a\\nb'");
    EXPECT_EQ(WhileServing("xclip -selection clipboard -t UTF8_STRING -o"), "a\nb");
    const String file = ScratchFolder() + "/clip.bin";
    WriteFile(file, "x\ny");
    OfferWithXclip(file, "UTF8_STRING");
    EXPECT_EQ(Eval("return #GUI.Clipboard.Text .. GUI.Clipboard.Text"), "3x\ny");

    // One read per frame: a second read takes the cached text, a tick forgets it.
    const int64_t reads = GUI::Clipboard::ReadCount();
    EXPECT_EQ(GUI::Clipboard::Get_Text(), "x\ny");
    EXPECT_EQ(GUI::Clipboard::Get_Text(), "x\ny");
    EXPECT_EQ(GUI::Clipboard::ReadCount(), reads);
    GUI::Func_Tick();
    EXPECT_EQ(GUI::Clipboard::Get_Text(), "x\ny");
    EXPECT_EQ(GUI::Clipboard::ReadCount(), reads + 1);

    // Files: a URI list with escaped names; a name that is not absolute stays a relative reference.
    Eval("GUI.Clipboard.Files = { '/tmp/é.txt', 'notes/b c.txt' }");
    EXPECT_EQ(WhileServing("xclip -selection clipboard -t text/uri-list -o"),
        "file:///tmp/%C3%A9.txt\r\nnotes/b%20c.txt\r\n");
    WriteFile(file, "file:///data/%C3%A9.txt\r\nfile:///data/b.txt\r\n");
    OfferWithXclip(file, "text/uri-list");
    EXPECT_EQ(Eval("local f = GUI.Clipboard.Files return #f .. ' ' .. f[1] .. ' ' .. f[2] .. ' ' .. "
                   "GUI.Clipboard._Size_Files()"),
        "2 /data/é.txt /data/b.txt 2");

    // Engine data: the raw stream bytes.
    Eval("local s = Root.StreamMemory._New() s:WriteByte(1) s:WriteByte(2) s:WriteByte(3) GUI.Clipboard.Data = s");
    EXPECT_EQ(
        WhileServing("xclip -selection clipboard -t application/x-qen-data -o | od -An -tx1 | tr -d ' \\n'"), "010203");
    WriteFile(file, String("\x04\x05", 2));
    OfferWithXclip(file, "application/x-qen-data");
    EXPECT_EQ(Eval("local d = GUI.Clipboard.Data return d.Size"), "2");
    EXPECT_EQ(GUI::Clipboard::Get_Data().Get_Data(), String("\x04\x05", 2));
}

TEST_F(Dialogs, ClipboardImagesArePngAndBottomUpBmp)
{
    if (!HaveTool("xclip") || !HaveTool("pngcheck"))
        GTEST_SKIP() << "xclip or pngcheck missing";
    Root::MakeFormatPrototypes();
    // 2 x 2: red, green on top; blue, white below.
    QEN::StrongPtr<Root::Image> image;
    RasterFormat(2, 2,
        { Root::Color(255, 0, 0, 255), Root::Color(0, 255, 0, 255), Root::Color(0, 0, 255, 255),
            Root::Color(255, 255, 255, 128) },
        &image);
    GUI::Clipboard::Set_Image(image);
    const String png = ScratchFolder() + "/clip.png";
    const String bmp = ScratchFolder() + "/clip.bmp";
    WhileServing("xclip -selection clipboard -t image/png -o > '" + png + "'");
    WhileServing("xclip -selection clipboard -t image/bmp -o > '" + bmp + "'");
    int status = -1;
    RunCommand("pngcheck -q '" + png + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << ReadFile(png).size();
    const String bytes = ReadFile(bmp);
    EXPECT_EQ(bytes.size(), 14u + 40u + 16u);
    // PIL reads the bitmap upright: the file's first row is the picture's bottom row.
    const String pixels = RunCommand(String(kPython) + " -c \"from PIL import Image; i = Image.open('" + bmp
        + "'); print(i.size, [i.getpixel((x, y))[:3] for y in range(2) for x in range(2)])\"");
    EXPECT_EQ(pixels, "(2, 2) [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]\n");
    EXPECT_EQ(bytes.substr(54, 4), String("\xff\x00\x00\xff", 4)) << "the first stored pixel is the bottom row's blue";

    // Pasting prefers the PNG form, kept as a memory file of the named image.
    EXPECT_EQ(Eval("return GUI.Clipboard.Image.Name"), "_InstantRes_Clipboard");
    QEN::StrongPtr<Root::Image> fromPng = GUI::Clipboard::Get_Image();
    ASSERT_TRUE(fromPng);
    EXPECT_TRUE(fromPng->FindFormatAs<Root::RFMemoryFiles>());

    // A bitmap only: decoded upright; damaged headers are refused with a warning, never read past the data.
    OfferWithXclip(bmp, "image/bmp");
    QEN::StrongPtr<Root::Image> pasted = GUI::Clipboard::Get_Image();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->Width, 2);
    auto* raster = dynamic_cast<GUI::RFImage*>(pasted->Get_RFImage().lock().Ptr());
    ASSERT_TRUE(raster && raster->RasterImage);
    EXPECT_EQ(raster->Func_GetPixel(0, 1).Blue, 255);
    struct Damage {
        const char* name;
        size_t keep;
        size_t at;
        String patch;
        const char* warning;
    };
    const Damage damages[] = {
        { "short", 30, 0, "", "Clipboard bitmap is shorter than its header." },
        { "rows missing", 60, 0, "", "Clipboard bitmap claims more than its data holds." },
        { "huge width", 70, 18, String("\xff\xff\xff\x0f", 4), "Clipboard bitmap claims more than its data holds." },
        { "huge header", 70, 14, String("\xff\xff\xff\x7f", 4), "Clipboard bitmap claims more than its data holds." },
        { "palette", 70, 28, String("\x08\x00", 2), "Palette DIB pasting is not supported." },
        { "inverted", 70, 22, String("\xfe\xff\xff\xff", 4), "Inverted DIB pasting is not supported." },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        String broken = bytes.substr(0, damage.keep);
        broken.replace(damage.at, damage.patch.size(), damage.patch);
        WriteFile(bmp, broken);
        OfferWithXclip(bmp, "image/bmp");
        GUI::Func_Tick();
        QEN::LogCapture log;
        QEN::StrongPtr<Root::Image> refused = GUI::Clipboard::Get_Image();
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->FindFormatAs<GUI::RFImage>());
        EXPECT_NE(log.Text().find(damage.warning), std::string::npos) << log.Text();
    }
    QEN::LogCapture log;
    GUI::Clipboard::Set_Image(nullptr);
    EXPECT_NE(log.Text().find("Cannot write image that isn't loaded yet to clipboard."), std::string::npos);
}

// One real dialog of each kind, answered by X input while the dialog waits.
TEST_F(Dialogs, RealDialogsAnswerKeyboardInput)
{
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "xdotool missing";
    unsetenv("QEN_DIALOG_ANSWERS");
    const String chosen = ScratchFolder() + "/chosen.txt";
    WriteFile(chosen, "x");
    // Waits for the window, focuses it and runs the first keys (typed text takes the rest of its command), then
    // presses Return until the dialog has answered: a window just mapped may not take the first keys yet. A dialog
    // that never went is closed, so that the test fails instead of waiting. (A window the player's own dialog made
    // stays findable until the event loop runs again, so the answer, not the window, ends the loop.)
    std::atomic<bool> answered = false;
    auto typeInto = [&answered](const String& title, const String& keys) {
        answered = false;
        return std::thread([title, keys, &answered] {
            const String find = "xdotool search --name '^" + title + "$' ";
            bool seen = false;
            for (int i = 0; i < 40 && !answered; ++i) {
                if (RunCommand(find + "2>/dev/null").empty()) {
                    if (seen)
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    continue;
                }
                if (!seen && !keys.empty()) {
                    RunCommand(find + "windowfocus --sync >/dev/null 2>&1");
                    RunCommand("xdotool sleep 1 " + keys + " >/dev/null 2>&1");
                }
                seen = true;
                // The key goes to the focused window, not to the searched one: xdotool fails on a window that the
                // press closed, before it releases the key, and a held Return then repeats into every later test.
                RunCommand(find + "windowfocus --sync >/dev/null 2>&1");
                RunCommand("xdotool sleep 0.5 key Return >/dev/null 2>&1");
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            if (!answered)
                RunCommand(find + "windowclose >/dev/null 2>&1");
        });
    };
    std::thread typing = typeInto("Pick one", "key ctrl+l sleep 0.5 type --delay 40 '" + chosen + "'");
    EXPECT_TRUE(GUI::Func_ShowOpenFileDialog("Pick one", 0, "Text|*.txt|All|*.*", 1));
    answered = true;
    typing.join();
    ASSERT_EQ(GUI::FileDialogSelection.size(), 1u);
    EXPECT_EQ(GUI::FileDialogSelection[0], chosen);

    GUI::ColorDialogSelection = Root::Color(10, 20, 30, 40);
    typing = typeInto("Color", "");
    EXPECT_TRUE(GUI::Func_ShowColorDialog(0));
    answered = true;
    typing.join();
    // Return takes the swatch that has the focus: any chosen colour is opaque, its HDR copy each byte over 255.
    EXPECT_EQ(GUI::ColorDialogSelection.Alpha, 255);
    EXPECT_FLOAT_EQ(GUI::ColorDialogSelectionHDR.Red, GUI::ColorDialogSelection.Red / 255.0f);
    EXPECT_FLOAT_EQ(GUI::ColorDialogSelectionHDR.Blue, GUI::ColorDialogSelection.Blue / 255.0f);
    EXPECT_FLOAT_EQ(GUI::ColorDialogSelectionHDR.Alpha, 1.0f);

    typing = typeInto("Your name", "type --delay 40 'Ada'");
    EXPECT_TRUE(GUI::Func_ShowInputDialog("Your name", "Name:", "replaced"));
    answered = true;
    typing.join();
    EXPECT_EQ(GUI::InputText, "Ada");
}
