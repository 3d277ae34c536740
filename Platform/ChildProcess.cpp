// Child processes by fork and exec: each descriptor the child gets is copied above every number it lands on first, so
// that no move overwrites another and each lands without its close-on-exec flag; the limits are the child's own
// before its program's first instruction.
#include "Platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child processes, watches them and reaps them. SpawnChild does the work around the fork
// and learns through a pipe whether the exec took place, so its caller gets either a running
// program's id or a reason. ChildProcess owns such an id and, for StartWithSocket, one end of a
// socket pair. Its waits all come down to Running, which reaps without blocking, while Kill
// signals and then blocks. Both drop the id once the child is reaped, because the system may then
// give that number to another process.
extern char** environ;

namespace Platform {

namespace {

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Negative entries are skipped, and the emptied list makes a second call harmless.
void CloseAll(std::vector<int>& descriptors)
{
    for (int descriptor : descriptors)
        if (descriptor >= 0)
            close(descriptor);
    descriptors.clear();
}

} // namespace

std::string ChildEnding::Describe(const std::string& who) const
{
    // Asked before the plain exit, which it is a case of: status 125 under a limit of 1000000
    // reads "ran out of its 1000000 bytes of memory", but without a limit "ended with status 125".
    if (OutOfMemory())
        return who + " ran out of its " + std::to_string(addressSpaceBytes) + " bytes of memory";
    if (kind == Kind::Signalled) {
        // Null for a number without an abbreviation, such as a real-time signal; the text then
        // gives the number alone.
        const char* name = sigabbrev_np(code);
        return who + " stopped on signal " + std::to_string(code) + (name ? " (SIG" + std::string(name) + ")" : "");
    }
    if (kind == Kind::Exited)
        return who + " ended with status " + std::to_string(code);
    return who + " is still running";
}

int SpawnChild(const ChildSpawn& spawn, std::string& fault)
{
    // Asked first, so that the common fault reads as the file's and not as a failed exec.
    if (!spawn.searchPath && access(spawn.program.c_str(), X_OK) != 0) {
        fault = ErrorText(errno);
        return -1;
    }
    // Everything the child does between fork and exec is prepared here: after a fork of a process with threads the
    // child may only make system calls.
    std::vector<char*> arguments;
    // The pointers lead into the spawn's own strings, which must stay unchanged until the exec;
    // the cast only suits exec's signature, which does not write to them.
    for (const std::string& argument : spawn.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : spawn.environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    char** environment = spawn.inheritEnvironment ? environ : variables.data();

    // Starts at 2 so that the copies clear the standard streams even when nothing is given. With
    // targets 0 and 5 it becomes 5, copies start at 6, and 3 and 4 are closed in the child.
    int highest = STDERR_FILENO;
    for (const auto& given : spawn.descriptors)
        highest = std::max(highest, given.second);
    auto isGiven = [&spawn](int descriptor) {
        return std::any_of(spawn.descriptors.begin(), spawn.descriptors.end(),
            [descriptor](const auto& pair) { return pair.second == descriptor; });
    };
    std::vector<int> copies;
    std::vector<int> targets;
    for (const auto& given : spawn.descriptors) {
        const int copy = fcntl(given.first, F_DUPFD_CLOEXEC, highest + 1);
        if (copy < 0) {
            fault = ErrorText(errno);
            CloseAll(copies);
            return -1;
        }
        copies.push_back(copy);
        targets.push_back(given.second);
    }
    std::vector<int> nullStreams;
    if (!spawn.keepStandardStreams)
        for (int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            if (!isGiven(stream))
                nullStreams.push_back(stream);
    // Nothing else passes: below the highest one placed, each other descriptor is closed, above it all of them.
    std::vector<int> closed;
    for (int descriptor = STDERR_FILENO + 1; descriptor < highest; ++descriptor)
        if (!isGiven(descriptor))
            closed.push_back(descriptor);
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    // Soft and hard limit are the same, so an unprivileged program cannot raise its bound again.
    const rlimit addressSpace { rlim_t(spawn.addressSpaceBytes), rlim_t(spawn.addressSpaceBytes) };
    const rlimit noCores { 0, 0 };
    const char* folder = spawn.folder.empty() ? nullptr : spawn.folder.c_str();

    // The child says why it could not exec through a pipe that the exec closes.
    // Both ends lie above every number the child places, so that no placing overwrites them.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        fault = ErrorText(errno);
        CloseAll(copies);
        return -1;
    }
    // The low number is closed whether or not the duplicate succeeded, so a failed end is left as
    // -1 and nothing leaks.
    for (int& end : report) {
        const int above = fcntl(end, F_DUPFD_CLOEXEC, highest + 1);
        close(end);
        end = above;
    }
    if (report[0] < 0 || report[1] < 0) {
        fault = ErrorText(errno);
        CloseAll(copies);
        for (int end : report)
            if (end >= 0)
                close(end);
        return -1;
    }
    // No handler of the player's runs in the child before its exec: signals wait until the child has set them back.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t child = fork();
    enum Step : int { kPlace, kNull, kFolder, kLimits, kExec };
    if (child == 0) {
        // Sends the step and errno in one small write, then leaves by _exit, which runs no exit
        // handlers and flushes no stdio buffers copied from the parent.
        auto fail = [&report](Step step) {
            const int answer[2] = { step, errno };
            [[maybe_unused]] const ssize_t written = write(report[1], answer, sizeof answer);
            _exit(127);
        };
        // Ignored signals are left alone and stay ignored through the exec.
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction action { };
            if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN
                && action.sa_handler != SIG_DFL) {
                action.sa_handler = SIG_DFL;
                action.sa_flags = 0;
                sigaction(signal, &action, nullptr);
            }
        }
        for (size_t i = 0; i < copies.size(); ++i)
            if (dup2(copies[i], targets[i]) < 0)
                fail(kPlace);
        for (int stream : nullStreams) {
            // If the stream was closed, open may return its very number; it is then already in
            // place and must not be closed.
            const int device = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (device < 0 || (device != stream && dup2(device, stream) < 0))
                fail(kNull);
            if (device != stream)
                close(device);
        }
        for (int descriptor : closed)
            close(descriptor);
        // Above the highest one placed every descriptor goes at the exec, the report's end among them.
        if (close_range(unsigned(highest + 1), ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (rlim_t descriptor = rlim_t(highest + 1); descriptor < std::min<rlim_t>(files.rlim_cur, 1 << 20);
                 ++descriptor)
                if (fcntl(int(descriptor), F_GETFD) >= 0)
                    fcntl(int(descriptor), F_SETFD, FD_CLOEXEC);
        if (folder && chdir(folder) != 0)
            fail(kFolder);
        if ((spawn.addressSpaceBytes && setrlimit(RLIMIT_AS, &addressSpace) != 0)
            || (!spawn.coreFiles && setrlimit(RLIMIT_CORE, &noCores) != 0))
            fail(kLimits);
        // The mask survives an exec: without this the program would start with every signal
        // blocked.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        // The search uses the PATH of this process, not one in the environment handed to the
        // child.
        if (spawn.searchPath)
            execvpe(spawn.program.c_str(), arguments.data(), environment);
        else
            execve(spawn.program.c_str(), arguments.data(), environment);
        fail(kExec);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The parent's write end must go before the read below, which otherwise would never see the
    // end of the pipe.
    close(report[1]);
    CloseAll(copies);
    if (child < 0) {
        close(report[0]);
        fault = ErrorText(forkError);
        return -1;
    }
    int answer[2] = { 0, 0 };
    ssize_t got = 0;
    // Blocks until the exec closes the child's end (0 bytes: started) or a failed step sends its
    // two ints.
    while ((got = read(report[0], answer, sizeof answer)) < 0 && errno == EINTR) { }
    close(report[0]);
    if (got == ssize_t(sizeof answer)) {
        // The failed child has exited with 127 and is reaped here, so the caller gets no id to
        // look after.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        fault = (answer[0] == kLimits ? "its limits cannot be set: " : "") + ErrorText(answer[1]);
        return -1;
    }
    return child;
}

// ---- ChildProcess ----

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_id(std::exchange(other.m_id, -1))
    , m_socket(std::exchange(other.m_socket, -1))
    , m_ending(other.m_ending)
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    // Assigning to itself would otherwise kill the child it is meant to keep.
    if (this != &other) {
        Kill();
        CloseSocket();
        m_id = std::exchange(other.m_id, -1);
        m_socket = std::exchange(other.m_socket, -1);
        m_ending = other.m_ending;
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    Kill();
    CloseSocket();
}

bool ChildProcess::Start(const ChildSpawn& spawn, std::string& fault)
{
    Kill();
    CloseSocket();
    m_ending = {};
    // Kept from the start because the exit status alone cannot tell that a limit was in force.
    m_ending.addressSpaceBytes = spawn.addressSpaceBytes;
    m_id = SpawnChild(spawn, fault);
    return m_id > 0;
}

bool ChildProcess::StartWithSocket(ChildSpawn spawn, std::string& fault)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        fault = ErrorText(errno);
        return false;
    }
    spawn.descriptors.push_back({ ends[1], STDIN_FILENO });
    spawn.descriptors.push_back({ ends[1], STDOUT_FILENO });
    const bool started = Start(spawn, fault);
    // Only the child may hold this end, or its exit would not show as end of stream on ours.
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    m_socket = ends[0];
    // The two ends have separate status flags, so the child's standard streams stay blocking.
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    return true;
}

void ChildProcess::CloseSocket()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

void ChildProcess::Reaped(int status)
{
    m_id = -1;
    if (WIFSIGNALED(status))
        m_ending = { ChildEnding::Kind::Signalled, WTERMSIG(status), m_ending.addressSpaceBytes };
    else
        m_ending = { ChildEnding::Kind::Exited, WEXITSTATUS(status), m_ending.addressSpaceBytes };
}

bool ChildProcess::Running()
{
    if (m_id <= 0)
        return false;
    int status = 0;
    pid_t ended = 0;
    do
        ended = waitpid(m_id, &status, WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended == 0)
        return true;
    // Any other answer is an error, such as a child already reaped elsewhere: the id is dropped
    // and the ending stays as it was.
    if (ended == m_id)
        Reaped(status);
    else
        m_id = -1;
    return false;
}

// The child is checked before the clock, so a time of 0 still looks once. At 10 ms steps, a wait
// of 25 ms gives up at about 30.
bool ChildProcess::WaitFor(std::chrono::milliseconds time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        usleep(10000);
    }
    return true;
}

ChildProcess::Ready ChildProcess::WaitForSocket(bool output, std::chrono::milliseconds time) const
{
    pollfd watched { m_socket, short(output ? POLLOUT : POLLIN), 0 };
    // A negative time becomes 0, since poll would take it as no limit; the upper bound keeps the
    // count within an int. An interrupted poll counts as TimedOut, possibly early, and a hangup
    // counts as Yes.
    const int ready = poll(&watched, 1, int(std::clamp<int64_t>(time.count(), 0, 1 << 30)));
    if (ready < 0 && errno != EINTR)
        return Ready::Failed;
    return ready > 0 ? Ready::Yes : Ready::TimedOut;
}

void ChildProcess::Kill(int signal)
{
    // An ended child is reaped here and gets no signal. One that ends just after this check keeps
    // its number until the waitpid below, so the signal cannot reach a stranger.
    if (!Running())
        return;
    kill(m_id, signal);
    int status = 0;
    pid_t ended = 0;
    do
        ended = waitpid(m_id, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended == m_id)
        Reaped(status);
    else
        m_id = -1;
}

void ChildProcess::End(std::chrono::milliseconds grace)
{
    if (!WaitFor(grace))
        Kill(SIGTERM);
}

int ChildProcess::Release()
{
    // Read first, because Running clears the id of a child that has ended.
    const int id = m_id;
    Running();
    m_id = -1;
    return id;
}

// No limit is known for an adopted child, so its status 125 reads as an ordinary exit.
ChildProcess ChildProcess::Adopt(int id)
{
    ChildProcess process;
    process.m_id = id;
    return process;
}

uint64_t ChildProcess::ResidentBytes() const
{
    if (m_id <= 0)
        return 0;
    std::ifstream statm("/proc/" + std::to_string(m_id) + "/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    // Both fields count pages: 2500 resident pages of 4096 bytes give 10240000. A file that cannot
    // be read leaves 0.
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace Platform
