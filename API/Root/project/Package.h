// Root::Package: the entry table of "app.qen" and the open file that split entries are read from.
#pragma once

#include "API/Root/project/PackageEntry.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/variant/StreamFile.h"

namespace Root {

// The package is a resource: its file list names the package file, whose stream stays open for the whole run
// so that split entries are read from it and packed resources are appended to it.
class Package : public Resource {
    QEN_OBJECT(Package)
public:
    QEN::Array<PackageEntry> Entries;

    // Opens the package file for reading and reads its entry table; false when the file cannot be
    // opened or its table names a part outside it. A damaged table is logged by the stream and the serializer
    // and leaves fewer entries.
    // With write set the file is created empty for packing instead, and no table is read.
    bool Func_Open(const String& path, bool write = false);
    // Reads the table from an open stream: the int32 table position, then one zlib stream there.
    // False, with no entries, when a split entry names a part outside the file.
    bool ReadEntries(Stream& file);
    // Appends the entry table as one zlib stream at the end of a package opened for writing and stores its
    // position at the start; false when the table could not be compressed.
    bool Func_WriteEntries();

    // The first entry with exactly this path, or null.
    const PackageEntry* Func_FindEntry(const String& path) const;
    // The entry at which reading the table stopped (its path, or its number when its path was not read), empty when
    // the whole table was read: a missing entry may lie after it.
    const String& Get_UnreadFrom() const { return m_unreadFrom; }

    // The stream of the package file: the first file of its file list (a closed stream when it has none).
    StreamFile& Get_File();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Package& other) const { return Entries == other.Entries; }
    // The entry table only: the open file stays with its own package.
    Package& operator=(const Package& other);

protected:
    Package() = default;
    Package(const Package& other);

private:
    String m_unreadFrom;
};

} // namespace Root
