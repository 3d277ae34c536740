// Registration of the Networking module: its types and its member callers.
#pragma once

#include "Engine/TypeRows.h"

namespace Networking {

// The shapes the generated type rows bind with.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;

// The module's type table, generated from the description in its order; the connection base is bound by hand.
const TypeRow* TypeRows(size_t& count);

void RegisterTypes();
void RegisterMembers();
// Once the application node holds the project's API: its own network functions, after the modules' ones.
void RegisterProjectMembers();

} // namespace Networking
