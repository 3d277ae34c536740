// A script's flow graph as a package stores it (the XML form of a script with its nodes and their connections),
// transcribed to Lua as the player does before it runs the script, and to native text.
#include "FuzzSupport.h"

#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "Root/RootEnums.gen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    QEN::StrongPtr<QEN::Abstract> object
        = Root::Text::Func_ReadXMLObject(QENFuzz::Text(data + 1, size - 1), QEN::gAPI->Find("Root.Script"), false);
    if (!dynamic_cast<Root::Script*>(object.Ptr()))
        return 0;
    QEN::StrongPtr<Root::Script> script = QEN::StaticCast<Root::Script>(object);
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Flow);
    QEN::ScriptContext context;
    context.mScript = script;
    // A changed launch count makes the cached lines stale: every input is transcribed afresh.
    ++Root::SystemInfo::TestInstanceLaunchedCounter;
    QEN::TranscribedLines(script, context);
    QEN::TranscribeScript(context, script, data[0] & 1 ? 7 : 3, (data[0] & 2) != 0);
    Root::SystemInfo::UnresolvedResources.Clear();
    return 0;
}
