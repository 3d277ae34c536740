// The library probes of the run step and the engine's share of the application node.
#include "Engine/RunStep.h"

#include "API/Root/project/Project.h"
#include "API/Root/tree/APINode.h"
#include "Engine/Engine.h"
#include "Platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(RunStep, ProbesPassForTheInstalledLibraries)
{
    QEN::CheckLibrary(QEN::kFreeImageLibrary, QEN::kFreeImageProbe);
    QEN::CheckLibrary(QEN::kOpenALLibrary, QEN::kOpenALProbe);
}

// A probe with an export to look for gives the library back: nothing of it stays mapped. Without one it stays.
// OpenAL defines no unique symbols, which would pin a library for the rest of the process.
TEST(RunStep, ProbeWithAnExportReleasesTheLibrary)
{
    const auto loaded = [](const char* name) {
        void* library = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
        if (library)
            dlclose(library);
        return library != nullptr;
    };
    ASSERT_FALSE(loaded(QEN::kOpenALLibrary));
    EXPECT_TRUE(Platform::ProbeLibrary(QEN::kOpenALLibrary, QEN::kOpenALProbe));
    EXPECT_FALSE(loaded(QEN::kOpenALLibrary));
    EXPECT_FALSE(Platform::ProbeLibrary(QEN::kOpenALLibrary, "alNoSuchExport"));
    EXPECT_FALSE(loaded(QEN::kOpenALLibrary));
    EXPECT_TRUE(Platform::ProbeLibrary(QEN::kOpenALLibrary, nullptr));
    EXPECT_TRUE(loaded(QEN::kOpenALLibrary));
}

namespace {

bool LoadedHere(const char* name)
{
    void* library = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

// Runs the checks in a fresh start of the test program: a library that an earlier test of the same process loaded
// may be pinned in it, and would hide whether a probe loads it here.
template <typename Checks> void InFreshProcess(Checks checks)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace

// FreeImage pulls in libraries with unique symbols, which stay in a process that has loaded them once.
TEST(RunStepDeathTest, ProbesApartAnswerInOrderAndLeaveNothingLoadedHere)
{
    InFreshProcess([] {
        ASSERT_FALSE(LoadedHere(QEN::kFreeImageLibrary));
        const std::vector<Platform::LibraryProbe> probes = {
            { QEN::kFreeImageLibrary, QEN::kFreeImageProbe },
            { QEN::kOpenALLibrary, "alNoSuchExport" },
            { "libqen-absent.so.1", "alEnable" },
            { QEN::kOpenALLibrary, QEN::kOpenALProbe },
        };
        const pid_t child = Platform::StartProbesApart(probes);
        ASSERT_GT(child, 0);
        EXPECT_EQ(Platform::TakeProbesApart(child, probes.size()), (std::vector<bool> { true, false, false, true }));
        EXPECT_FALSE(LoadedHere(QEN::kFreeImageLibrary));
        EXPECT_FALSE(LoadedHere(QEN::kOpenALLibrary));
        // Answered once: the child is gone.
        EXPECT_TRUE(Platform::TakeProbesApart(child, probes.size()).empty());
    });
}

// The probes' child is sent off the processor the player runs on, where it would share one with the start; a
// player allowed a single processor keeps the child there.
TEST(RunStepDeathTest, ProbesApartRunBesideThePlayerNotOnItsProcessor)
{
    InFreshProcess([] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        std::vector<int> processors;
        for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
        if (processors.size() < 2)
            GTEST_SKIP() << "one processor";
        const std::vector<Platform::LibraryProbe> probes = { { QEN::kOpenALLibrary, QEN::kOpenALProbe } };
        for (const size_t count : { size_t(2), size_t(1) }) {
            cpu_set_t given;
            CPU_ZERO(&given);
            for (size_t i = 0; i < count; ++i)
                CPU_SET(processors[i], &given);
            ASSERT_EQ(sched_setaffinity(0, sizeof given, &given), 0);
            const pid_t child = Platform::StartProbesApart(probes);
            ASSERT_GT(child, 0);
            cpu_set_t childs;
            // Until it is waited for, an ended child still answers.
            ASSERT_EQ(sched_getaffinity(child, sizeof childs, &childs), 0);
            if (count == 1) {
                EXPECT_TRUE(CPU_EQUAL(&childs, &given));
            } else {
                // The one of the two the player was not on.
                cpu_set_t within;
                CPU_AND(&within, &childs, &given);
                EXPECT_EQ(CPU_COUNT(&childs), 1);
                EXPECT_TRUE(CPU_EQUAL(&within, &childs));
            }
            EXPECT_EQ(Platform::TakeProbesApart(child, probes.size()), std::vector<bool> { true });
        }
    });
}

TEST(RunStep, ProbesApartGiveNoAnswersTheyCannotTell)
{
    const std::vector<Platform::LibraryProbe> tooMany(8, { QEN::kOpenALLibrary, QEN::kOpenALProbe });
    EXPECT_EQ(Platform::StartProbesApart(tooMany), -1);
    EXPECT_TRUE(Platform::TakeProbesApart(-1, 2).empty());
    // A child that ends without having answered.
    const pid_t other = fork();
    if (other == 0)
        _exit(3);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(Platform::TakeProbesApart(other, 2).empty());
}

// The run step's own probes, started early, answer its checks and load neither library into the player.
TEST(RunStepDeathTest, EarlyProbesAnswerTheChecksFromOutsideTheProcess)
{
    InFreshProcess([] {
        ASSERT_FALSE(LoadedHere(QEN::kFreeImageLibrary));
        QEN::StartLibraryProbes();
        QEN::CheckLibrary(QEN::kFreeImageLibrary, QEN::kFreeImageProbe);
        QEN::CheckLibrary(QEN::kOpenALLibrary, QEN::kOpenALProbe);
        EXPECT_FALSE(LoadedHere(QEN::kFreeImageLibrary));
        EXPECT_FALSE(LoadedHere(QEN::kOpenALLibrary));
    });
}

TEST(RunStepDeathTest, MissingLibraryOrExportIsAFatalStop)
{
    struct Case {
        const char* library;
        const char* probe;
    };
    const Case cases[] = {
        { "libqen-absent.so.1", nullptr },
        { QEN::kOpenALLibrary, "alNoSuchExport" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.library);
        EXPECT_EXIT(QEN::CheckLibrary(item.library, item.probe), testing::ExitedWithCode(1),
            std::string("Engine \\[Fatal\\] ") + item.library
                + " could not be found! Please make sure to extract all files if this was downloaded.");
    }
}

TEST(RunStep, EngineKeepsItsOwnCopyOfTheApplicationNodeChildren)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    project->AppNode = Root::APINode::Func__New();
    for (const char* name : { "Start", "Config", "Texts" }) {
        QEN::StrongPtr<Root::APINode> child = Root::APINode::Func__New();
        child->Name = name;
        project->AppNode->AddChild(child);
    }
    QEN::Engine engine;
    QEN::GiveAppNodeChildren(engine, *project);
    // The same nodes, in the same order.
    ASSERT_EQ(engine.mAppNodeChildren.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(engine.mAppNodeChildren[i], project->AppNode->Children[i]);
    // A list of its own: the application node changing later leaves the engine's nodes alive and in place.
    QEN::WeakPtr<Root::APINode> first = project->AppNode->Children[0];
    project->AppNode->Children.clear();
    EXPECT_EQ(engine.mAppNodeChildren.size(), 3u);
    EXPECT_TRUE(first.lock());
    EXPECT_EQ(engine.mAppNodeChildren[2]->Name, "Texts");
}

TEST(RunStepDeathTest, ProjectWithoutApplicationNodeIsAFatalStop)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::Engine engine;
    // No API tree here, so the handle's type node is unknown.
    EXPECT_EXIT(QEN::GiveAppNodeChildren(engine, *project), testing::ExitedWithCode(1),
        "Engine \\[Fatal\\] Unexpected null pointer of unknown type\\.");
}
