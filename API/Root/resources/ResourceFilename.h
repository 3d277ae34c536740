// Root::ResourceFilename: one file on disk of a file-list format, with the stream that holds it open.
#pragma once

#include "API/Root/variant/StreamFile.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

struct ResourceFilename {
    static inline QEN::WeakPtr<APINode> sType;

    String Path;
    String ContentType;
    String Hash;
    // Never copied with the record: two records never share an open file.
    StreamFile Stream;

    ResourceFilename() = default;
    ResourceFilename(const ResourceFilename& other);
    ResourceFilename(ResourceFilename&& other) noexcept = default;
    ResourceFilename& operator=(const ResourceFilename& other);
    ResourceFilename& operator=(ResourceFilename&& other) noexcept = default;

    String Get_AbsolutePath() const;
    int64_t Get_Size() const;
    void Func_Close() { Stream.Close(); }

    void Serialize(QEN::Serial* serial);

    bool operator==(const ResourceFilename& other) const;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceFilename, "struct Root::ResourceFilename")
