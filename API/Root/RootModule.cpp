// The Root module's registration: the concern binders, the generated type rows and the hand-written glue hooks.
#include "API/Root/RootModule.h"

#include "API/Root/log/LogEntryGlue.h"
#include "API/Root/project/PackageEntryGlue.h"
#include "API/Root/project/ProjectTypes.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/ScriptTypes.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/values/ComponentArrayGlue.h"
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
    // The generated rows: the log entry, the array classes, the callback, the self-test classes and the classes the
    // glue binds (values, records, static-function classes, streams), each missing node reported and passed by. They
    // bind before the log entry glue, which needs the entry's type: scripts log by making an entry and adding it to
    // the log.
    if (QEN::gAPI) {
        size_t count = 0;
        const TypeRow* rows = TypeRows(count);
        QEN::BindTypeRows(rows, count);
        // Callbacks compare by their target, not member by member.
        if (QEN::StrongPtr<APINode> node = Root::NodeOf(CCallback::sType))
            node->Set_EqualFunction(&CCallback::EqualValues);
    }
    InstallLogEntryGlue();
    InstallComponentArrayGlue();
    InstallVariantArrayViewGlue();
    InstallUnsafeMemberGlue();
    InstallPackageEntryGlue();
    InstallObjectResourceStreamHooks();
    RegisterScriptTypes();
    VariantPropertyAccess::Install();
    InstallBranchLabelGlue();
}

// RegisterMembers is generated from the description (the RootGlue library).

} // namespace Root
