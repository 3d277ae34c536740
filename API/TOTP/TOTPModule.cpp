// The TOTP module's single registration table; classes are added here as they are built.
#include "API/TOTP/TOTPModule.h"

namespace TOTP {

void RegisterTypes()
{
    // The module has no classes of its own to bind.
}

void RegisterMembers() { }

} // namespace TOTP
