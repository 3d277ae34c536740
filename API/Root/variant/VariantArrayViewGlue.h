// The writing array members of a variant's typed views (_Add_ValueArrayInt and the like), written by hand: they work
// on the variant's value storage, which the view's getter only copies.
#pragma once

namespace Root {

// Gives the writing operations of the ten "ValueArray" views of Root.Variant their Lua callers.
void InstallVariantArrayViewGlue();

} // namespace Root
