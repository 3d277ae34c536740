// Flow graphs of any shape and size, made from a few bytes as a script would make them (through the script node's
// own array operations), transcribed as the player does before it runs them; small graphs are also stored and read
// back in their package form first.
//
// The first byte: bit 0 native text instead of Lua, bit 1 keep the text of a failed transcription, bits 4 to 7 the
// most nodes, 16 for each step up from 16 (15: the chain past the nesting bound, of nodes that nest; other nodes
// 256). Then steps of four bytes: kind, count (16 bits, little-endian), argument. Each step appends count nodes of its
// kind to the graph being built, each joined to the one before by a first connection, or nests them:
//   0 statements; 1 tests whose first branch is the next node (nesting), the second an assignment or, for an odd
//   argument, the node argument places back; 2 sub-scripts, each holding the next as its graph; 3 loops holding
//   the next as their body; 4 switches with argument % 8 + 1 branches; 5 a jump from the last node back count
//   places; 6 waiting tests; 7 ranges and differences.
#include "FuzzSupport.h"

#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "Root/RootEnums.gen.h"

#include <algorithm>
#include <vector>

namespace {

using QEN::StrongPtr;
using Root::ScriptNode;

// Past the nesting bound (1,000 levels); long chains are the stored-graph target's (11,000 nodes). Building and
// freeing this many nodes sets the target's speed, so only inputs that ask for it (one in sixteen, and the deep
// seeds) get it, and only for nodes that nest; the rest build at most 256.
constexpr size_t kMostNodes = 1100;
constexpr size_t kNodesStep = 16;
// Graphs this small also make the round trip through their stored form; storing and reading back costs far more per
// node than building and transcribing, and deep stored graphs are the stored-graph target's.
constexpr size_t kStoredNodes = 100;

class GraphBuilder {
public:
    GraphBuilder(const StrongPtr<ScriptNode>& root, size_t most, size_t plainMost)
        : m_most(most)
        , m_plainMost(plainMost)
        , m_owner(root)
        , m_last(root->Nodes.empty() ? nullptr : root->Nodes[0])
    {
        m_all.push_back(m_last);
    }

    // Every node made: the chain's, and the branches of switches and tests beside it.
    size_t Count() const { return m_made; }

    void Step(uint8_t kind, size_t count, uint8_t argument)
    {
        // The chain holds at most the most nodes. Only nodes that nest (tests, sub-scripts, loops) take the chain
        // past the plain nodes' share: the rest (statements, switches and their branches, waits, ranges, a test's
        // second branch) reach no bound, and at the nesting bound's size they only made each input slower.
        const bool nests = kind % 8 >= 1 && kind % 8 <= 3;
        for (size_t i = 0; i < count && m_all.size() < m_most && (nests || m_plain < m_plainMost); ++i) {
            switch (kind % 8) {
            case 0:
                Chain(Plain({ { "Root.Identifier", "x" }, { "Root.Value.Set", "x + 1" } }));
                break;
            case 1: {
                StrongPtr<ScriptNode> test = Node({ { "Root.Structure.LessThan", "x" } });
                Chain(test);
                // The second branch follows once the first (the next node) is there.
                m_pendingSecond.push_back({ test, argument });
                break;
            }
            case 2:
            case 3: {
                StrongPtr<ScriptNode> holder
                    = Node({ { kind % 8 == 2 ? "Root.SubScript" : "Root.LoopRepeat", std::to_string(argument % 4) } });
                Chain(holder);
                m_owner = holder;
                m_last = nullptr;
                break;
            }
            case 4: {
                StrongPtr<ScriptNode> branch = Plain({ { "Root.BranchSwitch", "x" } });
                branch->Entries.back().Arguments.push_back("{1, 2, 3}");
                Chain(branch);
                for (int b = 1; b <= argument % 8 && m_plain < m_plainMost; ++b)
                    Connect(branch, Plain({ { "Root.Identifier", "x" }, { "Root.Value.Set", std::to_string(b) } }));
                break;
            }
            case 5:
                if (m_last && !m_all.empty())
                    Connect(m_last, m_all[m_all.size() - 1 - std::min(count, m_all.size() - 1)]);
                return;
            case 6: {
                StrongPtr<ScriptNode> wait = Plain({ { "Root.Structure.GreaterEqual", "x" } });
                wait->Wait = true;
                Chain(wait);
                break;
            }
            default:
                Chain(Plain({ { argument % 2 ? "Root.BranchRange" : "Root.BranchDifference", "x" } }));
                m_pendingSecond.push_back({ m_last, uint8_t(argument | 1) });
                break;
            }
        }
    }

private:
    struct Pending {
        StrongPtr<ScriptNode> node;
        uint8_t argument;
    };

    StrongPtr<ScriptNode> Node(std::initializer_list<std::pair<const char*, String>> entries)
    {
        ++m_made;
        StrongPtr<ScriptNode> node = ScriptNode::Func__New();
        for (const auto& [uri, argument] : entries) {
            Root::ScriptNodeEntry entry;
            entry.Node = uri;
            entry.Arguments = { argument, "3" };
            node->Func__Add_Entries(entry);
        }
        // The array operation a script uses: it refuses nesting past its bound, and the node then joins nothing.
        m_owner->Func__Add_Nodes(node);
        return node;
    }

    StrongPtr<ScriptNode> Plain(std::initializer_list<std::pair<const char*, String>> entries)
    {
        ++m_plain;
        return Node(entries);
    }

    void Connect(const StrongPtr<ScriptNode>& from, const StrongPtr<ScriptNode>& to)
    {
        from->Func__Add_Connections(Root::ScriptConnection(from, to));
    }

    void Chain(const StrongPtr<ScriptNode>& node)
    {
        if (m_last)
            Connect(m_last, node);
        for (const Pending& pending : m_pendingSecond) {
            // Once the plain nodes' share is made, a second branch goes back as for an odd argument.
            StrongPtr<ScriptNode> second = pending.argument % 2 || m_plain >= m_plainMost
                ? m_all[m_all.size() - 1 - std::min<size_t>(pending.argument / 2, m_all.size() - 1)]
                : Plain({ { "Root.Identifier", "x" }, { "Root.Value.Set", "0" } });
            Connect(pending.node, second);
        }
        m_pendingSecond.clear();
        m_last = node;
        m_all.push_back(node);
    }

    size_t m_most;
    size_t m_plainMost;
    size_t m_made = 1;
    size_t m_plain = 0;
    StrongPtr<ScriptNode> m_owner;
    StrongPtr<ScriptNode> m_last;
    std::vector<StrongPtr<ScriptNode>> m_all;
    std::vector<Pending> m_pendingSecond;
};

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
    StrongPtr<Root::APINode> variable = Root::APINode::Func__New();
    variable->NodeType = int32_t(Root::Enum_APINodeType::E_property);
    variable->Name = "x";
    variable->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
    variable->Set_Type(QEN::gAPI->Find("int"));
    script->API->AddChild(variable);
    const size_t plainMost = kNodesStep * (1 + (data[0] >> 4));
    GraphBuilder builder(script->RootNode, data[0] >> 4 == 15 ? kMostNodes : plainMost, plainMost);
    for (size_t at = 1; at + 4 <= size; at += 4)
        builder.Step(data[at], size_t(data[at + 1]) | size_t(data[at + 2]) << 8, data[at + 3]);
    QEN::ScriptContext context;
    context.mScript = script;
    const int32_t language = data[0] & 1 ? 7 : 3;
    const bool keep = (data[0] & 2) != 0;
    {
        String t = QEN::TranscribeScript(context, script, language, keep);
        size_t d = 0, md = 0;
        for (char c : t) {
            if (c == '\n')
                d = 0;
            else if (c == ' ' && d >= 0)
                ++d;
        }
        (void)md;
        size_t maxIndent = 0, cur = 0;
        bool start = true;
        for (char c : t) {
            if (c == '\n') {
                start = true;
                cur = 0;
            } else if (start && (c == ' ' || c == '\t')) {
                ++cur;
                maxIndent = std::max(maxIndent, cur);
            } else
                start = false;
        }
        fprintf(stderr, "DBG nodes %zu text %zu indent %zu\n", builder.Count(), t.size(), maxIndent);
    }
    if (builder.Count() <= kStoredNodes) {
        // The package form of the same graph, read back and written again.
        const String stored = Root::Text::Func_WriteXMLObject(script, false);
        QEN::StrongPtr<QEN::Abstract> object
            = Root::Text::Func_ReadXMLObject(stored, QEN::gAPI->Find("Root.Script"), false);
        if (auto* read = dynamic_cast<Root::Script*>(object.Ptr())) {
            QEN::StrongPtr<Root::Script> again = QEN::StaticCast<Root::Script>(object);
            again->API = script->API;
            context.mScript = again;
            QEN::TranscribeScript(context, again, language, keep);
            (void)read;
        }
    }
    Root::SystemInfo::UnresolvedResources.Clear();
    return 0;
}
