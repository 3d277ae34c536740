// Child processes: command-line splitting (cases from Python's subprocess.list2cmdline) and real children.
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Backslashes are special only in front of a quote: there each pair gives one, and an odd one left
// over makes the quote literal. Three backslashes and a quote thus give one backslash and a quote,
// while the lone one in back\slash stays.
TEST(Process, SplitCommandLineUndoesWindowsQuoting)
{
    // Command lines produced by subprocess.list2cmdline from the expected lists.
    struct Case {
        const char* commandLine;
        std::vector<std::string> expected;
    } cases[] = {
        { "a", { "a" } },
        { "\"two words\" x", { "two words", "x" } },
        { "\"say \\\"hi\\\"\"", { "say \"hi\"" } },
        { "back\\slash", { "back\\slash" } },
        { "trail\\", { "trail\\" } },
        { "q\\\\\\\"x", { "q\\\"x" } },
        { "\"\" \"\"", { "", "" } },
        { "\"tab\there\"", { "tab\there" } },
        { "\"multi  space\"", { "multi  space" } },
        { "\\\\\\\\\\\"", { "\\\\\"" } },
        { "line\r\nbreak", { "line\r\nbreak" } },
        // Forms list2cmdline never writes.
        { "  \t ", {} },
        { "\"in \"\"double\"\" quotes\"", { "in \"double\" quotes" } },
        { "open\"quote rest", { "openquote rest" } },
        { "a\"b c\"d", { "ab cd" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(Platform::SplitCommandLine(c.commandLine), c.expected);
    }
}

class ProcessChild : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, not a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-process-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    static int Wait(int processId)
    {
        int status = 0;
        EXPECT_EQ(waitpid(processId, &status, 0), processId);
        // Waiting also reaps the child, so this works once for each process. A child ended by a
        // signal gives -1, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_folder;
};

TEST_F(ProcessChild, ReceivesArgumentsWithSpacesAndQuotesUnchanged)
{
    std::string out = m_folder + "/args.txt";
    // After -c and the script, sh takes the next argument as $0 and the rest as $@. The output
    // path is therefore $0, and printf repeats its format to end each remaining argument with a
    // bar.
    std::vector<std::string> arguments
        = Platform::SplitCommandLine("\"/bin/sh\" -c \"printf '%s|' \\\"$@\\\" > \\\"$0\\\"\" \"" + out
            + "\" \"two words\" \"say \\\"hi\\\"\" "
              "'single' $HOME ;x");
    int child = Platform::SpawnProcess("/bin/sh", arguments);
    ASSERT_GT(child, 0);
    EXPECT_EQ(Wait(child), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // No shell saw the outer arguments: quotes, $ and ; arrive as written.
    EXPECT_EQ(text.str(), "two words|say \"hi\"|'single'|$HOME|;x|");
}

TEST_F(ProcessChild, DoesNotInheritTheCallersFiles)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The pipe is opened without close-on-exec, so a plain fork and exec would pass it on. test
    // exits with 1 when the descriptor is absent.
    std::string script = "test -e /proc/self/fd/" + std::to_string(pipeEnds[1]);
    int child = Platform::SpawnProcess("/bin/sh", { "/bin/sh", "-c", script });
    ASSERT_GT(child, 0);
    EXPECT_EQ(Wait(child), 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST_F(ProcessChild, MissingProgramIsNotStarted)
{
    // The failure has to reach the caller as -1, not as a child that starts and then exits with an
    // error.
    EXPECT_EQ(Platform::SpawnProcess(m_folder + "/missing", { "missing" }), -1);
}

TEST_F(ProcessChild, ReleasedChildThatEndedIsReaped)
{
    int child = Platform::SpawnProcess("/bin/true", { "true" });
    ASSERT_GT(child, 0);
    siginfo_t info {};
    // WNOWAIT waits for the end but leaves the child unreaped, so ReleaseProcess is sure to meet
    // one that has already ended.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    Platform::ReleaseProcess(child);
    // With the child reaped there is nothing left to wait for, hence -1; an unreaped one would
    // give its process id.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
}

} // namespace
