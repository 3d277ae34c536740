// Pictures and the branding popup through the real player under the test display: a window holding a packed PNG, a
// packed SVG and a packed white PNG whose import parameters tint it red, and a project whose root configuration asks
// for the branding popup, which shows the packed logo with its label for five seconds before the application starts.
// Pictures of both are kept in the build tree ("gui-pictures-project.png", "gui-branding-popup.png").
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

using namespace QENTest;

namespace {

// An RGB PNG of one colour.
std::string SolidPng(int width, int height, unsigned char red, unsigned char green, unsigned char blue)
{
    const uint32_t rgb = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    return RgbPng(width, height, [rgb](int, int) { return rgb; });
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
    }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Inside(const Box& outer) const
    {
        return count > 0 && left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
};

// The pixels near a colour (each channel within 24), within the area when one is given.
Box FindColour(const Pixels& pixels, int red, int green, int blue, const Box* area = nullptr)
{
    Box box;
    const int left = area ? area->left : 0, top = area ? area->top : 0;
    const int right = area ? area->right : pixels.width - 1, bottom = area ? area->bottom : pixels.height - 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const unsigned char* p = pixels.At(x, y);
            if (std::abs(p[0] - red) <= 24 && std::abs(p[1] - green) <= 24 && std::abs(p[2] - blue) <= 24)
                box.Add(x, y);
        }
    }
    return box;
}

Box ClientBox(const std::string& id)
{
    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream info(RunCommand("xwininfo -id " + id));
    for (std::string line; std::getline(info, line);) {
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &x);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &y);
        std::sscanf(line.c_str(), "  Width: %d", &width);
        std::sscanf(line.c_str(), "  Height: %d", &height);
    }
    Box box;
    box.Add(x, y);
    box.Add(x + width - 1, y + height - 1);
    return box;
}

QenRunOptions PicturesRunOptions()
{
    QenRunOptions options = GuiRunOptions();
    options.timeoutSeconds = 90;
    return options;
}

std::string OutputPath(const char* name)
{
    return std::string(QENTest::ProgramFolder()) + "/" + name;
}

// The window's document, packed as the entry of its window resource as a project keeps it: three pictures side by
// side above a button that hides the window (which ends the run). The third picture gets its image from the script.
std::string PicturesWindow()
{
    auto picture = [](const std::string& name, const std::string& image) {
        return "<GUI.Picture Name=\"" + name + "\"" + (image.empty() ? "" : " Image=\"" + image + "\"")
            + " Border=\"8\"><Size X=\"64\" Y=\"64\"/></GUI.Picture>";
    };
    return "<Root><Object><GUI.Window Name=\"Main\" Caption=\"Pictures\"><Size X=\"300\" Y=\"160\"/><Children>"
           "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
           "<GUI.Container Name=\"Row\" ContainerStyle=\"Horizontal\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"80\"/>"
           "<Children>"
        + picture("First", "Dot") + picture("Second", "Shape") + picture("Third", "")
        + "</Children></GUI.Container>"
          "<GUI.Button Name=\"Done\" Text=\"Done\" Alignment=\"ExpandH\"><Size X=\"300\" Y=\"40\"/>"
          "<Event_Clicked Code=\""
        + XmlAttribute(Say("'Done clicked'") + "\nthis.Window:Hide()")
        + "\"/></GUI.Button></Children></GUI.Container></Children></GUI.Window></Object></Root>";
}

// Three packed images and the packed window. The tinted picture's file is white: the start script gives the
// resource import parameters that tint it red (the stored form of a resource keeps no metadata), then shows it in
// the third picture.
std::string PicturesProject()
{
    const std::string resources
        = "<Root.Image Name=\"Dot\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Root.Image Name=\"Shape\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<Root.Image Name=\"Tinted\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFPackageEntry/></Formats>"
          "</GUI.WindowResource>";
    const std::string start = "local imported = GUI.ResourceImageParametersMetadata()\n"
                              "local parameters = imported.Parameters\n"
                              "parameters.TintColor = Root.Color(255, 0, 0, 255)\n"
                              "imported.Parameters = parameters\n"
                              "Tinted.Metadata = imported\n"
                              "local row = GUI.Windows[1].Children[1].Children[1]\n"
                              "row.Children[3].Image = Tinted\n"
        + Say("'Pictures: ' .. row.Children[1].Image.Name .. ' ' .. row.Children[2].Image.Name .. ' ' .. "
              "row.Children[3].Image.Name");
    return "<Root Name=\"Pictures\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

// The Done-when project of the pictures: all three show, each in its own colour, left to right in the row.
TEST(GuiPictures, AWindowShowsAPackedPngAPackedSvgAndATintedPng)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = PicturesRunOptions();
    options.files["project.xml"] = PicturesProject();
    // Each picture's widget is its 64 x 64 less a border of 8 on each side: the PNGs are made to fit it exactly.
    options.files["dot.png"] = SolidPng(48, 48, 20, 60, 230);
    options.files["shape.svg"] = "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
                                 "<rect width='30' height='30' fill='#10c040'/></svg>";
    options.files["white.png"] = SolidPng(48, 48, 255, 255, 255);
    options.files["main.xml"] = PicturesWindow();
    options.packArguments = { "--split", "Dot=dot.png", "--split", "Shape=shape.svg", "--split", "Tinted=white.png",
        "--split", "Main=main.xml" };
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Pictures", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Pictures appeared\n" << result.log << result.err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Box client = ClientBox(id);
    const std::string shot = OutputPath("gui-pictures-project.png");
    std::filesystem::remove(shot);
    RunCommand("import -window root '" + shot + "'");
    Pixels pixels;
    const bool read = ReadPicture(shot, pixels);
    // The button below the row of pictures ends the run whatever the picture shows.
    RunCommand("xdotool mousemove --sync " + std::to_string((client.left + client.right) / 2) + " "
        + std::to_string(client.top + 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunCommand("xdotool click 1");
    EXPECT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "qen did not end after the click";
    QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] Pictures: Dot Shape Tinted\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Done clicked\n"), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;

    ASSERT_TRUE(read) << shot;
    const Box blue = FindColour(pixels, 20, 60, 230, &client);
    const Box green = FindColour(pixels, 16, 192, 64, &client);
    const Box red = FindColour(pixels, 255, 0, 0, &client);
    // The PNGs show whole; the 30 x 30 SVG is drawn over the whole picture.
    EXPECT_EQ(blue.count, 48 * 48) << shot;
    EXPECT_EQ(red.count, 48 * 48) << shot;
    EXPECT_EQ(green.Width(), 48) << shot;
    EXPECT_EQ(green.Height(), 48) << shot;
    EXPECT_GE(green.count, 46 * 46) << shot;
    EXPECT_LT(blue.right, green.left) << shot;
    EXPECT_LT(green.right, red.left) << shot;
    EXPECT_EQ(FindColour(pixels, 255, 255, 255, &red).count, 0) << "the white file shows untinted in " << shot;
}

// The top-level window of the player of that size on the screen (the popup has no caption to find it by); an
// empty box when there is none.
Box PlayerWindowOfSize(int width, int height)
{
    std::istringstream tree(RunCommand("xwininfo -root -children"));
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "+";
    for (std::string line; std::getline(tree, line);) {
        const size_t at = line.find(size);
        if (line.find("(\"qen\" ") == std::string::npos || at == std::string::npos)
            continue;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str() + at + size.size(), "%d+%d", &x, &y) != 2)
            continue;
        Box box;
        box.Add(x, y);
        box.Add(x + width - 1, y + height - 1);
        return box;
    }
    return {};
}

// A project whose root configuration asks for the popup: a centred 180 x 300 window holding its label over the
// packed logo shows for five seconds of frames, then goes, and only then does the application start.
TEST(GuiPictures, TheBrandingPopupShowsTheLogoBeforeTheApplicationStarts)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    QenRunOptions options = PicturesRunOptions();
    options.files["project.xml"]
        = "<Root Name=\"Branded\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"PopupSplash\" "
          "BrandingLabel=\"PoweredBy\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config/></Config>"
          "</Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Say("'Started with ' .. #GUI.Windows .. ' windows'")) + "\"/></Children></API></Root>";
    options.files["Editor/Res/General/logo.png"] = SolidPng(64, 64, 250, 140, 0);
    const auto started = std::chrono::steady_clock::now();
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    // The screen is taken once the popup is up and its logo drawn.
    const std::string shot = OutputPath("gui-branding-popup.png");
    std::filesystem::remove(shot);
    Pixels pixels;
    Box popup;
    Box logo;
    bool seen = false;
    while (!seen && run.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        popup = PlayerWindowOfSize(180, 300);
        if (popup.count == 0)
            continue;
        RunCommand("import -window root '" + shot + "'");
        if (!ReadPicture(shot, pixels))
            continue;
        logo = FindColour(pixels, 250, 140, 0, &popup);
        seen = logo.count > 0;
    }
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    QenResult result = run.get();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    ASSERT_TRUE(seen) << "the popup with the logo never showed\n" << result.log;

    // Centred on the screen; the logo, at its own pixel size, lies in the lower picture, the label's light text on
    // dark lies above it.
    EXPECT_LE(std::abs((popup.left + popup.right) / 2 - pixels.width / 2), 1) << shot;
    EXPECT_LE(std::abs((popup.top + popup.bottom) / 2 - pixels.height / 2), 1) << shot;
    EXPECT_EQ(logo.count, 64 * 64) << shot;
    EXPECT_EQ(logo.count, logo.Width() * logo.Height()) << shot;
    // The label's text lies wholly above the logo, however tall its font makes it.
    const Box text = FindColour(pixels, 200, 200, 200, &popup);
    EXPECT_GT(text.count, 10) << shot;
    EXPECT_LT(text.bottom, logo.top) << shot;
    Box above = popup;
    above.bottom = logo.top - 1;
    EXPECT_GT(FindColour(pixels, 45, 45, 45, &above).count, 100) << "no dark label above the logo in " << shot;
    EXPECT_GT(FindColour(pixels, 200, 200, 200, &above).count, 10) << "no label text above the logo in " << shot;

    // The popup stays for its five seconds before the start: the application starts once it has gone.
    EXPECT_NE(result.log.find("App [Info] Started with 0 windows\n"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Branding popup skipped"), std::string::npos) << result.log;
    EXPECT_GE(total, 5.0);
    EXPECT_GE(after, 2.0) << "the popup was seen too late to tell";
    EXPECT_EQ(PlayerWindowOfSize(180, 300).count, 0);
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}
