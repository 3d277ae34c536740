// Registration of the TOTP module: its types and its member callers.
#pragma once

namespace TOTP {

void RegisterTypes();
void RegisterMembers();

} // namespace TOTP
