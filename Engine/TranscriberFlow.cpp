// Flow graphs written out as statements and control structures, one node at a time.
#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "Engine/ScriptTranscriberInternal.h"
#include "Engine/Scripter.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QEN {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Root::ScriptNode;
using Root::ScriptNodeEntry;
using NodePtr = StrongPtr<APINode>;

namespace {

// Array elements through the index test: a missing one logs and reads as empty.
template <class T> T ElementAt(const Array<T>& elements, int32_t index, const char* typeName)
{
    if (index >= 0 && size_t(index) < elements.size())
        return elements[size_t(index)];
    ReportBadArrayIndex(ArrayOperation::Access, typeName, index, uint32_t(elements.size()));
    return T();
}

String Argument(const ScriptNodeEntry& entry, int32_t index)
{
    return ElementAt(entry.Arguments, index, "String");
}

StrongPtr<ScriptNode> ConnectionTarget(const ScriptNode& node, int32_t index)
{
    return ElementAt(node.Connections, index, "Root::ScriptConnection").Node.lock();
}

bool OneOf(const NodePtr& node, std::initializer_list<const NodePtr*> nodes)
{
    for (const NodePtr* candidate : nodes) {
        if (SameNode(node, *candidate))
            return true;
    }
    return false;
}

constexpr int32_t kArrayers = int32_t(Enum_APINodeGeneratedFlags::E_arrayer_add)
    | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_insertat) | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_insert)
    | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_removeat) | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_remove)
    | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_getat) | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_getbackat)
    | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_setat) | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_setbackat)
    | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_clear) | int32_t(Enum_APINodeGeneratedFlags::E_arrayer_size);

// The argument list of a function entry: missing arguments get their defaults, extra ones are dropped.
String CallArguments(ScriptTranscriber& t, const NodePtr& function, const ScriptNodeEntry& entry)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const size_t parameters = function->Children.size();
    Array<String> texts(entry.Arguments.begin(), entry.Arguments.end());
    if (texts.size() > parameters)
        texts.resize(parameters);
    for (size_t i = texts.size(); i < parameters; ++i)
        texts.push_back(DefaultValueText(function->Children[i]));
    NodePtr valueType;
    int32_t valueFlags = 0;
    if (SameNode(function->Get_Type().lock(), n.ArrayValue)) {
        ScriptNodeEntry copy = entry;
        valueType = copy.Get_OverrideType().lock();
        valueFlags = entry.OverrideFlags & ~int32_t(Enum_APINodeFlags::E_array);
    }
    return TranscribeArguments(t, function, texts, valueType, valueFlags);
}

String BuildChain(ScriptTranscriber& t, ScriptNode& node)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    String chain;
    for (size_t i = 0; i < node.Entries.size(); ++i) {
        ScriptNodeEntry& entry = node.Entries[i];
        NodePtr api = entry.Get_NodeObject();
        if (!api
            || OneOf(api,
                { &n.Start, &n.Comment, &n.ValueBranch, &n.SubScript, &n.LoopRepeat, &n.LoopNumeric, &n.LoopInfinite,
                    &n.LoopWhile, &n.LoopUntil, &n.LoopArray, &n.LoopArrayReverse, &n.BranchSwitch, &n.BranchDifference,
                    &n.BranchRange }))
            continue;
        if (SameNode(api, n.Identifier)) {
            chain += (chain.empty() ? "" : ".") + Argument(entry, 0);
        } else if (SameNode(api, n.ValueSet)) {
            NodePtr valueType = entry.Get_OverrideType().lock();
            int32_t valueFlags = entry.OverrideFlags;
            TranscribedValue target = ResolveName(t, chain);
            if (NodePtr type = target.GetType()) {
                valueType = type;
                valueFlags = target.Flags;
            }
            chain += " = " + TranscribeArguments(t, api, { Argument(entry, 0) }, valueType, valueFlags);
        } else if (api->Is(Enum_APINodeType::E_function) || api->Is(Enum_APINodeType::E_event)) {
            chain += chain.empty() ? api->GetURI() : "." + api->Name;
            chain += "(" + CallArguments(t, api, entry) + ")";
        } else if (api->Is(Enum_APINodeType::E_property)) {
            const bool arrayerFollows = i + 1 < node.Entries.size() && [&] {
                NodePtr next = node.Entries[i + 1].Get_NodeObject();
                return next && (next->GeneratedFlags & kArrayers) != 0;
            }();
            if (!arrayerFollows)
                chain += (chain.empty() ? "" : ".") + api->Name;
        } else if (api->Is(Enum_APINodeType::E_unresolved)) {
            LogWarning("Unresolved script node: " + api->Name);
        }
    }
    return chain;
}

bool FunctionTyped(const NodePtr& node, const NodePtr& type)
{
    return node && node->Is(Enum_APINodeType::E_function) && SameNode(node->Get_Type().lock(), type);
}

bool Branches(const NodePtr& api)
{
    return api
        && (api->Has(Enum_APINodeFlags::E_branches)
            || (api->Get_BranchesScript() && api->Get_BranchesScript()->Get_Valid()));
}

// Where the walk writes a node's connections: the first `bodies` as nested blocks of a branch, and the first
// one after the node, in its block, when `continues`. Follows the choices of BranchText.
struct ConnectionLayout {
    size_t bodies = 0;
    bool continues = false;
};

ConnectionLayout LayoutOf(ScriptNode& node)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const NodePtr api = node.Entries.empty() ? nullptr : node.Entries.back().Get_NodeObject();
    const size_t count = node.Connections.size();
    if (FunctionTyped(api, n.Bool) && node.Wait)
        return { 0, true };
    if (FunctionTyped(api, n.Bool) && count == 2)
        return { 2, false };
    if ((FunctionTyped(api, n.Int) && Branches(api)) || SameNode(api, n.BranchSwitch))
        return { count, false };
    if (SameNode(api, n.BranchDifference))
        return { std::min<size_t>(count, 2), false };
    if (SameNode(api, n.BranchRange))
        return { std::min<size_t>(count, 3), false };
    return { 0, true };
}

// Finds the nodes of one graph (siblings) that a goto could not reach in Lua, where a label is seen only in its
// own block and the blocks inside it: a node first written inside one branch and reached again from outside
// it. Those nodes go after the graph's text, at its outer level; that may in turn hide other labels, so the
// walk repeats until nothing new turns up.
class LabelPlan {
public:
    explicit LabelPlan(const StrongPtr<ScriptNode>& first)
        : m_first(first)
    {
    }

    Array<StrongPtr<ScriptNode>> Hoisted()
    {
        for (;;) {
            m_seen.clear();
            m_parents.assign(1, -1);
            m_found.clear();
            Visit(m_first, 0, nullptr);
            for (size_t i = 0; i < m_hoisted.size(); ++i)
                Visit(m_hoisted[i], 0, m_hoisted[i].Ptr());
            if (m_found.empty())
                return m_hoisted;
            for (const StrongPtr<ScriptNode>& node : m_found) {
                if (m_hoistedSet.insert(node.Ptr()).second)
                    m_hoisted.push_back(node);
            }
        }
    }

private:
    bool Encloses(int32_t outer, int32_t block) const
    {
        for (; block >= 0; block = m_parents[size_t(block)]) {
            if (block == outer)
                return true;
        }
        return false;
    }

    // The same order as TranscribeNode: branch bodies first, each in a block of its own, then what follows.
    void Visit(const StrongPtr<ScriptNode>& handle, int32_t block, const ScriptNode* section)
    {
        if (!handle)
            return;
        ScriptNode* node = handle.Ptr();
        const bool hoisted = m_hoistedSet.count(node) != 0;
        auto seen = m_seen.find(node);
        if (seen != m_seen.end()) {
            if (!hoisted && !Encloses(seen->second, block))
                m_found.push_back(handle);
            return;
        }
        if (hoisted && node != section)
            return;
        m_seen[node] = block;
        const ConnectionLayout layout = LayoutOf(*node);
        for (size_t i = 0; i < layout.bodies && i < node->Connections.size(); ++i) {
            m_parents.push_back(block);
            Visit(node->Connections[i].Node.lock(), int32_t(m_parents.size() - 1), section);
        }
        if (layout.continues && !node->Connections.empty())
            Visit(node->Connections[0].Node.lock(), block, section);
    }

    StrongPtr<ScriptNode> m_first;
    Array<StrongPtr<ScriptNode>> m_hoisted;
    std::unordered_set<const ScriptNode*> m_hoistedSet;
    std::unordered_map<const ScriptNode*, int32_t> m_seen;
    std::vector<int32_t> m_parents;
    Array<StrongPtr<ScriptNode>> m_found;
};

// Whether the text's last line returns: nothing may follow it in its block.
bool EndsWithReturn(const String& text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    size_t first = start == String::npos ? 0 : start + 1;
    while (first < end && text[first] == '\t')
        ++first;
    return text.compare(first, 6, "return") == 0;
}

String LoopText(ScriptTranscriber& t, ScriptTranscriber& child, ScriptNode& node, const NodePtr& kind,
    const ScriptNodeEntry& last, const String& indent)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const String inner = indent + "\t";
    const String body = TranscribeGraph(node.Nodes[0], child, inner);
    const String a0 = Argument(last, 0);
    String output;
    if (SameNode(kind, n.LoopRepeat)) {
        String i;
        output += DeclareQuickLocal(t, i, n.Int, "0", indent);
        const String step = TranscribeExpression(t, i + " = " + i + " + 1", false);
        return output + WhileText(t, i + " < " + a0, indent, body + inner + step + "\n");
    }
    if (SameNode(kind, n.LoopArray) || SameNode(kind, n.LoopArrayReverse)) {
        const String a1 = Argument(last, 1);
        const bool forward = SameNode(kind, n.LoopArray);
        String i;
        output += DeclareQuickLocal(t, i, n.Int, forward ? "0" : "Root.Array.Size(" + a1 + ") - 1", indent);
        const String step = TranscribeExpression(t, i + " = " + i + (forward ? " + 1" : " - 1"), false);
        const String fetch = TranscribeExpression(t, a0 + " = " + a1 + "(" + i + ")", false);
        const String condition = forward ? i + " < Root.Array.Size(" + a1 + ")" : i + " >= 0";
        return output + WhileText(t, condition, indent, inner + fetch + "\n" + body + inner + step + "\n");
    }
    if (SameNode(kind, n.LoopNumeric)) {
        const String start = Argument(last, 1);
        const String end = Argument(last, 2);
        const String stepText = Argument(last, 3);
        output += indent + TranscribeExpression(t, a0 + " = " + start, false) + "\n";
        const double sign = std::strtod(stepText.c_str(), nullptr);
        String condition;
        if (sign > 0)
            condition = a0 + " <= " + end;
        else if (sign < 0)
            condition = a0 + " >= " + end;
        else
            condition = "(" + stepText + " >= 0) ? (" + a0 + " <= " + end + ") : (" + a0 + " >= " + end + ")";
        const String step = TranscribeExpression(t, a0 + " = " + a0 + " + " + stepText, false);
        return output + WhileText(t, condition, indent, body + inner + step + "\n");
    }
    if (SameNode(kind, n.LoopInfinite))
        return WhileText(t, "1", indent, body);
    if (SameNode(kind, n.LoopWhile))
        return WhileText(t, a0, indent, body);
    return WhileText(t, "!(" + a0 + ")", indent, body);
}

// The branching constructs; false when the node is none of them.
bool BranchText(ScriptTranscriber& t, ScriptTranscriber& child, ScriptNode& node, const NodePtr& api,
    const ScriptNodeEntry& last, const String& chain, const String& indent, String& output)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const String inner = indent + "\t";
    auto body = [&](int32_t index) { return TranscribeNode(ConnectionTarget(node, index), child, inner); };
    const size_t count = node.Connections.size();
    if (FunctionTyped(api, n.Bool) && node.Wait) {
        output += WhileText(t, "!(" + chain + ")", indent, inner + "Root.Delay(Root.Time(0));\n");
        output += TranscribeNode(ConnectionTarget(node, 0), child, indent);
        return true;
    }
    if (FunctionTyped(api, n.Bool) && count == 2) {
        output += IfElseText(t, indent, IfElseKind::If, chain, body(0));
        output += IfElseText(t, indent, IfElseKind::Else, "", body(1));
        output += IfElseText(t, indent, IfElseKind::End, "", "");
        return true;
    }
    if (FunctionTyped(api, n.Int) && Branches(api)) {
        String v;
        output += DeclareQuickLocal(t, v, n.Int, chain, indent);
        for (size_t i = 0; i < count; ++i)
            output += IfElseText(t, indent, i == 0 ? IfElseKind::If : IfElseKind::ElseIf, v + " = " + std::to_string(i),
                body(int32_t(i)));
        if (count > 0)
            output += IfElseText(t, indent, IfElseKind::End, "", "");
        return true;
    }
    if (SameNode(api, n.BranchDifference)) {
        output += IfElseText(t, indent, IfElseKind::If,
            "Math.Absolute((" + Argument(last, 0) + ") - (" + Argument(last, 1) + ")) <= (" + Argument(last, 2) + ")",
            body(0));
        if (count > 1)
            output += IfElseText(t, indent, IfElseKind::Else, "", body(1));
        output += IfElseText(t, indent, IfElseKind::End, "", "");
        return true;
    }
    if (SameNode(api, n.BranchRange)) {
        String v, lo, hi;
        output += DeclareQuickLocal(t, v, nullptr, Argument(last, 0), indent);
        output += DeclareQuickLocal(t, lo, nullptr, Argument(last, 1), indent);
        output += DeclareQuickLocal(t, hi, nullptr, Argument(last, 2), indent);
        const String tests[] = { v + " < " + lo, lo + " <= " + v + " && " + v + " <= " + hi, v + " > " + hi };
        bool written = false;
        for (size_t i = 0; i < 3 && i < count; ++i) {
            output += IfElseText(t, indent, written ? IfElseKind::ElseIf : IfElseKind::If, tests[i], body(int32_t(i)));
            written = true;
        }
        if (written)
            output += IfElseText(t, indent, IfElseKind::End, "", "");
        return true;
    }
    if (SameNode(api, n.BranchSwitch)) {
        String v;
        output += DeclareQuickLocal(t, v, nullptr, Argument(last, 0), indent);
        String cases = Argument(last, 1);
        if (cases.size() >= 2 && cases.front() == '{' && cases.back() == '}')
            cases = cases.substr(1, cases.size() - 2);
        const StringArray list = SplitTopLevel(cases);
        for (size_t i = 0; i < count; ++i) {
            if (i + 1 == count) {
                output += IfElseText(t, indent, IfElseKind::Else, "", body(int32_t(i)));
            } else {
                const String value = TranscribeExpression(t, i < list.size() ? list[i] : String(), true);
                output += IfElseText(
                    t, indent, i == 0 ? IfElseKind::If : IfElseKind::ElseIf, v + " = " + value, body(int32_t(i)));
            }
        }
        if (count >= 1)
            output += IfElseText(t, indent, IfElseKind::End, "", "");
        return true;
    }
    return false;
}

// The context's engine's scripter of the language; none for languages that do not run.
Scripter* FindScripter(ScriptContext& context, int32_t language)
{
    Engine* engine = context.mEngine ? context.mEngine : gEngine;
    if (!engine)
        return nullptr;
    auto found = engine->mScripters.find(language);
    return found == engine->mScripters.end() ? nullptr : found->second.get();
}

// A root transcriber for a run in the context; only languages that run have a scripter, the others keep
// names as they are.
void SetUpRoot(ScriptTranscriber& root, ScriptContext& context, int32_t language)
{
    root.Language = language;
    root.Context = &context;
    root.ReportErrors = context.mReportErrors;
    root.ErrorsAsErrors = context.mErrorsAsErrors;
    root.Scripter = FindScripter(context, language);
}

} // namespace

String WhileText(ScriptTranscriber& t, const String& condition, const String& indent, const String& body)
{
    const String c = TranscribeExpression(t, condition, true);
    if (t.Language == kLanguageLua)
        return indent + "while (" + c + ") ~= 0 do\n" + body + indent + "end\n";
    if (t.Language == kLanguageCPP)
        return indent + "while (" + c + ") {\n" + body + indent + "}\n";
    return "";
}

String TranscribeNode(const StrongPtr<ScriptNode>& handle, ScriptTranscriber& t, const String& indent)
{
    if (!handle)
        return "";
    ScriptNode& node = *handle;
    ScriptTranscriber& root = t.GetRoot();
    const bool hoisted = root.Hoisted.count(&node) != 0;
    if (node.Marked || (hoisted && root.Section != &node))
        return GotoText(t, "g" + std::to_string(node.Goto));
    String output;
    // A hoisted node has its number already; its label is written by TranscribeGraph.
    if (node.Visits > 1 && !hoisted) {
        node.Goto = ++t.GetRoot().Counter;
        const String label = "g" + std::to_string(node.Goto);
        if (t.Language == kLanguageLua)
            output += "::" + label + "::\n";
        else if (t.Language == kLanguageCPP)
            output += label + ":\n";
    }
    node.Marked = true;
    const String chain = BuildChain(t, node);
    ScriptTranscriber child(t);
    const ScriptNodeEntry last = node.Entries.empty() ? ScriptNodeEntry() : node.Entries.back();
    NodePtr api = node.Entries.empty() ? nullptr : node.Entries.back().Get_NodeObject();
    if (BranchText(t, child, node, api, last, chain, indent, output))
        return output;
    const TranscriberNodes& n = GetTranscriberNodes();
    if (SameNode(api, n.SubScript) && !node.Nodes.empty()) {
        output += TranscribeGraph(node.Nodes[0], child, indent);
    } else if (!node.Nodes.empty()
        && OneOf(api,
            { &n.LoopRepeat, &n.LoopArray, &n.LoopArrayReverse, &n.LoopNumeric, &n.LoopInfinite, &n.LoopWhile,
                &n.LoopUntil })) {
        output += LoopText(t, child, node, api, last, indent);
    } else {
        const String statement = TranscribeExpression(t, chain, false);
        if (!statement.empty())
            output += indent + statement + ";\n";
    }
    if (!node.Connections.empty())
        output += TranscribeNode(node.Connections[0].Node.lock(), child, indent);
    return output;
}

String TranscribeGraph(const StrongPtr<ScriptNode>& first, ScriptTranscriber& t, const String& indent)
{
    // Native text may jump into blocks; only Lua needs the plan.
    if (t.Language != kLanguageLua || !first)
        return TranscribeNode(first, t, indent);
    const Array<StrongPtr<ScriptNode>> hoisted = LabelPlan(first).Hoisted();
    if (hoisted.empty())
        return TranscribeNode(first, t, indent);
    ScriptTranscriber& root = t.GetRoot();
    for (const StrongPtr<ScriptNode>& node : hoisted) {
        node->Goto = ++root.Counter;
        root.Hoisted.insert(node.Ptr());
    }
    String text = TranscribeNode(first, t, indent);
    const String end = "g" + std::to_string(++root.Counter);
    const ScriptNode* saved = root.Section;
    bool jumpsToEnd = false;
    // Each hoisted node runs on to the end of the graph, as it did where it was reached.
    for (const StrongPtr<ScriptNode>& node : hoisted) {
        if (!EndsWithReturn(text)) {
            text += GotoText(t, end);
            jumpsToEnd = true;
        }
        text += "::g" + std::to_string(node->Goto) + "::\n";
        root.Section = node.Ptr();
        text += TranscribeNode(node, t, indent);
    }
    root.Section = saved;
    return jumpsToEnd || !EndsWithReturn(text) ? text + "::" + end + "::\n" : text;
}

String TranscribeScript(
    ScriptContext& context, const StrongPtr<Root::Script>& script, int32_t language, bool keepOnError)
{
    Root::Script& source = *CheckPointer(script);
    if (source.Language == language)
        return source.Code;
    ScriptTranscriber root;
    SetUpRoot(root, context, language);
    Array<StrongPtr<ScriptNode>> all;
    if (source.RootNode)
        all = source.RootNode->Func_GetAllNodes(true);
    for (const StrongPtr<ScriptNode>& node : all) {
        CheckPointer(node)->Visits = 0;
        node->Marked = false;
    }
    for (const StrongPtr<ScriptNode>& node : all) {
        for (const Root::ScriptConnection& connection : node->Connections) {
            if (StrongPtr<ScriptNode> target = connection.Node.lock())
                ++target->Visits;
        }
    }
    StrongPtr<ScriptNode> first;
    if (source.RootNode)
        first = ElementAt(source.RootNode->Nodes, 0, "Root::ScriptNode");
    const String text = TranscribeGraph(first, root, "");
    if (root.Failed && !keepOnError)
        return "";
    return text;
}

const Array<String>& TranscribedLines(const StrongPtr<Root::Script>& handle, ScriptContext& context)
{
    Root::Script& script = *CheckPointer(handle);
    if (script.CachedTestInstanceCounter == Root::SystemInfo::TestInstanceLaunchedCounter
        && !script.m_CachedLines.empty())
        return script.m_CachedLines;
    if (script.Language == int32_t(Root::Enum_ScriptLanguage::E_Flow)) {
        if (script.RootNode)
            script.RootNode->Set_Script(handle);
        script.m_CachedSource = TranscribeScript(context, handle, kLanguageLua, false);
    } else {
        ScriptTranscriber transcriber;
        SetUpRoot(transcriber, context, kLanguageLua);
        script.m_CachedSource = TranscribeExpression(transcriber, script.Code, true);
    }
    script.m_CachedLines = SplitString(script.m_CachedSource, "\n");
    script.CachedTestInstanceCounter = Root::SystemInfo::TestInstanceLaunchedCounter;
    return script.m_CachedLines;
}

} // namespace QEN
