// Message boxes through the back-end, and the test mode of every box and dialog.
#include "Toolkit/MessageBox.h"

#include "Toolkit/Backend.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

namespace Toolkit {

namespace {

// Boxes may come from any thread.
std::mutex g_testMutex;

// An unset variable and an empty one both give null, so setting the variable to nothing switches
// the feature off. The pointer belongs to the environment and must not be freed.
const char* EnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A file that cannot be opened gives no lines, just like an empty one.
std::vector<std::string> ReadLines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // Answers are compared exactly, so "yes" followed by blanks or a carriage return must be
        // cut to "yes". Leading blanks stay. A blank line is kept as an entry and uses up one
        // answer.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Line ends and tabs in a recorded text would break the one-line-per-box record.
std::string OneLine(const std::string& text)
{
    // The backslash is doubled as well, so a real line end (\n in the record) differs from a typed
    // backslash and n (\\n).
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// A buttons value outside the enum passes through the switch and allows no answer.
bool Allowed(gui_message_buttons buttons, gui_message_answer answer)
{
    switch (buttons) {
    case gui_message_buttons::ok:
        return answer == gui_message_answer::ok;
    case gui_message_buttons::ok_cancel:
        return answer == gui_message_answer::ok || answer == gui_message_answer::cancel;
    case gui_message_buttons::yes_no:
        return answer == gui_message_answer::yes || answer == gui_message_answer::no;
    }
    return false;
}

} // namespace

const char* gui_message_answer_name(gui_message_answer answer)
{
    // The order must follow the enum's values. A negative value becomes a huge size_t, fails the
    // bound check and gives "?".
    static const char* const names[] = { "ok", "cancel", "yes", "no" };
    const auto index = size_t(answer);
    return index < std::size(names) ? names[index] : "?";
}

const char* gui_message_icon_name(gui_message_icon icon)
{
    static const char* const names[] = { "information", "warning", "error", "question" };
    const auto index = size_t(icon);
    return index < std::size(names) ? names[index] : "?";
}

const char* gui_message_buttons_name(gui_message_buttons buttons)
{
    static const char* const names[] = { "ok", "ok-cancel", "yes-no" };
    const auto index = size_t(buttons);
    return index < std::size(names) ? names[index] : "?";
}

gui_message_answer gui_closed_answer(gui_message_buttons buttons)
{
    switch (buttons) {
    case gui_message_buttons::ok_cancel:
        return gui_message_answer::cancel;
    case gui_message_buttons::yes_no:
        return gui_message_answer::no;
    // Takes in the box with only OK and unknown values.
    default:
        return gui_message_answer::ok;
    }
}

bool gui_dialog_test_mode()
{
    return EnvironmentPath("QEN_DIALOG_ANSWERS") != nullptr;
}

// The result tells whether answers come from a file, not whether one was left: an exhausted file
// gives true with an empty line.
bool gui_dialog_next_answer(std::string& line)
{
    line.clear();
    const char* path = EnvironmentPath("QEN_DIALOG_ANSWERS");
    if (!path)
        return false;
    // Held from the read to the rewrite, so two threads cannot take the same answer.
    std::lock_guard<std::mutex> lock(g_testMutex);
    // The answer is taken out of the file, so that the file always holds what is left for the next dialogs.
    std::vector<std::string> lines = ReadLines(path);
    if (lines.empty())
        return true;
    line = lines.front();
    // Writes back all but the first line: "yes", "no" leaves "no". ReadLines has closed its own
    // stream by now.
    std::ofstream file(path, std::ios::trunc);
    for (size_t i = 1; i < lines.size(); ++i)
        file << lines[i] << '\n';
    return true;
}

void gui_dialog_record(const std::string& description)
{
    const char* path = EnvironmentPath("QEN_DIALOG_RECORD");
    if (!path)
        return;
    std::lock_guard<std::mutex> lock(g_testMutex);
    std::ofstream file(path, std::ios::app);
    file << description << '\n';
}

gui_message_answer gui_show_message_box(const gui_message_box& box)
{
    // The fallback for every path below that yields no usable answer.
    const gui_message_answer closed = gui_closed_answer(box.buttons);
    if (gui_dialog_test_mode()) {
        std::string line;
        gui_dialog_next_answer(line);
        gui_message_answer answer = closed;
        for (gui_message_answer candidate :
            { gui_message_answer::ok, gui_message_answer::cancel, gui_message_answer::yes, gui_message_answer::no }) {
            // The name must match exactly and the box must have the button: "yes" for an OK/Cancel
            // box gives cancel. The line is used up either way.
            if (line == gui_message_answer_name(candidate) && Allowed(box.buttons, candidate))
                answer = candidate;
        }
        // Tabs separate the fields, so caption and text go through OneLine first.
        gui_dialog_record(std::string("message-box\tcaption=") + OneLine(box.caption) + "\ttext=" + OneLine(box.text)
            + "\tbuttons=" + gui_message_buttons_name(box.buttons) + "\ticon=" + gui_message_icon_name(box.icon)
            + "\towner=" + (box.owner ? "window" : "none") + "\tmodal=" + (box.modal ? "yes" : "no")
            + "\tanswer=" + gui_message_answer_name(answer));
        return answer;
    }
    gui_backend* backend = gui_backend::get();
    if (!backend)
        return closed;
    gui_message_answer answer = closed;
    // The back-end's answer is held to the same rule as one from the file.
    if (!backend->show_message_box(box, answer) || !Allowed(box.buttons, answer))
        return closed;
    return answer;
}

} // namespace Toolkit
