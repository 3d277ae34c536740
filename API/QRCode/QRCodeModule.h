// Registration of the QRCode module: its types and its member callers.
#pragma once

namespace QRCode {

void RegisterTypes();
void RegisterMembers();

} // namespace QRCode
