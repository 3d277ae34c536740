// Reading the entry table of a package file.
#include "API/Root/project/Package.h"

#include "API/Root/resources/RFFilenames.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"

#include <algorithm>
#include <string>

namespace Root {

namespace {

// By class, not by type node: the package is opened before the API tree exists.
QEN::StrongPtr<RFFilenames> FileList(const Package& package)
{
    for (const Resource::FormatHandle& format : package.Formats) {
        if (dynamic_cast<RFFilenames*>(format.Ptr()))
            return QEN::StaticCast<RFFilenames>(format);
    }
    return {};
}

bool PartsInside(const PackageEntry& entry, int64_t fileSize)
{
    if (!entry.Sizes.empty() && entry.Sizes.size() != entry.Offsets.size())
        return false;
    for (size_t i = 0; i < entry.Offsets.size(); ++i) {
        const int64_t offset = entry.Offsets[i];
        const int64_t length = i < entry.Sizes.size() ? entry.Sizes[i] : 0;
        if (offset < 0 || length < 0 || offset > fileSize || length > fileSize - offset)
            return false;
    }
    return true;
}

} // namespace

Package::Package(const Package& other)
    : Resource()
    , Entries(other.Entries)
{
    QEN::Abstract::operator=(other);
}

Package& Package::operator=(const Package& other)
{
    QEN::Abstract::operator=(other);
    if (this != &other)
        Entries = other.Entries;
    return *this;
}

bool Package::Func_Open(const String& path, bool write)
{
    QEN::StrongPtr<RFFilenames> files = FileList(*this);
    if (!files) {
        files = RFFilenames::Func__New();
        AddFormat(files);
    }
    files->Files.clear();
    ResourceFilename& file = files->Files.emplace_back();
    file.Path = path;
    if (!file.Stream.Open(path, write))
        return false;
    if (write) {
        // The table position is written last; until then the header is a zero placeholder.
        file.Stream.Func_WriteInt(0);
        return true;
    }
    return ReadEntries(file.Stream);
}

StreamFile& Package::Get_File()
{
    QEN::StrongPtr<RFFilenames> files = FileList(*this);
    if (files && !files->Files.empty())
        return files->Files.front().Stream;
    static StreamFile closed;
    return closed;
}

bool Package::ReadEntries(Stream& file)
{
    const int32_t tableOffset = file.Func_ReadInt();
    file.Set_Seek(tableOffset);
    StreamMemory table;
    // A broken stream is reported by Decompress and the reader; whatever entries were read stand.
    file.Func_Decompress(table, file.Get_Size() - file.Get_Seek());
    // The table's bytes are read where the inflation put them: a copy would only double them for a moment.
    String data = table.TakeData();
    QEN::Array<PackageEntry> entries;
    QEN::SerialBinaryRead reader(&data);
    reader.SerializeConnection("Entries", &entries);
    // A refused count or a table that ends early stops the reader inside an entry: that entry is incomplete and is
    // named, the ones before it stand, and nothing after it was read.
    m_unreadFrom.clear();
    if (reader.Stopped() && reader.StoppedIndex() >= 0) {
        const size_t stopped = size_t(reader.StoppedIndex());
        const String path = stopped < entries.size() ? entries[stopped].Path : String();
        m_unreadFrom = path.empty() ? "number " + std::to_string(stopped + 1) : path;
        QEN::LogError("Invalid package entry: " + m_unreadFrom + "; the entry table is not read from there on.");
        entries.resize(std::min(stopped, entries.size()));
    }
    // The parts of a split entry are inflated from where the table says they lie: a part outside the file would
    // inflate whatever the stream holds there, so such a table is refused as a whole.
    const int64_t size = file.Get_Size();
    for (const PackageEntry& entry : entries) {
        if (!PartsInside(entry, size)) {
            QEN::LogError("Invalid package entry: " + entry.Path);
            Entries.clear();
            return false;
        }
    }
    Entries = std::move(entries);
    return true;
}

bool Package::Func_WriteEntries()
{
    StreamFile& file = Get_File();
    file.Set_Seek(file.Get_Size());
    const int64_t tableOffset = file.Get_Seek();
    if (tableOffset > 0x7FFFFFFF)
        return false;
    String data;
    QEN::SerialBinaryWrite writer(&data);
    writer.SerializeConnection("Entries", &Entries);
    StreamMemory table(data);
    if (!table.Func_Compress(file))
        return false;
    file.Set_Seek(0);
    file.Func_WriteInt(static_cast<int32_t>(tableOffset));
    file.Set_Seek(file.Get_Size());
    return true;
}

const PackageEntry* Package::Func_FindEntry(const String& path) const
{
    for (const PackageEntry& entry : Entries) {
        if (entry.Path == path)
            return &entry;
    }
    return nullptr;
}

void Package::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Entries", &Entries);
    QEN::Abstract::Serialize(serial);
}

void Package::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

} // namespace Root
