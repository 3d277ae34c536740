// The callback makers pack the configuration into the callback's parameter stream; calling the callback later runs
// the node's stream caller with it, as the project runtime does at start.
#include "API/Console/ConsoleCallbacks.h"

#include "API/Console/Console.h"
#include "API/Root/APINode.h"
#include "Base/CheckPointer.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GlueLua.h"

namespace Console {

namespace {

// The callbacks name these nodes; they are kept for the whole run.
QEN::StrongPtr<Root::APINode> g_startNode;
QEN::StrongPtr<Root::APINode> g_validateNode;

QEN_GLUE_FREE_FUNCTION(StartAdaptor, Console::PluginStart)
QEN_GLUE_FREE_FUNCTION(ValidateAdaptor, Console::PluginValidate)
QEN_GLUE_NAME(StartMakerName, "Console::_Callback_PluginStart")
QEN_GLUE_NAME(ValidateMakerName, "Console::_Callback_PluginValidate")

using Scope = QEN::Glue::ModuleScope;
using ConfigHandle = QEN::StrongPtr<Config>;

constexpr Root::APINode::ScripterCallerType kStartStream = QEN::Glue::StreamCaller<Scope, StartAdaptor, ConfigHandle>();
constexpr Root::APINode::ScripterCallerType kValidateStream
    = QEN::Glue::StreamCaller<Scope, ValidateAdaptor, ConfigHandle>();
constexpr Root::APINode::LuaCallerType kStartMaker
    = QEN::Glue::LuaCallbackCaller<Scope, &g_startNode, StartMakerName, false, ConfigHandle>();
constexpr Root::APINode::LuaCallerType kValidateMaker
    = QEN::Glue::LuaCallbackCaller<Scope, &g_validateNode, ValidateMakerName, false, ConfigHandle>();
static_assert(QEN::Glue::kBound<kStartStream> && QEN::Glue::kBound<kValidateStream>);
static_assert(QEN::Glue::kBound<kStartMaker> && QEN::Glue::kBound<kValidateMaker>);

void Install(QEN::StrongPtr<Root::APINode>& handle, const char* uri, Root::APINode::ScripterCallerType stream,
    Root::APINode::NativeCaller variants, Root::APINode::LuaCallerType maker)
{
    handle = QEN::gAPI->Find(uri);
    Root::APINode* node = QEN::CheckPointer(handle);
    node->ScripterCaller = stream;
    node->Caller = variants;
    node->LuaCaller = maker;
}

} // namespace

void InstallCallbackGlue()
{
    if (!QEN::gAPI)
        return;
    Install(g_startNode, "Console.PluginStart", kStartStream, QEN::Glue::VariantCaller<kStartStream>(), kStartMaker);
    Install(g_validateNode, "Console.PluginValidate", kValidateStream, QEN::Glue::VariantCaller<kValidateStream>(),
        kValidateMaker);
}

} // namespace Console
