// QEN::ApiBuilder, spawning: the hidden member nodes that bindings and scripts look up by name.
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GeneratedFlagIndex.h"

#include <bit>
#include <vector>

namespace QEN {

namespace {

using Node = StrongPtr<Root::APINode>;

// These values are compared with NodeType as whole numbers, never as bits. The groups of constants
// below are bits or values of other fields.
constexpr int32_t kNamespace = 2;
constexpr int32_t kClass = 4;
constexpr int32_t kProperty = 5;
constexpr int32_t kFunction = 6;
constexpr int32_t kArg = 8;

// Bits of a node's Flags. The same number means something else in another field: 0x4 is kStruct
// here but kSpawn in GeneratedFlags, so a mask must be tested against its own field.
constexpr uint32_t kStruct = 0x4;
constexpr uint32_t kPointer = 0x100;
constexpr uint32_t kArray = 0x800;
constexpr uint32_t kStatic = 0x1000;
constexpr uint32_t kReadonly = 0x2000;
constexpr uint32_t kVirtual = 0x4000;
constexpr uint32_t kPure = 0x8000;
constexpr uint32_t kImpure = 0x10000;
constexpr uint32_t kPoly = 0x20000;
constexpr uint32_t kSimpleArray = 0x400000;
constexpr uint32_t kOverride = 0x8000000;
constexpr uint32_t kTick = 0x10000000;
constexpr uint32_t kCallback = 0x20000000;
constexpr uint32_t kBranches = 0x80000000;
// Covers 0x100, 0x200 and 0x400, so clearing it removes kPointer and the two bits next to it.
constexpr uint32_t kPointerKinds = 0x700;

constexpr uint32_t kNetServer = 0x1;
constexpr uint32_t kNetClient = 0x2;
constexpr uint32_t kNetObject = 0x20;

// Bits of GeneratedFlags, which tell what a member was spawned as. A kind's bit position is also
// its slot in the source's GeneratedFunctions. The array operations below use 0x200 to 0x80000, so
// together with this list each bit from 0x1 to 0x80000 is taken and a new kind needs one outside
// that range.
constexpr uint32_t kConstructor = 0x1;
constexpr uint32_t kCloner = 0x2;
constexpr uint32_t kSpawn = 0x4;
constexpr uint32_t kCallbacker = 0x8;
constexpr uint32_t kSender = 0x10;
constexpr uint32_t kOverrider = 0x20;
constexpr uint32_t kBranchesKind = 0x40;
constexpr uint32_t kSetter = 0x80;
constexpr uint32_t kGetter = 0x100;
constexpr uint32_t kUser = 0x400000;

constexpr int32_t kVisibilityReadonly = 3;
constexpr int32_t kVisibilityNested = 5;
constexpr int32_t kVisibilitySecret = 15;

// Flags is stored signed, while kBranches is the top bit; working on the unsigned value keeps
// masks and comparisons free of the sign.
uint32_t FlagsOf(const Root::APINode& node)
{
    return static_cast<uint32_t>(node.Flags);
}

bool HasAll(const Root::APINode& node, uint32_t flags)
{
    return (FlagsOf(node) & flags) == flags;
}

bool HasAny(const Root::APINode& node, uint32_t flags)
{
    return (FlagsOf(node) & flags) != 0;
}

bool IsKind(const Root::APINode& node, int32_t kind)
{
    return node.NodeType == kind;
}

// Replaces the whole field. A caller that wants to keep some of the bits passes the old flags
// masked, as in FlagsOf(node) & ~kPure.
void SetFlags(Root::APINode& node, uint32_t flags)
{
    node.Flags = static_cast<int32_t>(flags);
}

// What Set_Type({}) and then Set_Type(type) leave, without building a text the node already holds or one just built.
void Retype(Root::APINode& node, const WeakPtr<Root::APINode>& type)
{
    node.Type = type;
    // A handle whose target is gone is treated like an empty one: the text is cleared, so it does
    // not go on naming a type that no longer exists.
    const Node target = type.lock();
    if (!target)
        node.TypeURI.clear();
    else if (!target->HasURI(node.TypeURI))
        node.TypeURI = target->KnownURI();
}

// A type with the text of its URI, worked out once for all the members and arguments of a property that take it.
struct TypeWithText {
    WeakPtr<Root::APINode> type;
    // Empty without a type.
    String uri;
};

// The text is taken at the call and does not follow a later change of the type's URI, so the
// result is meant to live no longer than one spawn.
TypeWithText WithText(const WeakPtr<Root::APINode>& type)
{
    const Node target = type.lock();
    return { type, target ? target->KnownURI() : String() };
}

// Retype with the text already known.
void Retype(Root::APINode& node, const TypeWithText& type)
{
    node.Type = type.type;
    if (node.TypeURI != type.uri)
        node.TypeURI = type.uri;
}

// The argument comes back without a parent. It belongs to a member only once AppendArgument or
// PrependArgument has linked it.
Node NewArgument(const String& name, const TypeWithText& type, uint32_t flags)
{
    Node argument = Root::APINode::Func__New();
    argument->NodeType = kArg;
    argument->Name = name;
    Retype(*argument, type);
    SetFlags(*argument, flags);
    return argument;
}

// Works out the type's text on each call; where several arguments share a type, the overload above
// takes the text ready made.
Node NewArgument(const String& name, const WeakPtr<Root::APINode>& type, uint32_t flags)
{
    return NewArgument(name, WithText(type), flags);
}

// AddChild's link from the handle the caller holds: the node's own handle would be locked and let go again.
void AppendChild(const Node& owner, const Node& child)
{
    child->Parent = owner;
    owner->Children.push_back(child);
}

void AppendArgument(const Node& member, const Node& argument)
{
    AppendChild(member, argument);
}

// Puts the argument ahead of the parameters cloned from the source, which move up by one place.
void PrependArgument(const Node& member, const Node& argument)
{
    argument->Parent = member;
    member->Children.InsertAt(0, argument);
}

// Room for the members a node's spawn adds, made before they come one by one. The storage is replaced by a move, as
// any change that moves the elements is.
void MakeRoom(Root::APINode& node, size_t added)
{
    Array<Node>& children = node.Children;
    // With 10 children and a capacity of 16, adding 6 returns here; adding 13 builds storage for
    // 23. References into Children do not survive the second case, so callers make room before
    // they walk the list.
    if (children.capacity() - children.size() >= added)
        return;
    Array<Node> grown;
    grown.reserve(children.size() + added);
    for (Node& child : children)
        grown.push_back(std::move(child));
    children = std::move(grown);
}

// Has to match the number of rows in kArrayOperations. It is used just for reserving room, as an
// upper bound: a readonly property gets fewer operations.
constexpr size_t kArrayOperationCount = 11;

// GeneratedFlagIndex by the bit count rather than by shifts.
constexpr int SlotOf(uint32_t kind)
{
    // A kind of 0x80 gives slot 7. Zero, or several bits together such as 0x300, gives -1, which
    // means the member has no slot.
    return std::has_single_bit(kind) ? std::countr_zero(kind) : -1;
}
static_assert(SlotOf(0x1) == GeneratedFlagIndex(0x1) && SlotOf(0x80000) == GeneratedFlagIndex(0x80000));
static_assert(SlotOf(0) == GeneratedFlagIndex(0) && SlotOf(0x300) == GeneratedFlagIndex(0x300));

// What an array operation returns, and what each of its arguments is.
enum class ArrayResult { None, Element, Int };
// ElementIndex is an "Index" argument of the property's own type, where IntIndex is one of int.
// None means the operation has no argument in that place.
enum class ArrayArgument { None, IntIndex, ElementIndex, Value };

struct ArrayMemberKind {
    // A single bit, stored in the member's GeneratedFlags and used to find its slot.
    uint32_t kind;
    const char* text;
    // Operations that write are left out for a readonly property.
    bool writes;
    ArrayResult result;
    // The property's flags the operation keeps.
    uint32_t kept;
    ArrayArgument first;
    ArrayArgument second;
};

// Equals kSimpleArray, kStatic and kPointerKinds: an operation that returns an element has to
// return it as the property holds it. kArray is left out because the result is one element, not
// the array.
constexpr uint32_t kKeptByGetters = 0x401700;
// Equals kSimpleArray and kStatic. The pointer bits are dropped because these operations return an
// int or nothing.
constexpr uint32_t kKeptByOthers = 0x401000;

// Table order is the order the members are added in.
constexpr ArrayMemberKind kArrayOperations[] = {
    { 0x4000, "GetAt", false, ArrayResult::Element, kKeptByGetters, ArrayArgument::IntIndex, ArrayArgument::None },
    { 0x8000, "GetBackAt", false, ArrayResult::Element, kKeptByGetters, ArrayArgument::IntIndex, ArrayArgument::None },
    { 0x80000, "Size", false, ArrayResult::Int, kKeptByOthers, ArrayArgument::None, ArrayArgument::None },
    { 0x200, "Add", true, ArrayResult::None, kKeptByOthers, ArrayArgument::Value, ArrayArgument::None },
    { 0x400, "InsertAt", true, ArrayResult::None, kKeptByOthers, ArrayArgument::IntIndex, ArrayArgument::Value },
    { 0x800, "Insert", true, ArrayResult::None, kKeptByOthers, ArrayArgument::ElementIndex, ArrayArgument::Value },
    { 0x1000, "RemoveAt", true, ArrayResult::None, kKeptByOthers, ArrayArgument::IntIndex, ArrayArgument::None },
    { 0x2000, "Remove", true, ArrayResult::None, kKeptByOthers, ArrayArgument::Value, ArrayArgument::None },
    { 0x10000, "SetAt", true, ArrayResult::None, kKeptByOthers, ArrayArgument::IntIndex, ArrayArgument::Value },
    { 0x20000, "SetBackAt", true, ArrayResult::None, kKeptByOthers, ArrayArgument::IntIndex, ArrayArgument::Value },
    { 0x40000, "Clear", true, ArrayResult::None, kKeptByOthers, ArrayArgument::None, ArrayArgument::None },
};

} // namespace

// Finds or makes the member of owner that stands for source in the given kind, fills it with
// clones of the source's children and notes it in the source's slot for that kind. The member
// still has the node type, flags and type of its template or its last spawn, so callers set what
// differs afterwards. A reused member stays the same node at its place in Children.
Node ApiBuilder::SpawnMember(const Node& owner, const Node& source, uint32_t kind, const String& text)
{
    Root::APINode& owning = *CheckPointer(owner);
    Root::APINode& from = *CheckPointer(source);
    String name;
    // Three ways to name a member: empty text keeps the source's name, a constructor or cloner
    // takes the text whole, as in "_New", and the rest join both, so "Get" for a property Health
    // gives "_Get_Health".
    if (text.empty()) {
        name = from.Name;
    } else if (kind == kConstructor || kind == kCloner) {
        if (from.Name == text)
            LogError("Node already spawned.");
        name = text;
    } else {
        // "_" text "_" and the source's name, built once.
        name.reserve(text.size() + 2 + from.Name.size());
        name += '_';
        name += text;
        name += '_';
        // At this point name holds just the prefix, such as "_Get_", so this asks whether the
        // source is itself a member of that sort.
        if (std::string_view(from.Name).starts_with(name))
            LogError("Node already spawned.");
        name += from.Name;
    }

    Node member;
    // The project's own classes are spawned again on every rebuild; their earlier members are reused.
    if ((static_cast<uint32_t>(owning.GeneratedFlags) & kUser) != 0) {
        for (const Node& child : owning.Children) {
            const Root::APINode& candidate = *CheckPointer(child);
            // Kind and source together recognise a member without relying on names. The name test
            // covers members with no source recorded here, such as the "_New" made from the class
            // itself. The first child that fits either test wins.
            const bool sameKind = (static_cast<uint32_t>(candidate.GeneratedFlags) & kind) != 0
                && candidate.CloneSource.lock().Ptr() == &from;
            if (sameKind || candidate.Name == name) {
                member = child;
                break;
            }
        }
    }

    // A class offers no parameters to copy, so its constructor or cloner starts as a blank node. A
    // function or property serves as the template for the member and its arguments.
    if (!IsKind(from, kClass)) {
        if (member) {
            // A member found by name may record another source; pointing it at this one lets the
            // next rebuild match it by kind and source.
            member->CloneSource = source;
        } else {
            // The children are cloned below, one by one, as for a reused member.
            member = from.CloneAlone();
            member->Name = std::move(name);
            member->GeneratedFlags = static_cast<int32_t>(kind);
            AppendChild(owner, member);
        }
        // The name cache describes the children dropped here, so the two are cleared together
        // before the new ones arrive.
        member->Children.clear();
        member->ChildNameCache.Clear();
        for (const Node& child : from.Children) {
            // Cloned rather than shared, because callers go on to retype the member's arguments
            // and the source's own must stay as they are.
            Node copy = StaticCast<Root::APINode>(CheckPointer(child)->AbstractClone());
            copy->Parent = member;
            member->Children.push_back(copy);
        }
    } else if (!member) {
        member = Root::APINode::Func__New();
        member->Name = std::move(name);
        member->GeneratedFlags = static_cast<int32_t>(kind);
        AppendChild(owner, member);
    }

    const int index = SlotOf(kind);
    if (index >= 0) {
        // Grows the list to reach the slot: a getter, 0x100, needs slot 8 and so nine entries.
        // Slots passed over stay empty until their kind is spawned.
        if (from.GeneratedFunctions.size() <= static_cast<size_t>(index))
            from.GeneratedFunctions.resize(index + 1);
        from.GeneratedFunctions[index] = member;
    }
    return member;
}

// For a member with one fixed type. Of the source's flags it keeps kStatic alone; a caller that
// needs others sets them after this returns.
Node ApiBuilder::SpawnMethodMember(
    const Node& owner, const Node& source, uint32_t kind, const String& text, const WeakPtr<Root::APINode>& type)
{
    Node member = SpawnMember(owner, source, kind, text);
    member->NodeType = kFunction;
    SetFlags(*member, FlagsOf(*source) & kStatic);
    Retype(*member, type);
    return member;
}

// SpawnPropertyMembers goes through the same steps on its own, so a change to the visibility rule
// here belongs there too.
Node ApiBuilder::SpawnArrayMember(
    const Node& owner, const Node& source, uint32_t kind, const String& text, const WeakPtr<Root::APINode>& type)
{
    Node member = SpawnMember(owner, source, kind, text);
    member->NodeType = kFunction;
    SetFlags(*member, FlagsOf(*source) & (kSimpleArray | kStatic));
    Retype(*member, type);
    // A secret member stays secret; any other visibility becomes nested.
    if (member->Visibility != kVisibilitySecret)
        member->Visibility = kVisibilityNested;
    return member;
}

// The node passed in is spawned whether or not it was before; the Spawned test applies to the
// nodes below it. Classes marked kUser are walked into each time, which is what lets a rebuild
// renew their members.
void ApiBuilder::SpawnNode(const Node& handle)
{
    // Pre-order without recursion, as deep as the tree goes: each level keeps the children its node had once
    // spawned and the next of them to look at; namespaces and classes not yet spawned are walked into.
    struct Level {
        // A copy of the handles, so later changes to the node's own list do not disturb the walk
        // and the children stay alive through it.
        Array<Node> children;
        size_t next;
    };
    std::vector<Level> levels;
    Node current = handle;
    // Each pass either spawns the current node or goes on with the deepest level. For a namespace
    // with classes B and C, it spawns the namespace, then B, drops B's finished level, and finds C
    // through the namespace's saved position.
    while (current || !levels.empty()) {
        if (current) {
            SpawnMembers(current);
            levels.push_back({ current->Children, 0 });
            current = nullptr;
        }
        // Fetched anew on each pass, since adding a level may move the ones already there.
        Level& level = levels.back();
        while (level.next < level.children.size()) {
            // The position advances before the child is entered, so coming back to this level
            // continues with the next one.
            const Node& child = level.children[level.next++];
            Root::APINode& member = *CheckPointer(child);
            if ((IsKind(member, kNamespace) || IsKind(member, kClass))
                && (!member.Spawned || (static_cast<uint32_t>(member.GeneratedFlags) & kUser) != 0)) {
                current = child;
                break;
            }
        }
        if (!current)
            levels.pop_back();
    }
}

// Works in a fixed order: constructor and cloner, then copies of the base's virtual members, then
// what each function and property needs. The last step walks the list that the first two have
// added to.
void ApiBuilder::SpawnMembers(const Node& handle)
{
    Root::APINode& node = *CheckPointer(handle);
    node.Spawned = true;
    // For a class, its type is its base. The strong handle keeps the base alive while members are
    // spawned from it.
    const Node base = node.Get_Type().lock();

    if (IsKind(node, kClass)) {
        bool abstract = false;
        // Stays true for a class that has no functions or properties, so an empty struct counts as
        // all static.
        bool allStatic = true;
        for (const Node& child : node.Children) {
            const Root::APINode& member = *CheckPointer(child);
            if (IsKind(member, kFunction) && HasAll(member, kVirtual | kPure))
                abstract = true;
            if ((IsKind(member, kFunction) || IsKind(member, kProperty)) && !HasAny(member, kStatic))
                allStatic = false;
        }
        // What the base contributes to an instance, a virtual function or a property that is not
        // static, also makes the class more than a set of statics.
        if (base) {
            for (const Node& child : base->Children) {
                const Root::APINode& member = *CheckPointer(child);
                if ((IsKind(member, kFunction) && HasAny(member, kVirtual))
                    || (IsKind(member, kProperty) && !HasAny(member, kStatic)))
                    allStatic = false;
            }
        }
        const bool isStruct = HasAny(node, kStruct);
        // A struct with nothing but static members gets no "_New", while a class of the same shape
        // does. One function that is both virtual and pure rules out the constructor for either.
        if (!abstract && !(allStatic && isStruct)) {
            Node member = SpawnMethodMember(handle, handle, kConstructor, "_New", handle);
            // Both values include kStatic, as there is no instance yet to call the constructor on.
            // A class adds kPointer, a struct the 0x400 bit of kPointerKinds.
            SetFlags(*member, isStruct ? 0x1400 : 0x1100);
        }
        if (!abstract && !isStruct) {
            Node member = SpawnMethodMember(handle, handle, kCloner, "_Clone", handle);
            // kReadonly with kPointer, and no kStatic: cloning is called on an existing instance.
            SetFlags(*member, 0x2100);
            member->Visibility = kVisibilityReadonly;
        }
        if (base) {
            // Copied first: spawning appends to the class, never to the base.
            const Array<Node> baseChildren = base->Children;
            for (const Node& child : baseChildren) {
                if (!HasAny(*CheckPointer(child), kVirtual) || HasAny(*child, kImpure))
                    continue;
                Node copy = SpawnMember(handle, child, kSpawn, "");
                // The copy counts as implemented. Left virtual and pure, it would make this class
                // abstract at its next spawn, which would then skip "_New" and "_Clone".
                SetFlags(*copy, FlagsOf(*copy) & ~kPure);
                // Such a member takes the class it is spawned into as its type: one typed Shape in
                // the base becomes Circle in a class Circle.
                if (HasAny(*child, kPoly))
                    copy->Set_Type(handle);
            }
        }
    }

    // A getter and a setter for each property, the operations for each array.
    size_t added = 0;
    // An upper bound: 2 for a plain property and 13 for an array. Members made from functions are
    // not counted and may still make the list grow.
    for (const Node& child : node.Children) {
        const Root::APINode& member = *CheckPointer(child);
        if (IsKind(member, kProperty) && !HasAny(member, kOverride))
            added += 2 + (HasAny(member, kArray) ? kArrayOperationCount : 0);
    }
    MakeRoom(node, added);

    // Fixed before the loop, because spawning appends to this same list and the members added by
    // it must not be spawned from in turn.
    const size_t count = node.Children.size();
    for (size_t index = 0; index < count; ++index) {
        // Copied, not referenced: the appends below may move the list's storage while the child is
        // still in use.
        const Node child = node.Children[index];
        Root::APINode& member = *CheckPointer(child);
        if (HasAny(member, kOverride))
            continue;
        if (IsKind(member, kFunction))
            SpawnFunctionMembers(handle, child, index);
        else if (IsKind(member, kProperty))
            SpawnPropertyMembers(handle, child);
    }
}

void ApiBuilder::SpawnFunctionMembers(const Node& owner, const Node& function, size_t index)
{
    Root::APINode& node = *owner;
    Root::APINode& source = *function;
    // A function with arguments but no name is a constructor. Plain "_New" is the one without
    // arguments, so numbering starts at 2.
    if (source.Name.empty() && !source.Children.empty()) {
        int number = 2;
        // Counts the earlier functions that have arguments, so two of them ahead of this one make
        // it "_New4". Moving functions within a class can therefore change the names that scripts
        // use.
        for (size_t before = 0; before < index; ++before) {
            const Root::APINode& other = *CheckPointer(node.Children[before]);
            if (IsKind(other, kFunction) && !other.Children.empty())
                ++number;
        }
        Node member = SpawnMember(owner, function, kConstructor, "_New" + std::to_string(number));
        member->NodeType = kFunction;
        SetFlags(*member, HasAny(node, kStruct) ? 0x1400 : 0x1100);
        member->Set_Type(owner);
    }
    if ((static_cast<uint32_t>(source.NetworkFlags) & (kNetServer | kNetClient)) != 0) {
        Node member = SpawnMethodMember(owner, function, kSender, "Send", mBool);
        SetFlags(*member, kStatic);
        // Without the server and client bits, the sender is not taken for a network function
        // itself and given its own sender when the class is spawned again.
        member->NetworkFlags = static_cast<int32_t>(static_cast<uint32_t>(source.NetworkFlags) & kNetObject);
        PrependArgument(
            member, NewArgument("Connection", Root::APINode::Func_FindURI("Networking.ConnectionRPC"), kPointer));
    }
    if (HasAny(source, kTick | kCallback)) {
        Node member = SpawnMember(owner, function, kCallbacker, "Callback");
        // Replacing the flags also drops kTick and kCallback, so a respawn does not make a
        // callback for the callback.
        SetFlags(*member, kStatic);
        member->Set_Type(Root::APINode::Func_FindURI("Callback"));
        // The member is static, so a function that works on an instance needs that instance handed
        // in as the first argument.
        if (source.Get_HasInstanceParameter())
            PrependArgument(member, NewArgument("This", owner, kPointer));
    }
    if (HasAny(source, kBranches) || (source.Get_BranchesScript() && source.Get_BranchesScript()->Get_Valid())) {
        Node member = SpawnMember(owner, function, kBranchesKind, "Branches");
        // Equals kCallback, kStatic and kArray; with the type set next, the member returns an
        // array of strings.
        SetFlags(*member, 0x20001800);
        member->Set_Type(mString);
        // Each argument becomes a plain string, whatever it was in the source. The pointer bits go
        // because they described the old type.
        for (const Node& argument : member->Children) {
            argument->Set_Type(mString);
            SetFlags(*argument, FlagsOf(*argument) & ~kPointerKinds);
        }
    }
}

// The members and arguments a property's spawn makes take the property's type, int or none: the texts of the two
// types are worked out once for all of them.
void ApiBuilder::SpawnPropertyMembers(const Node& owner, const Node& property)
{
    Root::APINode& source = *property;
    const WeakPtr<Root::APINode> type = source.Get_Type();
    const uint32_t flags = FlagsOf(source);
    const bool readonly = (flags & kReadonly) != 0;
    const TypeWithText element = WithText(type);
    // Holds no type and an empty text; Retype with it clears what a clone or a reused member
    // brought along.
    const TypeWithText none;
    // A property that was itself spawned from a base, or bears kOverrider, gets no getter or
    // setter here. Its array operations are still made below.
    const bool accessors = (static_cast<uint32_t>(source.GeneratedFlags) & (kSpawn | kOverrider)) == 0;
    // The property keeps a slot for each member made from it: room for all of them at once.
    source.GeneratedFunctions.Reserve(
        static_cast<uint32_t>((accessors ? 2 : 0) + ((flags & kArray) != 0 ? kArrayOperationCount : 0)));
    if (accessors) {
        // The test for mBool comes first because a property without a type gives a null pointer,
        // which would equal a null mBool and pass as a bool.
        const bool isBool = mBool && type.lock().Ptr() == mBool.Ptr();
        Node getter = SpawnMember(owner, property, kGetter, isBool ? "Branch" : "Get");
        getter->NodeType = kFunction;
        Retype(*getter, element);
        // 0x1F00 is kStatic, kArray and kPointerKinds, so the getter of an array property returns
        // the whole array. kReadonly is not carried over.
        SetFlags(*getter, flags & 0x1F00);
        getter->EditorFlags = source.EditorFlags;
        if (!readonly) {
            Node setter = SpawnMember(owner, property, kSetter, "Set");
            setter->NodeType = kFunction;
            Retype(*setter, none);
            SetFlags(*setter, flags & kStatic);
            // The getter's mask without kStatic, which belongs to the setter and not to its
            // argument; for an array the value is a whole array.
            Node value = NewArgument("Value", element, flags & 0xF00);
            value->EditorFlags = source.EditorFlags;
            AppendArgument(setter, value);
        }
    }
    if ((flags & kArray) == 0)
        return;
    const TypeWithText integer = WithText(mInt);
    // Builds a fresh node on each call, since an argument belongs to one member. None is listed to
    // complete the switch; the loop below tests for it and does not pass it in.
    auto argument = [&](ArrayArgument kind) {
        switch (kind) {
        case ArrayArgument::IntIndex:
            return NewArgument("Index", integer, 0);
        case ArrayArgument::ElementIndex:
            return NewArgument("Index", element, flags & kPointerKinds);
        case ArrayArgument::Value:
        case ArrayArgument::None:
            break;
        }
        Node value = NewArgument("Value", element, flags & kPointerKinds);
        value->EditorFlags = source.EditorFlags;
        return value;
    };
    // A readonly array ends up with "GetAt", "GetBackAt" and "Size". For a writable one named
    // Items, the "InsertAt" row gives "_InsertAt_Items" with no result, an int "Index" and a
    // "Value" of the property's type.
    for (const ArrayMemberKind& operation : kArrayOperations) {
        if (operation.writes && readonly)
            continue;
        // SpawnArrayMember's steps, with the texts known.
        Node member = SpawnMember(owner, property, operation.kind, operation.text);
        member->NodeType = kFunction;
        Retype(*member,
            operation.result == ArrayResult::Element   ? element
                : operation.result == ArrayResult::Int ? integer
                                                       : none);
        if (member->Visibility != kVisibilitySecret)
            member->Visibility = kVisibilityNested;
        // For an array of pointers with flags 0x900, "GetAt" keeps 0x100 and so returns a pointer,
        // while "Size" keeps nothing.
        SetFlags(*member, flags & operation.kept);
        // Each comparison counts as 0 or 1, so the sum is the number of arguments about to be
        // appended.
        MakeRoom(*member, size_t(operation.first != ArrayArgument::None) + (operation.second != ArrayArgument::None));
        if (operation.first != ArrayArgument::None)
            AppendArgument(member, argument(operation.first));
        if (operation.second != ArrayArgument::None)
            AppendArgument(member, argument(operation.second));
    }
}

} // namespace QEN
