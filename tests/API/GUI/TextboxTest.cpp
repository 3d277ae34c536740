// Text boxes on real GTK widgets: typing with xdotool raises Changed and sets HasChanged, cancelling leaves it clear,
// selections in characters, the password character on screen and read back, WordWrap recreating, the stored form.
#include "ValueControlsFixture.h"

#include "API/GUI/Textbox.h"
#include "Base/SerialXMLWrite.h"
#include "Toolkit/TextBox.h"

#include <gdk/gdk.h>

using GUI::Control;
using GUI::Textbox;
using QENTest::NativeScript;

namespace {

int g_changed = 0;

void CountChanged(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>)
{
    ++g_changed;
}

void CancelChanged(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<Control>)
{
    ++g_changed;
    Root::SystemInfo::CancelEvent = true;
}

// The pixels of a widget's window as an RGB string.
std::string Pixels(GtkWidget* widget)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, area.x, area.y, area.width, area.height);
    if (!shot)
        return {};
    const std::string bytes(
        reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(shot)), size_t(gdk_pixbuf_get_byte_length(shot)));
    g_object_unref(shot);
    return bytes;
}

} // namespace

class TextboxFixture : public QENTest::ValueControlsFixture {
protected:
    void SetUp() override
    {
        g_changed = 0;
        ValueControlsFixture::SetUp();
    }

    void Type(Textbox& box, const std::string& text)
    {
        Focus(box);
        Xdo("type --delay 30 '" + text + "'");
    }
};

// Typed text reaches Text, each character raising Changed, including characters outside ASCII and outside the
// basic plane.
TEST_F(TextboxFixture, TypingRaisesChangedAndSetsHasChanged)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Size = Root::Vector2(200, 30);
    box->evt_Changed = NativeScript(&CountChanged);
    Show({ box });
    EXPECT_FALSE(box->HasChanged);
    Type(*box, "ab");
    // The test display's keyboard map has no keys for these: their key events go to GTK directly.
    for (const gunichar character : { gunichar(0xE9), gunichar(0x1D11E) }) {
        GtkWidget* target = Toolkit::Testing::EventWidget(*box->Handle);
        Toolkit::Testing::SendKey(target, true, gdk_unicode_to_keyval(character));
        Toolkit::Testing::SendKey(target, false, gdk_unicode_to_keyval(character));
        Toolkit::Testing::Settle();
    }
    EXPECT_EQ(box->Get_Text(), "ab\xC3\xA9\xF0\x9D\x84\x9E");
    EXPECT_EQ(g_changed, 4);
    EXPECT_TRUE(box->HasChanged);
    EXPECT_EQ(Eval("return GUI.Textbox._New().HasChanged"), "0");

    // Setting the text clears HasChanged; the same text again with HasChanged clear leaves the widget alone.
    box->Set_Text("plain");
    EXPECT_FALSE(box->HasChanged);
    static_cast<Toolkit::gui_textbox*>(box->Handle)->set_contents("edited");
    box->HasChanged = false;
    box->Text = "plain";
    box->Set_Text("plain");
    EXPECT_EQ(static_cast<Toolkit::gui_textbox*>(box->Handle)->get_contents(), "edited");
    box->HasChanged = true;
    box->Set_Text("plain");
    EXPECT_EQ(static_cast<Toolkit::gui_textbox*>(box->Handle)->get_contents(), "plain");
    EXPECT_FALSE(box->HasChanged);
}

TEST_F(TextboxFixture, ACancellingHandlerLeavesHasChangedClear)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->evt_Changed = NativeScript(&CancelChanged);
    QEN::StrongPtr<Textbox> frozen = Textbox::Func__New();
    frozen->evt_Changed = NativeScript(&CountChanged);
    frozen->Frozen = true;
    QEN::StrongPtr<Textbox> unhandled = Textbox::Func__New();
    Show({ box, frozen, unhandled });
    Type(*box, "x");
    EXPECT_EQ(g_changed, 1);
    EXPECT_FALSE(box->HasChanged);
    // Without a handler the flag is still set.
    Type(*unhandled, "y");
    EXPECT_TRUE(unhandled->HasChanged);
    static_cast<Toolkit::gui_textbox*>(frozen->Handle)->set_contents("z");
    EXPECT_EQ(g_changed, 1);
    EXPECT_FALSE(frozen->HasChanged);
}

// Positions count characters, a line end as one; without a widget the selection reads -1, -1, 0 and empty.
TEST_F(TextboxFixture, SelectionsCountCharacters)
{
    QEN::StrongPtr<Textbox> loose = Textbox::Func__New();
    EXPECT_EQ(loose->Get_SelectionStart(), -1);
    EXPECT_EQ(loose->Get_SelectionEnd(), -1);
    EXPECT_EQ(loose->Get_SelectionLength(), 0);
    EXPECT_EQ(loose->Get_SelectedText(), "");
    loose->Set_SelectionStart(2);
    EXPECT_EQ(loose->Get_SelectionStart(), -1);

    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Multiline = true;
    box->Size = Root::Vector2(200, 80);
    box->Text = "\xC3\xA9"
                "b\ncd";
    Show({ box });
    struct Case {
        int32_t start, end, length;
        const char* expectedText;
        int32_t expectedStart, expectedEnd, expectedLength;
    };
    // -1 leaves that setter out.
    const Case cases[] = {
        { 3, -1, -1, "", 3, 3, 0 },
        { 3, 5, -1, "cd", 3, 5, 2 },
        { 1, -1, 2, "b\n", 1, 3, 2 },
        { 0, 1, -1, "\xC3\xA9", 0, 1, 1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.start);
        box->Set_SelectionStart(item.start);
        if (item.end >= 0)
            box->Set_SelectionEnd(item.end);
        if (item.length >= 0)
            box->Set_SelectionLength(item.length);
        EXPECT_EQ(box->Get_SelectedText(), item.expectedText);
        EXPECT_EQ(box->Get_SelectionStart(), item.expectedStart);
        EXPECT_EQ(box->Get_SelectionEnd(), item.expectedEnd);
        EXPECT_EQ(box->Get_SelectionLength(), item.expectedLength);
    }
    box->Set_SelectionStart(1);
    box->Set_SelectionLength(2);
    box->Set_SelectedText("X");
    EXPECT_EQ(box->Get_Text(), "\xC3\xA9Xcd");
}

// A password character masks the text on screen and reads back whole, also outside the basic plane.
TEST_F(TextboxFixture, PasswordCharactersMaskTheText)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Size = Root::Vector2(200, 30);
    box->Text = "secret";
    Show({ box });
    GtkWidget* entry = Gtk(*box);
    const std::string plain = Pixels(entry);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(box->Get_PasswordCharacter(), "");

    box->Set_PasswordCharacter("*");
    Toolkit::Testing::Settle(10);
    const std::string star = Pixels(entry);
    EXPECT_EQ(box->Get_PasswordCharacter(), "*");
    EXPECT_NE(box->Handle->get_style_flags() & Textbox::kPassword, 0u);
    EXPECT_TRUE(star != plain);

    box->Set_PasswordCharacter("\xE2\x97\x8F"
                               "ignored");
    Toolkit::Testing::Settle(10);
    const std::string dot = Pixels(entry);
    EXPECT_EQ(box->Get_PasswordCharacter(), "\xE2\x97\x8F");
    EXPECT_TRUE(dot != plain);
    EXPECT_TRUE(dot != star);
    EXPECT_EQ(box->Get_Text(), "secret");

    box->Set_PasswordCharacter("\xF0\x9F\x94\x92");
    EXPECT_EQ(box->Get_PasswordCharacter(), "\xF0\x9F\x94\x92");

    box->Set_PasswordCharacter("");
    Toolkit::Testing::Settle(10);
    EXPECT_EQ(box->Get_PasswordCharacter(), "");
    EXPECT_EQ(box->Handle->get_style_flags() & Textbox::kPassword, 0u);
    EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(entry)));

    // A box created with a password character starts masked.
    QEN::StrongPtr<Textbox> masked = Textbox::Func__New();
    masked->PasswordCharacter = "#";
    column->Func__Add_Children(masked);
    EXPECT_EQ(masked->Get_PasswordCharacter(), "#");
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(Gtk(*masked))));
}

// WordWrap on a created box makes its widget anew; the flags read back from the widget.
TEST_F(TextboxFixture, WordWrapRecreatesAndFlagsReadBack)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Multiline = true;
    box->Text = "two\nlines";
    Show({ box });
    Toolkit::gui_widget* old = box->Handle;
    box->Set_WordWrap(true);
    ASSERT_NE(box->Handle, nullptr);
    EXPECT_NE(box->Handle, old);
    EXPECT_TRUE(box->Get_WordWrap());
    EXPECT_NE(box->Handle->get_style_flags() & Textbox::kWordWrap, 0u);
    EXPECT_EQ(box->Get_Text(), "two\nlines");
    box->Set_ReadOnly(true);
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(Gtk(*box))))));
    // The widget's bits win over the fields while it exists.
    box->ReadOnly = false;
    EXPECT_TRUE(box->Get_ReadOnly());
}

// A created box whose widget has the multi-line bit writes Multiline true, whatever the field says.
TEST_F(TextboxFixture, TheStoredFormReadsTheWidget)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Multiline = true;
    box->PasswordCharacter = "*";
    Show({ box });
    box->Multiline = false;
    QEN::SerialXMLWrite writer;
    box->Serialize(&writer);
    String xml;
    writer.Print(xml);
    EXPECT_NE(xml.find("Multiline=\"true\""), String::npos) << xml;
    EXPECT_EQ(xml.find("WordWrap"), String::npos) << xml;
    EXPECT_NE(xml.find("PasswordCharacter=\"*\""), String::npos) << xml;
    EXPECT_TRUE(box->Get_Multiline());
    EXPECT_FALSE(box->Get_WordWrap());
}

// The owner-drawn box masks with one byte a text byte: an ASCII mask character is kept, any other shows as "*".
TEST_F(TextboxFixture, AnOwnerDrawnBoxMasksWithOneByte)
{
    QEN::StrongPtr<Textbox> box = Textbox::Func__New();
    box->Theme = Control::Enum_ControlTheme::E_Custom;
    box->CurrentTheme = Control::Enum_ControlTheme::E_Custom;
    box->Text = "abc";
    Show({ box });
    ASSERT_NE(box->Handle->get_style_flags() & 0x80000000u, 0u);
    struct Case {
        const char* set;
        const char* read;
    };
    for (const Case item : { Case { "#", "#" }, Case { "\xE2\x97\x8F", "*" }, Case { "", "" } }) {
        SCOPED_TRACE(item.set);
        box->Set_PasswordCharacter(item.set);
        EXPECT_EQ(box->Get_PasswordCharacter(), item.read);
    }
    EXPECT_EQ(box->Get_Text(), "abc");
}
