// Binding of the resource classes to their API type nodes, and the format prototypes made at start-up.
#pragma once

namespace Root {

// Sets each resource and format class's type node and creator from the API tree, and Root.Resource's URI look-up.
void RegisterResourceTypes();

// Fills ResourceFormat::ResourceFormats with one new instance of every creatable format class, in tree order.
void MakeFormatPrototypes();

} // namespace Root
