// Start, end and waiting of the application, as the Root module's functions.
#include "API/Root/system/RunFunctions.h"

#include "API/Root/log/Log.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Math.h"
#include "API/Root/values/Time.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/NodeScan.h"
#include "Platform/System.h"

namespace Root {

namespace {

bool g_quitting = false;

void CallWithoutArguments(APINode& node)
{
    StreamMemory parameters;
    node.Func_Call(parameters, nullptr);
}

// After its tick functions the frame tick has the pointer position read anew at its next use.
void MarkMousePosition()
{
    Cursors.at(0).Set_Polled(0);
}

} // namespace

QEN::Array<Cursor> Cursors;

void CallFunctionByPath(const String& path)
{
    // The look-up leaves an unresolved node for a plug-in without the function; that one is not called.
    QEN::StrongPtr<APINode> node = APINode::Func_FindURI(path);
    if (node && !node->Is(Enum_APINodeType::E_unresolved))
        CallWithoutArguments(*node);
}

void Func_PluginInit()
{
    Cursors.resize(1);
    QEN::FrameTickHooks hooks = QEN::GetFrameTickHooks();
    hooks.MarkMousePosition = &MarkMousePosition;
    QEN::SetFrameTickHooks(hooks);
    Math::ResetRandomEngine(Platform::SystemRandom32());
    if (SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Client
        && SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Process)
        return;
    QEN::LogVerbose("Running boot self-tests.");
    if (!QEN::gAPI)
        return;
    QEN::VisitFewNodes(
        QEN::gAPI->GetRoot(),
        [](const APINode& node) {
            return node.Is(Enum_APINodeType::E_function)
                && node.Visibility == int32_t(Enum_APINodeVisibility::E_test_boot);
        },
        [](const QEN::StrongPtr<APINode>& node) { CallWithoutArguments(*node); });
}

void Func_Quit()
{
    if (g_quitting)
        return;
    // Called from inside a draw, the plug-ins' stop waits for the idle pass; the loop's idle pass runs it then.
    if (QuitAfterDraw::Drawing() && Log::Get_QuitAtIdle()) {
        Log::RequestQuit();
        return;
    }
    g_quitting = true;
    QEN::LogInfo("Quitting application.");
    for (const QEN::StrongPtr<Plugin>& plugin : Plugins) {
        const Plugin* checked = QEN::CheckPointer(plugin);
        if (gCallPluginFunction)
            gCallPluginFunction(checked->Name + ".PluginTerminate");
    }
    Plugins.clear();
}

void Func_Crash()
{
    QEN::FatalExit();
}

bool Get_QuitRequested()
{
    return g_quitting;
}

void Func_Delay(const Time& duration)
{
    if (!QEN::gEngine)
        QEN::FailAssertion("gEngine");
    QEN::ScriptContext* context = QEN::gEngine->mContext;
    if (!context)
        QEN::FailAssertion("gEngine->mContext");
    // The script waits here until the frame times from now add up to the duration; a negative one waits like zero.
    QEN::LuaSuspendForDelay(*context, duration.Value);
}

} // namespace Root
