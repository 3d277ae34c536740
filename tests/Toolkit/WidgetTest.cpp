// Widget base: borders and sizes, the one-pixel rule, style hand-over, alignment, mouse events, Tab order.
#include "Toolkit/Widget.h"

#include "Toolkit/Font.h"
#include "Toolkit/TestWidgets.h"
#include "Toolkit/Theme.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Drives the widget base class through a fake backend and checks both sides of each call: what the
// widget reports, and what its FakeWindow ended up holding. The fixture gives a test its own
// backend, one event list and a handler that writes to that list, so tests share no state. Tests
// that watch events connect the handler after the setup calls, or clear the list, so that only the
// step under test is compared. Widgets put into containers are locals of the test and are detached
// by hand before it ends. The font and theme tests build their own backend instead of using the
// fixture.
class Widget : public testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them; the
    // widgets, being locals of a test body, are gone before it.
    FakeBackend backend;
    std::vector<std::string> events;
    // Has to follow events, which it is given at construction: members are initialised in the
    // order of their declaration.
    RecordingHandler recorder { events, "w" };
};

} // namespace

// A new widget has a border of 5 on each flagged side. With all four sides 100x50 leaves 90x40
// inside; left and top alone take 5 from each axis and leave 95x45. The requested, current and
// native sizes hold the inner size, while get_size adds the borders back.
TEST_F(Widget, OuterSizeRemovesFlaggedBorders)
{
    struct Case {
        uint8_t flags;
        gui_size inner;
    } cases[] = {
        { gui_border_all, { 90, 40 } },
        { gui_border_none, { 100, 50 } },
        { gui_border_left | gui_border_top, { 95, 45 } },
        { gui_border_right | gui_border_bottom, { 95, 45 } },
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.flags));
        TestWidget w(backend, "w");
        w.set_border_flags(c.flags);
        w.set_outer_size(100, 50);
        EXPECT_EQ(w.get_requested_size(), c.inner);
        EXPECT_EQ(w.get_current_size(), c.inner);
        EXPECT_EQ(w.window()->size, c.inner);
        EXPECT_EQ(w.get_size(), gui_size(100, 50));
    }
}

// Same calls as for an ordinary widget, but the window kind makes outer and inner values equal for
// both size and position, with no border flag changed.
TEST_F(Widget, WindowKindNeverAddsBorders)
{
    TestWidget w(backend, "top", gui_kind_window);
    w.set_outer_size(100, 50);
    EXPECT_EQ(w.get_current_size(), gui_size(100, 50));
    EXPECT_EQ(w.get_size(), gui_size(100, 50));
    w.set_outer_position(10, 20);
    EXPECT_EQ(w.get_inner_position(), gui_point(10, 20));
    EXPECT_EQ(w.get_outer_position(), gui_point(10, 20));
}

// The inner position is the outer one moved by the left and top borders: 10 + 3 and 20 + 3. Once
// only the right side is flagged nothing is added, since a right border does not shift the origin.
TEST_F(Widget, OuterPositionAddsLeftAndTopBorders)
{
    TestWidget w(backend, "w");
    w.set_border(3);
    w.set_outer_position(10, 20);
    EXPECT_EQ(w.window()->position, gui_point(13, 23));
    EXPECT_EQ(w.get_outer_position(), gui_point(10, 20));
    w.set_border_flags(gui_border_right);
    w.set_outer_position(10, 20);
    EXPECT_EQ(w.window()->position, gui_point(10, 20));
}

// A change counts once either axis differs by two pixels or more, and then both axes are taken
// over. From 100x50, 101x52 is applied whole, including the width that moved by only one pixel,
// whereas 101x51 and 99x49 leave the size alone and raise no event.
TEST_F(Widget, ApplySizeIgnoresOnePixelChanges)
{
    struct Case {
        gui_size outer;
        bool resized;
    } cases[] = {
        { { 101, 51 }, false },
        { { 99, 49 }, false },
        { { 101, 52 }, true },
        { { 102, 50 }, true },
        { { 98, 48 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer.width << "x" << c.outer.height);
        TestWidget w(backend, "w");
        // Without borders the outer size passed in equals the current size, so the table can
        // compare the two directly.
        w.set_border_flags(gui_border_none);
        w.apply_size(100, 50, true);
        // Connected after the first apply_size, so that setting up 100x50 is not recorded.
        w.connect(&recorder, nullptr);
        events.clear();
        w.apply_size(c.outer.width, c.outer.height, true);
        EXPECT_EQ(w.get_current_size(), c.resized ? c.outer : gui_size(100, 50));
        if (c.resized)
            EXPECT_EQ(events,
                std::vector<std::string> {
                    "w size " + std::to_string(c.outer.width) + "x" + std::to_string(c.outer.height) });
        else
            EXPECT_TRUE(events.empty());
    }
}

// With the last argument false the widget still works out its inner size, 60 - 10 by 40 - 10, but
// the native window keeps the 1x1 it started with.
TEST_F(Widget, ApplySizeWithoutApplyLeavesTheWindow)
{
    TestWidget w(backend, "w");
    w.apply_size(60, 40, false);
    EXPECT_EQ(w.get_current_size(), gui_size(50, 30));
    EXPECT_EQ(w.window()->size, gui_size(1, 1));
}

// Each axis takes the larger of the natural and requested size, then adds both borders. Requesting
// 50x10 over a natural 30x20 gives max(30, 50) + 10 = 60 and max(20, 10) + 10 = 30. A plain widget
// has no natural size, so only its borders remain: 10x10.
TEST_F(Widget, BestSizeIsNaturalOrRequestedPlusBorders)
{
    TestWidget w(backend, "w", gui_kind_button, { 30, 20 });
    EXPECT_EQ(w.get_best_size(), gui_size(40, 30));
    w.set_size(50, 10);
    EXPECT_EQ(w.get_best_size(), gui_size(60, 30));
    gui_widget plain;
    EXPECT_EQ(plain.get_natural_size(), gui_size(0, 0));
    EXPECT_EQ(plain.get_best_size(), gui_size(10, 10));
}

TEST_F(Widget, PassStyleStripsThePrefixAndKeepsTargetEntries)
{
    gui_widget owner, bar;
    gui_color red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255);
    owner.set_style({ { "scrollbar-thumb-color", red }, { "scrollbar-arrow-color", green }, { "text-color", green } });
    // The target's own arrow-color collides with the owner's scrollbar-arrow-color once the prefix
    // is gone; the blue one set here has to survive.
    bar.set_style({ { "arrow-color", blue } });
    owner.pass_style("scrollbar-", &bar);
    gui_style style = bar.get_style();
    // Two entries: thumb-color handed over and arrow-color kept. text-color lacks the prefix and
    // is not passed, so looking it up returns the fallback.
    EXPECT_EQ(style.size(), 2u);
    EXPECT_EQ(gui_style_color(style, "thumb-color", {}), red);
    EXPECT_EQ(gui_style_color(style, "arrow-color", {}), blue);
    EXPECT_EQ(gui_style_color(style, "text-color", green), green);
}

// An inner widget's map is what its outer widget handed it last: a changed entry replaces the one handed before, an
// entry the outer map no longer has goes.
TEST_F(Widget, HandStyleReplacesWhatTheInnerWidgetWasHandedBefore)
{
    gui_widget owner, bar;
    gui_color red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255);
    owner.set_style({ { "scrollbar-thumb-color", red }, { "scrollbar-arrow-color", green }, { "text-color", green } });
    owner.hand_style("scrollbar-", &bar);
    EXPECT_EQ(bar.get_style().size(), 2u);
    // The new map has no scrollbar-arrow-color, so the arrow-color handed over earlier has to
    // disappear; this is where hand_style differs from pass_style, which keeps entries of the
    // target.
    owner.set_style({ { "scrollbar-thumb-color", blue }, { "text-color", red } });
    owner.hand_style("scrollbar-", &bar);
    gui_style style = bar.get_style();
    EXPECT_EQ(style.size(), 1u);
    EXPECT_EQ(gui_style_color(style, "thumb-color", {}), blue);
    // A null inner widget is accepted, so an owner can call this without having created its bar.
    owner.hand_style("scrollbar-", nullptr);
}

// Places a 30x20 item in a 100x50 area at (10, 20). Centring adds half the free space, (100 - 30)
// / 2 = 35 and (50 - 20) / 2 = 15; right and bottom add all of it, 70 and 30. Expanding takes the
// area's size, but gives way to centring or to bottom alignment on the same axis. With no bits set
// the item stays at the top left with its own size.
TEST_F(Widget, AlignInAreaTable)
{
    struct Case {
        uint8_t alignment;
        gui_point position;
        gui_size size;
    } cases[] = {
        { 0x30, { 10 + 35, 20 + 15 }, { 30, 20 } },
        { 0x02 | 0x04, { 10, 20 }, { 30, 20 } },
        { 0x01 | 0x08, { 10 + 70, 20 + 30 }, { 30, 20 } },
        { 0x40 | 0x80, { 10, 20 }, { 100, 50 } },
        { 0x40 | 0x10, { 10 + 35, 20 }, { 30, 20 } }, // centring wins over expanding
        { 0x80 | 0x08, { 10, 20 + 30 }, { 30, 20 } },
        { 0x00, { 10, 20 }, { 30, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        gui_point position;
        // Both position and size are passed by reference and may be rewritten, so they are set up
        // anew for each case.
        gui_size size(30, 20);
        gui_widget::align_in_area(c.alignment, { 10, 20 }, { 100, 50 }, position, size);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(size, c.size);
    }
    gui_point position;
    // An item larger than its area is centred too and sticks out on both sides. The odd difference
    // shows the rounding: (50 - 61) / 2 is -5, as integer division truncates towards zero.
    gui_size large(120, 61);
    gui_widget::align_in_area(0x30, { 0, 0 }, { 100, 50 }, position, large);
    EXPECT_EQ(position, gui_point(-10, -5));
}

// The kind picks the event and the mask can suppress it. Kind 2 raises up and then click, and
// losing bit 0x10 drops only the click. Kind 8 is a drag while a button is held and a move with
// button 0; without bit 0x04 the drag is not raised.
TEST_F(Widget, MouseEventsFollowKindAndMask)
{
    struct Case {
        int32_t kind;
        uint8_t mask;
        int32_t button;
        std::vector<std::string> expected;
    } cases[] = {
        { 1, 0x1F, 1, { "w down" } },
        { 1, 0x0E, 1, {} },
        { 2, 0x1F, 1, { "w up", "w click" } },
        { 2, 0x0F, 1, { "w up" } },
        { 8, 0x1F, 2, { "w drag" } },
        { 8, 0x1F, 0, { "w move" } },
        { 8, 0x1B, 2, {} },
    };
    TestWidget w(backend, "w");
    w.connect(&recorder, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << int(c.mask));
        events.clear();
        bool handled = false;
        w.raise_mouse_event(c.kind, c.mask, handled, 3, 4, c.button);
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(handled);
    }
    std::vector<std::string> other;
    // This handler claims what it receives, which is what turns handled to true; the recorder
    // leaves it false. It writes to a list of its own.
    RecordingHandler stopper(other, "s", true);
    w.connect(&stopper, nullptr);
    bool handled = false;
    w.raise_mouse_event(2, 0x1F, handled, 0, 0, 1);
    EXPECT_TRUE(handled);
}

// Each setter adds its own bit and leaves the other's in place, so after both calls the two flags
// are set together.
TEST_F(Widget, BackgroundAndForegroundSetTheirStyleBits)
{
    TestWidget w(backend, "w");
    w.set_background_color(gui_color(1, 2, 3, 4));
    EXPECT_EQ(w.get_style_flags(), gui_style_background_set);
    w.set_foreground_color(gui_color(5, 6, 7, 8));
    EXPECT_EQ(w.get_style_flags(), gui_style_background_set | gui_style_foreground_set);
    EXPECT_EQ(w.window()->background, gui_color(1, 2, 3, 4));
    EXPECT_EQ(w.get_foreground_color(), gui_color(5, 6, 7, 8));
}

// A widget paints its background colour first unless the container it sits in shows the same one: alpha plays no
// part, and a widget without a colour of its own paints none.
TEST_F(Widget, ABackgroundIsFilledWhereItDiffersFromTheContainersColour)
{
    struct Case {
        const char* name;
        bool own;
        gui_color colour;
        bool parent;
        gui_color parentColour;
        bool erases;
    } cases[] = {
        { "no colour", false, {}, false, {}, false },
        { "no container", true, { 10, 20, 30, 255 }, false, {}, true },
        { "container without colour", true, { 10, 20, 30, 255 }, true, {}, true },
        { "black in a container without colour", true, { 0, 0, 0, 255 }, true, {}, true },
        { "other colour", true, { 10, 20, 30, 255 }, true, { 10, 20, 31, 255 }, true },
        { "same colour", true, { 10, 20, 30, 255 }, true, { 10, 20, 30, 255 }, false },
        { "same colour, other alpha", true, { 10, 20, 30, 255 }, true, { 10, 20, 30, 1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContainer holder(backend, "holder");
        TestWidget w(backend, "w");
        if (c.parent) {
            holder.add_child(&w, 0, 0, false);
            // Alpha 0 in the table stands for a container without a colour. That is why the row
            // with a differing alpha uses 1 and not 0: its colour still gets set.
            if (c.parentColour.a != 0)
                holder.set_background_color(c.parentColour);
        }
        if (c.own)
            w.set_background_color(c.colour);
        EXPECT_EQ(w.erases_background(), c.erases);
        // Locals are destroyed in reverse order, so w would go before holder; detaching it first
        // ends the link while both exist.
        if (c.parent)
            holder.remove_child(&w);
    }
}

// The TestWidget is already attached when constructed, so this call is the second one. It has to
// report on stderr and leave the window's widget pointer as it was. The message is compared
// exactly, line break included.
TEST_F(Widget, SecondAttachReportsAlreadyInitialised)
{
    TestWidget w(backend, "w");
    gui_widget* first = w.window()->widget;
    testing::internal::CaptureStderr();
    w.subclass_window(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Already intialized.\n");
    EXPECT_EQ(w.window()->widget, first);
}

TEST_F(Widget, UnparentedWidgetDestroysItsWindow)
{
    // Fetched while the widget lives and read after its scope has closed; the fake's record
    // outlasts the widget, so the flag can still be checked.
    FakeWindow* window;
    {
        TestWidget w(backend, "w");
        window = w.window();
    }
    EXPECT_TRUE(window->destroyed);
}

// The order is root, a, a1, a2, b. Going back from b lands on a2, the last descendant of the
// previous sibling, and not on a itself; going back from a first child lands on its parent. At
// either end the result is null unless wrap is set, which joins b and root.
TEST_F(Widget, NextInTabOrderWalksDepthFirst)
{
    // root -> a (container: a1, a2) -> b
    struct Tree : gui_container {
        Tree(FakeBackend& backend, std::string name)
        {
            set_name(name);
            m_native = backend.make_window(name);
        }
        // Makes adopt_child callable from the test, so the tree is built without going through
        // add_child.
        void put(gui_widget* child) { adopt_child(child, 0, 0); }
    };
    Tree root(backend, "root"), a(backend, "a");
    TestWidget a1(backend, "a1"), a2(backend, "a2"), b(backend, "b");
    root.put(&a);
    a.put(&a1);
    a.put(&a2);
    root.put(&b);
    struct Case {
        gui_widget* from;
        bool forward;
        bool wrap;
        gui_widget* expected;
    } cases[] = {
        { &root, true, false, &a },
        { &a, true, false, &a1 },
        { &a1, true, false, &a2 },
        { &a2, true, false, &b },
        { &b, true, false, nullptr },
        { &b, true, true, &root },
        { &b, false, false, &a2 },
        { &a1, false, false, &a },
        { &a, false, false, &root },
        { &root, false, false, nullptr },
        { &root, false, true, &b },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->get_name() + (c.forward ? " forward" : " backward"));
        EXPECT_EQ(c.from->next_in_tab_order(c.forward, c.wrap), c.expected);
    }
    for (gui_widget* child : { &a1, &a2 })
        a.remove_child(child);
    root.remove_child(&a);
    root.remove_child(&b);
}

// Of the seven children only first and last can take focus: the others are ruled out by their
// kind, by being hidden or by being disabled. The window and the sizer are passed over as well
// when the walk wraps.
TEST_F(Widget, TabStepsSkipKindsThatTakeNoFocusAndWrap)
{
    struct Tree : gui_container {
        Tree(FakeBackend& backend, std::string name, int32_t kind)
            : m_kind(kind)
        {
            set_name(name);
            m_native = backend.make_window(name);
            subclass_window(true);
        }
        // Lets one container class stand in for both the window and the sizer.
        int32_t get_kind() const override { return m_kind; }
        void put(gui_widget* child) { adopt_child(child, 0, 0); }
        int32_t m_kind;
    };
    Tree window(backend, "window", gui_kind_window), sizer(backend, "sizer", gui_kind_sizer);
    TestWidget first(backend, "first"), label(backend, "label", gui_kind_label);
    TestWidget spacer(backend, "spacer", gui_kind_spacer), hidden(backend, "hidden");
    TestWidget disabled(backend, "disabled"), image(backend, "image", gui_kind_staticimage);
    TestWidget last(backend, "last", gui_kind_textbox);
    hidden.show(false);
    disabled.enable(false);
    window.put(&sizer);
    for (gui_widget* w :
        std::initializer_list<gui_widget*> { &first, &label, &spacer, &hidden, &disabled, &image, &last })
        sizer.put(w);
    EXPECT_EQ(first.step_focus(true), &last);
    // step_focus not only returns the next widget but also moves the focus to it.
    EXPECT_TRUE(last.has_focus());
    EXPECT_EQ(last.step_focus(true), &first);
    EXPECT_EQ(first.step_focus(false), &last);
    EXPECT_EQ(last.step_focus(false), &first);
    // With last disabled, first is the only candidate left; the step then returns null and does
    // not offer the starting widget again.
    last.enable(false);
    EXPECT_EQ(first.step_focus(true), nullptr);
    for (gui_widget* w :
        std::initializer_list<gui_widget*> { &first, &label, &spacer, &hidden, &disabled, &image, &last })
        sizer.remove_child(w);
    window.remove_child(&sizer);
}

// Bit 0x2 asks for the background to be erased; 0x1 alone refreshes without it. The call made
// while hidden never reaches the window, so the count stays at 2.
TEST_F(Widget, RefreshOnlyWhenVisibleAndErasesWithBit2)
{
    TestWidget w(backend, "w");
    w.refresh(0x2);
    EXPECT_EQ(w.window()->refreshes, 1);
    EXPECT_TRUE(w.window()->last_erase);
    w.refresh(0x1);
    EXPECT_FALSE(w.window()->last_erase);
    w.show(false);
    w.refresh();
    EXPECT_EQ(w.window()->refreshes, 2);
}

TEST_F(Widget, FontResetsTheTextSizeCacheAndReachesTheWindow)
{
    TestWidget w(backend, "w");
    gui_font font("Sans", 11, gui_font::bold);
    // Stands for a text size measured with the previous font; set_font has to drop it, or layout
    // would go on using the old measurement.
    w.set_text_size_cache({ 40, 12 });
    w.set_font(&font);
    EXPECT_EQ(w.get_font(), &font);
    EXPECT_EQ(w.window()->font, &font);
    EXPECT_TRUE(w.get_text_size_cache().is_default());
}

TEST_F(Widget, TooltipGoesToTheWindowAndBack)
{
    TestWidget w(backend, "w");
    w.set_tooltip("Opens the file");
    EXPECT_EQ(w.window()->tooltip, "Opens the file");
    EXPECT_EQ(w.get_tooltip(), "Opens the file");
    // With no native window to hold the text, the widget has to keep it itself.
    gui_widget windowless;
    windowless.set_tooltip("kept");
    EXPECT_EQ(windowless.get_tooltip(), "kept");
}

TEST(gui_font, NativeObjectIsMadeOnceAndAgainAfterAChange)
{
    // The fonts are not given the backend, yet their native objects are counted in it, so it is
    // created first and outlives the inner scope.
    FakeBackend backend;
    {
        gui_font font("Sans", 11, gui_font::bold | gui_font::italic);
        // A new font does not count as changed even though it has no native object yet; that is
        // made by the first get_native_handle call.
        EXPECT_FALSE(font.is_changed());
        void* first = font.get_native_handle();
        EXPECT_EQ(font.get_native_handle(), first);
        EXPECT_EQ(backend.fonts_made, 1);
        font.set_size(14);
        EXPECT_TRUE(font.is_changed());
        font.get_native_handle();
        EXPECT_FALSE(font.is_changed());
        EXPECT_EQ(backend.fonts_made, 2);
        // Two objects made but one alive: rebuilding after set_size released the old one.
        EXPECT_EQ(backend.fonts.size(), 1u);
        gui_font system(3);
        EXPECT_EQ(system.get_face_name(), "System 3");
        EXPECT_EQ(system.get_size(), 15);
        EXPECT_EQ(system.get_style(), gui_font::smoothed);
        gui_font copy(font);
        copy.get_native_handle();
        // The copy makes a native object of its own instead of sharing the original's. The system
        // font adds none, as its handle was never requested.
        EXPECT_EQ(backend.fonts.size(), 2u);
    }
    EXPECT_TRUE(backend.fonts.empty());
}

// The expected colours all differ, so a field filled from another field's system colour would
// fail.
TEST(gui_theme, DefaultColoursComeFromTheSystem)
{
    FakeBackend backend;
    gui_theme theme;
    EXPECT_EQ(theme.disabled_color, gui_color(17, 0, 0, 255));
    EXPECT_EQ(theme.face_color, gui_color(15, 0, 0, 255));
    EXPECT_EQ(theme.light_color, gui_color(20, 0, 0, 255));
    EXPECT_EQ(theme.dark_color, gui_color(16, 0, 0, 255));
    EXPECT_EQ(theme.field_color, gui_color(5, 0, 0, 255));
}

// An event climbs from the widget through its containers until a handler claims it. In the key
// part inner has no handler and is passed through, nobody claims the event, and the call returns
// false. In the character part inner's handler claims it, so outer sees nothing. The sender
// reported is the widget whose handler is being called, not the one where the event began.
TEST_F(Widget, KeyAndCharacterEventsBubbleUntilHandled)
{
    TestContainer outer(backend, "outer"), inner(backend, "inner");
    TestWidget edit(backend, "edit");
    outer.add_child(&inner, 0x30, 0, false);
    inner.add_child(&edit, 0x30, 0, false);
    RecordingHandler onEdit(events, "e"), onOuter(events, "o");
    edit.connect(&onEdit, nullptr);
    outer.connect(&onOuter, nullptr);

    gui_key_event key;
    key.key = 68;
    EXPECT_FALSE(edit.raise_key_event(gui_slot::on_key_down, key));
    EXPECT_EQ(events, (std::vector<std::string> { "e key 68 @edit", "o key 68 @outer" }));

    events.clear();
    std::vector<std::string> stopped;
    RecordingHandler taker(stopped, "taker", true);
    inner.connect(&taker, nullptr);
    gui_char_event character;
    // The letter is U+00E9, which is the 233 in the expected strings.
    character.character = u'é';
    EXPECT_TRUE(edit.raise_char_event(character));
    EXPECT_EQ(events, std::vector<std::string> { "e char 233 @edit" });
    EXPECT_EQ(stopped, std::vector<std::string> { "taker char 233 @inner" });
    inner.remove_child(&edit);
    outer.remove_child(&inner);
}
