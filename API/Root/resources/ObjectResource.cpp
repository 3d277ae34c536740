// Root::ObjectResource: members, the instance tree, stored form, cloning and equality.
#include "API/Root/resources/ObjectResource.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResourceVisitor.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/GuardFailure.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/StreamHooks.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Root {

namespace {

// Holds one template object and numbers, names and finds the instances inside it. The tree walks
// rest on Func_GetNextInstance and Func_GetInstanceParent, which answer empty here, so a class
// whose objects have instances must override them. AddInstance writes IDTable and the instance's
// ID together, Set_Object clears the table for a new object, and the stream hooks use it to turn a
// stored ID back into an instance. Type and TypeURI are set as a pair, so that an expired type
// node can be looked up again. Serialize depends on a fixed order of type, object, stylesheet and
// base members.
QEN::StrongPtr<APINode> TypeOf(const QEN::Abstract& object)
{
    return Root::NodeOf(object.GetType(false));
}

// False when either node is missing, so an object whose type is not in the tree counts as being of
// no type.
bool TypeIsA(const QEN::StrongPtr<APINode>& type, const QEN::WeakPtr<QEN::TypeNode>& base)
{
    QEN::StrongPtr<APINode> baseNode = NodeOf(base);
    return type && baseNode && type->Func_IsA(baseNode);
}

// The next identifier after a name: its trailing number raised by one, or 2 appended; digits alone get a "_".
// Counted on the digits themselves: a number read into an integer stops growing at its limit, and the renaming
// loop below would then never leave a clashing name.
String NextIdentifierName(const String& name)
{
    // An empty name becomes "_", and a second round makes that "_2", so the renaming loop moves on
    // from an empty name too.
    if (name.empty())
        return "_";
    size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == name.size())
        return name + "2";
    // Decimal increment on the text, so that no length of digits can overflow.
    String number = name.substr(start);
    // Nines turn to zeros from the right until a lower digit takes the carry: "Item199" splits
    // into "Item" and "199", which becomes "200". If all digits were nines, position reaches 0 and
    // a 1 goes in front, so "Item99" gives "Item100" and "99" gives "_100".
    size_t position = number.size();
    while (position > 0 && number[position - 1] == '9')
        number[--position] = '0';
    if (position == 0)
        number.insert(number.begin(), '1');
    else
        ++number[position - 1];
    return (start == 0 ? String("_") : name.substr(0, start)) + number;
}

// Equal by content: two empty handles are equal, one empty handle is not. Both objects must have
// the very same type node before CompareStructure runs, since it reads both through that one type;
// an object without a node equals only itself.
bool SameObjects(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    QEN::StrongPtr<APINode> type = TypeOf(*a);
    if (!type || type != TypeOf(*b))
        return false;
    return type->CompareStructure(a.Ptr(), b.Ptr());
}

} // namespace

QEN::StrongPtr<ObjectResource> ObjectResource::Func__New()
{
    QEN::StrongPtr<ObjectResource> resource = QEN::NewPtr<ObjectResource>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

// ---- members --------------------------------------------------------------------

void ObjectResource::Set_Object(const ObjectHandle& object)
{
    Object = object;
    if (!object)
        return;
    if (TypeIsA(TypeOf(*object), Resource::sType)) {
        QEN::LogError("Attempting to apply a resource directly to an object resource's object.");
        return;
    }
    // The IDs index the previous object's instances, so the table must not outlive it. An empty
    // handle has already returned above and leaves the table as it was.
    IDTable.clear();
    if (!GetThis().lock())
        return;
    // The internal format is initialized again for the new object if the resource already has one;
    // none is made here.
    QEN::StrongPtr<APINode> internalType = APINode::FindExisting("Root.RFInternal");
    if (!internalType)
        return;
    if (FormatHandle internal = Func_FindFormat(internalType))
        internal->Func_Initialize();
}

// Looks the node up by URI once the weak pointer has expired and stores the result for the next
// call. With an empty URI there is nothing to look up, and the expired handle is returned as it
// is.
QEN::WeakPtr<APINode> ObjectResource::Get_Type()
{
    if (Type.lock() || TypeURI.empty())
        return Type;
    Type = APINode::Func_FindURI(TypeURI);
    return Type;
}

void ObjectResource::Set_Type(const QEN::WeakPtr<APINode>& type)
{
    Set_Type(type.lock());
}

void ObjectResource::Set_Type(const QEN::StrongPtr<APINode>& type)
{
    Type = type;
    // A null type clears the URI as well; otherwise Get_Type would bring the old type back.
    TypeURI = type ? type->GetURI() : String();
}

// ---- the instance tree ----------------------------------------------------------

ObjectResource::InstanceHandle ObjectResource::Func_GetNextInstance(const ObjectHandle&, const InstanceHandle&)
{
    return {};
}

// The step after x is asked for once visit has returned, so a change that visit makes to the tree
// can alter the rest of the walk.
void ObjectResource::VisitInstances(const ObjectHandle& root, const std::function<bool(Instance&)>& visit)
{
    for (InstanceHandle x = Func_GetNextInstance(root, nullptr); x; x = Func_GetNextInstance(root, x))
        if (!visit(*x))
            return;
}

ObjectResource::InstanceHandle ObjectResource::Func_GetInstanceParent(const ObjectHandle&, const InstanceHandle&)
{
    return {};
}

// Walks the entire tree and keeps the instances whose parent is the given one, in walk order. One
// call costs a full walk, and Func_GetInstanceAllChildren makes such a call for each instance it
// lists. A null instance gathers those without a parent.
ObjectResource::InstanceArray ObjectResource::Func_GetInstanceChildren(
    const ObjectHandle& root, const InstanceHandle& instance)
{
    InstanceArray children;
    for (InstanceHandle x = Func_GetNextInstance(root, nullptr); x; x = Func_GetNextInstance(root, x)) {
        if (Func_GetInstanceParent(root, x).Ptr() == instance.Ptr())
            children.push_back(x);
    }
    return children;
}

// An instance's children, then each child's own list in turn, gathered without recursion; parent links that go round
// meet an instance already listed, which is not listed again.
ObjectResource::InstanceArray ObjectResource::Func_GetInstanceAllChildren(
    const ObjectHandle& root, const InstanceHandle& instance)
{
    InstanceArray result;
    // The starting instance counts as listed from the outset, so a cycle leading back to it cannot
    // put it into its own result.
    std::unordered_set<const Instance*> listed { instance.Ptr() };
    std::vector<std::pair<InstanceArray, size_t>> levels;
    // Appends all new children of the holder before any of them is entered. If A holds B and C,
    // and B holds D, the result is B, C, D: the children of B come after C but before the children
    // of C.
    auto enter = [&](const InstanceHandle& holder) {
        InstanceArray children;
        for (const InstanceHandle& child : Func_GetInstanceChildren(root, holder)) {
            if (listed.insert(child.Ptr()).second)
                children.push_back(child);
        }
        result.insert(result.end(), children.begin(), children.end());
        levels.emplace_back(std::move(children), 0);
    };
    enter(instance);
    while (!levels.empty()) {
        auto& [children, next] = levels.back();
        if (next == children.size()) {
            levels.pop_back();
            continue;
        }
        // The handle is copied and next is raised before enter runs, because enter appends to
        // levels, which may move its elements and leave the references children and next dangling.
        const InstanceHandle child = children[next++];
        enter(child);
    }
    return result;
}

// An empty name is never a clash, so many instances may be unnamed. The instance itself is passed
// over by address, which lets one already in the tree be tested against its own name.
bool ObjectResource::Func_IsUniqueInstanceName(const InstanceHandle& instance, const String& name)
{
    if (name.empty())
        return true;
    for (InstanceHandle x = Func_GetNextInstance(Object, nullptr); x; x = Func_GetNextInstance(Object, x)) {
        if (x.Ptr() != instance.Ptr() && x->Name == name)
            return false;
    }
    return true;
}

// Searches the instances below parent first and returns the first match. Failing that, it visits
// everything the root object holds, which also reaches instances that the parent links do not lead
// to.
ObjectResource::InstanceHandle ObjectResource::Func_FindInstance(const ObjectHandle& root, const InstanceHandle& parent,
    const QEN::StrongPtr<APINode>& type, const String& name, int32_t identifier)
{
    // Each test is switched off by its neutral value: a null type, an empty name or an identifier
    // of -1. With all three neutral, any instance matches.
    auto matches = [&](Instance& candidate) {
        if (type && !TypeIsA(TypeOf(candidate), type))
            return false;
        if (!name.empty() && name != candidate.Name)
            return false;
        return identifier == -1 || candidate.ID == identifier;
    };
    for (const InstanceHandle& child : Func_GetInstanceAllChildren(root, parent)) {
        if (matches(*QEN::CheckPointer(child)))
            return child;
    }
    InstanceHandle found;
    if (!root)
        return found;
    // Unnamed instances are passed over here, though the search above accepts them. A later match
    // replaces an earlier one in found.
    ObjectResourceVisitor visitor(Root::NodeOf(Instance::sType),
        [&](QEN::SerialVisitor*, const ObjectHandle&, const char*, int32_t, ObjectHandle& target, bool&, bool) {
            auto* instance = dynamic_cast<Instance*>(target.Ptr());
            if (instance && !instance->Name.empty() && matches(*instance))
                found = QEN::StaticCast<Instance>(target);
            return true;
        });
    visitor.Visit(*root);
    return found;
}

// Returns the names of instances that have a null child or whose type is not an Instance type; an
// instance with both problems is listed twice. An empty list means nothing was found, and a
// missing object is reported as "root".
QEN::Array<String> ObjectResource::Func_ValidateInstances()
{
    if (!Object)
        return { "root" };
    QEN::Array<String> problems;
    for (InstanceHandle x = Func_GetNextInstance(Object, nullptr); x; x = Func_GetNextInstance(Object, x)) {
        for (const InstanceHandle& child : Func_GetInstanceChildren(Object, x)) {
            if (!child) {
                problems.push_back(x->Name);
                break;
            }
        }
        if (!TypeIsA(TypeOf(*x), Instance::sType))
            problems.push_back(x->Name);
    }
    return problems;
}

// The parent is only checked for null here; attaching the instance to it is not done in this
// method. The instances below are looked up in the walk of Object.
bool ObjectResource::AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename)
{
    if (!parent) {
        QEN::LogError("Object resource could not add instance without parent specified.");
        return false;
    }
    InstanceArray list { instance };
    InstanceArray below = Func_GetInstanceAllChildren(Object, instance);
    list.insert(list.end(), below.begin(), below.end());
    // The new instances may not be in the walk of Object yet, so Func_IsUniqueInstanceName alone
    // would not see two of them taking the same name.
    auto clashesInList = [&](const Instance& element) {
        return std::any_of(list.begin(), list.end(), [&](const InstanceHandle& other) {
            return other.Ptr() != &element && other && other->Name == element.Name;
        });
    };
    for (const InstanceHandle& handle : list) {
        Instance& element = *QEN::CheckPointer(handle);
        // Renaming starts from the type's name with 1: for a type Button with Button1 taken, the
        // loop below goes on to Button2. Without rename, a name is changed only if it clashes in
        // the tree, and an empty one stays empty.
        if (rename)
            element.Name = QEN::CheckPointer(TypeOf(element))->Name + "1";
        if (rename || !Func_IsUniqueInstanceName(handle, element.Name)) {
            while (!Func_IsUniqueInstanceName(handle, element.Name) || clashesInList(element))
                element.Name = NextIdentifierName(element.Name);
        }
        // The ID is the index just filled: with three entries in the table, the fourth gets ID 3.
        // Adding an instance again gives it a new ID and leaves its old entry behind, which is why
        // the FindInstance hook compares IDs.
        IDTable.push_back(handle);
        element.ID = int32_t(IDTable.size()) - 1;
    }
    return true;
}

void ObjectResource::StartInstance(const QEN::StrongPtr<Resource>& resource, bool clear)
{
    if (!Object || !resource)
        return;
    ObjectResourceVisitor visitor(TypeOf(*resource),
        [&](QEN::SerialVisitor*, const ObjectHandle&, const char*, int32_t, ObjectHandle& target, bool&, bool) {
            // target refers to the field inside the object, so resetting it removes the object's
            // own reference. Without clear the visit changes nothing.
            if (clear && target.Ptr() == resource.Ptr())
                target.reset();
            return true;
        });
    visitor.Visit(*Object);
}

ObjectResource::InstanceHandle ObjectResource::GetFirstSelected()
{
    if (Selected.empty())
        return {};
    // Also empty when the first selected instance no longer exists; later entries are not tried.
    return Selected.front().lock();
}

void ObjectResource::CopyWeakList(const WeakInstanceArray& list)
{
    // Copied in full before the assignment, so list may be Selected itself.
    WeakInstanceArray copy(list.begin(), list.end());
    Selected = std::move(copy);
}

// ---- stored form, cloning, equality ---------------------------------------------

namespace {

// A type the tree does not know yet (a project class read before the application node exists) checks nothing:
// the object is then held to the classes any stored data may make.
QEN::StrongPtr<APINode> KnownType(const QEN::StrongPtr<APINode>& type)
{
    return type && !type->Is(Enum_APINodeType::E_unresolved) ? type : nullptr;
}

} // namespace

void ObjectResource::Serialize(QEN::Serial* serial)
{
    // Resource references resolve in a project only: the object's own part is read in the project that holds this
    // resource (the enclosing document's when it is a project being read), and in this resource only when there is
    // no project at all. The references after it resolve where the enclosing document resolves them.
    QEN::StrongPtr<QEN::Abstract> outerDomain = serial->GetDomain();
    // The first domain that exists is taken: the project of this resource, then an enclosing
    // project, then this resource.
    QEN::StrongPtr<QEN::Abstract> objectDomain = QEN::StrongPtr<QEN::Abstract>(Project.lock());
    if (!objectDomain && dynamic_cast<Root::Project*>(outerDomain.Ptr()))
        objectDomain = outerDomain;
    if (!objectDomain)
        objectDomain = QEN::StrongPtr<QEN::Abstract>(GetThis().lock());
    serial->SetDomain(objectDomain);
    serial->SetThis(this);
    // A stored text names the object's class: it is read once the resource's type is known, so that only a class
    // of that type is ever made. Binary data keeps its order.
    const bool typeFirst = !serial->IsWriting() && serial->IsTextBased();
    if (typeFirst)
        SerializeType(serial);
    if (!(serial->IsSkippingDefaults() && !Object)) {
        // Begin takes the count by pointer: a writer passes 0 or 1, and a reader gets back the
        // stored count, where 0 means that the object is to be dropped.
        int32_t count = Object ? 1 : 0;
        serial->Begin("Object", &count, false, true);
        if (serial->GetSkipDepth() == 0) {
            if (count == 0) {
                // A writer at the nesting limit stores no object but keeps its own.
                if (!serial->IsWriting())
                    Object.reset();
            } else if (typeFirst) {
                ReadStoredObject(*serial, Object, KnownType(Type.lock()));
            } else {
                serial->SerializeDynamic("Object", &Object, Root::NodeOf(QEN::Abstract::sType), String());
            }
        }
        serial->End("Object", true);
    }
    // Serializing an object may leave another "this" on the serial, as this method itself sets
    // one, so it is set back before the remaining members.
    serial->SetThis(this);
    if (!typeFirst)
        SerializeType(serial);
    // The type is still handled in the object's domain; the stylesheet and the base members that
    // follow use the enclosing one, so this line must stay between them.
    serial->SetDomain(outerDomain);
    QEN::WeakPtr<QEN::Abstract> stylesheet = Stylesheet.lock();
    if (QEN::StrongPtr<APINode> stylesheetType = Root::NodeOf(Root::Stylesheet::sType)) {
        serial->SerializeResource("Stylesheet", &stylesheet, stylesheetType, String(), nullptr, false);
        QEN::StrongPtr<QEN::Abstract> resolved = stylesheet.lock();
        // An unresolved reference clears the member, while a resolved object of another class
        // leaves the present stylesheet in place.
        if (!resolved)
            Stylesheet.reset();
        else if (dynamic_cast<Root::Stylesheet*>(resolved.Ptr()))
            Stylesheet = QEN::StaticCast<Root::Stylesheet>(resolved);
    }
    Resource::Serialize(serial);
}

void ObjectResource::SerializeType(QEN::Serial* serial)
{
    QEN::WeakPtr<APINode> type = serial->IsWriting() ? Get_Type() : Type;
    serial->SerializeAPINode("Type", &type, String(), false);
    // Set_Type runs only on a real change. If both handles are empty, TypeURI is kept and Get_Type
    // can still find the node later.
    if (!serial->IsWriting() && type.lock() != Type.lock())
        Set_Type(type.lock());
}

QEN::StrongPtr<QEN::Abstract> ObjectResource::AbstractClone() const
{
    QEN::StrongPtr<ObjectResource> copy = QEN::NewPtr<ObjectResource>(*this);
    copy->MutedObject.reset();
    // The copy constructor has only shared the template, so it is replaced by a clone of its own;
    // otherwise an edit to one resource would show in the other. The muted object is not carried
    // over.
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

// Does nothing for an object of another class or for itself. Unlike AbstractClone, this leaves
// both resources holding the same template object.
void ObjectResource::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const ObjectResource*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
}

bool ObjectResource::operator==(const ObjectResource& other) const
{
    QEN::StrongPtr<APINode> type = Type.lock();
    // Equal URIs are enough, so two resources still match after a type node has expired. The
    // objects are compared by content, the stylesheet and editor window by address.
    const bool sameType = (type && type == other.Type.lock()) || TypeURI == other.TypeURI;
    return Resource::Equal(*this, other) && SameObjects(Object, other.Object)
        && SameObjects(MutedObject, other.MutedObject) && sameType
        && Stylesheet.lock().Ptr() == other.Stylesheet.lock().Ptr()
        && EditorWindow.lock().Ptr() == other.EditorWindow.lock().Ptr() && Selected == other.Selected
        && IDTable == other.IDTable && LastSelectManual == other.LastSelectManual;
}

// ---- pointers to instances in memory streams -----------------------------------

void InstallObjectResourceStreamHooks()
{
    // Starts from the hooks already installed and replaces four of them, so the others stay in
    // force.
    QEN::StreamHooks hooks = QEN::GetStreamHooks();
    hooks.IsObjectResource = [](const QEN::StrongPtr<QEN::Abstract>& object) {
        return dynamic_cast<ObjectResource*>(object.Ptr()) != nullptr;
    };
    hooks.InstanceID = [](const QEN::StrongPtr<QEN::Abstract>& object, int32_t& id) {
        auto* instance = dynamic_cast<Instance*>(object.Ptr());
        if (instance)
            id = instance->ID;
        return instance != nullptr;
    };
    hooks.FindInstance = [](const QEN::StrongPtr<QEN::Abstract>& object, int32_t id) -> QEN::StrongPtr<QEN::Abstract> {
        auto* resource = dynamic_cast<ObjectResource*>(object.Ptr());
        // A negative ID must stop here, since the cast to size_t below would turn it into a huge
        // index.
        if (!resource || id < 0)
            return {};
        resource->Func_PrimeObject();
        // The table entry is a shortcut and counts only if the instance is alive and still carries
        // this ID. Otherwise the walk below decides, which also accepts a RemoteID.
        if (size_t(id) < resource->IDTable.size()) {
            QEN::StrongPtr<Instance> listed = resource->IDTable[size_t(id)].lock();
            if (listed && listed->ID == id)
                return listed;
        }
        const ObjectResource::ObjectHandle& root = resource->Object;
        for (auto x = resource->Func_GetNextInstance(root, nullptr); x; x = resource->Func_GetNextInstance(root, x)) {
            if (x->RemoteID == id || x->ID == id)
                return x;
        }
        return {};
    };
    // An operation a stream kind lacks, asked for by a script, is that script's error.
    hooks.Unsupported = [](const String& text) { QEN::OfferGuardFailure(text); };
    QEN::SetStreamHooks(hooks);
}

} // namespace Root
