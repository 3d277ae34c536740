// Variants: storage, construction, copy and release, typed setters, value members and cloning.
#include "API/Root/variant/Variant.h"

#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

namespace Root {

using Kind = Variant::Kind;

// ---- Type identity ----

namespace {

// Ties a kind to the name of its type node and to the builder member that holds that node, so one
// loop over the table can turn a kind into a node or a node into a kind.
struct IntrinsicEntry {
    Kind kind;
    const char* name;
    // A pointer to member, not a handle: the table can stay constexpr, and the builder's current
    // handle is read at each lookup.
    QEN::StrongPtr<APINode> QEN::ApiBuilder::*handle;
};

// The names are looked up in the tree, compared with placeholder names and returned by TypeText,
// so their spelling and case matter: "Long" and "String" are capitalised, the others are not.
constexpr IntrinsicEntry kIntrinsics[] = {
    { Kind::Bool, "bool", &QEN::ApiBuilder::mBool },
    { Kind::Byte, "byte", &QEN::ApiBuilder::mByte },
    { Kind::Short, "short", &QEN::ApiBuilder::mShort },
    { Kind::Int, "int", &QEN::ApiBuilder::mInt },
    { Kind::Long, "Long", &QEN::ApiBuilder::mLong },
    { Kind::Float, "float", &QEN::ApiBuilder::mFloat },
    { Kind::Double, "double", &QEN::ApiBuilder::mDouble },
    { Kind::String, "String", &QEN::ApiBuilder::mString },
};

// With a builder present its handle is returned even when it is still empty; the search by name
// serves only the case without a builder.
QEN::StrongPtr<APINode> NamedIntrinsic(const IntrinsicEntry& entry)
{
    if (QEN::gAPI)
        return (*QEN::gAPI).*entry.handle;
    // The tree root is tested first, so without a tree the answer is null and no search is made.
    return APINode::GetTreeRoot() ? APINode::FindExisting(entry.name) : nullptr;
}

// The node itself, for identity tests: the builder's handle is read in place, without a reference of its own.
const APINode* IntrinsicIdentity(const IntrinsicEntry& entry)
{
    if (QEN::gAPI)
        return ((*QEN::gAPI).*entry.handle).Ptr();
    // The reference returned by the search ends with this statement, so the result is for
    // comparing addresses and must not be dereferenced on the strength of this call.
    return APINode::GetTreeRoot() ? APINode::FindExisting(entry.name).Ptr() : nullptr;
}

} // namespace

// Accepts a scalar, String or an array of either, and gives an array the node of its element:
// ArrayInt becomes Int, which finds the "int" node. Pointer, weak and raw-pointer kinds match no
// entry and give null. So does a plain kind whose node does not exist yet, which callers use as
// the test for a standalone value.
QEN::StrongPtr<APINode> VariantDetail::IntrinsicNode(Kind kind)
{
    const Kind element = IsArray(kind) ? ElementOf(kind) : kind;
    for (const IntrinsicEntry& entry : kIntrinsics) {
        if (entry.kind == element)
            return NamedIntrinsic(entry);
    }
    return {};
}

// Finds the kind by comparing node addresses with the table. Strings are left out on purpose:
// callers ask IsStringType for them, which also accepts the localized string type.
Kind VariantDetail::ScalarKindOf(const APINode* type)
{
    // Without this test a null type would equal the first builder handle that is still empty and
    // be reported as that kind.
    if (!type)
        return Kind::None;
    for (const IntrinsicEntry& entry : kIntrinsics) {
        if (entry.kind != Kind::String && IntrinsicIdentity(entry) == type)
            return entry.kind;
    }
    return Kind::None;
}

bool VariantDetail::IsStringType(const APINode* type)
{
    // As in ScalarKindOf, null must not match a handle that is not filled in yet.
    if (!type)
        return false;
    // The node test of the type by identity: a variant is classified on every copy and comparison.
    if (QEN::gAPI)
        return type == QEN::gAPI->mString.Ptr() || type == QEN::gAPI->mLocalizedString.Ptr();
    return IntrinsicNode(Kind::String).Ptr() == type
        || (APINode::GetTreeRoot() && APINode::FindExisting("LocalizedString").Ptr() == type);
}

// Bool counts as an integer here, because the range runs from Bool to Long and so depends on the
// order of the enumerators. A type with integer enumeration values is accepted too, although it is
// no intrinsic.
bool VariantDetail::IsIntegerType(const APINode* type)
{
    const Kind kind = ScalarKindOf(type);
    return (kind >= Kind::Bool && kind <= Kind::Long) || (type && type->Get_IsEnumInt());
}

bool VariantDetail::IsFloatType(const APINode* type)
{
    const Kind kind = ScalarKindOf(type);
    return kind == Kind::Float || kind == Kind::Double;
}

// Reads an unresolved node as an intrinsic kind by its name, but only while the real intrinsic is
// absent. An unresolved "int" gives Int before the int node exists and None afterwards.
Kind VariantDetail::StandaloneKindOf(const APINode* placeholder)
{
    if (!placeholder || !placeholder->Is(Enum_APINodeType::E_unresolved))
        return Kind::None;
    for (const IntrinsicEntry& entry : kIntrinsics) {
        if (placeholder->Name == entry.name && !NamedIntrinsic(entry))
            return entry.kind;
    }
    return Kind::None;
}

// The opposite direction of StandaloneKindOf: a variant that is typed by its kind alone gets the
// node found under its type name, "int" for an Int. A variant with a node, or with no type at all,
// gets null.
QEN::StrongPtr<APINode> VariantDetail::StandalonePlaceholder(const Variant& variant)
{
    if (variant.Type.lock() || !variant.HasLiveType())
        return {};
    return APINode::Func_FindURI(variant.TypeText());
}

// The arithmetic needs the array kinds to follow the order of the plain ones from Bool to String:
// Int lies as far behind Bool as ArrayInt lies behind ArrayBool. A kind added to one run must be
// added at the same place in the other.
Kind VariantDetail::ArrayOf(Kind kind)
{
    if (IsScalar(kind) || kind == Kind::String)
        return Kind(int(kind) - int(Kind::Bool) + int(Kind::ArrayBool));
    return Kind::None;
}

// Undoes ArrayOf. Arrays of pointers, weak pointers and raw pointers have no intrinsic element and
// give None, as does a kind that is no array.
Kind VariantDetail::ElementOf(Kind kind)
{
    if (kind >= Kind::ArrayBool && kind <= Kind::ArrayString)
        return Kind(int(kind) - int(Kind::ArrayBool) + int(Kind::Bool));
    return Kind::None;
}

// Prefers the builder's node and falls back to the class's own type when there is no builder or
// its handle is still empty.
QEN::StrongPtr<APINode> VariantDetail::AbstractNode()
{
    if (QEN::gAPI && QEN::gAPI->mAbstract)
        return QEN::gAPI->mAbstract;
    return Root::NodeOf(QEN::Abstract::sType);
}

QEN::StrongPtr<APINode> VariantDetail::DictionaryNode()
{
    return MapStringVariant::sType.lock();
}

QEN::StrongPtr<APINode> VariantDetail::VariantNode()
{
    return Variant::sType.lock();
}

// Keeps the given level in the client and process launch modes and lowers it to Verbose in the
// others, so the same message is loud in one mode and quiet in another.
Enum_LogLevel VariantModeLevel(Enum_LogLevel clientLevel)
{
    const Enum_SystemLaunchMode mode = SystemInfo::LaunchMode;
    if (mode == Enum_SystemLaunchMode::E_Client || mode == Enum_SystemLaunchMode::E_Process)
        return clientLevel;
    return Enum_LogLevel::E_Verbose;
}

void LogConversion(const String& text)
{
    QEN::LogAt(VariantModeLevel(Enum_LogLevel::E_Error), text);
}

void LogConstruction(const String& text)
{
    QEN::LogAt(VariantModeLevel(Enum_LogLevel::E_Warning), text);
}

// ---- Dispatch ----

Kind Variant::Dispatch() const
{
    using D = VariantDetail;
    // Only identity and flags of the node are asked, and nothing below releases it.
    const APINode* node = Type.PtrIfAlive();
    // Without the array flag the order of the tests decides: a string type wins over the weak,
    // pointer and raw-pointer flags, and the node's scalar kind is asked only when none of these
    // flags is set.
    if ((Flags & kArrayFlag) == 0) {
        if (D::IsStringType(node))
            return Kind::String;
        if (Flags & kWeakFlag)
            return Kind::Weak;
        if (Flags & kPointerFlag)
            return Kind::Pointer;
        if (Flags & kCPointerFlag)
            return Kind::CPointer;
        if (node) {
            // The object model keeps enumeration values as ints typed with their enumeration.
            if (m_kind == Kind::Int && node->Get_IsEnumInt())
                return Kind::Int;
            return D::ScalarKindOf(node);
        }
        // No node and no flag: the value may have been made before its intrinsic node existed. An
        // int set at that time has a null type and still reads as Int; once the node can be found,
        // the kind alone no longer counts.
        if ((D::IsScalar(m_kind) || m_kind == Kind::String) && !D::IntrinsicNode(m_kind))
            return m_kind;
        return Kind::None;
    }
    // For arrays the element type goes before the flags, so a type of int gives ArrayInt even with
    // a pointer flag set. An enumeration with integer values is stored as an array of ints.
    if (node) {
        const Kind scalar = D::ScalarKindOf(node);
        if (scalar != Kind::None)
            return D::ArrayOf(scalar);
        if (D::IsStringType(node))
            return Kind::ArrayString;
        if (node->Get_IsEnumInt())
            return Kind::ArrayInt;
    }
    if (Flags & kWeakFlag)
        return Kind::ArrayWeak;
    if (Flags & kPointerFlag)
        return Kind::ArrayPointer;
    if (Flags & kCPointerFlag)
        return Kind::ArrayCPointer;
    // The array form of the standalone case: the element's node is missing, so the stored kind
    // speaks for itself.
    if (!node && m_kind >= Kind::ArrayBool && m_kind <= Kind::ArrayString && !D::IntrinsicNode(m_kind))
        return m_kind;
    return Kind::None;
}

// Dispatch tells what Type and Flags promise, m_kind tells which union member was built; a value
// may be read only where the two agree. Scalars are the exception, since they share plain bits:
// after Set_Int and SetType with the float node the result is Float. After SetType with the String
// node it is None, because no string was ever constructed there.
Kind Variant::Live() const
{
    const Kind kind = Dispatch();
    if (kind == m_kind || (VariantDetail::IsScalar(kind) && VariantDetail::IsScalar(m_kind)))
        return kind;
    return Kind::None;
}

QEN::StrongPtr<APINode> Variant::LiveType() const
{
    return Type.lock();
}

// True also for a plain value or plain array without a node, as long as its intrinsic node cannot
// be found. Once that node exists, a variant without it counts as untyped.
bool Variant::HasLiveType() const
{
    if (Type)
        return true;
    const bool plain = VariantDetail::IsScalar(m_kind) || m_kind == Kind::String
        || (m_kind >= Kind::ArrayBool && m_kind <= Kind::ArrayString);
    return plain && !VariantDetail::IntrinsicNode(m_kind);
}

// Nodes are compared by address as soon as one side has a live one, so a typed variant never
// equals an untyped one. Kinds are compared only when both sides are standalone.
bool Variant::SameType(const Variant& other) const
{
    const APINode* mine = Type.PtrIfAlive();
    const APINode* theirs = other.Type.PtrIfAlive();
    if (mine || theirs)
        return mine == theirs;
    return HasLiveType() && other.HasLiveType() && m_kind == other.m_kind;
}

// Gives the node's URI, else the intrinsic name of a standalone value. An array is named by its
// element, so ArrayInt and Int both give "int"; "void" stands for having no type.
String Variant::TypeText() const
{
    if (QEN::StrongPtr<APINode> type = Type.lock())
        return type->GetURI();
    if (HasLiveType()) {
        const Kind element = VariantDetail::IsArray(m_kind) ? VariantDetail::ElementOf(m_kind) : m_kind;
        for (const IntrinsicEntry& entry : kIntrinsics) {
            if (entry.kind == element)
                return entry.name;
        }
    }
    return "void";
}

// ---- Storage ----

void Variant::MakeLive(Kind kind)
{
    // A value of the requested kind is kept as it is, contents included. Copy assignment relies on
    // this to reuse storage; a caller that needs an empty value has to clear it.
    if (m_kind == kind)
        return;
    // The members share one storage, so the old one must be destroyed before another is
    // constructed over it. This also sets m_kind to None and resets m_block and m_release, so
    // callers set the block and its release function after MakeLive.
    ReleaseValue();
    m_kind = kind;
    switch (kind) {
    case Kind::String:
        ::new (&m_value.ValueString) String();
        break;
    case Kind::Pointer:
        ::new (&m_value.ValuePointer) QEN::StrongPtr<QEN::Abstract>();
        break;
    case Kind::Weak:
        ::new (&m_value.ValueWeak) QEN::WeakPtr<QEN::Abstract>();
        break;
    case Kind::ArrayBool:
        ::new (&m_value.ValueArrayBool) QEN::Array<bool>();
        break;
    case Kind::ArrayByte:
        ::new (&m_value.ValueArrayByte) QEN::Array<uint8_t>();
        break;
    case Kind::ArrayShort:
        ::new (&m_value.ValueArrayShort) QEN::Array<int16_t>();
        break;
    case Kind::ArrayInt:
        ::new (&m_value.ValueArrayInt) QEN::Array<int32_t>();
        break;
    case Kind::ArrayLong:
        ::new (&m_value.ValueArrayLong) QEN::Array<int64_t>();
        break;
    case Kind::ArrayFloat:
        ::new (&m_value.ValueArrayFloat) QEN::Array<float>();
        break;
    case Kind::ArrayDouble:
        ::new (&m_value.ValueArrayDouble) QEN::Array<double>();
        break;
    case Kind::ArrayString:
        ::new (&m_value.ValueArrayString) QEN::Array<String>();
        break;
    case Kind::ArrayPointer:
        ::new (&m_value.ValueArrayPointer) QEN::Array<QEN::StrongPtr<QEN::Abstract>>();
        break;
    case Kind::ArrayWeak:
        ::new (&m_value.ValueArrayWeak) QEN::Array<QEN::WeakPtr<QEN::Abstract>>();
        break;
    case Kind::ArrayCPointer:
        ::new (&m_value.ValueArrayCPointer) QEN::Array<void*>();
        break;
    default:
        // Scalars and the single raw pointer need no constructor; they start as zero or null.
        m_value.bits = 0;
        break;
    }
}

// Destroys the member that m_kind names and leaves the storage empty, so a second call does
// nothing. Type and Flags stay, which lets MakeLive use it under a type that has been set already.
void Variant::ReleaseValue()
{
    using StrongArray = QEN::Array<QEN::StrongPtr<QEN::Abstract>>;
    using WeakArray = QEN::Array<QEN::WeakPtr<QEN::Abstract>>;
    switch (m_kind) {
    case Kind::String:
        m_value.ValueString.~String();
        break;
    case Kind::Pointer:
        m_value.ValuePointer.~StrongPtr();
        break;
    case Kind::Weak:
        m_value.ValueWeak.~WeakPtr();
        break;
    case Kind::CPointer:
        // Needs m_block and m_release to know how the block goes, which is why both are reset only
        // after the switch.
        VariantDetail::ReleaseBlock(*this, m_value.ValueCPointer);
        break;
    case Kind::ArrayBool:
        m_value.ValueArrayBool.~Array();
        break;
    case Kind::ArrayByte:
        m_value.ValueArrayByte.~Array();
        break;
    case Kind::ArrayShort:
        m_value.ValueArrayShort.~Array();
        break;
    case Kind::ArrayInt:
        m_value.ValueArrayInt.~Array();
        break;
    case Kind::ArrayLong:
        m_value.ValueArrayLong.~Array();
        break;
    case Kind::ArrayFloat:
        m_value.ValueArrayFloat.~Array();
        break;
    case Kind::ArrayDouble:
        m_value.ValueArrayDouble.~Array();
        break;
    case Kind::ArrayString:
        m_value.ValueArrayString.~Array();
        break;
    case Kind::ArrayPointer:
        m_value.ValueArrayPointer.~StrongArray();
        break;
    case Kind::ArrayWeak:
        m_value.ValueArrayWeak.~WeakArray();
        break;
    case Kind::ArrayCPointer:
        // The array holds bare addresses and its destructor frees none of what they point to, so
        // the blocks are released one by one before it.
        for (void* block : m_value.ValueArrayCPointer)
            VariantDetail::ReleaseBlock(*this, block);
        m_value.ValueArrayCPointer.~Array();
        break;
    default:
        break;
    }
    // From here the kind matches the empty storage again; a stale kind would make the next release
    // destroy the member a second time.
    m_kind = Kind::None;
    m_block = Block::Untyped;
    m_release = nullptr;
    m_value.bits = 0;
}

// Empties the variant completely: value, type and flags. TypeURI is left alone, so the assignments
// clear it themselves.
void Variant::Release()
{
    // An array flag with no value and no kind to be found for the type is reported. This has to
    // come first, because Dispatch and TypeText read the Type and Flags that are dropped below.
    if (m_kind == Kind::None && (Flags & kArrayFlag) && Dispatch() == Kind::None)
        QEN::LogError("Could not destroy variant array of type: " + TypeText());
    ReleaseValue();
    Type.reset();
    Flags = 0;
}

// Copies the value only; the caller sets Type and Flags. The target must hold either nothing or a
// value of the same kind where that value may be overwritten in place. Blocks behind raw pointers
// are copied through CopyBlock, while object pointers are copied as pointers and keep naming the
// same object.
void Variant::CopyValueFrom(const Variant& other)
{
    m_block = other.m_block;
    m_release = other.m_release;
    switch (other.m_kind) {
    // Nothing is built here and nothing is released either, so a target that still had a value
    // would keep it; operator= releases first when the kinds differ.
    case Kind::None:
        if ((other.Flags & kArrayFlag) && other.Dispatch() == Kind::None)
            QEN::LogError("Could not copy variant array of type: " + other.TypeText());
        break;
    case Kind::String:
        MakeLive(Kind::String);
        m_value.ValueString = other.m_value.ValueString;
        break;
    case Kind::Pointer:
        MakeLive(Kind::Pointer);
        m_value.ValuePointer = other.m_value.ValuePointer;
        break;
    case Kind::Weak:
        MakeLive(Kind::Weak);
        m_value.ValueWeak = other.m_value.ValueWeak;
        break;
    case Kind::CPointer:
        // The kind is set without MakeLive, so no old block is released here: the target must not
        // own one. The null keeps the storage valid while the copy is being made.
        m_kind = Kind::CPointer;
        m_value.ValueCPointer = nullptr;
        // Null has to be caught here, since CopyBlock reads through its source for dictionaries
        // and variants.
        if (other.m_value.ValueCPointer)
            m_value.ValueCPointer = VariantDetail::CopyBlock(other, other.m_value.ValueCPointer);
        break;
    case Kind::ArrayCPointer: {
        MakeLive(Kind::ArrayCPointer);
        // Decided once for the whole array, so an array whose blocks cannot be copied gives one
        // error and an empty array, not one error for each element.
        const bool copyable = other.m_block == Block::Dictionary || other.m_block == Block::Variant
            || (other.m_block == Block::Structure && other.Type.lock());
        if (!copyable) {
            QEN::LogError("Could not copy variant array without type.");
            break;
        }
        // Null elements are kept as null, so the other elements keep their indexes.
        for (void* block : other.m_value.ValueArrayCPointer)
            m_value.ValueArrayCPointer.push_back(block ? VariantDetail::CopyBlock(other, block) : nullptr);
        break;
    }
    case Kind::ArrayBool:
        MakeLive(other.m_kind);
        m_value.ValueArrayBool = other.m_value.ValueArrayBool;
        break;
    case Kind::ArrayByte:
        MakeLive(other.m_kind);
        m_value.ValueArrayByte = other.m_value.ValueArrayByte;
        break;
    case Kind::ArrayShort:
        MakeLive(other.m_kind);
        m_value.ValueArrayShort = other.m_value.ValueArrayShort;
        break;
    case Kind::ArrayInt:
        MakeLive(other.m_kind);
        m_value.ValueArrayInt = other.m_value.ValueArrayInt;
        break;
    case Kind::ArrayLong:
        MakeLive(other.m_kind);
        m_value.ValueArrayLong = other.m_value.ValueArrayLong;
        break;
    case Kind::ArrayFloat:
        MakeLive(other.m_kind);
        m_value.ValueArrayFloat = other.m_value.ValueArrayFloat;
        break;
    case Kind::ArrayDouble:
        MakeLive(other.m_kind);
        m_value.ValueArrayDouble = other.m_value.ValueArrayDouble;
        break;
    case Kind::ArrayString:
        MakeLive(other.m_kind);
        m_value.ValueArrayString = other.m_value.ValueArrayString;
        break;
    case Kind::ArrayPointer:
        MakeLive(other.m_kind);
        m_value.ValueArrayPointer = other.m_value.ValueArrayPointer;
        break;
    case Kind::ArrayWeak:
        MakeLive(other.m_kind);
        m_value.ValueArrayWeak = other.m_value.ValueArrayWeak;
        break;
    default:
        // Every scalar: the storage's bits as they are.
        m_kind = other.m_kind;
        // Copying the full width, not the typed member, also carries over bytes that a write
        // through a wider member left there.
        m_value.bits = other.m_value.bits;
        break;
    }
    // Set again because MakeLive resets both when it changes the kind. Without this a copied
    // dictionary array would count as untyped and its blocks would not be freed.
    m_block = other.m_block;
    m_release = other.m_release;
}

namespace {

// The blocks being copied one inside the other on this thread. A copy is the only way a value grows deeper (a
// dictionary set into another, a variant referring to one), so cutting it bounds every nested value, and with it
// the copies, releases and comparisons that walk one.
thread_local int32_t t_nestedCopies = 0;
// Remembers that the error was logged, so a value that is cut in a hundred places still gives one
// message.
thread_local bool t_cutReported = false;

// Counts one level for as long as it lives, so the count also falls back when a copy ends early by
// a return or an exception.
struct NestedCopy {
    NestedCopy() { ++t_nestedCopies; }
    ~NestedCopy()
    {
        // Zero means that the outermost copy on this thread has ended; the next one may report
        // again.
        if (--t_nestedCopies == 0)
            t_cutReported = false;
    }
    // A copied guard would lower the count twice for one increment.
    NestedCopy(const NestedCopy&) = delete;
    NestedCopy& operator=(const NestedCopy&) = delete;
    // A dictionary or variant copied this deep is copied empty, with one Error for the outermost copy.
    bool Cut() const
    {
        // The guard has already counted its own block: level kMaxNesting is still copied in full,
        // and the level after it is the first to be cut.
        if (t_nestedCopies <= VariantDetail::kMaxNesting)
            return false;
        if (!t_cutReported) {
            t_cutReported = true;
            QEN::LogError("A value nested deeper than " + std::to_string(VariantDetail::kMaxNesting)
                + " levels is copied without what lies below that level.");
        }
        return true;
    }
};

} // namespace

// Makes a new block of the sort that owner.m_block names and hands it out as a raw pointer that
// the receiving variant must own. Copying a variant block leads through CopyValueFrom back to this
// function, which is how the nesting count grows. The source must not be null.
void* VariantDetail::CopyBlock(const Variant& owner, const void* source)
{
    // Has to stand before the switch and live to the end of the function, so that the copies made
    // inside it see this level counted.
    const NestedCopy nested;
    const bool cut = nested.Cut();
    switch (owner.m_block) {
    case Variant::Block::Dictionary:
        // A cut still gives a real, empty object, so the block keeps its sort and can be read and
        // released like any other.
        if (cut)
            return std::make_unique<MapStringVariant>().release();
        return std::make_unique<MapStringVariant>(*static_cast<const MapStringVariant*>(source)).release();
    case Variant::Block::Variant:
        if (cut)
            return std::make_unique<Variant>().release();
        return std::make_unique<Variant>(*static_cast<const Variant*>(source)).release();
    case Variant::Block::Structure:
        // A structure's own members are flat; a variant among them is cut at its own copy.
        if (QEN::StrongPtr<APINode> type = owner.Type.lock())
            return type->CopyStructure(source);
        break;
    // A borrowed address is shared, not copied. That is sound only because ReleaseBlock frees
    // nothing for this sort.
    case Variant::Block::Borrowed:
        return const_cast<void*>(source);
    default:
        break;
    }
    // Reached by untyped blocks and by structures whose type node is gone or unset. Copying an
    // untyped address therefore gives null, not the same address.
    QEN::LogError("Could not copy variant without type.");
    return nullptr;
}

// Frees one block in the way its sort was made. Borrowed blocks fall to the default like untyped
// ones and are left alone.
void VariantDetail::ReleaseBlock(const Variant& owner, void* block)
{
    if (!block)
        return;
    switch (owner.m_block) {
    case Variant::Block::Dictionary:
        // The temporary pointer takes the block and deletes it at the end of this statement, so
        // the block must have been created with new.
        std::unique_ptr<MapStringVariant>(static_cast<MapStringVariant*>(block));
        break;
    case Variant::Block::Variant:
        std::unique_ptr<Variant>(static_cast<Variant*>(block));
        break;
    case Variant::Block::Structure:
        // User structures stay owned by their type node; native ones go back through their type.
        if (owner.m_release)
            owner.m_release(block);
        break;
    default:
        // Nothing says how an untyped block was made, so it is left to whoever made it.
        break;
    }
}

// Picks the sort of block from the type, and with it who frees the memory. Flags must be set
// before the call, because the array flag chooses between one pointer and an array. For an array
// the block argument is not stored and the caller fills in the elements afterwards.
void Variant::AdoptBlock(void* block, const QEN::StrongPtr<APINode>& type)
{
    // Comes before the choice below, as a change of kind resets m_block and m_release.
    MakeLive((Flags & kArrayFlag) ? Kind::ArrayCPointer : Kind::CPointer);
    if (!(Flags & kArrayFlag))
        m_value.ValueCPointer = block;
    // The test for a type is needed because the dictionary and variant nodes can be null
    // themselves, and null equal to null would make an untyped block be deleted as a dictionary.
    if (type && type == VariantDetail::DictionaryNode()) {
        m_block = Block::Dictionary;
    } else if (type && type == VariantDetail::VariantNode()) {
        m_block = Block::Variant;
    } else if (type && type->Get_IsStructure()) {
        m_block = Block::Structure;
        // Kept in the variant, so the block can still be released after its type node has gone.
        m_release = type->Get_ReleaseFunction();
    } else {
        m_block = Block::Untyped;
    }
}

// ---- Construction ----

Variant::Variant() = default;

Variant::Variant(const String& value)
{
    Set_String(value);
}

// Takes string literals, which would otherwise choose the bool constructor, since a pointer
// converts to bool before it converts to String. Null becomes the empty string.
Variant::Variant(const char* value)
    : Variant(String(value ? value : ""))
{
}

Variant::Variant(bool value)
{
    Set_Bool(value);
}

Variant::Variant(uint8_t value)
{
    Set_Byte(value);
}

Variant::Variant(int16_t value)
{
    Set_Short(value);
}

Variant::Variant(int32_t value)
{
    Set_Int(value);
}

Variant::Variant(int64_t value)
{
    Set_Long(value);
}

Variant::Variant(float value)
{
    Set_Float(value);
}

Variant::Variant(double value)
{
    Set_Double(value);
}

Variant::Variant(const QEN::StrongPtr<QEN::Abstract>& object)
{
    Set_Pointer(object);
}

// No type is given, so the address is held as untyped: releasing the variant does not free it, and
// a copy of the variant holds null after an error.
Variant::Variant(void* pointer)
{
    // AdoptBlock reads Flags for the array bit, so they are set first.
    Flags = kCPointerFlag;
    AdoptBlock(pointer, nullptr);
}

// Makes a variant that carries only a type: the marker's number picks the child of the VariantType
// node, so the children must be in the order of the enumerators. Without that node the variant
// stays empty.
Variant::Variant(Enum_VariantType marker)
{
    QEN::StrongPtr<APINode> markers = VariantTypeNode ? VariantTypeNode : APINode::FindExisting("Root.VariantType");
    if (markers)
        Type = markers->Children.at(int32_t(marker));
}

Variant::Variant(const String& text, const QEN::StrongPtr<APINode>& type, int32_t flags)
{
    ConstructFromText(text, type, flags);
}

// Keeps the type it is given, also for a null object, where Set_Pointer would take the type of the
// object itself.
Variant::Variant(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type)
{
    Flags = kPointerFlag;
    Type = type;
    MakeLive(Kind::Pointer);
    m_value.ValuePointer = object;
}

namespace {

// Maps an element type to its array kind. The general form is only declared, so an array of an
// unsupported type fails to compile.
template <class T> struct ArrayKind;
template <> struct ArrayKind<bool> {
    static constexpr Kind kind = Kind::ArrayBool;
};
template <> struct ArrayKind<uint8_t> {
    static constexpr Kind kind = Kind::ArrayByte;
};
template <> struct ArrayKind<int16_t> {
    static constexpr Kind kind = Kind::ArrayShort;
};
template <> struct ArrayKind<int32_t> {
    static constexpr Kind kind = Kind::ArrayInt;
};
template <> struct ArrayKind<int64_t> {
    static constexpr Kind kind = Kind::ArrayLong;
};
template <> struct ArrayKind<float> {
    static constexpr Kind kind = Kind::ArrayFloat;
};
template <> struct ArrayKind<double> {
    static constexpr Kind kind = Kind::ArrayDouble;
};
template <> struct ArrayKind<String> {
    static constexpr Kind kind = Kind::ArrayString;
};
template <> struct ArrayKind<QEN::StrongPtr<QEN::Abstract>> {
    static constexpr Kind kind = Kind::ArrayPointer;
};
template <> struct ArrayKind<QEN::WeakPtr<QEN::Abstract>> {
    static constexpr Kind kind = Kind::ArrayWeak;
};
template <> struct ArrayKind<void*> {
    static constexpr Kind kind = Kind::ArrayCPointer;
};

} // namespace

// Returns the array for writing and turns the variant into that array if it is something else: on
// a String variant, asking for int32_t destroys the string and gives an empty array. Type and
// Flags do not follow; the caller sets them.
template <class T> QEN::Array<T>& Variant::ValueArray()
{
    MakeLive(ArrayKind<T>::kind);
    // The choice must be made at compile time, because each branch returns a reference to a
    // different type. Weak pointers are what is left for the last branch.
    if constexpr (std::is_same_v<T, bool>)
        return m_value.ValueArrayBool;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return m_value.ValueArrayByte;
    else if constexpr (std::is_same_v<T, int16_t>)
        return m_value.ValueArrayShort;
    else if constexpr (std::is_same_v<T, int32_t>)
        return m_value.ValueArrayInt;
    else if constexpr (std::is_same_v<T, int64_t>)
        return m_value.ValueArrayLong;
    else if constexpr (std::is_same_v<T, float>)
        return m_value.ValueArrayFloat;
    else if constexpr (std::is_same_v<T, double>)
        return m_value.ValueArrayDouble;
    else if constexpr (std::is_same_v<T, String>)
        return m_value.ValueArrayString;
    else if constexpr (std::is_same_v<T, QEN::StrongPtr<QEN::Abstract>>)
        return m_value.ValueArrayPointer;
    else if constexpr (std::is_same_v<T, void*>)
        return m_value.ValueArrayCPointer;
    else
        return m_value.ValueArrayWeak;
}

// The reading form: another kind gives an empty array and the variant is not changed.
template <class T> QEN::Array<T> Variant::ValueArrayCopy() const
{
    if (m_kind != ArrayKind<T>::kind)
        return {};
    // Casting const away changes nothing here, because the kind already matches and MakeLive
    // returns at once.
    return const_cast<Variant*>(this)->ValueArray<T>();
}

// The template bodies are in this source file, so other files can link only to the element types
// listed here. Raw pointers have the reference form but no copy form, as a copied list would name
// blocks that the variant still owns.
template QEN::Array<bool>& Variant::ValueArray<bool>();
template QEN::Array<uint8_t>& Variant::ValueArray<uint8_t>();
template QEN::Array<int16_t>& Variant::ValueArray<int16_t>();
template QEN::Array<int32_t>& Variant::ValueArray<int32_t>();
template QEN::Array<int64_t>& Variant::ValueArray<int64_t>();
template QEN::Array<float>& Variant::ValueArray<float>();
template QEN::Array<double>& Variant::ValueArray<double>();
template QEN::Array<String>& Variant::ValueArray<String>();
template QEN::Array<QEN::StrongPtr<QEN::Abstract>>& Variant::ValueArray<QEN::StrongPtr<QEN::Abstract>>();
template QEN::Array<QEN::WeakPtr<QEN::Abstract>>& Variant::ValueArray<QEN::WeakPtr<QEN::Abstract>>();
template QEN::Array<void*>& Variant::ValueArray<void*>();
template QEN::Array<bool> Variant::ValueArrayCopy<bool>() const;
template QEN::Array<uint8_t> Variant::ValueArrayCopy<uint8_t>() const;
template QEN::Array<int16_t> Variant::ValueArrayCopy<int16_t>() const;
template QEN::Array<int32_t> Variant::ValueArrayCopy<int32_t>() const;
template QEN::Array<int64_t> Variant::ValueArrayCopy<int64_t>() const;
template QEN::Array<float> Variant::ValueArrayCopy<float>() const;
template QEN::Array<double> Variant::ValueArrayCopy<double>() const;
template QEN::Array<String> Variant::ValueArrayCopy<String>() const;
template QEN::Array<QEN::StrongPtr<QEN::Abstract>> Variant::ValueArrayCopy<QEN::StrongPtr<QEN::Abstract>>() const;
template QEN::Array<QEN::WeakPtr<QEN::Abstract>> Variant::ValueArrayCopy<QEN::WeakPtr<QEN::Abstract>>() const;

namespace {

// Shared by the array constructors, on a variant that is still empty. The node is found through
// the element, so ArrayFloat takes the "float" node; it stays null while the intrinsics do not
// exist.
template <class T> void MakeArray(Variant& variant, const QEN::Array<T>& values, int32_t flags)
{
    variant.Flags = flags;
    // Object arrays have no intrinsic element type; their constructor sets the type after this
    // call.
    if constexpr (!std::is_same_v<T, QEN::StrongPtr<QEN::Abstract>>)
        variant.Type = VariantDetail::IntrinsicNode(ArrayKind<T>::kind);
    variant.ValueArray<T>() = values;
}

} // namespace

Variant::Variant(const QEN::Array<bool>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<uint8_t>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<int16_t>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<int32_t>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<int64_t>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<float>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<double>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<String>& values)
{
    MakeArray(*this, values, kArrayFlag);
}

Variant::Variant(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& values)
    : Variant(values, VariantDetail::AbstractNode())
{
}

// Without a type the blocks are neither freed with the variant nor copied: a copy logs an error
// and holds an empty array.
Variant::Variant(const QEN::Array<void*>& pointers)
    : Variant(pointers, nullptr)
{
}

Variant::Variant(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& values, const QEN::StrongPtr<APINode>& type)
{
    MakeArray(*this, values, kArrayFlag | kPointerFlag);
    Type = type;
}

// The type decides about ownership. With the dictionary or variant node the block will be deleted,
// so it must come from new and must not be freed by the caller; a structure goes back through its
// release function if it has one. With another type the caller keeps the block.
Variant::Variant(void* pointer, const QEN::StrongPtr<APINode>& type)
{
    Flags = kCPointerFlag;
    Type = type;
    AdoptBlock(pointer, type);
}

Variant::Variant(const QEN::Array<void*>& pointers, const QEN::StrongPtr<APINode>& type)
{
    Flags = kCPointerFlag | kArrayFlag;
    Type = type;
    // Builds the empty array and chooses the sort of block; the addresses are put in afterwards.
    // They are taken over as they are, under the same ownership rule as a single pointer.
    AdoptBlock(nullptr, type);
    m_value.ValueArrayCPointer = pointers;
}

Variant::Variant(const MapStringVariant& dictionary)
{
    Set_Dictionary(dictionary);
}

Variant::Variant(const QEN::Array<MapStringVariant>& dictionaries)
{
    Flags = kCPointerFlag | kArrayFlag;
    Type = VariantDetail::DictionaryNode();
    MakeLive(Kind::ArrayCPointer);
    // Set after MakeLive, which resets it. It marks the elements for deletion as dictionaries,
    // matching how they are created in the loop.
    m_block = Block::Dictionary;
    for (const MapStringVariant& dictionary : dictionaries)
        m_value.ValueArrayCPointer.push_back(std::make_unique<MapStringVariant>(dictionary).release());
}

Variant::Variant(const Variant& other)
    : Type(other.Type)
    , Flags(other.Flags)
{
    CopyValueFrom(other);
}

// Has two ways: plain values are overwritten in place, while values that may own the source go
// through a full copy first. Both end with the source's type, flags and value.
Variant& Variant::operator=(const Variant& other)
{
    if (this == &other)
        return *this;
    // A plain value owns nothing the source could live in: it is overwritten in place, and a value of the same kind
    // keeps its storage (the drawing code copies small arrays into the shader maps for every object).
    const bool plain = (VariantDetail::IsScalar(m_kind) || m_kind == Kind::String || m_kind == Kind::Weak
        || (m_kind >= Kind::ArrayBool && m_kind <= Kind::ArrayString) || m_kind == Kind::ArrayWeak
        || (m_kind == Kind::None && !(Flags & kArrayFlag)));
    if (plain) {
        // With equal kinds the old member stays and is assigned to, so a string or array can reuse
        // its memory. With different kinds it must go first, as copying an empty source would not
        // remove it.
        if (m_kind != other.m_kind)
            ReleaseValue();
        // Get_Type falls back to this name when the node is gone; an old one would bring back the
        // type of the previous value.
        TypeURI.clear();
        // Type is assigned only when it differs, which saves that work when values of one type are
        // copied again and again.
        if (Type.Block() != other.Type.Block())
            Type = other.Type;
        Flags = other.Flags;
        CopyValueFrom(other);
        return *this;
    }
    // The source may live inside this variant's value (a dictionary entry, a referenced variant).
    const Variant source(other);
    // This may destroy other, for example when a variant is assigned an entry of the dictionary it
    // holds. From here on only the local copy may be read.
    Release();
    TypeURI.clear();
    Type = source.Type;
    Flags = source.Flags;
    CopyValueFrom(source);
    return *this;
}

// Type and Flags leave the source first, then TakeValueFrom takes the value, so the source ends as
// an empty variant that may be used again.
Variant::Variant(Variant&& other) noexcept
    : Type(std::move(other.Type))
    , Flags(std::exchange(other.Flags, 0))
{
    TakeValueFrom(other);
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this == &other)
        return *this;
    // The value is moved out before the release for the same reason as in the copy assignment:
    // other may sit inside a block that Release frees.
    Variant source(std::move(other));
    Release();
    TypeURI.clear();
    Type = std::move(source.Type);
    Flags = std::exchange(source.Flags, 0);
    TakeValueFrom(source);
    return *this;
}

// Moves the live member over; the source is left holding nothing, so its release frees nothing twice.
void Variant::TakeValueFrom(Variant& other)
{
    switch (other.m_kind) {
    case Kind::String:
        MakeLive(Kind::String);
        m_value.ValueString = std::move(other.m_value.ValueString);
        break;
    case Kind::Pointer:
        MakeLive(Kind::Pointer);
        m_value.ValuePointer = std::move(other.m_value.ValuePointer);
        break;
    case Kind::Weak:
        MakeLive(Kind::Weak);
        m_value.ValueWeak = std::move(other.m_value.ValueWeak);
        break;
    case Kind::ArrayBool:
        // ValueArray makes the matching member live here and the move fills it; the emptied source
        // member is destroyed at the end of the function.
        ValueArray<bool>() = std::move(other.m_value.ValueArrayBool);
        break;
    case Kind::ArrayByte:
        ValueArray<uint8_t>() = std::move(other.m_value.ValueArrayByte);
        break;
    case Kind::ArrayShort:
        ValueArray<int16_t>() = std::move(other.m_value.ValueArrayShort);
        break;
    case Kind::ArrayInt:
        ValueArray<int32_t>() = std::move(other.m_value.ValueArrayInt);
        break;
    case Kind::ArrayLong:
        ValueArray<int64_t>() = std::move(other.m_value.ValueArrayLong);
        break;
    case Kind::ArrayFloat:
        ValueArray<float>() = std::move(other.m_value.ValueArrayFloat);
        break;
    case Kind::ArrayDouble:
        ValueArray<double>() = std::move(other.m_value.ValueArrayDouble);
        break;
    case Kind::ArrayString:
        ValueArray<String>() = std::move(other.m_value.ValueArrayString);
        break;
    case Kind::ArrayPointer:
        ValueArray<QEN::StrongPtr<QEN::Abstract>>() = std::move(other.m_value.ValueArrayPointer);
        break;
    case Kind::ArrayWeak:
        ValueArray<QEN::WeakPtr<QEN::Abstract>>() = std::move(other.m_value.ValueArrayWeak);
        break;
    case Kind::ArrayCPointer:
        MakeLive(Kind::ArrayCPointer);
        m_value.ValueArrayCPointer = std::move(other.m_value.ValueArrayCPointer);
        // The source still has its block sort, and ReleaseValue below would free each block left
        // in its array. Clearing makes sure that no address stays in both variants.
        other.m_value.ValueArrayCPointer.clear();
        break;
    default:
        // Scalars and the raw pointer: the bits, and the source forgets the block.
        m_kind = other.m_kind;
        m_value.bits = other.m_value.bits;
        // With its kind at None the source no longer owns the block, and its release below has
        // nothing to free.
        other.m_kind = Kind::None;
        other.m_value.bits = 0;
        break;
    }
    // Must stand after the switch, where MakeLive resets both fields here, and before
    // ReleaseValue, which resets them in the source.
    m_block = other.m_block;
    m_release = other.m_release;
    other.ReleaseValue();
    other.Type.reset();
}

Variant::~Variant()
{
    Release();
}

// Drops the value and the flags but keeps Type, unlike Release, and does not log the error about
// arrays of unknown type.
void Variant::Reset()
{
    ReleaseValue();
    Flags = 0;
}

// ---- Type ----

QEN::StrongPtr<APINode> Variant::Get_Type() const
{
    // If the node has died or was not there, the remembered URI is looked up again and the result
    // is kept, so a type that was rebuilt under the same URI is found.
    if (!Type.lock() && !TypeURI.empty())
        Type = APINode::Func_FindURI(TypeURI);
    return Type.lock();
}

void Variant::Set_Type(const QEN::WeakPtr<APINode>& type)
{
    Type = type;
    QEN::StrongPtr<APINode> node = Type.lock();
    // Kept for Get_Type. A null or dead type clears the name, so that an earlier type is not
    // looked up later.
    TypeURI = node ? node->GetURI() : String();
}

// Changes only how the value is described; the stored member stays. If the two do not fit, Live
// gives None and the value counts as unreadable.
void Variant::SetType(const QEN::StrongPtr<APINode>& type, uint32_t flags)
{
    Set_Type(type);
    Flags = int32_t(flags);
}

// ---- Typed setters ----

#define QEN_VARIANT_SCALAR_SETTER(Name, CType, KindName, Member)                                                       \
    void Variant::Set_##Name(CType value)                                                                              \
    {                                                                                                                  \
        Release();                                                                                                     \
        Type = VariantDetail::IntrinsicNode(Kind::KindName);                                                           \
        m_kind = Kind::KindName;                                                                                       \
        m_value.Member = value;                                                                                        \
    }

// Release clears the flags and sets the whole storage to zero, so after a narrow write such as a
// byte the remaining bits are zero and no part of the old value shows in a wider read. The kind
// can be set directly because a scalar needs no constructor.
QEN_VARIANT_SCALAR_SETTER(Bool, bool, Bool, ValueBool)
QEN_VARIANT_SCALAR_SETTER(Byte, uint8_t, Byte, ValueByte)
QEN_VARIANT_SCALAR_SETTER(Short, int16_t, Short, ValueShort)
QEN_VARIANT_SCALAR_SETTER(Int, int32_t, Int, ValueInt)
QEN_VARIANT_SCALAR_SETTER(Long, int64_t, Long, ValueLong)
QEN_VARIANT_SCALAR_SETTER(Float, float, Float, ValueFloat)
QEN_VARIANT_SCALAR_SETTER(Double, double, Double, ValueDouble)

#undef QEN_VARIANT_SCALAR_SETTER

void Variant::Set_String(const String& value)
{
    // The argument may refer to this variant's own string, which Release destroys, so it is copied
    // first.
    String copy = value;
    Release();
    Type = VariantDetail::IntrinsicNode(Kind::String);
    MakeLive(Kind::String);
    m_value.ValueString = std::move(copy);
}

void Variant::Set_Pointer(const QEN::StrongPtr<QEN::Abstract>& object)
{
    // Holds the object through Release: the variant may have the last reference to it, or the
    // argument may be the variant's own pointer.
    QEN::StrongPtr<QEN::Abstract> held = object;
    Release();
    Flags = kPointerFlag;
    // The type is that of the object as it really is, not of the pointer it came through; a null
    // object is typed as the abstract base.
    Type = held ? Root::NodeOf(held->GetType(false)) : VariantDetail::AbstractNode();
    MakeLive(Kind::Pointer);
    m_value.ValuePointer = std::move(held);
}

void Variant::Set_Weak(const QEN::WeakPtr<QEN::Abstract>& object)
{
    QEN::WeakPtr<QEN::Abstract> held = object;
    Release();
    Flags = kWeakFlag;
    // The strong reference keeps the object alive while its type is read. An object that is
    // already gone gives the abstract type, as null does in Set_Pointer.
    QEN::StrongPtr<QEN::Abstract> alive = held.lock();
    Type = alive ? Root::NodeOf(alive->GetType(false)) : VariantDetail::AbstractNode();
    MakeLive(Kind::Weak);
    m_value.ValueWeak = std::move(held);
}

void Variant::Set_Dictionary(const MapStringVariant& dictionary)
{
    // Copied before the release, because the dictionary may be this variant's own or lie inside
    // it.
    std::unique_ptr<MapStringVariant> copy = std::make_unique<MapStringVariant>(dictionary);
    Release();
    Flags = kCPointerFlag;
    Type = VariantDetail::DictionaryNode();
    MakeLive(Kind::CPointer);
    // Must follow MakeLive, which resets it; without it the dictionary would neither be freed nor
    // copied.
    m_block = Block::Dictionary;
    m_value.ValueCPointer = copy.release();
}

// ---- Value members ----

bool Variant::Get_ValueBool() const
{
    // Like the other scalar members below, this looks at the stored kind and not at Type, and
    // gives false or zero when no scalar is held.
    return VariantDetail::IsScalar(m_kind) && m_value.ValueBool;
}

uint8_t Variant::Get_ValueByte() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueByte : 0;
}

int16_t Variant::Get_ValueShort() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueShort : 0;
}

// Reads the shared bits without converting them: after Set_Float(1.0f) the result is 1065353216,
// the bit pattern of that float, not 1.
int32_t Variant::Get_ValueInt() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueInt : 0;
}

int64_t Variant::Get_ValueLong() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueLong : 0;
}

float Variant::Get_ValueFloat() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueFloat : 0.0f;
}

double Variant::Get_ValueDouble() const
{
    return VariantDetail::IsScalar(m_kind) ? m_value.ValueDouble : 0.0;
}

// Gives the text only when a string is stored; numbers are not turned into text here but give an
// empty string.
String Variant::Get_ValueString() const
{
    return m_kind == Kind::String ? m_value.ValueString : String();
}

// Needs a strong pointer: a variant that holds a weak one gives null here, even while the object
// lives.
QEN::StrongPtr<QEN::Abstract> Variant::Get_ValuePointer() const
{
    return m_kind == Kind::Pointer ? m_value.ValuePointer : nullptr;
}

QEN::WeakPtr<QEN::Abstract> Variant::Get_ValueWeak() const
{
    return m_kind == Kind::Weak ? m_value.ValueWeak : QEN::WeakPtr<QEN::Abstract>();
}

// A scalar member written over another live member replaces it; the scalars share one storage.
#define QEN_VARIANT_VALUE_SETTER(Name, CType, KindName)                                                                \
    void Variant::Set_Value##Name(CType value)                                                                         \
    {                                                                                                                  \
        if (!VariantDetail::IsScalar(m_kind))                                                                          \
            MakeLive(Kind::KindName);                                                                                  \
        m_value.Value##Name = value;                                                                                   \
    }

// Type and Flags stay, and so does the kind if a scalar is held already. Only the bytes of the
// named member change: on a little-endian machine, writing the byte 1 into an int of 256 gives
// 257.
QEN_VARIANT_VALUE_SETTER(Bool, bool, Bool)
QEN_VARIANT_VALUE_SETTER(Byte, uint8_t, Byte)
QEN_VARIANT_VALUE_SETTER(Short, int16_t, Short)
QEN_VARIANT_VALUE_SETTER(Int, int32_t, Int)
QEN_VARIANT_VALUE_SETTER(Long, int64_t, Long)
QEN_VARIANT_VALUE_SETTER(Float, float, Float)
QEN_VARIANT_VALUE_SETTER(Double, double, Double)

#undef QEN_VARIANT_VALUE_SETTER

void Variant::Set_ValueString(const String& value)
{
    // Copied first, as the argument may lie in a value that MakeLive destroys, such as an entry of
    // a dictionary held here.
    String copy = value;
    MakeLive(Kind::String);
    m_value.ValueString = std::move(copy);
}

void Variant::Set_ValuePointer(const QEN::StrongPtr<QEN::Abstract>& value)
{
    // Keeps the new object alive while MakeLive drops the old value, which may hold the only other
    // reference to it.
    QEN::StrongPtr<QEN::Abstract> copy = value;
    MakeLive(Kind::Pointer);
    m_value.ValuePointer = std::move(copy);
}

void Variant::Set_ValueWeak(const QEN::WeakPtr<QEN::Abstract>& value)
{
    QEN::WeakPtr<QEN::Abstract> copy = value;
    MakeLive(Kind::Weak);
    m_value.ValueWeak = std::move(copy);
}

// ---- Clone ----

Variant Variant::Func_Clone() const
{
    // Only strong object pointers, single or in an array, get cloned objects. Weak pointers, and
    // the rest of the kinds, go through the ordinary copy at the end, so a cloned weak variant
    // still names the same object.
    const bool pointer = (Flags & kPointerFlag) != 0;
    if (pointer && (Flags & kArrayFlag) && m_kind == Kind::ArrayPointer) {
        Variant clone;
        clone.Flags = kPointerFlag | kArrayFlag;
        clone.Type = Type;
        QEN::Array<QEN::StrongPtr<QEN::Abstract>>& elements = clone.ValueArray<QEN::StrongPtr<QEN::Abstract>>();
        // Null elements stay null, so the clone has the same length and order as the original.
        for (const QEN::StrongPtr<QEN::Abstract>& element : m_value.ValueArrayPointer)
            elements.push_back(element ? element->AbstractClone() : nullptr);
        return clone;
    }
    if (pointer && !(Flags & kArrayFlag) && m_kind == Kind::Pointer && m_value.ValuePointer) {
        // Keeps the declared type of the original, which may be a base of what the object is;
        // Set_Pointer would replace it with the object's own type.
        Variant clone(m_value.ValuePointer->AbstractClone(), Type.lock());
        return clone;
    }
    return *this;
}

// ---- Forms the object model and the API tree use ----

Variant Variant::FromRawPointer(void* pointer)
{
    // Builds a borrowed address under the pointer flag. Dispatch then says Pointer while the
    // stored kind is CPointer, so Live gives None and the address is not taken for a counted
    // object. Copies carry the same address and no copy frees it, so the memory must outlive them
    // all.
    Variant value;
    value.Flags = kPointerFlag;
    value.m_kind = Kind::CPointer;
    value.m_block = Block::Borrowed;
    value.m_value.ValueCPointer = pointer;
    return value;
}

void* Variant::ToRawPointer() const
{
    // Returns a borrowed address directly; other variants are left to GetCPointer.
    if (m_kind == Kind::CPointer && m_block == Block::Borrowed)
        return m_value.ValueCPointer;
    return GetCPointer();
}

Variant Variant::FromPointer(
    const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool weak)
{
    if (!weak)
        return Variant(object, type);
    // The weak form is put together by hand to keep the given type, where Set_Weak would use the
    // object's own. It does not keep the object alive.
    Variant value;
    value.Flags = kWeakFlag;
    value.Type = type;
    value.MakeLive(Kind::Weak);
    value.m_value.ValueWeak = object;
    return value;
}

// Gives access to the array without copying it, or null for another kind. The pointer is good only
// until the variant's value is replaced or the variant is destroyed.
const QEN::Array<QEN::StrongPtr<QEN::Abstract>>* Variant::PointerArray() const
{
    return m_kind == Kind::ArrayPointer ? &m_value.ValueArrayPointer : nullptr;
}

void Variant::SetPointerArray(
    const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& elements, const QEN::StrongPtr<APINode>& type)
{
    *this = Variant(elements, type);
    // The assignment above clears TypeURI, so the type is set once more to store its URI for later
    // lookups. The elements may belong to this variant, as the temporary copies them before the
    // old value is released.
    Set_Type(type);
}

} // namespace Root
