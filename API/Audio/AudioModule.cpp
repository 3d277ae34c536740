// The Audio module's single registration table; classes are added here as they are built.
#include "API/Audio/AudioModule.h"

namespace Audio {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace Audio
