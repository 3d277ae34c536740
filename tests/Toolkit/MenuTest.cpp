// Menu entries and the command map: choosing check and radio items, and entries deleted behind a number.
#include "Toolkit/Menu.h"
#include "FakeControls.h"

#include <gtest/gtest.h>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Chooses menu entries by command number and compares the log of the events they raise. Each test
// gets a number from assign_command and passes it to choose or find_command, which have to find
// the entry behind it or answer that there is none. The recorder writes toggle and click into one
// list, so their order is checked too, and it can delete the entry in the middle of a choice.
class Recorder : public gui_event_handler {
public:
    std::vector<std::string> lines;
    bool deleteOnToggle = false;
    // Points at the test's own unique_ptr, so the handler can destroy the entry that is raising
    // the event.
    std::unique_ptr<gui_menu>* owner = nullptr;

    void on_toggle(gui_event& e, void*) override
    {
        // Reads the state during the event, which shows that the item flips before the toggle is
        // raised. It has to come before the reset below, after which the sender is gone.
        lines.push_back("toggle " + std::to_string(static_cast<gui_menu*>(e.sender)->is_checked()));
        if (deleteOnToggle && owner)
            owner->reset();
    }
    void on_click(gui_mouse_event& e, void*) override
    {
        lines.push_back("click " + std::to_string(e.position.x) + "," + std::to_string(e.position.y) + " b"
            + std::to_string(e.button));
    }
};

TEST(gui_menu, ChoosingACheckItemFlipsItThenRaisesToggleAndClick)
{
    FakeControlsBackend backend;
    gui_menu entry(gui_menu_check, "Check", 0, 0);
    Recorder recorder;
    entry.connect(&recorder, nullptr);
    uint32_t command = gui_menu::assign_command(&entry);
    EXPECT_TRUE(gui_menu::choose(command));
    EXPECT_TRUE(gui_menu::choose(command));
    // The entry starts unchecked, so the two choices log 1 and then 0. A click from a menu carries
    // position 0,0 and button 0.
    EXPECT_EQ(recorder.lines, (std::vector<std::string> { "toggle 1", "click 0,0 b0", "toggle 0", "click 0,0 b0" }));
}

TEST(gui_menu, ChoosingARadioItemKeepsItChecked)
{
    FakeControlsBackend backend;
    gui_menu entry(gui_menu_radio, "Radio", 0, 0);
    Recorder recorder;
    entry.connect(&recorder, nullptr);
    uint32_t command = gui_menu::assign_command(&entry);
    gui_menu::choose(command);
    gui_menu::choose(command);
    // The second choice leaves the item checked, yet toggle is raised again.
    EXPECT_EQ(recorder.lines, (std::vector<std::string> { "toggle 1", "click 0,0 b0", "toggle 1", "click 0,0 b0" }));
}

TEST(gui_menu, CommandNumbersGrowAcrossEntries)
{
    FakeControlsBackend backend;
    gui_menu a(gui_menu_command, "A", 0, 0);
    gui_menu b(gui_menu_command, "B", 0, 0);
    uint32_t first = gui_menu::assign_command(&a);
    // Just the step of one is tested, not the value of the first number.
    EXPECT_EQ(gui_menu::assign_command(&b), first + 1);
    EXPECT_EQ(gui_menu::find_command(first), &a);
    EXPECT_EQ(gui_menu::find_command(first + 1), &b);
}

TEST(gui_menu, ADeletedEntryIsNeverReachedByItsCommand)
{
    FakeControlsBackend backend;
    // The parent is nullptr here because a 0 passed through make_unique would arrive as an int,
    // which does not convert to a pointer.
    auto entry = std::make_unique<gui_menu>(gui_menu_command, "Gone", nullptr, 0);
    uint32_t command = gui_menu::assign_command(entry.get());
    entry.reset();
    EXPECT_EQ(gui_menu::find_command(command), nullptr);
    EXPECT_FALSE(gui_menu::choose(command));
}

TEST(gui_menu, AnEntryDeletedByItsToggleHandlerGetsNoClick)
{
    FakeControlsBackend backend;
    auto entry = std::make_unique<gui_menu>(gui_menu_check, "Gone", nullptr, 0);
    Recorder recorder;
    recorder.deleteOnToggle = true;
    recorder.owner = &entry;
    entry->connect(&recorder, nullptr);
    uint32_t command = gui_menu::assign_command(entry.get());
    // The answer is true because the number was found, even though the entry died before its
    // click.
    EXPECT_TRUE(gui_menu::choose(command));
    EXPECT_EQ(recorder.lines, (std::vector<std::string> { "toggle 1" }));
}

TEST(gui_menu, NaturalSizeIsNotSet)
{
    FakeControlsBackend backend;
    gui_menu entry(gui_menu_command, "A", 0, 0);
    // -1 in both directions means that no size is set.
    EXPECT_EQ(entry.get_natural_size(), gui_size(-1, -1));
    EXPECT_STREQ(entry.get_type_name(), "gui_menu");
    EXPECT_EQ(entry.get_kind(), 25);
}

} // namespace
