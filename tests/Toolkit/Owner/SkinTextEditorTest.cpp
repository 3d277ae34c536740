// The owner-drawn text box's editing rules: keys, typed characters, clipboard, selections and hit tests.
// Each byte measures 10 pixels wide and rows are 10 high, so positions can be worked out by hand.
#include "Toolkit/Owner/SkinTextEditor.h"

#include "Toolkit/Owner/SkinKeys.h"

#include <gtest/gtest.h>

using namespace Toolkit;

namespace {

// Style bits, joined with |. Password overrides multi-line: text set with both is kept as a single
// line.
constexpr uint32_t kMultiLine = 2;
constexpr uint32_t kWordWrap = 4;
constexpr uint32_t kPassword = 8;
constexpr uint32_t kReadOnly = 1;

// The fixture plays the part of the box around the editor: it supplies the clipboard, counts the
// change notices and measures the text. No window or font is involved, so the numbers expected
// below follow from the measuring rule in Layout alone.
class SkinTextEditor : public testing::Test {
protected:
    // Starts over with a new editor, so nothing carries over when a test calls this in a loop. The
    // callbacks have to be assigned again each time, because replacing the editor drops them.
    void Make(const std::string& text, uint32_t style = 0)
    {
        editor = gui_skin_text_editor();
        // The style goes in before the text, since it decides whether a line feed splits the text
        // or is dropped.
        editor.set_style(style);
        editor.on_changed = [this] { ++changes; };
        editor.clipboard_get = [this] { return clipboard; };
        editor.clipboard_set = [this](const std::string& text) { clipboard = text; };
        editor.set_text(text);
        Layout();
        // Cleared last: set_text raises on_changed itself, and the tests count only what they do
        // after this call.
        changes = 0;
    }
    // Ten pixels a byte; with a wrap width, rows of wrapWidth / 10 bytes.
    void Layout(int32_t wrapWidth = 0)
    {
        editor.layout(
            [](const std::string& text, int32_t wrap) {
                // Counts bytes, not characters, so a two-byte UTF-8 letter is 20 wide.
                auto width = int32_t(text.size()) * 10;
                // A wrap width of 0 means no wrapping, and text that just fits stays on one row.
                if (wrap <= 0 || width <= wrap)
                    return gui_size(width, 10);
                // Rounds up to whole rows: 80 pixels of text at wrap 40 give (80 + 39) / 40 = 2
                // rows, 20 high.
                return gui_size(wrap, (width + wrap - 1) / wrap * 10);
            },
            10, wrapWidth);
    }
    void Press(uint16_t key, bool shift = false, bool control = false) { editor.key_down(key, shift, control, 1000); }
    void Type(const std::string& text)
    {
        // The cast keeps a byte above 127 from turning negative where char is signed, which would
        // become a huge character number. Each byte is sent as a character of its own, so this
        // suits ASCII text only.
        for (char c : text)
            editor.character(uint8_t(c), false);
    }

    gui_skin_text_editor editor;
    std::string clipboard;
    int changes = 0;
};

} // namespace

TEST_F(SkinTextEditor, SetTextSplitsLinesAndDropsCarriageReturns)
{
    // The length leaves line breaks out: "x\ny\n" counts 2. A line feed at the end opens an empty
    // last line, and even empty text has one line. In a single-line box the pieces are joined
    // without a space.
    struct Case {
        const char* text;
        uint32_t style;
        std::vector<std::string> lines;
        int32_t length;
        const char* back;
    } cases[] = {
        { "x\r\ny\n", kMultiLine, { "x", "y", "" }, 2, "x\ny\n" },
        { "x\r\ny", kMultiLine, { "x", "y" }, 2, "x\ny" },
        { "x\r\ny\n", 0, { "xy" }, 2, "xy" },
        { "", kMultiLine, { "" }, 0, "" },
        { "", 0, { "" }, 0, "" },
        { "ab\ncd", kMultiLine | kPassword, { "abcd" }, 4, "abcd" },
    };
    // Make sets the style with empty text, so the one change counted afterwards comes from the
    // set_text call here. It is raised even when the new text equals the old, as in the two empty
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Make("", c.style);
        editor.set_text(c.text);
        EXPECT_EQ(editor.lines(), c.lines);
        EXPECT_EQ(editor.length(), c.length);
        EXPECT_EQ(editor.get_text(), c.back);
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(SkinTextEditor, KeySequences)
{
    struct KeyPress {
        uint16_t key;
        bool shift;
        bool control;
    };
    // The caret is a boundary counted from 0 within its line, while a selection names its first
    // and last byte counted from 1. With the caret at 5 in "abcdefg", Shift+Left twice moves it to
    // 3 and selects bytes 4 to 5, "de". The end therefore equals the boundary behind the last
    // selected byte.
    struct Case {
        const char* name;
        const char* text;
        uint32_t style;
        int32_t caret;
        std::vector<KeyPress> keys;
        const char* after;
        int32_t caretAfter;
        // An end of -1 means no selection. The start then has no meaning, and the value given in
        // the table is not compared.
        int32_t start, end;
        uint32_t line;
    } cases[] = {
        { "Shift+Left twice selects the two bytes before the caret", "abcdefg", 0, 5,
            { { gui_key_left, true, false }, { gui_key_left, true, false } }, "abcdefg", 3, 4, 5, 0 },
        { "Left without Shift then drops the selection", "abcdefg", 0, 5,
            { { gui_key_left, true, false }, { gui_key_left, true, false }, { gui_key_left, false, false } }, "abcdefg",
            3, 4, -1, 0 },
        { "Shift+Right then Shift+Left shrinks the selection again", "abcdefg", 0, 2,
            { { gui_key_right, true, false }, { gui_key_right, true, false }, { gui_key_left, true, false } },
            "abcdefg", 3, 3, 3, 0 },
        { "Control+Right jumps over the word and the spaces after it", "ab  cd", 0, 1,
            { { gui_key_right, false, true } }, "ab  cd", 4, 0, -1, 0 },
        { "Control+Left over two spaces reaches the line's start", "ab  cd", 0, 4, { { gui_key_left, false, true } },
            "ab  cd", 0, 0, -1, 0 },
        { "Control+Left goes to the start of each word", "one two six", 0, 11,
            { { gui_key_left, false, true }, { gui_key_left, false, true } }, "one two six", 4, 0, -1, 0 },
        { "Shift+Home selects up to the caret", "hello", 0, 3, { { gui_key_home, true, false } }, "hello", 0, 1, 3, 0 },
        { "Shift+End selects from the caret", "hello", 0, 1, { { gui_key_end, true, false } }, "hello", 5, 2, 5, 0 },
        { "Control+A selects the caret line", "hello", 0, 2, { { gui_key_a, false, true } }, "hello", 2, 1, 5, 0 },
        { "Backspace removes the byte before the caret", "hello", 0, 3, { { gui_key_backspace, false, false } }, "helo",
            2, 0, -1, 0 },
        { "Delete removes the byte at the caret", "hello", 0, 3, { { gui_key_delete, false, false } }, "helo", 3, 0, -1,
            0 },
        { "Backspace at the start of a line joins it to the one above", "ab\ncd", kMultiLine, 0,
            { { gui_key_down, false, false }, { gui_key_backspace, false, false } }, "abcd", 2, 0, -1, 0 },
        { "Delete at a line's end pulls the next line up", "ab\ncd", kMultiLine, 2,
            { { gui_key_delete, false, false } }, "abcd", 2, 0, -1, 0 },
        { "Right at a line's end moves to the next line", "ab\ncd", kMultiLine, 2, { { gui_key_right, false, false } },
            "ab\ncd", 0, 0, -1, 1 },
        { "Left at a line's start moves to the end of the line above", "ab\ncde", kMultiLine, 0,
            { { gui_key_down, false, false }, { gui_key_left, false, false } }, "ab\ncde", 2, 0, -1, 0 },
        { "Down keeps the column within the shorter line", "abcde\nxy", kMultiLine, 4,
            { { gui_key_down, false, false } }, "abcde\nxy", 2, 0, -1, 1 },
        { "Backspace deletes a selection", "hello", 0, 5,
            { { gui_key_left, true, false }, { gui_key_left, true, false }, { gui_key_backspace, false, false } },
            "hel", 3, 4, -1, 0 },
        { "Read-only ignores every key", "hello", kReadOnly, 3, { { gui_key_backspace, false, false } }, "hello", 3, 0,
            -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.text, c.style);
        // Only the column is set; the caret line is still the first one. Cases that need the
        // second line press Down before anything else.
        editor.caret = c.caret;
        for (const KeyPress& p : c.keys)
            Press(p.key, p.shift, p.control);
        EXPECT_EQ(editor.get_text(), c.after);
        // Not every selection moves the caret: Control+A selects bytes 1 to 5 and leaves the caret
        // at 2, while Shift with an arrow, Home or End carries it along.
        EXPECT_EQ(editor.caret, c.caretAfter);
        EXPECT_EQ(editor.selection_end(), c.end);
        // A dropped selection may leave any start behind, so the start counts only while there is
        // an end.
        if (c.end != -1) {
            EXPECT_EQ(editor.selection_start(), c.start);
        }
        EXPECT_EQ(editor.caret_line(), c.line);
    }
}

TEST_F(SkinTextEditor, TypedCharactersAndEnter)
{
    Make("ac");
    // Puts the caret between the two letters, so "b" must be inserted rather than appended.
    editor.caret = 1;
    Type("b");
    EXPECT_EQ(editor.get_text(), "abc");
    EXPECT_EQ(editor.caret, 2);
    EXPECT_EQ(changes, 1);
    // Enter in a single-line box deletes a selection and inserts nothing.
    editor.set_selection(1, 2);
    // Forgets the change made by typing "b"; the deletion below must count as exactly one.
    changes = 0;
    // The result is false although "ab" is deleted, so it cannot be used to tell whether the text
    // changed.
    EXPECT_FALSE(editor.character('\r', false));
    EXPECT_EQ(editor.get_text(), "c");
    EXPECT_EQ(changes, 1);
    // Control held and backspace characters are left to the key handler.
    EXPECT_FALSE(editor.character('x', true));
    EXPECT_FALSE(editor.character(8, false));
    EXPECT_EQ(editor.get_text(), "c");

    Make("abcd", kMultiLine);
    editor.caret = 2;
    // A line feed works as Enter in a multi-line box. "abcd" is split at the caret, and the caret
    // goes to the start of the new line.
    EXPECT_TRUE(editor.character('\n', false));
    EXPECT_EQ(editor.lines(), (std::vector<std::string> { "ab", "cd" }));
    EXPECT_EQ(editor.caret_line(), 1u);
    EXPECT_EQ(editor.caret, 0);
}

TEST_F(SkinTextEditor, TypedCharactersKeepTheirUtf8Bytes)
{
    // The password style lets the mask be checked as well. It has one star for each byte, not for
    // each character: 2 + 3 + 4 bytes make nine stars for three characters.
    Make("", kPassword);
    editor.character(0xE9, false);
    editor.character(0x20AC, false);
    editor.character(0x1F600, false);
    EXPECT_EQ(editor.get_text(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(editor.length(), 9);
    EXPECT_EQ(editor.mask(), "*********");
    EXPECT_EQ(editor.caret, 9);
    // A lone surrogate, or a number beyond Unicode, is not text.
    EXPECT_FALSE(editor.character(0xD800, false));
    EXPECT_FALSE(editor.character(0x110000, false));
    EXPECT_EQ(editor.length(), 9);
}

TEST_F(SkinTextEditor, ClipboardCutCopyAndPaste)
{
    Make("hello world");
    // Bytes 7 to 11, counted from 1 with both ends included, are "world".
    editor.set_selection(7, 11);
    Press(gui_key_c, false, true);
    EXPECT_EQ(clipboard, "world");
    // Works on the selection that copying left in place.
    Press(gui_key_x, false, true);
    EXPECT_EQ(editor.get_text(), "hello ");
    // Cutting raises changed twice.
    EXPECT_EQ(changes, 2);

    Make("xy");
    editor.caret = 1;
    // The length is given because the text ends in a zero byte, which a plain literal would lose.
    // Pasting into a single line drops the carriage return, the line feed and the zero, so "ab"
    // lands between x and y and the caret moves from 1 to 3.
    clipboard = std::string("a\r\nb\0", 5);
    Press(gui_key_v, false, true);
    EXPECT_EQ(editor.get_text(), "xaby");
    EXPECT_EQ(editor.caret, 3);
    EXPECT_EQ(editor.length(), 4);

    // In a password box neither key reaches the clipboard. Cut must also leave the text alone, or
    // the user would lose what was never copied.
    Make("secret", kPassword);
    clipboard = "untouched";
    editor.set_selection(1, 6);
    Press(gui_key_c, false, true);
    Press(gui_key_x, false, true);
    EXPECT_EQ(clipboard, "untouched");
    EXPECT_EQ(editor.get_text(), "secret");
}

TEST_F(SkinTextEditor, MultiLinePasteOpensLinesAfterTheCaretLine)
{
    Make("AB", kMultiLine);
    editor.caret = 1;
    // Pasted at "A|B", the first piece joins the text before the caret and the last piece takes
    // the text behind it. The caret ends between "z" and "B", at column 1 of the third line.
    clipboard = "x\r\ny\nz";
    Press(gui_key_v, false, true);
    EXPECT_EQ(editor.lines(), (std::vector<std::string> { "Ax", "y", "zB" }));
    EXPECT_EQ(editor.length(), 5);
    EXPECT_EQ(editor.caret_line(), 2u);
    EXPECT_EQ(editor.caret, 1);
}

TEST_F(SkinTextEditor, PasswordMaskFollowsEveryEdit)
{
    Make("abc", kPassword);
    EXPECT_EQ(editor.mask(), "***");
    editor.caret = 3;
    // "abc" grows to "abcde", Backspace leaves "abcd", and deleting bytes 1 to 2 leaves "cd". The
    // mask must have shrunk along with it.
    Type("de");
    Press(gui_key_backspace);
    editor.set_selection(1, 2);
    Press(gui_key_delete);
    EXPECT_EQ(editor.get_text(), "cd");
    EXPECT_EQ(editor.mask(), "**");
    // What is shown for a line is its mask, not its text.
    EXPECT_EQ(editor.shown_line(0), "**");
}

TEST_F(SkinTextEditor, HitTestsFindTheNearestBoundary)
{
    Make("abcdef\nxyz", kMultiLine);
    // Text begins 2 pixels from the left, hence the 2 in each x. A point 14 pixels into the text
    // is nearer to the boundary at 10 than to the one at 20, so it gives column 1; 16 gives column
    // 2. A point beyond the line's end gives its last boundary.
    struct Case {
        gui_point point;
        int32_t line, column;
    } cases[] = {
        { { 0, 0 }, 0, 0 },
        { { 2 + 14, 5 }, 0, 1 },
        { { 2 + 16, 5 }, 0, 2 },
        { { 500, 5 }, 0, 6 },
        { { 2 + 10, 15 }, 1, 1 },
        // Below the last row: held to it.
        { { 2 + 10, 500 }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        auto [line, column] = editor.hit_test(c.point);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
}

TEST_F(SkinTextEditor, MouseSelectionAndDoubleClick)
{
    Make("one two  three");
    // As the last paint found: the whole line shown.
    editor.visible_characters = 14;
    // Boundary 4 is where "two" begins and 7 is where it ends. The caret stays at the end that was
    // dragged.
    editor.mouse_down({ 2 + 40, 5 });
    editor.drag({ 2 + 70, 5 });
    EXPECT_EQ(editor.get_selected_text(), "two");
    EXPECT_EQ(editor.caret, 7);
    // A double click selects the run under the pointer, and spaces form runs too: 71 pixels in is
    // byte 7, the first of the two spaces before "three".
    struct Case {
        int x;
        const char* selected;
    } cases[] = {
        { 2 + 51, "two" },
        { 2 + 71, "  " },
        { 2 + 1, "one" },
        { 2 + 131, "three" },
        // Past the line's end the last run counts.
        { 2 + 500, "three" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        editor.double_click({ c.x, 5 });
        EXPECT_EQ(editor.get_selected_text(), c.selected);
        // The two numbers agree because a selection's end, counted from 1, is also the boundary
        // behind its last byte: 7 for "two".
        EXPECT_EQ(editor.caret, editor.selection_end());
    }
    // Read-only still lets the mouse select.
    Make("abc", kReadOnly);
    editor.double_click({ 3, 5 });
    EXPECT_EQ(editor.get_selected_text(), "abc");
}

TEST_F(SkinTextEditor, WrappedLayoutStartsRowsWhereTheTextBreaks)
{
    Make("abcdefgh", kMultiLine | kWordWrap);
    // Forty pixels hold four bytes, so the eight bytes take two rows.
    Layout(40);
    // Each row is given as its line and the byte it starts at.
    EXPECT_EQ(editor.rows(), (std::vector<std::pair<int32_t, int32_t>> { { 0, 0 }, { 0, 4 } }));
    // Boundary 4 lies both at the end of the first row and at the start of the second; it counts
    // as the end of the first, so x is 40 and not 0. Boundary 5 is one byte into the second row.
    EXPECT_EQ(editor.x_at(4), 40);
    EXPECT_EQ(editor.x_at(5), 10);
    EXPECT_EQ(editor.x_at(8), 40);
}

TEST_F(SkinTextEditor, TopLineFollowsTheCaretLineOneStepAtATime)
{
    Make("1\n2\n3\n4\n5", kMultiLine);
    Press(gui_key_down);
    // Nothing is known to fit before the first paint.
    EXPECT_FALSE(editor.follow_caret_line());
    Press(gui_key_up);
    editor.visible_lines = 2;
    for (int i = 0; i < 3; ++i)
        Press(gui_key_down);
    EXPECT_TRUE(editor.follow_caret_line());
    EXPECT_EQ(editor.top_line, 1u);
    EXPECT_TRUE(editor.follow_caret_line());
    EXPECT_FALSE(editor.follow_caret_line());
    EXPECT_EQ(editor.top_line, 2u);
}

// Measures are kept per line and made only for what is on view: counted calls, not time.
TEST_F(SkinTextEditor, LayoutMeasuresOnlyTheVisibleTextAndKeepsItsMeasures)
{
    int calls = 0;
    // Ignores the wrap width, as the layouts here are made with none.
    auto counting = [&](const std::string& text, int32_t) {
        ++calls;
        return gui_size(int32_t(text.size()) * 10, 10);
    };
    // The limits leave some room above the bytes on view, yet stay far below the 10000 bytes or
    // 2000 lines that measuring everything would take.
    struct Case {
        const char* name;
        std::string text;
        int limit;
    };
    std::string manyLines;
    for (int i = 0; i < 2000; ++i)
        manyLines += "line of text number " + std::to_string(i) + "\n";
    const Case cases[] = {
        // 200 pixels show 20 bytes of the one line.
        { "one long line", std::string(10000, 'x'), 25 },
        // Six lines on view, 20 bytes of each.
        { "many lines", manyLines, 6 * 22 + 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not built with Make, whose Layout would measure the text before the view is set and with
        // a function that does not count.
        editor = gui_skin_text_editor();
        editor.set_style(2);
        editor.set_text(c.text);
        editor.caret = 0;
        // The view has to be known before the layout, as it bounds what is measured.
        editor.visible_lines = 5;
        editor.visible_width = 200;
        calls = 0;
        editor.layout(counting, 10, 0);
        EXPECT_LE(calls, c.limit);
        EXPECT_GT(calls, 0);
        // Nothing changed: a repaint, such as the caret's blink, measures nothing.
        calls = 0;
        editor.layout(counting, 10, 0);
        EXPECT_EQ(calls, 0);
        // An edit measures its line again, as far as the view.
        editor.character('a', false);
        // Cleared after the edit, so only the next layout is counted. The limit of 25 holds for
        // the many lines too: the untouched lines must keep their measures.
        calls = 0;
        editor.layout(counting, 10, 0);
        EXPECT_GT(calls, 0);
        EXPECT_LE(calls, 25);
        // The positions on view are those of the full measure.
        EXPECT_EQ(editor.x_at(editor.line_start(0) + 5), 50);
        // A new font drops every measure.
        editor.layout_key = "other";
        calls = 0;
        // Function, row height and text are the same as before; the changed key alone must cause
        // the new measuring.
        editor.layout(counting, 10, 0);
        EXPECT_GT(calls, 0);
    }
}
