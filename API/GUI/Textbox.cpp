// Text boxes: the text and options kept in fields and read back from a created widget, the selection, the password
// character and the Changed event through the class's handler.
#include "API/GUI/Textbox.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Base/Unicode.h"
#include "Toolkit/Style.h"
#include "Toolkit/TextBox.h"

#include <memory>

namespace GUI {

namespace {

// Unchecked cast, valid for the gui_textbox that Func_Create makes. A null widget stays null, so
// callers test Handle first.
Toolkit::gui_textbox* Box(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_textbox*>(widget);
}

// The whole first character of the text as a code point; 0 for an empty text. Engine text is UTF-8, so the first
// character may take two UTF-16 units.
char32_t FirstCharacter(const String& text)
{
    const std::u16string wide = QEN::Utf8ToUtf16(text);
    if (wide.empty())
        return 0;
    const char32_t first = wide[0];
    // A high unit followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. A high unit without its partner falls through and is returned as it stands.
    if (first >= 0xD800 && first <= 0xDBFF && wide.size() > 1 && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF)
        return 0x10000 + ((first - 0xD800) << 10) + (char32_t(wide[1]) - 0xDC00);
    return first;
}

// The reverse of FirstCharacter: 0 gives the empty text, just as the empty text gives 0 there.
String CharacterText(char32_t character)
{
    if (character == 0)
        return String();
    std::u16string wide;
    if (character >= 0x10000) {
        // Splits the 20 bits above 0x10000 into two halves of 10: 0x1F600 leaves 0xF600, which
        // gives D83D and DE00.
        wide += char16_t(0xD800 + ((character - 0x10000) >> 10));
        wide += char16_t(0xDC00 + ((character - 0x10000) & 0x3FF));
    } else {
        wide += char16_t(character);
    }
    return QEN::Utf16ToUtf8(wide);
}

} // namespace

QEN::StrongPtr<Textbox> Textbox::Func__New()
{
    QEN::StrongPtr<Textbox> box = QEN::NewPtr<Textbox>();
    box->Constructor();
    box->PostInit();
    return box;
}

// Builds the flags for a new widget from the fields alone. Multiline with WordWrap gives 2 | 4 =
// 6, joined with the bits from StyleBits.
uint32_t Textbox::FlagWord() const
{
    uint32_t flags = 0;
    // Masking has no field of its own: a non-empty PasswordCharacter is what turns it on.
    if (!PasswordCharacter.empty())
        flags |= kPassword;
    if (WordWrap)
        flags |= kWordWrap;
    if (Multiline)
        flags |= kMultiline;
    if (ReadOnly)
        flags |= kReadOnly;
    return flags | StyleBits();
}

void Textbox::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t flags = FlagWord();
    AdoptWidget(std::make_unique<Toolkit::gui_textbox>(Text, int32_t(flags)).release(), flags);
    ApplyStyle();
    // The flag word only says that the text is masked; the character itself has to be given to the
    // new widget separately.
    if (!PasswordCharacter.empty())
        Set_PasswordCharacter(PasswordCharacter);
    mEventSelf = GetThis();
    Handle->connect(&TextboxEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

// Works on Handle without a test, so a widget must exist; Func_Create calls it only after
// AdoptWidget.
void Textbox::ApplyStyle()
{
    Toolkit::gui_style style = ScrollbarStyleMap(*this);
    style.emplace("text-color", ToToolkitColor(TextColor));
    style.emplace("background-color", ToToolkitColor(BackgroundColor));
    style.emplace("light-border-color", ToToolkitColor(BorderLightColor));
    style.emplace("dark-border-color", ToToolkitColor(BorderDarkColor));
    Handle->set_style(style);
}

String Textbox::Get_Text()
{
    if (Handle)
        Text = Box(Handle)->get_contents();
    return Text;
}

void Textbox::Set_Text(const String& text)
{
    // Text can lag behind the widget until Get_Text runs, so equal text alone does not prove that
    // the widget shows it. A set HasChanged therefore forces the write.
    if (text == Text && !HasChanged)
        return;
    Text = text;
    if (Handle)
        Box(Handle)->set_contents(text);
    // Cleared last, so the flag ends up false even if something sets it during set_contents.
    HasChanged = false;
}

// Refreshes the field from the widget's flags before returning it; without a widget the stored
// value stands.
bool Textbox::FlagFromWidget(uint32_t bit, bool& field)
{
    if (Handle)
        field = (Handle->get_style_flags() & bit) != 0;
    return field;
}

void Textbox::SetFlag(uint32_t bit, bool& field, bool value)
{
    field = value;
    if (!Handle)
        return;
    const uint32_t flags = Handle->get_style_flags();
    // Touches one bit and keeps the rest: flags 6 with kReadOnly set become 7, and clearing
    // kMultiline from 7 leaves 5.
    Handle->set_style_flags(value ? flags | bit : flags & ~bit);
}

// Changing the flag on the widget is not all that happens here: a live box is also rebuilt. The
// field is set first because FlagWord reads it for the new widget.
void Textbox::Set_WordWrap(bool value)
{
    SetFlag(kWordWrap, WordWrap, value);
    if (Handle)
        Func_Recreate();
}

String Textbox::Get_PasswordCharacter()
{
    if (Handle) {
        // The flag decides: without it the result is empty, whatever character the box may still
        // hold.
        if (Handle->get_style_flags() & kPassword)
            PasswordCharacter = CharacterText(Box(Handle)->get_password_character());
        else
            PasswordCharacter.clear();
    }
    return PasswordCharacter;
}

// The field keeps the whole string, but only its first character reaches the widget: for "ab" that
// is "a", and a later getter call replaces the field with what the widget holds.
void Textbox::Set_PasswordCharacter(const String& character)
{
    PasswordCharacter = character;
    if (!Handle)
        return;
    const uint32_t flags = Handle->get_style_flags();
    Handle->set_style_flags(character.empty() ? flags & ~kPassword : flags | kPassword);
    Box(Handle)->set_password_character(FirstCharacter(character));
    Handle->refresh();
}

// The selection lives only in the widget and has no field, so without a widget there is nothing to
// return or to store.
String Textbox::Get_SelectedText()
{
    return Handle ? String(Box(Handle)->get_selected_text()) : String();
}

void Textbox::Set_SelectedText(const String& text)
{
    if (Handle)
        Box(Handle)->replace_selection(text);
}

// -1 means that there is no widget.
int32_t Textbox::Get_SelectionStart()
{
    return Handle ? Box(Handle)->get_selection_start() : -1;
}

// Collapses the selection to a caret: with 2 to 5 selected, a start of 3 gives 3 to 3. Set the
// start first, then the end or the length.
void Textbox::Set_SelectionStart(int32_t start)
{
    if (Handle)
        Box(Handle)->set_selection(start, start);
}

int32_t Textbox::Get_SelectionEnd()
{
    return Handle ? Box(Handle)->get_selection_end() : -1;
}

void Textbox::Set_SelectionEnd(int32_t end)
{
    if (Handle)
        Box(Handle)->set_selection(Box(Handle)->get_selection_start(), end);
}

int32_t Textbox::Get_SelectionLength()
{
    return Handle ? Box(Handle)->get_selection_end() - Box(Handle)->get_selection_start() : 0;
}

// The length counts from the current start: start 4 and length 3 put the end at 7.
void Textbox::Set_SelectionLength(int32_t length)
{
    if (!Handle)
        return;
    const int32_t start = Box(Handle)->get_selection_start();
    Box(Handle)->set_selection(start, start + length);
}

void Textbox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // When writing, the getter first fetches what the widget holds; when reading, the stored field
    // is the value to compare with.
    String text = writing ? Get_Text() : Text;
    serial->Serialize("Text", &text, String());
    if (!writing && text != Text)
        Set_Text(text);
    // Ties a property name to its field, widget bit and setter, so that one loop handles the three
    // flags alike.
    struct FlagEntry {
        const char* name;
        bool Textbox::*field;
        uint32_t bit;
        void (Textbox::*setter)(bool);
    };
    static const FlagEntry kFlags[] = {
        { "ReadOnly", &Textbox::ReadOnly, kReadOnly, &Textbox::Set_ReadOnly },
        { "Multiline", &Textbox::Multiline, kMultiline, &Textbox::Set_Multiline },
        { "WordWrap", &Textbox::WordWrap, kWordWrap, &Textbox::Set_WordWrap },
    };
    for (const FlagEntry& entry : kFlags) {
        bool value = writing ? FlagFromWidget(entry.bit, this->*entry.field) : this->*entry.field;
        serial->Serialize(entry.name, &value, false);
        // An unchanged flag skips its setter, which for WordWrap avoids rebuilding a live widget.
        if (!writing && value != this->*entry.field)
            (this->*entry.setter)(value);
    }
    String password = writing ? Get_PasswordCharacter() : PasswordCharacter;
    serial->Serialize("PasswordCharacter", &password, String());
    if (!writing && password != PasswordCharacter)
        Set_PasswordCharacter(password);
    // Has to follow the text: Set_Text clears HasChanged, so a value read earlier would be lost.
    serial->Serialize("HasChanged", &HasChanged, false);
    const bool restyle = SerializeScrollbarColors(*serial);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    // Restyling waits until Control::Serialize has run, because ApplyStyle also uses colours that
    // are not among the scrollbar ones.
    if (restyle)
        Restyle();
}

void Textbox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Textbox*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

// A copied box starts with the same script pointer as its source. Cloning the script gives the
// copy one of its own; an empty pointer stays empty.
void Textbox::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Changed)
        evt_Changed = QEN::StaticCast<Root::Script>(evt_Changed->AbstractClone());
}

// Compares the stored fields without asking the widget, so edits not yet fetched by a getter do
// not count. evt_Changed is not compared here.
bool Textbox::operator==(const Textbox& other) const
{
    return Control::operator==(other) && Text == other.Text && ReadOnly == other.ReadOnly
        && Multiline == other.Multiline && WordWrap == other.WordWrap && PasswordCharacter == other.PasswordCharacter
        && HasChanged == other.HasChanged && ScrollbarColorMembers::operator==(other);
}

} // namespace GUI
