// Root.Quit acting once.
#include "API/Root/system/RunFunctions.h"

#include "API/Root/log/Log.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Time.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using Root::Enum_LogLevel;

// Drives quitting, delaying and plug-in start-up through state of the whole process: the plug-in
// list, the quit request, the hook that calls plug-in functions, the launch mode, the cursors and
// the API tree. A quit request stays set once made, so this test is the one that quits in the
// parent process, and the others that quit do so in child processes. The tests put back the hook,
// the lists of plug-ins and the launch mode, because later tests start from them.
TEST(RunFunctions, QuitActsOnceAndEmptiesThePluginList)
{
    Root::Plugins.push_back(Root::Plugin::Func__New());
    Root::Plugins.back()->Name = "Root";
    std::vector<String> called;
    static std::vector<String>* s_called = &called;
    Root::gCallPluginFunction = [](const String& path) { s_called->push_back(path); };
    QEN::LogCapture log;
    EXPECT_FALSE(Root::Get_QuitRequested());
    Root::Func_Quit();
    EXPECT_TRUE(Root::Get_QuitRequested());
    EXPECT_TRUE(Root::Plugins.empty());
    EXPECT_EQ(called, std::vector<String> { "Root.PluginTerminate" });
    Root::Plugins.push_back(Root::Plugin::Func__New());
    Root::Func_Quit();
    EXPECT_EQ(called.size(), 1u);
    EXPECT_EQ(Root::Plugins.size(), 1u);
    ASSERT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Info, "Quitting application."));
    Root::Plugins.clear();
    Root::gCallPluginFunction = nullptr;
}

// The suite's name ends in DeathTest, which makes gtest run it before the other suites. That
// matters here: after a quit in this process, Func_Quit would do nothing and the null entry would
// not be reached. The child exits with the list it was given, so the parent clears its own.
TEST(RunFunctionsDeathTest, QuitStopsAtANullPlugin)
{
    Root::Plugins.push_back(nullptr);
    EXPECT_EXIT(Root::Func_Quit(), testing::ExitedWithCode(1), "Fatal\\] Unexpected null pointer of");
    Root::Plugins.clear();
}

// While the main loop runs, a quit asked for inside a draw stops the plug-ins at the next idle pass, after the draw
// returned; outside the loop, where no idle pass comes, it acts at once. Run in children: a quit is for the process.
TEST(RunFunctionsDeathTest, AQuitInsideADrawWaitsForTheIdlePassWhileTheMainLoopRuns)
{
    // In this style the child starts the test program anew instead of going on from a fork, and
    // runs this test up to the statement in question.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool inLoop : { true, false }) {
        SCOPED_TRACE(inLoop ? "in the main loop" : "outside it");
        // The parent sees just the exit code and the error output, so the child counts its failed
        // checks and exits with that number. In the loop the quit stays pending while the draw
        // object lives, no plug-in is stopped, and RunPendingQuit then returns true and stops it.
        // Outside the loop the plug-in stops at once and RunPendingQuit finds nothing. The second
        // quit inside the draw must not raise the count above 1.
        EXPECT_EXIT(
            {
                Root::Plugins.push_back(Root::Plugin::Func__New());
                Root::Plugins.back()->Name = "OpenGL";
                static int s_terminated = 0;
                Root::gCallPluginFunction = [](const String&) { ++s_terminated; };
                Root::Log::SetQuitAtIdle(inLoop);
                int failures = 0;
                const auto check = [&failures](bool holds, const char* what) {
                    if (!holds) {
                        std::fprintf(stderr, "failed: %s\n", what);
                        ++failures;
                    }
                };
                {
                    const Root::QuitAfterDraw drawing;
                    Root::Func_Quit();
                    check(Root::Get_QuitRequested() == !inLoop, "quit at once only outside the loop");
                    check(s_terminated == (inLoop ? 0 : 1), "the plug-ins stop at once only outside the loop");
                    check(Root::Log::Get_QuitPending() == inLoop, "pending for the idle pass in the loop");
                    Root::Func_Quit();
                }
                check(Root::Log::RunPendingQuit() == inLoop, "the idle pass quits what waited");
                check(Root::Get_QuitRequested(), "quit after the idle pass");
                check(s_terminated == 1, "the plug-ins stopped once");
                check(Root::Plugins.empty(), "the plug-in list emptied");
                std::fprintf(stderr, "checked\n");
                std::_Exit(failures);
            },
            ::testing::ExitedWithCode(0), "checked");
    }
}

// No engine is set up here, and the delay stops at the assertion on gEngine before it could wait.
TEST(RunFunctionsDeathTest, DelayOutsideAScriptStops)
{
    EXPECT_EXIT(Root::Func_Delay(Root::Time()), testing::ExitedWithCode(1), "Fatal\\] Failed assertion: gEngine");
}

TEST(RunFunctions, PluginInitRunsBootSelfTestsOnlyForClientAndProcess)
{
    struct Case {
        Root::Enum_SystemLaunchMode mode;
        bool bootLine;
    };
    const Case cases[] = {
        { Root::Enum_SystemLaunchMode::E_Client, true },
        { Root::Enum_SystemLaunchMode::E_Server, false },
        { Root::Enum_SystemLaunchMode::E_Master, false },
        { Root::Enum_SystemLaunchMode::E_Slave, false },
        { Root::Enum_SystemLaunchMode::E_Process, true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.mode));
        Root::SystemInfo::LaunchMode = item.mode;
        // A new capture for each mode, so that a boot line logged for Client cannot count for
        // Server.
        QEN::LogCapture log;
        Root::Func_PluginInit();
        EXPECT_EQ(log.Contains(Enum_LogLevel::E_Verbose, "Running boot self-tests."), item.bootLine) << log.Text();
    }
    // Client is also the mode in which the next start-up test expects its boot functions to run.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
}

namespace {

// Record is a plain function without a place for test data, so it finds the test's vector here. It
// must be set before a boot function runs and is null outside the test.
std::vector<String>* s_ran = nullptr;

void Record(Root::Stream&, void*, void*)
{
    s_ran->push_back("ran");
}

} // namespace

TEST(RunFunctions, PluginInitKeepsOneCursorAndCallsEveryBootTestFunction)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    // Four members tell the choice apart: a boot function must be a function and have the
    // test_boot visibility. Boot1 and Boot2 meet both, Normal lacks the visibility and
    // BootProperty is a property, which makes two runs.
    QEN::gAPI->ReadPluginText(R"(<namespace Name="Tests">
        <class Name="Checks">
            <function Name="Boot1" Flags="static" Visibility="test_boot"/>
            <function Name="Normal" Flags="static"/>
            <property Name="BootProperty" Flags="static" Visibility="test_boot" Type="int"/>
            <function Name="Boot2" Flags="static" Visibility="test_boot"/>
        </class>
    </namespace>)");
    std::vector<String> ran;
    s_ran = &ran;
    for (const char* path :
        { "Tests.Checks.Boot1", "Tests.Checks.Normal", "Tests.Checks.BootProperty", "Tests.Checks.Boot2" })
        QEN::gAPI->Find(path)->ScripterCaller = &Record;

    // Start-up must cut three cursors down to one, and further below make one out of none.
    Root::Cursors.resize(3);
    Root::Func_PluginInit();
    EXPECT_EQ(Root::Cursors.size(), 1u);
    EXPECT_EQ(ran.size(), 2u);

    Root::Cursors.clear();
    // A server start still prepares the cursor but runs no boot functions, so the count stays at
    // 2.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    Root::Func_PluginInit();
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    EXPECT_EQ(Root::Cursors.size(), 1u);
    EXPECT_EQ(ran.size(), 2u);

    // The plug-in caller runs a function that exists and leaves a missing one unresolved.
    ran.clear();
    Root::CallFunctionByPath("Tests.Checks.Boot2");
    Root::CallFunctionByPath("Tests.Missing.PluginTerminate");
    EXPECT_EQ(ran.size(), 1u);
    s_ran = nullptr;
    QEN::gAPI.reset();
}
