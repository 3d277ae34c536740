// The text input dialog: a small window of the module's own controls, shown modally while events are pumped.
#include "API/GUI/Dialogs.h"

#include "API/GUI/Button.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/Label.h"
#include "API/GUI/Textbox.h"
#include "API/GUI/Window.h"
#include "API/Root/script/Script.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Toolkit/Dialogs.h"
#include "Toolkit/MessageBox.h"

namespace GUI {

namespace {

using DialogAlignment = Control::Enum_ControlAlignment;

// Asks for one line of text and tells whether it was accepted. Func_ShowInputDialog builds a
// window with a label, a textbox and two buttons, shows it modally and afterwards reads
// g_inputAccepted. The actions of the buttons and of the textbox reach the window through their
// sender, leave the entered text in InputText and destroy the window, which ends the modal run. In
// test mode no window is made: the toolkit supplies the answer and gets a record of the request.
constexpr int64_t kReturnKey = 68;

// Set by the OK action of the dialog that is open.
bool g_inputAccepted = false;

DialogAlignment Align(int32_t bits)
{
    return DialogAlignment(bits);
}

// Goes from the control that raised the event up to its window and down through all children to
// the first textbox, so the actions need no pointer to the dialog's parts. Null when there is no
// sender, window or textbox.
QEN::StrongPtr<Textbox> FirstTextbox(const QEN::StrongPtr<Control>& sender)
{
    QEN::StrongPtr<Control> window = sender ? sender->Get_Window().lock() : nullptr;
    if (!window)
        return nullptr;
    for (const QEN::StrongPtr<Control>& child : window->Func_GetAllChildren()) {
        if (auto* textbox = dynamic_cast<Textbox*>(child.Ptr()))
            return QEN::StaticCast<Textbox>(child);
    }
    return nullptr;
}

void CloseDialog(const QEN::StrongPtr<Control>& sender)
{
    if (QEN::StrongPtr<Control> window = sender ? sender->Get_Window().lock() : nullptr)
        window->Func_Destroy();
    // Set whether or not a window was found.
    Root::SystemInfo::CancelEvent = true;
}

void AcceptInput(const QEN::StrongPtr<Control>& sender)
{
    // The text must be read before CloseDialog destroys the window and the textbox in it.
    if (QEN::StrongPtr<Textbox> textbox = FirstTextbox(sender))
        InputText = textbox->Get_Text();
    g_inputAccepted = true;
    CloseDialog(sender);
}

// The buttons' actions take what a Clicked handler is called with: its position and mouse button.
void InputDialogAccept(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> sender, Root::Vector2&, int32_t)
{
    AcceptInput(sender);
}

void InputDialogCancel(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> sender, Root::Vector2&, int32_t)
{
    // g_inputAccepted needs no change, as it was cleared before the window was shown. Closing the
    // window by its frame does not come through here, so InputText then keeps its earlier value.
    InputText.clear();
    CloseDialog(sender);
}

void InputDialogReturnKey(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> sender, int64_t key)
{
    if (key == kReturnKey)
        AcceptInput(sender);
}

// Characters of UTF-8 text: the selection counts characters, not bytes.
int32_t CharacterCount(const String& text)
{
    int32_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: a two-byte character such as C3
    // A9 adds 1.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

void InputDialogOpened(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control> sender)
{
    QEN::StrongPtr<Textbox> textbox = FirstTextbox(sender);
    if (!textbox)
        return;
    // The whole preset text is selected and focused, so that typing replaces it.
    textbox->Set_SelectionStart(0);
    textbox->Set_SelectionLength(CharacterCount(textbox->Get_Text()));
    textbox->Set_Focused(true);
}

// The cast hides the signature from the compiler, so the function's parameters must be exactly
// those of the event it is assigned to: position and button for a click, a key for a key press,
// nothing more for opening.
template <class F> QEN::StrongPtr<Root::Script> InternalAction(F function)
{
    return Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
        reinterpret_cast<Root::Script::InternalFunction>(function), String());
}

QEN::StrongPtr<Button> DialogButton(const String& text, QEN::StrongPtr<Root::Script> clicked)
{
    QEN::StrongPtr<Button> button = Button::Func__New();
    button->Set_Text(text);
    button->Set_Alignment(Align(12));
    button->Set_Border(8);
    button->Set_Size(Root::Vector2(96, 32));
    button->evt_Clicked = std::move(clicked);
    return button;
}

// Keeps a record on one line with tabs only between its fields. The backslash is doubled as well,
// so a typed backslash and n stay distinct from a line break.
std::string RecordText(const String& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// The test mode: "cancel", "close" or "text:" and the entered text.
bool AnsweredInputDialog(const String& caption, const String& prompt, const String& text)
{
    std::string line;
    Toolkit::gui_dialog_next_answer(line);
    const bool accepted = line.rfind("text:", 0) == 0;
    // Any answer other than "text:..." or "cancel", an empty one included, counts as closing the
    // window.
    const bool closed = !accepted && line != "cancel";
    Toolkit::gui_dialog_record("input-dialog\tcaption=" + RecordText(caption) + "\tprompt=" + RecordText(prompt)
        + "\ttext=" + RecordText(text) + "\tanswer="
        + RecordText(accepted ? line
                : closed      ? "close"
                              : "cancel"));
    // The 5 characters of "text:" are cut off; "text:" alone is an accepted empty text. A close
    // leaves InputText alone, while a cancel clears it.
    if (accepted)
        InputText = line.substr(5);
    else if (!closed)
        InputText.clear();
    return accepted;
}

} // namespace

bool Func_ShowInputDialog(const String& caption, const String& prompt, const String& text)
{
    if (Toolkit::gui_dialog_test_mode())
        return AnsweredInputDialog(caption, prompt, text);
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Set_Caption(caption);
    window->Set_Alignment(Align(12));
    window->Set_Size(Root::Vector2(300, 100));
    window->MinimizeBox = false;
    window->MaximizeBox = false;
    window->Resizable = false;
    window->Taskbar = true;
    window->Event_Opened = InternalAction(&InputDialogOpened);

    QEN::StrongPtr<Container> column = Container::Func__New();
    column->Set_ContainerStyle(Container::Enum_Style::E_Vertical);
    column->Set_Alignment(Align(3));
    window->Func__Add_Children(column);

    QEN::StrongPtr<Label> label = Label::Func__New();
    label->Set_Text(prompt);
    label->Set_Alignment(Align(12));
    label->Set_Border(8);
    column->Func__Add_Children(label);

    QEN::StrongPtr<Textbox> textbox = Textbox::Func__New();
    textbox->Set_Text(text);
    textbox->Set_Alignment(Align(9));
    textbox->Set_Border(16);
    // Return in the textbox does the same as the OK button.
    textbox->evt_KeyPressed = InternalAction(&InputDialogReturnKey);
    column->Func__Add_Children(textbox);

    QEN::StrongPtr<Container> row = Container::Func__New();
    row->Set_ContainerStyle(Container::Enum_Style::E_Horizontal);
    row->Set_Alignment(Align(12));
    column->Func__Add_Children(row);
    row->Func__Add_Children(DialogButton("OK", InternalAction(&InputDialogAccept)));
    row->Func__Add_Children(DialogButton("Cancel", InternalAction(&InputDialogCancel)));

    if (Root::SystemInfo::Get_AppProject().lock()) {
        if (QEN::StrongPtr<Root::Stylesheet> stylesheet = DefaultStylesheetHandle()) {
            // Runs after the whole tree is built, because only children already added are in the
            // list.
            for (const QEN::StrongPtr<Control>& control : window->Func_GetAllChildren())
                stylesheet->Func_Apply(QEN::CheckPointer(control)->GetThis().lock());
        }
    }

    // Paired with the call after the show, which passes the opposite first argument; a return
    // between the two would leave the first one in force.
    NativeDialogModality(false, true, nullptr);
    // Has to precede the show: an earlier accepted dialog would otherwise make a closed one count
    // as accepted.
    g_inputAccepted = false;
    window->Func_Show(nullptr, true);
    NativeDialogModality(true, true, nullptr);
    // A run that ended while the dialog was open leaves the window behind.
    if (window->Handle)
        window->Func_Destroy();
    return g_inputAccepted;
}

} // namespace GUI
