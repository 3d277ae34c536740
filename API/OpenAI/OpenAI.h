// The OpenAI module's own members: the two module-wide settings and the five requests.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace OpenAI {

// The API key of every request. It lives only here: it is never stored, logged or put into an error text.
extern String AIKeyOpenAI;
// The end user's identifier, sent with every request while it is not empty.
extern String AIUser;

} // namespace OpenAI
