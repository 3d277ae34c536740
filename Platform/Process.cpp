// Children in the caller's environment (ChildProcess.cpp starts them) and the command-line splitting of the Windows C
// runtime.
#include "Platform/Process.h"

#include "Platform/ChildProcess.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t length = commandLine.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < length && blank(commandLine[i]))
            ++i;
        if (i >= length)
            break;
        std::string argument;
        bool quoted = false;
        while (i < length && (quoted || !blank(commandLine[i]))) {
            char c = commandLine[i];
            if (c == '\\') {
                size_t slashes = 0;
                while (i < length && commandLine[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < length && commandLine[i] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument.push_back('"');
                        ++i;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < length && commandLine[i + 1] == '"') {
                    argument.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument.push_back(c);
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

int SpawnProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    ChildSpawn spawn;
    spawn.program = program;
    spawn.arguments = arguments;
    spawn.inheritEnvironment = true;
    // The engine's own files, sockets and pipes stay with the engine.
    spawn.keepStandardStreams = true;
    std::string fault;
    return SpawnChild(spawn, fault);
}

void ReleaseProcess(int processId)
{
    if (processId > 0) {
        int status;
        waitpid(processId, &status, WNOHANG);
    }
}

void WaitForProcess(int processId)
{
    if (processId <= 0)
        return;
    int status;
    while (waitpid(processId, &status, 0) < 0 && errno == EINTR) { }
}

void LowerProcessPriority(int processId)
{
    constexpr int kBelowNormal = 10;
    if (processId > 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(processId), kBelowNormal);
}

} // namespace Platform
