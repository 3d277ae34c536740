// GUI::Textbox: the text entry control, one line or several, optionally read-only, wrapped or masked as a password
// field. While created it reads its text, options and selection back from the toolkit text box.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/ScrollbarColors.h"

namespace GUI {

// The fields hold the state while there is no widget and feed the next one in Func_Create. With a
// widget, the getters for text, options and password character copy its state back into the
// fields, so reading a field directly can give an old value.
class Textbox : public Control, public ScrollbarColors<Textbox> {
    QEN_OBJECT(Textbox)

public:
    // Widget flag bits.
    static constexpr uint32_t kReadOnly = 1, kMultiline = 2, kWordWrap = 4, kPassword = 8;

    ~Textbox() override = default;

    static QEN::StrongPtr<Textbox> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;

    String Get_Text();
    void Set_Text(const String& text);
    // Not const, since the getter updates the field from the widget.
    bool Get_ReadOnly() { return FlagFromWidget(kReadOnly, ReadOnly); }
    void Set_ReadOnly(bool value) { SetFlag(kReadOnly, ReadOnly, value); }
    bool Get_Multiline() { return FlagFromWidget(kMultiline, Multiline); }
    void Set_Multiline(bool value) { SetFlag(kMultiline, Multiline, value); }
    bool Get_WordWrap() { return FlagFromWidget(kWordWrap, WordWrap); }
    // Unlike the two flag setters above, this one also rebuilds a live widget.
    void Set_WordWrap(bool value);
    String Get_PasswordCharacter();
    void Set_PasswordCharacter(const String& character);
    String Get_SelectedText();
    void Set_SelectedText(const String& text);
    int32_t Get_SelectionStart();
    void Set_SelectionStart(int32_t start);
    int32_t Get_SelectionEnd();
    void Set_SelectionEnd(int32_t end);
    int32_t Get_SelectionLength();
    void Set_SelectionLength(int32_t length);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Textbox& other) const;

    // Current only after Get_Text or Set_Text while a widget exists.
    String Text;
    bool ReadOnly = false;
    bool Multiline = false;
    bool WordWrap = false;
    // Empty means that the text is not masked.
    String PasswordCharacter;
    // Set_Text resets it to false, and while it is true Set_Text writes even an equal text.
    bool HasChanged = false;
    // The copy constructor copies only the pointer; CopyEvents then gives the copy its own script.
    QEN::StrongPtr<Root::Script> evt_Changed;

protected:
    Textbox() = default;
    Textbox(const Textbox& other) = default;
    // Used by Overwrite when the other object is a text box too.
    Textbox& operator=(const Textbox& other) = default;
    void ApplyStyle() override;

private:
    bool FlagFromWidget(uint32_t bit, bool& field);
    void SetFlag(uint32_t bit, bool& field, bool value);
    uint32_t FlagWord() const;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Textbox, "class GUI::Textbox")
