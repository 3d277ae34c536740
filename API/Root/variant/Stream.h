// Root::Stream: the script class of the byte stream, whose native is Base's.
#pragma once

#include "Base/Stream.h"

namespace Root {

using Stream = QEN::Stream;

} // namespace Root
