// qen-model-reader: the player starts it with one stream socket as its standard input and output
// (ModelReaderProtocol.h), its address space bounded, and asks it for one read after another. It bounds its processor
// time for each, runs each on a stack of its own whose overflow it answers (ModelReaderStack.cpp), reads every file
// through the player, and answers each request once.
#include "API/OpenGL/ModelReader/ModelReader.h"
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"
#include "API/OpenGL/ModelReader/ModelReaderProtocol.h"
#include "Platform/ChildProcess.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace OpenGL;
namespace Protocol = OpenGL::ModelReaderProtocol;

namespace {

bool WriteAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(size_t(sent));
    }
    return true;
}

bool ReadAll(int socket, char* buffer, size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(socket, buffer, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= size_t(got);
    }
    return true;
}

bool Send(int socket, Protocol::Kind kind, std::string_view payload)
{
    return WriteAll(socket, Protocol::Header(kind, payload.size())) && WriteAll(socket, payload);
}

// The next message, which must be of the kind; false when the player went or sent another.
bool Receive(int socket, Protocol::Kind kind, std::string& payload)
{
    char header[Protocol::kHeaderBytes];
    if (!ReadAll(socket, header, sizeof header) || header[0] != char(kind))
        return false;
    ModelAnswer::Cursor cursor(std::string_view(header + 1, 4));
    const uint32_t length = cursor.Get<uint32_t>();
    if (length > Protocol::PayloadLimit(kind))
        return false;
    payload.resize(length);
    return ReadAll(socket, payload.data(), length);
}

// The files of the import, as the player hands them over. A player that goes ends the program.
class PlayerChannel final : public ModelFileChannel {
public:
    explicit PlayerChannel(int socket)
        : m_socket(socket)
    {
    }

    bool Exists(const std::string& name) override
    {
        std::string reply;
        if (!Send(m_socket, Protocol::Kind::Exists, name.substr(0, Protocol::kSmallMessageLimit))
            || !Receive(m_socket, Protocol::Kind::Existence, reply) || reply.size() != 1)
            _exit(3);
        return reply[0] == 1;
    }

    File Open(const std::string& name, const std::string& mode) override
    {
        std::string request(1, char(std::min<size_t>(mode.size(), 8)));
        request += mode.substr(0, 8);
        request += name.substr(0, Protocol::kSmallMessageLimit - request.size());
        auto reply = std::make_shared<std::string>();
        if (!Send(m_socket, Protocol::Kind::Open, request) || !Receive(m_socket, Protocol::Kind::File, *reply)
            || reply->size() < 2)
            _exit(3);
        File file;
        file.status = ModelFileChannel::Opened((*reply)[0]);
        if (file.status != Opened::File && file.status != Opened::TooLarge)
            file.status = Opened::Missing;
        file.isMain = (*reply)[1] == 1;
        file.bytes = std::string_view(*reply).substr(2);
        file.owned = std::move(reply);
        return file;
    }

private:
    int m_socket;
};

// Test-only: asks for twice the memory limit without using it, so that only the limit can refuse it.
void AllocatePastTheLimit()
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (uint64_t taken = 0; taken < 2 * kModelReaderMemoryLimit; taken += uint64_t(64) << 20)
        blocks.emplace_back(new char[size_t(64) << 20]);
}

// Test-only: a recursion without end, as a reader meets in a file nested past its stack.
[[gnu::noinline]] int Descend(int level)
{
    volatile char frame[256];
    frame[0] = char(level);
    return level == INT_MAX ? 0 : Descend(level + 1) + frame[0];
}

std::string FailureMessage(Protocol::Kind kind, const ModelReadFailure& failure)
{
    std::string payload;
    ModelAnswer::Writer(payload).Text(failure.fault);
    payload += failure.file;
    payload.resize(std::min<size_t>(payload.size(), Protocol::kSmallMessageLimit));
    return Protocol::Header(kind, payload.size()) + payload;
}

const std::string kNestedTooDeeply = "the model file is nested deeper than the model reader's stack of "
    + std::to_string(kModelReadStackBytes) + " bytes holds";

// One read: the answer or the failure goes back to the player.
void Serve(int socket, const std::string& request)
{
    const auto kind = ModelSourceKind(request[0] == char(ModelSourceKind::Disk));
    const std::string mainName = request.substr(1);
    // The player stops a read by the clock; this bounds one should the player be gone.
    rusage used {};
    getrusage(RUSAGE_SELF, &used);
    const rlimit processor { rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 2 * kModelReaderSecondsLimit),
        RLIM_INFINITY };
    setrlimit(RLIMIT_CPU, &processor);
    PlayerChannel files(socket);
    std::string answer;
    ModelReadFailure failure;
    bool read = false;
    const char* fault = std::getenv(Protocol::kTestFaultVariable);
    const bool ran
        = RunOnModelReadStack(socket, FailureMessage(Protocol::Kind::LastFailure, { kNestedTooDeeply, mainName }), [&] {
              if (fault && std::strcmp(fault, "allocate") == 0) {
                  AllocatePastTheLimit();
                  failure = { "the memory limit let the model reader take twice its bytes", mainName };
              } else if (fault && std::strcmp(fault, "overflow") == 0) {
                  failure = { "a recursion without end ended at " + std::to_string(Descend(0)), mainName };
              } else {
                  read = ReadModelAnswer(mainName, kind, files, answer, failure);
              }
          });
    if (!ran)
        failure = { "the model reader cannot start a read: " + std::string(std::strerror(errno)), mainName };
    if (read && answer.size() > ModelAnswer::kByteLimit) {
        read = false;
        failure
            = { "the model's records take more than " + std::to_string(ModelAnswer::kByteLimit) + " bytes", mainName };
    }
    const bool sent = read ? Send(socket, Protocol::Kind::Answer, answer)
                           : WriteAll(socket, FailureMessage(Protocol::Kind::Failure, failure));
    if (!sent)
        _exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], Protocol::kReadArgument) != 0)
        return 2;
    // The player bounds the address space: memory past it ends the program, which the player names by its status,
    // whatever the library was doing with the allocation that failed.
    std::set_new_handler([] { _exit(Platform::kChildOutOfMemoryStatus); });
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Only the messages use the socket: whatever the library prints goes nowhere.
    const int socket = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (socket < 0 || nothing < 0 || !PrepareModelReadStack())
        return 3;
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    // One read after another, until the player closes the socket.
    for (std::string request; Receive(socket, Protocol::Kind::Request, request) && !request.empty();)
        Serve(socket, request);
    _exit(0);
}
