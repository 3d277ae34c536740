// Engine text made ready for native controls and file calls: CR LF line ends and, for labels,
// the native mnemonic marker in place of the engine's.
#pragma once

#include "Base/String.h"

namespace QEN {

// Every CR LF, lone CR and lone LF becomes CR LF. With mnemonics, "_" marks the mnemonic ("&" natively),
// "__" is a plain underscore and "&" is doubled so that it shows.
String PrepareNativeText(const String& text, bool mnemonics);

} // namespace QEN
