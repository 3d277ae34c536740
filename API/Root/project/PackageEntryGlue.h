// The Package property of Root.RFPackageEntry, written by hand: its class Root::Package has no API class of its own,
// so values are tested against Root.Resource and only a real package is stored.
#pragma once

namespace Root {

// Gives Root.RFPackageEntry.Package and its hidden nodes their Lua getter, Lua setter and stream setter.
void InstallPackageEntryGlue();

} // namespace Root
