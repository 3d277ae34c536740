// The generated member registration as data: one record per node look-up, walked in order by one loop.
#pragma once

#include "API/Root/APINode.h"

#include <span>

namespace QEN {

struct GlueRecord {
    const char* uri;
    // Set for a declared node: the record keeps the node and marks it registered. Generated nodes have none.
    StrongPtr<Root::APINode>* handle;
    Root::APINode::ScripterCallerType streamCaller;
    Root::APINode::LuaCallerType luaCaller;
    Root::APINode::LuaSetterType luaSetter;
};

// A node the tree lacks stops the process at its record, through the null guard.
void RegisterGlueRecords(std::span<const GlueRecord> records);

} // namespace QEN
