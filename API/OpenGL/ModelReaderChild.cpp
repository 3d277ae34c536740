// Running the model reader's program: started with an argument vector (never a shell), an empty environment and one
// socket for its messages, and kept for the reads after: the player serves the files each read asks for from the
// import's source and takes its answer. Past a read's time limit, or at any message out of turn, it is killed; a
// reader that ends without an answer is a failure naming how it ended. The next read starts a new one, as does a
// read after the kept one has grown or served many reads, so that what the library lost stays bounded.
#include "API/OpenGL/ModelReaderChild.h"

#include "API/OpenGL/ModelReader/ModelReaderProtocol.h"
#include "Platform/ChildProcess.h"
#include "Platform/Socket.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace OpenGL {

namespace {

namespace Protocol = ModelReaderProtocol;
using Clock = std::chrono::steady_clock;

const std::string kReaderName = "the model reader";

// A kept reader serves this many reads at most, and none once it holds a quarter of its memory limit.
constexpr int kReadsPerProcess = 256;
constexpr uint64_t kKeptResidentLimit = kModelReaderMemoryLimit / 4;

struct ReaderProcess {
    std::string program;
    Platform::ChildProcess child;
    int reads = 0;
};

class ChildRun {
public:
    ChildRun(ReaderProcess& process, ModelFileChannel& files, const std::string& mainName, bool mayKeep)
        : m_process(process)
        , m_child(process.child)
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
        // One that ended between reads is gone already; one of another program is stopped.
        if (m_child.Running() && m_process.program == program)
            return true;
        // The reader being replaced served earlier reads: however it ends, this read has not failed.
        Stop(false);
        m_process.program = program;
        m_process.reads = 0;
        Platform::ChildSpawn spawn;
        spawn.program = program;
        spawn.arguments = { program, Protocol::kReadArgument };
        // The environment is an input too: only the test-only fault switch passes.
        if (const char* fault = std::getenv(Protocol::kTestFaultVariable))
            spawn.environment.push_back(std::string(Protocol::kTestFaultVariable) + "=" + fault);
        spawn.folder = "/";
        spawn.addressSpaceBytes = kModelReaderMemoryLimit;
        spawn.coreFiles = false;
        std::string fault;
        if (!m_child.StartWithSocket(spawn, fault))
            return Fail(kReaderName + " " + program + " cannot be started: " + fault);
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

    // The reader serves the next read too, unless it has grown or served its share, or said it ends.
    void Keep()
    {
        m_kept = m_mayKeep && !m_readerEnds && ++m_process.reads < kReadsPerProcess
            && m_child.ResidentBytes() < kKeptResidentLimit;
    }

    void Stop(bool describeEnd = true)
    {
        m_child.CloseSocket();
        // A reader that ended on its own is described by how it ended; one still running is killed.
        if (m_child.Running())
            m_child.Kill();
        else if (describeEnd && m_child.Ending().kind != Platform::ChildEnding::Kind::Running)
            DescribeEnd();
    }

    bool DescribeEnd()
    {
        if (!m_failure.fault.empty() || m_answered)
            return false;
        const Platform::ChildEnding& ending = m_child.Ending();
        const bool plainExit = ending.kind == Platform::ChildEnding::Kind::Exited && !ending.OutOfMemory();
        return Fail(ending.Describe(kReaderName) + (plainExit ? " without an answer" : ""));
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
            int error = 0;
            const int64_t sent = Platform::SendBytes(m_child.Socket(), part.data(), int64_t(part.size()), error);
            if (sent == 0)
                return true;
            if (sent < 0) {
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
        if (m_child.WaitFor(std::chrono::seconds(2))) {
            DescribeEnd();
            return false;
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
                    || kind == Protocol::Kind::Answer || kind == Protocol::Kind::Failure
                    || kind == Protocol::Kind::LastFailure;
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
            int error = 0;
            const int64_t got = Platform::ReceiveBytes(m_child.Socket(), buffer, sizeof buffer, error);
            if (got < 0 && Platform::IsWouldBlock(error))
                return true;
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
        if (kind == Protocol::Kind::Failure || kind == Protocol::Kind::LastFailure) {
            const std::string_view fault = cursor.Text();
            if (cursor.Failed() || fault.empty())
                return Fail("the model reader sent a malformed message");
            m_failure = { std::string(fault), payload.substr(payload.size() - cursor.Remaining()) };
            m_refused = true;
            m_readerEnds = kind == Protocol::Kind::LastFailure;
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
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        if (left.count() <= 0)
            return Fail(
                "the model reader did not finish within " + std::to_string(kModelReaderSecondsLimit) + " seconds");
        const auto ready = m_child.WaitForSocket(!m_outgoing.empty(), std::min(left, std::chrono::milliseconds(1000)));
        if (ready == Platform::ChildProcess::Ready::Failed)
            return Fail("the model reader cannot be waited for: " + std::string(std::strerror(errno)));
        return true;
    }

    ReaderProcess& m_process;
    Platform::ChildProcess& m_child;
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
    // The reader said it ends after its failure.
    bool m_readerEnds = false;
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
