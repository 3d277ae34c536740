// Copies, paths and the stored form of a file record.
#include "API/Root/resources/ResourceFilename.h"

#include "API/Root/project/Filesystem.h"
#include "Base/Serial.h"

namespace Root {

ResourceFilename::ResourceFilename(const ResourceFilename& other)
    : Path(other.Path)
    , ContentType(other.ContentType)
    , Hash(other.Hash)
    , Stream(other.Stream)
{
}

ResourceFilename& ResourceFilename::operator=(const ResourceFilename& other)
{
    if (this == &other)
        return *this;
    Path = other.Path;
    ContentType = other.ContentType;
    Hash = other.Hash;
    // The copy of a file stream is closed, and assigning closes the file this record held.
    Stream = other.Stream;
    return *this;
}

String ResourceFilename::Get_AbsolutePath() const
{
    return Filesystem::Func_GetAbsolutePath(Path);
}

int64_t ResourceFilename::Get_Size() const
{
    return Filesystem::Func_FileSize(Path);
}

void ResourceFilename::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Path", &Path, String());
    serial->Serialize("ContentType", &ContentType, String());
    serial->Serialize("Hash", &Hash, String());
}

bool ResourceFilename::operator==(const ResourceFilename& other) const
{
    return Path == other.Path && ContentType == other.ContentType && Hash == other.Hash && Stream == other.Stream;
}

} // namespace Root
