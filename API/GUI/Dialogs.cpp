// Message boxes, the colour and file dialogs, the modal section, text forms and the smaller module functions.
#include "API/GUI/Dialogs.h"

#include "API/GUI/Config.h"
#include "API/GUI/RFFont.h"
#include "API/GUI/Window.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Font.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NativeLabelText.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/NativeText.h"
#include "Toolkit/App.h"
#include "Toolkit/Backend.h"
#include "Toolkit/Dialogs.h"
#include "Toolkit/MessageBox.h"

#include <cstring>

namespace GUI {

namespace {

// While the script engine exists a box belongs to the active window; before it, it has none.
Toolkit::gui_window* ActiveToolkitWindow()
{
    Toolkit::gui_backend* backend = Toolkit::gui_backend::get();
    return backend ? backend->get_active_window() : nullptr;
}

// The four box functions come through here and differ only in icon, buttons, owner rule and the
// answer they test for.
Toolkit::gui_message_answer ShowModuleBox(const String& caption, const String& text, Toolkit::gui_message_icon icon,
    Toolkit::gui_message_buttons buttons, bool ownerAlways)
{
    Toolkit::gui_message_box box;
    box.caption = caption;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    // The || binds before the ?:, so ownerAlways alone is enough to ask for the active window.
    // Without an engine, an alert or error box has no owner, while a warning or question box still
    // asks for one.
    box.owner = ownerAlways || QEN::gEngine ? ActiveToolkitWindow() : nullptr;
    box.modal = true;
    const Toolkit::gui_message_answer answer = Toolkit::gui_show_message_box(box);
    Root::SystemInfo::ResetEventTimer = true;
    return answer;
}

// The desktop's dialogs belong to the user-interface thread.
void RequireGUIThread()
{
    if (!Toolkit::gui_app::is_ui_thread())
        QEN::FailAssertion("IsGUIThread(TRUE)");
}

// "desc|patterns|desc|patterns": a pattern list without its name is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const String& filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::vector<std::string> parts = Toolkit::gui_split_answer(filter, '|');
    // Testing i + 1 guards the second read of a pair and, unlike size() - 1, cannot wrap around
    // for an empty list. "Text|*.txt|All" has three parts and gives the single pair Text, *.txt.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // A pair with both sides empty ends the list, even if more pairs follow; a pair with one
        // empty side is kept.
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

// Lets the caller put exactly one point before the extension: "..txt" becomes "txt", and a text of
// points alone becomes empty.
String TrimLeadingPoints(const String& text)
{
    const size_t first = text.find_first_not_of('.');
    return first == String::npos ? String() : text.substr(first);
}

// Looks only behind the last slash, so a point in a folder name does not count. The point must
// have text on both sides: "a.txt" passes, while "dir.d/a", ".profile" and "name." do not.
bool HasExtension(const String& path)
{
    const size_t slash = path.rfind('/');
    const String name = slash == String::npos ? path : path.substr(slash + 1);
    const size_t point = name.rfind('.');
    return point != String::npos && point > 0 && point + 1 < name.size();
}

bool RunFileDialog(
    bool save, const String& title, int32_t flags, const String& filter, int32_t filterIndex, const String& defaultName)
{
    RequireGUIThread();
    Toolkit::gui_file_dialog dialog;
    dialog.title = title;
    dialog.save = save;
    // Only the lowest bit of the flags is used: 1 or 3 allows several files, 0 or 2 a single one.
    dialog.multiple = (flags & 1) != 0;
    dialog.filters = SplitFilter(filter);
    dialog.filter_index = filterIndex;
    // The default name contributes nothing but its extension; the file the dialog starts with
    // comes from the previous selection.
    const String extension = TrimLeadingPoints(Root::Filesystem::Func_GetExtension(defaultName));
    if (!FileDialogSelection.empty())
        dialog.initial_file = FileDialogSelection[0];
    // Cleared only after its first entry was taken as the initial file. A cancelled dialog
    // therefore leaves the selection empty.
    FileDialogSelection.clear();
    NativeDialogModality(false, true, nullptr);
    std::vector<std::string> paths;
    const bool chosen = Toolkit::gui_show_file_dialog(dialog, paths);
    // Ends the section before the result is tested, so that cancelling cannot leave it open.
    NativeDialogModality(true, true, nullptr);
    Root::SystemInfo::ResetEventTimer = true;
    if (!chosen)
        return false;
    QEN::Array<String> selection;
    for (String path : paths) {
        // Saving completes a bare name: with the extension "txt", "/data/report" becomes
        // "/data/report.txt", while "/data/report.csv" keeps its own ending. Paths to open are
        // never changed.
        if (save && !extension.empty() && !HasExtension(path))
            path += "." + extension;
        selection.push_back(path);
    }
    FileDialogSelection = selection;
    // The user chose these: the file functions accept them outside the data root until the plug-in starts again.
    if (QEN::gEngine)
        for (const String& path : selection)
            Root::gApprovedPaths.push_back(path);
    return true;
}

// The modal section's state: the section only counts its depth, the toolkit keeps the windows.
int g_modalDepth = 0;

// Fills the list on first use and hands out the shared copy by reference. An empty result is not
// final: the next call asks the toolkit again.
QEN::Array<String>& FontFamilyCache()
{
    static QEN::Array<String> cache;
    if (cache.empty())
        for (const std::string& name : Toolkit::gui_font_families())
            cache.push_back(name);
    return cache;
}

int FontFamiliesLuaGetter(lua_State* state, void*)
{
    QEN::Glue::LuaValue<QEN::Array<String>>::Push(state, Get_FontFamilies());
    return 1;
}

int FontFamiliesLuaGetAt(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "GUI::_GetAt_FontFamilies", false, 1, 1);
    // Exactly one argument was required above, so the top of the stack, -1, is that argument.
    const int32_t index = QEN::Glue::LuaValue<int32_t>::Read(state, -1);
    QEN::Glue::LuaValue<String>::Push(state, Func__GetAt_FontFamilies(index));
    return 1;
}

int FontFamiliesLuaGetBackAt(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "GUI::_GetBackAt_FontFamilies", false, 1, 1);
    const int32_t index = QEN::Glue::LuaValue<int32_t>::Read(state, -1);
    const QEN::Array<String> families = Get_FontFamilies();
    // Counts from the end: with 5 families, index 0 reads entry 4 and index 1 reads entry 3.
    QEN::Glue::LuaValue<String>::Push(state, families.at(int32_t(families.size()) - 1 - index));
    return 1;
}

int FontFamiliesLuaSize(lua_State* state, void*)
{
    QEN::Glue::LuaValue<int32_t>::Push(state, Func__Size_FontFamilies());
    return 1;
}

int DefaultStylesheetLuaGetter(lua_State* state, void*)
{
    QEN::Glue::LuaValue<QEN::StrongPtr<Root::Stylesheet>>::Push(state, DefaultStylesheetHandle());
    return 1;
}

int ShowSaveFileDialogLuaCaller(lua_State* state, void*)
{
    // The number of arguments given decides which are read; the rest take the defaults below. With
    // two, title and flags come from the script, the filter shows all files, and the empty name
    // means no extension is appended.
    const int given = QEN::Glue::CheckLuaArguments(state, "GUI::ShowSaveFileDialog", false, 0, 5);
    const String title = given >= 1 ? QEN::Glue::LuaValue<String>::Read(state, 1) : String("Save");
    const int32_t flags = given >= 2 ? QEN::Glue::LuaValue<int32_t>::Read(state, 2) : 0;
    const String filter = given >= 3 ? QEN::Glue::LuaValue<String>::Read(state, 3) : String("All Files (*.*)|*.*");
    const int32_t index = given >= 4 ? QEN::Glue::LuaValue<int32_t>::Read(state, 4) : 0;
    const String name = given >= 5 ? QEN::Glue::LuaValue<String>::Read(state, 5) : String();
    QEN::Glue::LuaValue<bool>::Push(state, Func_ShowSaveFileDialog(title, flags, filter, index, name));
    return 1;
}

int ShowInputDialogLuaCaller(lua_State* state, void*)
{
    // Caption and prompt are required; a missing third argument becomes an empty text.
    const int given = QEN::Glue::CheckLuaArguments(state, "GUI::ShowInputDialog", false, 2, 3);
    const String caption = QEN::Glue::LuaValue<String>::Read(state, 1);
    const String prompt = QEN::Glue::LuaValue<String>::Read(state, 2);
    const String text = given >= 3 ? QEN::Glue::LuaValue<String>::Read(state, 3) : String();
    QEN::Glue::LuaValue<bool>::Push(state, Func_ShowInputDialog(caption, prompt, text));
    return 1;
}

// Does nothing if the API tree does not exist or has no node under this name, so callers need not
// check either case.
void SetLuaCaller(const char* uri, Root::APINode::LuaCallerType caller)
{
    if (QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr)
        node->LuaCaller = caller;
}

} // namespace

// ---- Message boxes ----

void Func_ShowAlertBox(const String& caption, const String& text)
{
    ShowModuleBox(caption, text, Toolkit::gui_message_icon::information, Toolkit::gui_message_buttons::ok, false);
}

void Func_ShowErrorBox(const String& caption, const String& text)
{
    ShowModuleBox(caption, text, Toolkit::gui_message_icon::error, Toolkit::gui_message_buttons::ok, false);
}

bool Func_ShowWarningBox(const String& caption, const String& text)
{
    // Only the OK answer gives true; any other counts as a refusal.
    return ShowModuleBox(
               caption, text, Toolkit::gui_message_icon::warning, Toolkit::gui_message_buttons::ok_cancel, true)
        == Toolkit::gui_message_answer::ok;
}

bool Func_ShowQuestionBox(const String& caption, const String& text)
{
    return ShowModuleBox(caption, text, Toolkit::gui_message_icon::question, Toolkit::gui_message_buttons::yes_no, true)
        == Toolkit::gui_message_answer::yes;
}

// ---- Common dialogs ----

bool Func_ShowColorDialog(int32_t)
{
    RequireGUIThread();
    // Starts the dialog on the last chosen colour, alpha included; the toolkit writes the new
    // choice back into this local.
    Toolkit::gui_color color(
        ColorDialogSelection.Red, ColorDialogSelection.Green, ColorDialogSelection.Blue, ColorDialogSelection.Alpha);
    NativeDialogModality(false, true, nullptr);
    const bool chosen = Toolkit::gui_show_color_dialog(color);
    NativeDialogModality(true, true, nullptr);
    Root::SystemInfo::ResetEventTimer = true;
    // Cancelling leaves both stored colours as they were, unlike the file dialogs, which clear
    // their selection.
    if (!chosen) {
        QEN::LogTrace("ChooseColor = false, CommDlgExtendedError = 0");
        return false;
    }
    // Both forms are set together to keep them equal. The alpha is always made opaque, and
    // dividing by 255.0f avoids integer division: a channel of 51 becomes 0.2.
    ColorDialogSelection = Root::Color(color.r, color.g, color.b, 255);
    ColorDialogSelectionHDR = Root::ColorHDR(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
    QEN::LogTrace("ChooseColor = true");
    return true;
}

bool Func_ShowOpenFileDialog(const String& title, int32_t flags, const String& filter, int32_t filterIndex)
{
    return RunFileDialog(false, title, flags, filter, filterIndex, String());
}

bool Func_ShowSaveFileDialog(
    const String& title, int32_t flags, const String& filter, int32_t filterIndex, const String& defaultName)
{
    return RunFileDialog(true, title, flags, filter, filterIndex, defaultName);
}

// ---- Modal section ----

void NativeDialogModality(bool end, bool onlyWithoutEngine, const QEN::StrongPtr<Window>&)
{
    // With the flag set and an engine running, begin and end alike do nothing, so a matching pair
    // should pass the same flag.
    if (onlyWithoutEngine && QEN::gEngine)
        return;
    if (!end) {
        ++g_modalDepth;
        Toolkit::gui_modal_begin();
        return;
    }
    // An end without a begin restores nothing.
    if (g_modalDepth == 0)
        return;
    // One end closes the whole section, whatever its depth: after two begins the depth goes from 2
    // straight to 0, and a second end returns at the test above.
    g_modalDepth = 0;
    Toolkit::gui_modal_end();
}

// ---- Text forms ----

String NativeTextConversion(const String& text, bool mnemonics)
{
    return QEN::PrepareNativeText(text, mnemonics);
}

String ToNativeText(const String& text, bool mnemonics)
{
    return QEN::PrepareNativeText(text, mnemonics);
}

String FromNativeText(const String& text, bool mnemonics)
{
    return QEN::FromNativeText(text, mnemonics);
}

int32_t NativeTextLength(const String& text, bool mnemonics)
{
    return int32_t(QEN::NativeTextLength(text, mnemonics));
}

// ---- Other module functions ----

bool Func_GetKey(int32_t key)
{
    // The cast keeps the low 16 bits, so 65601 tests the same key as 65.
    return Toolkit::gui_app::is_key_down(uint16_t(key));
}

Root::Vector2 Func_GetTextDimensions(const String& text, const QEN::StrongPtr<Root::Font>& font, int32_t wrapWidth)
{
    // The shared pointer is held in a local so that the font outlives the measuring, which gets
    // only the raw pointer.
    const std::shared_ptr<Toolkit::gui_font> keep = RFFont::NativeFontOf(font);
    Toolkit::gui_font* native = keep.get();
    const Toolkit::gui_size size = Toolkit::gui_measure_text(native, text, wrapWidth);
    // The toolkit's measured size is converted back to unscaled units, whole numbers becoming
    // floats on the way.
    return Root::Vector2(
        Root::SystemInfo::Func_UnscaleDpi(float(size.width)), Root::SystemInfo::Func_UnscaleDpi(float(size.height)));
}

void Func_TestColor()
{
    const Toolkit::gui_color pc(1, 2, 3, 4);
    const Root::Color rc(1, 2, 3, 4);
    uint32_t packed = 0;
    // Packs red into the lowest byte and alpha into the highest, which makes 0x04030201 of 1, 2,
    // 3, 4. Get_ABGR must give the same value for the two colour types to agree.
    const uint8_t bytes[4] = { pc.r, pc.g, pc.b, pc.a };
    packed = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    if (packed != uint32_t(rc.Get_ABGR()))
        QEN::FailAssertion("pc.get_value() == rc.Get_ABGR()");
    // The mask drops the alpha byte, leaving 0x030201 to compare.
    if ((uint32_t(rc.Get_ABGR()) & 0xffffff) != 0x030201u)
        QEN::FailAssertion("RGB(1, 2, 3) == (rc.Get_ABGR() & 0xffffff)");
    uint8_t first = 0;
    // Copies the first byte of the object itself, to check that red comes first in memory and not
    // just in the packed value.
    std::memcpy(&first, &rc, 1);
    if (first != 1)
        QEN::FailAssertion("*reinterpret_cast<byte*>(&rc) == 1");
}

QEN::Array<String> Get_FontFamilies()
{
    return FontFamilyCache();
}

String Func__GetAt_FontFamilies(int32_t index)
{
    const QEN::Array<String> families = FontFamilyCache();
    return families.at(index);
}

int32_t Func__Size_FontFamilies()
{
    return int32_t(FontFamilyCache().size());
}

QEN::StrongPtr<Root::Stylesheet> DefaultStylesheetHandle()
{
    // The module holds the stylesheet weakly; locking gives the caller an owning handle, or a null
    // one if there is nothing to lock.
    return Get_DefaultStylesheet().lock();
}

void RegisterFontFamiliesGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    // The property's own node and its _Get_ function share one getter. The node may be null; the
    // functions below are looked up by name and set regardless.
    if (node)
        node->LuaCaller = &FontFamiliesLuaGetter;
    SetLuaCaller("GUI._Get_FontFamilies", &FontFamiliesLuaGetter);
    SetLuaCaller("GUI._GetAt_FontFamilies", &FontFamiliesLuaGetAt);
    SetLuaCaller("GUI._GetBackAt_FontFamilies", &FontFamiliesLuaGetBackAt);
    SetLuaCaller("GUI._Size_FontFamilies", &FontFamiliesLuaSize);
}

void RegisterDefaultStylesheetGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    if (node)
        node->LuaCaller = &DefaultStylesheetLuaGetter;
    SetLuaCaller("GUI._Get_DefaultStylesheet", &DefaultStylesheetLuaGetter);
}

void RegisterSaveFileDialogGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    // Installs the caller that accounts for left-out arguments on the given node alone; a null
    // node is passed over.
    if (node)
        node->LuaCaller = &ShowSaveFileDialogLuaCaller;
}

void RegisterInputDialogGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    if (node)
        node->LuaCaller = &ShowInputDialogLuaCaller;
}

} // namespace GUI
