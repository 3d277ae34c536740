// The expression transcriber: parsing with caches, the postfix evaluation on a value stack, name
// resolution and error reporting.
#include "Engine/ScriptTranscriber.h"

#include "API/Root/project/Project.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/ExpressionParser.h"
#include "Engine/Lua/ReferenceNames.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/Scripter.h"
#include "Engine/ScriptTranscriberInternal.h"

#include <functional>
#include <regex>

namespace QEN {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Node = StrongPtr<APINode>;

namespace {

// The node flags as plain integers, the form in which TranscribedValue::Flags stores them, so they
// can be tested and masked without casts.
constexpr int32_t kTranscriberPointer = int32_t(Enum_APINodeFlags::E_pointer);
constexpr int32_t kTranscriberArray = int32_t(Enum_APINodeFlags::E_array);

// Takes null and answers false for it, so callers can test the result of a lookup directly.
bool IsKind(const Node& node, Enum_APINodeType type)
{
    return node && node->Is(type);
}

bool IsCallable(const Node& node)
{
    return IsKind(node, Enum_APINodeType::E_function) || IsKind(node, Enum_APINodeType::E_event);
}

// A node holds its type weakly. Null comes back for a null node, for an untyped node and for a
// type that no longer exists, and callers treat the three alike.
Node TypeOf(const Node& node)
{
    return node ? node->Get_Type().lock() : nullptr;
}

// The name is passed as a path of one step, so it matches a direct child and is not split at dots.
// With useBaseType the search may go on into base types.
Node FindChildNamed(const Node& owner, const String& name, bool useBaseType)
{
    return owner ? owner->Func_FindChild(StringArray { name }, useBaseType) : nullptr;
}

// Turns a dotted path into the target language's scoping, for example "Root.Array.Make" with "::"
// into "Root::Array::Make". With "." as separator the text stays as it is, and with an empty one
// the dots vanish.
String ReplaceDots(const String& text, const String& separator)
{
    String result;
    for (char c : text) {
        if (c == '.')
            result += separator;
        else
            result += c;
    }
    return result;
}

// A node, or one of the nodes above it, that scripts must not see.
bool IsHidden(Node node)
{
    // The handle is the function's own copy, so walking it upwards leaves the caller's node alone.
    // A null node ends the loop at once and counts as visible.
    for (; node; node = node->Parent.lock()) {
        if (node->Visibility == int32_t(Root::Enum_APINodeVisibility::E_secret))
            return true;
    }
    return false;
}

} // namespace

// ---- Values, keys and the transcriber state ----

TranscribedValue::TranscribedValue(
    String text, const StrongPtr<APINode>& type, int32_t flags, const StrongPtr<APINode>& node)
    : Text(std::move(text))
    , Flags(flags)
    , Node(node)
{
    // Type and Node are weak, so a value kept on the stack or in the result cache does not keep a
    // node alive. GetType and GetNode can therefore return null later.
    Type = type;
    if (type) {
        if (StrongPtr<APINode> destination = type->CloneDestination.lock())
            Type = destination;
    }
}

size_t TranscriptionKeyHash::operator()(const TranscriptionKey& key) const
{
    // The same text can be looked up as a value and as a statement. Doubling the text's hash
    // leaves the lowest bit free for isValue, so the two keys hash differently.
    return std::hash<String>()(key.text) * 2 + (key.isValue ? 1 : 0);
}

namespace {

// What a text's entry allocates: the text, the items and their texts, and the map's and the order's nodes.
size_t EntryBytes(const TranscriptionKey& key, const std::vector<ExpressionItem>& items)
{
    // A text that fits the capacity an empty String already has needs no allocation and counts as
    // zero. A longer one counts its capacity plus one for the terminator.
    const auto heap
        = [](const String& text) { return text.capacity() > String().capacity() ? text.capacity() + 1 : 0; };
    // Uses the vector's capacity, not its size, because unused slots take memory too. The eight
    // pointers stand for the links of the map's and the list's nodes.
    size_t bytes = heap(key.text) + items.capacity() * sizeof(ExpressionItem) + 8 * sizeof(void*)
        + sizeof(TranscriptionKey) + sizeof(std::vector<ExpressionItem>);
    for (const ExpressionItem& item : items)
        bytes += heap(item.text);
    return bytes;
}

} // namespace

ExpressionParseCache::ExpressionParseCache(size_t maxEntries, size_t maxBytes)
    : m_maxEntries(maxEntries)
    , m_maxBytes(maxBytes)
{
}

// The returned pointer is good only until the entry is dropped, replaced or cleared, so callers
// copy the items before anything can insert again.
const std::vector<ExpressionItem>* ExpressionParseCache::Find(const TranscriptionKey& key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    // Splicing relinks the list node without copying it, so the iterator stored in the entry stays
    // valid.
    m_used.splice(m_used.begin(), m_used, found->second.used);
    ++m_hits;
    return &found->second.items;
}

void ExpressionParseCache::Insert(const TranscriptionKey& key, std::vector<ExpressionItem> items)
{
    // The old entry goes first so that its bytes leave the total before the new ones are counted.
    // It is gone even when the new items turn out too large to keep.
    if (const auto found = m_entries.find(key); found != m_entries.end())
        Drop(found);
    const size_t bytes = EntryBytes(key, items);
    if (bytes > m_maxBytes || m_maxEntries == 0)
        return;
    // Makes room before adding. With a limit of 2 entries and 2 held, one is dropped and the
    // insert brings the count back to 2. The check above guarantees that the new entry fits an
    // empty cache, so the loop can end.
    while (!m_used.empty() && (m_entries.size() >= m_maxEntries || m_bytes + bytes > m_maxBytes))
        Drop(m_entries.find(*m_used.back()));
    // The map entry must exist before the list can point at its key, and the list node must exist
    // before the entry can store its place. That is why the entry starts with an empty iterator
    // that is filled in two lines below.
    const auto made = m_entries.emplace(key, Entry { std::move(items), bytes, {} }).first;
    m_used.push_front(&made->first);
    made->second.used = m_used.begin();
    m_bytes += bytes;
}

// Keeps the map, the use order and the byte total in step; removing an entry any other way would
// leave a dangling key address in m_used.
void ExpressionParseCache::Drop(std::unordered_map<TranscriptionKey, Entry, TranscriptionKeyHash>::iterator entry)
{
    m_bytes -= entry->second.bytes;
    // Must come before the map erase, which destroys the entry that holds this iterator.
    m_used.erase(entry->second.used);
    m_entries.erase(entry);
}

// Empties the list along with the map, since its elements point at keys inside the map's nodes.
// The hit count is left running.
void ExpressionParseCache::Clear()
{
    m_used.clear();
    m_entries.clear();
    m_bytes = 0;
}

// The cache is built on the first call and shared from then on. Its two bounds meet at an average
// of 256 bytes per entry (4,194,304 / 16,384); with larger entries the byte bound is reached
// first.
ExpressionParseCache& TheExpressionParseCache()
{
    // Parsing is the expensive step: the texts a project uses again stay parsed across runs and transcribers. 4 MiB
    // holds some 16,000 texts of the common length.
    static ExpressionParseCache cache(16384, size_t(4) << 20);
    return cache;
}

ScriptTranscriber::ScriptTranscriber() = default;

// The stack, the current expression and the indexing flag start fresh, so nested work does not
// disturb the parent's evaluation. ErrorsAsErrors is not copied because ReportError reads it from
// the root. Asking the parent for its root makes a grandchild point straight at the top. The root
// must outlive its children.
ScriptTranscriber::ScriptTranscriber(ScriptTranscriber& parent)
    : Language(parent.Language)
    , Context(parent.Context)
    , ReportErrors(parent.ReportErrors)
    , Scripter(parent.Scripter)
    , Parent(&parent)
    , RootTranscriber(&parent.GetRoot())
{
}

// Two nulls are not the same node. An intrinsic handle that is null therefore never matches a
// callee without a node.
bool SameNode(const Node& a, const Node& b)
{
    return a && a == b;
}

bool IsStringType(const Node& type)
{
    return type && type->Get_IsString();
}

bool IsFloatType(const Node& type)
{
    return type && type->Get_IsFloat();
}

bool IsIntegerType(const Node& type)
{
    return type && type->Get_IsInteger();
}

// Returns one shared table of well-known nodes, filled on first use and again when the API tree's
// root changes. The reference stays valid, but a refill overwrites the handles behind it.
const TranscriberNodes& GetTranscriberNodes()
{
    static TranscriberNodes nodes;
    static WeakPtr<APINode> resolvedRoot;
    static bool resolved = false;
    Node root = gAPI ? gAPI->mRootNode : APINode::GetTreeRoot();
    // The root is remembered weakly: once the old tree is destroyed the lock gives null, which
    // cannot equal the new root, and the table is filled again. Without any root, each call looks
    // the nodes up anew.
    if (resolved && root && resolvedRoot.lock() == root)
        return nodes;
    resolved = true;
    resolvedRoot = root;
    auto find = [](const char* uri) { return APINode::FindExisting(uri); };
    // For the basic types a handle already held by gAPI is preferred, and the lookup by name
    // serves when gAPI or its handle is null.
    nodes.Int = gAPI && gAPI->mInt ? gAPI->mInt : find("int");
    nodes.Long = gAPI && gAPI->mLong ? gAPI->mLong : find("Long");
    nodes.Float = gAPI && gAPI->mFloat ? gAPI->mFloat : find("float");
    nodes.Double = gAPI && gAPI->mDouble ? gAPI->mDouble : find("double");
    nodes.Bool = gAPI && gAPI->mBool ? gAPI->mBool : find("bool");
    nodes.String = gAPI && gAPI->mString ? gAPI->mString : find("String");
    nodes.Abstract = gAPI && gAPI->mAbstract ? gAPI->mAbstract : find("Abstract");
    nodes.Variant = find("Root.Variant");
    nodes.ArrayValue = find("Root.ArrayValue");
    nodes.Structure = find("Root.Structure");
    nodes.Math = find("Root.Math");
    nodes.Return = find("Root.Return");
    nodes.LoopBreak = find("Root.LoopBreak");
    // Pairs the address of each handle with its name, so the loop can write into the table
    // directly: "Add" becomes "Root.Math.Add" and its node lands in nodes.Add.
    const std::pair<Node*, const char*> math[]
        = { { &nodes.Add, "Add" }, { &nodes.Subtract, "Subtract" }, { &nodes.Multiply, "Multiply" },
              { &nodes.Divide, "Divide" }, { &nodes.DivideInt, "DivideInt" }, { &nodes.Modulus, "Modulus" },
              { &nodes.ModulusInt, "ModulusInt" }, { &nodes.Absolute, "Absolute" }, { &nodes.PowerOf, "PowerOf" },
              { &nodes.SquareRoot, "SquareRoot" }, { &nodes.Clamp, "Clamp" }, { &nodes.Minimum, "Minimum" },
              { &nodes.Maximum, "Maximum" }, { &nodes.Cosine, "Cosine" }, { &nodes.Sine, "Sine" },
              { &nodes.Tangent, "Tangent" }, { &nodes.Arctangent, "Arctangent" }, { &nodes.BitAnd, "BitAnd" },
              { &nodes.BitOr, "BitOr" }, { &nodes.BitXor, "BitXor" }, { &nodes.BitNot, "BitNot" } };
    for (const auto& [handle, name] : math)
        *handle = find((String("Root.Math.") + name).c_str());
    const std::pair<Node*, const char*> structure[] = { { &nodes.Compare, "Compare" },
        { &nodes.CompareOperation, "CompareOperation" }, { &nodes.IIf, "IIf" }, { &nodes.Equal, "Equal" },
        { &nodes.NotEqual, "NotEqual" }, { &nodes.GreaterThan, "GreaterThan" }, { &nodes.LessThan, "LessThan" },
        { &nodes.GreaterEqual, "GreaterEqual" }, { &nodes.LessEqual, "LessEqual" }, { &nodes.And, "And" },
        { &nodes.Or, "Or" }, { &nodes.Xor, "Xor" }, { &nodes.Not, "Not" }, { &nodes.GetByName, "GetByName" } };
    for (const auto& [handle, name] : structure)
        *handle = find((String("Root.Structure.") + name).c_str());
    nodes.StartsWith = find("Root.Text.StartsWith");
    nodes.EndsWith = find("Root.Text.EndsWith");
    nodes.Contains = find("Root.Text.Contains");
    nodes.Concatenate = find("Root.Text.Concatenate");
    nodes.ArraySize = find("Root.Array.Size");
    nodes.ArrayMake = find("Root.Array.Make");
    nodes.ArrayMerge = find("Root.Array.Merge");
    nodes.ArrayMid = find("Root.Array.Mid");
    const std::pair<Node*, const char*> flow[] = { { &nodes.Start, "Root.Start" }, { &nodes.Comment, "Root.Comment" },
        { &nodes.Identifier, "Root.Identifier" }, { &nodes.ValueSet, "Root.Value.Set" },
        { &nodes.ValueBranch, "Root.Value.Branch" }, { &nodes.SubScript, "Root.SubScript" },
        { &nodes.LoopRepeat, "Root.LoopRepeat" }, { &nodes.LoopArray, "Root.LoopArray" },
        { &nodes.LoopArrayReverse, "Root.LoopArrayReverse" }, { &nodes.LoopNumeric, "Root.LoopNumeric" },
        { &nodes.LoopInfinite, "Root.LoopInfinite" }, { &nodes.LoopWhile, "Root.LoopWhile" },
        { &nodes.LoopUntil, "Root.LoopUntil" }, { &nodes.BranchSwitch, "Root.BranchSwitch" },
        { &nodes.BranchDifference, "Root.BranchDifference" }, { &nodes.BranchRange, "Root.BranchRange" } };
    for (const auto& [handle, uri] : flow)
        *handle = find(uri);
    return nodes;
}

// ---- Language pieces ----

String MethodSeparator(const ScriptTranscriber& t)
{
    // Lua's colon passes the object as the hidden first argument, which a dot would not do. A
    // language other than these two gets an empty separator.
    return t.Language == kLanguageLua ? ":" : t.Language == kLanguageCPP ? "." : "";
}

String MemberSeparator(const ScriptTranscriber& t)
{
    return t.Language == kLanguageLua || t.Language == kLanguageCPP ? "." : "";
}

// Joins namespaces and types to their members, where C++ differs from the "." used on an object.
String ScopeSeparator(const ScriptTranscriber& t)
{
    return t.Language == kLanguageLua ? "." : t.Language == kLanguageCPP ? "::" : "";
}

// The text includes its own line end. Another language gets an empty text, so the caller adds no
// line at all.
String GotoText(const ScriptTranscriber& t, const String& label)
{
    if (t.Language == kLanguageLua)
        return "goto " + label + "\n";
    if (t.Language == kLanguageCPP)
        return "goto " + label + ";\n";
    return "";
}

// Without a Scripter no identifier rules are known here, and the name passes through unchanged.
String SafeName(const ScriptTranscriber& t, const String& name)
{
    return t.Scripter ? t.Scripter->ToScriptIdentifier(name) : name;
}

// Only the first error of a run is logged, because the root's Failed flag is set afterwards and
// silences the later ones. The flag is set even when reporting is off, so callers can still detect
// the failure. The expression shown is that of the transcriber at work, which may be a child.
void ReportError(ScriptTranscriber& t, const String& message)
{
    ScriptTranscriber& root = t.GetRoot();
    if (root.ReportErrors && !root.Failed) {
        LogAt(root.ErrorsAsErrors ? Root::Enum_LogLevel::E_Error : Root::Enum_LogLevel::E_Warning,
            "Transcription Error: " + message + "\n\nExpression: " + t.Expression);
    }
    root.Failed = true;
}

// ---- Names ----

namespace {

// Keeps the name as the script wrote it and takes type and flags from the node.
TranscribedValue ValueOf(const String& name, const Node& node)
{
    return TranscribedValue(name, TypeOf(node), node ? node->Flags : 0, node);
}

} // namespace

// The first match wins, so the order decides which name hides another: the script's own API, its
// locals, "this", "null", the context node's children, the members of the context's type, then the
// whole API. A result with neither type nor node means the name is unknown; callers test for
// exactly that.
TranscribedValue ResolveName(ScriptTranscriber& t, const String& name)
{
    ScriptContext* context = t.Context;
    if (context) {
        if (context->mScript) {
            Root::Script& script = *context->mScript;
            if (script.API) {
                // The walk starts at script.API itself, so the root's own name can match as well
                // as those below it.
                for (Node node = script.API; node; node = ApiBuilder::NextNode(node, script.API)) {
                    if (node->Name == name)
                        return ValueOf(name, node);
                }
            }
            // A local has a type and flags but no node. Call therefore has to rely on the array
            // flag to tell that a local may be indexed.
            if (const Root::Variant* local = Root::FindInstanceValue(script.m_Locals, name))
                return TranscribedValue(name, local->Get_Type(), local->Flags);
        }
        // A live object supplies its own type. Without one, inside a function that takes an
        // instance, "this" is typed as the node that owns the function.
        if (name == "this") {
            if (context->mThis)
                return TranscribedValue(name, Root::NodeOf(context->mThis->GetType(false)), 0);
            if (context->mNode && context->mNode->Is(Enum_APINodeType::E_function)
                && context->mNode->Get_HasInstanceParameter())
                return TranscribedValue(name, context->mNode->Parent.lock(), 0);
        }
    }
    if (name == "null")
        return TranscribedValue(name, GetTranscriberNodes().Abstract, kTranscriberPointer);
    if (context) {
        if (const Node& node = context->mNode) {
            // Within a property's script, "Value" has the property's own type, provided the
            // context really has a local of that name.
            if (node->Is(Enum_APINodeType::E_property) && name == "Value" && context->FindLocal("Value"))
                return TranscribedValue(name, TypeOf(node), 0);
            if (node->Is(Enum_APINodeType::E_event) && name == "owner" && context->mThisType)
                return TranscribedValue(name, context->mThisType, 0);
            if (Node child = FindChildNamed(node, name, false))
                return ValueOf(name, child);
        }
        if (context->mThisType) {
            if (Node child = FindChildNamed(context->mThisType, name, false))
                return ValueOf(name, child);
        }
    }
    Node found = gAPI ? gAPI->Find(name) : APINode::FindExisting(name);
    // Only properties and functions get a type here. Any other node, such as a namespace or a
    // class, is returned untyped, and that is how Member tells a scope from a value.
    if (found && (found->Is(Enum_APINodeType::E_property) || found->Is(Enum_APINodeType::E_function)))
        return ValueOf(name, found);
    return TranscribedValue(name, nullptr, 0, found);
}

// ---- The postfix evaluation ----

namespace {

using ItemQueue = std::deque<ExpressionItem>;

// Works through items in postfix order: operands push a value, operators pop theirs and push the
// combined text. For "a + 1" the items are a, 1, +, and the "+" finds both operands on the stack.
// The queue holds only what follows the current item, so an empty queue means this is the
// expression's last step. Each handler returns false to stop the evaluation.
class Evaluation {
public:
    Evaluation(ScriptTranscriber& t, ItemQueue& items, bool isValue)
        : m_t(t)
        , m_items(items)
        , m_isValue(isValue)
    {
    }

    bool Handle(const ExpressionItem& item);

private:
    TranscribedValue Pop()
    {
        // Popping an empty stack gives a value with empty text, which looks the same as the
        // argument marker, so a missing operand is not undefined behaviour.
        if (m_t.Stack.empty())
            return TranscribedValue();
        TranscribedValue value = std::move(m_t.Stack.back());
        m_t.Stack.pop_back();
        return value;
    }
    void Push(TranscribedValue value) { m_t.Stack.push_back(std::move(value)); }
    // Returns false so that a handler can report and stop in one return statement.
    bool Error(const String& message)
    {
        ReportError(m_t, message);
        return false;
    }

    bool Identifier(const String& name);
    bool Unary(const String& op);
    bool Assignment(const String& op);
    bool Binary(const String& op);
    bool Member();
    bool Call();
    bool BraceList(TranscribedValue& callee, const std::vector<TranscribedValue>& arguments);

    ScriptTranscriber& m_t;
    ItemQueue& m_items;
    bool m_isValue;
};

bool Evaluation::Handle(const ExpressionItem& item)
{
    using Type = ExpressionItemType;
    const TranscriberNodes& nodes = GetTranscriberNodes();
    switch (item.type) {
    case Type::IDENTIFIER:
        return Identifier(item.text);
    case Type::LITERAL_STRING:
        Push(TranscribedValue(QuoteStringLiteral(item.text), nodes.String, 0));
        return true;
    case Type::LITERAL_INTEGER:
        Push(TranscribedValue(item.text, nodes.Int, 0));
        return true;
    case Type::LITERAL_FLOAT:
        Push(TranscribedValue(item.text, nodes.Float, 0));
        return true;
    case Type::LITERAL_BOOL:
        Push(TranscribedValue(item.text, nodes.Bool, 0));
        return true;
    case Type::OPERATOR_PREFIX_UNARY:
    case Type::OPERATOR_SUFFIX_UNARY:
        return Unary(item.text);
    case Type::OPERATOR_ASSIGNMENT:
    case Type::OPERATOR_ASSIGNMENT_EX:
        return Assignment(item.text);
    case Type::OPERATOR_TERNARY: {
        // Operands come off in the reverse of their written order, so the false branch is first.
        TranscribedValue whenFalse = Pop();
        TranscribedValue whenTrue = Pop();
        TranscribedValue condition = Pop();
        if (!CheckArgumentIdentifiers(m_t, { condition, whenTrue, whenFalse }, nullptr))
            return false;
        Push(TernaryText(m_t, condition, whenTrue, whenFalse));
        return true;
    }
    case Type::OPERATOR_LOGICAL:
    case Type::OPERATOR_RELATIONAL:
    case Type::OPERATOR_ARITHMETIC:
        return Binary(item.text);
    case Type::OPERATOR_MEMBER:
        return Member();
    case Type::OPERATOR_SCOPE:
        return Error("Invalid scoping operator. Use period instead.");
    case Type::OPERATOR_FUNCTION_CALL:
        return Call();
    case Type::OPERATOR_INDEX:
        return Error("Square brackets are not supported.");
    case Type::META_ARGUMENTS_SENTINEL:
        // A value with empty text marks where a call's arguments begin. For "f(1, 2)" the stack is
        // f, marker, 1, 2 when the call item arrives.
        Push(TranscribedValue());
        return true;
    default:
        return Error("Unknown internal token.");
    }
}

bool Evaluation::Identifier(const String& name)
{
    TranscribedValue value = ResolveName(m_t, name);
    String text;
    // In postfix order the name after a dot is directly followed by the member operator: "a.b"
    // gives a, b, dot. Such a name belongs to the object before it, so it gets no plug-in prefix,
    // and Member looks it up by its text.
    const bool memberName = !m_items.empty() && m_items.front().type == ExpressionItemType::OPERATOR_MEMBER;
    if (!memberName) {
        // Inside a plug-in project's script "App" is that project's application node.
        const Root::Project* plugin = m_t.Context ? m_t.Context->PluginProject().Ptr() : nullptr;
        Node named = value.GetNode();
        if (plugin && plugin->AppNode && named && named->Is(Enum_APINodeType::E_namespace) && value.Text == "App")
            value = TranscribedValue(plugin->AppNode->Name, nullptr, 0, plugin->AppNode);
        Node node = value.GetNode();
        // Arguments, locals and functions that take an instance are reached without a plug-in
        // scope, so they are left out here.
        if (node && !node->Is(Enum_APINodeType::E_arg) && !node->Has(Enum_APINodeGeneratedFlags::E_local)
            && !(node->Is(Enum_APINodeType::E_function) && node->Get_HasInstanceParameter())) {
            const String plugin = node->Get_PluginIdentifier();
            // The prefix is added only if the name does not already begin with it; an empty
            // identifier matches any name and adds nothing. For a plug-in "Foo", the name "Bar"
            // becomes "Foo.Bar" in Lua and "Foo::Bar" in C++.
            if (value.Text.compare(0, plugin.size(), plugin) != 0)
                text = SafeName(m_t, plugin) + ScopeSeparator(m_t);
        }
    }
    text += SafeName(m_t, value.Text);
    Push(TranscribedValue(text, value.GetType(), value.Flags, value.GetNode()));
    // An unknown name is an error at once only when it ends the expression. Earlier in the
    // expression it is left to the operator that consumes it, because it may still be the name of
    // a brace list or the start of a path.
    if (m_items.empty() && !value.GetType() && !value.GetNode()) {
        TranscribedValue whole = ResolveName(m_t, text);
        if (!whole.GetType() && !whole.GetNode())
            return Error("Identifier \"" + text + "\" not defined.");
    }
    return true;
}

bool Evaluation::Unary(const String& op)
{
    TranscribedValue operand = Pop();
    if (!CheckArgumentIdentifiers(m_t, { operand }, nullptr))
        return false;
    const TranscriberNodes& nodes = GetTranscriberNodes();
    if (op == "!") {
        Push(TranscribedValue(
            OperatorText(m_t, "!", "(" + CastValueText(m_t, operand, nodes.Bool) + ")", "", ""), nodes.Bool, 0));
        return true;
    }
    Node type = operand.GetType();
    // Arithmetic is done in one of two types: a typed operand that is not a float becomes Int,
    // while a float or an untyped operand becomes Double. The result carries that type, so
    // negating a float yields a double.
    const Node& target = type && !type->Get_IsFloat() ? nodes.Int : nodes.Double;
    Push(TranscribedValue(OperatorText(m_t, op, "(" + CastValueText(m_t, operand, target) + ")", "", ""), target, 0));
    return true;
}

bool Evaluation::Assignment(const String& op)
{
    TranscribedValue right = Pop();
    TranscribedValue left = Pop();
    if (!CheckArgumentIdentifiers(m_t, { left, right }, nullptr))
        return false;
    if (op != "=")
        return Error("Operator not supported: " + op);
    // "=" assigns only as the last step of a statement. In "f(a = b)" the call item is still
    // queued, so the same operator falls through to the comparison below. The right side is cast
    // to the left side's type, and the left side's node and flags go on to the result.
    if (!m_isValue && m_items.empty()) {
        Push(TranscribedValue(CallWithoutArguments(m_t, left) + " = " + CastValueText(m_t, right, left.GetType()),
            left.GetType(), left.Flags, left.GetNode()));
        return true;
    }
    return TranscribeIntrinsicCall(m_t, GetTranscriberNodes().Equal, { left, right });
}

bool Evaluation::Binary(const String& op)
{
    TranscribedValue right = Pop();
    TranscribedValue left = Pop();
    if (!CheckArgumentIdentifiers(m_t, { left, right }, nullptr))
        return false;
    const TranscriberNodes& nodes = GetTranscriberNodes();
    // Maps each operator to the intrinsic that writes it. Note that "&" joins texts rather than
    // bits, "\" divides as integers, "%" is the integer modulus, and "<>" means the same as "!=".
    const std::pair<const char*, const Node*> table[] = { { "+", &nodes.Add }, { "&", &nodes.Concatenate },
        { "-", &nodes.Subtract }, { "*", &nodes.Multiply }, { "/", &nodes.Divide }, { "\\", &nodes.DivideInt },
        { "%", &nodes.ModulusInt }, { "&&", &nodes.And }, { "||", &nodes.Or }, { "==", &nodes.Equal },
        { "!=", &nodes.NotEqual }, { "<>", &nodes.NotEqual }, { "<", &nodes.LessThan }, { "<=", &nodes.LessEqual },
        { ">", &nodes.GreaterThan }, { ">=", &nodes.GreaterEqual } };
    for (const auto& [text, node] : table) {
        if (op == text)
            return TranscribeIntrinsicCall(m_t, *node, { left, right });
    }
    return Error("Operator not supported: " + op);
}

// There are two paths: an object with a type is a value whose type is searched, and one without is
// a scope whose children are searched. In "Root.Array.Size" the first two names stay untyped and
// take the second path, and the result gets the function's type.
bool Evaluation::Member()
{
    TranscribedValue member = Pop();
    TranscribedValue object = Pop();
    const TranscriberNodes& nodes = GetTranscriberNodes();
    if (Node type = object.GetType()) {
        Node objectNode = object.GetNode();
        const bool arrayValue
            = SameNode(type, nodes.Variant) || (objectNode && objectNode->Has(Enum_APINodeFlags::E_array));
        // After an element access the object may be the element itself, so its own type is
        // searched instead of the array functions. The flag covers the rest of the expression, not
        // just this operand.
        if (arrayValue && !m_t.IndexedElement) {
            Node child = FindChildNamed(nodes.ArrayValue, member.Text, false);
            if (!child)
                return Error("\"" + member.Text + "\" is not an array function.");
            if (child->Is(Enum_APINodeType::E_function)) {
                Node result = TypeOf(child);
                // An array function declared to return a Variant really yields an element, so it
                // takes the array's type: on an int array the result is an int. Clearing the array
                // flag marks the result as a single value.
                Push(TranscribedValue(object.Text + MethodSeparator(m_t) + member.Text,
                    SameNode(result, nodes.Variant) ? type : result, object.Flags & ~kTranscriberArray, child));
            } else {
                Push(TranscribedValue(object.Text + MemberSeparator(m_t) + member.Text, TypeOf(child),
                    child->Flags & ~kTranscriberArray, child));
            }
            return true;
        }
        Node child = FindChildNamed(type, member.Text, true);
        if (!child)
            return Error("\"" + member.Text + "\" is not a member of \"" + type->Name + "\"."
                + ReferenceLookupNote(*type, &member.Text));
        // A class node on the left means the type itself was named, which allows only static
        // members. Anything else on the left is an instance, which allows only non-static ones.
        const bool isStatic = child->Has(Enum_APINodeFlags::E_static);
        if (objectNode && objectNode->Is(Enum_APINodeType::E_class) && !isStatic)
            return Error("Attempting to access non-static member \"" + member.Text + "\" from a type: " + object.Text);
        if (!(objectNode && objectNode->Is(Enum_APINodeType::E_class)) && isStatic)
            return Error("Attempting to access static member \"" + member.Text + "\" from an instance: " + object.Text);
        // A callable member gets the method separator and a property the plain one, so Lua text
        // reads "obj:Run" but "obj.Count".
        Push(TranscribedValue(
            object.Text + (IsCallable(child) ? MethodSeparator(m_t) : MemberSeparator(m_t)) + member.Text,
            TypeOf(child), child->Flags, child));
        return true;
    }
    if (!object.GetNode()) {
        // A name that had no node when it was pushed is looked up once more under its current
        // text, which may now differ from the source through prefixing or renaming.
        object = ResolveName(m_t, object.Text);
        if (!object.GetNode())
            return Error("Identifier \"" + object.Text + "\" not defined.");
    }
    Node owner = object.GetNode();
    Node child = FindChildNamed(owner, member.Text, false);
    if (!child)
        return Error("\"" + member.Text + "\" is not a member of \"" + owner->Name + "\"."
            + ReferenceLookupNote(*owner, &member.Text));
    Node type;
    int32_t flags = 0;
    // A constant is given the type Int. Nested namespaces and classes keep a null type, so the
    // next dot takes this same path again.
    if (child->Is(Enum_APINodeType::E_property) || child->Is(Enum_APINodeType::E_function)) {
        type = TypeOf(child);
        flags = child->Flags;
    } else if (child->Is(Enum_APINodeType::E_const)) {
        type = nodes.Int;
    }
    Push(TranscribedValue(object.Text + MemberSeparator(m_t) + member.Text, type, flags, child));
    return true;
}

// Finds what a brace list should build from the parameter it is passed to, and rewrites callee
// accordingly. Call has already popped the list's own arguments and name, so the stack top belongs
// to the enclosing call.
bool Evaluation::BraceList(TranscribedValue& callee, const std::vector<TranscribedValue>& arguments)
{
    if (callee.Text != "_QEN_CURLY")
        return Error("Function \"" + callee.Text + "\" does not exist.");
    // Searches a copy, since the enclosing call still needs its arguments. For "f(1, {2, 3})" the
    // copy holds f, marker, 1: one value is counted before the marker, so the list fills the
    // parameter at index 1, and f is left below the marker.
    std::deque<TranscribedValue> stack = m_t.Stack;
    int32_t position = 0;
    bool marker = false;
    while (!stack.empty()) {
        TranscribedValue value = std::move(stack.back());
        stack.pop_back();
        if (value.Text.empty()) {
            marker = true;
            break;
        }
        ++position;
    }
    if (!marker)
        return Error("Open curly bracket missing closing curly bracket.");
    TranscribedValue parent = stack.empty() ? TranscribedValue() : stack.back();
    Node function = parent.GetNode();
    if (!function)
        return Error("Parent function \"" + parent.Text + "\" does not exist.");
    if (function->Is(Enum_APINodeType::E_class)) {
        // When the enclosing call constructs a class, the parameters are those of a constructor,
        // chosen by the number of arguments already written before this list.
        Node constructor = function->Func_GetDefaultConstructor(position);
        if (!constructor)
            return Error("Could not deduce constructor for \"" + function->GetURI()
                + "\"; use the explicit type when using curly brackets.");
        function = constructor;
    }
    // The position counts from zero and must lie within the children, which serve as the
    // parameters; the message counts from one.
    if (size_t(position) >= function->Children.size())
        return Error(
            "Parent function \"" + parent.Text + "\" could not index argument " + std::to_string(position + 1) + ".");
    Node parameter = function->Children[size_t(position)];
    Node type = TypeOf(parameter);
    // For an array parameter the list becomes a call that makes an array, with the parameter's
    // type as the type of the result.
    if (parameter->Has(Enum_APINodeFlags::E_array)) {
        callee = TranscribedValue("Root.Array.Make", type, parameter->Flags, GetTranscriberNodes().ArrayMake);
        return true;
    }
    Node constructor;
    if (type) {
        // The constructor is chosen by the list's own argument count. A function generated from
        // that constructor is preferred, then one generated from the type; failing both, the
        // constructor itself is used, which may be null.
        constructor = type->Func_GetDefaultConstructor(int32_t(arguments.size()));
        if (constructor && !constructor->GeneratedFunctions.empty())
            constructor = constructor->GeneratedFunctions.Get(0).lock();
        else if (!type->GeneratedFunctions.empty())
            constructor = type->GeneratedFunctions.Get(0).lock();
    }
    callee = TranscribedValue(type ? type->GetURI() : String(), type, parameter->Flags, constructor);
    return true;
}

bool Evaluation::Call()
{
    // Arguments come off last first, so each goes in at the front to restore the written order.
    // The marker is consumed along the way, which leaves the callee on top.
    std::vector<TranscribedValue> arguments;
    for (;;) {
        if (m_t.Stack.empty())
            break;
        TranscribedValue value = Pop();
        if (value.Text.empty())
            break;
        arguments.insert(arguments.begin(), std::move(value));
    }
    TranscribedValue callee = Pop();
    const TranscriberNodes& nodes = GetTranscriberNodes();
    // A callee without a node is either a local array, which its flag shows and which can be
    // indexed, or a brace list or unknown name, which BraceList sorts out.
    if (!callee.GetNode() && !(callee.Flags & kTranscriberArray)) {
        if (!BraceList(callee, arguments))
            return false;
    }
    if (!CheckArgumentIdentifiers(m_t, arguments, callee.GetNode()))
        return false;
    // Here false just means that no intrinsic took the call, and it is written as a plain one
    // below. For a binary operator the same false ends the evaluation.
    if (TranscribeIntrinsicCall(m_t, callee.GetNode(), arguments))
        return true;
    Node node = callee.GetNode();
    Node resultType = TypeOf(node);
    if (node) {
        // For array functions the node declares a general type, while Member has already put the
        // element type on the callee, so that one is used.
        if (Node parent = node->Parent.lock(); SameNode(parent, nodes.ArrayValue))
            resultType = callee.GetType();
    }
    const bool lua = m_t.Language == kLanguageLua;
    String text;
    bool indexing = false;
    if (IsCallable(node) || IsKind(node, Enum_APINodeType::E_class)) {
        // "return" is a keyword, not a function path, so it replaces the callee's text; the
        // arguments still follow in parentheses.
        text = SameNode(node, nodes.Return) ? String("return") : ReplaceDots(callee.Text, ScopeSeparator(m_t));
    } else if (IsKind(node, Enum_APINodeType::E_type)) {
        return Error("Attempting to call \"" + node->Name + "\" as a function/constructor.");
    } else if (!node || (callee.Flags & kTranscriberArray) || SameNode(TypeOf(node), nodes.Variant)
        || node->Has(Enum_APINodeFlags::E_array)) {
        text = ReplaceDots(callee.Text, ScopeSeparator(m_t));
        m_t.IndexedElement = true;
        indexing = true;
    } else {
        return Error("Attempting to index \"" + node->Name + "\" which is not an array.");
    }
    // Hidden nodes are reported in the same words as names that do not exist. A null node passes,
    // since the walk upwards has nothing to test.
    if (IsHidden(node))
        return Error("Function \"" + callee.Text + "\" does not exist.");
    String open = "(";
    String close = ")";
    // A function without parameters that returns an array takes its arguments as an index into the
    // result: "GetItems(2)" becomes "GetItems()[(2) + 1]" in Lua and "GetItems()[2]" in C++.
    const bool returnedArray = IsKind(node, Enum_APINodeType::E_function) && node->Has(Enum_APINodeFlags::E_array)
        && node->Children.empty() && !arguments.empty();
    if (returnedArray) {
        open = lua ? "()[(" : "()[";
        close = lua ? ") + 1]" : "]";
    } else if (indexing || IsKind(node, Enum_APINodeType::E_property) || IsKind(node, Enum_APINodeType::E_arg)) {
        // Script indexes start at zero and Lua's at one, hence the addition. The inner parentheses
        // keep an index made of several operators together before one is added.
        open = lua ? "[(" : "[";
        close = lua ? ") + 1]" : "]";
    }
    text += open;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i)
            text += ", ";
        text += CallWithoutArguments(m_t, arguments[i]);
    }
    text += close;
    int32_t flags = node ? node->Flags : 0;
    // Calling a class constructs it, so the result's type is the class node itself, with the
    // pointer flag where Get_IsClass holds and no flags otherwise.
    if (IsKind(node, Enum_APINodeType::E_class)) {
        resultType = node;
        flags = node->Get_IsClass() ? kTranscriberPointer : 0;
    }
    // A call without a result is allowed only as the last step: "Log(1)" on its own passes, while
    // "Log(1) + 2" fails because the "+" is still queued.
    if (!m_items.empty() && !resultType)
        return Error("Function \"" + callee.Text + "\" does not return a value.");
    // The result carries no node, so a following member access goes by its type and treats it as
    // an instance.
    Push(TranscribedValue(text, resultType, flags));
    return true;
}

// Matches an "=" that is not part of a longer operator, capturing its neighbours so the
// replacement can put them back. "a = b" matches, while "a == b", "a <= b" and "a != b" do not.
// The pattern is compiled once, on first use.
const std::regex& LoneEqualsPattern()
{
    static const std::regex pattern(R"((^|[^!><+\-\/\|\&\%\^=])=($|[^=]))");
    return pattern;
}

} // namespace

// Returns the text and also leaves the full value on t.Stack, where callers can read its type and
// flags. Empty input returns an empty text and pushes nothing. An empty text is also returned on
// failure, when operands may remain on the stack.
String TranscribeExpression(ScriptTranscriber& t, const String& text, bool isValue)
{
    if (text.empty())
        return "";
    ScriptTranscriber& root = t.GetRoot();
    const TranscriptionKey key { text, isValue };
    // Finished results depend on the context's names and types, so they are kept per root, while
    // parses depend on the text alone and are shared more widely. A hit pushes the value too, so
    // the stack ends up as after a full evaluation.
    if (auto cached = root.ResultCache.find(key); cached != root.ResultCache.end()) {
        t.Stack.push_back(cached->second);
        return cached->second.Text;
    }
    t.Expression = text;
    ExpressionParseCache& parseCache = TheExpressionParseCache();
    ItemQueue items;
    if (const std::vector<ExpressionItem>* parsed = parseCache.Find(key)) {
        // The items are copied because evaluation empties the queue, and because nested work may
        // evict the cached entry meanwhile.
        items.assign(parsed->begin(), parsed->end());
    } else {
        String source = text;
        // In a value a lone "=" compares. String literals are not spared.
        if (isValue && std::regex_search(source, LoneEqualsPattern()))
            source = std::regex_replace(source, LoneEqualsPattern(), "$1==$2");
        source = FlattenLines(ReplaceBraceLists(source));
        ExpressionParser parser;
        if (!parser.Parse(source)) {
            ReportError(t, parser.JoinedMessages());
            return "";
        }
        items.assign(parser.Output().begin(), parser.Output().end());
        // Stored under the text as given, before the rewriting above, so a later hit skips those
        // steps as well. A failed parse returns earlier and is not stored.
        parseCache.Insert(key, std::vector<ExpressionItem>(parser.Output().begin(), parser.Output().end()));
    }
    // Cleared for each evaluation, so that indexing in an earlier expression does not affect
    // member lookups in this one.
    t.IndexedElement = false;
    Evaluation evaluation(t, items, isValue);
    while (!items.empty()) {
        // The item leaves the queue before it is handled; the handlers rely on this when they look
        // at the next item or test for the last one.
        ExpressionItem item = std::move(items.front());
        items.pop_front();
        if (!evaluation.Handle(item) || t.Failed)
            return "";
    }
    if (t.Stack.empty())
        return "";
    // Reached only when all items succeeded, so failed expressions are evaluated and reported
    // afresh.
    root.ResultCache[key] = t.Stack.back();
    return t.Stack.back().Text;
}

} // namespace QEN
