// The command line of the binding generator.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace Bindgen {

// Reads the descriptions into a fresh API tree and spawns it, as start-up does; the module node, or null.
QEN::StrongPtr<Root::APINode> BuildModuleTree(const std::vector<String>& descriptionPaths, const String& module);

// glue --module M --input FILE... --output DIR [--exceptions FILE] [--natives FILE] [--headers FILE] [--name TEXT]
//   writes M's registration glue into DIR, rewriting only changed files; the headers file is the index of the
//   module folders' headers ("<module> <path>" a line).
// source --module M --input FILE... --output DIR [--module-names A,B] [--move-stale]
//   writes M's binding sources into the folder tree DIR, merging hand-edited member files.
int RunCommand(int argc, char** argv);

} // namespace Bindgen
