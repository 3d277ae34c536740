// The QRCode module's single registration table; classes are added here as they are built.
#include "API/QRCode/QRCodeModule.h"

namespace QRCode {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace QRCode
