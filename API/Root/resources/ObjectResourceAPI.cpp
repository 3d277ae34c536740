// Root::ObjectResource API nodes: the application class of the resource, its instance node, and the
// properties and event functions of the named instances.
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/ObjectResourceVisitor.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Engine/ApiBuilder.h"

namespace Root {

namespace {

// Builds the API nodes that describe a resource to scripts: a class node, a property for the
// resource itself, and members for its named instances and their events. Func_UpdateAPI drives the
// work: it fetches the class node, removes generated members, then visits the object twice, for
// scripts and for instances, with AddEventFunctions adding the handlers. The nodes hang below the
// resource's API node, which Get_ClassNode creates on demand, so it has to run before API is read.
// RefreshRunningClassNode then carries the finished members over to the running application's
// tree.
constexpr size_t kEventPrefixLength = 6; // "Event_"

// Node fields hold flags as int32_t, and the cast lets enumerators be joined with |, as
// Get_InstanceNode does.
int32_t Flag(Enum_APINodeFlags flag)
{
    return int32_t(flag);
}

int32_t Flag(Enum_APINodeGeneratedFlags flag)
{
    return int32_t(flag);
}

QEN::StrongPtr<APINode> NewNode(Enum_APINodeType type, const String& name)
{
    QEN::StrongPtr<APINode> node = APINode::Func__New();
    node->NodeType = int32_t(type);
    node->Name = name;
    return node;
}

QEN::StrongPtr<APINode> PointerArgument(const String& name, const QEN::StrongPtr<APINode>& type)
{
    QEN::StrongPtr<APINode> argument = NewNode(Enum_APINodeType::E_arg, name);
    argument->Flags = Flag(Enum_APINodeFlags::E_pointer);
    argument->Set_Type(type);
    return argument;
}

// Slashes become dots and one trailing dot is dropped: "UI/Menus/" gives "App.UI.Menus", and an
// empty path gives "App".
String FolderNodeName(const String& folderPath)
{
    String name = "App.";
    for (char c : folderPath)
        name += c == '/' ? '.' : c;
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

QEN::StrongPtr<APINode> FirstChildWith(const APINode& node, Enum_APINodeGeneratedFlags flag)
{
    for (const QEN::StrongPtr<APINode>& child : node.Children) {
        if (QEN::CheckPointer(child)->Has(flag))
            return child;
    }
    return {};
}

} // namespace

// Finds the class node by its primary flag rather than by name, so it is still found after the
// resource was renamed. Both names are written again on each call and follow the present folder
// and name; the type is set only when the node is made.
QEN::StrongPtr<APINode> ObjectResource::Get_ClassNode()
{
    if (!API)
        API = APINode::Func__New();
    API->Name = FolderNodeName(FolderPath);
    QEN::StrongPtr<APINode> classNode = FirstChildWith(*API, Enum_APINodeGeneratedFlags::E_primary);
    if (!classNode) {
        classNode = APINode::Func__New();
        classNode->NodeType = int32_t(Enum_APINodeType::E_class);
        classNode->GeneratedFlags = Flag(Enum_APINodeGeneratedFlags::E_primary);
        classNode->Set_Type(Type);
        API->AddChild(classNode);
    }
    classNode->Name = "_Res_" + Name;
    classNode->Difficulty = int32_t(Enum_Difficulty::E_intermediate);
    return classNode;
}

QEN::StrongPtr<APINode> ObjectResource::Get_InstanceNode()
{
    // Must come first: it makes sure that API exists, which the next line dereferences.
    QEN::StrongPtr<APINode> classNode = Get_ClassNode();
    QEN::StrongPtr<APINode> instanceNode = FirstChildWith(*API, Enum_APINodeGeneratedFlags::E_instance);
    QEN::StrongPtr<APINode> ownType = Root::NodeOf(GetType(false));
    // The property is kept for resources whose own class lacks the resource flag. For the others,
    // a property left from before is taken out of the tree.
    if (!QEN::CheckPointer(ownType)->Has(Enum_APINodeFlags::E_resource)) {
        if (!instanceNode) {
            instanceNode = APINode::Func__New();
            instanceNode->NodeType = int32_t(Enum_APINodeType::E_property);
            instanceNode->GeneratedFlags = Flag(Enum_APINodeGeneratedFlags::E_instance);
            API->AddChild(instanceNode);
        }
        instanceNode->Name = Name;
        instanceNode->Flags = Flag(Enum_APINodeFlags::E_pointer) | Flag(Enum_APINodeFlags::E_transient);
        instanceNode->Set_Type(classNode);
    } else if (instanceNode) {
        auto& children = API->Children;
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (it->Ptr() == instanceNode.Ptr()) {
                // Erasing invalidates the iterator, so the loop has to end here.
                children.erase(it);
                break;
            }
        }
    }
    return instanceNode;
}

void ObjectResource::Func_UpdateAPI(const String& plugin, const String& description)
{
    // Without an object there are no instances to describe, but the class node and the instance
    // node are still brought up to date.
    if (!Object) {
        Get_ClassNode();
        Resource::Func_UpdateAPI(plugin, description);
        Get_InstanceNode();
        return;
    }
    QEN::StrongPtr<APINode> classNode = Get_ClassNode();
    if (plugin != "Editor") {
        // Members made by hand survive; the generated ones are rebuilt below.
        std::erase_if(classNode->Children, [](const QEN::StrongPtr<APINode>& child) {
            return !QEN::CheckPointer(child)->Has(Enum_APINodeGeneratedFlags::E_user);
        });
        // The name caches could still lead to the members just erased.
        ClearChildNameCaches(classNode);
    }
    Resource::Func_UpdateAPI(plugin, description);
    if (!description.empty())
        classNode->Set_Description("\"" + GetURI() + "\", " + description);

    ObjectResourceVisitor scripts(Root::NodeOf(Script::sType),
        [&](QEN::SerialVisitor*, const ObjectHandle& owner, const char* name, int32_t, ObjectHandle& target, bool&,
            bool) {
            // The visitor was given the Script type, on which this static_cast relies.
            auto* script = static_cast<Script*>(QEN::CheckPointer(target));
            auto* holder = dynamic_cast<Instance*>(owner.Ptr());
            QEN::StrongPtr<APINode> instanceType = Root::NodeOf(Instance::sType);
            QEN::StrongPtr<APINode> holderType = owner ? Root::NodeOf(owner->GetType(false)) : nullptr;
            const String member = name ? String(name) : String();
            // Handlers are made for internal scripts that an instance holds directly. The event is
            // the member's name without its prefix: "Event_Click" gives "Click", and a name
            // shorter than the prefix is passed over before it is cut.
            if (script->Language == int32_t(Enum_ScriptLanguage::E_Internal) && holder && holderType && instanceType
                && holderType->Func_IsA(instanceType) && member.size() >= kEventPrefixLength)
                AddEventFunctions(classNode, *holder, member.substr(kEventPrefixLength));
            return true;
        });
    scripts.Visit(*Object);

    ObjectResourceVisitor instances(Root::NodeOf(Instance::sType),
        [&](QEN::SerialVisitor*, const ObjectHandle&, const char*, int32_t, ObjectHandle& target, bool&, bool) {
            auto* instance = dynamic_cast<Instance*>(target.Ptr());
            // The property takes the instance's name, so an unnamed instance cannot be described.
            if (!instance || instance->Name.empty())
                return true;
            QEN::StrongPtr<APINode> property = NewNode(Enum_APINodeType::E_property, instance->Name);
            property->Flags = Flag(Enum_APINodeFlags::E_pointer) | Flag(Enum_APINodeFlags::E_transient);
            property->GeneratedFlags = Flag(Enum_APINodeGeneratedFlags::E_instance);
            property->Set_Type(NodeOf(instance->GetType(false)));
            classNode->AddChild(property);
            // An instance whose metadata names a known override type gets handlers for the events
            // declared directly on its type, whether or not a script is attached.
            if (instance->mMeta && Root::NodeOf(instance->mMeta->GetOverrideType())) {
                QEN::StrongPtr<APINode> type = Root::NodeOf(instance->GetType(false));
                for (const QEN::StrongPtr<APINode>& child : QEN::CheckPointer(type)->Children) {
                    if (QEN::CheckPointer(child)->Is(Enum_APINodeType::E_event))
                        AddEventFunctions(classNode, *instance, child->Name);
                }
            }
            return true;
        });
    instances.Visit(*Object);
    Get_InstanceNode();
}

void ObjectResource::RefreshRunningClassNode()
{
    if (!QEN::gAPI || !API)
        return;
    QEN::StrongPtr<APINode> classNode = Get_ClassNode();
    QEN::StrongPtr<APINode> copy = QEN::gAPI->Find(API->Name + "." + classNode->Name);
    // If the tree holds the class node itself, it is already up to date, and clearing its children
    // below would destroy the very members to be copied.
    if (!copy || copy == classNode || !copy->Is(Enum_APINodeType::E_class))
        return;
    copy->Children.clear();
    copy->ChildNameCache.Clear();
    for (const QEN::StrongPtr<APINode>& child : classNode->Children) {
        QEN::StrongPtr<APINode> member = QEN::StaticCast<APINode>(QEN::CheckPointer(child)->AbstractClone());
        // Members are cloned because a node has one Parent, and the originals stay with the
        // resource's class node. They are pushed directly, so Parent is set by hand.
        copy->Children.push_back(member);
        member->Parent = copy->Self();
    }
    QEN::gAPI->ClearCache();
    QEN::gAPI->SpawnNode(copy);
}

// Adds two hidden functions for one event of one instance: for Button1 and Click these are
// Button1_Click and Button1_Click_Static.
void ObjectResource::AddEventFunctions(
    const QEN::StrongPtr<APINode>& classNode, Instance& instance, const String& event)
{
    QEN::StrongPtr<APINode> handler = NewNode(Enum_APINodeType::E_function, instance.Name + "_" + event);
    handler->Visibility = int32_t(Enum_APINodeVisibility::E_hidden);
    QEN::StrongPtr<APINode> abstractType = APINode::Func_FindURI("Abstract");
    QEN::Array<QEN::StrongPtr<APINode>> arguments;
    QEN::StrongPtr<APINode> level = Root::NodeOf(instance.GetType(false));
    // Climbs from the instance's type through its base types to find the event's declaration. The
    // limit of 256 steps ends the climb if the type links form a ring. An event found nowhere
    // leaves the handler without arguments.
    for (int32_t steps = 0; level && steps < 256; ++steps) {
        for (const QEN::StrongPtr<APINode>& child : level->Children) {
            if (!QEN::CheckPointer(child)->Is(Enum_APINodeType::E_event) || child->Name != event)
                continue;
            arguments.push_back(PointerArgument("Sender", abstractType));
            for (const QEN::StrongPtr<APINode>& argument : child->Children) {
                // The event keeps its own argument nodes; the handler gets clones, placed after
                // Sender.
                if (QEN::CheckPointer(argument)->Is(Enum_APINodeType::E_arg))
                    arguments.push_back(QEN::StaticCast<APINode>(argument->AbstractClone()));
            }
            break;
        }
        level = level->Get_Type().lock();
    }
    for (const QEN::StrongPtr<APINode>& argument : arguments)
        handler->AddChild(argument);
    classNode->AddChild(handler);

    QEN::StrongPtr<APINode> twin = NewNode(Enum_APINodeType::E_function, handler->Name + "_Static");
    twin->Flags = Flag(Enum_APINodeFlags::E_static);
    twin->GeneratedFlags = Flag(Enum_APINodeGeneratedFlags::E_scripted);
    twin->Visibility = int32_t(Enum_APINodeVisibility::E_hidden);
    // The static form has no object of its own, so it takes one as its first argument: This,
    // Sender, then the event's arguments.
    twin->AddChild(PointerArgument("This", abstractType));
    // The twin lists the handler's own argument nodes, the same objects.
    for (const QEN::StrongPtr<APINode>& argument : arguments)
        twin->Children.push_back(argument);
    classNode->AddChild(twin);
}

} // namespace Root
