// Root::StreamMemory: the script class of the stream over a byte string, whose native is Base's.
#pragma once

#include "API/Root/variant/Stream.h"
#include "Base/StreamMemory.h"

namespace Root {

using StreamMemory = QEN::StreamMemory;
using Enum_StreamMemoryFlags = QEN::Enum_StreamMemoryFlags;
using QEN::EnumNames_StreamMemoryFlags;

} // namespace Root
