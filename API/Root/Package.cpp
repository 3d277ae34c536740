// Reading the entry table of a package file.
#include "API/Root/Package.h"

#include "Base/Serial.h"
#include "Base/SerialBinaryRead.h"
#include "Base/StreamMemory.h"

namespace Root {

Package::Package(const Package& other)
    : QEN::Abstract(other)
    , Entries(other.Entries)
{
}

Package& Package::operator=(const Package& other)
{
    QEN::Abstract::operator=(other);
    if (this != &other)
        Entries = other.Entries;
    return *this;
}

bool Package::Func_Open(const String& path)
{
    if (!m_File.Open(path, false))
        return false;
    ReadEntries(m_File);
    return true;
}

void Package::ReadEntries(Stream& file)
{
    const int32_t tableOffset = file.Func_ReadInt();
    file.Set_Seek(tableOffset);
    StreamMemory table;
    // A broken stream is reported by Decompress and the reader; whatever entries were read stand.
    file.Func_Decompress(table, file.Get_Size() - file.Get_Seek());
    String data = table.Get_Data();
    QEN::Array<PackageEntry> entries;
    QEN::SerialBinaryRead reader(&data);
    reader.SerializeConnection("Entries", &entries);
    Entries = std::move(entries);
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
