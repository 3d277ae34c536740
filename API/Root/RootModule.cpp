// The Root module's single registration table; classes are added here as they are built.
#include "API/Root/RootModule.h"

#include "API/Root/log/Log.h"
#include "API/Root/log/LogEntryGlue.h"
#include "API/Root/project/PackageEntryGlue.h"
#include "API/Root/project/ProjectTypes.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/ScriptTypes.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/TestSerialObject.h"
#include "API/Root/values/ComponentArrayGlue.h"
#include "API/Root/variant/Array.h"
#include "API/Root/variant/ArrayValue.h"
#include "API/Root/variant/UnsafeMemberGlue.h"
#include "API/Root/variant/VariantArrayViewGlue.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "Engine/ApiBuilder.h"

namespace Root {

void RegisterTypes()
{
    InstallObjectModel();
    RegisterResourceTypes();
    RegisterProjectTypes();
    // Scripts log by making an entry and adding it to the log.
    if (QEN::gAPI)
        QEN::gAPI->RegisterType<LogEntry>("Root.LogEntry");
    InstallLogEntryGlue();
    InstallComponentArrayGlue();
    InstallVariantArrayViewGlue();
    InstallUnsafeMemberGlue();
    InstallPackageEntryGlue();
    InstallObjectResourceStreamHooks();
    if (QEN::gAPI) {
        QEN::gAPI->RegisterType<Array>("Root.Array");
        QEN::gAPI->RegisterType<ArrayValue>("Root.ArrayValue");
        QEN::gAPI->RegisterType<CCallback>("Root.CCallback");
        // Both are made through their type nodes, like every class a stored object may name.
        if (QEN::StrongPtr<APINode> node = ArrayValue::sType.lock())
            node->Set_NewFunction(&ArrayValue::NewAbstract);
        if (QEN::StrongPtr<APINode> node = CCallback::sType.lock()) {
            node->Set_NewFunction(&CCallback::NewAbstract);
            node->Set_EqualFunction(&CCallback::EqualValues);
        }
    }
    RegisterScriptTypes();
    VariantPropertyAccess::Install();
    RegisterTestClasses();
    InstallBranchLabelGlue();
}

// RegisterMembers is generated from the description (the RootGlue library).

} // namespace Root
