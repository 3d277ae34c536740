// The stored form of a cache file reference.
#include "API/Root/ResourceCacheFile.h"

#include "Base/Serial.h"

namespace Root {

void ResourceCacheFile::Serialize(QEN::Serial* serial)
{
    serial->Serialize("ContentType", &ContentType, String());
    serial->Serialize("Hash", &Hash, String());
}

} // namespace Root
