// Libraries loaded beside the program: the data of vague linkage two of them define is one copy, and a library's
// exports resolve only the imports of the libraries that name it. Probes in a child process.
#include "Platform/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>

#include <cerrno>

#include <chrono>
#include <thread>
#include <vector>

// The libraries' own type (ShareLibrary.h), which the program only passes on.
struct ShareShape;

namespace {

struct LoadedPair {
    void* (*firstAddress)(int) = nullptr;
    void* (*secondAddress)(int) = nullptr;
    int (*constructions)() = nullptr;
    ShareShape* (*firstShape)() = nullptr;
    bool (*secondKnowsShape)(ShareShape*) = nullptr;
};

template <class Function> Function Find(void* library, const char* name)
{
    return reinterpret_cast<Function>(Platform::LibrarySymbol(library, name));
}

// Loaded once for the program: a library is never unloaded.
const LoadedPair& Pair()
{
    static const LoadedPair pair = [] {
        LoadedPair loaded;
        void* first = Platform::OpenLibrary(QEN_SHARE_FIRST, Platform::LibraryScope::Shared);
        void* second = Platform::OpenLibrary(QEN_SHARE_SECOND, Platform::LibraryScope::Shared);
        loaded.firstAddress = Find<void* (*)(int)>(first, "ShareFirstAddress");
        loaded.secondAddress = Find<void* (*)(int)>(second, "ShareSecondAddress");
        loaded.constructions = Find<int (*)()>(first, "ShareConstructions");
        loaded.firstShape = Find<ShareShape* (*)()>(first, "ShareFirstShape");
        loaded.secondKnowsShape = Find<bool (*)(ShareShape*)>(second, "ShareSecondKnowsShape");
        return loaded;
    }();
    return pair;
}

TEST(DynamicLibrary, TwoSharingLibrariesSeeOneCopyOfEachVagueDefinition)
{
    const LoadedPair& pair = Pair();
    ASSERT_TRUE(pair.firstAddress && pair.secondAddress && pair.constructions) << Platform::LibraryError();
    const char* kinds[]
        = { "inline variable", "template static", "function-local static", "function-local static with a guard" };
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        EXPECT_NE(pair.firstAddress(kind), nullptr);
        EXPECT_EQ(pair.firstAddress(kind), pair.secondAddress(kind));
    }
    // The inline variable and the guarded static, each made once: the second library's initializers saw the first's
    // guards.
    EXPECT_EQ(pair.constructions(), 2);
}

TEST(DynamicLibrary, TypeInformationMatchesAcrossSharingLibraries)
{
    const LoadedPair& pair = Pair();
    ASSERT_TRUE(pair.firstShape && pair.secondKnowsShape) << Platform::LibraryError();
    EXPECT_TRUE(pair.secondKnowsShape(pair.firstShape()));
}

TEST(DynamicLibrary, ALibraryResolvesOnlyTheImportsOfThoseThatNameIt)
{
    ASSERT_TRUE(Pair().constructions) << Platform::LibraryError();
    // The stranger calls the first library, which it does not name: loaded in its own scope, the first does not
    // resolve it, and the stranger cannot be loaded.
    EXPECT_EQ(Platform::OpenLibrary(QEN_SHARE_STRANGER, Platform::LibraryScope::Shared), nullptr);
    EXPECT_NE(Platform::LibraryError().find("ShareConstructions"), std::string::npos) << Platform::LibraryError();
}

} // namespace

// The probes' child starts off its parent's processor; once the parent waits for the answers, the child may run
// there too. Kept off it, on a machine whose other processors are busy, the child waited for one while the parent's
// stood idle. On two processors the child starts on one alone, and its library loads only once it has both.
TEST(DynamicLibrary, ProbesApartMayTakeTheWaitingParentsProcessor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one processor: the child shares it from its start";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int processor = 0, taken = 0; processor < CPU_SETSIZE && taken < 2; ++processor) {
        if (CPU_ISSET(processor, &allowed)) {
            CPU_SET(processor, &two);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    // The parent waits at once, before the child may have moved itself apart, or after the child has.
    for (const int delayMilliseconds : { 0, 100 }) {
        const pid_t child = Platform::StartProbesApart({ { QEN_PROBE_WAITER, "ProbeWaiterReady" } });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
        EXPECT_EQ(Platform::TakeProbesApart(child, 1), std::vector<bool> { true }) << delayMilliseconds;
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
}

// The answers come from a prober of their own, which the system reaps: once they are taken, no process of the
// probes is left to this one, whether the prober answered or ended without a word.
TEST(DynamicLibrary, ProbesApartLeaveNoChildBehind)
{
    struct Case {
        const char* library;
        const char* probe;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        { QEN_PROBE_WAITER, "ProbeWaiterReady", { true } },
        { QEN_PROBE_WAITER, "ProbeWaiterAbsent", { false } },
        { QEN_PROBE_QUITTER, "ProbeQuitterReady", {} },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.probe);
        const pid_t child = Platform::StartProbesApart({ { item.library, item.probe } });
        ASSERT_GT(child, 0);
        EXPECT_EQ(Platform::TakeProbesApart(child, 1), item.answers);
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        // Taken once, the answers are gone.
        EXPECT_TRUE(Platform::TakeProbesApart(child, 1).empty());
    }
}
