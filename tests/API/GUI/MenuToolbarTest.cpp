// Menu bars, pop-up menus and toolbars on real GTK widgets driven by xdotool: the click dispatch with its values and
// cancelling, check and radio entries and tools, hidden and disabled entries, the Tools edits against the toolkit
// toolbar, tinted and scaled icons in a screenshot, and the Lua glue of the four classes.
#include "ValueControlsFixture.h"

#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Toolbar.h"
#include "API/GUI/ToolbarTool.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "PointerMove.h"
#include "Toolkit/Image.h"
#include "Toolkit/Menu.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/Tool.h"
#include "Toolkit/Toolbar.h"

using GUI::Menu;
using GUI::Menubar;
using GUI::Toolbar;
using GUI::ToolbarTool;
using QENTest::NativeScript;
using Root::Enum_LogLevel;

namespace {

// Handlers wrapped in NativeScript are plain functions without captures, so what they see goes
// into this global. Records stand in the order the handlers ran, which lets one vector comparison
// check both the content and the order of the dispatch. Tests clear it between steps so that each
// comparison covers the last step alone.
std::vector<std::string> g_seen;
// Both handlers copy this into Root::SystemInfo::CancelEvent, so a test chooses before a click
// whether the handler it reaches will cancel.
bool g_cancel = false;

// Serves both a menu bar's MenuClicked and a toolbar's Selected, which pass the same values. One
// record is sender name, id, text and data name joined by blanks: a bar named "bar", id 7, text
// "Open" and data named "payload" give "bar 7 Open payload".
void RecordValues(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Root::Instance> sender, int32_t id, String text,
    QEN::StrongPtr<QEN::Abstract> data)
{
    // Data arrives as QEN::Abstract, so the name is reached through a cast to Root::Instance. The
    // cast also gives null for null data, and both cases are recorded as "-".
    auto* named = dynamic_cast<Root::Instance*>(data.Ptr());
    g_seen.push_back(sender->Name + " " + std::to_string(id) + " " + text + " " + (named ? named->Name : "-"));
    // Written on each call, for false as well as true, so a cancel left by an earlier handler does
    // not carry over into this event.
    Root::SystemInfo::CancelEvent = g_cancel;
}

void RecordClicked(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Root::Instance> sender)
{
    g_seen.push_back("Clicked " + sender->Name);
    Root::SystemInfo::CancelEvent = g_cancel;
}

// Name and Text get the same string because the two handlers record different ones: RecordClicked
// writes the sender's Name, RecordValues the text passed with the event. Titles made here carry a
// Clicked handler too, so an unexpected event from a title would show up in g_seen.
QEN::StrongPtr<Menu> Entry(const char* text, Menu::Enum_MenuStyle style = Menu::Enum_MenuStyle::E_Button)
{
    QEN::StrongPtr<Menu> menu = Menu::Func__New();
    menu->Name = text;
    menu->Text = text;
    menu->Style = style;
    menu->evt_Clicked = NativeScript(&RecordClicked);
    return menu;
}

// Built like Entry, with the ToolID on top that Selected hands on. The tool has no toolkit
// counterpart yet; that comes when a toolbar holding it is created or when it is added to a
// created one.
QEN::StrongPtr<ToolbarTool> Tool(const char* text, ToolbarTool::Enum_ToolbarToolStyle style, int32_t id)
{
    QEN::StrongPtr<ToolbarTool> tool = ToolbarTool::Func__New();
    tool->Name = text;
    tool->Text = text;
    tool->Style = style;
    tool->ToolID = id;
    tool->evt_Clicked = NativeScript(&RecordClicked);
    return tool;
}

// The GTK item of an entry, found in the menu the entry's toolkit item sits in.
GtkWidget* ItemWidget(Menu& menu)
{
    // An entry has a toolkit item only while it belongs to a created bar. Otherwise the result is
    // null, which ClickWidget reports as a test failure.
    Toolkit::gui_menu* item = menu.GetNativeItem();
    auto* parent = item ? static_cast<GtkWidget*>(item->get_menu_handle()) : nullptr;
    if (!parent)
        return nullptr;
    GtkWidget* found = nullptr;
    // GTK returns a newly allocated list whose elements stay owned by the container, so only the
    // list is freed. Hidden children are in it as well, which is why a hidden entry can be found
    // here.
    GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
    for (GList* child = children; child; child = child->next) {
        // Matching goes by the implementation pointer stored on the widget, not by the label, so
        // entries with equal text and separators without a label are told apart.
        if (g_object_get_data(G_OBJECT(child->data), "qen-menu") == static_cast<void*>(item->get_impl()))
            found = GTK_WIDGET(child->data);
    }
    g_list_free(children);
    return found;
}

// Counts positions among all children, hidden ones included, so the index of an entry stays
// comparable before and after it is shown.
int IndexInMenu(GtkWidget* item)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(item)));
    const int index = g_list_index(children, item);
    g_list_free(children);
    return index;
}

// The GTK tool item of a tool, among the items of its toolbar.
GtkWidget* ToolWidget(Toolbar& toolbar, ToolbarTool& tool)
{
    // Needs a created toolbar, since Handle is followed right away. The outer widget of the native
    // window is the GtkToolbar itself.
    GtkWidget* bar = static_cast<Toolkit::gui_gtk_window*>(toolbar.Handle->get_native_widget())->outer();
    for (int i = 0; i < gtk_toolbar_get_n_items(GTK_TOOLBAR(bar)); ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(bar), i);
        // The test for a native tool comes first because its implementation pointer is read next.
        // A tool without one matches nothing and the function ends with null.
        if (tool.GetNativeTool()
            && g_object_get_data(G_OBJECT(item), "qen-tool") == static_cast<void*>(tool.GetNativeTool()->get_impl()))
            return GTK_WIDGET(item);
    }
    return nullptr;
}

// Pure red pixels of the whole test screen; the picture is kept in the build tree under the name.
int RedPixelsOnScreen(const char* keep)
{
    // The root window covers the whole screen, so an open menu, which is a window of its own, is
    // in the picture together with the main window.
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    // A failed capture gives -1, which cannot be mistaken for a picture without any red, which
    // gives 0.
    if (!shot)
        return -1;
    gdk_pixbuf_save(shot, keep, "png", nullptr, nullptr);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    // Rows may be padded, so the address of a pixel is built from the row stride and not from
    // width times channels.
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int red = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            // Only exact 255, 0, 0 counts; blended edges and other reds of the theme are left out.
            // The comparison adds 1 or 0, and alpha, where there is one, is not looked at.
            red += p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
    }
    g_object_unref(shot);
    return red;
}

} // namespace

// Adds the pointer handling and the event records to the value controls fixture. Clicks go through
// the real X pointer, so a test passes only if the widget is actually on screen where GTK says it
// is.
class MenuToolbarFixture : public QENTest::ValueControlsFixture {
protected:
    void SetUp() override
    {
        // The globals outlive a test within the same process, so records and a cancel setting from
        // the previous one are dropped before anything is built.
        g_seen.clear();
        g_cancel = false;
        ValueControlsFixture::SetUp();
        m_pointer = QENTest::RunCommand("xdotool getmouselocation");
    }

    // Tests that run later on the display find the pointer where it was: some of them click relative to it.
    void TearDown() override
    {
        int x = 0;
        int y = 0;
        // xdotool prints the position in the form "x:12 y:34" followed by more fields. Both
        // numbers must be read; for any other output the pointer is left where it is.
        if (std::sscanf(m_pointer.c_str(), "x:%d y:%d", &x, &y) == 2)
            QENTest::RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        ValueControlsFixture::TearDown();
    }

    // The raw answer of xdotool from SetUp, parsed only in TearDown.
    std::string m_pointer;

    void ClickWidget(GtkWidget* widget)
    {
        // The assertion leaves only this helper, not the test that called it: a missing widget is
        // recorded as a failure, no click is sent, and the test goes on.
        ASSERT_NE(widget, nullptr);
        GtkWidget* top = gtk_widget_get_toplevel(widget);
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        int x = 0;
        int y = 0;
        // The click goes to the middle of the widget, turned first into coordinates of its
        // top-level and then of the screen. A 60 by 20 item at 10, 5 in a top-level whose origin
        // is 100, 200 is clicked at 140, 215. For an item in an open menu the top-level is the
        // window of that menu.
        gtk_widget_translate_coordinates(widget, top, allocation.width / 2, allocation.height / 2, &x, &y);
        gint originX = 0;
        gint originY = 0;
        gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
        Xdo(QENTest::PointerMoveArguments(originX + x, originY + y));
        Xdo("click 1");
    }

    // Opens the title's menu and chooses the entry.
    void Choose(Menu& title, Menu& entry)
    {
        // The title has to be clicked first: the entry's item has a place on the screen only once
        // its menu is open.
        ClickWidget(ItemWidget(title));
        ClickWidget(ItemWidget(entry));
    }

    // Runs xdotool on its own after the delay, while the test is held in a pop-up menu.
    void Later(const std::string& keys) { QENTest::RunCommand("(sleep 1; xdotool " + keys + ") >/dev/null 2>&1 &"); }
};

TEST_F(MenuToolbarFixture, AChoiceRaisesMenuClickedWithTheEntryValuesThenTheEntryClicked)
{
    QEN::StrongPtr<Menu> file = Entry("File");
    QEN::StrongPtr<Menu> open = Entry("Open");
    open->MenuID = 7;
    // Any named instance would do as data; a Menu is used just because it has a Name that
    // RecordValues can print.
    QEN::StrongPtr<Menu> payload = Menu::Func__New();
    payload->Name = "payload";
    open->Data = payload;
    QEN::StrongPtr<Menu> recent = Entry("Recent");
    QEN::StrongPtr<Menu> last = Entry("Last");
    last->MenuID = 9;
    // Last sits two levels below the bar, under Recent under File, so its choice has to find the
    // bar through more than one parent.
    recent->Func__Add_Menus(last);
    file->Func__Add_Menus(open);
    file->Func__Add_Menus(recent);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->Name = "bar";
    bar->evt_MenuClicked = NativeScript(&RecordValues);
    bar->Func__Add_Menus(file);
    Show({ bar });
    ASSERT_NE(ItemWidget(*file), nullptr);
    EXPECT_TRUE(GTK_IS_MENU_BAR(gtk_widget_get_parent(ItemWidget(*file))));
    // Showing the bar gives its owner to the entries as well, down to one inside a title's menu.
    EXPECT_EQ(open->OwnerInstance.lock().Ptr(), bar->OwnerInstance.lock().Ptr());

    Choose(*file, *open);
    EXPECT_EQ(g_seen, (std::vector<std::string> { "bar 7 Open payload", "Clicked Open" }));
    // An entry of a submenu is found below its title.
    g_seen.clear();
    ClickWidget(ItemWidget(*file));
    ClickWidget(ItemWidget(*recent));
    ClickWidget(ItemWidget(*last));
    // Opening File and Recent on the way adds no record although both have a Clicked handler. The
    // "-" is there because Last has no data.
    EXPECT_EQ(g_seen, (std::vector<std::string> { "bar 9 Last -", "Clicked Last" }));
    // A MenuClicked handler that cancels keeps the entry's Clicked from running.
    g_seen.clear();
    g_cancel = true;
    Choose(*file, *open);
    EXPECT_EQ(g_seen, (std::vector<std::string> { "bar 7 Open payload" }));
    // Without a MenuClicked handler the entry's Clicked still runs.
    g_seen.clear();
    g_cancel = false;
    bar->evt_MenuClicked = nullptr;
    Choose(*file, *open);
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Open" }));
}

TEST_F(MenuToolbarFixture, CheckRadioHiddenAndDisabledEntries)
{
    QEN::StrongPtr<Menu> view = Entry("View");
    QEN::StrongPtr<Menu> wrap = Entry("Wrap", Menu::Enum_MenuStyle::E_Checkbox);
    QEN::StrongPtr<Menu> left = Entry("Left", Menu::Enum_MenuStyle::E_RadioGroup);
    // This and the Visible and Enabled fields below are written before the bar exists, so the
    // checks after Show prove that creation carries the stored values over to the items.
    left->Checked = true;
    QEN::StrongPtr<Menu> right = Entry("Right", Menu::Enum_MenuStyle::E_RadioGroup);
    QEN::StrongPtr<Menu> line = Entry("Line", Menu::Enum_MenuStyle::E_Separator);
    QEN::StrongPtr<Menu> hidden = Entry("Hidden");
    hidden->Visible = false;
    QEN::StrongPtr<Menu> disabled = Entry("Disabled");
    disabled->Enabled = false;
    for (const auto& entry : { wrap, left, right, line, hidden, disabled })
        view->Func__Add_Menus(entry);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->Func__Add_Menus(view);
    Show({ bar });
    EXPECT_TRUE(left->Get_Checked());
    EXPECT_FALSE(hidden->Get_Visible());
    EXPECT_FALSE(disabled->Get_Enabled());
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(ItemWidget(*line)));

    Choose(*view, *wrap);
    EXPECT_TRUE(wrap->Get_Checked());
    // Choosing the same check entry twice brings it back to unchecked, and each choice raises
    // Clicked, as the two "Clicked Wrap" records further down show.
    Choose(*view, *wrap);
    EXPECT_FALSE(wrap->Get_Checked());
    Choose(*view, *right);
    EXPECT_TRUE(right->Get_Checked());
    EXPECT_FALSE(left->Get_Checked());
    // The entries read the state the user chose; a program change goes to the item.
    left->Set_Checked(true);
    EXPECT_FALSE(right->Get_Checked());
    // Three choices by the user give three records. Left losing its check to Right raises nothing,
    // and neither does the Set_Checked call that gives it back.
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Wrap", "Clicked Wrap", "Clicked Right" }));

    // A hidden entry keeps its place between its neighbours.
    GtkWidget* hiddenItem = ItemWidget(*hidden);
    // The place is taken while the entry is still hidden. Were the item built or inserted only on
    // showing, the index could differ or the widget pointer held here would no longer be the
    // entry's.
    const int place = IndexInMenu(hiddenItem);
    EXPECT_FALSE(gtk_widget_get_visible(hiddenItem));
    hidden->Set_Visible(true);
    EXPECT_TRUE(gtk_widget_get_visible(hiddenItem));
    EXPECT_EQ(IndexInMenu(hiddenItem), place);
    EXPECT_TRUE(hidden->Get_Visible());

    // A disabled entry does nothing when clicked.
    g_seen.clear();
    Choose(*view, *disabled);
    // A menu still open would hold the pointer and keyboard for the steps that follow, so it is
    // closed by key whatever the click did.
    Xdo("key Escape");
    EXPECT_TRUE(g_seen.empty());
    disabled->Set_Enabled(true);
    EXPECT_TRUE(disabled->Get_Enabled());
}

TEST_F(MenuToolbarFixture, SetMenusOnACreatedBarReplacesTheItems)
{
    QEN::StrongPtr<Menu> first = Entry("First");
    QEN::StrongPtr<Menu> inner = Entry("Inner");
    first->Func__Add_Menus(inner);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->Func__Add_Menus(first);
    Show({ bar });
    // Fetched once and used for every count below, so the bar's widget has to outlast Set_Menus:
    // only the items in it are replaced.
    auto* gtkBar = static_cast<GtkWidget*>(static_cast<Toolkit::gui_menubar*>(bar->Handle)->get_menu_handle());
    auto titles = [&] {
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtkBar));
        const guint count = g_list_length(children);
        g_list_free(children);
        return count;
    };
    EXPECT_EQ(titles(), 1u);
    QEN::StrongPtr<Menu> second = Entry("Second");
    // First is already on the bar and appears in the new list again. Two titles, not three, show
    // that its old item went before the new one was built.
    bar->Set_Menus(QEN::Array<QEN::StrongPtr<Menu>> { first, second });
    EXPECT_EQ(titles(), 2u);
    // The bar gets its own list back. The setter must not lose the entries by clearing that list,
    // nor add them a second time.
    bar->Set_Menus(bar->Menus);
    EXPECT_EQ(titles(), 2u);
    // An entry dropped from the tree no longer holds an item of this bar.
    bar->Set_Menus(QEN::Array<QEN::StrongPtr<Menu>> { second });
    EXPECT_EQ(titles(), 1u);
    EXPECT_EQ(first->GetNativeItem(), nullptr);
    // Inner was never on the bar directly; it loses its item because dropping First detaches
    // everything below it.
    EXPECT_EQ(inner->GetNativeItem(), nullptr);
    // Second has no entries, so the title stands for both arguments and is clicked twice. The
    // clicks reach the rebuilt item; what they record is not checked here.
    Choose(*second, *second);
    Xdo("key Escape");
    // Bars and entries go in either order.
    bar->Func_Destroy();
    EXPECT_EQ(second->GetNativeItem(), nullptr);
    // The bar is created again so that the next step drops the test's handle on a bar that still
    // has items. Second, which the test keeps, must be detached by that too.
    bar->Func_Create();
    bar = nullptr;
    GUI::Func_Tick();
    EXPECT_EQ(second->GetNativeItem(), nullptr);
}

TEST_F(MenuToolbarFixture, ShowOpensAPopupThatBlocksUntilClosed)
{
    QEN::StrongPtr<Menu> context = Entry("Context");
    QEN::StrongPtr<Menu> alpha = Entry("Alpha");
    alpha->MenuID = 1;
    context->Func__Add_Menus(alpha);
    context->Func__Add_Menus(Entry("Beta"));
    Show({});
    {
        QEN::LogCapture log;
        // No key press is scheduled for this call: without an owner it has to log the error and
        // return at once instead of waiting in a menu.
        context->Func_Show();
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Can't display a pop-up menu without it having an owner."))
            << log.Text();
    }
    context->OwnerInstance = column;
    MoveTo(*column, 20, 20);
    // Escape closes it without an event; one frame tick ran before the menu opened.
    int ticks = 0;
    bool done = false;
    // The callback counts the call and then returns done through the comma operator, so it keeps
    // waiting while done is false. Adding it runs it once right away, hence the count of 1
    // asserted next.
    m_engine->AddWaitCallback(
        "test", 1, [&] { return ++ticks, done; }, [] {});
    ASSERT_EQ(ticks, 1);
    // Has to come before Func_Show, which does not return until the menu is closed. The delay
    // gives the menu time to open before the key arrives.
    Later("key Escape");
    context->Func_Show();
    EXPECT_TRUE(g_seen.empty());
    // One run from adding the callback and one from the tick inside Func_Show make 2. A higher
    // count would mean that frames went on ticking while the menu was open.
    EXPECT_EQ(ticks, 2);
    // The callback refers to local variables of this test, so it is ended here: with done set, the
    // next tick sees it return true and finish. This also keeps it out of the second show.
    done = true;
    Root::SystemInfo::Tick();
    // Down selects the first entry, Alpha, and Return chooses it.
    Later("key Down Return");
    context->Func_Show();
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Alpha" }));
    // The shown menu itself is left as it was.
    EXPECT_EQ(alpha->GetNativeItem(), nullptr);
    EXPECT_EQ(alpha->OwnerInstance.lock(), nullptr);
    // An entry below a window's bar finds its owner through the bar.
    g_seen.clear();
    // With its own owner cleared, the menu can only find one through the bar it is added to. The
    // bar itself is never created; it just has the column as its owner.
    context->OwnerInstance = nullptr;
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->OwnerInstance = column;
    bar->Func__Add_Menus(context);
    Later("key Down Down Return");
    // Alpha turns into a title with a submenu while the delayed keys are still waiting. The two
    // Down presses pass over it to Beta without going into Nested.
    alpha->Func__Add_Menus(Entry("Nested"));
    context->Func_Show();
    // A bar that is not a pop-up refuses to show.
    QEN::LogCapture log;
    bar->Func_Show();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error,
        "Window menu bar cannot be shown as popup context menu without Popup property set to true."));
    // Still the one record from the pop-up before: the refused bar raised no event.
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Beta" }));
}

TEST_F(MenuToolbarFixture, ToolClicksRaiseClickedThenSelected)
{
    QEN::StrongPtr<ToolbarTool> save = Tool("Save", ToolbarTool::Enum_ToolbarToolStyle::E_Button, 7);
    QEN::StrongPtr<ToolbarTool> bold = Tool("Bold", ToolbarTool::Enum_ToolbarToolStyle::E_Checkbox, 8);
    QEN::StrongPtr<ToolbarTool> gap = Tool("", ToolbarTool::Enum_ToolbarToolStyle::E_Separator, 0);
    QEN::StrongPtr<ToolbarTool> left = Tool("Left", ToolbarTool::Enum_ToolbarToolStyle::E_RadioGroup, 9);
    QEN::StrongPtr<ToolbarTool> right = Tool("Right", ToolbarTool::Enum_ToolbarToolStyle::E_RadioGroup, 10);
    QEN::StrongPtr<Menu> payload = Menu::Func__New();
    payload->Name = "payload";
    save->Data = payload;
    QEN::StrongPtr<Toolbar> toolbar = Toolbar::Func__New();
    toolbar->Name = "toolbar";
    toolbar->evt_Selected = NativeScript(&RecordValues);
    // The order matters for the radio tools: Left and Right stand next to each other after the
    // separator, and choosing one takes the check from the other.
    for (const auto& tool : { save, bold, gap, left, right })
        toolbar->Func__Add_Tools(tool);
    Show({ toolbar });
    EXPECT_TRUE(GTK_IS_SEPARATOR_TOOL_ITEM(ToolWidget(*toolbar, *gap)));
    EXPECT_TRUE(GTK_IS_TOGGLE_TOOL_BUTTON(ToolWidget(*toolbar, *bold)));

    ClickWidget(ToolWidget(*toolbar, *save));
    // The order is the reverse of the menus: the tool's own Clicked runs first and the toolbar's
    // Selected after it, so here it is Clicked that can cancel.
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Save", "toolbar 7 Save payload" }));
    g_seen.clear();
    ClickWidget(ToolWidget(*toolbar, *bold));
    EXPECT_TRUE(bold->Get_Checked());
    ClickWidget(ToolWidget(*toolbar, *left));
    ClickWidget(ToolWidget(*toolbar, *right));
    EXPECT_TRUE(right->Get_Checked());
    EXPECT_FALSE(left->Get_Checked());
    // Three clicks give six records, two for each tool clicked. Left losing its check to Right
    // adds none.
    EXPECT_EQ(g_seen,
        (std::vector<std::string> { "Clicked Bold", "toolbar 8 Bold -", "Clicked Left", "toolbar 9 Left -",
            "Clicked Right", "toolbar 10 Right -" }));
    // A Clicked handler that cancels keeps Selected from running.
    g_seen.clear();
    g_cancel = true;
    ClickWidget(ToolWidget(*toolbar, *save));
    EXPECT_EQ(g_seen, (std::vector<std::string> { "Clicked Save" }));
    // A tool without a Clicked handler is traced and still selected.
    g_seen.clear();
    g_cancel = false;
    save->evt_Clicked = nullptr;
    QEN::LogCapture log;
    ClickWidget(ToolWidget(*toolbar, *save));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Trace, "Selected: ???.toolbar {Save}")) << log.Text();
    EXPECT_EQ(g_seen, (std::vector<std::string> { "toolbar 7 Save payload" }));

    // A push tool has no state: the toolkit refuses on the error stream and the tool reads false.
    save->Checked = true;
    // One capture spans both refused calls, the state read on the push tool and the label set on
    // the separator. The text is collected before the checks so that the error stream is restored
    // first.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save->Get_Checked());
    gap->Set_Text("x");
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        refused.find("Only GUI_TOOL_RADIOBUTTON and GUI_TOOL_TOGGLEBUTTON have a state property."), std::string::npos);
    EXPECT_NE(refused.find("GUI_TOOL_SEPARATOR does not have a label property."), std::string::npos);
    EXPECT_FALSE(save->Checked);
    save->Set_Enabled(false);
    EXPECT_FALSE(gtk_widget_get_sensitive(ToolWidget(*toolbar, *save)));
    save->Set_TooltipText("Store it");
    EXPECT_EQ(save->Get_TooltipText(), "Store it");
}

TEST_F(MenuToolbarFixture, ToolsEditsKeepTheToolkitToolbarInOrder)
{
    QEN::StrongPtr<ToolbarTool> a = Tool("A", ToolbarTool::Enum_ToolbarToolStyle::E_Button, 1);
    QEN::StrongPtr<ToolbarTool> b = Tool("B", ToolbarTool::Enum_ToolbarToolStyle::E_Button, 2);
    QEN::StrongPtr<ToolbarTool> c = Tool("C", ToolbarTool::Enum_ToolbarToolStyle::E_Checkbox, 3);
    QEN::StrongPtr<Toolbar> toolbar = Toolbar::Func__New();
    toolbar->Set_Tools(QEN::Array<QEN::StrongPtr<ToolbarTool>> { a, b });
    Show({ toolbar });
    // Puts three views into one string: the names of the elements whose native tool is found in
    // the toolkit toolbar, in toolkit order, then the number of GTK items. "AB/2" means A and B in
    // that order with two widgets. A toolkit tool that belongs to none of the three elements would
    // count in neither name, but its widget would show in the number.
    auto shown = [&] {
        std::string names;
        for (const Toolkit::gui_tool_entry& entry : static_cast<Toolkit::gui_toolbar*>(toolbar->Handle)->get_tools())
            for (const auto& tool : { a, b, c })
                if (tool->GetNativeTool() == entry.tool)
                    names += tool->Text;
        GtkWidget* bar = static_cast<Toolkit::gui_gtk_window*>(toolbar->Handle->get_native_widget())->outer();
        return names + "/" + std::to_string(gtk_toolbar_get_n_items(GTK_TOOLBAR(bar)));
    };
    EXPECT_EQ(shown(), "AB/2");
    toolbar->Func__Add_Tools(c);
    EXPECT_EQ(shown(), "ABC/3");
    // Insertions and replacements wait for the next rebuild.
    toolbar->Func__InsertAt_Tools(0, c);
    EXPECT_EQ(toolbar->Func__Size_Tools(), 4);
    EXPECT_EQ(shown(), "ABC/3");
    // Removing the inserted C takes C's toolkit tool off: the toolkit toolbar follows the element's tool.
    toolbar->Func__RemoveAt_Tools(0);
    EXPECT_EQ(shown(), "AB/2");
    // This takes A off: the element's list goes from A, B, C to B, C, while the toolkit toolbar is
    // left with B only.
    toolbar->Func__RemoveAt_Tools(0);
    EXPECT_EQ(shown(), "B/1");
    // The removed tool keeps its toolkit tool; adding it again builds a new one at the end.
    EXPECT_NE(a->GetNativeTool(), nullptr);
    toolbar->Func__Add_Tools(a);
    EXPECT_EQ(shown(), "BA/2");
    toolbar->Func__SetAt_Tools(0, c);
    // Replacing the first tool made the list C, C, A, and setting the list back rebuilds from it.
    // C can hold only one toolkit tool, so the two places give one item and the result is "CA/2".
    toolbar->Set_Tools(toolbar->Tools);
    EXPECT_EQ(shown(), "CA/2");
    {
        QEN::LogCapture log;
        QEN::StrongPtr<Menu> menu = Menu::Func__New();
        // A null entry is refused with a message and not stored: two calls, one on a menu and one
        // on a bar, leave both lists empty and two lines in the log.
        menu->Func__Add_Menus(nullptr);
        QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
        bar->Func__Add_Menus(nullptr);
        EXPECT_EQ(menu->Func__Size_Menus() + bar->Func__Size_Menus(), 0);
        EXPECT_EQ(log.Count(), 2u) << log.Text();
        log.Clear();
        toolbar->Func__Add_Tools(nullptr);
        // Index 9 is past the end. Together with the null tool before it, this makes two messages,
        // counted afresh after the Clear.
        toolbar->Func__RemoveAt_Tools(9);
        EXPECT_EQ(log.Count(), 2u) << log.Text();
    }
    toolbar->Func__Clear_Tools();
    EXPECT_EQ(shown(), "/0");
    EXPECT_EQ(toolbar->Func__Size_Tools(), 0);

    // One tool on two created toolbars: building it on one takes it off the other, which stays usable.
    QEN::StrongPtr<Toolbar> other = Toolbar::Func__New();
    other->Func_Create();
    other->Func__Add_Tools(b);
    toolbar->Set_Tools(QEN::Array<QEN::StrongPtr<ToolbarTool>> { b, a });
    EXPECT_EQ(static_cast<Toolkit::gui_toolbar*>(other->Handle)->get_tools().size(), 0u);
    // The list of this toolbar still holds B although its toolkit side is empty. Setting it back
    // builds B here and so takes it off the first toolbar, which keeps A.
    other->Set_Tools(other->Tools);
    EXPECT_EQ(static_cast<Toolkit::gui_toolbar*>(other->Handle)->get_tools().size(), 1u);
    EXPECT_EQ(shown(), "A/1");
    // A destroyed toolbar leaves its tools detached; setters then only store, and a rebuild makes new tools.
    other->Func_Destroy();
    EXPECT_EQ(b->GetNativeTool(), nullptr);
    b->Set_Text("B2");
    // B is a push tool, for which a live toolkit tool would refuse a state. Without one, the
    // setter has nothing to ask and just stores the value.
    b->Set_Checked(true);
    EXPECT_EQ(b->Get_Text(), "B2");
    GUI::Func_Tick();
    other->Func_Create();
    EXPECT_NE(b->GetNativeTool(), nullptr);
    other = nullptr;
    GUI::Func_Tick();
    EXPECT_EQ(b->GetNativeTool(), nullptr);
    // No check follows: the call itself is the test, as the setter must not reach for a toolkit
    // tool that went with its toolbar.
    b->Set_Text("B3");
}

TEST_F(MenuToolbarFixture, IconsAreTintedAndScaledByTheirBar)
{
    // The pixel counts below are worked out for this DPI, so it is set here and not taken from the
    // display.
    Root::SystemInfo::Dpi = 96;
    // White is used because the red tint turns it into exactly 255, 0, 0, the only value
    // RedPixelsOnScreen counts.
    QEN::StrongPtr<Root::Image> white = GUI::Func_CreateImage(8, 8, Root::Color(255, 255, 255, 255), true);
    QEN::StrongPtr<ToolbarTool> tool = Tool("Paint", ToolbarTool::Enum_ToolbarToolStyle::E_Button, 1);
    tool->Icon = white;
    QEN::StrongPtr<Toolbar> toolbar = Toolbar::Func__New();
    toolbar->IconTintColor = Root::Color(255, 0, 0, 255);
    toolbar->IconScale = 2.0f;
    toolbar->Func__Add_Tools(tool);
    QEN::StrongPtr<Menu> title = Entry("Colours");
    QEN::StrongPtr<Menu> red = Entry("Red");
    red->Icon = white;
    title->Func__Add_Menus(red);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->IconTintColor = Root::Color(255, 0, 0, 255);
    bar->IconScale = 2.0f;
    bar->Func__Add_Menus(title);
    Show({ bar, toolbar });
    // 8 by 8 white at scale 2 in red: 256 red pixels for each icon shown.
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-toolbar.png"), 256);
    // The open menu would cover the toolbar below the bar.
    toolbar->Set_Visible(false);
    Toolkit::Testing::Settle(10);
    ClickWidget(ItemWidget(*title));
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-open.png"), 256);
    Xdo("key Escape");
    // A new icon replaces the old one at once for a loaded image.
    toolbar->Set_Visible(true);
    QEN::StrongPtr<Root::Image> small = GUI::Func_CreateImage(4, 4, Root::Color(255, 255, 255, 255), true);
    tool->Set_Icon(small);
    Toolkit::Testing::Settle(10);
    // 4 by 4 at scale 2 covers 8 by 8, so 64 pixels. The tint and scale come from the toolbar
    // again, though only the tool's icon was set.
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-toolbar-new-icon.png"), 64);
    // A null icon takes the picture away; the old one must not stay on the button, so no red is
    // left.
    tool->Set_Icon(nullptr);
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-toolbar-no-icon.png"), 0);
}

TEST_F(MenuToolbarFixture, ScriptsReachEveryMemberAndGetTheCountMessages)
{
    // A Lua chunk and the text Eval is expected to give for it: the returned value, "nil" when
    // nothing is returned, or the error message with its position.
    struct Case {
        const char* chunk;
        const char* result;
    };
    // Results are mostly several members joined without blanks. The first, "0-10110", is Style 0,
    // empty Text, MenuID -1, Checked 0, Visible 1, Enabled 1 and no entries. Booleans read as 0 or
    // 1, and Checked = 2 reads back as 1. A Style of -1 comes back unsigned, as 4294967295.
    // Changing a fetched Menus or Tools table leaves the object's list alone, while changing a
    // tool inside it, or a channel of IconTintColor, reaches the object.
    const Case cases[] = {
        { "local m = GUI.Menu() return m.Style .. m.Text .. m.MenuID .. m.Checked .. m.Visible .. m.Enabled .. "
          "#m.Menus",
            "0-10110" },
        { "local m = GUI.Menu() m.Style = 7 m.MenuID = -1 m.Text = 'Go' m.Checked = 2 return m.Style .. m.MenuID .. "
          "m.Text .. m.Checked",
            "7-1Go1" },
        { "local m = GUI.Menu() m.Style = -1 return m.Style", "4294967295" },
        { "local m = GUI.Menu() local a = GUI.Menu() a.Text = 'a' m:_Add_Menus(a) "
          "return m:_Size_Menus() .. m:_GetAt_Menus(0).Text .. tostring(a.ParentMenu == m)",
            "1atrue" },
        { "local m = GUI.Menu() local a = GUI.Menu() local b = GUI.Menu() b.Text = 'b' m:_Add_Menus(a) "
          "m:_Add_Menus(b) return m:_GetBackAt_Menus(0).Text",
            "b" },
        { "local m = GUI.Menu() local a = GUI.Menu() local b = GUI.Menu() m:_Add_Menus(a) "
          "m:_Insert_Menus(GUI.Menu(), b) m:_Insert_Menus(a, b) m:_Remove_Menus(a) return m:_Size_Menus() .. "
          "tostring(m:_GetAt_Menus(0) == b)",
            "1true" },
        { "local m = GUI.Menu() local t = m.Menus t[1] = GUI.Menu() return #m.Menus", "0" },
        { "local m = GUI.Menu() m.Menus = { GUI.Menu(), GUI.Menu() } return #m.Menus", "2" },
        { "local m = GUI.Menu() m:_InsertAt_Menus(0)",
            "test:1: Function 'GUI::Menu::_InsertAt_Menus' expected 2 argument(s), but 1 was provided. "
            "(GUI.Menu._InsertAt_Menus(Index: int, Value: GUI.Menu))" },
        { "local m = GUI.Menu() m:Show(nil, Root.Vector2(1, 2), 3)",
            "test:1: Function 'GUI::Menu::Show' expected 0 to 2 arguments, but 3 was provided. (GUI.Menu.Show(Window: "
            "GUI.Window = null, Position: Root.Vector2 = 0,0))" },
        { "local m = GUI.Menu() m:_Add_Menus(nil) return m:_Size_Menus()",
            "test:1: Value of type 'GUI.Menu' expected; found: nil" },
        { "local m = GUI.Menu() m.Text = 'x' local c = m:_Clone() return c.Text .. tostring(c == m)", "xfalse" },
        { "local b = GUI.Menubar() return b.Popup .. b.IconScale .. b.IconTintColor.Red .. #b.Menus", "01.02550" },
        { "local b = GUI.Menubar() b.IconTintColor.Red = 9 b.IconScale = 1.5 b.Popup = 1 "
          "return b.IconTintColor.Red .. b.IconScale .. b.Popup",
            "91.51" },
        { "local b = GUI.Menubar() local m = GUI.Menu() b:_Add_Menus(m) return tostring(m.ParentMenubar == b)",
            "true" },
        { "local b = GUI.Menubar() b:Show()", "nil" },
        { "local b = GUI.Menubar() b:_Set_IconTintColor()",
            "test:1: Setter function 'GUI::Menubar::IconTintColor' expected 1 argument, but 0 was provided. "
            "(GUI.Menubar.IconTintColor: Root.Color)" },
        { "local t = GUI.ToolbarTool() return t.Style .. t.Checked .. t.Text .. t.ToolID .. t.Enabled", "00-11" },
        { "local t = GUI.ToolbarTool() t.Style = 12 t.ToolID = -1 t.TooltipText = 'tip' "
          "return t.Style .. t.ToolID .. t.TooltipText",
            "12-1tip" },
        { "local t = GUI.ToolbarTool() t.Style = -1 return t.Style", "4294967295" },
        { "local b = GUI.Toolbar() local t = GUI.ToolbarTool() t.Text = 't' b:_Add_Tools(t) "
          "return b:_Size_Tools() .. tostring(t.Toolbar == b) .. b.Tools[1].Text",
            "1truet" },
        { "local b = GUI.Toolbar() local t = GUI.ToolbarTool() b:_Add_Tools(t) b:_Add_Tools(t) b:_Remove_Tools(t) "
          "b:_Insert_Tools(GUI.ToolbarTool(), t) return b:_Size_Tools()",
            "1" },
        { "local b = GUI.Toolbar() local t = GUI.ToolbarTool() b:_Add_Tools(t) local list = b.Tools list[1] = nil "
          "b.Tools[1].Enabled = false return #b.Tools .. t.Enabled",
            "10" },
        { "local b = GUI.Toolbar() b.IconScale = 1.5 return b.IconScale", "1.5" },
        { "local b = GUI.Toolbar() b:_InsertAt_Tools(0)",
            "test:1: Function 'GUI::Toolbar::_InsertAt_Tools' expected 2 argument(s), but 1 was provided. "
            "(GUI.Toolbar._InsertAt_Tools(Index: int, Value: GUI.ToolbarTool))" },
        { "local t = GUI.ToolbarTool() t:_Set_TooltipText()",
            "test:1: Setter function 'GUI::ToolbarTool::TooltipText' expected 1 argument, but 0 was provided. "
            "(GUI.ToolbarTool.TooltipText: String)" },
        { "local b = GUI.Toolbar() b:_Add_Tools(nil) return b:_Size_Tools()",
            "test:1: Value of type 'GUI.ToolbarTool' expected; found: nil" },
        { "local b = GUI.Toolbar() local t = GUI.ToolbarTool() t.Style = 1 b:_Add_Tools(t) b:Create() t.Checked = 1 "
          "local c = t.Checked b:Destroy() t.Checked = false return c .. t.Checked .. tostring(t.Toolbar == b)",
            "10true" },
        { "local b = GUI.Toolbar() b:_Add_Tools(GUI.ToolbarTool()) local c = b:_Clone() "
          "return c:_Size_Tools() .. tostring(c.Tools[1] == b.Tools[1]) .. tostring(c.Tools[1].Toolbar == c)",
            "1falsetrue" },
    };
    // The chunks use only local variables, so their order does not matter. The chunk is printed on
    // failure because the result alone would not tell which case it was.
    for (const Case& test : cases)
        EXPECT_EQ(Eval(test.chunk), test.result) << test.chunk;
}

TEST_F(MenuToolbarFixture, StoredFormsReadBackWithParentsAndWithoutRebuilding)
{
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->IconScale = 1.5f;
    // The scale is written to the field directly, so the matching override flag is raised by hand
    // as well. The value must read back as 1.5 below.
    bar->m__Override_IconScale = true;
    QEN::StrongPtr<Menu> file = Entry("File");
    QEN::StrongPtr<Menu> wrap = Entry("Wrap", Menu::Enum_MenuStyle::E_Checkbox);
    wrap->Checked = true;
    wrap->MenuID = 4;
    file->Func__Add_Menus(wrap);
    bar->Func__Add_Menus(file);
    QEN::SerialXMLWrite writer;
    bar->Serialize(&writer);
    String xml;
    writer.Print(xml);
    // The style is stored by name, not by number. Popup was left at its default and must not
    // appear in the text at all.
    EXPECT_NE(xml.find("Style=\"Checkbox\""), String::npos) << xml;
    EXPECT_EQ(xml.find("Popup"), String::npos) << xml;

    QEN::StrongPtr<Menubar> read = Menubar::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    // The same Serialize does both directions; the object passed in decides whether it writes or
    // reads.
    read->Serialize(&reader);
    // An assertion, because the at(0) that follows needs an entry to be there.
    ASSERT_EQ(read->Func__Size_Menus(), 1);
    QEN::StrongPtr<Menu> readFile = read->Menus.at(0);
    ASSERT_EQ(readFile->Func__Size_Menus(), 1);
    QEN::StrongPtr<Menu> readWrap = readFile->Menus.at(0);
    EXPECT_EQ(readWrap->Text, "Wrap");
    EXPECT_EQ(readWrap->MenuID, 4);
    EXPECT_TRUE(readWrap->Checked);
    EXPECT_EQ(readWrap->Style, Menu::Enum_MenuStyle::E_Checkbox);
    EXPECT_FLOAT_EQ(read->IconScale, 1.5f);
    // Compares the contents behind the two handles, entries included; the handles themselves are
    // different objects.
    EXPECT_TRUE(*read == *bar) << xml;

    QEN::StrongPtr<Toolbar> toolbar = Toolbar::Func__New();
    QEN::StrongPtr<ToolbarTool> bold = Tool("Bold", ToolbarTool::Enum_ToolbarToolStyle::E_Checkbox, 8);
    bold->TooltipText = "Bold text";
    toolbar->Func__Add_Tools(bold);
    QEN::SerialXMLWrite toolWriter;
    toolbar->Serialize(&toolWriter);
    String toolXml;
    toolWriter.Print(toolXml);
    QEN::StrongPtr<Toolbar> readToolbar = Toolbar::Func__New();
    QEN::SerialXMLRead toolReader;
    toolReader.Parse(toolXml);
    readToolbar->Serialize(&toolReader);
    ASSERT_EQ(readToolbar->Func__Size_Tools(), 1);
    EXPECT_EQ(readToolbar->Tools.at(0)->TooltipText, "Bold text");
    EXPECT_EQ(readToolbar->Tools.at(0)->ToolID, 8);
    EXPECT_TRUE(*readToolbar == *toolbar) << toolXml;
    // Reading the same handles back changes nothing and builds nothing anew.
    Show({ toolbar });
    // Remembered to compare the address after reading: an equal pointer shows that the tool was
    // not built again.
    Toolkit::gui_tool* native = bold->GetNativeTool();
    QEN::SerialXMLRead again;
    again.Parse(toolXml);
    toolbar->Serialize(&again);
    EXPECT_EQ(bold->GetNativeTool(), native);
    EXPECT_EQ(toolbar->Tools.at(0), bold);
    // A user's check is what the stored form writes.
    bold->Set_Checked(true);
    // Set_Checked reached the toolkit tool, which exists since Show. Writing the field past the
    // setter makes the two disagree, and the stored form must follow the tool, not the field.
    bold->Checked = false;
    QEN::SerialXMLWrite checkedWriter;
    bold->Serialize(&checkedWriter);
    String checkedXml;
    checkedWriter.Print(checkedXml);
    EXPECT_NE(checkedXml.find("Checked=\"true\""), String::npos) << checkedXml;
}

namespace {

// PNG bytes of a white picture, as a loaded image resource keeps them.
QEN::StrongPtr<Root::RFMemoryFiles> WhitePngBytes(int32_t size)
{
    QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
    format->RasterImage = std::make_shared<Toolkit::gui_image>(size, size, Toolkit::GUI_IMAGE_BGRA32);
    format->RasterImage->fill_white();
    QEN::StrongPtr<Root::RFMemoryFiles> bytes = Root::RFMemoryFiles::Func__New();
    // The function returns a value, so a fatal assertion, which returns nothing, cannot be used
    // here.
    EXPECT_EQ(format->Func_Export(bytes), Root::FormatSuccess);
    return bytes;
}

} // namespace

// An image still loading has nothing to show when the tool and the entry are built; its tinted, scaled picture
// appears on the frame that finds it loaded.
TEST_F(MenuToolbarFixture, AnIconStillLoadingAppearsOnceItHasLoaded)
{
    Root::SystemInfo::Dpi = 96;
    Root::MakeFormatPrototypes();
    QEN::StrongPtr<Root::Image> loading = Root::Image::Func__New();
    QEN::StrongPtr<Root::ResourceFormat> pending = Root::RFInternal::Func__New();
    // The pending status is what makes the image count as still loading. No thread is involved, so
    // the test alone decides when the load ends.
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    loading->AddFormat(pending);
    QEN::StrongPtr<ToolbarTool> tool = Tool("Later", ToolbarTool::Enum_ToolbarToolStyle::E_Button, 1);
    tool->Icon = loading;
    QEN::StrongPtr<Toolbar> toolbar = Toolbar::Func__New();
    toolbar->IconTintColor = Root::Color(255, 0, 0, 255);
    toolbar->IconScale = 2.0f;
    toolbar->Func__Add_Tools(tool);
    QEN::StrongPtr<Menu> title = Entry("Later");
    QEN::StrongPtr<Menu> entry = Entry("Entry");
    // The tool and the entry share one image, so a single load has to bring up both icons.
    entry->Icon = loading;
    title->Func__Add_Menus(entry);
    QEN::StrongPtr<Menubar> bar = Menubar::Func__New();
    bar->IconTintColor = Root::Color(255, 0, 0, 255);
    bar->IconScale = 2.0f;
    bar->Func__Add_Menus(title);
    // Until then the tool shows what the image had to offer: the placeholder's picture, not the loaded one.
    Show({ bar, toolbar });
    EXPECT_NE(RedPixelsOnScreen("gui-menus-loading.png"), 144);
    // A frame that finds the image still pending must not bring up the final picture either.
    Root::SystemInfo::Tick();
    EXPECT_NE(RedPixelsOnScreen("gui-menus-loading.png"), 144);

    // 6 by 6 at scale 2: 144 red pixels for each icon shown (smaller than the stand-in, so the toolbar keeps room).
    // The load ends: the stand-in formats give way to the bytes read.
    loading->Formats.clear();
    loading->AddFormat(WhitePngBytes(6));
    // Neither icon is set again: this frame alone has to notice the finished load. Settling then
    // gives GTK the time to draw the new picture before the screen is read.
    Root::SystemInfo::Tick();
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-loaded.png"), 144);
    // The toolbar's icon is hidden so that the next 144 can come only from the entry, whose menu
    // was closed while the load ended.
    toolbar->Set_Visible(false);
    Toolkit::Testing::Settle(10);
    ClickWidget(ItemWidget(*title));
    EXPECT_EQ(RedPixelsOnScreen("gui-menus-loaded-open.png"), 144);
    Xdo("key Escape");
    // The list is static, so it is emptied here to keep it from reaching tests that run later in
    // the same process.
    Root::ResourceFormat::ResourceFormats.clear();
}
