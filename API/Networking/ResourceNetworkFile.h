// Networking::ResourceNetworkFile: one file of a network-files format: its name, content type, size and MD5 hash,
// never its bytes, which stay with the process that created the resource.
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
} // namespace Root

namespace Networking {

class ResourceNetworkFile {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    // The file name with its extension, without folders.
    String Path;
    String ContentType;
    // -1 when the size is not known.
    int64_t Size = 0;
    // 32 lower-case hexadecimal digits, or empty; the file's key in the editor cache.
    String Hash;
    // Set with a new Size when the creator announces the sizes of a rebuilt resource; never stored.
    bool Rebuilt = false;

    bool operator==(const ResourceNetworkFile& other) const;

    void Serialize(QEN::Serial* serial);
};

} // namespace Networking

QEN_READABLE_TYPE_NAME(Networking::ResourceNetworkFile, "class Networking::ResourceNetworkFile")
