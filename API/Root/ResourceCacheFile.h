// Root::ResourceCacheFile: one file of the cache-file format, a reference into the editor cache by content hash.
#pragma once

#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

// A plain record kept by value in its format's file list, like the other file records.
struct ResourceCacheFile {
    String ContentType;
    // The cache key of the file's content.
    String Hash;

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceCacheFile& other) const
    {
        return ContentType == other.ContentType && Hash == other.Hash;
    }
    bool operator!=(const ResourceCacheFile& other) const { return !(*this == other); }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceCacheFile, "struct Root::ResourceCacheFile")
