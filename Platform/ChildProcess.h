// A child process the player starts and answers for: fork and exec with an argument vector (never a shell), the
// descriptors and environment it is given and nothing else, limits on its address space, waits that end, a kill, and
// how it ended in words.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// A child that cannot have the memory it asks for within its address-space limit ends with this status (the model
// reader's new-handler does), so that its end can be told from other failures.
constexpr int kChildOutOfMemoryStatus = 125;

struct ChildSpawn {
    // A path; a name without a slash is looked up on PATH when searchPath is set.
    std::string program;
    bool searchPath = false;
    // The child's argv, from argv[0].
    std::vector<std::string> arguments;
    // The parent's environment, or exactly these "NAME=value" entries (none: an empty environment).
    bool inheritEnvironment = false;
    std::vector<std::string> environment;
    // Descriptors of the parent the child gets, at the child's numbers. A standard stream not given is the parent's
    // when keepStandardStreams is set and /dev/null otherwise; no other descriptor passes.
    std::vector<std::pair<int, int>> descriptors;
    bool keepStandardStreams = false;
    // The child's working folder; empty: the parent's.
    std::string folder;
    // The child's address space in bytes, 0 for no bound, set in the child before its program starts.
    uint64_t addressSpaceBytes = 0;
    bool coreFiles = true;
};

// How a child ended: still running (or never started), by exit with a status, or by a signal.
struct ChildEnding {
    enum class Kind { Running, Exited, Signalled } kind = Kind::Running;
    int code = 0;
    // Its address-space limit, which an exit with kChildOutOfMemoryStatus names.
    uint64_t addressSpaceBytes = 0;

    bool OutOfMemory() const { return kind == Kind::Exited && code == kChildOutOfMemoryStatus && addressSpaceBytes; }
    // "<who> ended with status 3", "<who> stopped on signal 11 (SIGSEGV)", "<who> ran out of its N bytes of memory".
    std::string Describe(const std::string& who) const;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running when its owner goes is killed.
    ~ChildProcess();

    // False with the reason when it could not be started; a child this one held is killed first.
    bool Start(const ChildSpawn& spawn, std::string& fault);
    // The same, with one end of a new stream socket as the child's standard input and output and the other, made
    // non-blocking, kept here (Socket()).
    bool StartWithSocket(ChildSpawn spawn, std::string& fault);

    bool Started() const { return m_id > 0; }
    int Id() const { return m_id; }
    int Socket() const { return m_socket; }
    void CloseSocket();

    // Reaps the child if it has ended; true while it runs.
    bool Running();
    // Waits at most that long for the child to end; true when it has.
    bool WaitFor(std::chrono::milliseconds time);
    enum class Ready { Yes, TimedOut, Failed };
    // Waits at most that long until the socket can be read (or written, when output is set).
    Ready WaitForSocket(bool output, std::chrono::milliseconds time) const;
    // Signals a child still running (SIGKILL unless told otherwise) and reaps it.
    void Kill(int signal = SIGKILL);
    // Waits at most the grace time for the child to end by itself, then kills it with SIGTERM and reaps it.
    void End(std::chrono::milliseconds grace);
    // The child is no longer this object's: its id, reaped now if it has ended (it may go on running).
    int Release();
    // Takes on a child started elsewhere (by SpawnChild), to wait for it or end it here.
    static ChildProcess Adopt(int id);

    // How it ended, once Running has seen it end (or Kill, End or WaitFor reaped it).
    const ChildEnding& Ending() const { return m_ending; }
    // The bytes of memory the running child holds; 0 when that cannot be told.
    uint64_t ResidentBytes() const;

private:
    void Reaped(int status);

    int m_id = -1;
    int m_socket = -1;
    ChildEnding m_ending;
};

// Starts a child as the spawn says and returns its process id, or -1 (with errno's text in fault) when it could not
// be started. The caller owns the child and reaps it.
int SpawnChild(const ChildSpawn& spawn, std::string& fault);

} // namespace Platform
