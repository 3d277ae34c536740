// A private MariaDB server for one test program: a fresh data folder, a CA with a server certificate for "localhost"
// and 127.0.0.1 (and a second, unrelated CA), the server on the folder's socket and a free loopback port, and a user
// with a password. MYSQL_UNIX_PORT and MYSQL_TCP_PORT point the client library's defaults at it. Started at the first
// use and stopped when the program ends (or dies: the server gets SIGTERM with its parent).
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MySQLTest {

constexpr const char* kUser = "qen";
constexpr const char* kPassword = "secret";
constexpr const char* kDatabase = "qen_test";

class MariaDBServer {
public:
    static MariaDBServer& Get()
    {
        static MariaDBServer s_server;
        return s_server;
    }

    bool Running() const { return m_pid > 0 && m_failure.empty(); }
    // Why the server is not running, with the end of its log.
    const std::string& Failure() const { return m_failure; }
    const std::string& Folder() const { return m_folder; }
    std::string Socket() const { return m_folder + "/s.sock"; }
    int Port() const { return m_port; }
    std::string CAFile() const { return m_folder + "/ca.pem"; }
    std::string OtherCAFile() const { return m_folder + "/other.pem"; }

    // Runs statements as root through the mariadb command-line client, an oracle independent of the code under
    // test; output holds its tab-separated rows without headers.
    bool Execute(const std::string& sql, std::string* output = nullptr) const
    {
        const std::string log = m_folder + "/client.out";
        const int status
            = Run({ "mariadb", "--no-defaults", "--socket=" + Socket(), "-uroot", "-N", "-B", "-e", sql }, log);
        if (output)
            *output = ReadFile(log);
        return status == 0;
    }

    ~MariaDBServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    MariaDBServer(const MariaDBServer&) = delete;
    MariaDBServer& operator=(const MariaDBServer&) = delete;

private:
    MariaDBServer()
    {
        char pattern[] = "/tmp/qen-mariadb-XXXXXX";
        if (!mkdtemp(pattern)) {
            m_failure = "no temporary folder";
            return;
        }
        m_folder = pattern;
        if (!MakeCertificates() || !InstallDataFolder() || !Start() || !AddUser())
            return;
        setenv("MYSQL_UNIX_PORT", Socket().c_str(), 1);
        setenv("MYSQL_TCP_PORT", std::to_string(m_port).c_str(), 1);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Runs a program with its output in a file; with wait false, returns the pid instead of the exit status.
    static int Run(std::vector<std::string> arguments, const std::string& log, bool wait = true)
    {
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // A test that crashes must not leave its server running.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(126);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid < 0 || !wait)
            return pid;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Fail(const std::string& what, const std::string& log)
    {
        const std::string text = ReadFile(log);
        m_failure = what + ":\n" + text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        return false;
    }

    std::vector<std::string> RootUser() const
    {
        if (geteuid() == 0)
            return { "--user=root" };
        return {};
    }

    bool MakeCertificates()
    {
        const std::string f = m_folder + "/";
        std::ofstream(f + "server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        const std::string log = f + "openssl.out";
        auto authority = [&](const std::string& stem, const std::string& name) {
            return Run({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f + stem + ".key",
                           "-out", f + stem + ".pem", "-days", "2", "-subj", "/CN=" + name, "-addext",
                           "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=keyCertSign,cRLSign" },
                       log)
                == 0;
        };
        if (!authority("ca", "QEN Test CA") || !authority("other", "QEN Other CA"))
            return Fail("openssl could not make the CAs", log);
        if (Run({ "openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", f + "server.key", "-out",
                    f + "server.csr", "-subj", "/CN=localhost" },
                log)
                != 0
            || Run({ "openssl", "x509", "-req", "-in", f + "server.csr", "-CA", f + "ca.pem", "-CAkey", f + "ca.key",
                       "-CAcreateserial", "-out", f + "server.pem", "-days", "2", "-extfile", f + "server.ext" },
                   log)
                != 0)
            return Fail("openssl could not make the server certificate", log);
        return true;
    }

    bool InstallDataFolder()
    {
        const std::string log = m_folder + "/install.out";
        // Temporary tables in a folder of this server's own: servers of tests running side by side share no names.
        std::filesystem::create_directories(TempFolder());
        std::vector<std::string> arguments = { "mariadb-install-db", "--no-defaults", "--datadir=" + m_folder + "/data",
            "--auth-root-authentication-method=normal", "--skip-test-db", "--tmpdir=" + TempFolder() };
        for (const std::string& option : RootUser())
            arguments.push_back(option);
        if (Run(arguments, log) != 0)
            return Fail("mariadb-install-db failed", log);
        return true;
    }

    std::string TempFolder() const { return m_folder + "/tmp"; }

    // A port to offer the server: the number the system gives a socket bound to port 0 and closed again. It is only a
    // candidate: the server binds it itself, and one that finds it taken stops at once and is started on another.
    static int CandidatePort()
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(probe);
        return port;
    }

    // The server stops when its bind finds the port taken ("Address already in use"): it is started again on another
    // candidate, so that the port it reports is one it bound.
    bool Start()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (StartOnce())
                return true;
            if (m_pid > 0)
                return false;
        }
        return false;
    }

    bool StartOnce()
    {
        m_port = CandidatePort();
        const std::string log = m_folder + "/server.out";
        std::vector<std::string> arguments = { "mariadbd", "--no-defaults", "--datadir=" + m_folder + "/data",
            "--socket=" + Socket(), "--bind-address=127.0.0.1", "--port=" + std::to_string(m_port),
            "--pid-file=" + m_folder + "/server.pid", "--tmpdir=" + TempFolder(), "--ssl-ca=" + CAFile(),
            "--ssl-cert=" + m_folder + "/server.pem", "--ssl-key=" + m_folder + "/server.key", "--skip-name-resolve",
            "--skip-log-bin", "--innodb-buffer-pool-size=16M" };
        for (const std::string& option : RootUser())
            arguments.push_back(option);
        m_pid = Run(arguments, log, false);
        if (m_pid <= 0)
            return Fail("mariadbd could not be started", log);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return Fail("mariadbd stopped", log);
            }
            std::string bound;
            if (std::filesystem::exists(Socket()) && Execute("SELECT @@port", &bound)) {
                // The server listens on the port it was given, which the tests then connect to.
                if (std::atoi(bound.c_str()) != m_port)
                    return Fail("mariadbd listens on port " + bound + ", not " + std::to_string(m_port), log);
                m_failure.clear();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Fail("mariadbd did not answer in time", log);
    }

    bool AddUser()
    {
        const std::string user = std::string("'") + kUser + "'";
        const std::string password = std::string("'") + kPassword + "'";
        std::string output;
        const std::string sql = std::string("CREATE DATABASE ") + kDatabase + "; CREATE USER " + user
            + "@'localhost' IDENTIFIED BY " + password + "; CREATE USER " + user + "@'127.0.0.1' IDENTIFIED BY "
            + password + "; GRANT ALL ON " + kDatabase + ".* TO " + user + "@'localhost'; GRANT ALL ON " + kDatabase
            + ".* TO " + user + "@'127.0.0.1';";
        if (!Execute(sql, &output)) {
            m_failure = "setting up the test user failed: " + output;
            return false;
        }
        return true;
    }

    std::string m_folder;
    std::string m_failure;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace MySQLTest
