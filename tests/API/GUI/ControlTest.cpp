// Controls over the recording toolkit back-end on the real descriptions: creation pushes the properties to the
// widget, destruction queues it, re-creation and re-parenting keep the tree's order, clones, copies, equality and
// the stored form.
#include "API/GUI/Control.h"
#include "API/GUI/Button.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Label.h"
#include "API/GUI/Spacer.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "TempFolder.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Sizer.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using GUI::Button;
using GUI::Container;
using GUI::Control;
using GUI::Label;
using GUI::Spacer;

// The Root and GUI trees registered as the start-up registers them, with the recording back-end under the widgets.
class ControlFixture : public ::testing::Test {
protected:
    // Nothing but the type registration happens here; the recording back-end is a member, so it
    // already exists when this runs and is still there when TearDown releases widgets.
    void SetUp() override { QENTest::RegisterRootAndGUI(); }
    void TearDown() override
    {
        // Destroyed controls only queue their widgets, so one tick has to empty the queue first,
        // while the tick function, the types and the API tree are still in place. The static state
        // and DPI are reset last, because they would otherwise carry over into the next test.
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // A created vertical container holding the given controls.
    QEN::StrongPtr<Container> CreatedColumn(std::initializer_list<QEN::StrongPtr<Control>> children)
    {
        // The children go in before the container is created, so the one Func_Create call builds
        // the whole subtree and the callers get children that already have widgets.
        QEN::StrongPtr<Container> column = Container::Func__New();
        column->ContainerStyle = Container::Enum_Style::E_Vertical;
        for (const QEN::StrongPtr<Control>& child : children)
            column->Func__Add_Children(child);
        column->Func_Create();
        return column;
    }

    // Answers the widgets in the sizer's own order, which the tests compare with the order of the
    // Children array. The control must have been created and its widget must be a container: the
    // cast is unchecked and a null Handle would be dereferenced.
    static std::vector<Toolkit::gui_widget*> SizerChildren(Control& control)
    {
        return static_cast<Toolkit::gui_container*>(control.Handle)->get_children();
    }

    // Being a fixture member, it is constructed before SetUp and destroyed after TearDown, so it
    // spans the whole life of the widgets.
    Toolkit::Testing::FakeBackend backend;
};

// Creating a plain Control is allowed but leaves Handle null, so code that works on controls in
// general has to expect a created control without a widget.
TEST_F(ControlFixture, NewControlsHaveTheirDefaultsAndAPlainControlGetsNoWidget)
{
    QEN::StrongPtr<Control> control = Control::Func__New();
    EXPECT_EQ(control->Weight, 1);
    EXPECT_TRUE(control->Visible && control->Enabled && control->RefreshChildren);
    EXPECT_EQ(control->CurrentTheme, Control::Enum_ControlTheme::E_System);
    EXPECT_EQ(control->BackgroundColor.Alpha, 0);
    control->Func_Create();
    EXPECT_EQ(control->Handle, nullptr);
    EXPECT_EQ(Label::Func__New()->Text, "Label");
    // With no border colours set, a new button resolves its theme to System, the same value that
    // CurrentTheme starts with.
    EXPECT_EQ(Button::Func__New()->Get_ConcreteTheme(), Control::Enum_ControlTheme::E_System);
    EXPECT_EQ(Root::NodeOf(control->GetType())->GetURI(), "GUI.Control");
    EXPECT_EQ(Root::NodeOf(Button::Func__New()->GetType())->GetURI(), "GUI.Button");
}

// Sizes and positions reach the widget in device pixels, truncated, and come back in logical units.
TEST_F(ControlFixture, GeometryIsScaledByTheDpiAndTruncated)
{
    struct Case {
        int32_t dpi;
        Root::Vector2 size;
        Root::Vector2 position;
        Toolkit::gui_size deviceSize;
        Toolkit::gui_point devicePosition;
    };
    // The factor is dpi / 96. At 144 it is 1.5, so 50.9 becomes 76.35 and is cut to 76. At 192 it
    // is 2, so 7.3 becomes 14.6 and is cut to 14, where rounding would give 15. The row at 96
    // shows that the fraction is cut even without scaling: 50.9 gives 50.
    const Case cases[] = {
        { 96, { 30, 50.9f }, { 10, 20 }, { 30, 50 }, { 10, 20 } },
        { 144, { 30, 50.9f }, { 10, 20 }, { 45, 76 }, { 15, 30 } },
        { 192, { 30.7f, 0 }, { 0, 7.3f }, { 61, 0 }, { 0, 14 } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.dpi);
        // Must be set before Func_Create, which is where the stored logical size and position are
        // turned into device pixels.
        Root::SystemInfo::Dpi = item.dpi;
        // A sizer: the recording back-end gives it a window, so it can be moved.
        QEN::StrongPtr<Container> button = Container::Func__New();
        button->Size = item.size;
        button->Position = item.position;
        button->Func_Create();
        ASSERT_NE(button->Handle, nullptr);
        EXPECT_EQ(button->Handle->get_requested_size().width, item.deviceSize.width);
        EXPECT_EQ(button->Handle->get_requested_size().height, item.deviceSize.height);
        EXPECT_EQ(button->Handle->get_outer_position().x, item.devicePosition.x);
        EXPECT_EQ(button->Handle->get_outer_position().y, item.devicePosition.y);
        EXPECT_TRUE(button->Cached);
        // The cache holds the logical size as it was given, fraction included: 50.9 stays 50.9
        // although the widget got 50 or 76.
        EXPECT_EQ(button->CachedSize, item.size);
        // Read back: device pixels to logical units.
        const Root::Vector2 position = button->Get_Position();
        // The getter starts from the truncated device position, so the fraction is lost: 7.3 at
        // 192 dpi went out as 14 and comes back as 14 * 96 / 192 = 7.
        EXPECT_FLOAT_EQ(position.X, item.devicePosition.x * 96.0f / item.dpi);
        EXPECT_FLOAT_EQ(position.Y, item.devicePosition.y * 96.0f / item.dpi);
        button->Func_Destroy();
    }
}

TEST_F(ControlFixture, AlignmentFlagsMapOneBitToOneWidgetBit)
{
    struct Case {
        uint32_t flags;
        uint8_t widget;
    };
    // Each single flag has its own widget bit, in a different order, so the value can't just be
    // cast. Combined flags are translated bit by bit: 1 | 128 gives 0x40 | 0x08 = 0x48, and no
    // flags give 0.
    const Case cases[] = { { 1, 0x40 }, { 2, 0x80 }, { 4, 0x10 }, { 8, 0x20 }, { 16, 0x02 }, { 32, 0x01 }, { 64, 0x04 },
        { 128, 0x08 }, { 1 | 128, 0x48 }, { 0, 0 } };
    QEN::StrongPtr<Label> label = Label::Func__New();
    label->Func_Create();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.flags);
        EXPECT_EQ(GUI::ControlAlignmentToVuka(Control::Enum_ControlAlignment(item.flags)), item.widget);
        label->Set_Alignment(Control::Enum_ControlAlignment(item.flags));
        EXPECT_EQ(label->Handle->get_alignment(), item.widget);
        // Spoils the stored field with all bits set. The getter can then answer the right flags
        // only by translating the widget's alignment back, not by returning the field.
        label->Alignment = Control::Enum_ControlAlignment(0xff);
        EXPECT_EQ(uint32_t(label->Get_Alignment()), item.flags);
    }
}

// A colour with alpha 0 is kept in the control but means "no colour" to the widget.
TEST_F(ControlFixture, AlphaZeroColoursAreStoredButNotGivenToTheWidget)
{
    QEN::StrongPtr<Label> label = Label::Func__New();
    // Full red with alpha 0, so a test of the colour channels instead of the alpha would wrongly
    // hand it to the widget.
    label->BackgroundColor = Root::Color(255, 0, 0, 0);
    label->Func_Create();
    EXPECT_EQ(label->Handle->get_style_flags() & Toolkit::gui_style_background_set, 0u);
    // The smallest alpha above 0 already counts as a colour, so the limit is exactly 0.
    label->Set_BackgroundColor(Root::Color(255, 0, 0, 1));
    EXPECT_NE(label->Handle->get_style_flags() & Toolkit::gui_style_background_set, 0u);
    EXPECT_EQ(label->Handle->get_background_color(), Toolkit::gui_color(255, 0, 0, 1));
    // Going back to alpha 0 has to clear the widget's flag, not merely skip the update, or the
    // widget would go on showing the previous red. The getter still answers the new value, with
    // its green of 9.
    label->Set_BackgroundColor(Root::Color(0, 9, 0, 0));
    EXPECT_EQ(label->Handle->get_style_flags() & Toolkit::gui_style_background_set, 0u);
    EXPECT_EQ(label->Get_BackgroundColor(), Root::Color(0, 9, 0, 0));
    label->Set_TextColor(Root::Color(1, 2, 3, 4));
    EXPECT_EQ(label->Get_TextColor(), Root::Color(1, 2, 3, 4));
    label->Set_TextColor(Root::Color(1, 2, 3, 0));
    EXPECT_EQ(label->Handle->get_style_flags() & Toolkit::gui_style_foreground_set, 0u);
}

// Destroying hides and disconnects the widget and leaves it to the tick; the control can be created again.
TEST_F(ControlFixture, DestroyQueuesTheWidgetForTheTickAndKeepsTheChildren)
{
    QEN::StrongPtr<Label> first = Label::Func__New();
    QEN::StrongPtr<Button> second = Button::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ first, second });
    ASSERT_NE(first->Handle, nullptr);
    EXPECT_EQ(SizerChildren(*column).size(), 2u);
    // Taken as a base value so that the check below counts just what this destruction adds.
    const size_t before = GUI::PendingWidgetCount();
    column->Func_Destroy();
    EXPECT_EQ(column->Handle, nullptr);
    EXPECT_EQ(first->Handle, nullptr);
    // Three widgets are queued: the container's and those of its two children. Destroying a
    // container therefore reaches down the subtree, although the children stay in the array and
    // keep their parent.
    EXPECT_EQ(GUI::PendingWidgetCount(), before + 3);
    ASSERT_EQ(column->Children.size(), 2u);
    EXPECT_EQ(column->Children[0], first);
    EXPECT_EQ(first->Parent.lock(), column);
    GUI::Func_Tick();
    // One tick empties the whole queue.
    EXPECT_EQ(GUI::PendingWidgetCount(), 0u);
    column->Func_Create();
    ASSERT_NE(second->Handle, nullptr);
    // Creating the container again gives the kept children new widgets, and the sizer has them in
    // the order of the array.
    EXPECT_EQ(SizerChildren(*column), (std::vector<Toolkit::gui_widget*> { first->Handle, second->Handle }));
}

// Creating a created control replaces its widget in place instead of leaving a second one connected.
TEST_F(ControlFixture, CreatingAgainReplacesTheWidgetInPlace)
{
    QEN::StrongPtr<Label> first = Label::Func__New();
    QEN::StrongPtr<Label> second = Label::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ first, second });
    Toolkit::gui_widget* old = first->Handle;
    // The first of two children is used on purpose: a replacement that simply appended the new
    // widget would put it behind the second one and fail the order check below.
    first->Func_Create();
    EXPECT_NE(first->Handle, old);
    EXPECT_EQ(column->Children.size(), 2u);
    EXPECT_EQ(SizerChildren(*column), (std::vector<Toolkit::gui_widget*> { first->Handle, second->Handle }));
    QEN::StrongPtr<Label> alone = Label::Func__New();
    alone->Func_Create();
    old = alone->Handle;
    // Without a parent there is no position to keep, but the control still ends up with a new
    // widget. Func_Recreate differs here: it leaves a control without a parent with none.
    alone->Func_Create();
    EXPECT_NE(alone->Handle, nullptr);
    EXPECT_NE(alone->Handle, old);
}

TEST_F(ControlFixture, RecreateRebuildsTheControlAndItsLaterSiblingsInOrder)
{
    QEN::StrongPtr<Label> a = Label::Func__New();
    QEN::StrongPtr<Label> b = Label::Func__New();
    QEN::StrongPtr<Label> c = Label::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ a, b, c });
    // The old pointers are kept only for comparison; after the rebuild the widget of b must not be
    // used through them.
    Toolkit::gui_widget* widgetA = a->Handle;
    Toolkit::gui_widget* widgetB = b->Handle;
    b->Func_Recreate();
    // Siblings in front of the rebuilt control keep their widgets, so the work begins at b and not
    // at the start of the container.
    EXPECT_EQ(a->Handle, widgetA);
    EXPECT_NE(b->Handle, widgetB);
    EXPECT_EQ(column->Children, (QEN::Array<QEN::StrongPtr<Control>> { a, b, c }));
    // The handles are read afresh here, so this ties the sizer's order to the array's order,
    // whichever widgets were replaced.
    EXPECT_EQ(SizerChildren(*column), (std::vector<Toolkit::gui_widget*> { a->Handle, b->Handle, c->Handle }));
    // Without a parent the control is only destroyed; its owner creates it again.
    QEN::StrongPtr<Label> alone = Label::Func__New();
    alone->Func_Create();
    alone->Func_Recreate();
    EXPECT_EQ(alone->Handle, nullptr);
}

TEST_F(ControlFixture, ChangeParentInsertsAtTheIndexOrAppends)
{
    QEN::StrongPtr<Label> x = Label::Func__New();
    QEN::StrongPtr<Label> a = Label::Func__New();
    QEN::StrongPtr<Label> b = Label::Func__New();
    QEN::StrongPtr<Container> from = CreatedColumn({ x });
    QEN::StrongPtr<Container> to = CreatedColumn({ a, b });
    // Moving between two created containers updates both arrays and the new sizer, where the
    // widget has to stand in front of those already there.
    x->Func_ChangeParent(to, 0);
    EXPECT_TRUE(from->Children.empty());
    EXPECT_EQ(to->Children, (QEN::Array<QEN::StrongPtr<Control>> { x, a, b }));
    EXPECT_EQ(SizerChildren(*to), (std::vector<Toolkit::gui_widget*> { x->Handle, a->Handle, b->Handle }));
    // The index counts the new parent's children as they are, the moving control among them.
    x->Func_ChangeParent(to, 1);
    // Index 1 names the place in front of a, counted with x still at 0. Once x is taken out that
    // place is 0, so the order stays as it was.
    EXPECT_EQ(to->Children, (QEN::Array<QEN::StrongPtr<Control>> { x, a, b }));
    // Index 2 names the place in front of b. With x removed it moves down to 1, and x lands
    // between a and b.
    x->Func_ChangeParent(to, 2);
    EXPECT_EQ(to->Children, (QEN::Array<QEN::StrongPtr<Control>> { a, x, b }));
    // The container is empty at this point, so 7 lies past its end; the control is appended.
    x->Func_ChangeParent(from, 7);
    EXPECT_EQ(from->Children, (QEN::Array<QEN::StrongPtr<Control>> { x }));
    // Without a parent the removal is skipped and the control is inserted.
    QEN::StrongPtr<Label> orphan = Label::Func__New();
    orphan->Func_ChangeParent(to, 0);
    EXPECT_EQ(to->Children.front(), orphan);
}

TEST_F(ControlFixture, ThemeChangesRecreateTheWidgetOwnerDrawnOrNative)
{
    QEN::StrongPtr<Button> button = Button::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ button });
    Toolkit::gui_widget* native = button->Handle;
    // The top style bit tells the two kinds apart in this test: clear on a native widget, set on
    // an owner-drawn one.
    EXPECT_EQ(native->get_style_flags() & 0x80000000u, 0u);
    // One visible border colour is enough to turn the resolved theme from System to Custom. The
    // widget is replaced on the way, so from here on it has to be read through the button again
    // and not through the saved pointer.
    button->Set_BorderDarkColor(Root::Color(10, 20, 30, 255));
    EXPECT_EQ(button->CurrentTheme, Control::Enum_ControlTheme::E_Custom);
    ASSERT_NE(button->Handle, native);
    EXPECT_NE(button->Handle->get_style_flags() & 0x80000000u, 0u);
    EXPECT_EQ(Toolkit::gui_style_color(button->Handle->get_style(), "dark-border-color", {}),
        Toolkit::gui_color(10, 20, 30, 255));
    // Alpha 0 takes the colour away again, the resolved theme falls back to System and the widget
    // is native once more.
    button->Set_BorderDarkColor(Root::Color(10, 20, 30, 0));
    EXPECT_EQ(button->CurrentTheme, Control::Enum_ControlTheme::E_System);
    EXPECT_EQ(button->Handle->get_style_flags() & 0x80000000u, 0u);
    // An explicit System theme ignores the colours; the same theme again only repaints.
    button->Set_Theme(Control::Enum_ControlTheme::E_System);
    Toolkit::gui_widget* kept = button->Handle;
    // This colour is visible and would have switched the theme above. With Theme set explicitly it
    // no longer has a say, so the widget stays the same.
    button->Set_BorderLightColor(Root::Color(1, 1, 1, 255));
    EXPECT_EQ(button->Handle, kept);
    // A spacer stays native whatever its theme.
    QEN::StrongPtr<Spacer> spacer = Spacer::Func__New();
    spacer->Func_Create();
    kept = spacer->Handle;
    spacer->Set_Theme(Control::Enum_ControlTheme::E_Custom);
    EXPECT_EQ(spacer->Handle, kept);
}

namespace {

// A class whose own concrete theme answers Default, which no theme setter may take.
class DefaultThemedControl : public GUI::Control {
    QEN_OBJECT(DefaultThemedControl)

public:
    // Control's setters ask this method for the theme to apply. Default stands for "not resolved
    // yet" and is no valid answer, so this override forces the check in Set_Theme to fail.
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_Default; }

protected:
    DefaultThemedControl() = default;
};

} // namespace

// Outside a script the failed check is a logged Error and the run goes on; the control keeps its concrete theme.
TEST_F(ControlFixture, AConcreteThemeOfDefaultIsAnErrorNotAStop)
{
    // The class declares no Func__New of its own, and the inherited one belongs to Control, so the
    // object is built here and its two initialising steps are called by hand, in this order.
    QEN::StrongPtr<DefaultThemedControl> control = QEN::NewPtr<DefaultThemedControl>();
    control->Constructor();
    control->PostInit();
    const Control::Enum_ControlTheme before = control->CurrentTheme;
    // Starts after the control is built, so the captured text comes from Set_Theme alone.
    QEN::LogCapture capture;
    control->Set_Theme(Control::Enum_ControlTheme::E_Custom);
    EXPECT_TRUE(
        capture.Contains(Root::Enum_LogLevel::E_Error, "Failed assertion: newTheme != Enum_ControlTheme::E_Default"))
        << capture.Text();
    EXPECT_FALSE(
        capture.Contains(Root::Enum_LogLevel::E_Fatal, "Failed assertion: newTheme != Enum_ControlTheme::E_Default"));
    // The requested theme is stored although the check fails; only the resolved theme is left as
    // it was. The two fields can therefore differ after such an error.
    EXPECT_EQ(control->CurrentTheme, before);
    EXPECT_EQ(control->Theme, Control::Enum_ControlTheme::E_Custom);
}

TEST_F(ControlFixture, ContainerStyleAndColumnsGoToTheSizer)
{
    QEN::StrongPtr<Container> container = Container::Func__New();
    EXPECT_EQ(container->ContainerStyle, Container::Enum_Style::E_Fixed);
    EXPECT_EQ(container->ColumnCount, 0);
    container->Func_Create();
    // The stored count is still 0 before creation, while the getter answers 1 once there is a
    // widget, because it then asks the sizer.
    EXPECT_EQ(container->Get_ColumnCount(), 1);
    EXPECT_EQ(container->Handle->get_style_flags() & 0x1f, 1u);
    Toolkit::gui_widget* kept = container->Handle;
    container->Set_ContainerStyle(Container::Enum_Style::E_Vertical);
    // A new style is applied to the existing sizer. Unlike a theme change it doesn't replace the
    // widget, so pointers to it stay valid.
    EXPECT_EQ(container->Handle, kept);
    EXPECT_EQ(container->Handle->get_style_flags() & 0x1f, 2u);
    // Changes the sizer behind the control's back. The getter must then work out the style from
    // the widget's bits, 16 | 4 for a flex grid, instead of answering the stored Vertical.
    container->Handle->set_style_flags(16 | 4);
    EXPECT_EQ(container->Get_ContainerStyle(), Container::Enum_Style::E_FlexGrid);
    container->Set_ColumnCount(3);
    EXPECT_EQ(static_cast<Toolkit::gui_sizer*>(container->Handle)->get_column_count(), 3);
    // A frozen spacer is an empty fixed sizer; unfrozen and created again, a spacer.
    QEN::StrongPtr<Spacer> spacer = Spacer::Func__New();
    // Frozen is looked at when the widget is created, so it has to be set before Func_Create; the
    // kind of widget changes only by destroying and creating again, as done below.
    spacer->Frozen = true;
    spacer->Func_Create();
    EXPECT_EQ(spacer->Handle->get_kind(), Toolkit::gui_kind_sizer);
    spacer->Func_Destroy();
    spacer->Frozen = false;
    spacer->Func_Create();
    EXPECT_EQ(spacer->Handle->get_kind(), Toolkit::gui_kind_spacer);
}

TEST_F(ControlFixture, SizeToZeroAddsTheExpandBitsAndBackRemovesThem)
{
    QEN::StrongPtr<Label> label = Label::Func__New();
    // No widget exists in this test: the size setter works on the stored alignment, with bit 1 for
    // a width of 0 and bit 2 for a height of 0.
    label->Set_Size(Root::Vector2(20, 30));
    EXPECT_EQ(uint32_t(label->Alignment), 0u);
    label->Set_Size(Root::Vector2(0, 30));
    EXPECT_EQ(uint32_t(label->Alignment), 1u);
    label->Set_Size(Root::Vector2(0, 0));
    EXPECT_EQ(uint32_t(label->Alignment), 3u);
    // The step from (0,0) to (5,0) clears just the width's bit: 3 becomes 2, and the height goes
    // on expanding.
    label->Set_Size(Root::Vector2(5, 0));
    EXPECT_EQ(uint32_t(label->Alignment), 2u);
    EXPECT_EQ(label->CachedSize, Root::Vector2(5, 0));
}

TEST_F(ControlFixture, ClonesHaveNoWidgetNoParentAndClonedChildren)
{
    QEN::StrongPtr<Label> a = Label::Func__New();
    a->Name = "a";
    // The indices 4 here and 9 on the container differ from the default, so the zeros found in the
    // clones show that the index is reset and not copied.
    a->Index = 4;
    QEN::StrongPtr<Button> b = Button::Func__New();
    b->Text = "Go";
    b->evt_Clicked = Root::Script::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ a, b });
    column->Index = 9;
    // The source has been created by now and its children have widgets, so the null Handle and
    // cleared Cached flag below show that the clone starts unbuilt whatever the state of its
    // source.
    QEN::StrongPtr<Container> clone = QEN::StaticCast<Container>(column->AbstractClone());
    EXPECT_EQ(clone->Handle, nullptr);
    EXPECT_FALSE(clone->Cached);
    EXPECT_EQ(clone->Index, 0);
    EXPECT_EQ(clone->CloneSource.lock(), column);
    EXPECT_EQ(clone->ContainerStyle, Container::Enum_Style::E_Vertical);
    ASSERT_EQ(clone->Children.size(), 2u);
    EXPECT_NE(clone->Children[0], a);
    EXPECT_EQ(clone->Children[0]->Name, "a");
    EXPECT_EQ(clone->Children[0]->Index, 0);
    // The link points at the cloned container, not at the source's; otherwise walks up from a
    // cloned child would end in the wrong tree.
    EXPECT_EQ(clone->Children[0]->Parent.lock(), clone);
    auto clonedButton = QEN::StaticCast<Button>(clone->Children[1]);
    EXPECT_EQ(clonedButton->Text, "Go");
    // The engine's clone step copies the event scripts, so a clone never shares them with its source.
    ASSERT_NE(clonedButton->evt_Clicked, nullptr);
    EXPECT_NE(clonedButton->evt_Clicked, b->evt_Clicked);
    // The source keeps its widgets.
    EXPECT_NE(a->Handle, nullptr);
}

TEST_F(ControlFixture, EqualityComparesTheFieldsButNotParentAndEvents)
{
    QEN::StrongPtr<Label> a = Label::Func__New();
    QEN::StrongPtr<Label> b = Label::Func__New();
    EXPECT_TRUE(*a == *b);
    b->evt_Clicked = Root::Script::Func__New();
    // Only the field is set, without the tree operations, so the Children array of a stays empty
    // and the comparison below sees no difference but the parent and the event.
    b->Parent = a;
    EXPECT_TRUE(*a == *b);
    struct Case {
        const char* what;
        void (*change)(Label&);
    };
    // Each entry changes one field, so a failure names the field that the comparison passed over.
    // The override flag counts too, even when the theme itself is the same.
    const Case cases[] = {
        { "Text", [](Label& l) { l.Text = "x"; } },
        { "Index", [](Label& l) { l.Index = 1; } },
        { "Weight", [](Label& l) { l.Weight = 2; } },
        { "Theme override", [](Label& l) { l.m__Override_Theme = true; } },
        { "EditorData", [](Label& l) { l.EditorData.Selected = true; } },
        { "Children", [](Label& l) { l.Children.push_back(Label::Func__New()); } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // A new label for each case keeps the changes from adding up; with a shared one the first
        // difference would hide the rest.
        QEN::StrongPtr<Label> changed = Label::Func__New();
        item.change(*changed);
        EXPECT_TRUE(*a != *changed);
    }
    // Children equal element by element by their type's equality.
    QEN::StrongPtr<Label> withChild = Label::Func__New();
    // Two different child objects with the same fields count as equal, so the comparison follows
    // the pointers rather than comparing them.
    withChild->Children.push_back(Label::Func__New());
    QEN::StrongPtr<Label> withOther = Label::Func__New();
    withOther->Children.push_back(Label::Func__New());
    EXPECT_TRUE(*withChild == *withOther);
    // A child of another class makes the parents unequal.
    withOther->Children[0] = Button::Func__New();
    EXPECT_FALSE(*withChild == *withOther);
}

// The copy shares handles and names the source's parent, but never takes over the source's widget.
TEST_F(ControlFixture, CopyConstructionSharesHandlesButNotTheWidget)
{
    // A small subclass that gives NewPtr a constructor taking a Button and passes it on to
    // Button's copy constructor, which is what this test is about.
    struct Probe : Button {
        static QEN::StrongPtr<Button> Copy(const Button& source) { return QEN::NewPtr<Probe>(source); }
        explicit Probe(const Button& source)
            : Button(source)
        {
        }
    };
    QEN::StrongPtr<Button> source = Button::Func__New();
    source->Text = "t";
    source->evt_KeyPressed = Root::Script::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ source });
    QEN::StrongPtr<Button> copy = Probe::Copy(*source);
    EXPECT_EQ(copy->Handle, nullptr);
    EXPECT_EQ(copy->Text, "t");
    // The very same script object, where AbstractClone makes a new one: changing the script's code
    // through a copy changes it for the source as well.
    EXPECT_EQ(copy->evt_KeyPressed, source->evt_KeyPressed);
    EXPECT_EQ(copy->Parent.lock(), column);
    // Destroys the copy while the source is still in use. The source must keep its widget, still
    // connected to the sizer, or the copy has released something it doesn't own.
    copy = nullptr;
    EXPECT_NE(source->Handle, nullptr);
    EXPECT_TRUE(source->Handle->get_parent() != nullptr);
}

TEST_F(ControlFixture, TreeOperationsReportBadInputAtErrorAndChangeNothing)
{
    QEN::LogCapture capture;
    QEN::StrongPtr<Container> parent = Container::Func__New();
    QEN::StrongPtr<Label> a = Label::Func__New();
    QEN::StrongPtr<Label> b = Label::Func__New();
    parent->Func__Add_Children(a);
    parent->Func__Add_Children(nullptr);
    parent->Func__RemoveAt_Children(1);
    // An index past the end is reported, but the control is then appended. So b lands at 1, and
    // the message of the GetAt call after it speaks of size 2, not 1.
    parent->Func__InsertAt_Children(3, b);
    EXPECT_EQ(parent->Func__GetAt_Children(5), nullptr);
    EXPECT_EQ(parent->Children, (QEN::Array<QEN::StrongPtr<Control>> { a, b }));
    const std::vector<String> expected
        = { "Cannot add a null control as a child.", "Invalid 'GUI.Control' array remove index: 1, size: 1",
              "Invalid 'GUI.Control' array insert index: 3, size: 1", "Invalid 'GUI.Control' array index: 5, size: 2" };
    // Stops the test when the number of messages differs, since the loop below indexes both lists
    // with the same counter.
    ASSERT_EQ(capture.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.Entries()[i].message, expected[i]);
        EXPECT_EQ(capture.Entries()[i].level, Root::Enum_LogLevel::E_Error);
    }
}

TEST_F(ControlFixture, TreeWalksFindNeighboursAndDescendants)
{
    QEN::StrongPtr<Container> root = Container::Func__New();
    QEN::StrongPtr<Container> inner = Container::Func__New();
    QEN::StrongPtr<Label> deep = Label::Func__New();
    QEN::StrongPtr<Label> later = Label::Func__New();
    deep->Name = "x";
    later->Name = "x";
    deep->Index = 3;
    inner->Func__Add_Children(deep);
    // The finished tree is root { inner { deep }, null, later }, with the same name on deep and
    // later so that the order of the search decides which one is found.
    root->Func__Add_Children(inner);
    root->Func__Add_Children(later);
    // A script may put a null element in the array: the walks pass over it.
    root->Func__InsertAt_Children(1, nullptr);
    // The search goes down into a child before it moves to the next sibling, so deep comes before
    // later. A null type and an empty name each match anything, and the depth of -1 sets no limit.
    EXPECT_EQ(root->Func_Find(nullptr, "x", -1), deep);
    // The search starts with the children: the root would match an empty name too, but isn't a
    // candidate.
    EXPECT_EQ(root->Func_Find(nullptr, "", -1), inner);
    // Depth 0 stays with the direct children. The label deep is one level further down, so later
    // is the first match by type.
    EXPECT_EQ(root->Func_Find(Root::NodeOf(Label::sType), "", 0), later);
    EXPECT_EQ(root->Func_Find(Root::NodeOf(Button::sType), "", -1), nullptr);
    // Parents come before their own children, and the null element is left out.
    EXPECT_EQ(root->Func_GetAllChildren(), (QEN::Array<QEN::StrongPtr<Control>> { inner, deep, later }));
    // The neighbour is the array element right beside the control. Here that is the null between
    // inner and later, and it is answered as it is, not skipped to reach the next real control.
    EXPECT_EQ(inner->Get_Next(), nullptr);
    EXPECT_EQ(later->Get_Previous(), nullptr);
    EXPECT_EQ(later->Get_Next(), nullptr);
    EXPECT_EQ(inner->Get_Previous(), nullptr);
    // A disabled parent disables what is added to it, down the subtree.
    QEN::StrongPtr<Container> off = Container::Func__New();
    // Disabled before anything is added, so it is the adding that has to carry the state down,
    // through root and inner, to deep.
    off->Set_Enabled(false);
    off->Func__Add_Children(root);
    EXPECT_FALSE(deep->Enabled);
    // Re-creating or cloning with the null element does not stop.
    QEN::StrongPtr<Control> clone = QEN::StaticCast<Control>(root->AbstractClone());
    // Three elements in the source, two in the clone: the null one is dropped, so the indices of a
    // clone's children can differ from the source's.
    EXPECT_EQ(clone->Children.size(), 2u);
}

// The stored form: a new control writes only what differs from the defaults; what is read goes through setters.
TEST_F(ControlFixture, StoredFormRoundTripsThroughXML)
{
    // Serialize works in both directions; the object passed to it decides. Here a writer collects
    // the fields, further down a reader fills them in through the same method.
    auto write = [](Control& control) {
        QEN::SerialXMLWrite writer;
        control.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    };
    QEN::StrongPtr<Button> plain = Button::Func__New();
    const String empty = write(*plain);
    // The keys are searched as plain substrings, so "Event_" covers any stored name that contains
    // it.
    for (const char* key : { "Text", "BorderLightColor", "Visible", "Weight", "Event_", "Children" })
        EXPECT_EQ(empty.find(key), String::npos) << key << " in " << empty;

    QEN::StrongPtr<Container> column = Container::Func__New();
    column->ContainerStyle = Container::Enum_Style::E_Grid;
    column->Margin = 3;
    QEN::StrongPtr<Button> button = Button::Func__New();
    button->Text = "Press <&>";
    button->Alignment = Control::Enum_ControlAlignment(1 | 128);
    button->Weight = 4;
    button->Theme = Control::Enum_ControlTheme::E_Custom;
    button->m__Override_Theme = true;
    button->evt_Clicked = Root::Script::Func__New();
    button->evt_Clicked->Code = "print(1)";
    // This event does have a script, so its absence from the text, and the null after reading,
    // show that it is left out on purpose and not for being empty.
    button->evt_EditorMousePressed = Root::Script::Func__New();
    column->Func__Add_Children(button);
    column->Func__Add_Children(Label::Func__New());
    const String xml = write(*column);
    EXPECT_EQ(xml.find("EditorMousePressed"), String::npos);

    // An independent reader: xmllint checks the text is well-formed and finds the values.
    const QENTest::TempFolder folder;
    const String path = folder.File("control-stored.xml");
    {
        // The inner block closes the stream, which writes out its buffer before xmllint opens the
        // file.
        std::ofstream file(path);
        file << xml;
    }
    // Error output is mixed into the answer, so a complaint from xmllint, or a shell message that
    // it isn't installed, makes the first check below fail instead of passing as empty output.
    auto lint = [&](const String& arguments) {
        String command = "xmllint " + arguments + " " + path + " 2>&1";
        String output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
        }
        return output;
    };
    EXPECT_EQ(lint("--noout"), "");
    // The text was escaped when written; the XPath string function answers it decoded. The line
    // feed at the end comes from xmllint.
    EXPECT_EQ(lint("--xpath 'string(//GUI.Button/@Text)'"), "Press <&>\n") << xml;
    // Flags are stored by name, separated by commas: 1 | 128 becomes ExpandH and Bottom, and the
    // reader turns them back into 129.
    EXPECT_EQ(lint("--xpath 'string(//GUI.Button/@Alignment)'"), "ExpandH,Bottom\n");
    EXPECT_EQ(lint("--xpath 'count(//Children/*)'"), "2\n");

    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    // Everything after this depends on a parsed document, so a parse error ends the test here with
    // its message.
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    QEN::StrongPtr<Container> read = Container::Func__New();
    read->Serialize(&reader);
    EXPECT_EQ(read->ContainerStyle, Container::Enum_Style::E_Grid);
    EXPECT_EQ(read->Margin, 3);
    ASSERT_EQ(read->Children.size(), 2u);
    // The class of a child comes from the stored form; the test creates only the outer container
    // itself. The cast is unchecked, so the next line confirms the class before the button's
    // fields are used.
    auto readButton = QEN::StaticCast<Button>(read->Children[0]);
    ASSERT_EQ(Root::NodeOf(readButton->GetType())->GetURI(), "GUI.Button");
    EXPECT_EQ(readButton->Text, "Press <&>");
    EXPECT_EQ(uint32_t(readButton->Alignment), 129u);
    EXPECT_EQ(readButton->Weight, 4);
    EXPECT_TRUE(readButton->m__Override_Theme);
    EXPECT_EQ(readButton->Theme, Control::Enum_ControlTheme::E_Custom);
    // The written button had only its Theme field assigned, so the matching resolved theme has to
    // be worked out while reading.
    EXPECT_EQ(readButton->CurrentTheme, Control::Enum_ControlTheme::E_Custom);
    ASSERT_NE(readButton->evt_Clicked, nullptr);
    EXPECT_EQ(readButton->evt_Clicked->Code, "print(1)");
    EXPECT_EQ(readButton->evt_EditorMousePressed, nullptr);
    EXPECT_EQ(Root::NodeOf(read->Children[1]->GetType())->GetURI(), "GUI.Label");
}

// The same trees with the script engine: controls built, read and misused from Lua.
class ControlLuaFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base must run first: it registers the API tree whose root is handed to the engine
        // below. The global pointer is set before the types are registered with the engine.
        ControlFixture::SetUp();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The engine goes before the base's part, so controls held by the
        // Lua state are released while the tick can still clear their widgets and the types they
        // need still exist.
        QEN::gEngine = nullptr;
        m_engine.reset();
        ControlFixture::TearDown();
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked and relies on scripter 3 being the Lua one.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

TEST_F(ControlLuaFixture, ScriptsBuildReadAndMisuseControls)
{
    // Each case starts from a container with a button and a label.
    const String build = "local column = GUI.Container() column.ContainerStyle = 1 "
                         "local button = GUI.Button() button.Name = 'b' button.Text = 'Go' "
                         "button.Size = Root.Vector2(30, 40) local label = GUI.Label() label.Name = 'l' "
                         "column:_Add_Children(button) column:_Add_Children(label) ";
    struct Case {
        const char* chunk;
        const char* result;
    };
    // The results are compared as text. A bool property comes back as 1 or 0, while a comparison
    // made in Lua gives true; floats keep their ".0". The argument counts in the error texts leave
    // out the control before the colon.
    const Case cases[] = {
        { "return #column.Children", "2" },
        // The elements are pushed as controls, whatever their class.
        { "return column.Children[1].Name .. column.Children[2].Name", "bl" },
        { "return label.Text", "Label" },
        { "return button.Text", "Go" },
        { "column:Create() return column.ContainerStyle .. ' ' .. column:_Size_Children()", "1 2" },
        { "return button.Size.X .. ',' .. button.Size.Y", "30.0,40.0" },
        { "return button.Visible", "1" },
        { "button.Visible = false return button.Visible", "0" },
        { "return button.Parent == column", "true" },
        { "return #column:GetAllChildren()", "2" },
        { "return button.Next == label", "true" },
        { "return column.ContainerStyle", "1" },
        { "button:ChangeParent(column)",
            "test:1: Function 'GUI::Control::ChangeParent' expected 2 argument(s), but 1 was provided. "
            "(GUI.Control.ChangeParent(Parent: GUI.Control, Index: int))" },
        { "column:Find()",
            "test:1: Function 'GUI::Control::Find' expected 2 to 3 arguments, but 0 was provided. "
            "(GUI.Control.Find(Type: Root.APINode, Name: String, Depth: int = -1))" },
        { "column:GetAbsolutePosition(1, 2, 3)",
            "test:1: Function 'GUI::Control::GetAbsolutePosition' expected 0 to 2 arguments, but 3 was provided. "
            "(GUI.Control.GetAbsolutePosition(RelativeTo: GUI.Control = null, Flag: bool = false))" },
        // The glue refuses a nil element before the control sees it.
        { "column:_Add_Children(nil)", "test:1: Value of type 'GUI.Control' expected; found: nil" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        // The preamble is put in front of each chunk, so no case sees what another one changed. It
        // contains no line break, which is why all the errors are reported for test:1.
        EXPECT_EQ(Eval(build + item.chunk), item.result);
    }
}

TEST_F(ControlFixture, ALabelPlacedByItsAlignmentIsRebuiltForANewText)
{
    struct Case {
        uint32_t alignment;
        bool rebuilt;
    };
    // With 0, 16 or 64 the widget can take the new text as it is; with 4, 8, 32 or 128 it has to
    // be replaced.
    const Case cases[]
        = { { 0, false }, { 16, false }, { 64, false }, { 4, true }, { 8, true }, { 32, true }, { 128, true } };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.alignment);
        QEN::StrongPtr<Label> label = Label::Func__New();
        // Set before the column is created, so the widget is built with this alignment from the
        // start.
        label->Alignment = Control::Enum_ControlAlignment(item.alignment);
        QEN::StrongPtr<Container> column = CreatedColumn({ label });
        Toolkit::gui_widget* before = label->Handle;
        // "Label" is the default text, so nothing changes and even the alignments that call for a
        // rebuild keep their widget.
        label->Set_Text("Label");
        EXPECT_EQ(label->Handle, before);
        label->Set_Text("Other");
        EXPECT_EQ(label->Handle != before, item.rebuilt);
        EXPECT_EQ(label->Text, "Other");
    }
}

TEST_F(ControlFixture, ChildrenWaitForTheirWidgetsWhileRefreshIsOff)
{
    QEN::StrongPtr<Container> column = CreatedColumn({});
    // The container itself has a widget by now, so a child added to it would normally get one at
    // once; only this switch holds it back.
    column->Set_RefreshChildren(false);
    QEN::StrongPtr<Label> label = Label::Func__New();
    column->Func__Add_Children(label);
    EXPECT_EQ(label->Handle, nullptr);
    // An added child takes over the container's switch, so its own later children would wait as
    // well. Turning the switch on again reaches the child too and creates the missing widget.
    EXPECT_FALSE(label->RefreshChildren);
    column->Set_RefreshChildren(true);
    ASSERT_NE(label->Handle, nullptr);
    EXPECT_TRUE(label->RefreshChildren);
    EXPECT_EQ(SizerChildren(*column), (std::vector<Toolkit::gui_widget*> { label->Handle }));
    // DestroyChildren keeps the same children in the same order, without widgets.
    column->Func_DestroyChildren();
    // Only the children lose their widgets. The container keeps its own, which the last check
    // needs in order to ask the sizer.
    EXPECT_EQ(label->Handle, nullptr);
    EXPECT_EQ(column->Children, (QEN::Array<QEN::StrongPtr<Control>> { label }));
    EXPECT_TRUE(SizerChildren(*column).empty());
}

// A frozen container that lays its children out shows 4 more units of border than it stores.
TEST_F(ControlFixture, AFrozenLayingOutContainerShowsAWiderBorder)
{
    QEN::StrongPtr<Container> column = Container::Func__New();
    column->ContainerStyle = Container::Enum_Style::E_Vertical;
    column->Frozen = true;
    column->Border = 3;
    column->Func_Create();
    // 3 stored plus 4 makes 7 on the widget. Get_Border has to answer the stored 3, or reading and
    // writing the border back would widen it by 4 each time; Get_EditorBorder answers what is
    // shown.
    EXPECT_EQ(column->Handle->get_border(), 7);
    EXPECT_EQ(column->Get_Border(), 3);
    EXPECT_EQ(column->Get_EditorBorder(), 7);
    // A fixed container doesn't lay out its children, so the extra 4 units go away with the change
    // of style, although the container is still frozen.
    column->Set_ContainerStyle(Container::Enum_Style::E_Fixed);
    EXPECT_EQ(column->Handle->get_border(), 3);
    EXPECT_EQ(column->Get_Border(), 3);
}

// A child swapped out of the array without the tree operations takes its widget out of the sizer when it goes.
TEST_F(ControlFixture, AReplacedChildLeavesNoWidgetInTheSizer)
{
    QEN::StrongPtr<Label> first = Label::Func__New();
    QEN::StrongPtr<Container> column = CreatedColumn({ first });
    // Swaps the array element only: the new label gets no widget, so the sizer should end up empty
    // rather than with one entry.
    column->Func__SetAt_Children(0, Label::Func__New());
    // Gives up the last reference to the old label. Its destruction has to disconnect the widget
    // from the sizer, and the tick then releases it.
    first = nullptr;
    GUI::Func_Tick();
    EXPECT_TRUE(SizerChildren(*column).empty());
}
