// Running the model reader's program: started with an argument vector (never a shell), an empty environment and one
// socket for its messages, and kept for the reads after: the player serves the files each read asks for from the
// import's source and takes its answer. Past a read's time limit, or at any message out of turn, it is killed; a
// reader that ends without an answer is a failure naming how it ended. The next read starts a new one, as does a
// read after the kept one has grown or served many reads, so that what the library lost stays bounded.
#include "API/OpenGL/ModelReaderChild.h"

#include "API/OpenGL/ModelReaderProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OpenGL {

namespace {

namespace Protocol = ModelReaderProtocol;
using Clock = std::chrono::steady_clock;

std::string Describe(int status)
{
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return "the model reader stopped on signal " + std::to_string(WTERMSIG(status))
            + (name ? " (SIG" + std::string(name) + ")" : std::string());
    }
    return "the model reader ended with status " + std::to_string(WEXITSTATUS(status)) + " without an answer";
}

// A kept reader serves this many reads at most, and none once it holds a quarter of its memory limit.
constexpr int kReadsPerProcess = 256;
constexpr uint64_t kKeptResidentLimit = kModelReaderMemoryLimit / 4;

struct ReaderProcess {
    std::string program;
    pid_t child = -1;
    int socket = -1;
    int reads = 0;
};

uint64_t ResidentBytes(pid_t child)
{
    std::ifstream statm("/proc/" + std::to_string(child) + "/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

class ChildRun {
public:
    ChildRun(ReaderProcess& process, ModelFileChannel& files, const std::string& mainName, bool mayKeep)
        : m_process(process)
        , m_child(process.child)
        , m_socket(process.socket)
        , m_files(files)
        , m_mainName(mainName)
        , m_mayKeep(mayKeep)
    {
    }
    ~ChildRun()
    {
        // A read that failed in the reader leaves a reader that may be in any state.
        if (!m_kept)
            Stop();
    }

    bool Start(const std::string& program)
    {
        if (m_child > 0) {
            int status = 0;
            const pid_t ended = waitpid(m_child, &status, WNOHANG);
            if (ended == 0 && m_process.program == program)
                return true;
            // One that ended between reads is gone already; one of another program is stopped.
            if (ended != 0)
                m_child = -1;
        }
        // The reader being replaced served earlier reads: however it ends, this read has not failed.
        Stop(false);
        m_process.program = program;
        m_process.reads = 0;
        // Asked first: not every posix_spawn reports a program it could not run.
        if (access(program.c_str(), X_OK) != 0)
            return Fail("the model reader " + program + " cannot be started: " + std::strerror(errno));
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return Fail("the model reader cannot be started: " + std::string(std::strerror(errno)));
        m_socket = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        // The environment is an input too: only the test-only fault switch passes.
        std::vector<std::string> variables;
        if (const char* fault = std::getenv(Protocol::kTestFaultVariable))
            variables.push_back(std::string(Protocol::kTestFaultVariable) + "=" + fault);
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string argument = Protocol::kReadArgument;
        char* arguments[] = { const_cast<char*>(program.c_str()), argument.data(), nullptr };
        const int failed = posix_spawn(&m_child, program.c_str(), &actions, nullptr, arguments, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (failed != 0) {
            m_child = -1;
            return Fail("the model reader " + program + " cannot be started: " + std::strerror(failed));
        }
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Serves the reader until it answers; false with the failure otherwise.
    bool Exchange(ModelSourceKind kind, std::string& answer)
    {
        m_deadline = Clock::now() + std::chrono::seconds(kModelReaderSecondsLimit);
        Queue(Protocol::Kind::Request, std::string(1, char(kind)) + m_mainName);
        while (m_failure.fault.empty() || m_refused) {
            if (m_answered || m_refused) {
                Keep();
                if (!m_answered)
                    return false;
                answer = std::move(m_answer);
                return true;
            }
            if (!m_outgoing.empty() ? !Flush() : !Take())
                break;
            if (m_answered || m_refused)
                continue;
            if (!Wait())
                break;
        }
        return false;
    }

    const ModelReadFailure& Failure() const { return m_failure; }

private:
    bool Fail(const std::string& fault)
    {
        if (m_failure.fault.empty())
            m_failure = { fault, m_mainName };
        return false;
    }

    // The reader serves the next read too, unless it has grown or served its share.
    void Keep()
    {
        m_kept = m_mayKeep && ++m_process.reads < kReadsPerProcess && ResidentBytes(m_child) < kKeptResidentLimit;
    }

    void Stop(bool describeEnd = true)
    {
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
        if (m_child <= 0)
            return;
        int status = 0;
        // A reader that ended on its own is described by how it ended; one still running is killed.
        if (waitpid(m_child, &status, WNOHANG) == 0) {
            kill(m_child, SIGKILL);
            while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) { }
        } else if (describeEnd && m_failure.fault.empty() && !m_answered) {
            Fail(Describe(status));
        }
        m_child = -1;
    }

    void Queue(Protocol::Kind kind, std::string payload)
    {
        m_outgoing = Protocol::Header(kind, payload.size()) + std::move(payload);
        m_sent = 0;
    }

    // Sends what the socket takes now.
    bool Flush()
    {
        while (m_sent < m_outgoing.size() + m_file.bytes.size()) {
            const bool head = m_sent < m_outgoing.size();
            const std::string_view part
                = head ? std::string_view(m_outgoing).substr(m_sent) : m_file.bytes.substr(m_sent - m_outgoing.size());
            const ssize_t sent = send(m_socket, part.data(), part.size(), MSG_NOSIGNAL);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0) {
                // A reader that spoke before it went is described by what it said, not only by how it ended.
                Take();
                return ReaderGone();
            }
            m_sent += size_t(sent);
        }
        m_outgoing.clear();
        m_file = {};
        m_sent = 0;
        return true;
    }

    bool ReaderGone()
    {
        // How it ended names the fault; give it a moment to be reaped.
        for (int i = 0; i < 200 && m_child > 0; ++i) {
            int status = 0;
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                m_child = -1;
                return Fail(Describe(status));
            }
            usleep(10000);
        }
        return Fail("the model reader closed its connection without an answer");
    }

    // Reads what has arrived and handles a whole message.
    bool Take()
    {
        for (;;) {
            if (m_incoming.size() >= Protocol::kHeaderBytes) {
                const auto kind = Protocol::Kind(m_incoming[0]);
                const uint32_t length = ModelAnswer::Cursor(std::string_view(m_incoming).substr(1, 4)).Get<uint32_t>();
                const bool known = kind == Protocol::Kind::Exists || kind == Protocol::Kind::Open
                    || kind == Protocol::Kind::Answer || kind == Protocol::Kind::Failure;
                if (!known || length > Protocol::PayloadLimit(kind))
                    return Fail("the model reader sent a malformed message");
                if (m_incoming.size() >= Protocol::kHeaderBytes + length) {
                    // An answer may be large: its bytes move on instead of being copied.
                    std::string payload = std::move(m_incoming);
                    m_incoming.clear();
                    if (payload.size() != Protocol::kHeaderBytes + length)
                        return Fail("the model reader sent a message out of turn");
                    payload.erase(0, Protocol::kHeaderBytes);
                    return Handle(kind, payload);
                }
                m_incoming.reserve(Protocol::kHeaderBytes + length);
            }
            char buffer[65536];
            const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return ReaderGone();
            m_incoming.append(buffer, size_t(got));
        }
    }

    bool Handle(Protocol::Kind kind, std::string& payload)
    {
        if (kind == Protocol::Kind::Answer) {
            m_answer = std::move(payload);
            m_answered = true;
            return true;
        }
        ModelAnswer::Cursor cursor(payload);
        if (kind == Protocol::Kind::Failure) {
            const std::string_view fault = cursor.Text();
            if (cursor.Failed() || fault.empty())
                return Fail("the model reader sent a malformed message");
            m_failure = { std::string(fault), payload.substr(payload.size() - cursor.Remaining()) };
            m_refused = true;
            return true;
        }
        if (kind == Protocol::Kind::Exists) {
            Queue(Protocol::Kind::Existence, std::string(1, m_files.Exists(payload) ? char(1) : char(0)));
            return true;
        }
        const uint8_t modeLength = cursor.Get<uint8_t>();
        const std::string_view mode = cursor.Take(modeLength);
        if (cursor.Failed())
            return Fail("the model reader sent a malformed message");
        const std::string name = payload.substr(1 + modeLength);
        m_file = m_files.Open(name, std::string(mode));
        if (m_file.status != ModelFileChannel::Opened::File)
            m_file.bytes = {};
        // The bytes follow the two status bytes in the same message; they are sent from where they lie.
        m_outgoing = Protocol::Header(Protocol::Kind::File, 2 + m_file.bytes.size()) + char(m_file.status)
            + char(m_file.isMain ? 1 : 0);
        m_sent = 0;
        return true;
    }

    // Until the socket is ready, or the time is up.
    bool Wait()
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0)
            return Fail(
                "the model reader did not finish within " + std::to_string(kModelReaderSecondsLimit) + " seconds");
        pollfd watched { m_socket, short(m_outgoing.empty() ? POLLIN : POLLOUT), 0 };
        const int ready = poll(&watched, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return Fail("the model reader cannot be waited for: " + std::string(std::strerror(errno)));
        return true;
    }

    ReaderProcess& m_process;
    pid_t& m_child;
    int& m_socket;
    ModelFileChannel& m_files;
    std::string m_mainName;
    bool m_mayKeep = false;
    Clock::time_point m_deadline;
    std::string m_outgoing;
    ModelFileChannel::File m_file;
    size_t m_sent = 0;
    std::string m_incoming;
    std::string m_answer;
    bool m_answered = false;
    // The reader refused the file or failed on it, and said so.
    bool m_refused = false;
    bool m_kept = false;
    ModelReadFailure m_failure;
};

} // namespace

bool RunModelReaderChild(const std::string& program, const std::string& mainName, ModelSourceKind kind,
    ModelFileChannel& files, std::string& answer, ModelReadFailure& failure)
{
    // The kept reader serves one read at a time. A read that begins while another runs (one that a handler of the
    // other's messages starts on the same thread, or one of another thread) gets a reader of its own, for that read.
    static std::mutex s_lock;
    static ReaderProcess s_process;
    std::unique_lock<std::mutex> hold(s_lock, std::try_to_lock);
    ReaderProcess own;
    ChildRun run(hold.owns_lock() ? s_process : own, files, mainName, hold.owns_lock());
    if (run.Start(program) && run.Exchange(kind, answer))
        return true;
    failure = run.Failure();
    return false;
}

} // namespace OpenGL
