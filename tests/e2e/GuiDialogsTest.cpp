// The GUI module's boxes, dialogs and clipboard through the real player under the test display, with the dialogs
// answered by the test mode: a question, a text and a chosen file go to the clipboard, where another X client
// (xclip) reads them while the player still serves the selection.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

using namespace QENTest;

namespace {

std::string DialogsCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

std::string DialogsStart(const std::string& code)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API>";
}

std::string DialogsProject(const std::string& code)
{
    return "<Root Name=\"Dialogs\"><Resources></Resources><Plugins Plugin=\"Root\"><Config>"
           "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config>"
           "<GUI.Config/></Config></Plugins>"
        + DialogsStart(code) + "</Root>";
}

std::string SayLine(const std::string& expression)
{
    return Say(expression) + "\n";
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A folder with the answers and record files of one run.
struct DialogRun {
    std::filesystem::path folder;
    std::string answers;
    std::string record;

    explicit DialogRun(const std::string& name, const std::string& answerLines)
    {
        folder
            = std::filesystem::temp_directory_path() / ("qen-gui-dialogs-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        answers = (folder / "answers.txt").string();
        record = (folder / "record.txt").string();
        std::ofstream(answers) << answerLines;
    }
    ~DialogRun() { std::filesystem::remove_all(folder); }

    QenRunOptions Options(const std::string& code) const
    {
        QenRunOptions options = GuiRunOptions();
        options.environment["QEN_DIALOG_ANSWERS"] = answers;
        options.environment["QEN_DIALOG_RECORD"] = record;
        options.files["project.xml"] = DialogsProject(code);
        return options;
    }
};

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Lua truth of the module's answers, which come as 0 and 1.
const char* kTruth = "local yes = { [true] = true, [1] = true }\n";

} // namespace

// The project asks a question, a text and a file; the chosen path and the text, joined by a line feed, go to the
// clipboard. The player keeps serving the clipboard until the chosen file exists, which this test creates once xclip
// has read the text.
TEST(GuiDialogs, AnsweredDialogsFillTheClipboardThatAnotherClientReads)
{
    if (!HaveDisplay() || DialogsCommand("command -v xclip").empty())
        GTEST_SKIP() << "needs the test display and xclip";
    DialogRun run("clipboard", "");
    const std::string chosen = (run.folder / "chosen file.txt").string();
    std::ofstream(run.answers) << "yes\ntext:Ada Lovelace\n" << chosen << "\n";
    const std::string code = std::string(kTruth)
        + "local asked = GUI.ShowQuestionBox('Copy', 'Copy the\\nchosen file?')\n"
          "local entered = GUI.ShowInputDialog('Name', 'Your name:', 'nobody')\n"
          "local opened = GUI.ShowOpenFileDialog('Pick a file', 0, 'Text files|*.txt;*.text|All files|*.*', 1)\n"
        + SayLine("'answers ' .. tostring(yes[asked]) .. ' ' .. tostring(yes[entered]) .. ' ' .. tostring(yes[opened])")
        + "if yes[asked] and yes[entered] and yes[opened] then\n"
          "  GUI.Clipboard.Text = GUI.FileDialogSelection[1] .. '\\n' .. GUI.InputText\n"
          "  local path = GUI.FileDialogSelection[1]\n"
          "  while not yes[Root.Filesystem.FileExists(path)] do\n"
          "    GUI.DoEvents()\n"
          "  end\n"
          "end\n"
        + SayLine("'done'");
    QenRunOptions options = run.Options(code);
    options.timeoutSeconds = 50;
    std::future<QenResult> player = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string expected = chosen + "\nAda Lovelace";
    std::string read;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (read != expected && std::chrono::steady_clock::now() < end
        && player.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        read = DialogsCommand("timeout 5 xclip -selection clipboard -t UTF8_STRING -o");
    // The player ends once the file exists, whatever was read.
    std::ofstream(chosen) << "x";
    const QenResult result = player.get();
    EXPECT_EQ(read, expected);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("answers true true true"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("done"), std::string::npos) << result.log;
    const std::string record = ReadFileBytes(run.record);
    EXPECT_NE(record.find("message-box\tcaption=Copy\ttext=Copy the\\nchosen file?\tbuttons=yes-no\ticon=question"),
        std::string::npos)
        << record;
    EXPECT_NE(record.find("input-dialog\tcaption=Name\tprompt=Your name:\ttext=nobody\tanswer=text:Ada Lovelace"),
        std::string::npos)
        << record;
    EXPECT_NE(record.find("open-file-dialog\ttitle=Pick a file\tfilters=Text files|*.txt;*.text|All files|*.*\t"
                          "index=1\tinitial=\tflags=none\tanswer="
                  + chosen),
        std::string::npos)
        << record;
    EXPECT_EQ(Occurrences(record, "\n"), 3u) << record;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// Each box's icon and buttons, the answers as 1 and 0 and the reset of the event timer; the boxes of a script run
// while the engine exists belong to the active window, which a project without windows does not have.
TEST(GuiDialogs, MessageBoxesAnswerFromTheTestModeAndResetTheEventTimer)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "needs the test display";
    DialogRun run("boxes", "ok\nok\nok\ncancel\nyes\nno\n");
    const std::string code = "GUI.ShowAlertBox('Alert', 'a\\nb')\n"
                             "GUI.ShowErrorBox('Error', 'e')\n"
                             "Root.SystemInfo.ResetEventTimer = false\n"
                             "local w1 = GUI.ShowWarningBox('Warn', 'w1')\n"
                             "local reset = Root.SystemInfo.ResetEventTimer\n"
                             "local w2 = GUI.ShowWarningBox('Warn', 'w2')\n"
                             "local q1 = GUI.ShowQuestionBox('Ask', 'q1')\n"
                             "local q2 = GUI.ShowQuestionBox('Ask', 'q2')\n"
        + SayLine("'boxes ' .. tostring(w1) .. tostring(w2) .. tostring(q1) .. tostring(q2) .. ' ' .. tostring(reset)");
    const QenResult result = RunQen(run.Options(code));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("boxes 1010 "), std::string::npos) << result.log;
    const size_t resetAt = result.log.find("boxes 1010 ");
    ASSERT_NE(resetAt, std::string::npos);
    const std::string reset = result.log.substr(resetAt + 11, 4);
    EXPECT_TRUE(reset == "true" || reset.substr(0, 1) == "1") << result.log;
    const std::string record = ReadFileBytes(run.record);
    const struct {
        const char* line;
    } rows[] = {
        { "message-box\tcaption=Alert\ttext=a\\nb\tbuttons=ok\ticon=information\towner=none\tmodal=yes\tanswer=ok" },
        { "message-box\tcaption=Error\ttext=e\tbuttons=ok\ticon=error\towner=none\tmodal=yes\tanswer=ok" },
        { "message-box\tcaption=Warn\ttext=w1\tbuttons=ok-cancel\ticon=warning\towner=none\tmodal=yes\tanswer=ok" },
        { "caption=Warn\ttext=w2\tbuttons=ok-cancel\ticon=warning\towner=none\tmodal=yes\tanswer=cancel" },
        { "caption=Ask\ttext=q1\tbuttons=yes-no\ticon=question\towner=none\tmodal=yes\tanswer=yes" },
        { "caption=Ask\ttext=q2\tbuttons=yes-no\ticon=question\towner=none\tmodal=yes\tanswer=no" },
    };
    for (const auto& row : rows)
        EXPECT_NE(record.find(row.line), std::string::npos) << row.line << "\n" << record;
}

// The file dialogs: several files in order, the first previous path as the next dialog's file, a cancel that leaves
// the selection empty, the default extension of a typed name, the filter index, and the chosen paths outside the
// data root readable only while the engine runs.
TEST(GuiDialogs, FileDialogsKeepTheSelectionAndApproveTheChosenPaths)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "needs the test display";
    DialogRun run("files", "");
    const std::string outside = (run.folder / "outside.txt").string();
    std::ofstream(outside) << "outside data";
    const std::string a = (run.folder / "a.txt").string();
    const std::string b = (run.folder / "b é.txt").string();
    const std::string c = (run.folder / "c.txt").string();
    std::ofstream(run.answers) << a << "|" << b << "|" << c << "\ncancel\n"
                               << (run.folder / "report").string() << "\n"
                               << outside << "\n";
    const std::string code = std::string(kTruth)
        + "local many = GUI.ShowOpenFileDialog('Many', 1)\n"
          "local all = table.concat(GUI.FileDialogSelection, ';') .. ';'\n"
        + SayLine("'many ' .. tostring(yes[many]) .. ' ' .. all") + "local again = GUI.ShowOpenFileDialog()\n"
        + SayLine("'again ' .. tostring(yes[again]) .. ' ' .. #GUI.FileDialogSelection")
        + "local saved = GUI.ShowSaveFileDialog('Save as', 0, 'Archives|*.tar.gz|Text|*.txt', 2, 'report.tar.gz')\n"
        + SayLine("'saved ' .. tostring(yes[saved]) .. ' ' .. GUI.FileDialogSelection[1]")
        + "GUI.ShowOpenFileDialog()\n" + SayLine("'readable ' .. Root.Filesystem.FileSize(GUI.FileDialogSelection[1])");
    const QenResult result = RunQen(run.Options(code));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("many true " + a + ";" + b + ";" + c + ";"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("again nil 0"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("saved true " + (run.folder / "report").string() + ".gz"), std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("readable 12"), std::string::npos) << result.log;
    const std::string record = ReadFileBytes(run.record);
    EXPECT_NE(record.find("open-file-dialog\ttitle=Many\tfilters=All Files (*.*)|*.*\tindex=0\tinitial=\t"
                          "flags=multiple"),
        std::string::npos)
        << record;
    // The second dialog starts on the first path of the first one.
    EXPECT_NE(record.find("open-file-dialog\ttitle=Open\tfilters=All Files (*.*)|*.*\tindex=0\tinitial=" + a
                  + "\tflags=none\tanswer=cancel"),
        std::string::npos)
        << record;
    EXPECT_NE(record.find("save-file-dialog\ttitle=Save as\tfilters=Archives|*.tar.gz|Text|*.txt\tindex=2\tinitial=\t"),
        std::string::npos)
        << record;
}

// The colour dialog starts on the selection and keeps it when cancelled; a chosen colour is opaque and its HDR copy
// is each byte over 255. The Lua functions refuse wrong argument counts with their ranges.
TEST(GuiDialogs, ColorDialogAndArgumentCounts)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "needs the test display";
    DialogRun run("color", "cancel\n10,20,30\n");
    const std::string code = std::string(kTruth) + "local s = GUI.ColorDialogSelection\n"
        + SayLine("'start ' .. s.Red .. ',' .. s.Green .. ',' .. s.Blue .. ',' .. s.Alpha .. ' ' .. "
                  "GUI.ColorDialogSelectionHDR.Red")
        + "GUI.ColorDialogSelection = Root.Color(1, 2, 3, 40)\n"
          "local first = GUI.ShowColorDialog()\n"
          "local c = GUI.ColorDialogSelection\n"
        + SayLine("'cancelled ' .. tostring(yes[first]) .. ' ' .. c.Red .. ',' .. c.Green .. ',' .. c.Blue .. ',' .. "
                  "c.Alpha")
        + "local second = GUI.ShowColorDialog(1)\n"
          "local d = GUI.ColorDialogSelection\n"
          "local h = GUI.ColorDialogSelectionHDR\n"
        + SayLine("'chosen ' .. tostring(yes[second]) .. ' ' .. d.Red .. ',' .. d.Green .. ',' .. d.Blue .. ',' .. "
                  "d.Alpha .. ' ' .. string.format('%.4f %.4f', h.Red, h.Alpha)")
        + SayLine("'save ' .. select(2, pcall(GUI.ShowSaveFileDialog, 'a', 0, 'b', 0, 'c', 'd'))")
        + SayLine("'alert ' .. select(2, pcall(GUI.ShowAlertBox, 'only one'))") + "GUI.InputText = 'a\\0b'\n"
        + SayLine("'input ' .. #GUI.InputText");
    const QenResult result = RunQen(run.Options(code));
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("start 255,255,255,255 1"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("cancelled nil 1,2,3,40"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("chosen true 10,20,30,255 0.0392 1.0000"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Function 'GUI::ShowSaveFileDialog' expected 0 to 5 arguments, but 6 was provided."),
        std::string::npos)
        << result.log;
    EXPECT_NE(result.log.find("Function 'GUI::ShowAlertBox' expected 2 argument(s)"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("input 3"), std::string::npos) << result.log;
    const std::string record = ReadFileBytes(run.record);
    EXPECT_NE(record.find("color-dialog\tstart=1,2,3\tanswer=cancel"), std::string::npos) << record;
    EXPECT_NE(record.find("color-dialog\tstart=1,2,3\tanswer=10,20,30"), std::string::npos) << record;
}
