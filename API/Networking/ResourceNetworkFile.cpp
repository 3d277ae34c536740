// The network file record: equality of all five members, and the four that travel (a received name keeps only its
// last element).
#include "API/Networking/ResourceNetworkFile.h"

#include "Base/Serial.h"

namespace Networking {

namespace {

// A name from a peer would steer a later write of the file: only its last element is kept, and "." or ".." is no
// file name at all.
String LastElement(const String& path)
{
    const size_t slash = path.find_last_of("/\\");
    String name = slash == String::npos ? path : path.substr(slash + 1);
    return name == "." || name == ".." ? String() : name;
}

} // namespace

bool ResourceNetworkFile::operator==(const ResourceNetworkFile& other) const
{
    return Path == other.Path && ContentType == other.ContentType && Size == other.Size && Hash == other.Hash
        && Rebuilt == other.Rebuilt;
}

void ResourceNetworkFile::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Path", &Path, String());
    serial->Serialize("ContentType", &ContentType, String());
    serial->Serialize("Size", &Size, int64_t(0));
    serial->Serialize("Hash", &Hash, String());
    if (!serial->IsWriting())
        Path = LastElement(Path);
}

} // namespace Networking
