// The GUI module's own values and the functions that ask the desktop: message boxes, the colour, file and input
// dialogs, the modal section, text measuring, the font families, the key test and the colour self-test.
#pragma once

#include "API/Root/resources/Font.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector2.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>

struct lua_State;

namespace Root {
class APINode;
class Stylesheet;
} // namespace Root

namespace GUI {

class Window;

// ---- The module's values ----
inline QEN::Array<String> FileDialogSelection;
inline Root::Color ColorDialogSelection(255, 255, 255, 255);
inline Root::ColorHDR ColorDialogSelectionHDR(1.0f, 1.0f, 1.0f, 1.0f);
inline String InputText;
inline QEN::WeakPtr<Root::Stylesheet> EditorStylesheet;

// ---- Message boxes; each sets Root.SystemInfo.ResetEventTimer once closed ----
void Func_ShowAlertBox(const String& caption, const String& text);
void Func_ShowErrorBox(const String& caption, const String& text);
// True for OK.
bool Func_ShowWarningBox(const String& caption, const String& text);
// True for Yes.
bool Func_ShowQuestionBox(const String& caption, const String& text);

// ---- Common dialogs ----
// The flags are read and not used.
bool Func_ShowColorDialog(int32_t flags = 0);
bool Func_ShowOpenFileDialog(const String& title = "Open", int32_t flags = 0,
    const String& filter = "All Files (*.*)|*.*", int32_t filterIndex = 0);
bool Func_ShowSaveFileDialog(
    const String& title, int32_t flags, const String& filter, int32_t filterIndex, const String& defaultName);
bool Func_ShowInputDialog(const String& caption, const String& prompt, const String& text);

// ---- Modal section over the toolkit's windows, applied only while no script engine exists when asked so ----
void NativeDialogModality(bool end, bool onlyWithoutEngine, const QEN::StrongPtr<Window>& owner);

// ---- Text forms of the system interfaces ----
// Line ends become CR LF; with mnemonics "&" is doubled, "__" becomes "_" and a single "_" becomes "&".
String NativeTextConversion(const String& text, bool mnemonics);
String ToNativeText(const String& text, bool mnemonics);
// Every CR LF, CR or LF becomes LF; with mnemonics "&&" becomes "&", a single "&" becomes "_" and "_" becomes "__".
String FromNativeText(const String& text, bool mnemonics);
// UTF-16 units of the converted text, without a terminator.
int32_t NativeTextLength(const String& text, bool mnemonics);

// ---- Other module functions ----
bool Func_GetKey(int32_t key);
Root::Vector2 Func_GetTextDimensions(const String& text, const QEN::StrongPtr<Root::Font>& font, int32_t wrapWidth = 0);
void Func_TestColor();
// The installed font families, enumerated once per run.
QEN::Array<String> Get_FontFamilies();
String Func__GetAt_FontFamilies(int32_t index);
int32_t Func__Size_FontFamilies();
// Fails the run without a project; a null handle when the project's GUI configuration names no stylesheet.
QEN::StrongPtr<Root::Stylesheet> DefaultStylesheetHandle();

// Steps of the member run: the hand-written Lua glue of the computed properties.
void RegisterFontFamiliesGlue(const QEN::StrongPtr<Root::APINode>& node);
void RegisterDefaultStylesheetGlue(const QEN::StrongPtr<Root::APINode>& node);
// The Lua callers of the save-file and input dialogs, whose last text arguments may be left out.
void RegisterSaveFileDialogGlue(const QEN::StrongPtr<Root::APINode>& node);
void RegisterInputDialogGlue(const QEN::StrongPtr<Root::APINode>& node);

} // namespace GUI
