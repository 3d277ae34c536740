// Platform diagnostics: exception codes of signals, memory counters and stack traces.
#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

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

TEST(Diagnostics, SeesNoDebuggerInTests)
{
    EXPECT_FALSE(Platform::IsDebuggerAttached());
}
