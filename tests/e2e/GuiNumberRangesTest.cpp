// Numbers beyond every integer range through the real player: a table of huge, infinite and undefined values is given
// to control sizes and positions, to a canvas's drawing, to image manipulations, to a QR code box and to a pop-up's
// size and place. The player converts each to the nearest limit of its range (an undefined one to 0), lays the
// window out, draws it and goes on to the next row; the sanitizers see no undefined conversion or sum.
// The column takes the size a control has when it is added as its share of the window: the rows' controls are sized
// once added, and one button added at the bound grows the window to the widest X window alone. Added at the bound each
// way, the rows would grow it to 32,767 by 32,767 pixels, some 4 GB that the display server holds while it draws.
#include "TempFolder.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <unistd.h>

using namespace QENTest;

namespace {

// The values of the rows, as Lua expressions, and the result the player gives for each.
const char* const kValues = "{ 1e30, -1e30, 0/0, math.huge, -math.huge, 3e9, -3e9, 1e6 }";

const char* const kRows
    = R"LUA(local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local window = GUI.Windows[1]
local column = window.Children[1]
local values = VALUES
rawset(_G, 'Values', values)
local picture = GUI.CreateImage(4, 4, Root.Color(255, 0, 0, 255), true)
local row = 1
while row <= #values do
local v = values[row]
local button = GUI.Button()
button.Text = 'b'
column:_Add_Children(button)
button.Size = Root.Vector2(v, v)
button.Position = Root.Vector2(v, -v)
local label = GUI.Label()
label.Text = 'label ' .. row
column:_Add_Children(label)
label.Size = Root.Vector2(v, 20)
label.Position = Root.Vector2(10, v)
local box = QRCode.QRCodeBox()
box.Size = Root.Vector2(v, v)
box.Data = 'row ' .. row
local cropped = picture:ManipulateImage(Root.ImageParameters(Root.null, Root.BlendingMode.Normal, Root.Rect(v, v, v, v), Root.Vector2(1, 1)))
local scaled = picture:ManipulateImage(Root.ImageParameters(Root.null, Root.BlendingMode.Normal, Root.Rect(0, 0, 1, 1), Root.Vector2(v, v)))
say('row ' .. row .. ': button ' .. button.Size.X .. ', cropped ' .. tostring(cropped == Root.null) .. ', scaled ' .. tostring(scaled == Root.null))
row = row + 1
end
local wide = GUI.Button()
wide.Text = 'wide'
wide.Size = Root.Vector2(1e30, 20)
column:_Add_Children(wide)
say('wide ' .. wide.Size.X)
local bar = GUI.Menubar()
bar.Popup = 1
bar.Size = Root.Vector2(1e30, 0/0)
local entry = GUI.Menu()
entry.Text = 'entry'
bar:_Add_Menus(entry)
column:_Add_Children(bar)
say('pop-up showing')
bar:Show(window, Root.Vector2(1e30, 0/0))
say('pop-up shown')
rawset(_G, 'Frames', 0))LUA";

// Each row of the table once more, in drawing; the run ends a few frames after the first drawing.
const char* const kDraw = R"LUA(local values = rawget(_G, 'Values')
if values then
local i = 1
while i <= #values do
local v = values[i]
RenderContext:DrawFilledRectangle(Root.Rect(v, v, v, v), Root.Color(255, 0, 0, 255))
RenderContext:DrawLine(Root.Vector2(0, 0), Root.Vector2(v, -v), Root.Color(0, 0, 255, 255))
RenderContext:DrawFilledEllipse(Root.Rect(-v, 5, v, v), Root.Color(0, 255, 0, 255))
RenderContext:DrawText('text', Root.Rect(5, 5, v, v), Root.Color(0, 0, 0, 255))
RenderContext:DrawPoint(Root.Vector2(v, v), Root.Color(0, 0, 0, 255))
RenderContext:DrawBezier(Root.Vector2(0, 0), Root.Vector2(v, 0), Root.Vector2(0, v), Root.Vector2(v, v), Root.Color(0, 0, 0, 255))
i = i + 1
end
if not rawget(_G, 'Drawn') then
rawset(_G, 'Drawn', true)
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'drawn'))
end
end)LUA";

const char* const kCountFrames = R"LUA(local frames = rawget(_G, 'Frames')
if frames and rawget(_G, 'Drawn') then
rawset(_G, 'Frames', frames + 1)
if frames + 1 == 10 then
Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'rows done'))
Root.Quit()
end
end)LUA";

std::string Project()
{
    std::string rows = kRows;
    rows.replace(rows.find("VALUES"), 6, kValues);
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Numbers\"><Size X=\"320\" "
                               "Y=\"240\"/><Children><GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" "
                               "Alignment=\"ExpandH,ExpandV\"><Children><GUI.Canvas Name=\"Board\" "
                               "Alignment=\"ExpandH\"><Size X=\"300\" Y=\"100\"/><Event_Draw Code=\""
        + XmlAttribute(kDraw)
        + "\"/></GUI.Canvas></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Numbers\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"QRCode\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(rows)
        + "\"/></Children><Children NodeType=\"function\" Name=\"CountFrames\" Flags=\"tick\" "
          "TickCallInterval=\"0\"><Script Code=\""
        + XmlAttribute(kCountFrames) + "\"/></Children></API></Root>";
}

} // namespace

TEST(GuiNumberRanges, ValuesBeyondEveryRangeGoToTheNearestLimitAndTheRunGoesOn)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool, xwininfo and ImageMagick";
    // The codes too large to encode are Errors; OK closes each box.
    const TempFolder scratch;
    const std::string answers = scratch.File("answers.txt");
    {
        std::ofstream file(answers);
        for (int i = 0; i < 40; ++i)
            file << "ok\n";
    }
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.environment["QEN_DIALOG_ANSWERS"] = answers;
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });

    const std::string id = WaitForWindow("Numbers", 60);
    if (id.empty()) {
        QenResult result = run.get();
        FAIL() << "no window titled Numbers appeared\n" << result.log << result.err;
    }
    // The pop-up is closed as soon as it shows; any window of the player besides the main one is it.
    ASSERT_TRUE(log.WaitFor("[Info] pop-up showing", 60)) << log.Text();
    const std::string popup = WaitForNewWindow({ id }, 30, id);
    ASSERT_FALSE(popup.empty()) << "no pop-up showed\n" << log.Text();
    Xdo("key Escape", 0);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "qen did not end\n" << log.Text();
    const QenResult result = run.get();
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    // Sizes read back from the widgets: the toolkit's limit of 2^20 device pixels where the value is beyond it, the
    // natural size where it is negative or undefined (0), and a value the toolkit can hold as it is. The QR code box
    // takes its size in pixels up to the 32-bit limit, which is too large to encode.
    const std::string qr = "Engine [Error] Could not encode QR code: Image size out of range: ";
    const std::string rest = ", cropped true, scaled true";
    const std::vector<std::string> lines
        = { qr + "2147483647 x 2147483647", "row 1: button 1048576.0" + rest, "row 2: button 50.0" + rest,
              "row 3: button 50.0" + rest, qr + "2147483647 x 2147483647", "row 4: button 1048576.0" + rest,
              "row 5: button 50.0" + rest, qr + "2147483647 x 2147483647", "row 6: button 1048576.0" + rest,
              "row 7: button 50.0" + rest, qr + "1000000 x 1000000", "row 8: button 1000000.0" + rest, "wide 1048576.0",
              "pop-up showing", "drawn", "pop-up shown", "rows done", "Engine [Info] Quitting application." };
    EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
    // The canvas drew every row of the table before the run ended.
    EXPECT_NE(result.log.find("App [Info] drawn"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
