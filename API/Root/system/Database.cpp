// The database interface's own members: its stored form.
#include "API/Root/system/Database.h"

#include "Base/Serial.h"

namespace Root {

void Database::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

} // namespace Root
