/* Not a test: the anchor of the RPC row. Two processes on loopback bounce a message of the given size over one TCP
 * connection (Nagle off, as a request-reply protocol runs) and print the wall time of one round trip in
 * milliseconds. Built by tests/bench/bench.py; CI never builds it. Usage: pingpong <bytes> <round trips> */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int Exchange(int socket, char* buffer, size_t size, int sendFirst)
{
    for (int pass = 0; pass < 2; ++pass) {
        size_t done = 0;
        while (done < size) {
            const ssize_t moved = (pass == 0) == (sendFirst != 0) ? write(socket, buffer + done, size - done)
                                                                   : read(socket, buffer + done, size - done);
            if (moved <= 0)
                return -1;
            done += (size_t)moved;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const size_t size = (size_t)atol(argv[1]);
    const long trips = atol(argv[2]);
    char* buffer = calloc(size ? size : 1, 1);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = { 0 };
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, (struct sockaddr*)&address, sizeof address) || listen(listener, 1)
        || getsockname(listener, (struct sockaddr*)&address, &length))
        return 1;
    const int one = 1;
    const pid_t child = fork();
    if (child == 0) {
        const int peer = accept(listener, NULL, NULL);
        setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (long i = 0; i < trips; ++i)
            if (Exchange(peer, buffer, size, 0))
                _exit(1);
        _exit(0);
    }
    close(listener);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, (struct sockaddr*)&address, sizeof address))
        return 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long i = 0; i < trips; ++i)
        if (Exchange(client, buffer, size, 1))
            return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    int status = 0;
    waitpid(child, &status, 0);
    printf("%.4f\n", ((end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) * 1e-6) / (double)trips);
    return 0;
}
