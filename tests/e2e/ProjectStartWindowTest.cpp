// Plug-in entries a GUI project lacks, through the real player on the test display: a GUI entry without its
// configuration, or no OpenGL entry for an OpenGL canvas, is one Error naming what is missing, and the run goes on.
#include "e2e/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace QENTest;

// Runs one project three times with only the GUI plug-in entry changed, and expects the same Error
// and a working window of the script's own each time.
TEST(ProjectStartWindow, AGUIEntryWithoutItsConfigurationStartsWithTheDefaultOne)
{
    // An empty DISPLAY counts as none. The second getenv is reached only when the first gave a
    // pointer, so it is never dereferenced while null.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    // The window resource lacks AutoLoad: only a configuration's StartingWindow would start it, and the default one
    // names none. The start script opens a window of its own.
    const std::string resource
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Main\"><Size X=\"200\" Y=\"100\"/></GUI.Window></Object>"
          "</GUI.WindowResource>";
    // With the resource's window not started, the script's window is the only one, so the count is
    // 1 and GUI.Windows[1], the first in Lua's counting, carries the caption Opened. Hiding it at
    // the end matters, because a window still showing would hold the run until its timeout.
    const std::string start = "local window = GUI.Window()\nwindow.Caption = 'Opened'\n"
                              "window.Size = Root.Vector2(200, 100)\nwindow:Show()\nGUI.DoEvents()\n"
        + Say("'windows ' .. #GUI.Windows .. ' ' .. GUI.Windows[1].Caption .. ' visible ' .. window.Visible")
        + "\nwindow:Hide()";
    // errors is the number of [Error] lines in the whole log. With another plug-in's configuration
    // in the entry, one more Error is expected beside the common one, whose text alone is checked.
    const struct {
        const char* name;
        std::string entry;
        size_t errors;
    } cases[] = {
        { "no configuration", "<Plugins Plugin=\"GUI\"/>", 1 },
        { "an empty configuration", "<Plugins Plugin=\"GUI\"><Config/></Plugins>", 1 },
        { "another plug-in's configuration", "<Plugins Plugin=\"GUI\"><Config><Root.RootConfig/></Config></Plugins>",
            2 },
    };
    // The process id keeps test programs that run at the same time out of each other's folder. The
    // three cases share it, one after the other.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qen-start-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every Error opens a box; OK lets the run go on.
        const std::string answers = (folder / "answers.txt").string();
        const std::string record = (folder / "boxes.txt").string();
        // The unnamed stream is closed at the end of this statement, so the answers are on disk
        // before the player starts. Writing them again for each case gives every run its full
        // three, more than the two Errors a case expects.
        std::ofstream(answers) << "ok\nok\nok\n";
        // A record left by the previous case could satisfy the check on the box's text, so it goes
        // before each run. Removing a file that is not there is no error.
        std::filesystem::remove(record);
        QenRunOptions options = GuiRunOptions();
        options.files["project.xml"] = "<Root Name=\"Demo\"><Resources>" + resource
            + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
              "</Plugins>"
            + c.entry + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute(start) + "\"/></Children></API></Root>";
        // With this variable set, RunQen leaves out the empty answers file it would otherwise
        // supply.
        options.environment["QEN_DIALOG_ANSWERS"] = answers;
        options.environment["QEN_DIALOG_RECORD"] = record;
        const QenResult result = RunQen(options);
        // If no record was written this is an empty string, and the check for the box's text below
        // fails and prints it.
        const std::string boxes = ReadFileBytes(record);
        ASSERT_NE(result.exitCode, -1) << result.err;
        const std::string error
            = "The plug-in GUI has no GUI.Config in project.xml: it starts with its default configuration.";
        // MissingInOrder gives the first line it could not find, so an empty string means that all
        // four came in this order.
        EXPECT_EQ(
            MissingInOrder(result.log,
                { "Engine [Error] " + error, "App [Info] windows 1 Opened visible 1",
                    "Engine [Info] Quitting application.", "Engine [Info] Finishing application with exit code: 0x1" }),
            "")
            << result.log;
        EXPECT_EQ(Count(result.log, "[Error]"), c.errors) << result.log;
        // Counted by its text and not by its level, so that the further Error of the third case
        // does not disturb it.
        EXPECT_EQ(Count(result.log, error), 1u) << result.log;
        EXPECT_NE(boxes.find("text=" + error), std::string::npos) << boxes;
        EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
        // The run quits in the normal way and still ends with 1, the same 0x1 that the log's last
        // expected line gives.
        EXPECT_EQ(result.exitCode, 1);
    }
    std::filesystem::remove_all(folder);
}

// A canvas drawn with OpenGL in a project that does not list the OpenGL plug-in (its name mistyped by one byte): the
// canvas draws nothing, one Error says why, and the run goes on.
TEST(ProjectStartWindow, AnOpenGLCanvasWithoutTheOpenGLPluginIsAnErrorAndTheRunGoesOn)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the test display";
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qen-start-canvas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string answers = (folder / "answers.txt").string();
    std::ofstream(answers) << "ok\nok\nok\n";
    // GUI.Windows[1] is the stored window Main, which StartingWindow opens. Events are handled
    // before the line is logged, and hiding the window afterwards lets the run end.
    const std::string start
        = "GUI.DoEvents()\n" + Say("'shown ' .. GUI.Windows[1].Visible") + "\nGUI.Windows[1]:Hide()";
    QenRunOptions options = GuiRunOptions();
    // Event_Draw is a tripwire: it logs 'drawn' if the canvas is ever drawn, and the test expects
    // that line to be absent. Both scripts go through XmlAttribute, since they stand inside
    // double-quoted attributes.
    options.files["project.xml"]
        = "<Root Name=\"Demo\"><Resources><GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats>"
          "<Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" Caption=\"Canvas\"><Size X=\"200\" Y=\"100\"/>"
          "<Children><GUI.Canvas Name=\"Picture\" Renderer=\"OpenGL\"><Size X=\"200\" Y=\"100\"/>"
          "<Event_Draw Code=\""
        + XmlAttribute(Say("'drawn'"))
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGX\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    options.environment["QEN_DIALOG_ANSWERS"] = answers;
    const QenResult result = RunQen(options);
    // RunQen returns only after the player has ended, so nothing needs the answers any more.
    // Removing the folder before the first ASSERT keeps an early return from leaving it behind.
    std::filesystem::remove_all(folder);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "Engine [Error] The canvas Picture draws nothing: the OpenGL plug-in is not among the plug-ins of "
                    "project.xml.",
                      "App [Info] shown 1", "Engine [Info] Quitting application." }),
        "")
        << result.log;
    // A total of one also means that the mistyped plug-in entry adds no Error of its own.
    EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
    EXPECT_EQ(result.log.find("App [Info] drawn"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 1);
}
