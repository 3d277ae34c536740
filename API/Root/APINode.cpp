// Root::APINode: creation, and the services the object model and the serializers reach the tree through.
#include "API/Root/APINode.h"

#include "API/Root/InstanceSerialize.h"
#include "API/Root/Script.h"
#include "API/Root/SystemInfo.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"

namespace Root {

// Lets a node run its native caller, keeps the root of the current tree, and stores generated
// functions in a table that takes memory only once something is written to it. During static
// initialization a file-level object puts node lookup, creation and type tests into the object
// model's and serializers' hook sets. Those layers then reach nodes through function pointers, and
// several hooks forward to the node's own Func_ methods.
bool APINode::sReadingDescription = false;

namespace {

// Held weakly: setting a root does not keep its tree alive, and GetTreeRoot returns empty once the
// last strong owner lets go.
QEN::WeakPtr<APINode> g_treeRoot;

} // namespace

// Tries each bit in turn, so 0x80 gives 7, while 0 and a mixed value such as 6 match no bit and
// give -1.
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

// The flag is copied along with the table, because a source without a table may still stand for
// Kinds unset entries.
APINodeFunctionTable& APINodeFunctionTable::operator=(const APINodeFunctionTable& other)
{
    if (this != &other) {
        m_table = other.m_table ? std::make_unique<Table>(*other.m_table) : nullptr;
        m_kinds = other.m_kinds;
    }
    return *this;
}

APINodeFunctionTable& APINodeFunctionTable::operator=(const Table& table)
{
    // The copy is made before the old table is released, so a table obtained from this object's
    // own View can be passed in.
    m_table = std::make_unique<Table>(table);
    return *this;
}

// Reading never allocates: without a table it returns one of two shared constants, empty or with
// Kinds unset entries. Such a reference does not follow later writes, since Writable creates a
// separate table.
const APINodeFunctionTable::Table& APINodeFunctionTable::View() const
{
    static const Table s_none;
    static const Table s_unset(Kinds);
    if (m_table)
        return *m_table;
    return m_kinds ? s_unset : s_none;
}

APINodeFunctionTable::Table& APINodeFunctionTable::Writable()
{
    // The new table starts at the length View reported until now, so indexes valid for reading
    // stay valid for writing.
    if (!m_table)
        m_table = std::make_unique<Table>(m_kinds ? Kinds : 0);
    return *m_table;
}

void APINodeFunctionTable::resize(size_t count)
{
    // Without a table, these two lengths are recorded in the flag alone; any other length needs
    // real storage. Once a table exists, even resize(0) keeps it, and only clear releases it.
    if (!m_table && (count == 0 || count == Kinds)) {
        m_kinds = count == Kinds;
        return;
    }
    Writable().resize(count);
}

void APINodeFunctionTable::clear()
{
    m_table.reset();
    m_kinds = false;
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

QEN::StrongPtr<APINode> FindInTree(const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StringArray& names)
{
    QEN::StrongPtr<APINode> top = AsNode(object);
    if (!top)
        return {};
    // Climbs to the topmost ancestor first, so names are resolved from the root whichever node of
    // the tree is given. The parent links must not form a cycle, or the climb would not end.
    while (QEN::StrongPtr<APINode> parent = top->Parent.lock())
        top = parent;
    return top->Func_FindChild(names);
}

bool HasDefault(const QEN::StrongPtr<APINode>& member)
{
    // A textual default of "null" counts as none, but a non-empty DefaultObject counts whatever
    // the text says.
    return !member->Get_DefaultObject().IsEmpty() || (!member->Default.empty() && member->Default != "null");
}

struct HookInstaller {
    HookInstaller()
    {
        // Both hook sets are read, changed and written back, so entries not assigned here keep
        // their earlier values.
        QEN::ObjectModelHooks objectHooks = QEN::GetObjectModelHooks();
        objectHooks.APINodeType = &APINode::sType;
        objectHooks.TypeURI = [](const QEN::StrongPtr<APINode>& type) { return type->GetURI(); };
        objectHooks.FindType = [](const String& uri) { return APINode::Func_FindURI(uri); };
        QEN::SetObjectModelHooks(objectHooks);

        QEN::SerialHooks serialHooks = QEN::GetSerialHooks();
        serialHooks.FindURI = [](const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain) {
            return APINode::Func_FindURI(uri, domain);
        };
        serialHooks.FindInTree = &FindInTree;
        serialHooks.CallFindURI
            = [](const QEN::StrongPtr<APINode>& type, const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain) {
                  return type->Func_CallFindURI(uri, domain, type);
              };
        serialHooks.IsA = [](const QEN::StrongPtr<APINode>& type, const QEN::StrongPtr<APINode>& base) {
            return type->Func_IsA(base);
        };
        serialHooks.NodeType = [](const QEN::StrongPtr<APINode>& node) { return node->NodeType; };
        serialHooks.New = [](const QEN::StrongPtr<APINode>& type) { return type->Func_New(); };
        serialHooks.FindMember = [](const QEN::StrongPtr<APINode>& type, const String& name) {
            // An empty type is accepted here and finds nothing; IsA, New and CallFindURI
            // dereference theirs directly and need a real node.
            return type ? type->Func_FindChild({ name }, true) : QEN::StrongPtr<APINode>();
        };
        serialHooks.HasDefault = &HasDefault;
        serialHooks.NodeAsObject
            = [](const QEN::StrongPtr<APINode>& node) { return QEN::StrongPtr<QEN::Abstract>(node); };
        serialHooks.ObjectAsNode = &AsNode;
        // Read at each call, so a launch mode set after installation is still seen.
        serialHooks.LaunchMode = [] { return int32_t(SystemInfo::LaunchMode); };
        serialHooks.ScriptType = &Script::sType;
        serialHooks.NewScript = [] { return QEN::StrongPtr<QEN::Abstract>(Script::Func__New()); };
        serialHooks.ScriptAsObject
            = [](const QEN::StrongPtr<Script>& script) { return QEN::StrongPtr<QEN::Abstract>(script); };
        serialHooks.ObjectAsScript = [](const QEN::StrongPtr<QEN::Abstract>& object) {
            return object && dynamic_cast<Script*>(object.Ptr()) ? QEN::StaticCast<Script>(object)
                                                                 : QEN::StrongPtr<Script>();
        };
        serialHooks.SerializeInstanceMembers = &SerializeInstanceMembers;
        QEN::SetSerialHooks(serialHooks);
    }
};

const HookInstaller g_hookInstaller;

} // namespace

} // namespace Root
