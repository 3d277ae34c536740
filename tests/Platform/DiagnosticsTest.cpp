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
#include <sys/mman.h>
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

// The faulting function: the crash walk's first frame.
extern "C" [[gnu::noinline, gnu::visibility("hidden")]] int QenTestFaultHere(volatile int* page)
{
    *page = 1;
    return *page;
}

namespace {

void FaultAndWriteTheCrashStack()
{
    Platform::InstallCrashHandler([](uint32_t code) {
        Platform::FixedText line;
        line.Add("code ").AddDecimal(code).Add("\n");
        Platform::WriteRaw(STDOUT_FILENO, line);
        Platform::WriteCrashStackTrace(STDOUT_FILENO);
        Platform::ExitNow(1);
    });
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QenTestFaultHere(static_cast<volatile int*>(page));
}

} // namespace

// The crash walk starts at the faulting instruction and names functions from the files' own tables, as linked.
TEST(Diagnostics, CrashStackStartsAtTheFaultWithLinkedNames)
{
    const auto [status, out] = RunInChild(FaultAndWriteTheCrashStack);
    ASSERT_TRUE(WIFEXITED(status)) << status << out;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::istringstream lines(out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "code 3221225477");
    const std::regex frame(R"(0x[0-9a-f]+ \([^()]+\): .+)");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(line.ends_with(" (platform_diagnostics): QenTestFaultHere")) << out;
    int count = 1;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, frame)) << line;
        ++count;
    }
    EXPECT_GT(count, 2);
    // The caller, in the file's anonymous namespace, under its linked name.
    EXPECT_NE(out.find("_ZN12_GLOBAL__N_126FaultAndWriteTheCrashStackEv"), std::string::npos) << out;
}

TEST(Diagnostics, FixedTextWritesNumbersAndAddressesAsPrintfAndCutsAtItsCapacity)
{
    for (uint64_t value : { uint64_t(0), uint64_t(7), uint64_t(3221225477), UINT64_MAX }) {
        Platform::FixedText text;
        text.AddDecimal(value);
        EXPECT_EQ(std::string(text.Data(), text.Size()), std::to_string(value));
    }
    for (uintptr_t value : { uintptr_t(1), uintptr_t(0x7f12abcdef01), UINTPTR_MAX }) {
        Platform::FixedText text;
        text.AddAddress(value);
        char expected[32];
        std::snprintf(expected, sizeof(expected), "%p", reinterpret_cast<void*>(value));
        EXPECT_EQ(std::string(text.Data(), text.Size()), expected);
    }
    Platform::FixedText text;
    const std::string block(1000, 'x');
    for (int i = 0; i < 5; ++i)
        text.Add(block.c_str());
    EXPECT_EQ(text.Size(), Platform::FixedText::kCapacity);
    EXPECT_EQ(std::string(text.Data(), text.Size()), std::string(Platform::FixedText::kCapacity, 'x'));
}
