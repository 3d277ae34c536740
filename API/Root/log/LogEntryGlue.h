// The Lua constructors of Root::LogEntry and Root.Log.Add, written by hand: a script makes an entry and adds it to the
// log.
#pragma once

namespace Root {

// Gives "Root.LogEntry._New", "Root.LogEntry._New2" and "Root.Log.Add" their Lua callers; needs the type
// registered first.
void InstallLogEntryGlue();

} // namespace Root
