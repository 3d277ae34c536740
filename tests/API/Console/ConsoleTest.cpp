// The console on terminals: each case runs the module in a child process of a session of its own, either on a
// pseudo-terminal that becomes its controlling terminal (the test types on the master and reads what the console
// shows), or without any terminal, where a new window comes from the terminal program (a fake, or the real xterm).
#include "API/Console/Console.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Platform/Terminal.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

String Hex(const String& bytes)
{
    static const char digits[] = "0123456789abcdef";
    String text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

String Unhex(const String& text)
{
    String bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// What the child reports: one "key hex-value" line each, written straight to a pipe.
class Reporter {
public:
    explicit Reporter(int fd)
        : m_fd(fd)
    {
    }
    void Report(const String& key, const String& value)
    {
        const String line = key + " " + Hex(value) + "\n";
        (void)!write(m_fd, line.data(), line.size());
    }
    void Report(const String& key, bool value) { Report(key, String(value ? "1" : "0")); }

private:
    int m_fd;
};

enum class SessionKind { ControllingTerminal, NoTerminal };

struct SessionRun {
    int exitCode = -1;
    std::map<String, String> results;
    String original; // what reached the child's own standard output
    String terminal; // what the pseudo-terminal showed
};

void ReadAvailable(int fd, String& into, bool& closed)
{
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got > 0)
        into.append(buffer, size_t(got));
    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        closed = true;
}

// Runs body in a forked child that leads a new session. With a controlling terminal, typed is queued as input on the
// terminal (echo off) before the body runs. environment runs in the child first.
SessionRun RunInSession(SessionKind kind, const String& typed, const std::function<void(Reporter&)>& body,
    const std::function<void()>& environment = {})
{
    SessionRun run;
    Platform::PseudoTerminal terminal;
    if (!Platform::OpenPseudoTerminal(terminal)) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    termios modes {};
    tcgetattr(terminal.slave, &modes);
    modes.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(terminal.slave, TCSANOW, &modes);
    if (!typed.empty()) {
        EXPECT_EQ(write(terminal.master, typed.data(), typed.size()), ssize_t(typed.size()));
    }
    int results[2];
    int output[2];
    EXPECT_EQ(pipe2(results, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (kind == SessionKind::ControllingTerminal) {
            // The first terminal a session leader opens becomes its controlling terminal.
            const int fd = open(terminal.slavePath.c_str(), O_RDWR);
            if (fd < 0)
                _exit(90);
            close(fd);
        }
        close(terminal.master);
        close(terminal.slave);
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        if (environment)
            environment();
        Reporter reporter(results[1]);
        body(reporter);
        std::fflush(nullptr);
        _exit(0);
    }
    close(results[1]);
    close(output[1]);
    fcntl(terminal.master, F_SETFL, O_NONBLOCK);
    String reported;
    bool resultsClosed = false;
    bool outputClosed = false;
    bool masterClosed = false;
    bool done = false;
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (true) {
        pollfd waits[] = { { resultsClosed ? -1 : results[0], POLLIN, 0 }, { outputClosed ? -1 : output[0], POLLIN, 0 },
            { masterClosed ? -1 : terminal.master, POLLIN, 0 } };
        poll(waits, 3, 20);
        if (waits[0].revents)
            ReadAvailable(results[0], reported, resultsClosed);
        if (waits[1].revents)
            ReadAvailable(output[0], run.original, outputClosed);
        if (waits[2].revents)
            ReadAvailable(terminal.master, run.terminal, masterClosed);
        if (!done && waitpid(child, &status, WNOHANG) == child)
            done = true;
        if (done && resultsClosed && outputClosed) {
            bool ignored = false;
            ReadAvailable(terminal.master, run.terminal, ignored);
            break;
        }
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the child did not finish";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    close(results[0]);
    close(output[0]);
    Platform::ClosePseudoTerminal(terminal);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(reported);
    String key;
    String value;
    while (lines >> key) {
        std::getline(lines, value);
        run.results[key] = Unhex(value.empty() ? value : value.substr(1));
    }
    return run;
}

String ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::filesystem::path ScratchFile(const String& name)
{
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

} // namespace

TEST(ConsoleOnTerminal, TheControllingTerminalCarriesWritesReadsAndClear)
{
    // Enter gives a line feed; Ctrl-V makes the carriage return literal; Ctrl-D at the start of a line ends input once.
    const String typed = String("Alice\n") + "Bob\x16\r\n" + "x\n" + "\x04" + "after\n";
    SessionRun run = RunInSession(SessionKind::ControllingTerminal, typed, [](Reporter& reporter) {
        Console::Write("before");
        reporter.Report("validate-unbound", Console::PluginValidate(nullptr));
        Console::PluginStart(nullptr);
        reporter.Report("validate-bound", Console::PluginValidate(nullptr));
        Console::Write("plain");
        Console::Write("no end", false);
        Console::Write("|");
        Console::Write("", true);
        Console::Clear();
        Console::Write("\xc3\xbc\xe2\x82\xac");
        Root::SystemInfo::ResetEventTimer = false;
        reporter.Report("line-typed", Console::ReadLine());
        reporter.Report("timer-after-line", Root::SystemInfo::ResetEventTimer);
        reporter.Report("line-with-return", Console::ReadLine());
        Root::SystemInfo::ResetEventTimer = false;
        reporter.Report("character", Console::ReadCharacter());
        reporter.Report("timer-after-character", Root::SystemInfo::ResetEventTimer);
        reporter.Report("line-end", Console::ReadCharacter());
        reporter.Report("end-of-input", Console::ReadCharacter());
        reporter.Report("line-after-end", Console::ReadLine());
        // Already bound: a second start changes nothing.
        Console::PluginStart(nullptr);
        reporter.Report("validate-second-start", Console::PluginValidate(nullptr));
        Console::PluginStop();
        reporter.Report("validate-stopped", Console::PluginValidate(nullptr));
        Console::Write("restored");
        Console::PluginStop();
        Console::Write("stopped twice");
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::map<String, String> expected = { { "validate-unbound", "1" }, { "validate-bound", "0" },
        { "line-typed", "Alice" }, { "timer-after-line", "1" }, { "line-with-return", "Bob" }, { "character", "x" },
        { "timer-after-character", "1" }, { "line-end", "\n" }, { "end-of-input", "\xff" },
        { "line-after-end", "after" }, { "validate-second-start", "0" }, { "validate-stopped", "1" } };
    EXPECT_EQ(run.results, expected);
    EXPECT_EQ(run.terminal, "plain\r\nno end|\r\n\r\n\x1b[H\x1b[2J\xc3\xbc\xe2\x82\xac\r\n") << Hex(run.terminal);
    EXPECT_EQ(run.original, "before\nrestored\nstopped twice\n");
}

TEST(ConsoleOnTerminal, ALineEndedByEndOfInputIsReturnedAndTheNextReadWaitsAgain)
{
    const String typed = String("partial\x04\x04") + "next\n";
    SessionRun run = RunInSession(SessionKind::ControllingTerminal, typed, [](Reporter& reporter) {
        Console::PluginStart(nullptr);
        reporter.Report("first", Console::ReadLine());
        reporter.Report("second", Console::ReadLine());
        Console::PluginStop();
    });
    EXPECT_EQ(run.results["first"], "partial");
    EXPECT_EQ(run.results["second"], "next");
}

TEST(ConsoleOnTerminal, WithoutTerminalOrDisplayNothingChangesAndNothingIsLogged)
{
    const std::filesystem::path record = ScratchFile("qen-console-unused");
    std::filesystem::remove(record);
    SessionRun run = RunInSession(
        SessionKind::NoTerminal, {},
        [](Reporter& reporter) {
            QEN::LogCapture log;
            Console::PluginStart(nullptr);
            reporter.Report("validate", Console::PluginValidate(nullptr));
            Console::Write("still here");
            reporter.Report("line", Console::ReadLine());
            reporter.Report("character", Console::ReadCharacter());
            Console::PluginStop();
            Console::Write("after stop");
            reporter.Report("logged", log.Text());
        },
        [&] {
            unsetenv("DISPLAY");
            setenv(
                "QEN_CONSOLE_TERMINAL", (QENTest::SourceFolder() + "/tests/API/Console/fake_terminal.py").c_str(), 1);
            setenv("FAKE_TERMINAL_RECORD", record.c_str(), 1);
        });
    EXPECT_EQ(run.exitCode, 0);
    const std::map<String, String> expected
        = { { "validate", "1" }, { "line", "" }, { "character", "\xff" }, { "logged", "" } };
    EXPECT_EQ(run.results, expected);
    EXPECT_EQ(run.original, "still here\nafter stop\n");
    EXPECT_TRUE(run.terminal.empty());
    // No display: the terminal program was never started.
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(ConsoleOnTerminal, ANewWindowProgramGetsTheMasterAndTheConsoleFollowsIt)
{
    const std::filesystem::path record = ScratchFile("qen-console-window");
    std::filesystem::remove(record);
    SessionRun run = RunInSession(
        SessionKind::NoTerminal, {},
        [](Reporter& reporter) {
            Console::PluginStart(nullptr);
            reporter.Report("validate-bound", Console::PluginValidate(nullptr));
            const String name = Console::ReadLine();
            reporter.Report("line", name);
            Console::Write("Hello, " + name);
            Console::Write("prompt> ", false);
            Console::PluginStop();
            reporter.Report("validate-stopped", Console::PluginValidate(nullptr));
            Console::Write("back");
        },
        [&] {
            setenv("DISPLAY", ":0.fake", 1);
            setenv(
                "QEN_CONSOLE_TERMINAL", (QENTest::SourceFolder() + "/tests/API/Console/fake_terminal.py").c_str(), 1);
            setenv("FAKE_TERMINAL_RECORD", record.c_str(), 1);
            setenv("FAKE_TERMINAL_TYPE", "Carol\n", 1);
        });
    EXPECT_EQ(run.exitCode, 0);
    // The window-id line is dropped: the first line read is the typed one.
    const std::map<String, String> expected
        = { { "validate-bound", "0" }, { "line", "Carol" }, { "validate-stopped", "1" } };
    EXPECT_EQ(run.results, expected);
    EXPECT_EQ(run.original, "back\n");
    // The program was waited for when the console closed, so its record is complete.
    std::istringstream lines(ReadFile(record));
    String check;
    String shown;
    std::getline(lines, check);
    std::getline(lines, shown);
    EXPECT_EQ(check, "argument ok");
    const String console = Unhex(shown);
    EXPECT_NE(console.find("Hello, Carol\r\nprompt> "), String::npos) << Hex(console);
    EXPECT_EQ(console.find("1a2b3c"), String::npos) << Hex(console);
    std::filesystem::remove(record);
}

TEST(TerminalWindow, SlaveArgumentNamesThePathAndTheDescriptor)
{
    const std::pair<std::pair<const char*, int>, const char*> cases[]
        = { { { "/dev/pts/7", 3 }, "-S/dev/pts/7/3" }, { { "/dev/pts/123", 45 }, "-S/dev/pts/123/45" } };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Platform::TerminalSlaveArgument(input.first, input.second), expected);
}

TEST(TerminalWindow, AProgramThatDoesNotAnswerGivesNoConsole)
{
    for (const char* program : { "/nonexistent/terminal", "true", "" }) {
        SCOPED_TRACE(program);
        const auto start = Clock::now();
        int processId = 0;
        EXPECT_EQ(Platform::OpenTerminalWindow(program, processId), -1);
        EXPECT_EQ(processId, -1);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    }
    // Every started program was reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// The real terminal program on the test's X server takes the slave-mode argument, answers with its window id and
// shows what the console writes; the end-to-end case looks at its window.
TEST(TerminalWindow, XtermAnswersAndCarriesTheConsole)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || std::system("command -v xterm >/dev/null") != 0)
        GTEST_SKIP() << "needs a display and xterm";
    SessionRun run = RunInSession(
        SessionKind::NoTerminal, {},
        [](Reporter& reporter) {
            Console::PluginStart(nullptr);
            reporter.Report("validate-bound", Console::PluginValidate(nullptr));
            Console::Write("shown in xterm");
            Console::PluginStop();
            reporter.Report("validate-stopped", Console::PluginValidate(nullptr));
            Console::Write("back");
        },
        [] { unsetenv("QEN_CONSOLE_TERMINAL"); });
    EXPECT_EQ(run.exitCode, 0);
    const std::map<String, String> expected = { { "validate-bound", "0" }, { "validate-stopped", "1" } };
    EXPECT_EQ(run.results, expected);
    EXPECT_EQ(run.original, "back\n");
}
