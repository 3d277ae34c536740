// The Console module's single registration table: its configuration class. The member registration, with the
// callback makers of the plug-in functions, is generated from the description.
#include "API/Console/ConsoleModule.h"

#include "API/Console/Config.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace Console {

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    QEN::gAPI->RegisterType<Config>("Console.Config");
    if (QEN::StrongPtr<Root::APINode> node = Config::sType.lock())
        node->Set_NewFunction(&Config::NewAbstract);
}

// RegisterMembers is generated from the description (the ConsoleGlue library).

} // namespace Console
