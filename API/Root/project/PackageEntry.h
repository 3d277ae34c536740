// One file of the "app.qen" package: plain (the bytes in Data) or split into zlib parts stored elsewhere in the file.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

struct PackageEntry {
    // Folder and file name joined by "/"; compared byte for byte, never normalized.
    String Path;
    // Empty for a plain entry; else the file position of each part's zlib stream.
    QEN::Array<int64_t> Offsets;
    // Compressed size of each part, as the writer recorded it; readers do not need it.
    QEN::Array<int64_t> Sizes;
    String Data;

    bool Func__IsPlain() const { return Offsets.empty(); }
    int32_t Func__Size_Offsets() const { return static_cast<int32_t>(Offsets.size()); }

    // Path, Offsets, Sizes, Data: with the binary serializers exactly the layout of the entry table.
    void Serialize(QEN::Serial* serial);

    bool operator==(const PackageEntry& other) const;
};

// The player refuses a table of more entries than 0x4000000 bytes of these records hold, and the package tool refuses
// to write one: its ENTRY_RECORD_SIZE (tools/qenpack.py) must stay this size.
static_assert(sizeof(PackageEntry) == 128, "update ENTRY_RECORD_SIZE in tools/qenpack.py");

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::PackageEntry, "struct Root::PackageEntry")
