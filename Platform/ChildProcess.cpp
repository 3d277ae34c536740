// Child processes by posix_spawn: each descriptor the child gets is copied above every number it lands on first, so
// that no move overwrites another and each lands without its close-on-exec flag; limits are set on the new process
// before the caller gets it.
#include "Platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

std::string ErrorText(int error)
{
    return std::strerror(error);
}

void CloseAll(std::vector<int>& descriptors)
{
    for (int descriptor : descriptors)
        if (descriptor >= 0)
            close(descriptor);
    descriptors.clear();
}

template <class Resource> bool SetLimit(pid_t child, Resource resource, uint64_t value)
{
    const rlimit limit { rlim_t(value), rlim_t(value) };
    return prlimit(child, resource, &limit, nullptr) == 0;
}

} // namespace

std::string ChildEnding::Describe(const std::string& who) const
{
    if (OutOfMemory())
        return who + " ran out of its " + std::to_string(addressSpaceBytes) + " bytes of memory";
    if (kind == Kind::Signalled) {
        const char* name = sigabbrev_np(code);
        return who + " stopped on signal " + std::to_string(code) + (name ? " (SIG" + std::string(name) + ")" : "");
    }
    if (kind == Kind::Exited)
        return who + " ended with status " + std::to_string(code);
    return who + " is still running";
}

int SpawnChild(const ChildSpawn& spawn, std::string& fault)
{
    // Asked first: not every posix_spawn reports a program it could not run.
    if (!spawn.searchPath && access(spawn.program.c_str(), X_OK) != 0) {
        fault = ErrorText(errno);
        return -1;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : spawn.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : spawn.environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);

    int highest = STDERR_FILENO;
    for (const auto& given : spawn.descriptors)
        highest = std::max(highest, given.second);
    std::vector<int> copies;
    for (const auto& given : spawn.descriptors) {
        const int copy = fcntl(given.first, F_DUPFD_CLOEXEC, highest + 1);
        if (copy < 0) {
            fault = ErrorText(errno);
            CloseAll(copies);
            return -1;
        }
        copies.push_back(copy);
    }
    posix_spawn_file_actions_t actions;
    if (const int failed = posix_spawn_file_actions_init(&actions); failed != 0) {
        fault = ErrorText(failed);
        CloseAll(copies);
        return -1;
    }
    for (size_t i = 0; i < copies.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, copies[i], spawn.descriptors[i].second);
    if (!spawn.keepStandardStreams) {
        for (int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO }) {
            const bool given = std::any_of(spawn.descriptors.begin(), spawn.descriptors.end(),
                [stream](const auto& pair) { return pair.second == stream; });
            if (!given)
                posix_spawn_file_actions_addopen(
                    &actions, stream, "/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
    }
    // Nothing else passes: below the highest one placed, each other descriptor is closed (a close of one that is not
    // open fails quietly), above it all of them.
    for (int descriptor = STDERR_FILENO + 1; descriptor < highest; ++descriptor) {
        const bool given = std::any_of(spawn.descriptors.begin(), spawn.descriptors.end(),
            [descriptor](const auto& pair) { return pair.second == descriptor; });
        if (!given)
            posix_spawn_file_actions_addclose(&actions, descriptor);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
    if (!spawn.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    char** environment = spawn.inheritEnvironment ? environ : variables.data();
    pid_t child = -1;
    const int failed = spawn.searchPath
        ? posix_spawnp(&child, spawn.program.c_str(), &actions, nullptr, arguments.data(), environment)
        : posix_spawn(&child, spawn.program.c_str(), &actions, nullptr, arguments.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    CloseAll(copies);
    if (failed != 0) {
        fault = ErrorText(failed);
        return -1;
    }
    const bool limited = (spawn.addressSpaceBytes == 0 || SetLimit(child, RLIMIT_AS, spawn.addressSpaceBytes))
        && (spawn.coreFiles || SetLimit(child, RLIMIT_CORE, 0));
    if (!limited) {
        fault = "its limits cannot be set: " + ErrorText(errno);
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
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
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    m_socket = ends[0];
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
    if (ended == m_id)
        Reaped(status);
    else
        m_id = -1;
    return false;
}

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
    const int ready = poll(&watched, 1, int(std::clamp<int64_t>(time.count(), 0, 1 << 30)));
    if (ready < 0 && errno != EINTR)
        return Ready::Failed;
    return ready > 0 ? Ready::Yes : Ready::TimedOut;
}

void ChildProcess::Kill(int signal)
{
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
    const int id = m_id;
    Running();
    m_id = -1;
    return id;
}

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
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace Platform
