// The Lua members of the component arrays of Root.Vector3, Root.Vector4 and Root.ColorHDR, written by hand: the
// array is computed from the value, so its element members read a fresh copy.
#pragma once

namespace Root {

// Gives "_GetAt_Array", "_GetBackAt_Array" and "_Size_Array" of the three classes their Lua callers; needs the types
// registered first.
void InstallComponentArrayGlue();

} // namespace Root
