// The DatabaseMySQL module's single registration table; classes are added here as they are built.
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"

namespace DatabaseMySQL {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace DatabaseMySQL
