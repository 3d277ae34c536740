// Non-blocking IPv4 sockets over POSIX: the calls a raw network connection makes, with errno as the error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// No socket.
constexpr int kNoSocket = -1;

// An IPv4 address in network byte order and a port in host order.
struct SocketAddress {
    uint32_t address = 0;
    uint16_t port = 0;

    bool operator==(const SocketAddress& other) const = default;
};

enum class SocketKind { Stream, Datagram };

// What one poll of a socket reported.
struct SocketStatus {
    bool readable = false;
    bool writable = false;
    bool error = false;
    bool hangUp = false;
    // The peer ended its side of a stream and everything it sent has been read: what WSAPoll reports as a hang-up.
    bool peerEnded = false;
    bool invalid = false;
};

// The last socket call's error code (errno).
int LastSocketError();
// The call could not finish at once and goes on (or should be tried again) later.
bool IsWouldBlock(int error);

// A writer to a closed peer gets an error code instead of a signal that ends the process.
void IgnoreBrokenPipe();

// A new non-blocking IPv4 socket, or kNoSocket.
int OpenSocket(SocketKind kind);
// Makes an accepted socket non-blocking.
bool SetNonBlocking(int socket);
// How long sent data may stay unacknowledged before the connection is dropped; false when refused.
bool SetUnacknowledgedTimeout(int socket, int milliseconds);
// Lets a listening stream socket bind its port while connections of an earlier socket there wait out their close
// (TIME-WAIT); two sockets still cannot listen on one port. False when refused.
bool AllowAddressReuse(int socket);
// Shuts both directions down and closes.
void CloseSocket(int socket);

// 0 on success or would-block (the connect completes later), otherwise the error code.
int ConnectSocket(int socket, const SocketAddress& address);
// 0 on success, otherwise the error code.
int BindSocket(int socket, const SocketAddress& address);
// Listens with the system's maximum backlog; 0 on success, otherwise the error code.
int ListenSocket(int socket);
// An accepted non-blocking socket and its peer, or kNoSocket with error 0 when none is pending.
int AcceptSocket(int socket, SocketAddress& peer, int& error);

// Polls one socket for reading and writing; false (with the error code) when the poll itself failed.
bool PollSocket(int socket, int timeoutMilliseconds, SocketStatus& status, int& error);
// A socket a wait ends on: when it can be read, or written.
struct SocketWait {
    int socket = kNoSocket;
    bool read = false;
    bool write = false;
};

// Waits until one of the sockets is ready as asked, or the time is up; an interrupted or failed wait ends early (the
// caller polls its sockets afterwards anyway).
void WaitForSockets(const SocketWait* sockets, size_t count, int64_t nanoseconds);
// Whether one of the sockets is ready as asked now, without waiting.
bool SocketsReady(const SocketWait* sockets, size_t count);
// Whether the last of the two waits above on this thread, made after the given SocketWaitCount(), asked the socket
// and the system reported nothing of it.
bool LastWaitFoundIdle(int socket, uint64_t after);

// A readiness set: many sockets watched at once, whose report costs what is ready rather than what is watched. The
// set is itself a handle that a wait on sockets can ask for reading: it reads as ready while one of its sockets is.
// A new set, or kNoSocket.
int OpenReadinessSet();
void CloseReadinessSet(int set);
// Watches the socket for what the wait asks (errors and hang-ups always), in place of what it asked before; false
// when the set refuses it.
bool WatchSocket(int set, const SocketWait& wait);
// Leaves the socket out of the set.
void UnwatchSocket(int set, int socket);
// What a set reported of one of its sockets.
struct SocketReady {
    int socket = kNoSocket;
    bool readable = false;
    bool writable = false;
    bool error = false;
    bool hangUp = false;
};
// The set's sockets that are ready now, at most capacity of them, without waiting: how many, -1 when the report
// failed.
int TakeReadySockets(int set, SocketReady* ready, size_t capacity);

// How many times this process asked the system for sockets' readiness (each poll, wait and report above): a test
// counts them.
uint64_t SocketWaitCount();

// Bytes that can be read now (the size of the next datagram on a datagram socket); -1 on failure.
int64_t ReadableBytes(int socket);

// Bytes the socket took, 0 when it would block, -1 on failure (the error code in error).
int64_t SendBytes(int socket, const void* data, int64_t count, int& error);
int64_t SendBytesTo(int socket, const void* data, int64_t count, const SocketAddress& to, int& error);
// Bytes received, -1 on failure; a zero count reads (and so drops) a zero-length datagram.
int64_t ReceiveBytes(int socket, void* data, int64_t count, int& error);
// Takes the next datagram and its sender; answers the datagram's whole length even when it is longer than count (the
// rest is lost), 0 for an empty one, -1 on failure (the error code in error).
int64_t ReceiveDatagram(int socket, void* data, int64_t count, SocketAddress& from, int& error);
// The sender of the next datagram without taking it; false when none can be read.
bool PeekSender(int socket, SocketAddress& from);
// The address and port the socket is bound to (getsockname); false when it cannot be read.
bool LocalAddress(int socket, SocketAddress& local);

// The first IPv4 address of a host name; an empty name is this machine's own host name.
bool ResolveIPv4(const std::string& name, uint32_t& address);
// Dotted text of an address in network byte order.
std::string AddressText(uint32_t address);

} // namespace Platform
