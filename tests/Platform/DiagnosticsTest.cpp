// Platform diagnostics: exception codes of signals, memory counters, stack traces and the end of the process.
#include "Platform/Diagnostics.h"

#include "Platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Exported from the test executable, so the walker can name it.
extern "C" [[gnu::noinline]] void QenTestCaptureStack(std::string* text)
{
    *text = Platform::StackTraceText(0);
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
}

TEST(Diagnostics, MapsFatalSignalsToExceptionCodes)
{
    struct Case {
        int signalNumber;
        int signalCode;
        uint32_t exceptionCode;
    };
    const Case cases[] = {
        { SIGSEGV, SEGV_MAPERR, 0xC0000005 }, // access violation, 3221225477
        { SIGSEGV, SEGV_ACCERR, 0xC0000005 },
        { SIGBUS, BUS_ADRERR, 0xC0000006 },
        { SIGBUS, BUS_ADRALN, 0x80000002 },
        { SIGILL, ILL_ILLOPC, 0xC000001D },
        { SIGILL, ILL_PRVOPC, 0xC0000096 },
        { SIGFPE, FPE_INTDIV, 0xC0000094 },
        { SIGFPE, FPE_INTOVF, 0xC0000095 },
        { SIGFPE, FPE_FLTDIV, 0xC000008E },
        { SIGFPE, FPE_FLTINV, 0xC0000090 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signalNumber) + "/" + std::to_string(c.signalCode));
        EXPECT_EQ(Platform::ExceptionCodeOfSignal(c.signalNumber, c.signalCode), c.exceptionCode);
    }
    EXPECT_EQ(Platform::ExceptionCodeOfSignal(SIGSEGV, SEGV_MAPERR), 3221225477u);
}

TEST(Diagnostics, ReadsTheResidentSetAndItsPeak)
{
    const Platform::MemoryCounters counters = Platform::ReadMemoryCounters();
    ASSERT_TRUE(counters.valid);
    EXPECT_GT(counters.residentBytes, 0u);
    EXPECT_GE(counters.peakResidentBytes, counters.residentBytes);
    EXPECT_EQ(counters.residentBytes % 1024, 0u); // /proc gives kilobytes
}

TEST(Diagnostics, StackTraceHasOneLinePerFrameWithNamesWhereSymbolsExist)
{
    std::string text;
    QenTestCaptureStack(&text);
    std::istringstream lines(text);
    const std::regex frame(R"(0x[0-9a-f]+ \([^()]+\): .+)");
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(std::regex_match(line, frame));
        ++count;
    }
    EXPECT_GT(count, 2);
    EXPECT_NE(text.find("QenTestCaptureStack"), std::string::npos) << text;
}

namespace {

// Neither is in the executable's dynamic table: their names come from its own symbol table.
[[gnu::noinline]] void CaptureStackFromAnInternalFunction(std::string* text)
{
    *text = Platform::StackTraceText(0);
    asm volatile("" ::: "memory");
}

} // namespace

extern "C" [[gnu::noinline, gnu::visibility("hidden")]] void QenTestCaptureStackHidden(std::string* text)
{
    *text = Platform::StackTraceText(0);
    asm volatile("" ::: "memory");
}

TEST(Diagnostics, StackTraceNamesFunctionsTheExecutableDoesNotExport)
{
    struct Case {
        void (*capture)(std::string*);
        const char* function;
    };
    const Case cases[] = {
        { QenTestCaptureStackHidden, "QenTestCaptureStackHidden" },
        { CaptureStackFromAnInternalFunction,
            "(anonymous namespace)::CaptureStackFromAnInternalFunction(std::__cxx11::basic_string<char, "
            "std::char_traits<char>, std::allocator<char> >*)" },
    };
    for (int pass = 0; pass < 2; ++pass) { // the second walk reads the table already mapped
        for (const Case& c : cases) {
            std::string text;
            c.capture(&text);
            // The capturing function's own frame (a sanitized build's walk may start inside the walker).
            std::istringstream lines(text);
            bool named = false;
            for (std::string line; std::getline(lines, line) && !named;)
                named = line.ends_with(std::string(" (platform_diagnostics): ") + c.function);
            EXPECT_TRUE(named) << text;
        }
    }
}

TEST(Diagnostics, SeesNoDebuggerInTests)
{
    EXPECT_FALSE(Platform::IsDebuggerAttached());
}

namespace {

// Runs body in a child whose standard output is a pipe; gives the child's exit status and what it wrote.
std::pair<int, std::string> RunInChild(void (*body)())
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return { -1, "" };
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[1]);
        body();
        _exit(99);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, size_t(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return { status, out };
}

} // namespace

// The output a program left in its buffers arrives, the exit code is the one given, and the exit handlers run only
// in a sanitized build (whose leak check is one).
TEST(Diagnostics, EndProcessFlushesTheStreamsAndSkipsTheTeardown)
{
    const auto [status, out] = RunInChild([] {
        std::atexit([] { std::fputs("teardown\n", stdout); });
        // Far less than a pipe's buffer: nothing reaches the pipe before a flush.
        std::fputs("left in the buffer\n", stdout);
        Platform::EndProcess(3);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
#ifdef QEN_ADDRESS_SANITIZER
    EXPECT_EQ(out, "left in the buffer\nteardown\n");
#else
    EXPECT_EQ(out, "left in the buffer\n");
#endif
}
