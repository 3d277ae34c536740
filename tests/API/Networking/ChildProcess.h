// A child process (openssl, python3) with its standard input and output on pipes, read without blocking so that
// a test can tick connections while it waits for the child's output.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NetTest {

// Waits up to the given time for a child to end by itself; an ended child's pid becomes -1.
inline bool WaitForExit(pid_t& pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ChildProcess {
public:
    // Standard error goes to the same pipe as standard output when mergeErrors is set, else to /dev/null.
    explicit ChildProcess(
        std::vector<std::string> arguments, bool mergeErrors = true, const std::vector<std::string>& environment = {})
    {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            if (mergeErrors) {
                dup2(output[1], STDERR_FILENO);
            } else {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDERR_FILENO);
            }
            close(input[0]);
            close(input[1]);
            close(output[0]);
            close(output[1]);
            for (const std::string& entry : environment)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
        fcntl(m_output, F_SETFL, fcntl(m_output, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProcess()
    {
        CloseInput();
        if (m_output >= 0)
            close(m_output);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Write(const std::string& bytes)
    {
        if (m_input >= 0 && write(m_input, bytes.data(), bytes.size()) < 0)
            CloseInput();
    }
    void CloseInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }

    // Everything the child wrote so far.
    const std::string& Output()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t count = m_output >= 0 ? read(m_output, chunk, sizeof chunk) : -1;
            if (count <= 0)
                break;
            m_text.append(chunk, size_t(count));
        }
        return m_text;
    }

    // Runs step (ticking connections) until the output holds text or the time is up; whether it did.
    bool WaitFor(const std::string& text, const std::function<void()>& step = {}, double seconds = 10)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (step)
                step();
            if (Output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Waits for the child to end by itself.
    bool Wait(double seconds = 10) { return WaitForExit(m_pid, seconds); }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_text;
};

} // namespace NetTest
