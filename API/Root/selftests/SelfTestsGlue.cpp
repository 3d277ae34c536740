// Stream and Lua callers of the branch functions' "_Branches_" nodes, written by hand: the generated glue only
// looks those nodes up.
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/GlueStream.h"

namespace Root {

namespace {

using QEN::Glue::ModuleScope;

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

constexpr APINode::ScripterCallerType kDifferenceStream
    = QEN::Glue::StreamCaller<ModuleScope, BranchDifferenceLabels, String, String, String>();
constexpr APINode::LuaCallerType kDifferenceLua = QEN::Glue::LuaCaller<ModuleScope, BranchDifferenceLabels,
    BranchDifferenceName, false, 3, String, String, String>();
constexpr APINode::ScripterCallerType kOnceStream = QEN::Glue::StreamCaller<ModuleScope, BranchOnceLabels>();
constexpr APINode::LuaCallerType kOnceLua
    = QEN::Glue::LuaCaller<ModuleScope, BranchOnceLabels, BranchOnceName, false, 0>();
constexpr APINode::ScripterCallerType kRangeStream
    = QEN::Glue::StreamCaller<ModuleScope, BranchRangeLabels, String, String, String>();
constexpr APINode::LuaCallerType kRangeLua
    = QEN::Glue::LuaCaller<ModuleScope, BranchRangeLabels, BranchRangeName, false, 3, String, String, String>();
constexpr APINode::ScripterCallerType kSwitchStream
    = QEN::Glue::StreamCaller<ModuleScope, BranchSwitchLabels, String, QEN::StringArray>();
constexpr APINode::LuaCallerType kSwitchLua
    = QEN::Glue::LuaCaller<ModuleScope, BranchSwitchLabels, BranchSwitchName, false, 2, String, QEN::StringArray>();
constexpr APINode::ScripterCallerType kTimesStream = QEN::Glue::StreamCaller<ModuleScope, BranchTimesLabels, String>();
constexpr APINode::LuaCallerType kTimesLua
    = QEN::Glue::LuaCaller<ModuleScope, BranchTimesLabels, BranchTimesName, false, 1, String>();

// A label function whose arguments or result lost their native form would leave its node without a caller.
static_assert(QEN::Glue::kBound<kDifferenceStream> && QEN::Glue::kBound<kDifferenceLua>);
static_assert(QEN::Glue::kBound<kOnceStream> && QEN::Glue::kBound<kOnceLua>);
static_assert(QEN::Glue::kBound<kRangeStream> && QEN::Glue::kBound<kRangeLua>);
static_assert(QEN::Glue::kBound<kSwitchStream> && QEN::Glue::kBound<kSwitchLua>);
static_assert(QEN::Glue::kBound<kTimesStream> && QEN::Glue::kBound<kTimesLua>);

struct BranchLabelCallers {
    const char* uri;
    APINode::ScripterCallerType stream;
    APINode::LuaCallerType lua;
};

const BranchLabelCallers kBranchLabelCallers[] = {
    { "Root._Branches_BranchDifference", kDifferenceStream, kDifferenceLua },
    { "Root._Branches_BranchOnce", kOnceStream, kOnceLua },
    { "Root._Branches_BranchRange", kRangeStream, kRangeLua },
    { "Root._Branches_BranchSwitch", kSwitchStream, kSwitchLua },
    { "Root._Branches_BranchTimes", kTimesStream, kTimesLua },
};

} // namespace

void InstallBranchLabelGlue()
{
    if (!QEN::gAPI)
        return;
    for (const BranchLabelCallers& callers : kBranchLabelCallers) {
        // The spawner makes these nodes from the description; a tree without them has nothing to bind.
        QEN::StrongPtr<APINode> node = QEN::gAPI->Find(callers.uri);
        if (!node || node->Is(Enum_APINodeType::E_unresolved))
            continue;
        node->ScripterCaller = callers.stream;
        node->LuaCaller = callers.lua;
    }
}

} // namespace Root
