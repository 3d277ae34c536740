// Root::ResourceMemoryFile: one file of a file-list format whose bytes are held in memory.
#pragma once

#include "API/Root/variant/StreamMemory.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

struct ResourceMemoryFile {
    static inline QEN::WeakPtr<APINode> sType;

    String Name;
    String Path;
    String ContentType;
    StreamMemory Stream;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceMemoryFile& other) const;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceMemoryFile, "struct Root::ResourceMemoryFile")
