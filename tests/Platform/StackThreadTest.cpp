// The stack room a thread has left, against the thread library's own report of the thread's stack, and the threads
// made with a chosen stack size.
#include "Platform/StackThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

// The lowest usable address of the calling thread's stack as the thread library reports it.
uintptr_t LibraryStackLimit()
{
    pthread_attr_t attributes;
    EXPECT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    void* low = nullptr;
    size_t size = 0;
    size_t guard = 0;
    EXPECT_EQ(pthread_attr_getstack(&attributes, &low, &size), 0);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    return reinterpret_cast<uintptr_t>(low) + guard;
}

struct Reading {
    size_t room = 0;
    size_t expected = 0;
};

// Goes depth frames down (each with a buffer the compiler keeps) and reads the room there beside the room the
// library's figure gives for the same frame.
__attribute__((noinline)) Reading ReadAtDepth(int depth, uintptr_t limit)
{
    volatile char buffer[512];
    buffer[0] = char(depth);
    if (depth > 0) {
        Reading deeper = ReadAtDepth(depth - 1, limit);
        deeper.room += size_t(buffer[0] != char(depth)); // keeps the frame out of a tail call
        return deeper;
    }
    Reading reading;
    reading.room = Platform::StackRoomLeft();
    reading.expected = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - limit;
    return reading;
}

constexpr int kDepths[] = { 0, 1, 16, 256, 1024 };
// The answer may differ from the library's by the page it rounds to and the callee's own frame.
constexpr size_t kSlack = 4096 + 1024;

void ExpectRoomAgreesAtEachDepth()
{
    const uintptr_t limit = LibraryStackLimit();
    ASSERT_NE(limit, 0u);
    std::vector<size_t> rooms;
    for (const int depth : kDepths) {
        SCOPED_TRACE(depth);
        const Reading reading = ReadAtDepth(depth, limit);
        ASSERT_GT(reading.expected, kSlack);
        EXPECT_LE(reading.room, reading.expected + kSlack);
        EXPECT_GE(reading.room + kSlack, reading.expected);
        rooms.push_back(reading.room);
    }
    // Each frame down takes at least its return address and frame link from the room (its buffer may live
    // elsewhere under a sanitizer).
    for (size_t i = 1; i < rooms.size(); ++i)
        EXPECT_GE(rooms[i - 1], rooms[i] + size_t(kDepths[i] - kDepths[i - 1]) * 16) << kDepths[i];
}

TEST(StackThread, MainThreadRoomAgreesWithTheLibrarysStack)
{
    ASSERT_EQ(gettid(), getpid()) << "the tests run on the process's first thread";
    ExpectRoomAgreesAtEachDepth();
    // A second reading takes the figure found at the first.
    ExpectRoomAgreesAtEachDepth();
}

TEST(StackThread, MadeThreadsRoomAgreesWithTheLibrarysStackAndItsSize)
{
    for (const size_t size : { size_t(1) << 20, size_t(4) << 20, size_t(16) << 20 }) {
        SCOPED_TRACE(size);
        size_t room = 0;
        ASSERT_TRUE(Platform::RunWithStack(size, [&] {
            ExpectRoomAgreesAtEachDepth();
            room = Platform::StackRoomLeft();
        }));
        EXPECT_LE(room, size);
        EXPECT_GT(room, size - 64 * 1024);
    }
}

TEST(StackThread, RunWithStackRunsTheBodyOnceAndRefusesAnImpossibleSize)
{
    int runs = 0;
    EXPECT_TRUE(Platform::RunWithStack(256 * 1024, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Platform::RunWithStack(1, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

} // namespace
