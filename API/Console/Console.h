// The Console module's own members: a text console for the process on a terminal, and two stored colours. While a
// console is bound it is the process's standard input and output; standard error stays where it was.
#pragma once

#include "API/Console/Config.h"
#include "API/Root/values/Color.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Console {

// Binds the controlling terminal, or else a new terminal window, to standard input and output; when neither is
// available nothing changes. The configuration is not read.
void PluginStart(const QEN::StrongPtr<Config>& config);
// Gives the process its standard input and output back and closes a console window; harmless without a console.
void PluginStop();
// False, with an error logged, while a console is bound.
bool PluginValidate(const QEN::StrongPtr<Config>& config);

// Moves the cursor home and clears the screen.
void Clear();
// The text's bytes unchanged; with newline a line feed follows and the output is flushed.
void Write(const String& text, bool newline = true);
// Blocks until a line arrives; returned without its line end (and a carriage return before it). Empty at end of input.
String ReadLine();
// Blocks until a byte arrives; end of input gives the byte 0xFF.
String ReadCharacter();

// Stored only: the terminal's own colours are left alone.
inline Root::Color TextColor;
inline Root::Color BackgroundColor;

} // namespace Console
