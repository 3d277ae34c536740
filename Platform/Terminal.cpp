// The console on a terminal: /dev/tty, or a pseudo-terminal shown by a terminal program in its slave mode, put on the
// standard descriptors with dup2 and given back on unbinding.
#include "Platform/Terminal.h"

#include "Platform/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

namespace Platform {

namespace {

// A terminal program that has not written its window id by then is taken not to have started.
constexpr int kWindowIdMilliseconds = 10000;
// A window id is a few hex digits; a longer line is no answer of a terminal program.
constexpr size_t kWindowIdLineLimit = 256;
constexpr int kTerminalExitMilliseconds = 2000;

void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Drops what stdio still holds of the old descriptors and gives the streams the buffering a terminal gets, so that a
// prompt written without a line end shows before the next read.
void ResetStandardStreams()
{
    __fpurge(stdin);
    clearerr(stdin);
    clearerr(stdout);
    setvbuf(stdin, nullptr, isatty(STDIN_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    setvbuf(stdout, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
}

// Reads the terminal program's first line, byte by byte so that nothing typed after it is taken.
bool DropWindowIdLine(int slave)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowIdMilliseconds);
    size_t length = 0;
    while (length < kWindowIdLineLimit) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait { slave, POLLIN, 0 };
        const int ready = poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char byte = 0;
        const ssize_t got = read(slave, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of input or EIO: the program closed the master, it is gone.
        if (got <= 0)
            return false;
        if (byte == '\n')
            return true;
        ++length;
    }
    return false;
}

// Waits a while for the program to end after its pseudo-terminal closed, then asks it to; it is reaped either way.
void EndTerminalProcess(int processId, int milliseconds)
{
    if (processId > 0)
        ChildProcess::Adopt(processId).End(std::chrono::milliseconds(milliseconds));
}

void RestoreDescriptors(ConsoleBinding& binding)
{
    if (binding.savedInput >= 0)
        dup2(binding.savedInput, STDIN_FILENO);
    else
        close(STDIN_FILENO);
    if (binding.savedOutput >= 0)
        dup2(binding.savedOutput, STDOUT_FILENO);
    else
        close(STDOUT_FILENO);
    CloseDescriptor(binding.savedInput);
    CloseDescriptor(binding.savedOutput);
}

int SpawnTerminalProgram(const std::string& program, const PseudoTerminal& terminal)
{
    ChildSpawn spawn;
    spawn.program = program;
    spawn.searchPath = true;
    spawn.arguments = { program, TerminalSlaveArgument(terminal.slavePath, kTerminalMasterDescriptor) };
    spawn.inheritEnvironment = true;
    // The program talks to the console through the master only; the engine's own streams stay with the engine, but
    // for standard error, where it reports.
    spawn.descriptors = { { terminal.master, kTerminalMasterDescriptor } };
    if (fcntl(STDERR_FILENO, F_GETFD) >= 0)
        spawn.descriptors.push_back({ STDERR_FILENO, STDERR_FILENO });
    std::string fault;
    return SpawnChild(spawn, fault);
}

} // namespace

bool OpenPseudoTerminal(PseudoTerminal& terminal)
{
    terminal = {};
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0)
        return false;
    char path[128] = {};
    if (grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0
        || ptsname_r(terminal.master, path, sizeof(path)) != 0) {
        ClosePseudoTerminal(terminal);
        return false;
    }
    terminal.slavePath = path;
    terminal.slave = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0) {
        ClosePseudoTerminal(terminal);
        return false;
    }
    return true;
}

void ClosePseudoTerminal(PseudoTerminal& terminal)
{
    CloseDescriptor(terminal.slave);
    CloseDescriptor(terminal.master);
    terminal.slavePath.clear();
}

int OpenControllingTerminal()
{
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

std::string TerminalSlaveArgument(const std::string& slavePath, int fd)
{
    return "-S" + slavePath + "/" + std::to_string(fd);
}

int OpenTerminalWindow(const std::string& program, int& processId)
{
    processId = -1;
    PseudoTerminal terminal;
    if (program.empty() || !OpenPseudoTerminal(terminal))
        return -1;
    // The window id arrives as input of the slave: it must not be echoed into the new window.
    termios modes {};
    const bool haveModes = tcgetattr(terminal.slave, &modes) == 0;
    if (haveModes) {
        termios quiet = modes;
        quiet.c_lflag &= ~tcflag_t(ECHO | ECHONL);
        tcsetattr(terminal.slave, TCSANOW, &quiet);
    }
    const int child = SpawnTerminalProgram(program, terminal);
    // From here the program holds the only master: the window closes with the last slave descriptor.
    CloseDescriptor(terminal.master);
    if (child < 0 || !DropWindowIdLine(terminal.slave)) {
        ClosePseudoTerminal(terminal);
        EndTerminalProcess(child, 0);
        return -1;
    }
    if (haveModes)
        tcsetattr(terminal.slave, TCSANOW, &modes);
    processId = child;
    return terminal.slave;
}

bool BindStandardStreams(int console, ConsoleBinding& binding)
{
    if (console < 0 || binding.Bound())
        return false;
    std::fflush(stdout);
    // A descriptor the process did not have is saved as -1 and closed again on unbinding.
    binding.savedInput = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    binding.savedOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (dup2(console, STDIN_FILENO) < 0 || dup2(console, STDOUT_FILENO) < 0) {
        RestoreDescriptors(binding);
        return false;
    }
    binding.console = console;
    ResetStandardStreams();
    return true;
}

void UnbindConsole(ConsoleBinding& binding)
{
    if (!binding.Bound())
        return;
    std::fflush(stdout);
    RestoreDescriptors(binding);
    CloseDescriptor(binding.console);
    ResetStandardStreams();
    EndTerminalProcess(binding.terminalProcess, kTerminalExitMilliseconds);
    binding = {};
}

bool BindConsole(ConsoleBinding& binding)
{
    if (binding.Bound())
        return false;
    const int terminal = OpenControllingTerminal();
    if (terminal >= 0) {
        if (BindStandardStreams(terminal, binding))
            return true;
        close(terminal);
        return false;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char* setting = std::getenv("QEN_CONSOLE_TERMINAL");
    const std::string program = setting && *setting ? setting : "xterm";
    int processId = -1;
    const int slave = OpenTerminalWindow(program, processId);
    if (slave < 0)
        return false;
    if (!BindStandardStreams(slave, binding)) {
        close(slave);
        EndTerminalProcess(processId, kTerminalExitMilliseconds);
        return false;
    }
    binding.terminalProcess = processId;
    return true;
}

} // namespace Platform
