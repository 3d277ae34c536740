// Networking::SendingChunk: the record of one queued send of a raw connection.
#pragma once

#include "API/Root/variant/StreamMemory.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace Networking {

class SendingChunk {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    // Where the send's bytes begin in the send buffer, and how many there are.
    int32_t Offset = 0;
    int32_t Size = 0;
    // The sender's tag, by which a newer send supersedes this one.
    Root::StreamMemory Metadata;
    // Superseded: the bytes are skipped unless they have started to go out.
    bool Suppress = false;

    bool operator==(const SendingChunk& other) const;

    // A queued send is run-time state: nothing is stored.
    void Serialize(QEN::Serial*) { }
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::SendingChunk, "class Networking::SendingChunk")
