// Registration of the OpenAI module: its types and its member callers.
#pragma once

namespace OpenAI {

void RegisterTypes();
void RegisterMembers();

} // namespace OpenAI
