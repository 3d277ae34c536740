// The GUI module's steps of Root.TestSerial, installed by the GUI registration: nested menu arrays read whole and
// by element, and a boolean set inside a label's font.
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/FakeBackend.h"

#include <gtest/gtest.h>

namespace {

class GUISerialSelfTest : public ::testing::Test {
protected:
    void SetUp() override { QENTest::RegisterRootAndGUI(); }
    void TearDown() override
    {
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SetSerialSelfTestSteps(Root::SerialSelfTestModule::GUI, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    Toolkit::Testing::FakeBackend backend;
    QEN::LogCapture m_log;
};

} // namespace

// The registration installs the steps; they take exactly their own step numbers, in order.
TEST_F(GUISerialSelfTest, RegistrationInstallsTheStepsAtTheirNumbers)
{
    std::unique_ptr<Root::SerialSelfTestSteps> steps
        = Root::detail::MakeModuleSerialSteps(Root::SerialSelfTestModule::GUI);
    ASSERT_TRUE(steps);
    for (int32_t step = 1; step <= 18; ++step) {
        SCOPED_TRACE(step);
        const bool own = step >= 10 && step != 15;
        // A step that is not the module's runs nothing and reports so; one that is runs and its checks hold.
        EXPECT_EQ(steps->RunStep(step), own);
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// The whole test on the Root and GUI tree: Root's steps, then the GUI's (the Game step is skipped).
TEST_F(GUISerialSelfTest, TheWholeTestPassesThroughItsNode)
{
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("Root.TestSerial");
    ASSERT_TRUE(node && node->ScripterCaller);
    Root::StreamMemory parameters;
    node->Func_Call(parameters, nullptr);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// A step whose objects were never made meets a null handle and stops with the typed null-pointer message.
TEST(GUISerialSelfTestDeathTest, AStepWithoutItsObjectsStopsAtTheNullHandle)
{
    QENTest::RegisterRootAndGUI();
    Toolkit::Testing::FakeBackend backend;
    std::unique_ptr<Root::SerialSelfTestSteps> steps
        = Root::detail::MakeModuleSerialSteps(Root::SerialSelfTestModule::GUI);
    ASSERT_TRUE(steps);
    EXPECT_EXIT(
        {
            steps->RunStep(11);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Engine \\[Fatal\\] Unexpected null pointer of type: GUI\\.Menubar");
}
