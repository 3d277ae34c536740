// Children the player answers for: what they are given (the socket, the environment, the folder, the descriptors and
// limits, read back by the shell's own ulimit and /proc), bounded waits, kills, and how each way of ending is said.
#include "Platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Everything the child writes on its socket until it closes it.
std::string ReadAll(const Platform::ChildProcess& child)
{
    std::string text;
    for (;;) {
        if (child.WaitForSocket(false, 10s) != Platform::ChildProcess::Ready::Yes)
            return text + "<no end>";
        char buffer[4096];
        const ssize_t got = read(child.Socket(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, size_t(got));
    }
}

Platform::ChildSpawn Shell(const std::string& script)
{
    Platform::ChildSpawn spawn;
    spawn.program = "/bin/sh";
    spawn.arguments = { "sh", "-c", script };
    return spawn;
}

TEST(ChildProcess, AChildGetsOnlyWhatItsSpawnSays)
{
    int open[2];
    ASSERT_EQ(pipe(open), 0);
    struct Case {
        const char* name;
        Platform::ChildSpawn spawn;
        std::string expected;
    };
    Platform::ChildSpawn empty;
    empty.program = "/usr/bin/env";
    empty.arguments = { "env" };
    Platform::ChildSpawn given = empty;
    given.environment = { "QEN_A=1", "QEN_B=two words" };
    Platform::ChildSpawn folder = Shell("/bin/pwd");
    folder.folder = "/";
    // The shell's own view of its limits: ulimit -v counts KiB.
    Platform::ChildSpawn limited = Shell("ulimit -v; ulimit -c");
    limited.addressSpaceBytes = uint64_t(256) << 20;
    limited.coreFiles = false;
    // Descriptors 3 and up that the child holds, but for the one the shell opens for the test itself.
    Platform::ChildSpawn files
        = Shell("for fd in 3 4 5 6 7 8 9 " + std::to_string(open[0]) + " " + std::to_string(open[1])
            + "; do [ -e /proc/self/fd/$fd ] && echo $fd; done; [ -e /proc/self/fd/2 ] && echo stderr; true");
    Platform::ChildSpawn placed = files;
    placed.descriptors = { { open[1], 7 } };
    const Case cases[] = {
        { "an empty environment", empty, "" },
        { "the given environment", given, "QEN_A=1\nQEN_B=two words\n" },
        { "the working folder", folder, "/\n" },
        { "the limits", limited, "262144\n0\n" },
        { "no inherited descriptors, standard error on /dev/null", files, "stderr\n" },
        { "a descriptor where it is placed", placed, "7\nstderr\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::ChildProcess child;
        std::string fault;
        ASSERT_TRUE(child.StartWithSocket(c.spawn, fault)) << fault;
        EXPECT_EQ(ReadAll(child), c.expected);
        EXPECT_TRUE(child.WaitFor(10s));
        EXPECT_EQ(child.Ending().Describe("it"), "it ended with status 0");
    }
    close(open[0]);
    close(open[1]);
}

TEST(ChildProcess, EachWayOfEndingIsSaidInWords)
{
    struct Case {
        const char* script;
        uint64_t addressSpace;
        const char* expected;
    };
    const Case cases[] = {
        { "exit 3", 0, "the child ended with status 3" },
        { "kill -SEGV $$", 0, "the child stopped on signal 11 (SIGSEGV)" },
        { "kill -ABRT $$", 0, "the child stopped on signal 6 (SIGABRT)" },
        { "exit 125", uint64_t(512) << 20, "the child ran out of its 536870912 bytes of memory" },
        // Without a memory limit the status is only a status.
        { "exit 125", 0, "the child ended with status 125" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Platform::ChildSpawn spawn = Shell(c.script);
        spawn.addressSpaceBytes = c.addressSpace;
        Platform::ChildProcess child;
        std::string fault;
        ASSERT_TRUE(child.Start(spawn, fault)) << fault;
        ASSERT_TRUE(child.WaitFor(10s));
        EXPECT_FALSE(child.Running());
        EXPECT_EQ(child.Ending().Describe("the child"), c.expected);
    }
}

TEST(ChildProcess, WaitsEndAndAChildThatGoesOnIsKilled)
{
    Platform::ChildProcess child;
    std::string fault;
    ASSERT_TRUE(child.StartWithSocket(Shell("exec sleep 30"), fault)) << fault;
    EXPECT_FALSE(child.WaitFor(50ms));
    EXPECT_EQ(child.WaitForSocket(false, 50ms), Platform::ChildProcess::Ready::TimedOut);
    EXPECT_TRUE(child.Running());
    EXPECT_GT(child.ResidentBytes(), 0u);
    child.Kill();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Ending().Describe("sleep"), "sleep stopped on signal 9 (SIGKILL)");

    // Asked to end, a child that does not is sent SIGTERM after the grace time.
    ASSERT_TRUE(child.Start(Shell("exec sleep 30"), fault)) << fault;
    child.End(50ms);
    EXPECT_EQ(child.Ending().Describe("sleep"), "sleep stopped on signal 15 (SIGTERM)");

    // One that its owner leaves running is killed and reaped when the owner goes.
    int id = -1;
    {
        Platform::ChildProcess left;
        ASSERT_TRUE(left.Start(Shell("exec sleep 30"), fault)) << fault;
        id = left.Id();
        Platform::ChildProcess moved = std::move(left);
        EXPECT_FALSE(left.Started());
        EXPECT_EQ(moved.Id(), id);
    }
    EXPECT_EQ(kill(id, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, AProgramThatCannotRunIsNotStarted)
{
    Platform::ChildProcess child;
    std::string fault;
    Platform::ChildSpawn spawn;
    spawn.program = "/nonexistent/qen-program";
    spawn.arguments = { "qen-program" };
    EXPECT_FALSE(child.StartWithSocket(spawn, fault));
    EXPECT_EQ(fault, "No such file or directory");
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.Socket(), -1);
    // Looked up on PATH, a name is found there.
    spawn.program = "true";
    spawn.searchPath = true;
    spawn.inheritEnvironment = true;
    ASSERT_TRUE(child.Start(spawn, fault)) << fault;
    ASSERT_TRUE(child.WaitFor(10s));
    EXPECT_EQ(child.Ending().Describe("true"), "true ended with status 0");
}

} // namespace
