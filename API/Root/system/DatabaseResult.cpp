// The database result interface's own members: its stored form and equality.
#include "API/Root/system/DatabaseResult.h"

#include "API/Root/system/Database.h"
#include "Base/Serial.h"

namespace Root {

void DatabaseResult::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

bool DatabaseResult::operator==(const DatabaseResult& other) const
{
    return Database.lock() == other.Database.lock() && MatchEntries(other);
}

} // namespace Root
