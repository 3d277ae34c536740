// Serialization and equality of package entries.
#include "API/Root/project/PackageEntry.h"

#include "Base/Serial.h"

namespace Root {

// Passes an entry's four members to the serializer in a fixed order and compares them all, so
// entries with equal data but different recorded part sizes are unequal.
void PackageEntry::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Path", &Path, String());
    serial->Serialize("Offsets", &Offsets);
    serial->Serialize("Sizes", &Sizes);
    serial->Serialize("Data", &Data, String());
}

bool PackageEntry::operator==(const PackageEntry& other) const
{
    return Path == other.Path && Offsets == other.Offsets && Sizes == other.Sizes && Data == other.Data;
}

} // namespace Root
