// Binds the script classes to their type nodes: creators, equality and stored forms.
#pragma once

namespace Root {

void RegisterScriptTypes();

} // namespace Root
