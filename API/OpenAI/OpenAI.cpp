// The OpenAI module's settings.
#include "API/OpenAI/OpenAI.h"

namespace OpenAI {

String AIKeyOpenAI;
String AIUser;

} // namespace OpenAI
