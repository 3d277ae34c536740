// Members a script must not reach: their Lua callers refuse every call with an error that names the member and why.
#pragma once

namespace Root {

// Gives the raw-address constructors of Root.Variant their refusing Lua callers.
void InstallUnsafeMemberGlue();

} // namespace Root
