// Root::ResourceCacheFileArray: how a script's value becomes a cache format's list of files. The files have no node
// of their own, so a value that is no array is refused with the node of QEN::Abstract named, as the object arrays
// name their element's node. Included by the generated glue of Root.RFCacheFiles only.
#pragma once

#include "API/Root/resources/ResourceCacheFile.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Engine/Lua/GlueLua.h"

namespace Root {

// The value type the Lua setter of Root.RFCacheFiles.Files reads (the natives table's "reader" line).
struct ResourceCacheFileArray { };

} // namespace Root

namespace QEN::Glue {

template <> struct LuaValue<Root::ResourceCacheFileArray> {
    using Local = Array<StrongPtr<Root::ResourceCacheFile>>;
    // Every element a file, none empty; otherwise a Lua error and nothing read is kept.
    static Local Read(lua_State* state, int index);
};

} // namespace QEN::Glue
