// Flow graphs of any shape and size, made from a few bytes as a script would make them (through the script node's
// own array operations), transcribed as the player does before it runs them, and in Lua compiled as the player
// compiles it; small graphs may also make the round trip through their package form.
//
// The nodes are those of real flow graphs, with all their arguments, joined as the editor joins them: from the
// start node's first connection, and only to nodes of their own graph. Such a graph must transcribe without an
// error, in Lua compile, and read back from its stored form transcribe to the same text; anything else
// aborts. Only inputs that ask for damage get broken arguments, unknown names and jumps between graphs, and there
// errors are expected.
//
// The first byte: bit 0 native text instead of Lua, bit 1 keep the text of a failed transcription, bit 2 damage (a
// step whose argument is 0xc0 or more gets it), bit 3 the round trip through the stored form, bits 4 to 7 the most
// nodes, 3 for each step up from 3 (15 with bit 3: the chain past the nesting bound, of sub-scripts; other nodes 48).
// Then steps of four bytes: kind, count (16 bits, little-endian), argument. Each step appends count nodes of its kind
// (kind % 10) to the graph being built, each joined to the one before by a first connection, or nests them:
//   0 statements (argument % 6: an assignment, a call, a comment, a node without entries, calls given fewer and more
//   arguments than they take); 1 tests whose first branch is the next node, the second an assignment or, for an odd
//   argument, a node argument / 2 places back (for 3 modulo 4 instead the node 2 + argument / 4 % 3 places on, when
//   the graph gets that far); 2 sub-scripts, each holding the next as its graph; 3 loops holding the next as their
//   body (argument % 9 picks the kind); 4 switches with argument % 8 + 1 branches, the last of them the next node;
//   5 a jump from the last node back count places; 6 waiting tests; 7 ranges and differences, the first branch the
//   next node; 8 counted branches (once, or argument % 4 times) of argument % 3 + 1 branches; 9 tests whose second
//   branch returns, or in a loop breaks.
#include "FuzzSupport.h"

#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "Root/RootEnums.gen.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using QEN::StrongPtr;
using Root::ScriptNode;

// Past the nesting bound (1,000 levels); long chains are the stored-graph target's (11,000 nodes). Building and
// freeing this many nodes sets the target's speed, so only inputs that ask for it (one in 32, and the deep seeds)
// get it, and only for sub-scripts; the rest build at most 48.
constexpr size_t kMostNodes = 1100;
// Each node transcribed costs a few expressions parsed (a quick local's name is new in every one), so graphs stay
// small unless asked: 3 to 48 nodes.
constexpr size_t kNodesStep = 3;
// Graphs this small also make the round trip through their stored form when the first byte asks (bit 3); storing,
// reading back and transcribing again costs more than the first transcription, and deep stored graphs are the
// stored-graph target's.
constexpr size_t kStoredNodes = 16;
// Graphs nested less deep than the walk's bound must transcribe; a little room is left for the levels a chain's
// first node and a loop's body add.
constexpr size_t kSafeNesting = 990;
// Lua texts are checked up to this size, at any nesting the walk writes: deep down they take no blocks.
constexpr size_t kCheckedText = 64 * 1024;

struct Entry {
    const char* node;
    std::vector<String> arguments;
};

class GraphBuilder {
public:
    GraphBuilder(const StrongPtr<ScriptNode>& root, size_t most, size_t plainMost, bool damage)
        : m_most(most)
        , m_plainMost(plainMost)
        , m_damage(damage)
        , m_owner(root)
        , m_start(root->Nodes.empty() ? nullptr : root->Nodes[0])
        , m_last(m_start)
    {
    }

    // Every node made: the chain's, and the branches of switches and tests beside it.
    size_t Count() const { return m_made; }
    // How many blocks deep the walk writes the chain's last node.
    size_t Nesting() const { return m_nesting; }
    // Whether a step asked for damage: broken arguments, unknown names or jumps between graphs.
    bool Damaged() const { return m_damaged; }

    // The chain (or an empty held graph) ends in a statement, so that its last node's branches and a wait's way on
    // are all there.
    void Finish()
    {
        m_broken = false;
        Chain(Node({ { "Root.Identifier", { "x" } }, { "Root.Value.Set", { "x" } } }));
        Flush();
    }

    void Step(uint8_t kind, size_t count, uint8_t argument)
    {
        m_broken = m_damage && argument >= 0xc0;
        m_argument = argument;
        // The chain holds at most the most nodes. Only sub-scripts take the chain past the plain nodes' share: the
        // rest reach no bound, and at the nesting bound's size they only made each input slower (a test indents
        // all that follows it, so a thousand of them write a text of megabytes; a loop's quick locals make three
        // expressions that are parsed anew).
        const bool nests = kind % 10 == 2;
        for (size_t i = 0; i < count && m_made < m_most && (nests || m_plain < m_plainMost); ++i) {
            switch (kind % 10) {
            case 0:
                Chain(Statement(argument));
                break;
            case 1: {
                StrongPtr<ScriptNode> test = Plain({ { "Root.Structure.LessThan", { "x", Number(argument) } } });
                Chain(test);
                // The second branch follows once the first (the next node) is there; for an argument of 3 modulo 4
                // it goes forward, into the first branch's nodes, from outside them.
                m_pendingSecond.push_back({ test, argument, false, argument % 4 == 3 ? 2 + (argument >> 2) % 3 : 0 });
                ++m_nesting;
                break;
            }
            case 2:
                Hold({ "Root.SubScript", {} });
                break;
            case 3:
                ++m_plain;
                Hold(Loop(argument));
                break;
            case 4: {
                // One case for each branch but the default, the next node (the last connection).
                const int cases = argument % 8;
                String list = "{";
                for (int b = 1; b <= cases; ++b)
                    list += (b > 1 ? ", " : "") + (b == 1 && argument & 8 ? String("x + 1") : Number(b));
                StrongPtr<ScriptNode> branch = Plain({ { "Root.BranchSwitch", { "x", list + "}" } } });
                Chain(branch);
                for (int b = 1; b <= cases && m_plain < m_plainMost; ++b)
                    Connect(branch, Plain({ { "Root.Identifier", { "x" } }, { "Root.Value.Set", { Number(b) } } }));
                ++m_nesting;
                break;
            }
            case 5:
                Jump(count);
                return;
            case 6: {
                StrongPtr<ScriptNode> wait = Plain({ { "Root.Structure.GreaterEqual", { "x", Number(argument) } } });
                wait->Wait = true;
                Chain(wait);
                break;
            }
            case 7: {
                StrongPtr<ScriptNode> branch = argument % 2
                    ? Plain({ { "Root.BranchRange", { "x", "0", Number(argument) } } })
                    : Plain({ { "Root.BranchDifference", { "x", Number(argument), "1" } } });
                Chain(branch);
                for (int b = 0; b < (argument >> 1) % 3; ++b)
                    m_pendingSecond.push_back({ branch, uint8_t(argument >> 2), false });
                ++m_nesting;
                break;
            }
            case 8: {
                StrongPtr<ScriptNode> branch = argument % 4
                    ? Plain({ { "Root.BranchTimes", { Number(argument % 4) } } })
                    : Plain({ { "Root.BranchOnce", {} } });
                Chain(branch);
                for (int b = 0; b < argument % 3; ++b)
                    m_pendingSecond.push_back({ branch, uint8_t(argument >> 2), false });
                ++m_nesting;
                break;
            }
            default: {
                StrongPtr<ScriptNode> test = Plain({ { "Root.Structure.GreaterThan", { "x", Number(argument) } } });
                Chain(test);
                m_pendingSecond.push_back({ test, argument, true });
                ++m_nesting;
                break;
            }
            }
        }
    }

private:
    struct Pending {
        StrongPtr<ScriptNode> node;
        uint8_t argument;
        // The branch ends the script (or its loop) instead.
        bool leaves;
        // Nodes still to be chained before the one the branch goes forward to (0: the branch goes back, or to a
        // fresh assignment, once the next node is there).
        int forward = 0;
    };

    static String Number(int value) { return std::to_string(value % 7); }

    Entry Loop(uint8_t argument) const
    {
        switch (argument % 9) {
        case 0:
            return { "Root.LoopRepeat", { "3" } };
        case 1:
            return { "Root.LoopNumeric", { "x", "0", "3", "1" } };
        case 2:
            return { "Root.LoopNumeric", { "x", "3", "0", "-1" } };
        case 3:
            return { "Root.LoopNumeric", { "x", "0", "3", "item + 1" } };
        case 4:
            return { "Root.LoopWhile", { "x < 3" } };
        case 5:
            return { "Root.LoopUntil", { "x > 3" } };
        case 6:
            return { "Root.LoopArray", { "item", "list" } };
        case 7:
            return { "Root.LoopArrayReverse", { "item", "list" } };
        default:
            return { "Root.LoopInfinite", {} };
        }
    }

    StrongPtr<ScriptNode> Statement(uint8_t argument)
    {
        switch (argument % 6) {
        case 0:
            return Plain({ { "Root.Identifier", { "x" } }, { "Root.Value.Set", { "x + " + Number(argument) } } });
        case 4:
            // Calls given fewer arguments than they take (the rest are defaults) and more (the extra are dropped).
            return Plain({ { "Root.Structure.IsType", { "null", "null" } } });
        case 5:
            return Plain({ { "Root.Structure.PointerValid", { "null", "1", "2" } } });
        case 1:
            return Plain({ { "Root.Log.Add",
                { "Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, \"step " + Number(argument) + "\")" } } });
        case 2:
            return Plain({ { "Root.Comment", {} } });
        default:
            return Plain({});
        }
    }

    // Branches still waiting to go forward take a fresh assignment of their own graph instead.
    void Flush()
    {
        for (Pending& pending : m_pendingSecond) {
            pending.forward = 0;
            pending.argument &= ~1;
            Connect(pending.node, Second(pending));
        }
        m_pendingSecond.clear();
    }

    // A sub-script or loop chained in, whose graph the next nodes go into.
    void Hold(const Entry& entry)
    {
        StrongPtr<ScriptNode> holder = Node({ entry });
        Chain(holder);
        Flush();
        m_owner = holder;
        m_last = nullptr;
        m_graph.clear();
        if (String(entry.node) != "Root.SubScript")
            m_inLoop = true;
        ++m_nesting;
    }

    // The last node's first connection goes back to a node of its graph; with damage, to any node made.
    void Jump(size_t back)
    {
        if (!m_last || m_jumped)
            return;
        const bool anywhere = m_broken && back % 2;
        const std::vector<StrongPtr<ScriptNode>>& nodes = anywhere ? m_all : m_graph;
        if (nodes.empty())
            return;
        m_damaged |= anywhere;
        Connect(m_last, nodes[nodes.size() - 1 - std::min(back, nodes.size() - 1)]);
        // The jump is the node's way on: the next node joins it no more, as a further connection would be one
        // branch too many for a test or a switch.
        m_jumped = true;
    }

    // A damaged step breaks the entries it makes, one way picked by its argument.
    std::vector<Entry> Break(std::vector<Entry> entries)
    {
        m_damaged = true;
        if (entries.empty())
            return { { "Root.NoSuchNode", { "x" } } };
        Entry& last = entries.back();
        switch (m_argument % 5) {
        case 0:
            last.arguments.clear();
            break;
        case 1:
            last.arguments.assign(last.arguments.size() + 1, "x +");
            break;
        case 2:
            last.arguments.assign(last.arguments.size() + 1, "nowhere");
            break;
        case 3:
            last.node = "Root.NoSuchNode";
            break;
        default:
            last.arguments.assign(last.arguments.size() + 1, "{1, (2}");
            break;
        }
        return entries;
    }

    StrongPtr<ScriptNode> Node(std::vector<Entry> entries)
    {
        ++m_made;
        if (m_broken)
            entries = Break(std::move(entries));
        StrongPtr<ScriptNode> node = ScriptNode::Func__New();
        for (const Entry& spec : entries) {
            Root::ScriptNodeEntry entry;
            entry.Node = spec.node;
            entry.Arguments = QEN::Array<String>(spec.arguments.begin(), spec.arguments.end());
            node->Func__Add_Entries(entry);
        }
        // The array operation a script uses: it refuses nesting past its bound, and the node then joins nothing.
        m_owner->Func__Add_Nodes(node);
        return node;
    }

    StrongPtr<ScriptNode> Plain(std::vector<Entry> entries)
    {
        ++m_plain;
        return Node(std::move(entries));
    }

    void Connect(const StrongPtr<ScriptNode>& from, const StrongPtr<ScriptNode>& to)
    {
        // The start node is made with an empty first connection, as the editor makes it.
        if (from == m_start && !from->Connections.empty() && !from->Connections[0].Node.lock()) {
            from->Connections[0].Node = to;
            return;
        }
        from->Func__Add_Connections(Root::ScriptConnection(from, to));
    }

    // A second branch: back to a node of the graph for an odd argument (and once the plain nodes' share is made),
    // else a fresh assignment; a leaving branch returns, or in a loop breaks.
    StrongPtr<ScriptNode> Second(const Pending& pending)
    {
        // A test with one branch is a plain statement, which a comparison is not in Lua: the branch is made even
        // past the plain nodes' share.
        if (pending.leaves) {
            return m_inLoop && pending.argument % 2 ? Plain({ { "Root.LoopBreak", {} } })
                                                    : Plain({ { "Root.Return", { "x" } } });
        }
        if ((pending.argument % 2 || m_plain >= m_plainMost) && !m_graph.empty())
            return m_graph[m_graph.size() - 1 - std::min<size_t>(pending.argument / 2, m_graph.size() - 1)];
        return Plain({ { "Root.Identifier", { "x" } }, { "Root.Value.Set", { "0" } } });
    }

    void Chain(const StrongPtr<ScriptNode>& node)
    {
        if (m_last && !m_jumped)
            Connect(m_last, node);
        m_jumped = false;
        std::vector<Pending> waiting;
        for (Pending& pending : m_pendingSecond) {
            if (pending.forward == 0)
                Connect(pending.node, Second(pending));
            else if (--pending.forward == 0)
                Connect(pending.node, node);
            else
                waiting.push_back(pending);
        }
        m_pendingSecond = std::move(waiting);
        m_last = node;
        m_graph.push_back(node);
        m_all.push_back(node);
    }

    size_t m_most;
    size_t m_plainMost;
    bool m_damage;
    size_t m_made = 1;
    size_t m_plain = 0;
    size_t m_nesting = 0;
    bool m_broken = false;
    bool m_damaged = false;
    bool m_inLoop = false;
    bool m_jumped = false;
    uint8_t m_argument = 0;
    StrongPtr<ScriptNode> m_owner;
    StrongPtr<ScriptNode> m_start;
    StrongPtr<ScriptNode> m_last;
    // The nodes of the graph being built, and of every graph.
    std::vector<StrongPtr<ScriptNode>> m_graph;
    std::vector<StrongPtr<ScriptNode>> m_all;
    std::vector<Pending> m_pendingSecond;
};

StrongPtr<Root::APINode> Variable(const char* name, int32_t flags = 0)
{
    StrongPtr<Root::APINode> variable = Root::APINode::Func__New();
    variable->NodeType = int32_t(Root::Enum_APINodeType::E_property);
    variable->Name = name;
    variable->Flags = flags;
    variable->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
    variable->Set_Type(QEN::gAPI->Find("int"));
    return variable;
}

[[noreturn]] void Fault(const char* what, const QEN::LogCapture& log, const String& text)
{
    std::fprintf(
        stderr, "flow_graph: %s\n%s\n--- text ---\n%s\n", what, log.Text().c_str(), text.substr(0, 4000).c_str());
    std::abort();
}

// A transcription of a graph that must transcribe: nothing logged at Error, and in Lua a text Lua compiles.
void Check(const String& text, const QEN::LogCapture& log, int32_t language)
{
    for (const QEN::LogRecord& record : log.Entries()) {
        if (record.level >= QEN::LogLevel::E_Error)
            Fault("a sound graph did not transcribe", log, text);
    }
    if (language != 3 || text.size() > kCheckedText)
        return;
    lua_State* state = luaL_newstate();
    if (!state)
        return;
    const bool compiles = luaL_loadbuffer(state, text.data(), text.size(), "=flow") == LUA_OK;
    const String message = compiles ? String() : String(lua_tostring(state, -1));
    lua_close(state);
    if (!compiles)
        Fault(("a sound graph's Lua text does not compile: " + message).c_str(), log, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    if (size == 0 || size > (1 << 16))
        return 0;
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Func_Clear();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_Flow);
    script->API = Root::APINode::Func__New();
    script->API->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    script->API->AddChild(Variable("x"));
    script->API->AddChild(Variable("item"));
    script->API->AddChild(Variable("list", int32_t(Root::Enum_APINodeFlags::E_array)));
    const size_t plainMost = kNodesStep * (1 + (data[0] >> 4));
    const bool damage = (data[0] & 4) != 0;
    // Deep graphs cost as much as a few dozen others: one input in 32 asks for them.
    const bool deep = (data[0] & 0xf8) == 0xf8;
    GraphBuilder builder(script->RootNode, deep ? kMostNodes : plainMost, plainMost, damage);
    for (size_t at = 1; at + 4 <= size; at += 4)
        builder.Step(data[at], size_t(data[at + 1]) | size_t(data[at + 2]) << 8, data[at + 3]);
    builder.Finish();
    script->RootNode->Set_Script(script);
    QEN::ScriptContext context;
    context.mScript = script;
    const int32_t language = data[0] & 1 ? 7 : 3;
    const bool keep = (data[0] & 2) != 0;
    const bool sound = !builder.Damaged() && builder.Nesting() < kSafeNesting;
    String first;
    {
        QEN::LogCapture log;
        first = QEN::TranscribeScript(context, script, language, keep);
        if (sound)
            Check(first, log, language);
    }
    if ((data[0] & 8) && builder.Count() <= kStoredNodes) {
        // The package form of the same graph, read back: it must transcribe to the same text. The script's variables
        // are not stored with it, as the read-back script takes the first one's.
        StrongPtr<Root::APINode> variables = script->API;
        script->API = nullptr;
        const String stored = Root::Text::Func_WriteXMLObject(script, false);
        script->API = variables;
        QEN::StrongPtr<QEN::Abstract> object
            = Root::Text::Func_ReadXMLObject(stored, QEN::gAPI->Find("Root.Script"), false);
        if (dynamic_cast<Root::Script*>(object.Ptr())) {
            QEN::StrongPtr<Root::Script> again = QEN::StaticCast<Root::Script>(object);
            again->API = variables;
            context.mScript = again;
            QEN::LogCapture log;
            const String text = QEN::TranscribeScript(context, again, language, keep);
            if (sound && text != first)
                Fault("a sound graph read back from its stored form transcribed otherwise", log, text);
        } else if (sound) {
            QEN::LogCapture log;
            Fault("a sound graph's stored form was not read back", log, stored);
        }
    }
    Root::SystemInfo::UnresolvedResources.Clear();
    return 0;
}
