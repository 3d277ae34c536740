// Root::Package: the entry table of "app.qen" and the open file that split entries are read from.
#pragma once

#include "API/Root/PackageEntry.h"
#include "Base/Abstract.h"
#include "Base/StreamFile.h"

namespace Root {

// The package is a resource whose one file stays open for the whole run; until resources and their
// formats exist it keeps that file itself.
class Package : public QEN::Abstract {
    QEN_OBJECT(Package)
public:
    QEN::Array<PackageEntry> Entries;

    // Opens the package file for reading and reads its entry table; false when the file cannot be
    // opened. A damaged table is logged by the stream and the serializer and leaves fewer entries.
    bool Func_Open(const String& path);
    // Reads the table from an open stream: the int32 table position, then one zlib stream there.
    void ReadEntries(Stream& file);

    // The first entry with exactly this path, or null.
    const PackageEntry* Func_FindEntry(const String& path) const;

    StreamFile& Get_File() { return m_File; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Package& other) const { return Entries == other.Entries; }
    bool operator!=(const Package& other) const { return !(*this == other); }
    // The entry table only: the open file stays with its own package.
    Package& operator=(const Package& other);

protected:
    Package() = default;
    Package(const Package& other);

private:
    StreamFile m_File;
};

} // namespace Root
