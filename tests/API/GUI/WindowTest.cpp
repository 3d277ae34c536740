// Windows, window resources, the GUI configuration and the plug-in hooks over the recording toolkit back-end on the
// real descriptions: style flags, branding, content, GUI.Windows, the window events, the instance walk, placement,
// validation, start and done, and the log's message boxes through the dialog test mode.
#include "API/GUI/Window.h"
#include "API/GUI/Button.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/Label.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/Popup.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/RootModule.h"
#include "API/Root/log/Log.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/FakeBackend.h"
#include "Toolkit/Image.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using GUI::Container;
using GUI::Control;
using GUI::Label;
using GUI::Window;
using GUI::WindowResource;
using Root::Enum_LogLevel;

namespace {

// A file that cannot be opened reads as an empty string, because inserting from the failed stream
// adds nothing. The message box tests count on this: they remove the record first, so an empty
// result means that no box was recorded.
String ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts the runs of CountCall. It lives at file scope because the handler is a plain function
// pointer and cannot capture a test's locals; SetUp sets it back to zero.
int g_calls = 0;
// When set, CountCall asks for the event to be cancelled, as a script does through the system's
// cancel flag.
bool g_cancel = false;

// Reached through a cast function pointer, so the compiler does not check this parameter list
// against the event. It has to match what the window events pass: an instance and the control.
// Events with further arguments, such as Clicked, need a handler of their own.
void CountCall(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>)
{
    ++g_calls;
    if (g_cancel)
        Root::SystemInfo::CancelEvent = true;
}

// Makes a script that runs CountCall instead of script code: the language marks it as internal and
// the function pointer takes the place of the text. Tests can therefore attach a handler to an
// event without a script engine.
QEN::StrongPtr<Root::Script> NativeHandler()
{
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    // The decltype keeps the cast in step with the member's declared type, whatever signature that
    // has.
    script->m_InternalFunction = reinterpret_cast<decltype(script->m_InternalFunction)>(&CountCall);
    return script;
}

} // namespace

// The Root and GUI trees registered as the start-up registers them, a running project with its Root and GUI
// configurations, and the recording back-end under the widgets.
class WindowFixture : public ::testing::Test {
protected:
    // The type trees come first, since the objects below are made from registered types. Branding
    // is switched off here, so a native title equals the plain caption unless a test changes the
    // root configuration.
    void SetUp() override
    {
        QENTest::RegisterRootAndGUI();
        project = Root::Project::Func__New();
        rootConfig = Root::RootConfig::Func__New();
        rootConfig->BrandingType = Root::Enum_BrandingType::E_NoBranding;
        guiConfig = GUI::Config::Func__New();
        project->Plugins.push_back({ {}, rootConfig });
        project->Plugins.push_back({ {}, guiConfig });
        // The configurations are already in the plug-in list when the project becomes the
        // application's, so code that looks them up through it finds both.
        Root::SystemInfo::Set_AppProject(project);
        g_calls = 0;
        g_cancel = false;
    }
    void TearDown() override
    {
        // Walks a copy of the list: destroying a window takes it out of GUI::Windows, which would
        // invalidate an iteration over the list itself.
        for (const QEN::StrongPtr<Window>& window : QEN::Array<QEN::StrongPtr<Window>>(GUI::Windows))
            window->Func_Destroy();
        GUI::Windows.clear();
        // Widgets of destroyed controls can wait for the next tick before they are released. This
        // tick lets them go while the back-end, a member of the fixture, still exists.
        GUI::Func_Tick();
        // A test can leave callbacks waiting, such as an Opened event held back until the
        // application starts. The list is global, so it is emptied before the next test.
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::SystemInfo::Set_AppProject(nullptr);
        resources.clear();
        project = nullptr;
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        // State and Dpi are process-wide values that tests change, so they are put back to fixed
        // values here.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // Builds a window of 320 by 200 that has no widget yet. The children are added in list order,
    // which matters because the first one that takes room becomes the content when Func_Create
    // runs.
    QEN::StrongPtr<Window> WindowWith(std::initializer_list<QEN::StrongPtr<Control>> children)
    {
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Set_Size(Root::Vector2(320, 200));
        for (const QEN::StrongPtr<Control>& child : children)
            window->Func__Add_Children(child);
        return window;
    }

    // A window resource holding a window of that caption, kept by the fixture like a project keeps its resources.
    QEN::StrongPtr<WindowResource> ResourceOf(const String& name, bool autoLoad)
    {
        QEN::StrongPtr<WindowResource> resource = WindowResource::Func__New();
        resource->Name = name;
        // The name has to be set before this call, because the default window takes its name from
        // the resource. The cast below relies on the window made here.
        resource->CreateDefaultObject();
        resource->AutoLoad = autoLoad;
        QEN::StaticCast<Window>(resource->Object)->Caption = name;
        // The fixture holds the strong reference. A configuration refers to its starting window
        // weakly, so without this entry the resource would be gone once the caller dropped its
        // pointer.
        resources.push_back(resource);
        return resource;
    }

    // The widgets placed inside the window's toolkit container. The window must have been created,
    // since Handle is dereferenced without a check.
    static std::vector<Toolkit::gui_widget*> ContentOf(Window& window)
    {
        return static_cast<Toolkit::gui_container*>(window.Handle)->get_children();
    }

    // Declared first, so it is destroyed last: members go in reverse order, and the objects below
    // may still refer to widgets of this back-end.
    Toolkit::Testing::FakeBackend backend;
    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<Root::RootConfig> rootConfig;
    QEN::StrongPtr<GUI::Config> guiConfig;
    std::vector<QEN::StrongPtr<WindowResource>> resources;
};

// ---- Style flags, branding and content ----

TEST_F(WindowFixture, StyleFlagsFollowTheBoxesCaptionAndDisplayState)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*set)(Window&);
        uint32_t flags;
    };
    // The rows show how the value is put together. With all boxes off 0x001 remains; the close box
    // alone gives 0x111, so it brings 0x010 and 0x100; the other three boxes account for the
    // remaining 0x00E, which makes 0x11F. The caption's 0x010 is already present then and changes
    // nothing. A display value outside the enumeration adds no flag.
    const Case cases[] = {
        { "new window", [](Window&) {}, 0x11F },
        { "all boxes off", [](Window& w) { w.MinimizeBox = w.MaximizeBox = w.CloseBox = w.Resizable = false; }, 0x001 },
        { "caption", [](Window& w) { w.Caption = "Main"; }, 0x11F | 0x010 },
        { "taskbar", [](Window& w) { w.Taskbar = true; }, 0x11F | 0x200 },
        { "maximized", [](Window& w) { w.Display = Window::Enum_DisplayState::E_Maximized; }, 0x11F | 0x080 },
        { "minimized", [](Window& w) { w.Display = Window::Enum_DisplayState::E_Minimized; }, 0x11F | 0x400 },
        { "only close", [](Window& w) { w.MinimizeBox = w.MaximizeBox = w.Resizable = false; }, 0x111 },
        { "out of range display", [](Window& w) { w.Display = Window::Enum_DisplayState(7); }, 0x11F },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QEN::StrongPtr<Window> window = Window::Func__New();
        test.set(*window);
        EXPECT_EQ(window->StyleFlags(), test.flags);
        window->Func_Create();
        // The mask keeps the low eleven bits, which cover the flags in the table; higher bits of
        // the toolkit widget are not compared.
        EXPECT_EQ(window->Handle->get_style_flags() & 0x7FF, test.flags);
    }
    // The defaults are checked on an untouched window, since the loop's windows were altered by
    // their cases.
    QEN::StrongPtr<Window> fresh = Window::Func__New();
    EXPECT_TRUE(fresh->MinimizeBox && fresh->MaximizeBox && fresh->CloseBox && fresh->Resizable);
    EXPECT_FALSE(fresh->Taskbar);
    EXPECT_EQ(fresh->Caption, "");
    EXPECT_EQ(fresh->Display, Window::Enum_DisplayState::E_Normal);
    EXPECT_EQ(fresh->Get_ConcreteTheme(), Control::Enum_ControlTheme::E_System);
    EXPECT_EQ(Root::NodeOf(fresh->GetType())->GetURI(), "GUI.Window");
}

TEST_F(WindowFixture, BrandedTitlesAreReadBackWithoutTheBranding)
{
    // The title is what the native window shows, and readBack is what Get_Caption answers once the
    // branding has been taken off again.
    struct Case {
        Root::Enum_BrandingType type;
        Root::Enum_BrandingLabel label;
        String caption;
        String title;
        String readBack;
    };
    using T = Root::Enum_BrandingType;
    using L = Root::Enum_BrandingLabel;
    // A caption and the label are joined by " - ", while an empty caption gives the label alone.
    // Reading back removes just the joined part: "Ends -  - Made With Qenworks" loses " - Made
    // With Qenworks" and yields "Ends - ", so the caption's own separator survives.
    const Case cases[] = {
        { T::E_WindowTitles_GameSplash, L::E_PoweredBy, "Game", "Game - Powered By Qenworks", "Game" },
        { T::E_WindowTitles_GameSplash, L::E_PoweredBy, "", "Powered By Qenworks", "" },
        { T::E_WindowTitles_GameSplash, L::E_MadeWith, "Main", "Main - Made With Qenworks", "Main" },
        { T::E_WindowTitles_GameSplash, L::E_MadeWith, "Ends - ", "Ends -  - Made With Qenworks", "Ends - " },
        { T::E_NoBranding, L::E_PoweredBy, "Plain - ", "Plain - ", "Plain - " },
        { T::E_WindowLabels, L::E_PoweredBy, "Labels", "Labels", "Labels" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.caption + " / " + test.title);
        // The branding is chosen before the window is created, so the first native title already
        // carries it.
        rootConfig->BrandingType = test.type;
        rootConfig->BrandingLabel = test.label;
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Set_Caption(test.caption);
        window->Func_Create();
        EXPECT_EQ(Toolkit::Testing::WindowState(window->Handle->get_native_widget()).caption, test.title);
        EXPECT_EQ(window->Get_Caption(), test.readBack);
        window->Func_Destroy();
    }
    // Without a native window the stored caption itself loses a trailing separator when titles are branded.
    rootConfig->BrandingType = T::E_WindowTitles_GameSplash;
    rootConfig->BrandingLabel = L::E_MadeWith;
    QEN::StrongPtr<Window> stored = Window::Func__New();
    stored->Set_Caption("Ends - ");
    EXPECT_EQ(stored->Get_Caption(), "Ends");
    // The title bar follows the plain caption: with no boxes and an empty caption there is none, branding or not.
    stored->MinimizeBox = stored->MaximizeBox = stored->CloseBox = stored->Resizable = false;
    stored->Set_Caption("");
    stored->Func_Create();
    // The same value as the "all boxes off" case of the style flags, although the native title is
    // not empty: the label does not count as a caption.
    EXPECT_EQ(stored->Handle->get_style_flags() & 0x7FF, 0x001u);
    EXPECT_EQ(Toolkit::Testing::WindowState(stored->Handle->get_native_widget()).caption, "Made With Qenworks");
}

TEST_F(WindowFixture, ALoneContentChildFillsTheWindowAndOwnWindowsTakeNoRoom)
{
    // The popup and the menu bar are direct children too, before or after the content.
    struct Case {
        // Names the case in a failure's trace.
        const char* what;
        bool popupFirst;
        bool withPopup;
        bool withBar;
    };
    const Case cases[] = {
        { "alone", false, false, false },
        { "popup after", false, true, false },
        { "popup before", true, true, false },
        { "menu bar after", false, false, true },
    };
    // At this value sizes and native pixels agree, so a window of 320 by 200 is expected as 320 by
    // 200 in the back-end.
    Root::SystemInfo::Dpi = 96;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEN::StrongPtr<Container> content = Container::Func__New();
        // Position and size are chosen to differ from the expected native rectangle, so a content
        // that kept its own geometry would fail the checks below.
        content->Position = Root::Vector2(30, 40);
        content->Size = Root::Vector2(100, 50);
        QEN::StrongPtr<GUI::Popup> popup = GUI::Popup::Func__New();
        popup->Size = Root::Vector2(60, 60);
        QEN::StrongPtr<GUI::Menubar> bar = GUI::Menubar::Func__New();
        std::vector<QEN::StrongPtr<Control>> children;
        // The two conditions put the popup on either side of the content, because the order of the
        // children must not decide whether the popup is taken for the content.
        if (c.withPopup && c.popupFirst)
            children.push_back(popup);
        children.push_back(content);
        if (c.withPopup && !c.popupFirst)
            children.push_back(popup);
        if (c.withBar)
            children.push_back(bar);
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Set_Size(Root::Vector2(320, 200));
        for (const QEN::StrongPtr<Control>& child : children)
            window->Func__Add_Children(child);
        window->Func_Create();
        ASSERT_NE(content->Handle, nullptr);
        // Compares the whole list and not just its first entry, so a popup or menu bar placed in
        // the window would show up here.
        EXPECT_EQ(ContentOf(*window), (std::vector<Toolkit::gui_widget*> { content->Handle }));
        Toolkit::Testing::FakeWindow* native = Toolkit::Testing::Fake(content->Handle->get_native_widget());
        EXPECT_EQ(native->parent, Toolkit::Testing::Fake(window->Handle->get_native_widget()));
        EXPECT_EQ(native->position, Toolkit::gui_point(0, 0));
        EXPECT_EQ(native->size, Toolkit::gui_size(320, 200));
        // The window places its content: a new position is kept but does not move it.
        content->Set_Position(Root::Vector2(5, 6));
        EXPECT_EQ(native->position, Toolkit::gui_point(0, 0));
        EXPECT_EQ(content->CachedPosition, Root::Vector2(5, 6));
        if (c.withPopup) {
            ASSERT_NE(popup->Handle, nullptr);
            // The popup has a widget of its own but no parent widget, although it is a child of
            // the window in the control tree.
            EXPECT_EQ(popup->Handle->get_parent(), nullptr);
        }
        if (c.withBar) {
            ASSERT_NE(bar->Handle, nullptr);
            EXPECT_EQ(bar->Handle->get_parent(), nullptr);
        }
        // Destroying and ticking here releases the widgets of this case before the next one makes
        // new ones.
        window->Func_Destroy();
        GUI::Func_Tick();
    }
}

// The toolkit window holds a single child: the first child that takes room is the content, later ones get their
// widgets and no place, at creation and when added to a created window alike.
TEST_F(WindowFixture, OnlyTheFirstChildIsPlacedInTheWindow)
{
    // Makes native sizes equal to the control sizes, as the comparison with 320 by 200 below
    // needs.
    Root::SystemInfo::Dpi = 96;
    QEN::StrongPtr<GUI::Canvas> first = GUI::Canvas::Func__New();
    first->Position = Root::Vector2(10, 20);
    first->Size = Root::Vector2(100, 80);
    QEN::StrongPtr<Container> second = Container::Func__New();
    second->Position = Root::Vector2(155, 10);
    QEN::StrongPtr<Label> third = Label::Func__New();
    QEN::StrongPtr<Window> window = WindowWith({ first, second, third });
    window->Func_Create();
    Toolkit::Testing::FakeWindow* top = Toolkit::Testing::Fake(window->Handle->get_native_widget());
    EXPECT_EQ(ContentOf(*window), (std::vector<Toolkit::gui_widget*> { first->Handle }));
    Toolkit::Testing::FakeWindow* firstNative = Toolkit::Testing::Fake(first->Handle->get_native_widget());
    EXPECT_EQ(firstNative->parent, top);
    // The content fills the window.
    EXPECT_EQ(firstNative->size, Toolkit::gui_size(320, 200));
    // The cast gives both pointers one common type; a braced list of a container pointer and a
    // label pointer could not be deduced.
    for (Control* later : { static_cast<Control*>(second.Ptr()), static_cast<Control*>(third.Ptr()) }) {
        ASSERT_NE(later->Handle, nullptr);
        EXPECT_EQ(later->Handle->get_parent(), nullptr);
    }

    // Added to the created window: a widget, no place.
    QEN::StrongPtr<GUI::Canvas> added = GUI::Canvas::Func__New();
    window->Func__Add_Children(added);
    // A child added to a created window gets its widget at once, without another call of
    // Func_Create.
    ASSERT_NE(added->Handle, nullptr);
    EXPECT_EQ(added->Handle->get_parent(), nullptr);
    EXPECT_EQ(ContentOf(*window), (std::vector<Toolkit::gui_widget*> { first->Handle }));

    // Once the content is taken out, the next child added is placed; a child taken out can go into another window.
    window->Func__RemoveAt_Children(0);
    // Three children are still in the control tree here, but none of them moves up into the free
    // place. It goes to the next child that is added.
    EXPECT_TRUE(ContentOf(*window).empty());
    // The removed control keeps its widget and just loses the parent, which is what allows it to
    // be placed in another window below.
    EXPECT_EQ(first->Handle->get_parent(), nullptr);
    QEN::StrongPtr<Label> next = Label::Func__New();
    window->Func__Add_Children(next);
    EXPECT_EQ(ContentOf(*window), (std::vector<Toolkit::gui_widget*> { next->Handle }));
    QEN::StrongPtr<Window> other = WindowWith({});
    other->Func_Create();
    // The receiving window is already created and empty, so the control takes its place
    // immediately and with the widget it already had.
    other->Func__Add_Children(first);
    EXPECT_EQ(ContentOf(*other), (std::vector<Toolkit::gui_widget*> { first->Handle }));
}

// ---- GUI.Windows, showing and the events ----

TEST_F(WindowFixture, CreateListsTheWindowOnceAndDestroyRemovesIt)
{
    QEN::StrongPtr<Window> window = WindowWith({ Container::Func__New() });
    window->Event_Destroyed = NativeHandler();
    window->Func_Create();
    Toolkit::gui_widget* first = window->Handle;
    // A second create is a no-op: the widget stays the same and the window is not listed twice.
    window->Func_Create();
    EXPECT_EQ(window->Handle, first);
    ASSERT_EQ(GUI::Windows.size(), 1u);
    EXPECT_EQ(GUI::Windows[0].Ptr(), window.Ptr());
    // Created, never shown.
    EXPECT_FALSE(window->Get_Visible());
    window->Func_Destroy();
    EXPECT_TRUE(GUI::Windows.empty());
    EXPECT_EQ(window->Handle, nullptr);
    EXPECT_EQ(g_calls, 1);
    // A second window is listed before the first is destroyed again. The size of 1 afterwards
    // shows that destroying a window that is no longer listed does not remove another window's
    // entry.
    QEN::StrongPtr<Window> other = Window::Func__New();
    other->Func_Create();
    // A window without its widget raises Destroyed all the same.
    window->Func_Destroy();
    EXPECT_EQ(GUI::Windows.size(), 1u);
    EXPECT_EQ(g_calls, 2);
    // Show creates the window anew and shows it.
    window->Func_Show();
    ASSERT_NE(window->Handle, nullptr);
    EXPECT_TRUE(window->Get_Visible());
    // Two entries: the other window, and this one listed again by the creation inside Func_Show.
    EXPECT_EQ(GUI::Windows.size(), 2u);
    window->Func_Hide();
    EXPECT_FALSE(window->Get_Visible());
}

// Destroyed is raised inside the destroy step: the children are destroyed by then, the window's own widget is not
// released yet.
namespace {
// The defaults of the two widget fields are the opposite of what the test expects, so a handler
// that did not run cannot pass by accident.
struct DestroyedSeen {
    bool raised = false;
    bool windowHadWidget = false;
    bool childHadWidget = true;
};
DestroyedSeen g_destroyedSeen;
// A weak reference, so that recording does not itself keep the child alive and change what is
// observed.
QEN::WeakPtr<Control> g_destroyedChild;

// Runs in the middle of the window's destruction and notes which widgets exist at that moment. The
// test reads the result afterwards, when the window's widget is gone.
void RecordDestroyed(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> window)
{
    g_destroyedSeen.raised = true;
    g_destroyedSeen.windowHadWidget = window && window->Handle;
    // If the child object itself were already freed, lock would answer null and the child would
    // count as having no widget.
    QEN::StrongPtr<Control> child = g_destroyedChild.lock();
    g_destroyedSeen.childHadWidget = child && child->Handle;
}
} // namespace

TEST_F(WindowFixture, DestroyedComesAfterTheChildrenAndBeforeTheWidgetIsReleased)
{
    QEN::StrongPtr<Container> child = Container::Func__New();
    QEN::StrongPtr<Window> window = WindowWith({ child });
    // Built by hand because NativeHandler always attaches CountCall, and this test needs
    // RecordDestroyed.
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    script->m_InternalFunction = reinterpret_cast<decltype(script->m_InternalFunction)>(&RecordDestroyed);
    window->Event_Destroyed = script;
    window->Func_Create();
    // Without this check a child that had no widget in the first place would satisfy the
    // expectation on childHadWidget.
    ASSERT_NE(child->Handle, nullptr);
    // Cleared just before the destruction, so the record holds what this call raised.
    g_destroyedSeen = {};
    g_destroyedChild = child;
    window->Func_Destroy();
    EXPECT_TRUE(g_destroyedSeen.raised);
    EXPECT_TRUE(g_destroyedSeen.windowHadWidget);
    EXPECT_FALSE(g_destroyedSeen.childHadWidget);
    EXPECT_EQ(window->Handle, nullptr);
    g_destroyedChild.reset();
}

TEST_F(WindowFixture, ShowGivesTheParentsWindowAsOwnerAndAppliesTheDisplayState)
{
    QEN::StrongPtr<Window> parent = Window::Func__New();
    QEN::StrongPtr<Window> child = Window::Func__New();
    // The parent has no widget yet, so there is nothing to act as owner: the child is shown all
    // the same, with a null owner.
    child->Func_Show(parent);
    EXPECT_EQ(Toolkit::Testing::WindowState(child->Handle->get_native_widget()).owner, nullptr);
    parent->Func_Create();
    child->Set_Display(Window::Enum_DisplayState::E_Maximized);
    // The mask 0x480 joins the maximized flag 0x080 and the minimized flag 0x400. Comparing both
    // together also shows that setting one state clears the other.
    EXPECT_EQ(child->Handle->get_style_flags() & 0x480, 0x080u);
    // Showing an already created window again picks up the owner, now that the parent has a
    // widget.
    child->Func_Show(parent);
    const Toolkit::Testing::FakeWindowState& state = Toolkit::Testing::WindowState(child->Handle->get_native_widget());
    EXPECT_EQ(state.owner, parent->Handle);
    // The flags recorded at the moment of showing, as opposed to the widget's current style flags:
    // the display state must be part of the show call as well.
    EXPECT_EQ(state.shown_flags & 0x480, 0x080u);
    child->Set_Display(Window::Enum_DisplayState::E_Minimized);
    EXPECT_EQ(child->Handle->get_style_flags() & 0x480, 0x400u);
    child->Set_Display(Window::Enum_DisplayState::E_Normal);
    EXPECT_EQ(child->Handle->get_style_flags() & 0x480, 0u);
    // The recording back-end keeps no state of its own: the native state reads as normal.
    child->Display = Window::Enum_DisplayState::E_Maximized;
    EXPECT_EQ(child->Get_Display(), Window::Enum_DisplayState::E_Normal);
}

TEST_F(WindowFixture, ClosedWithCancelEventKeepsTheWindowAndFrozenWindowsSkipTheHandler)
{
    // The field handled is the answer expected from raise_event. It is true both when the handler
    // cancels and when the window is frozen, but in the frozen case the handler is not called,
    // hence zero calls.
    struct Case {
        bool cancel;
        bool frozen;
        bool handled;
        int calls;
    };
    for (const Case& test :
        { Case { false, false, false, 1 }, Case { true, false, true, 1 }, Case { false, true, true, 0 } }) {
        SCOPED_TRACE(std::to_string(test.cancel) + std::to_string(test.frozen));
        QEN::StrongPtr<Window> window = Window::Func__New();
        window->Event_Closed = NativeHandler();
        window->Frozen = test.frozen;
        window->Func_Create();
        // Reset after the creation, so that the count covers the close event alone.
        g_calls = 0;
        g_cancel = test.cancel;
        // Raised through the toolkit with the window's widget as sender, the way a native close
        // request arrives, and not by calling the handler directly.
        Toolkit::gui_event record(window->Handle);
        EXPECT_EQ(Toolkit::gui_object::raise_event(record, Toolkit::gui_slot::on_close), test.handled);
        EXPECT_EQ(g_calls, test.calls);
        window->Func_Destroy();
    }
}

TEST_F(WindowFixture, OpenedIsRaisedOncePerCreateAndWaitsForTheAppStart)
{
    // Without a script engine nothing holds it back.
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Event_Opened = NativeHandler();
    window->Func_Create();
    EXPECT_EQ(g_calls, 1);
    window->Func_Create();
    EXPECT_EQ(g_calls, 1);
    // Destroying and creating again makes a new widget, which counts as a new opening: the second
    // create above raised nothing, this one does.
    window->Func_Destroy();
    window->Func_Create();
    EXPECT_EQ(g_calls, 2);
    window->Func_Destroy();

    // An engine that has not started the application yet. It is a local object, so the global
    // pointer must be cleared before the test ends; the windows destroyed in TearDown would
    // otherwise reach a dead engine.
    QEN::Engine engine;
    QEN::gEngine = &engine;
    g_calls = 0;
    window->Func_Create();
    EXPECT_EQ(g_calls, 0);
    // The event is not lost but parked as one waiting callback, which each tick looks at again.
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    // A tick before the start must neither raise the event nor drop the callback.
    Root::SystemInfo::Tick();
    EXPECT_EQ(g_calls, 0);
    engine.mAppStarted = true;
    Root::SystemInfo::Tick();
    EXPECT_EQ(g_calls, 1);
    // A further tick raises nothing more: the callback left the list when it ran.
    Root::SystemInfo::Tick();
    EXPECT_EQ(g_calls, 1);
    // Once the application has started, a new creation raises the event immediately and needs no
    // tick.
    window->Func_Destroy();
    window->Func_Create();
    EXPECT_EQ(g_calls, 2);
    window->Func_Destroy();
    QEN::gEngine = nullptr;
}

TEST_F(WindowFixture, TheStoredFormKeepsTheCaptionWithoutBranding)
{
    // Branding is on, so the native title differs from the caption. The check that the label is
    // absent from the XML would prove nothing without it.
    rootConfig->BrandingType = Root::Enum_BrandingType::E_WindowTitles_GameSplash;
    QEN::StrongPtr<Window> window = WindowWith({ Container::Func__New() });
    window->Caption = "Stored";
    window->MinimizeBox = false;
    window->Taskbar = true;
    // Set in the field before the creation. The widget then exists, and serializing asks the
    // native window instead of this field.
    window->Display = Window::Enum_DisplayState::E_Maximized;
    window->Event_Closed = Root::Script::Func__New();
    window->Event_Closed->Code = "print(1)";
    window->Func_Create();
    QEN::SerialXMLWrite writer;
    window->Serialize(&writer);
    String xml;
    writer.Print(xml);
    EXPECT_NE(xml.find("Caption=\"Stored\""), String::npos) << xml;
    // The display state is read back from the native window, which is in its normal state: the default.
    EXPECT_EQ(xml.find("Display="), String::npos) << xml;
    EXPECT_EQ(xml.find("Qenworks"), String::npos) << xml;

    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    // Read into a fresh window, so values missing from the XML keep their defaults: MaximizeBox
    // was not changed and must still be true, while MinimizeBox must arrive as false.
    QEN::StrongPtr<Window> read = Window::Func__New();
    read->Serialize(&reader);
    EXPECT_EQ(read->Caption, "Stored");
    EXPECT_FALSE(read->MinimizeBox);
    EXPECT_TRUE(read->MaximizeBox);
    EXPECT_TRUE(read->Taskbar);
    ASSERT_NE(read->Event_Closed, nullptr);
    EXPECT_EQ(read->Event_Closed->Code, "print(1)");
    ASSERT_EQ(read->Children.size(), 1u);

    // A clone copies the stored values and the handlers but not the widget, although its source is
    // created at this point.
    QEN::StrongPtr<Window> clone = QEN::StaticCast<Window>(window->AbstractClone());
    EXPECT_EQ(clone->Handle, nullptr);
    EXPECT_EQ(clone->Caption, window->Caption);
    EXPECT_FALSE(clone->MinimizeBox);
    ASSERT_NE(clone->Event_Closed, nullptr);
    EXPECT_EQ(clone->Event_Closed->Code, "print(1)");
    ASSERT_EQ(clone->Children.size(), 1u);
    // The children are cloned too: sharing the same child object would put one control into two
    // windows.
    EXPECT_NE(clone->Children[0].Ptr(), window->Children[0].Ptr());
}

// A control destroyed by its own handler keeps its widget until the next tick: the widget is still delivering the
// event.
TEST_F(WindowFixture, AControlDestroyedInItsOwnHandlerKeepsItsWidgetUntilTheNextTick)
{
    static QEN::WeakPtr<GUI::Button> s_destroyed;
    QEN::StrongPtr<GUI::Button> button = GUI::Button::Func__New();
    s_destroyed = button;
    QEN::StrongPtr<Root::Script> handler = Root::Script::Func__New();
    handler->Language = int32_t(Root::Enum_ScriptLanguage::E_Internal);
    // Clicked passes a position and a number besides the instance and the control, so CountCall's
    // signature does not fit. Naming the exact pointer type turns the lambda into a plain function
    // before the cast.
    void (*destroy)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>, Root::Vector2&, int32_t)
        = [](QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> control, Root::Vector2&, int32_t) {
              control->Func_Destroy();
          };
    handler->m_InternalFunction = reinterpret_cast<decltype(handler->m_InternalFunction)>(destroy);
    button->evt_Clicked = handler;
    QEN::StrongPtr<Window> window = WindowWith({ button });
    window->Func_Create();
    // Kept as a raw pointer, since the control's Handle is null after the handler has run.
    Toolkit::gui_widget* widget = button->Handle;
    ASSERT_NE(widget, nullptr);
    // Clears whatever is already pending, so that the count of 1 below can only come from the
    // button.
    GUI::Func_Tick();
    Toolkit::gui_mouse_event click;
    click.sender = widget;
    // The handler destroys the button while this call is still running on its widget. Releasing
    // the widget at that moment would leave the toolkit working on freed memory.
    Toolkit::gui_object::raise_event(click, Toolkit::gui_slot::on_click);
    // The control lets go of its widget immediately; the widget itself sits in the pending list
    // until the tick below.
    EXPECT_EQ(button->Handle, nullptr);
    EXPECT_EQ(GUI::PendingWidgetCount(), 1u);
    GUI::Func_Tick();
    EXPECT_EQ(GUI::PendingWidgetCount(), 0u);
}

// ---- Window resources ----

TEST_F(WindowFixture, TheInstanceWalkIsPreOrderFromTheWindow)
{
    // The tree is a window with the children a and b, where a holds a1. Pre-order visits a1 before
    // b, so the expected walk is window, a, a1, b.
    QEN::StrongPtr<Container> a = Container::Func__New();
    QEN::StrongPtr<Label> a1 = Label::Func__New();
    a->Func__Add_Children(a1);
    QEN::StrongPtr<Label> b = Label::Func__New();
    QEN::StrongPtr<Window> window = WindowWith({ a, b });
    QEN::StrongPtr<WindowResource> resource = WindowResource::Func__New();
    resource->Object = window;
    std::vector<const void*> walked;
    // The walk keeps no state between calls: null asks for the first instance, each answer is
    // passed back to get the one after it, and null ends the loop.
    for (QEN::StrongPtr<Root::Instance> x = resource->Func_GetNextInstance(window, nullptr); x;
         x = resource->Func_GetNextInstance(window, x))
        walked.push_back(x.Ptr());
    EXPECT_EQ(walked, (std::vector<const void*> { window.Ptr(), a.Ptr(), a1.Ptr(), b.Ptr() }));

    QEN::LogCapture log;
    EXPECT_EQ(resource->Func_GetNextInstance(nullptr, a), nullptr);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "No window specified.")) << log.Text();
    // A control whose parent has gone ends the walk.
    QEN::StrongPtr<Label> orphan = Label::Func__New();
    // The parent is a temporary label that nothing else owns, so it is gone by the next line and
    // the walk cannot find the control's siblings.
    orphan->Parent = QEN::StaticCast<Control>(Label::Func__New());
    EXPECT_EQ(resource->Func_GetNextInstance(window, orphan), nullptr);

    // The window is given a parent on purpose. Func_GetInstanceParent must still answer null for
    // it, because the window is the root of the resource's instances.
    window->Parent = a;
    EXPECT_EQ(resource->Func_GetInstanceParent(nullptr, window), nullptr);
    EXPECT_EQ(resource->Func_GetInstanceParent(nullptr, a1).Ptr(), a.Ptr());
    Root::ObjectResource::InstanceArray children = resource->Func_GetInstanceChildren(nullptr, a);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].Ptr(), a1.Ptr());
    EXPECT_TRUE(resource->Func_GetInstanceChildren(nullptr, b).empty());
}

TEST_F(WindowFixture, DefaultObjectAndPlacementOfAddedControls)
{
    // Made without ResourceOf, because that helper sets AutoLoad and the caption and would hide
    // the defaults checked here.
    QEN::StrongPtr<WindowResource> resource = WindowResource::Func__New();
    resources.push_back(resource);
    resource->Name = "Main";
    resource->CreateDefaultObject();
    // A dynamic cast, so a default object of another type gives null and stops the test instead of
    // being used as a window.
    auto* window = dynamic_cast<Window*>(resource->Object.Ptr());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name, "Main");
    EXPECT_EQ(window->Size, Root::Vector2(350, 216));
    ASSERT_EQ(window->Children.size(), 1u);
    EXPECT_EQ(Root::NodeOf(window->Children[0]->GetType())->GetURI(), "GUI.Container");
    EXPECT_EQ(uint32_t(window->Children[0]->Alignment), 3u);
    EXPECT_EQ(resource->Formats.size(), 1u);
    EXPECT_EQ(resource->Get_Type().lock()->GetURI(), "GUI.Window");
    EXPECT_TRUE(resource->AutoLoad);

    QEN::StrongPtr<Control> fixed = window->Children[0];
    QEN::StrongPtr<Label> moved = Label::Func__New();
    moved->Position = Root::Vector2(10, 20);
    // With false as the last argument the position is kept and shifted by 16 in both directions:
    // 10 + 16 = 26 and 20 + 16 = 36.
    ASSERT_TRUE(resource->AddInstance(fixed, moved, false));
    EXPECT_EQ(moved->Position, Root::Vector2(26, 36));
    QEN::StrongPtr<Label> sized = Label::Func__New();
    // With true the control gets a size as well: this container has its default style, and the
    // label that had none becomes 32 by 32.
    ASSERT_TRUE(resource->AddInstance(fixed, sized, true));
    EXPECT_EQ(sized->Size, Root::Vector2(32, 32));
    EXPECT_EQ(uint32_t(sized->Alignment), 3u);
    // In a vertical container the added label keeps its size of zero, unlike in the default style
    // above.
    QEN::StrongPtr<Container> column = Container::Func__New();
    column->ContainerStyle = Container::Enum_Style::E_Vertical;
    QEN::StrongPtr<Label> stretched = Label::Func__New();
    ASSERT_TRUE(resource->AddInstance(column, stretched, true));
    EXPECT_EQ(stretched->Size, Root::Vector2());
    EXPECT_EQ(uint32_t(stretched->Alignment), 3u);
    // The label moved and the label sized; the stretched one went into the column, which is not
    // part of this tree.
    EXPECT_EQ(fixed->Children.size(), 2u);
    EXPECT_EQ(resource->GetFirstSelected(), nullptr);
}

// ---- Configuration ----

TEST_F(WindowFixture, ConfigurationsCompareAndStoreTheirReferences)
{
    QEN::StrongPtr<GUI::Config> a = GUI::Config::Func__New();
    QEN::StrongPtr<GUI::Config> b = GUI::Config::Func__New();
    EXPECT_EQ(a->StartingWindow.lock(), nullptr);
    EXPECT_EQ(a->GlobalStylesheet.lock(), nullptr);
    EXPECT_TRUE(*a == *b);
    QEN::StrongPtr<WindowResource> main = ResourceOf("Main", false);
    // Equality depends on which resource is referenced: setting it on one side makes the two
    // configurations differ, setting the same one on the other makes them equal again.
    a->StartingWindow = main;
    EXPECT_FALSE(*a == *b);
    b->StartingWindow = main;
    EXPECT_TRUE(*a == *b);
    QEN::StrongPtr<GUI::Config> copy = QEN::StaticCast<GUI::Config>(a->AbstractClone());
    // The copy refers to the same resource object. Cloning a configuration does not clone the
    // window resource it points to.
    EXPECT_EQ(copy->StartingWindow.lock().Ptr(), main.Ptr());
    EXPECT_EQ(GUI::Get_DefaultStylesheet().lock(), nullptr);
}

TEST_F(WindowFixture, ValidationReportsAMissingOrUnresolvedStartingWindow)
{
    QEN::LogCapture log;
    EXPECT_FALSE(GUI::Func_PluginValidate(guiConfig));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "No starting window has been set in \"Project Options\"."))
        << log.Text();
    // Drops the warning of the first call, so that the count of zero below speaks for the valid
    // configuration alone.
    log.Clear();
    QEN::StrongPtr<WindowResource> main = ResourceOf("Main", false);
    guiConfig->StartingWindow = main;
    EXPECT_TRUE(GUI::Func_PluginValidate(guiConfig));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // A resource with an unresolved domain is still referenced, so this is not the missing case:
    // it is reported as an error that names the resource.
    main->UnresolvedDomain = project;
    EXPECT_FALSE(GUI::Func_PluginValidate(guiConfig));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Starting window in \"Project Options\" is not valid: Main"))
        << log.Text();
    // The runtime's way in: the node's stream caller reads the configuration and answers the result.
    Root::StreamMemory parameters;
    // The stream holds the pointer to the configuration and not a copy. The second call below uses
    // the same stream and therefore sees that the resource has been resolved in between.
    parameters.Func_WritePointer(guiConfig);
    EXPECT_FALSE(GUI::g_function_GUI_PluginValidate->Func_CallBool(parameters, nullptr));
    main->UnresolvedDomain.reset();
    EXPECT_TRUE(GUI::g_function_GUI_PluginValidate->Func_CallBool(parameters, nullptr));
}

// Two auto-loaded window resources and a starting one: all three start, only the starting window is shown, and the
// plug-in is done once it is hidden.
TEST_F(WindowFixture, StartOpensTheStartingWindowAndDoneWaitsForItToHide)
{
    QEN::Engine engine;
    QEN::gEngine = &engine;
    ResourceOf("One", true);
    ResourceOf("Two", true);
    QEN::StrongPtr<WindowResource> third = ResourceOf("Three", false);
    // Neither auto-loaded nor the starting window, so the start makes no window for it. It serves
    // further down as the resource that is still loading.
    QEN::StrongPtr<WindowResource> skipped = ResourceOf("Skipped", false);
    guiConfig->StartingWindow = third;
    GUI::Func_PluginStart(guiConfig);
    ASSERT_EQ(GUI::Windows.size(), 1u);
    QEN::StrongPtr<Window> shown = GUI::Windows[0];
    // The caption tells which resource the window came from, as ResourceOf uses the resource's
    // name for it.
    EXPECT_EQ(shown->Caption, "Three");
    EXPECT_EQ(shown->Resource.lock().Ptr(), third.Ptr());
    // The started window is tied to the global engine, besides its link back to the resource.
    EXPECT_EQ(shown->ScriptEngine, &engine);
    EXPECT_TRUE(shown->Get_Visible());
    EXPECT_FALSE(GUI::Func_PluginDone());
    shown->Func_Hide();
    EXPECT_TRUE(GUI::Func_PluginDone());
    // A window resource still loading holds the run even with no window visible.
    QEN::StrongPtr<Root::ResourceFormat> pending = Root::RFInternal::Func__New();
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    // The pending format belongs to the resource that was not started, so waiting is not limited
    // to the resources whose windows are open.
    skipped->AddFormat(pending);
    EXPECT_FALSE(GUI::Func_PluginDone());
    // A finished status is enough: the format may stay attached to the resource.
    pending->Status = Root::Enum_ResourceFormatStatus::E_Success;
    EXPECT_TRUE(GUI::Func_PluginDone());
    QEN::gEngine = nullptr;
}

// ---- The icon ----

namespace {

// An image over the PNG bytes of a white picture of that size, written by the image format; with a pending format
// beside them when it is to be still loading.
QEN::StrongPtr<Root::Image> IconImage(int32_t width, int32_t height, QEN::StrongPtr<Root::ResourceFormat>* pending)
{
    // The picture is exported through one image and its bytes are handed to a second one. The
    // image returned thus starts with encoded data alone, and its pixels have to be produced by
    // loading.
    QEN::StrongPtr<Root::Image> source = Root::Image::Func__New();
    QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
    source->AddFormat(format);
    format->RasterImage = std::make_shared<Toolkit::gui_image>(width, height, Toolkit::GUI_IMAGE_BGRA32);
    QEN::StrongPtr<Root::RFMemoryFiles> bytes = Root::RFMemoryFiles::Func__New();
    EXPECT_EQ(format->Func_Export(bytes), Root::FormatSuccess);
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    // The bytes are attached in both cases. The pending format is what keeps the image from
    // counting as loaded until a test sets its status.
    image->AddFormat(bytes);
    if (pending) {
        *pending = Root::RFInternal::Func__New();
        (*pending)->Status = Root::Enum_ResourceFormatStatus::E_Pending;
        image->AddFormat(*pending);
    }
    return image;
}

} // namespace

// The native icon is cleared as soon as Icon is set and gets the image's pixels once the image has loaded; an icon
// set again before then, or cleared, never shows the earlier image.
TEST_F(WindowFixture, TheIconIsClearedWhenSetAndAppliedOnceItsImageHasLoaded)
{
    QEN::Engine engine;
    QEN::gEngine = &engine;
    Root::MakeFormatPrototypes();
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Func_Create();
    // The window's Opened waits for the application's start meanwhile.
    const size_t opened = Root::SystemInfo::WaitCallbacks.size();
    Toolkit::Testing::FakeWindowState& state = Toolkit::Testing::WindowState(window->Handle->get_native_widget());
    // Describes the current native icon as text. It reads the state through a reference, so each
    // call sees the latest change, and a cleared icon reads as "none".
    auto iconSize = [&] {
        return state.icon
            ? std::to_string(state.icon->get_size().width) + "x" + std::to_string(state.icon->get_size().height)
            : String("none");
    };

    // Loaded: applied at once, with the pixels of the image's own format.
    QEN::StrongPtr<Root::Image> loaded = IconImage(16, 16, nullptr);
    window->Set_Icon(loaded);
    EXPECT_EQ(iconSize(), "16x16");
    QEN::StrongPtr<Root::Image> handle = loaded;
    // Compares pointers, so the native icon has to be the raster image that the format holds and
    // not just one of equal size.
    EXPECT_EQ(state.icon, GUI::RFImage::Of(handle)->RasterImage.get());

    // Still loading: cleared at once, applied by the frame that finds it finished.
    QEN::StrongPtr<Root::ResourceFormat> pending;
    QEN::StrongPtr<Root::Image> loading = IconImage(32, 24, &pending);
    window->Set_Icon(loading);
    EXPECT_EQ(iconSize(), "none");
    // A tick while the image is still pending must leave the icon cleared and go on waiting.
    Root::SystemInfo::Tick();
    EXPECT_EQ(iconSize(), "none");
    pending->Status = Root::Enum_ResourceFormatStatus::E_Success;
    Root::SystemInfo::Tick();
    EXPECT_EQ(iconSize(), "32x24");
    EXPECT_EQ(window->Get_Icon().lock(), loading);

    // Replaced before it loads: the later image shows and stays when the earlier one finishes.
    QEN::StrongPtr<Root::ResourceFormat> slow;
    QEN::StrongPtr<Root::Image> overtaken = IconImage(8, 8, &slow);
    window->Set_Icon(overtaken);
    // The second call overrides the wait started by the first. When the 8 by 8 image finishes
    // afterwards, the tick must not put it over the 16 by 16 one.
    window->Set_Icon(loaded);
    EXPECT_EQ(iconSize(), "16x16");
    slow->Status = Root::Enum_ResourceFormatStatus::E_Success;
    Root::SystemInfo::Tick();
    EXPECT_EQ(iconSize(), "16x16");

    // Cleared before it loads: stays cleared.
    QEN::StrongPtr<Root::ResourceFormat> late;
    QEN::StrongPtr<Root::Image> dropped = IconImage(12, 12, &late);
    window->Set_Icon(dropped);
    // An empty reference clears the icon and also gives up the wait, so the image that finishes on
    // the next line has no effect.
    window->Set_Icon(QEN::WeakPtr<Root::Image>());
    late->Status = Root::Enum_ResourceFormatStatus::E_Success;
    Root::SystemInfo::Tick();
    EXPECT_EQ(iconSize(), "none");
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks.size(), opened);

    // A window made after its icon was set shows it from the start.
    QEN::StrongPtr<Window> later = Window::Func__New();
    later->Set_Icon(loaded);
    // Setting the icon had no native window to act on, so the creation has to apply it.
    later->Func_Create();
    EXPECT_EQ(Toolkit::Testing::WindowState(later->Handle->get_native_widget()).icon,
        GUI::RFImage::Of(handle)->RasterImage.get());
    // This list is global and would outlive the test, so it is emptied here.
    Root::ResourceFormat::ResourceFormats.clear();
    QEN::gEngine = nullptr;
}

// ---- The log's message boxes ----

class LogBoxFixture : public WindowFixture {
protected:
    // The fixture's own set-up runs after the base one. The process id in the folder name keeps
    // test processes that run at the same time from reading each other's answers and records.
    void SetUp() override
    {
        WindowFixture::SetUp();
        folder = std::filesystem::temp_directory_path() / ("qen-gui-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // These two variables switch the dialogs to their test mode: answers are taken from one
        // file and each box shown is written to the other. The last argument replaces a value
        // already set in the environment.
        setenv("QEN_DIALOG_ANSWERS", (folder / "answers").c_str(), 1);
        setenv("QEN_DIALOG_RECORD", (folder / "record").c_str(), 1);
    }
    void TearDown() override
    {
        // Both variables are removed before the folder is, so nothing points at deleted files, and
        // the base tear-down comes last, in the reverse order of the set-up.
        unsetenv("QEN_DIALOG_ANSWERS");
        unsetenv("QEN_DIALOG_RECORD");
        std::filesystem::remove_all(folder);
        Root::gSystemLogOptions.LogForceMessageBox = false;
        WindowFixture::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(LogBoxFixture, ErrorAndFatalEntriesShowBoxesByStateAndOption)
{
    using S = Root::Enum_SystemState;
    struct Case {
        S state;
        Enum_LogLevel level;
        bool force;
        // The answer offered to the box. It takes effect only if the box has such a button:
        // "cancel" on a box with just an OK button is recorded as ok.
        const char* answer;
        // The box's record line from "buttons=", or empty for none.
        const char* box;
        // The expected return value of ReportLogEntry. In the table it is false for a cancelled
        // box and for the unforced error in the hybrid state, which shows no box at all.
        bool result;
    };
    // A running system offers OK and Cancel for an error, while the editing and paused states
    // offer OK alone. The hybrid state shows an error just when boxes are forced. A fatal entry
    // gets an OK box with the error icon, even in the hybrid state without force. An empty answer
    // counts as cancel where that button exists. Forcing does not bring up a box for an info
    // entry.
    const Case cases[] = {
        { S::E_Editing, Enum_LogLevel::E_Warning, false, "", "", true },
        { S::E_Running, Enum_LogLevel::E_Info, true, "", "", true },
        { S::E_Editing, Enum_LogLevel::E_Error, false, "cancel",
            "buttons=ok\ticon=warning\towner=none\tmodal=yes"
            "\tanswer=ok",
            true },
        { S::E_Running, Enum_LogLevel::E_Error, false, "ok",
            "buttons=ok-cancel\ticon=warning\towner=none\tmodal=yes"
            "\tanswer=ok",
            true },
        { S::E_Running, Enum_LogLevel::E_Error, false, "cancel",
            "buttons=ok-cancel\ticon=warning\towner=none\tmodal=yes\tanswer=cancel", false },
        { S::E_Running, Enum_LogLevel::E_Error, false, "",
            "buttons=ok-cancel\ticon=warning\towner=none\tmodal=yes"
            "\tanswer=cancel",
            false },
        { S::E_Hybrid, Enum_LogLevel::E_Error, false, "ok", "", false },
        { S::E_Hybrid, Enum_LogLevel::E_Error, true, "ok",
            "buttons=ok-cancel\ticon=warning\towner=none\tmodal=yes"
            "\tanswer=ok",
            true },
        { S::E_Paused, Enum_LogLevel::E_Error, false, "cancel",
            "buttons=ok\ticon=warning\towner=none\tmodal=yes"
            "\tanswer=ok",
            true },
        { S::E_Running, Enum_LogLevel::E_Fatal, false, "cancel",
            "buttons=ok\ticon=error\towner=none\tmodal=yes"
            "\tanswer=ok",
            true },
        { S::E_Hybrid, Enum_LogLevel::E_Fatal, false, "", "buttons=ok\ticon=error\towner=none\tmodal=yes\tanswer=ok",
            true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(int(test.state)) + " " + std::to_string(int(test.level)) + " "
            + std::to_string(test.force) + " " + test.answer);
        // Each case starts without a record, so what is read afterwards belongs to this case.
        std::filesystem::remove(folder / "record");
        // The temporary stream is closed at the end of the statement, so the answer is on disk
        // before the box asks for it.
        std::ofstream(folder / "answers") << test.answer << "\n";
        Root::SystemInfo::State = test.state;
        Root::gSystemLogOptions.LogForceMessageBox = test.force;
        // Cleared for each case, since showing a box sets it. The time spent in a modal box is
        // thereby tied to a request to reset the event timer, and a case without a box must leave
        // the flag alone.
        Root::SystemInfo::ResetEventTimer = false;
        Root::LogEntry entry(Root::Enum_LogProcess::E_Plugin, test.level, "Went wrong");
        EXPECT_EQ(GUI::ReportLogEntry(entry), test.result);
        const String record = ReadText(folder / "record");
        if (*test.box == '\0') {
            EXPECT_EQ(record, "");
            EXPECT_FALSE(Root::SystemInfo::ResetEventTimer);
        } else {
            // The caption comes from the entry's process: a plug-in entry gives "Plugin Error".
            // The table holds the rest of the line from the buttons on.
            EXPECT_EQ(record, String("message-box\tcaption=Plugin Error\ttext=Went wrong\t") + test.box + "\n");
            EXPECT_TRUE(Root::SystemInfo::ResetEventTimer);
        }
    }
}

// An entry the log hands to the plug-in's callback shows what the callback's call through its stream shows, for
// processes, levels and texts alike.
TEST_F(LogBoxFixture, TheLogsCallbackShowsWhatTheStreamCarries)
{
    struct Case {
        Root::Enum_LogProcess process;
        Enum_LogLevel level;
        const char* message;
    };
    // The messages cover what a stream could damage: line breaks and tabs, an empty text, and
    // bytes that are not valid UTF-8. The trace entry checks that both ways agree on showing
    // nothing.
    const Case cases[] = {
        { Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Error, "Plain" },
        { Root::Enum_LogProcess::E_Plugin, Enum_LogLevel::E_Fatal, "Two\nlines\tand a tab" },
        { Root::Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, "" },
        { Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Error, "bytes \xff\xfe" },
        { Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Trace, "No box" },
    };
    // The callbacks and the state are global, so copies are kept and put back at the end of the
    // test.
    const QEN::Array<Root::Callback> saved = Root::Log::LogCallbacks;
    const auto savedState = Root::SystemInfo::State;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    // The callback is built around an empty info entry, which would show no box. A box that
    // appears through the log therefore proves that the logged entry was put in its place.
    Root::Log::LogCallbacks = { GUI::Func__Callback_LogCallback(
        Root::LogEntry(Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Info, String())) };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        Root::LogEntry entry(test.process, test.level, test.message);
        // One answer for each of the two boxes a case can show: the direct call and the one
        // through the log.
        std::ofstream(folder / "answers") << "ok\nok\n";
        std::filesystem::remove(folder / "record");
        EXPECT_TRUE(GUI::Func__Callback_LogCallback(entry).Func_CallBool());
        const String throughStream = ReadText(folder / "record");
        // Removed between the two calls, so that the second reading holds just what the log's way
        // produced.
        std::filesystem::remove(folder / "record");
        Root::Log::Func_Add(entry);
        EXPECT_EQ(ReadText(folder / "record"), throughStream);
        // Guards against two empty records counting as a match: except for the trace entry, a box
        // must have been shown.
        EXPECT_EQ(throughStream.empty(), test.level == Enum_LogLevel::E_Trace);
    }
    Root::Log::LogCallbacks = saved;
    Root::SystemInfo::State = savedState;
}

// The log hands each entry to the callback through the node "GUI.LogCallback", whose answer ends the run.
TEST_F(LogBoxFixture, TheCallbackNodeCarriesTheEntryThroughItsStream)
{
    std::ofstream(folder / "answers") << "cancel\n";
    Root::LogEntry entry(Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Error, "Through the node");
    Root::Callback callback = GUI::Func__Callback_LogCallback(entry);
    // The callback refers to the registered node itself, so calling it goes through the node's
    // stream and not straight to the C++ function.
    EXPECT_EQ(callback.Function.lock().Ptr(), GUI::g_function_GUI_LogCallback.Ptr());
    EXPECT_FALSE(callback.Func_CallBool());
    // Both the process, seen as "App Error", and the message have to come through the stream for
    // this text to appear in the record.
    EXPECT_NE(ReadText(folder / "record").find("caption=App Error\ttext=Through the node\t"), String::npos);
    Root::LogEntry info(Root::Enum_LogProcess::E_App, Enum_LogLevel::E_Info, "Quiet");
    // An info entry shows no box, and its answer is true, which lets the run go on.
    EXPECT_TRUE(GUI::Func__Callback_LogCallback(info).Func_CallBool());
}
