// POSIX sockets for the network connections: every socket is non-blocking, and writes never raise SIGPIPE.
#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace Platform {

namespace {

sockaddr_in ToNative(const SocketAddress& address)
{
    sockaddr_in native {};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = address.address;
    native.sin_port = htons(address.port);
    return native;
}

SocketAddress FromNative(const sockaddr_in& native)
{
    return { native.sin_addr.s_addr, ntohs(native.sin_port) };
}

std::atomic<uint64_t> g_waits { 0 };

void CountWait()
{
    g_waits.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

int LastSocketError()
{
    return errno;
}

bool IsWouldBlock(int error)
{
    return error == EINPROGRESS || error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

void IgnoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

int OpenSocket(SocketKind kind)
{
    const int type = kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
    const int protocol = kind == SocketKind::Stream ? IPPROTO_TCP : IPPROTO_UDP;
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (handle < 0)
        return kNoSocket;
    if (!SetNonBlocking(handle)) {
        ::close(handle);
        return kNoSocket;
    }
    return handle;
}

bool SetNonBlocking(int socket)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SetUnacknowledgedTimeout(int socket, int milliseconds)
{
    const unsigned value = unsigned(milliseconds);
    return ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &value, sizeof value) == 0;
}

bool AllowAddressReuse(int socket)
{
    const int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

void CloseSocket(int socket)
{
    if (socket == kNoSocket)
        return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

int ConnectSocket(int socket, const SocketAddress& address)
{
    const sockaddr_in native = ToNative(address);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
        return 0;
    const int error = errno;
    return IsWouldBlock(error) ? 0 : error;
}

int BindSocket(int socket, const SocketAddress& address)
{
    const sockaddr_in native = ToNative(address);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0 ? 0 : errno;
}

int ListenSocket(int socket)
{
    return ::listen(socket, SOMAXCONN) == 0 ? 0 : errno;
}

int AcceptSocket(int socket, SocketAddress& peer, int& error)
{
    sockaddr_in native {};
    socklen_t length = sizeof native;
    const int accepted = ::accept4(socket, reinterpret_cast<sockaddr*>(&native), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted < 0) {
        error = IsWouldBlock(errno) ? 0 : errno;
        return kNoSocket;
    }
    error = 0;
    peer = FromNative(native);
    return accepted;
}

bool PollSocket(int socket, int timeoutMilliseconds, SocketStatus& status, int& error)
{
    pollfd entry {};
    entry.fd = socket;
    entry.events = POLLIN | POLLOUT | POLLRDHUP;
    CountWait();
    if (::poll(&entry, 1, timeoutMilliseconds) < 0) {
        error = errno;
        status = {};
        return false;
    }
    status.readable = (entry.revents & POLLIN) != 0;
    status.writable = (entry.revents & POLLOUT) != 0;
    status.error = (entry.revents & POLLERR) != 0;
    status.hangUp = (entry.revents & POLLHUP) != 0;
    status.peerEnded = (entry.revents & POLLRDHUP) != 0 && ReadableBytes(socket) == 0;
    status.invalid = (entry.revents & POLLNVAL) != 0;
    return true;
}

namespace {

// Kept between waits: the frame tick waits a thousand times a second. The last wait's answers stay in it.
thread_local std::vector<pollfd> t_entries;
// The count of the last wait whose answers the entries hold; 0 while they hold none.
thread_local uint64_t t_answeredWait = 0;

std::vector<pollfd>& PollEntries(const SocketWait* sockets, size_t count)
{
    std::vector<pollfd>& entries = t_entries;
    t_answeredWait = 0;
    entries.clear();
    for (size_t i = 0; i < count; ++i) {
        const short events = short((sockets[i].read ? POLLIN : 0) | (sockets[i].write ? POLLOUT : 0));
        if (sockets[i].socket != kNoSocket && events != 0)
            entries.push_back(pollfd { sockets[i].socket, events, 0 });
    }
    return entries;
}

} // namespace

void WaitForSockets(const SocketWait* sockets, size_t count, int64_t nanoseconds)
{
    if (nanoseconds <= 0)
        return;
    std::vector<pollfd>& entries = PollEntries(sockets, count);
    const timespec timeout { time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000) };
    CountWait();
    if (::ppoll(entries.data(), entries.size(), &timeout, nullptr) >= 0)
        t_answeredWait = SocketWaitCount();
}

bool SocketsReady(const SocketWait* sockets, size_t count)
{
    std::vector<pollfd>& entries = PollEntries(sockets, count);
    if (entries.empty())
        return false;
    CountWait();
    const int ready = ::poll(entries.data(), entries.size(), 0);
    if (ready >= 0)
        t_answeredWait = SocketWaitCount();
    return ready > 0;
}

bool LastWaitFoundIdle(int socket, uint64_t after)
{
    if (t_answeredWait == 0 || t_answeredWait <= after)
        return false;
    for (const pollfd& entry : t_entries) {
        if (entry.fd == socket)
            return entry.revents == 0;
    }
    return false;
}

int OpenReadinessSet()
{
    const int set = ::epoll_create1(EPOLL_CLOEXEC);
    return set < 0 ? kNoSocket : set;
}

void CloseReadinessSet(int set)
{
    if (set != kNoSocket)
        ::close(set);
}

bool WatchSocket(int set, const SocketWait& wait)
{
    epoll_event event {};
    event.events = (wait.read ? EPOLLIN | EPOLLRDHUP : 0) | (wait.write ? EPOLLOUT : 0);
    event.data.fd = wait.socket;
    // Whichever the set holds already: a socket closed without leaving the set leaves it by itself.
    if (::epoll_ctl(set, EPOLL_CTL_MOD, wait.socket, &event) == 0)
        return true;
    return errno == ENOENT && ::epoll_ctl(set, EPOLL_CTL_ADD, wait.socket, &event) == 0;
}

void UnwatchSocket(int set, int socket)
{
    epoll_event unused {};
    ::epoll_ctl(set, EPOLL_CTL_DEL, socket, &unused);
}

int TakeReadySockets(int set, SocketReady* ready, size_t capacity)
{
    // Kept between reports: the frame asks once a frame.
    thread_local std::vector<epoll_event> events;
    if (capacity == 0)
        return 0;
    events.resize(capacity);
    CountWait();
    const int count = ::epoll_wait(set, events.data(), int(capacity), 0);
    if (count < 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const uint32_t bits = events[size_t(i)].events;
        ready[i].socket = events[size_t(i)].data.fd;
        ready[i].readable = (bits & (EPOLLIN | EPOLLRDHUP)) != 0;
        ready[i].writable = (bits & EPOLLOUT) != 0;
        ready[i].error = (bits & EPOLLERR) != 0;
        ready[i].hangUp = (bits & EPOLLHUP) != 0;
    }
    return count;
}

uint64_t SocketWaitCount()
{
    return g_waits.load(std::memory_order_relaxed);
}

int64_t ReadableBytes(int socket)
{
    int count = 0;
    if (::ioctl(socket, FIONREAD, &count) < 0)
        return -1;
    return count;
}

int64_t SendBytes(int socket, const void* data, int64_t count, int& error)
{
    const ssize_t sent = ::send(socket, data, size_t(count), MSG_NOSIGNAL);
    if (sent >= 0)
        return sent;
    error = errno;
    return IsWouldBlock(error) ? 0 : -1;
}

int64_t SendBytesTo(int socket, const void* data, int64_t count, const SocketAddress& to, int& error)
{
    const sockaddr_in native = ToNative(to);
    const ssize_t sent = ::sendto(
        socket, data, size_t(count), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native), sizeof native);
    if (sent >= 0)
        return sent;
    error = errno;
    return IsWouldBlock(error) ? 0 : -1;
}

int64_t ReceiveBytes(int socket, void* data, int64_t count, int& error)
{
    char unused = 0;
    const ssize_t received = ::recv(socket, count > 0 ? data : &unused, size_t(count), 0);
    if (received < 0)
        error = errno;
    return received;
}

int64_t ReceiveDatagram(int socket, void* data, int64_t count, SocketAddress& from, int& error)
{
    sockaddr_in native {};
    socklen_t length = sizeof native;
    const ssize_t received
        = ::recvfrom(socket, data, size_t(count), MSG_TRUNC, reinterpret_cast<sockaddr*>(&native), &length);
    if (received < 0) {
        error = errno;
        return -1;
    }
    from = FromNative(native);
    return received;
}

bool PeekSender(int socket, SocketAddress& from)
{
    sockaddr_in native {};
    socklen_t length = sizeof native;
    char unused = 0;
    if (::recvfrom(socket, &unused, 0, MSG_PEEK, reinterpret_cast<sockaddr*>(&native), &length) < 0)
        return false;
    from = FromNative(native);
    return true;
}

bool LocalAddress(int socket, SocketAddress& local)
{
    sockaddr_in native {};
    socklen_t length = sizeof native;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&native), &length) != 0 || native.sin_family != AF_INET)
        return false;
    local = FromNative(native);
    return true;
}

bool ResolveIPv4(const std::string& name, uint32_t& address)
{
    std::string host = name;
    if (host.empty()) {
        char own[256] = {};
        if (::gethostname(own, sizeof own - 1) != 0)
            return false;
        host = own;
    }
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

std::string AddressText(uint32_t address)
{
    in_addr native {};
    native.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &native, text, sizeof text))
        return {};
    return text;
}

} // namespace Platform
