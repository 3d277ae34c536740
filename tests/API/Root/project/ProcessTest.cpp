// The process object: a child started from the app root with quoted arguments, and its handle's ownership.
#include "API/Root/project/Process.h"

#include "API/Root/project/Filesystem.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The suite shares one temporary directory with one script in it; the tests tell what a child
// received by the file that script writes.
class ProcessObject : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
        // canonical resolves symbolic links in the temporary path.
        std::string pattern = (fs::temp_directory_path() / "qen-child-XXXXXX").string();
        s_base = fs::canonical(mkdtemp(pattern.data())).string();
        // The tests name the script by a relative path, so this directory has to be current before
        // a process is started.
        fs::current_path(s_base);
        setenv("XDG_DATA_HOME", (s_base + "/share").c_str(), 1);
        // Writes each argument followed by "|" into out.txt next to itself.
        std::ofstream script(s_base + "/child tool.sh");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/out.txt\"\n";
        // Closing flushes the text, and Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        fs::permissions(s_base + "/child tool.sh", fs::perms::owner_all);
    }
    static void TearDownTestSuite() { fs::remove_all(s_base); }

    // Starts the script, waits for its end and gives the text it wrote; the result is empty if the
    // start failed.
    static std::string RunChild(const std::string& arguments)
    {
        // Without this a child that wrote nothing would be judged by the output of the case before
        // it.
        fs::remove(s_base + "/out.txt");
        QEN::StrongPtr<Root::Process> process = Root::StartProcess("child tool.sh", arguments);
        EXPECT_TRUE(process);
        if (!process)
            return {};
        int status = 0;
        // Blocks until the child has ended, so out.txt is complete when it is read, and reaps the
        // child. The exit status itself is not checked.
        EXPECT_EQ(waitpid(process->GetProcessId(), &status, 0), process->GetProcessId());
        std::ifstream in(s_base + "/out.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline std::string s_base;
};

TEST_F(ProcessObject, ChildGetsArgumentsWithSpacesAndQuotes)
{
    // Double quotes group words and \" inside them gives a plain quote. Single quotes, $HOME, the
    // semicolon and backticks arrive unchanged, as no shell expands them. A line feed inside an
    // argument arrives as carriage return and line feed.
    struct Case {
        const char* arguments;
        const char* received;
    } cases[] = {
        { "", "" },
        { "one", "one|" },
        { "\"two words\" x", "two words|x|" },
        { "\"say \\\"hi\\\"\" 'single' $HOME;x `id`", "say \"hi\"|'single'|$HOME;x|`id`|" },
        { "\"line\nbreak\"", "line\r\nbreak|" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(RunChild(c.arguments), c.received);
    }
}

TEST_F(ProcessObject, FailedStartLeavesNoChild)
{
    // Creating the object starts nothing; Launch does. A process ID of -1 means that the object
    // has no child, while StartProcess reports the same failure with an empty handle.
    QEN::StrongPtr<Root::Process> process = Root::CreateProcessObject("missing tool", "a b");
    EXPECT_EQ(process->Path, "missing tool");
    EXPECT_EQ(process->Arguments, "a b");
    EXPECT_FALSE(process->Launch());
    EXPECT_EQ(process->GetProcessId(), -1);
    EXPECT_FALSE(Root::StartProcess("missing tool", ""));
}

TEST_F(ProcessObject, ProgramOutsideTheSandboxIsRefused)
{
    QEN::LogCapture log;
    // The program is named by an absolute path outside the test directory, and the log text shows
    // that the path check refused it, not a failed start.
    EXPECT_FALSE(Root::StartProcess("/bin/sh", "-c true"));
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Unsafe file access outside of app root: /bin/sh"))
        << log.Text();
}

TEST_F(ProcessObject, CloneAndOverwriteNeverShareTheChild)
{
    // A real child is needed here: the copies take over path, arguments and exit code, but their
    // process ID has to be -1 while the source keeps its own.
    QEN::StrongPtr<Root::Process> process = Root::StartProcess("child tool.sh", "x");
    ASSERT_TRUE(process);
    process->ExitCode = 4;
    QEN::StrongPtr<QEN::Abstract> copy = process->AbstractClone();
    auto* clone = static_cast<Root::Process*>(copy.Ptr());
    EXPECT_EQ(clone->Path, "child tool.sh");
    EXPECT_EQ(clone->Arguments, "x");
    EXPECT_EQ(clone->ExitCode, 4);
    EXPECT_EQ(clone->GetProcessId(), -1);
    QEN::StrongPtr<Root::Process> other = Root::CreateProcessObject("a", "b");
    other->Overwrite(process);
    EXPECT_EQ(other->Path, "child tool.sh");
    EXPECT_EQ(other->GetProcessId(), -1);
    int status = 0;
    // The source can still wait for its child after being cloned and copied from. Waiting also
    // lets the script finish before the directory is removed.
    EXPECT_EQ(waitpid(process->GetProcessId(), &status, 0), process->GetProcessId());
}

} // namespace
