// The OpenAI module's single registration table; classes are added here as they are built.
#include "API/OpenAI/OpenAIModule.h"

namespace OpenAI {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace OpenAI
