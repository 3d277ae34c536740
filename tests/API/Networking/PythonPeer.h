// A python3 peer of peer.py on 127.0.0.1, started in its own process and ended with the test.
#pragma once

#include "ChildProcess.h"
#include "TestPaths.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace NetTest {

// The peer script, next to this header in the source tree.
inline std::string PeerScript()
{
    return QENTest::SourceFolder() + "/tests/API/Networking/peer.py";
}

// A python3 peer of peer.py, started in its own process; its first output line is its port.
class PythonPeer {
public:
    explicit PythonPeer(const std::vector<std::string>& arguments, const std::string& script = PeerScript())
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        std::vector<std::string> all = { "python3", script };
        all.insert(all.end(), arguments.begin(), arguments.end());
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            std::vector<char*> argv;
            for (std::string& argument : all)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        FILE* output = fdopen(pipeEnds[0], "r");
        char line[64] = {};
        if (output && fgets(line, sizeof line, output))
            m_port = std::atoi(line);
        if (output)
            fclose(output);
    }
    ~PythonPeer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    int Port() const { return m_port; }
    // Waits for the peer to end by itself.
    bool Wait(double seconds = 10) { return WaitForExit(m_pid, seconds); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace NetTest
