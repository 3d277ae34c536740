// Scripts set and read every property of text boxes, toggles, sliders, scroll bars, panels and popups through the
// generated glue, and get the count and setter messages; misuse is an error, never a crash.
#include "ValueControlsFixture.h"

// Adds nothing to the base; it gives these tests a suite name of their own. The base SetUp
// provides the engine whose Lua state Eval runs in, and it skips this test too when xdotool is
// missing, although no pointer is used here. Show is never called, so window stays null and
// TearDown has only the column to destroy.
class ValueControlsLuaFixture : public QENTest::ValueControlsFixture { };

// All chunks run one after another in the same Lua state. Each keeps its controls in locals and
// makes its own, so no case depends on an earlier one; a global set in a chunk would stay visible
// to those after it.
TEST_F(ValueControlsLuaFixture, ScriptsReadAndSetEveryProperty)
{
    struct Case {
        // Adjacent literals join without a line break, so a chunk is a single line however it is
        // wrapped here. That is why the expected errors all start with "test:1:".
        const char* chunk;
        // The returned value as text, or the error message when the chunk fails. Because text is
        // compared, the kind of number matters: a float property reads "3.0" where an integer one
        // reads "3".
        const char* result;
    };
    // Flags read back as 1 or 0, which is why they can be joined with "..": ReadOnly = 5 gives 1.
    // Selections count from zero and exclude the end: in 'hello', 1 to 3 covers "el", so 'EL'
    // gives "hELlo". Colours come back by reference, so setting Red on the returned colour changes
    // the control. Slider values are single precision, so 0.1 no longer equals Lua's double 0.1. A
    // setter's argument count leaves out the object before the colon.
    const Case cases[] = {
        // Text boxes, before and after Create.
        { "local t = GUI.Textbox() t.Text = 'abc' return t.Text", "abc" },
        { "local t = GUI.Textbox() t.ReadOnly = 5 t.Multiline = true t.WordWrap = 1 "
          "return t.ReadOnly .. t.Multiline .. t.WordWrap",
            "111" },
        { "local t = GUI.Textbox() t.HasChanged = 7 return t.HasChanged", "1" },
        { "local t = GUI.Textbox() t.PasswordCharacter = '*' return t.PasswordCharacter", "*" },
        { "local t = GUI.Textbox() return t.SelectionStart .. ',' .. t.SelectionEnd .. ',' .. t.SelectionLength "
          ".. '[' .. t.SelectedText .. ']'",
            "-1,-1,0[]" },
        { "local t = GUI.Textbox() t.Text = 'hello world' t:Create() t.SelectionStart = 6 t.SelectionLength = 5 "
          "local s = t.SelectedText t:Destroy() return s",
            "world" },
        { "local t = GUI.Textbox() t.Text = 'hello' t:Create() t.SelectionStart = 1 t.SelectionEnd = 3 "
          "t.SelectedText = 'EL' local s = t.Text t:Destroy() return s",
            "hELlo" },
        { "local t = GUI.Textbox() t.ArrowColor = Root.Color(1, 2, 3, 4) t.ArrowColor.Red = 9 "
          "return t.ArrowColor.Red .. t.ArrowColor.Alpha",
            "94" },
        { "local t = GUI.Textbox() t.ScrollbarColor = Root.Color(5, 0, 0, 0) t.ScrollbarBackgroundColor = "
          "Root.Color(6, 0, 0, 0) t.BorderLightColor = Root.Color(7, 0, 0, 0) t.BorderDarkColor = Root.Color(8, 0, 0, "
          "0) "
          "return t.ScrollbarColor.Red .. t.ScrollbarBackgroundColor.Red .. t.BorderLightColor.Red .. "
          "t.BorderDarkColor.Red",
            "5678" },
        { "local t = GUI.Textbox() t:_Set_SelectionStart(1, 2)",
            "test:1: Setter function 'GUI::Textbox::SelectionStart' expected 1 argument, but 2 was provided. "
            "(GUI.Textbox.SelectionStart: int)" },
        { "local t = GUI.Textbox() t.ArrowColor = 3", "test:1: Value of type 'Root.Color' expected; found: number" },
        { "local t = GUI.Textbox() return t.ConcreteTheme", "1" },
        // Toggles.
        { "local g = GUI.Toggle() g.Style = 1 g.Text = 'On' g.Checked = 3 return g.Style .. g.Text .. g.Checked",
            "1On1" },
        { "local g = GUI.Toggle() g.Checked = true g:Create() local c = g.Checked g.Checked = false "
          "local d = g.Checked g:Destroy() return c .. d",
            "10" },
        { "local g = GUI.Toggle() g:_Set_Checked()",
            "test:1: Setter function 'GUI::Toggle::Checked' expected 1 argument, but 0 was provided. "
            "(GUI.Toggle.Checked: bool)" },
        // Sliders.
        { "local s = GUI.Slider() s.Minimum = 1 s.Maximum = 11 s.SegmentSmall = 0.5 s.SegmentLarge = 2 s.Ticks = -1 "
          "s.Orientation = 1 s.Value = 3 return s.Minimum .. ' ' .. s.Maximum .. ' ' .. s.SegmentSmall .. ' ' .. "
          "s.SegmentLarge .. ' ' .. s.Ticks .. ' ' .. s.Orientation .. ' ' .. s.Value",
            "1.0 11.0 0.5 2.0 -1 1 3.0" },
        { "local s = GUI.Slider() s:Create() s.Value = 37.4 local v = s.Value s:Destroy() return v", "37.0" },
        { "local s = GUI.Slider() s.Value = 0.1 return s.Value == 0.1", "false" },
        { "local s = GUI.Slider() s:_Set_Value(1, 2)",
            "test:1: Setter function 'GUI::Slider::Value' expected 1 argument, but 2 was provided. (GUI.Slider.Value: "
            "float)" },
        { "local s = GUI.Slider() return s:_Clone().Maximum", "100.0" },
        // Scroll bars.
        { "local b = GUI.Scrollbar() b.Maximum = 10 return b.Maximum", "10.0" },
        { "local b = GUI.Scrollbar() b.Value = '3' return b.Value", "3.0" },
        { "local b = GUI.Scrollbar() b.PageSize = 4 b.Minimum = -2 b.SegmentSmall = 2 b.Orientation = 1 "
          "return b.PageSize .. b.Minimum .. b.SegmentSmall .. b.Orientation",
            "4.0-2.02.01" },
        { "local b = GUI.Scrollbar() b.ArrowColor = Root.Color(1, 0, 0, 0) b.BorderLightColor = Root.Color(2, 0, 0, 0) "
          "b.BorderDarkColor = Root.Color(3, 0, 0, 0) return b.ArrowColor.Red .. b.BorderLightColor.Red .. "
          "b.BorderDarkColor.Red",
            "123" },
        { "local b = GUI.Scrollbar() b.Maximum = function() end", "test:1: Value cannot be converted to a number." },
        { "local b = GUI.Scrollbar() b:_Set_Maximum(1, 2)",
            "test:1: Setter function 'GUI::Scrollbar::Maximum' expected 1 argument, but 2 was provided. "
            "(GUI.Scrollbar.Maximum: float)" },
        // Panels.
        { "local p = GUI.Panel() local c = p.ArrowColor c.Red = 77 return p.ArrowColor.Red", "77" },
        { "local p = GUI.Panel() p.ScrollbarColor = Root.Color(1, 0, 0, 0) p.ScrollbarBackgroundColor = "
          "Root.Color(2, 0, 0, 0) p.BorderLightColor = Root.Color(3, 0, 0, 0) p.BorderDarkColor = Root.Color(4, 0, 0, "
          "0) "
          "return p.ScrollbarColor.Red .. p.ScrollbarBackgroundColor.Red .. p.BorderLightColor.Red .. "
          "p.BorderDarkColor.Red",
            "1234" },
        { "local p = GUI.Panel() p:_Set_ScrollbarColor()",
            "test:1: Setter function 'GUI::Panel::ScrollbarColor' expected 1 argument, but 0 was provided. "
            "(GUI.Panel.ScrollbarColor: Root.Color)" },
        { "local p = GUI.Panel() p:Create() p:Destroy() return 'ok'", "ok" },
        // Popups.
        { "local p = GUI.Popup() p:Hide() p:Show() local shown = p.ConcreteTheme p:Hide() p:Destroy() return shown",
            "1" },
        { "local p = GUI.Popup() p:Show(GUI.Window(), GUI.Window())",
            "test:1: Function 'GUI::Popup::Show' expected 0 to 1 arguments, but 2 was provided. "
            "(GUI.Popup.Show(Window: GUI.Window = null))" },
        { "local p = GUI.Popup() p:Show(3)", "test:1: Value of type 'GUI.Window' expected; found: number" },
    };
    for (const Case& item : cases) {
        // Every case fails at the same source line, so the chunk is added to the message to tell
        // which one it was.
        SCOPED_TRACE(item.chunk);
        // Not fatal, so one wrong case does not hide the results of those after it.
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
    // Runs a GUI tick while the engine is still alive, after the chunks that created and destroyed
    // widgets. Controls the Lua collector has not yet released are left for the ticks in TearDown,
    // the last of which comes after the engine is gone.
    GUI::Func_Tick();
}
