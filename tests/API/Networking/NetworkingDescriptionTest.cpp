// The Networking description spawned as start-up spawns it: every member node and hidden node that the member
// registration binds, counted per group, and the nodes the spawner adds for the connections and network functions.
#include "API/Root/tree/APINode.h"
#include "Engine/GeneratedFlagIndex.h"
#include "NetworkingTestSupport.h"

#include <map>
#include <set>

using namespace NetTest;

namespace {

using Node = QEN::StrongPtr<Root::APINode>;

// Accessors, senders, callbacks, branch lists and array operations are not declared members.
constexpr uint32_t kUndeclaredKinds = 0x100 | 0x80 | 0x8 | 0x10 | 0x40 | 0xFFE00;
// A bit of a node's Flags. The same number among the GeneratedFlags stands for one of the array
// operations, so the two fields must not be mixed up.
constexpr uint32_t kReadonly = 0x2000;
// Also a bit of Flags, with a different meaning among the GeneratedFlags.
constexpr uint32_t kArray = 0x800;

// A node counts as declared when it is of a member kind, has a name and carries none of the
// generated kinds. The range 0xFFE00 in that mask is bits 9 to 19, the eleven array operations
// that AddHidden looks up.
bool Declared(const Root::APINode& node)
{
    const int32_t kind = node.NodeType;
    const bool memberKind = kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
    return memberKind && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & kUndeclaredKinds) == 0;
}

// What one walk over the module finds. The hidden list keeps repeated look-ups, so it is longer
// than its set of distinct URIs.
struct Registration {
    std::vector<int> groups; // declared member nodes per group: the module's own, then each class
    std::vector<Node> declared;
    std::vector<Node> hidden; // in look-up order: a "_Set_" node twice
    int readonlyGetters = 0;
    int arrayNodes = 0;
    // Counts writable properties, not look-ups: each of them adds two entries to the hidden list.
    int setters = 0;
};

// The generated nodes are held weakly in a table indexed by kind. A kind that was not spawned
// gives an empty handle, which the test's assertion on every hidden node then catches.
Node Generated(const Root::APINode& property, uint32_t kind)
{
    return property.GeneratedFunctions[QEN::GeneratedFlagIndex(kind)].lock();
}

// Adds the nodes looked up for one property: the getter, the setter twice, then the array
// operations. A writable array thus gives 1 + 2 + 11 = 14 entries, a plain writable property 3 and
// a read-only one 1.
void AddHidden(const Root::APINode& property, Registration& registration)
{
    const uint32_t flags = uint32_t(property.Flags);
    // Properties with either of these generated flags have no hidden nodes to look up, so they
    // must not count as getters or setters either.
    if ((uint32_t(property.GeneratedFlags) & (0x4 | 0x20)) != 0)
        return;
    registration.hidden.push_back(Generated(property, 0x100));
    // A read-only property stops after its getter, even when it is an array.
    if (flags & kReadonly) {
        ++registration.readonlyGetters;
        return;
    }
    ++registration.setters;
    registration.hidden.push_back(Generated(property, 0x80));
    registration.hidden.push_back(Generated(property, 0x80));
    if ((flags & kArray) == 0)
        return;
    for (uint32_t kind :
        { 0x4000u, 0x8000u, 0x80000u, 0x200u, 0x400u, 0x800u, 0x1000u, 0x2000u, 0x10000u, 0x20000u, 0x40000u }) {
        registration.hidden.push_back(Generated(property, kind));
        ++registration.arrayNodes;
    }
}

} // namespace

class NetworkingDescription : public NetworkingApi {
protected:
    // Walks the module twice so that its own members always form group 0, wherever they stand
    // among the types. The types follow in tree order, which fixes the order of the expected group
    // list.
    Registration Count() const
    {
        Registration registration;
        registration.groups.push_back(0);
        for (const Node& child : m_module->Children) {
            if (child->NodeType == 4)
                continue;
            if (Declared(*child)) {
                registration.declared.push_back(child);
                ++registration.groups[0];
            }
        }
        for (const Node& type : m_module->Children) {
            if (type->NodeType != 4)
                continue;
            int group = 0;
            for (const Node& member : type->Children) {
                if (Declared(*member)) {
                    registration.declared.push_back(member);
                    ++group;
                }
            }
            registration.groups.push_back(group);
            for (const Node& member : type->Children) {
                // Properties are the kind that has accessors. Functions and the other member kinds
                // add nothing to the hidden list.
                if (member->NodeType == 5 && Declared(*member))
                    AddHidden(*member, registration);
            }
        }
        return registration;
    }
};

TEST_F(NetworkingDescription, SpawnsTheRegisteredSurface)
{
    ASSERT_TRUE(m_module);
    const Registration registration = Count();
    // The first number is the module's own group, the other nine belong to its types. Together
    // they make the 135 declared nodes.
    EXPECT_EQ(registration.groups, (std::vector<int> { 3, 4, 5, 38, 10, 32, 7, 14, 6, 16 }));
    EXPECT_EQ(registration.declared.size(), 135u);
    std::set<std::string> names;
    std::set<std::string> hiddenNames;
    for (const Node& node : registration.declared) {
        ASSERT_TRUE(node);
        names.insert(node->GetURI());
    }
    for (const Node& node : registration.hidden) {
        ASSERT_TRUE(node);
        names.insert(node->GetURI());
        hiddenNames.insert(node->GetURI());
    }
    // 77 getters (71 writable and 6 read-only), 71 setters and 99 array nodes are 247 different
    // URIs.
    EXPECT_EQ(hiddenNames.size(), 247u);
    EXPECT_EQ(registration.setters * 2, 142);
    EXPECT_EQ(registration.arrayNodes, 99);
    EXPECT_EQ(registration.readonlyGetters, 6);
    // 135 declared and 247 hidden nodes, so no hidden node may share a URI with a declared one.
    EXPECT_EQ(names.size(), 382u);
    // Look-ups instead of URIs: each of the 71 setters counts twice, so 382 + 71 = 453.
    EXPECT_EQ(registration.declared.size() + registration.hidden.size(), 453u);
    EXPECT_EQ(registration.setters, 71);

    // Stream callers: plug-in hooks, ticks, network functions, creators and setters.
    std::map<std::string, int> callers;
    // The first matching branch wins, so a node is counted once at most. Members that match no
    // branch are left out.
    for (const Node& node : registration.declared) {
        const uint32_t flags = uint32_t(node->Flags);
        if (node->Name.rfind("Plugin", 0) == 0)
            ++callers["plug-in"];
        else if (flags & 0x10000000)
            ++callers["tick"];
        else if (node->NetworkFlags & 0x3)
            ++callers["network"];
        else if (uint32_t(node->GeneratedFlags) & 0x1)
            ++callers["creator"];
    }
    // Setters are hidden nodes and cannot turn up in the loop above, so their count is carried
    // over.
    callers["setter"] = registration.setters;
    EXPECT_EQ(callers,
        (std::map<std::string, int> {
            { "plug-in", 3 }, { "tick", 4 }, { "network", 4 }, { "creator", 8 }, { "setter", 71 } }));
}

TEST_F(NetworkingDescription, GivesEachConnectionItsTickAndEachNetworkFunctionItsFlags)
{
    for (const char* uri : { "Networking.Connection.Tick", "Networking.ConnectionRaw.Tick",
             "Networking.ConnectionRPC.Tick", "Networking.ConnectionHTTP.Tick" }) {
        SCOPED_TRACE(uri);
        Node tick = QEN::gAPI->Find(uri);
        ASSERT_TRUE(tick);
        EXPECT_NE(uint32_t(tick->Flags) & 0x10000000u, 0u);
        EXPECT_EQ(tick->TickCallInterval, 0.0f);
        // Replaces the four letters after the last dot: "Networking.Connection.Tick" becomes
        // "Networking.Connection._Callback_Tick".
        EXPECT_TRUE(QEN::gAPI->Find(std::string(uri).replace(std::string(uri).rfind('.') + 1, 4, "_Callback_Tick")));
    }
    struct Case {
        const char* uri;
        int32_t flags;
        // Counts the connection to send on as the first argument, which is why NetNoOp, without
        // arguments of its own, has 1.
        size_t sendArguments;
    } cases[] = {
        { "Networking.ConnectionRPC.NetNoOp", 0x3, 1 },
        { "Networking.ConnectionRPC.NetResourceRequest", 0xF, 2 },
        { "Networking.ConnectionRPC.NetResourceSize", 0xF, 3 },
        { "Networking.ConnectionRPC.NetResourceChunk", 0xF, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        Node function = QEN::gAPI->Find(c.uri);
        ASSERT_TRUE(function);
        EXPECT_EQ(function->NetworkFlags, c.flags);
        // Spawning marks the function as a network function but gives it no id yet.
        EXPECT_EQ(function->NetworkFunctionID, 0);
        EXPECT_NE(uint32_t(function->Flags) & 0x1000u, 0u);
        std::string send = c.uri;
        // The sender stands beside its function: "ConnectionRPC.NetNoOp" has
        // "ConnectionRPC._Send_NetNoOp".
        send.insert(send.rfind('.') + 1, "_Send_");
        Node sender = QEN::gAPI->Find(send);
        ASSERT_TRUE(sender);
        EXPECT_EQ(sender->Children.size(), c.sendArguments);
    }
    EXPECT_FALSE(QEN::gAPI->Find("Networking.Connection")->Func_FindChild({ "_New" }));
    EXPECT_FALSE(QEN::gAPI->Find("Networking.SendingChunk")->Func_FindChild({ "_Clone" }));
    const Node connect = QEN::gAPI->Find("Networking.ConnectionHTTP.Connect");
    ASSERT_EQ(connect->Children.size(), 5u);
    // Defaults are kept as the text of the description, so they are compared as strings and not as
    // a number or a truth value.
    EXPECT_EQ(connect->Children[1]->Default, "0");
    EXPECT_EQ(connect->Children[2]->Default, "true");
}
