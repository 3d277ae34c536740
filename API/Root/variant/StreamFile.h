// Root::StreamFile: the script class of the stream over a file, whose native is Base's.
#pragma once

#include "API/Root/variant/Stream.h"
#include "Base/StreamFile.h"

namespace Root {

using StreamFile = QEN::StreamFile;

} // namespace Root
