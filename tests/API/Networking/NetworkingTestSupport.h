// Test support for the Networking module: python3 peers on 127.0.0.1, ticking until a condition holds, and an API
// tree built from the Root and Networking descriptions with the module's types bound.
#pragma once

#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/NetworkingModule.h"
#include "API/Networking/PythonPeer.h"
#include "ApiTreeFixture.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NetTest {

// Ticks the connections until done() holds or the time is up; whether it held.
inline bool TickUntil(const std::function<bool()>& done, std::initializer_list<Networking::ConnectionRaw*> connections,
    double seconds = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (Networking::ConnectionRaw* connection : connections)
            connection->Func_Tick();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A loopback port this test holds bound and does not listen on, for as long as the object lives: a stream connect to
// it is refused, and no other program can take it meanwhile.
class RefusingPort {
public:
    explicit RefusingPort(int type = SOCK_STREAM)
        : m_socket(socket(AF_INET, type, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Hosts the RPC server on a port the system picks for its stream; its datagram socket then takes the same number,
// which another program may hold: the host is tried again then, on a new port. The server's port, or 0.
inline int HostRpc(Networking::ConnectionRPC& server, const String& certificate = {}, const String& key = {})
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (server.Func_Host("127.0.0.1", 0, certificate, key) && server.ConnectionTCP)
            return server.ConnectionTCP->Port;
        server.Func_Close();
    }
    return 0;
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A 32-bit integer as the frames write it, little-endian.
inline std::string Int32(int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((uint32_t(value) >> (8 * i)) & 0xFF));
    return bytes;
}

// The frame of a message as a well-formed sender writes it.
inline std::string Frame(uint8_t id, const std::string& payload)
{
    std::string frame;
    auto put = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            frame.push_back(char((value >> (8 * i)) & 0xFF));
    };
    put(uint32_t(payload.size() + 9));
    frame.push_back(char(id));
    put(uint32_t(payload.size()));
    return frame + payload;
}

// A fresh folder in the system's temporary folder ("/tmp/<prefix>-XXXXXX"), removed with all it holds when the
// object goes; empty when it could not be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The Root and Networking descriptions read, spawned and bound, as start-up does before the members are registered.
class NetworkingApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        QENTest::UseSharedApiTree("Root Networking; Networking types", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/Root/Root.xml"));
            QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/Networking/Networking.xml"));
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
            Networking::RegisterTypes();
        });
        m_module = QEN::gAPI->Find("Networking");
    }
    void TearDown() override
    {
        Networking::Connection::Connections.clear();
        m_module = nullptr;
        QENTest::ReleaseSharedApiTree();
    }

    QEN::StrongPtr<Root::APINode> m_module;
};

} // namespace NetTest
