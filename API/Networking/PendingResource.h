// Networking::PendingResource: the record of one resource transfer on either side of an RPC connection. It never
// keeps a format alive: all three handles are weak, and an expired one copies and compares as empty.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
class RFMemoryFiles;
class RFTemporaryFiles;
} // namespace Root

namespace Networking {

class RFNetworkFiles;

class PendingResource {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    PendingResource() = default;
    PendingResource(const PendingResource& other);
    PendingResource& operator=(const PendingResource& other);

    bool operator==(const PendingResource& other) const;

    // The three integers only; the handles belong to the running process.
    void Serialize(QEN::Serial* serial);

    // The progress of the transfer for display: the resource's URI, the bytes done and the bytes in all (0 once
    // the network-files format is gone).
    String Get_ProgressURI() const;
    float Get_ProgressValue() const;
    float Get_ProgressMax() const;

    QEN::WeakPtr<::Networking::RFNetworkFiles> RFNetworkFiles;
    QEN::WeakPtr<Root::RFMemoryFiles> RFMemoryFiles;
    QEN::WeakPtr<Root::RFTemporaryFiles> RFTemporaryFiles;
    int32_t CurrentVersion = 0;
    int32_t CurrentFile = 0;
    int64_t CurrentOffset = 0;
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::PendingResource, "class Networking::PendingResource")
