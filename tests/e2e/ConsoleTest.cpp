// The Console module through the real player: a packed project's scripts write to, read from and clear the console
// in a tmux pane (a private tmux server, driven by send-keys and read with capture-pane); without a terminal a new
// window comes from the terminal program (a fake that records, or xterm on the test's X server); and the Lua members
// answer misuse with their fixed errors.
#include "LuaKind.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QENTest;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kSay = "local say = function(text) "
                         "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end\n";

// A project whose App.Start runs the Lua code; with the Console plug-in listed, its start binds the console first.
std::string ConsoleProject(const std::string& code, bool listConsole)
{
    std::string plugins = "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
                          "</Plugins>";
    if (listConsole)
        plugins += "<Plugins Plugin=\"Console\"><Config><Console.Config/></Config></Plugins>";
    return "<Root>" + plugins
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kSay + code) + "\"/></Children></API></Root>";
}

// A packed project in a fresh folder: "<root>/run/app.qen"; the folder goes when the object does.
class PackedProject {
public:
    explicit PackedProject(const std::string& projectXml)
    {
        std::string pattern = (fs::temp_directory_path() / "qen-console-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        fs::create_directories(m_root / "project");
        fs::create_directories(Run());
        std::ofstream(m_root / "project" / "project.xml") << projectXml;
        const std::string command = std::string(PYTHON_EXECUTABLE) + " '" + SourcePath("tools/qenpack.py") + "' '"
            + (m_root / "project").string() + "' -o '" + (Run() / "app.qen").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("qenpack.py failed");
    }
    ~PackedProject()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path Root() const { return m_root; }
    fs::path Run() const { return m_root / "run"; }
    std::string Log() const
    {
        std::vector<fs::path> logs;
        if (fs::is_directory(Run() / "Logs"))
            for (const auto& entry : fs::directory_iterator(Run() / "Logs"))
                logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        return logs.empty() ? std::string() : ReadFileBytes(logs.back());
    }

private:
    fs::path m_root;
};

struct DetachedRun {
    int exitCode = -1;
    std::string out;
    std::string log;
};

// Runs qen in a session of its own, so it has no controlling terminal, with the environment changes given (an empty
// value removes the variable).
DetachedRun RunWithoutTerminal(const PackedProject& project, const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!environment.count(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty())
            variables.push_back(name + "=" + value);
    // The project's data folder lies in the home folder: the run gets one of its own.
    if (!environment.count("HOME")) {
        std::erase_if(variables, [](const std::string& variable) { return variable.rfind("HOME=", 0) == 0; });
        variables.push_back("HOME=" + (project.Root() / "home").string());
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = { "/usr/bin/setsid", "-w", QenBinary() };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, project.Run().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (project.Root() / "qen.out").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (project.Root() / "qen.err").c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t child = -1;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    DetachedRun run;
    if (failed != 0)
        return run;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFileBytes(project.Root() / "qen.out");
    run.log = project.Log();
    return run;
}

// A private tmux server with one 80x24 pane running qen in the project's folder; the pane stays after qen ends. The
// server's socket and qen's home folder lie in the project's folder, which goes with it.
class TmuxPane {
public:
    explicit TmuxPane(const PackedProject& project)
        : m_project(project)
        , m_server((project.Root() / "tmux.socket").string())
    {
        // The escaped $? is left to the pane's shell: it is qen's exit code.
        const std::string inner = "cd '" + project.Run().string() + "' && HOME='" + (project.Root() / "home").string()
            + "' '" + QenBinary() + "' 2>'" + (project.Root() / "qen.err").string() + "'; echo \\$? >'"
            + (project.Root() / "exit.txt").string() + "'; sleep 120";
        Tmux("new-session -d -x 80 -y 24 -s main \"" + inner + "\"");
    }
    ~TmuxPane() { Tmux("kill-server"); }

    std::string Capture() const
    {
        std::string text;
        if (FILE* pipe = popen(("tmux -S '" + m_server + "' capture-pane -p -t main 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            while (size_t got = fread(buffer, 1, sizeof(buffer), pipe))
                text.append(buffer, got);
            pclose(pipe);
        }
        return text;
    }
    // The pane's lines without the blank ones at the bottom; capture-pane drops blanks at the end of a line.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(Capture());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
            lines.pop_back();
        return lines;
    }
    bool WaitFor(const std::string& text) const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (Capture().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
    // qen's exit code once it has ended, or -1 when it did not end in time.
    int WaitForExit() const
    {
        const fs::path file = m_project.Root() / "exit.txt";
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            const std::string text = ReadFileBytes(file);
            if (!text.empty() && text.back() == '\n')
                return std::stoi(text);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    void Tmux(const std::string& arguments) const
    {
        (void)std::system(("tmux -S '" + m_server + "' -f /dev/null " + arguments + " >/dev/null 2>&1").c_str());
    }

    const PackedProject& m_project;
    std::string m_server;
};

bool HasProgram(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

// Asks for a name, greets it, clears the screen and says goodbye: the pane shows the dialogue, then only the closing
// line, and the player ends cleanly after the stop.
TEST(ConsoleInTmux, AsksGreetsClearsAndLeavesOnlyTheClosingLine)
{
    if (!HasProgram("tmux"))
        GTEST_SKIP() << "needs tmux";
    PackedProject project(ConsoleProject("Console.Write('What is your name? ', 0)\n"
                                         "local name = Console.ReadLine()\n"
                                         "Console.Write('Hello, ' .. name .. '!')\n"
                                         "Console.Write('')\n"
                                         "Console.Write('Press Enter to go on.', 0)\n"
                                         "Console.ReadLine()\n"
                                         "Console.Clear()\n"
                                         "Console.Write('Goodbye.')\n"
                                         "Console.PluginStop()\n",
        true));
    TmuxPane pane(project);
    ASSERT_TRUE(pane.WaitFor("What is your name?")) << pane.Capture();
    pane.Keys("Alice Enter");
    ASSERT_TRUE(pane.WaitFor("Press Enter to go on.")) << pane.Capture();
    EXPECT_EQ(pane.Lines(),
        (std::vector<std::string> { "What is your name? Alice", "Hello, Alice!", "", "Press Enter to go on." }));
    pane.Keys("Enter");
    EXPECT_EQ(pane.WaitForExit(), 0) << project.Log();
    EXPECT_EQ(pane.Lines(), std::vector<std::string> { "Goodbye." }) << pane.Capture();
}

// Ctrl-D at the start of a line is one end of input: the character read is the byte 255. While the console is bound
// the validate callback refuses a second one; after the stop it agrees again.
TEST(ConsoleInTmux, EndOfInputGivesByte255AndValidateFollowsTheBinding)
{
    if (!HasProgram("tmux"))
        GTEST_SKIP() << "needs tmux";
    PackedProject project(ConsoleProject("Console.Write('Press Ctrl-D: ', 0)\n"
                                         "say('character ' .. string.byte(Console.ReadCharacter()))\n"
                                         "local config = Console.Config()\n"
                                         "say('validate while bound ' .. Console.PluginValidate(config):CallBool())\n"
                                         "Console.PluginStop()\n"
                                         "say('validate after stop ' .. Console.PluginValidate(config):CallBool())\n",
        true));
    TmuxPane pane(project);
    ASSERT_TRUE(pane.WaitFor("Press Ctrl-D:")) << pane.Capture();
    pane.Keys("C-d");
    // The refusal is logged as an error, so the run ends with exit code 1.
    EXPECT_EQ(pane.WaitForExit(), 1) << project.Log();
    const std::string log = project.Log();
    for (const char* line : { "App [Info] character 255", "Engine [Error] Cannot launch multiple native consoles.",
             "App [Info] validate while bound 0", "App [Info] validate after stop 1" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Without a terminal the new window comes from the terminal program: the fake checks its slave-mode argument, answers
// with a window id, types a line and records what the player writes until the console closes.
TEST(ConsoleWithoutTerminal, TheTerminalProgramShowsANewConsole)
{
    PackedProject project(ConsoleProject("local name = Console.ReadLine()\n"
                                         "Console.Write('Hello, ' .. name)\n"
                                         "Console.PluginStop()\n"
                                         "Console.Write('back on the standard output')\n",
        true));
    const fs::path record = project.Root() / "terminal.txt";
    DetachedRun run = RunWithoutTerminal(project,
        { { "DISPLAY", ":0.fake" }, { "QEN_CONSOLE_TERMINAL", SourcePath("tests/API/Console/fake_terminal.py") },
            { "FAKE_TERMINAL_RECORD", record.string() }, { "FAKE_TERMINAL_TYPE", "Dave\n" } });
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.out, "back on the standard output\n");
    std::istringstream lines(ReadFileBytes(record));
    std::string check;
    std::string shown;
    std::getline(lines, check);
    std::getline(lines, shown);
    EXPECT_EQ(check, "argument ok");
    std::string console;
    for (size_t i = 0; i + 1 < shown.size(); i += 2)
        console += char(std::stoi(shown.substr(i, 2), nullptr, 16));
    EXPECT_NE(console.find("Hello, Dave\r\n"), std::string::npos) << shown;
}

// No terminal and no display: the start changes nothing and logs nothing; writes reach the original standard output
// and reads see the end of input at once.
TEST(ConsoleWithoutTerminal, WithoutADisplayNothingIsBound)
{
    PackedProject project(ConsoleProject("Console.Write('plain output')\n"
                                         "say('validate ' .. Console.PluginValidate(Console.Config()):CallBool())\n"
                                         "say('line [' .. Console.ReadLine() .. ']')\n"
                                         "say('character ' .. string.byte(Console.ReadCharacter()))\n"
                                         "Console.PluginStop()\n",
        true));
    DetachedRun run = RunWithoutTerminal(project, { { "DISPLAY", "" }, { "QEN_CONSOLE_TERMINAL", "" } });
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.out, "plain output\n");
    for (const char* line : { "App [Info] validate 1", "App [Info] line []", "App [Info] character 255" })
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    EXPECT_EQ(run.log.find("[Warning]"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("[Error]"), std::string::npos) << run.log;
}

// The real xterm on the test's X server: its window exists while the project runs and is gone after the stop.
TEST(ConsoleWithoutTerminal, XtermWindowLivesUntilTheStop)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !HasProgram("xterm") || !HasProgram("xwininfo"))
        GTEST_SKIP() << "needs a display, xterm and xwininfo";
    PackedProject project(ConsoleProject(
        "local windows = function() local pipe = io.popen('xwininfo -root -tree 2>/dev/null | grep -c XTerm') "
        "local count = pipe:read('l') pipe:close() return count end\n"
        "Console.Write('shown in xterm')\n"
        "local seen = windows()\n"
        "for i = 1, 100 do if seen ~= '0' then break end os.execute('sleep 0.05') seen = windows() end\n"
        "say('xterm window while bound: ' .. (seen ~= '0' and 'yes' or 'no'))\n"
        "Console.PluginStop()\n"
        // The stop has reaped xterm; the X server drops its window once it reads the closed connection.
        "local left = windows()\n"
        "for i = 1, 100 do if left == '0' then break end os.execute('sleep 0.05') left = windows() end\n"
        "say('xterm window after stop: ' .. (left ~= '0' and 'yes' or 'no'))\n",
        true));
    DetachedRun run = RunWithoutTerminal(project, { { "QEN_CONSOLE_TERMINAL", "" } });
    EXPECT_EQ(run.exitCode, 0) << run.log;
    for (const char* line : { "App [Info] xterm window while bound: yes", "App [Info] xterm window after stop: no" })
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

// The Lua members without a console: writes end lines as asked (a Lua true ends the line), misuse gives the fixed
// count errors, the callback makers hand out callbacks without running, and the stored values read and change.
TEST(ConsoleLua, MembersWriteReadAndCheckTheirArguments)
{
    QenRunOptions options;
    options.files["project.xml"] = ConsoleProject(
        "Console.Write('one')\n"
        "Console.Write('two', 0)\n"
        "Console.Write('three', 1)\n"
        "Console.Write('', 1)\n"
        "Console.Write('four', true)\n"
        "Console.Write('five', false)\n"
        "Console.Write(6)\n"
        "say('none: ' .. select(2, pcall(Console.Write)))\n"
        "say('three: ' .. select(2, pcall(Console.Write, 'a', 1, 2)))\n"
        "local config = Console.Config()\n"
        "local start = Console.PluginStart(config)\n"
        "say('maker gives ' .. " QEN_LUA_KIND "(start) .. ' for ' .. start.Function.Name)\n"
        "say('maker count: ' .. select(2, pcall(Console.PluginStart)))\n"
        "config.TestEmulator = 5\n"
        "say('flag ' .. config.TestEmulator .. ' ' .. config.BuildConsole)\n"
        "local text = Console.TextColor\n"
        "local back = Console.BackgroundColor\n"
        "say('colours ' .. text.Red .. ' ' .. text.Green .. ' ' .. text.Blue .. ' ' .. text.Alpha .. ' ' .. back.Red "
        ".. ' ' .. back.Green .. ' ' .. back.Blue .. ' ' .. back.Alpha)\n"
        "text.Red = 10\n"
        "Console.BackgroundColor = Root.Color(1, 2, 3, 4)\n"
        "say('changed ' .. Console.TextColor.Red .. ' ' .. Console.BackgroundColor.Blue .. ' ' .. "
        "Console.BackgroundColor.Alpha)\n"
        "say('validate ' .. Console.PluginValidate(config):CallBool())\n",
        false);
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // Booleans: true is 1 and ends the line, false is 0 and does not; the last write still reaches the output.
    EXPECT_EQ(result.out, "one\ntwothree\n\nfour\nfive6\n");
    for (const char* text : { "Function 'Console::Write' expected 1 to 2 arguments, but 0 was provided.",
             "Function 'Console::Write' expected 1 to 2 arguments, but 3 was provided.",
             "App [Info] maker gives Class__NewCPtr__Root__Callback for PluginStart",
             "Function 'Console::_Callback_PluginStart' expected 1 argument(s), but 0 was provided.",
             "App [Info] flag 1 0", "App [Info] colours 255 255 255 255 255 255 255 255", "App [Info] changed 10 3 4",
             "App [Info] validate 1" })
        EXPECT_NE(result.log.find(text), std::string::npos) << text << "\n" << result.log;
}
