// Stream and Lua callers of the branch functions' "_Branches_" nodes, written by hand: the generated glue only
// looks those nodes up.
#include "API/Root/APINode.h"
#include "API/Root/SelfTests.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GlueLua.h"
#include "Engine/GlueStream.h"

namespace Root {

namespace {

using QEN::Glue::ModuleScope;

// Gives the five branch-label functions one caller for the stream and one for Lua. The macros turn
// each function and its name string into names that the caller templates accept, the table pairs
// the resulting callers with a node path, and InstallBranchLabelGlue stores them in nodes the tree
// already has. The name strings are written with "::", but the table's paths use a dot, the form
// that Find is given.
QEN_GLUE_FREE_FUNCTION(BranchDifferenceLabels, Root::Func__Branches_BranchDifference)
QEN_GLUE_FREE_FUNCTION(BranchOnceLabels, Root::Func__Branches_BranchOnce)
QEN_GLUE_FREE_FUNCTION(BranchRangeLabels, Root::Func__Branches_BranchRange)
QEN_GLUE_FREE_FUNCTION(BranchSwitchLabels, Root::Func__Branches_BranchSwitch)
QEN_GLUE_FREE_FUNCTION(BranchTimesLabels, Root::Func__Branches_BranchTimes)
QEN_GLUE_NAME(BranchDifferenceName, "Root::_Branches_BranchDifference")
QEN_GLUE_NAME(BranchOnceName, "Root::_Branches_BranchOnce")
QEN_GLUE_NAME(BranchRangeName, "Root::_Branches_BranchRange")
QEN_GLUE_NAME(BranchSwitchName, "Root::_Branches_BranchSwitch")
QEN_GLUE_NAME(BranchTimesName, "Root::_Branches_BranchTimes")

struct BranchLabelCallers {
    const char* uri;
    // Both callers of a row must be built from the same function and argument types, or one node
    // would run different code depending on who calls it.
    APINode::ScripterCallerType stream;
    APINode::LuaCallerType lua;
};

// The number before the argument types in a Lua caller equals how many types follow: BranchSwitch
// has 2 for String and StringArray, BranchOnce has 0 and no types. Change both together, and the
// stream caller's list with them.
const BranchLabelCallers kBranchLabelCallers[] = {
    { "Root._Branches_BranchDifference",
        QEN::Glue::StreamCaller<ModuleScope, BranchDifferenceLabels, String, String, String>(),
        QEN::Glue::LuaCaller<ModuleScope, BranchDifferenceLabels, BranchDifferenceName, false, 3, String, String,
            String>() },
    { "Root._Branches_BranchOnce", QEN::Glue::StreamCaller<ModuleScope, BranchOnceLabels>(),
        QEN::Glue::LuaCaller<ModuleScope, BranchOnceLabels, BranchOnceName, false, 0>() },
    { "Root._Branches_BranchRange", QEN::Glue::StreamCaller<ModuleScope, BranchRangeLabels, String, String, String>(),
        QEN::Glue::LuaCaller<ModuleScope, BranchRangeLabels, BranchRangeName, false, 3, String, String, String>() },
    { "Root._Branches_BranchSwitch",
        QEN::Glue::StreamCaller<ModuleScope, BranchSwitchLabels, String, QEN::StringArray>(),
        QEN::Glue::LuaCaller<ModuleScope, BranchSwitchLabels, BranchSwitchName, false, 2, String,
            QEN::StringArray>() },
    { "Root._Branches_BranchTimes", QEN::Glue::StreamCaller<ModuleScope, BranchTimesLabels, String>(),
        QEN::Glue::LuaCaller<ModuleScope, BranchTimesLabels, BranchTimesName, false, 1, String>() },
};

static_assert([] {
    for (const BranchLabelCallers& callers : kBranchLabelCallers)
        if (!callers.stream || !callers.lua)
            return false;
    return true;
}());

} // namespace

// Run this after the tree has its nodes: a node made later keeps whatever callers it had until the
// function runs again. A second run stores the same pointers, so repeating it changes nothing.
void InstallBranchLabelGlue()
{
    if (!QEN::gAPI)
        return;
    for (const BranchLabelCallers& callers : kBranchLabelCallers) {
        // The spawner makes these nodes from the description; a tree without them has nothing to bind.
        QEN::StrongPtr<APINode> node = QEN::gAPI->Find(callers.uri);
        // An unresolved node is a placeholder for a path that named nothing, so it counts as
        // missing. The skip is silent and the remaining rows are still bound.
        if (!node || node->Is(Enum_APINodeType::E_unresolved))
            continue;
        node->ScripterCaller = callers.stream;
        node->LuaCaller = callers.lua;
    }
}

} // namespace Root
