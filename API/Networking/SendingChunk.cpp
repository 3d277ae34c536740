// Queued-send records compare by every field, the tag by its bytes.
#include "API/Networking/SendingChunk.h"

namespace Networking {

bool SendingChunk::operator==(const SendingChunk& other) const
{
    return Offset == other.Offset && Size == other.Size && Metadata == other.Metadata && Suppress == other.Suppress;
}

} // namespace Networking
