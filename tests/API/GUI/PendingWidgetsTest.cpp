// Widgets of destroyed controls wait for the next tick; the ones still waiting when the plug-in ends or the process
// exits go before the toolkit's connection table does.
#include "API/GUI/Button.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/GUITestTree.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Object.h"
#include "Toolkit/Widget.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PendingWidgetsFixture : public ::testing::Test {
protected:
    void SetUp() override { QENTest::RegisterRootAndGUI(); }
    void TearDown() override
    {
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
    }

    // A created button, destroyed: its widget, which has connections, waits in the queue.
    static void QueueAConnectedWidget()
    {
        QEN::StrongPtr<GUI::Button> button = GUI::Button::Func__New();
        button->Func_Create();
        ASSERT_NE(button->Handle, nullptr);
        ASSERT_NE(Toolkit::gui_object::find_connections(button->Handle), nullptr);
        button->Func_Destroy();
        ASSERT_EQ(GUI::PendingWidgetCount(), 1u);
    }

    Toolkit::Testing::FakeBackend backend;
};

TEST_F(PendingWidgetsFixture, EndingThePluginDeletesTheWaitingWidgets)
{
    QueueAConnectedWidget();
    GUI::Func_PluginTerminate();
    EXPECT_EQ(GUI::PendingWidgetCount(), 0u);
}

// The sanitizer reports a use after free at exit, which ends the child with another code.
TEST_F(PendingWidgetsFixture, AWidgetStillWaitingAtExitGoesBeforeTheToolkit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QueueAConnectedWidget();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
