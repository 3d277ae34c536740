// The Lua reader of a cache format's file list.
#include "API/Root/resources/ResourceCacheFileArray.h"

#include "API/Root/tree/APINode.h"

namespace QEN::Glue {

using File = StrongPtr<Root::ResourceCacheFile>;

LuaValue<Root::ResourceCacheFileArray>::Local LuaValue<Root::ResourceCacheFileArray>::Read(lua_State* state, int index)
{
    Local files;
    LuaForEachElement(
        state, index, Root::NodeOf(Abstract::sType.lock()),
        [](lua_State* elementState, void* context) {
            static_cast<Local*>(context)->push_back(LuaValue<File>::Read(elementState, -1));
        },
        &files);
    for (const File& file : files)
        if (!file)
            RaiseNullElementOf<File>(state, "Root::RFCacheFiles::Files");
    return files;
}

} // namespace QEN::Glue
