// The DatabaseMySQL module's single registration table: its two classes, bound to their nodes with their creators.
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"

#include "API/DatabaseMySQL/Database.h"
#include "API/DatabaseMySQL/DatabaseResult.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace DatabaseMySQL {

namespace {

template <class T> QEN::StrongPtr<QEN::Abstract> NewAs()
{
    return T::Func__New();
}

template <class T> void RegisterCreatable(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
    if (QEN::StrongPtr<Root::APINode> node = T::sType.lock())
        node->Set_NewFunction(&NewAs<T>);
}

} // namespace

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    RegisterCreatable<DatabaseResult>("DatabaseMySQL.DatabaseResult");
    RegisterCreatable<Database>("DatabaseMySQL.Database");
}

void Func_PluginInit() { }

// RegisterMembers is generated from the description (the DatabaseMySQLGlue library).

} // namespace DatabaseMySQL
