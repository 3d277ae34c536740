// Root::APINode: creation, and the services the object model and the serializers reach the tree through.
#include "API/Root/tree/APINode.h"

#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"

#include <algorithm>

namespace Root {

bool APINode::sReadingDescription = false;

namespace {

QEN::WeakPtr<APINode> g_treeRoot;

} // namespace

int32_t GetBitIndex(uint32_t value)
{
    for (int32_t bit = 0; bit < 32; ++bit) {
        if (value == (1u << bit))
            return bit;
    }
    return -1;
}

void APINode::Call(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved) || !Caller)
        return;
    Caller(arguments, self);
}

void APINode::SetTreeRoot(const QEN::StrongPtr<APINode>& root)
{
    g_treeRoot = root;
}

QEN::StrongPtr<APINode> APINode::GetTreeRoot()
{
    return g_treeRoot.lock();
}

APINodeFunctionTable& APINodeFunctionTable::operator=(const APINodeFunctionTable& other)
{
    if (this == &other)
        return *this;
    m_size = other.m_size;
    m_mask = other.m_mask;
    m_full = other.m_full ? std::make_unique<Table>(*other.m_full) : nullptr;
    m_packed = other.m_packed;
    return *this;
}

APINodeFunctionTable& APINodeFunctionTable::operator=(const Table& table)
{
    m_packed.reset();
    m_mask = 0;
    m_full = std::make_unique<Table>(table);
    m_size = m_full->Size();
    return *this;
}

APINodeFunctionTable::Packed* APINodeFunctionTable::Packed::Make(uint32_t room)
{
    void* memory = ::operator new(sizeof(Packed) + (sizeof(Entry) + 1) * room);
    auto* packed = ::new (memory) Packed;
    packed->room = static_cast<uint16_t>(room);
    Entry* entries = reinterpret_cast<Entry*>(packed + 1);
    for (uint32_t place = 0; place < room; ++place)
        ::new (entries + place) Entry();
    return packed;
}

void APINodeFunctionTable::Packed::Release(Packed* packed)
{
    if (!packed || packed->m_uses.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Entry* entries = packed->Entries();
    for (uint32_t place = 0; place < packed->room; ++place)
        entries[place].~Entry();
    packed->~Packed();
    ::operator delete(packed);
}

uint32_t APINodeFunctionTable::PlaceOf(uint32_t index) const
{
    const uint8_t* indices = m_packed->Index();
    uint32_t place = 0;
    while (indices[place] != index)
        ++place;
    return place;
}

void APINodeFunctionTable::OwnPacked(uint32_t room)
{
    PackedHandle packed(Packed::Make(room));
    const uint32_t seen = Seen();
    for (uint32_t place = 0; place < seen; ++place) {
        packed->Index()[place] = m_packed->Index()[place];
        packed->Entries()[place] = m_packed->Entries()[place];
    }
    packed->used = static_cast<uint16_t>(seen);
    m_packed = std::move(packed);
}

APINodeFunctionTable::Table& APINodeFunctionTable::Unpack() const
{
    if (!m_full) {
        auto full = std::make_unique<Table>(m_size);
        const uint32_t seen = Seen();
        for (uint32_t place = 0; place < seen; ++place)
            (*full)[m_packed->Index()[place]] = m_packed->Entries()[place];
        m_full = std::move(full);
        m_packed.reset();
    }
    return *m_full;
}

const APINodeFunctionTable::Table& APINodeFunctionTable::View() const
{
    static const Table s_none;
    static const Table s_unset(Kinds);
    if (HasStorage() || (m_size != 0 && m_size != Kinds))
        return Unpack();
    return m_size == Kinds ? s_unset : s_none;
}

const APINodeFunctionTable::Entry& APINodeFunctionTable::at(int32_t index) const
{
    if (m_full)
        return m_full->at(index);
    // A bad index is reported as the full list reports it.
    if (static_cast<uint32_t>(index) >= m_size)
        return View().at(index);
    static const Entry s_empty;
    const auto bit = static_cast<uint32_t>(index);
    return (m_mask & (1u << bit)) ? m_packed->Entries()[PlaceOf(bit)] : s_empty;
}

const APINodeFunctionTable::Entry& APINodeFunctionTable::operator[](size_t index) const
{
    return at(static_cast<int32_t>(index));
}

APINodeFunctionTable::Entry& APINodeFunctionTable::at(int32_t index)
{
    const auto bit = static_cast<uint32_t>(index);
    if (m_full || bit >= m_size || m_size > kPackedMost)
        return Writable().at(index);
    const uint32_t seen = Seen();
    const bool shared = m_packed && m_packed->Shared();
    if (m_mask & (1u << bit)) {
        // The slot handed out may be written: the copies keep the value they share.
        if (shared)
            OwnPacked(m_packed->room);
        return m_packed->Entries()[PlaceOf(bit)];
    }
    // Slots a copy added after the ones this table sees, and that copy is gone: nobody sees them now.
    if (m_packed && !shared)
        m_packed->used = static_cast<uint16_t>(seen);
    if (!m_packed || m_packed->used != seen || seen == m_packed->room)
        OwnPacked(PackedRoom(seen + 1));
    Packed& packed = *m_packed.get();
    packed.Index()[seen] = static_cast<uint8_t>(bit);
    packed.Entries()[seen].reset();
    packed.used = static_cast<uint16_t>(seen + 1);
    m_mask |= 1u << bit;
    return packed.Entries()[seen];
}

APINodeFunctionTable::Table& APINodeFunctionTable::Writable()
{
    return Unpack();
}

void APINodeFunctionTable::resize(size_t count)
{
    if (m_full) {
        m_full->resize(count);
        return;
    }
    if (count > kPackedMost) {
        Unpack().resize(count);
        return;
    }
    // The slots beyond the new end go.
    const auto size = static_cast<uint32_t>(count);
    const uint32_t kept = size == kPackedMost ? m_mask : m_mask & ((1u << size) - 1);
    if (kept != m_mask) {
        PackedHandle packed;
        if (kept != 0) {
            packed = PackedHandle(Packed::Make(PackedRoom(uint32_t(__builtin_popcount(kept)))));
            const uint32_t seen = Seen();
            for (uint32_t place = 0; place < seen; ++place) {
                if (m_packed->Index()[place] < size) {
                    packed->Index()[packed->used] = m_packed->Index()[place];
                    packed->Entries()[packed->used++] = m_packed->Entries()[place];
                }
            }
        }
        m_packed = std::move(packed);
        m_mask = kept;
    }
    m_size = size;
}

void APINodeFunctionTable::Reserve(uint32_t count)
{
    if (m_packed || m_full || m_size > kPackedMost || count == 0)
        return;
    m_packed = PackedHandle(Packed::Make(PackedRoom(std::min(count, kPackedMost))));
}

void APINodeFunctionTable::clear()
{
    m_packed.reset();
    m_full.reset();
    m_mask = 0;
    m_size = 0;
}

APINode::APINode() = default;

QEN::StrongPtr<APINode> APINode::Func__New()
{
    QEN::StrongPtr<APINode> node = QEN::NewPtr<APINode>();
    node->Constructor();
    node->PostInit();
    return node;
}

void APINode::Constructor()
{
    QEN::Abstract::Constructor();
    GeneratedFunctions.resize(GeneratedKinds);
}

namespace {

QEN::StrongPtr<APINode> AsNode(const QEN::StrongPtr<QEN::Abstract>& object)
{
    if (!object || !dynamic_cast<APINode*>(object.Ptr()))
        return {};
    return QEN::StaticCast<APINode>(object);
}

// The hooks take Base's node handles.
using TypeHandle = QEN::StrongPtr<QEN::TypeNode>;

TypeHandle ObjectAsNode(const QEN::StrongPtr<QEN::Abstract>& object)
{
    return AsNode(object);
}

TypeHandle FindInTree(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StringArray& names)
{
    QEN::StrongPtr<APINode> top = AsNode(object);
    if (!top)
        return {};
    while (QEN::StrongPtr<APINode> parent = top->Parent.lock())
        top = parent;
    return top->Func_FindChild(names);
}

bool HasDefault(const TypeHandle& node)
{
    QEN::StrongPtr<APINode> member = NodeOf(node);
    return !member->Get_DefaultObject().IsEmpty() || (!member->Default.empty() && member->Default != "null");
}

struct HookInstaller {
    HookInstaller()
    {
        QEN::ObjectModelHooks objectHooks = QEN::GetObjectModelHooks();
        objectHooks.APINodeType = &APINode::sType;
        objectHooks.TypeURI = [](const TypeHandle& type) { return type->GetURI(); };
        objectHooks.FindType = [](const String& uri) { return TypeHandle(APINode::Func_FindURI(uri)); };
        QEN::SetObjectModelHooks(objectHooks);

        QEN::SerialHooks serialHooks = QEN::GetSerialHooks();
        serialHooks.FindURI = [](const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain) {
            return TypeHandle(APINode::Func_FindURI(uri, domain));
        };
        serialHooks.FindInTree = &FindInTree;
        serialHooks.CallFindURI
            = [](const TypeHandle& node, const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain) {
                  QEN::StrongPtr<APINode> type = NodeOf(node);
                  return type->Func_CallFindURI(uri, domain, type);
              };
        serialHooks.IsA
            = [](const TypeHandle& type, const TypeHandle& base) { return NodeOf(type)->Func_IsA(NodeOf(base)); };
        serialHooks.NodeType = [](const TypeHandle& node) { return NodeOf(node)->NodeType; };
        serialHooks.New = [](const TypeHandle& type) { return NodeOf(type)->Func_New(); };
        serialHooks.FindMember = [](const TypeHandle& type, const String& name) {
            return type ? TypeHandle(NodeOf(type)->Func_FindChild({ name }, true)) : TypeHandle();
        };
        serialHooks.HasDefault = &HasDefault;
        serialHooks.ObjectAsNode = &ObjectAsNode;
        serialHooks.LaunchMode = [] { return int32_t(SystemInfo::LaunchMode); };
        serialHooks.ScriptType = &Script::sType;
        serialHooks.NewScript = [] { return QEN::StrongPtr<QEN::Abstract>(Script::Func__New()); };
        serialHooks.ObjectAsScript = [](const QEN::StrongPtr<QEN::Abstract>& object) {
            return object && dynamic_cast<Script*>(object.Ptr()) ? object : QEN::StrongPtr<QEN::Abstract>();
        };
        serialHooks.SerializeInstanceMembers = &SerializeInstanceMembers;
        QEN::SetSerialHooks(serialHooks);
    }
};

const HookInstaller g_hookInstaller;

} // namespace

} // namespace Root
