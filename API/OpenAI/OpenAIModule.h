// Registration of the OpenAI module: its types and its member callers.
#pragma once

#include "Engine/TypeRows.h"

namespace OpenAI {

// The shapes the generated type rows bind with, and the rows themselves, in the description's order.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;
const TypeRow* TypeRows(size_t& count);

void RegisterTypes();
void RegisterMembers();

} // namespace OpenAI
