// Flow graphs written out as statements and control structures, one node at a time.
#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/Scripter.h"
#include "Engine/ScriptTranscriber.h"
#include "Engine/ScriptTranscriberInternal.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
            m_open.assign(1, true);
            m_found.clear();
            Visit(m_first, nullptr);
            for (size_t i = 0; i < m_hoisted.size(); ++i)
                Visit(m_hoisted[i], m_hoisted[i].Ptr());
            if (m_found.empty())
                return m_hoisted;
            for (const StrongPtr<ScriptNode>& node : m_found) {
                if (m_hoistedSet.insert(node.Ptr()).second)
                    m_hoisted.push_back(node);
            }
        }
    }

private:
    // One step of the walk: a node to visit in a block, a branch body that opens a block of its own first, or the
    // end of a body's block.
    struct Item {
        enum class Kind { Visit, Body, Close } kind;
        StrongPtr<ScriptNode> node;
        int32_t block;
    };

    // The same order as the text is written: branch bodies first, each in a block of its own, then what follows.
    // The walk keeps its own stack, so a long chain or deep nesting costs no native stack. A block is open while
    // its body is walked: the open blocks are those around the node being visited, whose labels it can see.
    void Visit(const StrongPtr<ScriptNode>& start, const ScriptNode* section)
    {
        std::vector<Item> pending { { Item::Kind::Visit, start, 0 } };
        while (!pending.empty()) {
            Item item = std::move(pending.back());
            pending.pop_back();
            if (item.kind == Item::Kind::Close) {
                m_open[size_t(item.block)] = false;
                continue;
            }
            int32_t block = item.block;
            if (item.kind == Item::Kind::Body) {
                block = int32_t(m_open.size());
                m_open.push_back(true);
                pending.push_back({ Item::Kind::Close, nullptr, block });
            }
            if (!item.node)
                continue;
            ScriptNode* node = item.node.Ptr();
            const bool hoisted = m_hoistedSet.count(node) != 0;
            auto seen = m_seen.find(node);
            if (seen != m_seen.end()) {
                if (!hoisted && !m_open[size_t(seen->second)])
                    m_found.push_back(item.node);
                continue;
            }
            if (hoisted && node != section)
                continue;
            m_seen[node] = block;
            const ConnectionLayout layout = LayoutOf(*node);
            if (layout.continues && !node->Connections.empty())
                pending.push_back({ Item::Kind::Visit, node->Connections[0].Node.lock(), block });
            for (size_t i = std::min(layout.bodies, node->Connections.size()); i > 0; --i)
                pending.push_back({ Item::Kind::Body, node->Connections[i - 1].Node.lock(), block });
        }
    }

    StrongPtr<ScriptNode> m_first;
    Array<StrongPtr<ScriptNode>> m_hoisted;
    std::unordered_set<const ScriptNode*> m_hoistedSet;
    std::unordered_map<const ScriptNode*, int32_t> m_seen;
    std::vector<bool> m_open;
    Array<StrongPtr<ScriptNode>> m_found;
};

// ---- Text in pieces ----

// A graph's text grows in pieces that are moved, never copied, into the text around them: a body written deep
// inside branches is copied once, when the whole text is joined.
using Pieces = std::list<String>;

void Append(Pieces& pieces, String text)
{
    if (text.empty())
        return;
    // Short texts join the last piece, so a long chain of statements makes few pieces.
    if (!pieces.empty() && pieces.back().size() < 4096)
        pieces.back() += text;
    else
        pieces.push_back(std::move(text));
}

void Splice(Pieces& pieces, Pieces&& more)
{
    pieces.splice(pieces.end(), more);
}

String Join(Pieces& pieces)
{
    size_t size = 0;
    for (const String& piece : pieces)
        size += piece.size();
    String text;
    text.reserve(size);
    for (const String& piece : pieces)
        text += piece;
    return text;
}

// The opening and closing lines of WhileText, around a body written elsewhere.
std::pair<String, String> WhileParts(ScriptTranscriber& t, const String& condition, const String& indent)
{
    const String c = TranscribeExpression(t, condition, true);
    if (t.Language == kLanguageLua)
        return { indent + "while (" + c + ") ~= 0 do\n", indent + "end\n" };
    if (t.Language == kLanguageCPP)
        return { indent + "while (" + c + ") {\n", indent + "}\n" };
    return {};
}

// WhileText around pieces: the body goes in between without a copy; an unknown language writes nothing.
Pieces WhilePieces(ScriptTranscriber& t, const String& condition, const String& indent, Pieces&& body)
{
    auto [opening, closing] = WhileParts(t, condition, indent);
    Pieces text;
    if (opening.empty())
        return text;
    Append(text, std::move(opening));
    Splice(text, std::move(body));
    Append(text, std::move(closing));
    return text;
}

// A loop deep in a Lua text takes no block of its own: a test that jumps past it, and a jump back to the test. Lua
// reads blocks nested only about a hundred deep.
struct FlatLoop {
    String top;
    String exit;
};

Pieces FlatWhilePieces(
    ScriptTranscriber& t, const String& condition, const String& indent, Pieces&& body, const FlatLoop& labels)
{
    const String c = TranscribeExpression(t, condition, true);
    Pieces output;
    Append(output, "::" + labels.top + "::\n" + indent + "if (" + c + ") == 0 then goto " + labels.exit + " end\n");
    Splice(output, std::move(body));
    Append(output, indent + "goto " + labels.top + "\n::" + labels.exit + "::\n");
    return output;
}

// A loop written around its body, which was written first: the quick locals and step statements follow it in
// numbering, as they are declared once the body is known. A flat loop's body lies at the loop's own indent.
Pieces LoopText(ScriptTranscriber& t, const NodePtr& kind, const ScriptNodeEntry& last, const String& indent,
    Pieces&& body, const FlatLoop* flat = nullptr)
{
    const auto loop = [&t, &indent, flat](const String& condition, Pieces&& inside) {
        return flat ? FlatWhilePieces(t, condition, indent, std::move(inside), *flat)
                    : WhilePieces(t, condition, indent, std::move(inside));
    };
    const TranscriberNodes& n = GetTranscriberNodes();
    // An endless loop has no arguments: none is read, so none is reported missing.
    if (SameNode(kind, n.LoopInfinite))
        return loop("1", std::move(body));
    const String inner = flat ? indent : indent + "\t";
    const String a0 = Argument(last, 0);
    Pieces output;
    if (SameNode(kind, n.LoopRepeat)) {
        String i;
        Append(output, DeclareQuickLocal(t, i, n.Int, "0", indent));
        const String step = TranscribeExpression(t, i + " = " + i + " + 1", false);
        Append(body, inner + step + "\n");
        Splice(output, loop(i + " < " + a0, std::move(body)));
        return output;
    }
    if (SameNode(kind, n.LoopArray) || SameNode(kind, n.LoopArrayReverse)) {
        const String a1 = Argument(last, 1);
        const bool forward = SameNode(kind, n.LoopArray);
        String i;
        Append(output, DeclareQuickLocal(t, i, n.Int, forward ? "0" : "Root.Array.Size(" + a1 + ") - 1", indent));
        const String step = TranscribeExpression(t, i + " = " + i + (forward ? " + 1" : " - 1"), false);
        const String fetch = TranscribeExpression(t, a0 + " = " + a1 + "(" + i + ")", false);
        const String condition = forward ? i + " < Root.Array.Size(" + a1 + ")" : i + " >= 0";
        Pieces whole;
        Append(whole, inner + fetch + "\n");
        Splice(whole, std::move(body));
        Append(whole, inner + step + "\n");
        Splice(output, loop(condition, std::move(whole)));
        return output;
    }
    if (SameNode(kind, n.LoopNumeric)) {
        const String start = Argument(last, 1);
        const String end = Argument(last, 2);
        const String stepText = Argument(last, 3);
        Append(output, indent + TranscribeExpression(t, a0 + " = " + start, false) + "\n");
        const double sign = std::strtod(stepText.c_str(), nullptr);
        String condition;
        if (sign > 0)
            condition = a0 + " <= " + end;
        else if (sign < 0)
            condition = a0 + " >= " + end;
        else
            condition = "(" + stepText + " >= 0) ? (" + a0 + " <= " + end + ") : (" + a0 + " >= " + end + ")";
        const String step = TranscribeExpression(t, a0 + " = " + a0 + " + " + stepText, false);
        Append(body, inner + step + "\n");
        Splice(output, loop(condition, std::move(body)));
        return output;
    }
    if (SameNode(kind, n.LoopWhile))
        return loop(a0, std::move(body));
    return loop("!(" + a0 + ")", std::move(body));
}

// ---- The walk ----

// Branch bodies and nested graphs deeper than this are not written: the script is refused with an Error. A
// linear chain is no nesting and has no bound.
constexpr int kMaxFlowNesting = 1000;
// From this level down, Lua text takes no blocks for branches and loops but tests that jump and labels: Lua reads
// blocks nested only about a hundred deep, and the walk writes down to its own bound.
constexpr int kNestedLuaLevels = 32;

// Writes a graph without recursion: each chain of nodes joined by first connections is one frame that writes node
// after node into its text, and a branch body or a nested graph is a frame of its own above it, whose text its
// owner takes when it is done. The frames do what TranscribeNode and TranscribeGraph describe, in the same order.
class FlowWalk {
public:
    explicit FlowWalk(ScriptTranscriber& root)
        : m_root(root)
    {
    }

    Pieces Node(const StrongPtr<ScriptNode>& node, ScriptTranscriber& t, const String& indent)
    {
        return Run(std::make_unique<ChainFrame>(node, t, indent, 0));
    }

    Pieces Graph(const StrongPtr<ScriptNode>& first, ScriptTranscriber& t, const String& indent)
    {
        return Run(std::make_unique<GraphFrame>(first, t, indent, 0));
    }

private:
    struct Frame {
        Frame(ScriptTranscriber& transcriber, String indentText, int nesting)
            : t(&transcriber)
            , indent(std::move(indentText))
            , level(nesting)
        {
        }
        virtual ~Frame() = default;
        // Runs until the frame has pushed one frame above it (false) or is done (true).
        virtual bool Step(FlowWalk& walk) = 0;
        // The text of the frame pushed last, now done, and whether it ends with a return.
        virtual void Receive(Pieces&& result, bool endsReturning) = 0;
        // Lua text without blocks of its own for branches and loops.
        bool Flat() const { return t->Language == kLanguageLua && level >= kNestedLuaLevels; }

        ScriptTranscriber* t;
        String indent;
        int level;
        Pieces text;
        // The text's last statement returns: nothing may follow it in its block.
        bool returns = false;
        // Where a break jumps inside a flat loop; empty where Lua's break ends the loop.
        String loopExit;
    };

    // A part of a node's text that needs a walk of its own: a branch body or a nested graph, written with the
    // node's child transcriber, and what the node does before it starts and with its text.
    struct Part {
        enum class Kind { Body, Graph } kind;
        std::function<StrongPtr<ScriptNode>()> target;
        String indent;
        std::function<void()> before;
        std::function<void(Pieces&&)> after;
        // A loop's body: a break inside ends this loop, at the flat loop's exit when it has one.
        bool loopBody = false;
        std::shared_ptr<FlatLoop> flatLoop;
    };

    struct ChainFrame : Frame {
        ChainFrame(const StrongPtr<ScriptNode>& first, ScriptTranscriber& transcriber, String indentText, int nesting)
            : Frame(transcriber, std::move(indentText), nesting)
            , node(first)
        {
        }
        bool Step(FlowWalk& walk) override;
        void Receive(Pieces&& result, bool) override
        {
            parts[nextPart].after(std::move(result));
            ++nextPart;
        }
        // Starts the node: its label, chain and construct; the parts it needs are queued.
        void Begin(FlowWalk& walk);

        StrongPtr<ScriptNode> node;
        // The node is its graph's first, entered where the graph starts.
        bool entered = false;
        bool begun = false;
        // The node's child transcriber: the one its parts are written with, and the next node's own.
        std::unique_ptr<ScriptTranscriber> child;
        // The transcriber of the node being written, when this frame made it.
        std::unique_ptr<ScriptTranscriber> owned;
        std::vector<Part> parts;
        size_t nextPart = 0;
        std::function<void()> finish;
        // The node written after this one with the child transcriber, when the construct continues.
        bool continues = false;
        StrongPtr<ScriptNode> next;
    };

    struct GraphFrame : Frame {
        GraphFrame(
            const StrongPtr<ScriptNode>& firstNode, ScriptTranscriber& transcriber, String indentText, int nesting)
            : Frame(transcriber, std::move(indentText), nesting)
            , first(firstNode)
        {
        }
        bool Step(FlowWalk& walk) override;
        void Receive(Pieces&& result, bool endsReturning) override
        {
            Splice(text, std::move(result));
            returns = endsReturning;
        }

        StrongPtr<ScriptNode> first;
        int stage = 0;
        Array<StrongPtr<ScriptNode>> hoisted;
        size_t nextHoisted = 0;
        String end;
        const ScriptNode* saved = nullptr;
        bool jumpsToEnd = false;
    };

    Pieces Run(std::unique_ptr<Frame> first)
    {
        std::vector<std::unique_ptr<Frame>> frames;
        frames.push_back(std::move(first));
        m_frames = &frames;
        for (;;) {
            const size_t depth = frames.size();
            const bool done = frames.back()->Step(*this);
            if (!done || frames.size() > depth)
                continue;
            Pieces result = std::move(frames.back()->text);
            const bool returns = frames.back()->returns;
            frames.pop_back();
            if (frames.empty())
                return result;
            frames.back()->Receive(std::move(result), returns);
        }
    }

    // A frame above the one that pushes it breaks out of the same loop.
    void Push(std::unique_ptr<Frame> frame, const Frame& from)
    {
        frame->loopExit = from.loopExit;
        m_frames->push_back(std::move(frame));
    }

    // Starts the frame's next part, or refuses it past the nesting bound (an empty text); false when refused.
    bool StartPart(ChainFrame& frame, Part& part)
    {
        if (part.before)
            part.before();
        if (frame.level >= kMaxFlowNesting) {
            if (!m_tooDeep)
                LogError("Flow graph nested more than " + std::to_string(kMaxFlowNesting)
                    + " levels deep: the script is not run.");
            m_tooDeep = true;
            m_root.Failed = true;
            return false;
        }
        const StrongPtr<ScriptNode> target = part.target();
        if (part.kind == Part::Kind::Body)
            Push(std::make_unique<ChainFrame>(target, *frame.child, part.indent, frame.level + 1), frame);
        else
            Push(std::make_unique<GraphFrame>(target, *frame.child, part.indent, frame.level + 1), frame);
        if (part.loopBody)
            m_frames->back()->loopExit = part.flatLoop ? part.flatLoop->exit : String();
        return true;
    }

    // The branching constructs, as parts; false when the node is none of them.
    bool PlanBranch(ChainFrame& frame, const NodePtr& api, const ScriptNodeEntry& last, const String& chain);

    ScriptTranscriber& m_root;
    std::vector<std::unique_ptr<Frame>>* m_frames = nullptr;
    bool m_tooDeep = false;
};

bool FlowWalk::PlanBranch(ChainFrame& frame, const NodePtr& api, const ScriptNodeEntry& last, const String& chain)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    ScriptTranscriber& t = *frame.t;
    const String indent = frame.indent;
    const String inner = indent + "\t";
    ScriptNode* node = frame.node.Ptr();
    Pieces& output = frame.text;
    const size_t count = node->Connections.size();
    // A body of the branch: the connection's node in a block of its own, after the heading that kind and
    // condition give (the condition is read once the body is written).
    // Deep in a Lua text a branch takes no blocks: each body lies at the branch's indent, after a test that jumps past
    // it to the next alternative, and jumps to the branch's end once it has run.
    const bool flat = frame.Flat();
    auto ending = std::make_shared<String>();
    const auto body = [&](size_t index, IfElseKind kind, std::function<String()> condition,
                          std::function<void()> before = nullptr) {
        if (flat) {
            frame.parts.push_back({ Part::Kind::Body, [node, index] { return ConnectionTarget(*node, int32_t(index)); },
                indent, std::move(before),
                [&t, &output, indent, kind, ending, condition = std::move(condition)](Pieces&& written) {
                    ScriptTranscriber& root = t.GetRoot();
                    if (ending->empty())
                        *ending = "g" + std::to_string(++root.Counter);
                    if (kind == IfElseKind::Else) {
                        Splice(output, std::move(written));
                        return;
                    }
                    const String next = "g" + std::to_string(++root.Counter);
                    const String c = TranscribeExpression(t, condition(), true);
                    Append(output, indent + "if (" + c + ") == 0 then goto " + next + " end\n");
                    Splice(output, std::move(written));
                    Append(output, indent + "goto " + *ending + "\n::" + next + "::\n");
                },
                false, nullptr });
            return;
        }
        frame.parts.push_back({ Part::Kind::Body, [node, index] { return ConnectionTarget(*node, int32_t(index)); },
            inner, std::move(before),
            [&t, &output, indent, kind, condition = std::move(condition)](Pieces&& written) {
                Append(output, IfElseText(t, indent, kind, condition(), ""));
                Splice(output, std::move(written));
            },
            false, nullptr });
    };
    const auto end = [&t, &output, indent, flat, ending] {
        if (!flat)
            Append(output, IfElseText(t, indent, IfElseKind::End, "", ""));
        else if (!ending->empty())
            Append(output, "::" + *ending + "::\n");
    };
    if (FunctionTyped(api, n.Bool) && node->Wait) {
        Append(output, WhileText(t, "!(" + chain + ")", indent, inner + "Root.Delay(Root.Time(0));\n"));
        frame.continues = true;
        frame.next = ConnectionTarget(*node, 0);
        return true;
    }
    if (FunctionTyped(api, n.Bool) && count == 2) {
        body(0, IfElseKind::If, [chain] { return chain; });
        body(1, IfElseKind::Else, [] { return String(); });
        frame.finish = end;
        return true;
    }
    if (FunctionTyped(api, n.Int) && Branches(api)) {
        String v;
        Append(output, DeclareQuickLocal(t, v, n.Int, chain, indent));
        for (size_t i = 0; i < count; ++i)
            body(i, i == 0 ? IfElseKind::If : IfElseKind::ElseIf, [v, i] { return v + " = " + std::to_string(i); });
        if (count > 0)
            frame.finish = end;
        return true;
    }
    if (SameNode(api, n.BranchDifference)) {
        const String test
            = "Math.Absolute((" + Argument(last, 0) + ") - (" + Argument(last, 1) + ")) <= (" + Argument(last, 2) + ")";
        body(0, IfElseKind::If, [test] { return test; });
        if (count > 1)
            body(1, IfElseKind::Else, [] { return String(); });
        frame.finish = end;
        return true;
    }
    if (SameNode(api, n.BranchRange)) {
        String v, lo, hi;
        Append(output, DeclareQuickLocal(t, v, nullptr, Argument(last, 0), indent));
        Append(output, DeclareQuickLocal(t, lo, nullptr, Argument(last, 1), indent));
        Append(output, DeclareQuickLocal(t, hi, nullptr, Argument(last, 2), indent));
        const String tests[] = { v + " < " + lo, lo + " <= " + v + " && " + v + " <= " + hi, v + " > " + hi };
        for (size_t i = 0; i < 3 && i < count; ++i) {
            const String test = tests[i];
            body(i, i == 0 ? IfElseKind::If : IfElseKind::ElseIf, [test] { return test; });
        }
        if (count > 0)
            frame.finish = end;
        return true;
    }
    if (SameNode(api, n.BranchSwitch)) {
        String v;
        Append(output, DeclareQuickLocal(t, v, nullptr, Argument(last, 0), indent));
        String cases = Argument(last, 1);
        if (cases.size() >= 2 && cases.front() == '{' && cases.back() == '}')
            cases = cases.substr(1, cases.size() - 2);
        const StringArray list = SplitTopLevel(cases);
        // Each case value is read just before its body, as the branches are written one after the other.
        auto value = std::make_shared<String>();
        for (size_t i = 0; i < count; ++i) {
            if (count == 1) {
                // The default branch alone runs whatever the value: an else with no test before it is no text
                // a language reads.
                body(i, IfElseKind::If, [] { return String("1"); });
            } else if (i + 1 == count) {
                body(i, IfElseKind::Else, [] { return String(); });
            } else {
                const String caseText = i < list.size() ? list[i] : String();
                body(
                    i, i == 0 ? IfElseKind::If : IfElseKind::ElseIf, [v, value] { return v + " = " + *value; },
                    [&t, value, caseText] { *value = TranscribeExpression(t, caseText, true); });
            }
        }
        if (count >= 1)
            frame.finish = end;
        return true;
    }
    return false;
}

void FlowWalk::ChainFrame::Begin(FlowWalk& walk)
{
    begun = true;
    returns = false;
    parts.clear();
    nextPart = 0;
    finish = nullptr;
    continues = false;
    next = nullptr;
    child.reset();
    if (!node)
        return;
    ScriptNode& current = *node;
    ScriptTranscriber& root = t->GetRoot();
    const bool hoisted = root.Hoisted.count(&current) != 0;
    if (current.Marked || (hoisted && root.Section != &current)) {
        Append(text, GotoText(*t, "g" + std::to_string(current.Goto)));
        return;
    }
    // A graph's first node is also arrived at where the graph starts, without a connection: a connection back to
    // it is a second arrival. A hoisted node has its number already; its label is written by its graph.
    const int32_t arrivals = current.Visits + (entered ? 1 : 0);
    if (arrivals > 1 && !hoisted) {
        current.Goto = ++root.Counter;
        const String label = "g" + std::to_string(current.Goto);
        if (t->Language == kLanguageLua)
            Append(text, "::" + label + "::\n");
        else if (t->Language == kLanguageCPP)
            Append(text, label + ":\n");
    }
    current.Marked = true;
    const String chain = BuildChain(*t, current);
    child = std::make_unique<ScriptTranscriber>(*t);
    const ScriptNodeEntry last = current.Entries.empty() ? ScriptNodeEntry() : current.Entries.back();
    const NodePtr api = current.Entries.empty() ? nullptr : current.Entries.back().Get_NodeObject();
    if (walk.PlanBranch(*this, api, last, chain))
        return;
    const TranscriberNodes& n = GetTranscriberNodes();
    StrongPtr<ScriptNode> held = node;
    if (SameNode(api, n.SubScript) && !current.Nodes.empty()) {
        parts.push_back({ Part::Kind::Graph, [held] { return held->Nodes[0]; }, indent, nullptr,
            [this](Pieces&& written) { Splice(text, std::move(written)); }, false, nullptr });
    } else if (!current.Nodes.empty()
        && OneOf(api,
            { &n.LoopRepeat, &n.LoopArray, &n.LoopArrayReverse, &n.LoopNumeric, &n.LoopInfinite, &n.LoopWhile,
                &n.LoopUntil })) {
        Part part { Part::Kind::Graph, [held] { return held->Nodes[0]; }, indent + "\t", nullptr,
            [this, api, last](Pieces&& written) { Splice(text, LoopText(*t, api, last, indent, std::move(written))); },
            true, nullptr };
        if (Flat()) {
            // The labels are made before the body, whose breaks jump to the exit.
            auto labels = std::make_shared<FlatLoop>();
            ScriptTranscriber* writer = t;
            part.indent = indent;
            part.before = [labels, writer] {
                ScriptTranscriber& root = writer->GetRoot();
                labels->top = "g" + std::to_string(++root.Counter);
                labels->exit = "g" + std::to_string(++root.Counter);
            };
            part.after = [this, api, last, labels](Pieces&& written) {
                Splice(text, LoopText(*t, api, last, indent, std::move(written), labels.get()));
            };
            part.flatLoop = labels;
        }
        parts.push_back(std::move(part));
    } else {
        const String statement = TranscribeExpression(*t, chain, false);
        const bool returning = SameNode(api, n.Return);
        if (SameNode(api, n.LoopBreak) && !loopExit.empty()) {
            Append(text, indent + "goto " + loopExit + "\n");
        } else if (!statement.empty() && returning && Flat()) {
            // A return in the middle of a flat text: in a block of its own, so that statements may follow it.
            Append(text, indent + "do " + statement + " end\n");
        } else if (!statement.empty()) {
            Append(text, indent + statement + ";\n");
            returns = returning;
        }
    }
    continues = true;
    if (!current.Connections.empty())
        next = current.Connections[0].Node.lock();
}

bool FlowWalk::ChainFrame::Step(FlowWalk& walk)
{
    for (;;) {
        if (!begun)
            Begin(walk);
        if (nextPart < parts.size()) {
            if (walk.StartPart(*this, parts[nextPart]))
                return false;
            Receive(Pieces(), false);
            continue;
        }
        if (finish)
            finish();
        if (!continues || !next)
            return true;
        // The next node is written with this node's child transcriber, as its own: the chain goes on in this
        // frame, so its length costs no nesting.
        node = std::move(next);
        entered = false;
        owned = std::move(child);
        t = owned.get();
        begun = false;
    }
}

bool FlowWalk::GraphFrame::Step(FlowWalk& walk)
{
    ScriptTranscriber& root = t->GetRoot();
    if (stage == 0) {
        stage = 1;
        // Native text may jump into blocks; only Lua needs the plan.
        if (t->Language == kLanguageLua && first)
            hoisted = LabelPlan(first).Hoisted();
        for (const StrongPtr<ScriptNode>& node : hoisted) {
            node->Goto = ++root.Counter;
            root.Hoisted.insert(node.Ptr());
        }
        auto chain = std::make_unique<ChainFrame>(first, *t, indent, level);
        chain->entered = true;
        walk.Push(std::move(chain), *this);
        return false;
    }
    if (hoisted.empty())
        return true;
    if (stage == 1) {
        stage = 2;
        end = "g" + std::to_string(++root.Counter);
        saved = root.Section;
    }
    // Each hoisted node runs on to the end of the graph, as it did where it was reached.
    if (nextHoisted < hoisted.size()) {
        const StrongPtr<ScriptNode>& node = hoisted[nextHoisted++];
        if (!returns) {
            Append(text, GotoText(*t, end));
            jumpsToEnd = true;
        }
        Append(text, "::g" + std::to_string(node->Goto) + "::\n");
        returns = false;
        root.Section = node.Ptr();
        walk.Push(std::make_unique<ChainFrame>(node, *t, indent, level), *this);
        return false;
    }
    root.Section = saved;
    if (jumpsToEnd || !returns) {
        Append(text, "::" + end + "::\n");
        returns = false;
    }
    return true;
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
    auto [opening, closing] = WhileParts(t, condition, indent);
    return opening.empty() ? String() : opening + body + closing;
}

String TranscribeNode(const StrongPtr<ScriptNode>& handle, ScriptTranscriber& t, const String& indent)
{
    Pieces text = FlowWalk(t.GetRoot()).Node(handle, t, indent);
    return Join(text);
}

String TranscribeGraph(const StrongPtr<ScriptNode>& first, ScriptTranscriber& t, const String& indent)
{
    Pieces text = FlowWalk(t.GetRoot()).Graph(first, t, indent);
    return Join(text);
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
