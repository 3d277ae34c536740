// The stored form and equality of a memory file record.
#include "API/Root/resources/ResourceMemoryFile.h"

#include "Base/Serial.h"

namespace Root {

void ResourceMemoryFile::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Path", &Path, String());
    serial->Serialize("ContentType", &ContentType, String());
    static const StreamMemory empty;
    serial->SerializeMember("Stream", &Stream, &empty);
}

bool ResourceMemoryFile::operator==(const ResourceMemoryFile& other) const
{
    return Name == other.Name && Path == other.Path && ContentType == other.ContentType && Stream == other.Stream;
}

} // namespace Root
