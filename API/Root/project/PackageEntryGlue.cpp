// A package entry's link to its package: the package reports the type node of Root.Resource, so the readers test a
// value against that class and then store it only when the object really is a Root::Package.
#include "API/Root/project/PackageEntryGlue.h"

#include "API/Root/project/Package.h"
#include "API/Root/resources/RFPackageEntry.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Stream.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

namespace Root {

namespace {

constexpr const char* kMember = "Root::RFPackageEntry::Package";

RFPackageEntry* EntryOf(void* self)
{
    return static_cast<RFPackageEntry*>(static_cast<QEN::Abstract*>(self));
}

String TypeText(const QEN::StrongPtr<QEN::Abstract>& object)
{
    QEN::StrongPtr<APINode> type = object ? Root::NodeOf(object->GetType()) : nullptr;
    return type ? type->GetURI() : String("?");
}

// "Value of type 'Root.Package' expected; found: <type>" for a resource that is no package; empty when it fits.
String RefusalOf(const QEN::StrongPtr<QEN::Abstract>& object)
{
    if (!object || dynamic_cast<Package*>(object.Ptr()))
        return {};
    return "Value of type 'Root.Package' expected; found: " + TypeText(object);
}

int GetPackage(lua_State* state, void* self)
{
    QEN::LuaPushWeakPtr<Resource>(state, QEN::WeakPtr<Resource>(EntryOf(self)->Package.lock()));
    return 1;
}

int SetPackage(lua_State* state, void* self)
{
    QEN::Glue::CheckLuaSetter(state, kMember, true);
    QEN::StrongPtr<QEN::Abstract> object = QEN::LuaReadWeakPtrOfType(state, -1, Root::NodeOf(Resource::sType)).lock();
    const String refusal = RefusalOf(object);
    if (!refusal.empty())
        QEN::LuaRaise(state, refusal);
    EntryOf(self)->Package = QEN::StaticCast<Package>(object);
    return 0;
}

// A stream that names another resource leaves the property unchanged, with the refusal logged and on the stream.
void StreamSetPackage(Stream& parameters, void* self, void*)
{
    QEN::StrongPtr<QEN::Abstract> object = parameters.Func_ReadPointer();
    const String refusal = RefusalOf(object);
    if (!refusal.empty()) {
        parameters.Set_Error(refusal);
        QEN::LogError(refusal);
        return;
    }
    if (self)
        EntryOf(self)->Package = QEN::StaticCast<Package>(object);
}

void Install(
    const char* uri, APINode::LuaCallerType lua, APINode::LuaSetterType setter, APINode::ScripterCallerType stream)
{
    QEN::StrongPtr<APINode> node = QEN::gAPI->Find(uri);
    if (!node)
        return;
    if (lua)
        node->LuaCaller = lua;
    if (setter)
        node->LuaSetter = setter;
    if (stream)
        node->ScripterCaller = stream;
}

} // namespace

void InstallPackageEntryGlue()
{
    if (!QEN::gAPI)
        return;
    Install("Root.RFPackageEntry.Package", &GetPackage, &SetPackage, nullptr);
    Install("Root.RFPackageEntry._Get_Package", &GetPackage, nullptr, nullptr);
    Install("Root.RFPackageEntry._Set_Package", &SetPackage, nullptr, &StreamSetPackage);
}

} // namespace Root
