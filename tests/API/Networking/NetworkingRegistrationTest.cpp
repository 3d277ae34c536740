// The generated Networking registration on the real description: every member is bound with its callers, and what
// it stored is counted.
#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/NetworkingModule.h"
#include "API/Networking/SendingChunk.h"
#include "API/Root/tree/APINode.h"
#include "Base/StringUtil.h"
#include "Engine/GeneratedFlagIndex.h"
#include "Engine/Lua/GlueRecords.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

#include <functional>
#include <iostream>
#include <map>

using namespace NetTest;

namespace {

using Node = QEN::StrongPtr<Root::APINode>;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

// Cast once to the signed type, so the tests below can AND it with GeneratedFlags directly; a
// result other than zero means registration reached the node.
constexpr int32_t kRegistered = int32_t(Enum_APINodeGeneratedFlags::E_registered);

// The exceptions file as the generator reads it: the first word of each line outside comments.
std::map<std::string, std::string> NetworkingExceptions()
{
    // Keyed by URI, so a URI listed twice keeps the reason of its last line.
    std::map<std::string, std::string> entries;
    for (String line :
        QEN::SplitString(ReadFile(QENTest::SourceFolder() + "/API/Networking/NetworkingGlueExceptions.txt"), "\n")) {
        // The comment is cut before trimming, so a line holding nothing but a comment ends up
        // empty and is skipped below.
        const size_t comment = line.find('#');
        if (comment != String::npos)
            line.erase(comment);
        line = QEN::TrimString(line, " \t\r");
        // Searched after trimming, so leading blanks cannot produce an empty key. The line "A.B
        // some reason # note" gives the key "A.B" with "some reason". With no space in the line,
        // substr takes the whole line as the key and the reason stays empty, which the first test
        // reports.
        const size_t space = line.find(' ');
        if (!line.empty())
            entries[line.substr(0, space)] = space == String::npos ? String() : line.substr(space + 1);
    }
    return entries;
}

// Tells the nodes that registration has to mark from generated helpers. A single bit of the mask
// is enough to rule a node out, and so is an empty name. The bits 0x4 and 0x20 are not in the
// mask: a property carrying one still counts as declared, and the binding test lets it off the
// hidden accessor checks. A class node fails the kind test.
bool IsDeclaredNetworkingNode(const Root::APINode& node)
{
    constexpr uint32_t undeclared = 0x100 | 0x80 | 0x8 | 0x10 | 0x40 | 0xFFE00;
    const bool memberKind = node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_function)
        || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags);
    return memberKind && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & undeclared) == 0;
}

// Finds the generated accessor of a property through the slot its flag maps to. The result is null
// when the flag has no slot, when the property's list is too short for it, or when the weak
// reference has expired, so callers test it before use.
Node HiddenOf(const Root::APINode& property, Enum_APINodeGeneratedFlags kind)
{
    const int index = QEN::GeneratedFlagIndex(uint32_t(kind));
    if (index < 0 || size_t(index) >= property.GeneratedFunctions.size())
        return nullptr;
    return property.GeneratedFunctions[size_t(index)].lock();
}

} // namespace

class NetworkingRegistration : public NetworkingApi {
protected:
    void SetUp() override
    {
        NetworkingApi::SetUp();
        // Reset after the tree is in place and right before registering, so the exact counts in
        // TotalsOfTheRun cover this one registration and nothing done earlier.
        QEN::ResetGlueRegistrationTotals();
        Networking::RegisterMembers();
    }

    // The module's own members, then each class's.
    template <class Visit> void EachMember(Visit&& visit)
    {
        // A member of the module itself is visited with a null owner, a member of a class with
        // that class. The class node is not passed on, and the walk goes one level deep: the
        // children of a class member are not visited.
        for (const Node& child : m_module->Children) {
            if (!child->Is(Enum_APINodeType::E_class)) {
                visit(child, Node());
                continue;
            }
            for (const Node& member : child->Children)
                visit(member, child);
        }
    }
};

TEST_F(NetworkingRegistration, BindsEveryMemberOfTheBuiltClassesAndNamesTheOthers)
{
    const std::map<std::string, std::string> exceptions = NetworkingExceptions();
    for (const auto& [uri, reason] : exceptions)
        EXPECT_FALSE(reason.empty()) << uri;
    // Misses are collected rather than checked one by one, so a failing run prints the whole list
    // in a single message.
    std::vector<std::string> missing;
    // Both counters must end at zero. An entry of the exceptions file that matches a declared node
    // therefore fails the test instead of quietly skipping the checks for it.
    int excepted = 0;
    int memberExcepted = 0;
    EachMember([&](const Node& node, const Node& owner) {
        if (!IsDeclaredNetworkingNode(*node))
            return;
        // The owner is tested first because the module's own members come with a null one.
        if (owner && exceptions.count(owner->GetURI())) {
            // A class without natives keeps its nodes empty.
            ++excepted;
            EXPECT_FALSE(node->LuaCaller || node->ScripterCaller || node->LuaSetter) << node->GetURI();
            return;
        }
        const std::string uri = node->GetURI();
        // A member whose natives come later, or that is bound by hand.
        if (exceptions.count(uri)) {
            ++memberExcepted;
            return;
        }
        if (node->Is(Enum_APINodeType::E_property)) {
            if (!node->LuaCaller)
                missing.push_back(uri + " (getter)");
            const bool readonly = node->Has(Enum_APINodeFlags::E_readonly);
            // True when exactly one side holds: a read-only property that has a setter (true
            // against false), or a writable one without (false against true). The two right
            // combinations compare equal and pass.
            if (readonly != !node->LuaSetter)
                missing.push_back(uri + " (setter)");
            // These properties have had their own getter and setter checked above; the hidden
            // accessor nodes are not asked for.
            if (uint32_t(node->GeneratedFlags) & (0x4 | 0x20))
                return;
            // "_Get_" or, for a boolean, "_Branch_": the same getter.
            const Node getter = HiddenOf(*node, Enum_APINodeGeneratedFlags::E_getter);
            if (!getter || getter->LuaCaller != node->LuaCaller)
                missing.push_back(uri + " (hidden getter)");
            const Node setter = HiddenOf(*node, Enum_APINodeGeneratedFlags::E_setter);
            // The hidden setter must have a stream caller of its own and share its Lua function
            // with the property. A read-only property is let through whatever its slot holds.
            if (!readonly && (!setter || !setter->ScripterCaller || setter->LuaCaller != node->LuaSetter))
                missing.push_back(uri + " (hidden setter)");
            return;
        }
        // Events, enums and flags leave here without a caller check; the test of the marks covers
        // them.
        if (!node->Is(Enum_APINodeType::E_function))
            return;
        const bool constructor = (node->GeneratedFlags & int32_t(Enum_APINodeGeneratedFlags::E_constructor)) != 0;
        if (!node->LuaCaller)
            missing.push_back(uri + " (Lua caller)");
        // A stream caller is expected for constructors, ticks, names that start with "Plugin" and
        // functions with network flags. The comparison below works both ways, so a caller on
        // another kind of function is reported too.
        const bool streamed = constructor || node->Has(Enum_APINodeFlags::E_tick) || node->Name.rfind("Plugin", 0) == 0
            || node->NetworkFlags != 0;
        if (streamed != bool(node->ScripterCaller))
            missing.push_back(uri + " (stream caller)");
    });
    std::string list;
    for (const std::string& entry : missing)
        list += "  " + entry + "\n";
    EXPECT_TRUE(missing.empty()) << list;
    // Every class and member has its natives now.
    EXPECT_EQ(excepted, 0);
    EXPECT_EQ(memberExcepted, 0);
}

TEST_F(NetworkingRegistration, MarksEveryDeclaredNodeAndNoHiddenOne)
{
    int marked = 0;
    int declared = 0;
    // Held in a std::function because the lambda calls itself to go down into classes.
    std::function<void(const Node&)> walk = [&](const Node& node) {
        for (const Node& child : node->Children) {
            const bool isMarked = (child->GeneratedFlags & kRegistered) != 0;
            const bool isDeclared = IsDeclaredNetworkingNode(*child) && !child->Is(Enum_APINodeType::E_class);
            marked += isMarked ? 1 : 0;
            declared += isDeclared ? 1 : 0;
            // Compared per node as well as in total: one missing mark and one mark too many would
            // cancel out in the sums.
            EXPECT_EQ(isMarked, isDeclared) << child->GetURI();
            if (child->Is(Enum_APINodeType::E_class))
                walk(child);
        }
    };
    walk(m_module);
    // A member added to or removed from the description changes this number, and the figures in
    // TotalsOfTheRun with it.
    EXPECT_EQ(declared, 135);
    EXPECT_EQ(marked, 135);
    // Enums are kept and marked with nothing stored.
    for (const char* uri : { "Networking.ConnectionRaw.ConnectionProtocol", "Networking.ConnectionRPC.Message" }) {
        const Node node = QEN::gAPI->Find(uri);
        ASSERT_TRUE(node) << uri;
        EXPECT_NE(node->GeneratedFlags & kRegistered, 0) << uri;
        EXPECT_FALSE(node->ScripterCaller || node->LuaCaller || node->LuaSetter) << uri;
    }
}

TEST_F(NetworkingRegistration, TicksGetTheirTickCallerAndTheCallbackForm)
{
    for (const char* uri : { "Networking.Connection.Tick", "Networking.ConnectionRaw.Tick",
             "Networking.ConnectionRPC.Tick", "Networking.ConnectionHTTP.Tick" }) {
        SCOPED_TRACE(uri);
        const Node tick = QEN::gAPI->Find(uri);
        // Swaps the four letters after the last dot, so "Networking.Connection.Tick" becomes
        // "Networking.Connection.Reset", a plain method of the same class to compare with.
        const Node reset = QEN::gAPI->Find(std::string(uri).replace(std::string(uri).rfind('.') + 1, 4, "Reset"));
        ASSERT_TRUE(tick && reset);
        EXPECT_TRUE(tick->ScripterCaller);
        EXPECT_TRUE(tick->LuaCaller);
        // The callback form, not the method form the Reset node holds.
        EXPECT_NE(tick->LuaCaller, reset->LuaCaller);
    }
}

// The whole module: 453 look-ups (every "_Set_" node twice) of 382 names, 135 declared, 90 stream callers (3 plug-in
// hooks, 4 ticks, 4 network functions, 8 creators, 71 setters), a Lua caller on every looked-up name but the two
// enums, and 71 Lua setters.
constexpr int kNetworkingRecords = 453;
constexpr int kNetworkingStreamCallers = 90;
// The figures hang together: 382 names plus 71 setters looked up a second time make 453 records,
// and 382 names less the two enums make 380 Lua callers.
constexpr int kNetworkingLuaCallers = 380;
constexpr int kNetworkingLuaSetters = 71;

TEST_F(NetworkingRegistration, TotalsOfTheRun)
{
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    std::cout << "Networking registration: " << totals.records << " records, " << totals.declared << " declared, "
              << totals.streamCallers << " stream callers, " << totals.luaCallers << " Lua callers, "
              << totals.luaSetters << " Lua setters\n";
    // Recorded as properties before the checks, so the figures reach the test report even when one
    // of the expectations fails.
    RecordProperty("records", totals.records);
    RecordProperty("streamCallers", totals.streamCallers);
    RecordProperty("luaCallers", totals.luaCallers);
    RecordProperty("luaSetters", totals.luaSetters);
    EXPECT_EQ(totals.declared, 135);
    EXPECT_EQ(totals.records, kNetworkingRecords);
    EXPECT_EQ(totals.streamCallers, kNetworkingStreamCallers);
    EXPECT_EQ(totals.luaCallers, kNetworkingLuaCallers);
    EXPECT_EQ(totals.luaSetters, kNetworkingLuaSetters);
}

// ---- The native callers the engine reaches through the nodes --------------------------------------------------

namespace {

// Calls a node's stream caller the way the engine would, with the arguments already written to the
// stream. A failed assertion here returns from this helper, not from the test that called it.
void CallNode(const char* uri, Root::Stream& parameters, void* self, void* result = nullptr)
{
    const Node node = QEN::gAPI->Find(uri);
    ASSERT_TRUE(node && node->ScripterCaller) << uri;
    // Writing left the position at the end; without going back the caller would find no arguments
    // to read.
    parameters.Set_Seek(0);
    node->ScripterCaller(parameters, self, result);
}

// A void pointer forgets its type, so the object is first turned into a QEN::Abstract pointer; an
// address taken from the derived type could differ. The result owns nothing, and the test's own
// strong pointer has to outlive the call.
QEN::Abstract* AsSelf(const QEN::StrongPtr<QEN::Abstract>& object)
{
    return object.Ptr();
}

} // namespace

TEST_F(NetworkingRegistration, SettingAStreamCopiesItAndTheStaticListIsReplaced)
{
    auto raw = Networking::ConnectionRaw::Func__New();
    Root::StreamMemory given(std::string("first"));
    Root::StreamMemory parameters;
    parameters.Func_WriteStream(given);
    CallNode("Networking.ConnectionRaw._Set_BufferSend", parameters, AsSelf(raw));
    // Appends to the source stream after the call. Had the setter kept a link to it instead of a
    // copy, the text would show up in BufferSend.
    given.Set_Seek(given.Get_Size());
    given.Func_WriteString("later");
    EXPECT_EQ(raw->BufferSend.Get_Data(), "first");

    // Whatever object the call names, the module-wide list becomes exactly the two given, held weakly.
    auto one = Networking::ConnectionRaw::Func__New();
    auto two = Networking::ConnectionRPC::Func__New();
    Root::StreamMemory list;
    list.Func_WriteArrayPointer({ QEN::StrongPtr<QEN::Abstract>(one), QEN::StrongPtr<QEN::Abstract>(two) });
    CallNode("Networking.Connection._Set_Connections", list, AsSelf(raw));
    ASSERT_EQ(Networking::Connection::Connections.size(), 2u);
    EXPECT_EQ(Networking::Connection::Connections[0].lock().Ptr(), one.Ptr());
    EXPECT_EQ(Networking::Connection::Connections[1].lock().Ptr(), two.Ptr());
    // Drops the test's own pointer to the second connection; a list of strong pointers would keep
    // the object alive and the last check would fail.
    two = nullptr;
    EXPECT_FALSE(Networking::Connection::Connections[1].lock());
}

TEST_F(NetworkingRegistration, ANetworkFunctionCallerRunsOnlyForAConnectedDispatch)
{
    // NetResourceSize on the sending side records the announced sizes; here its arguments are only consumed.
    auto connection = Networking::ConnectionRPC::Func__New();
    Networking::PendingResource pending;
    pending.CurrentVersion = 5;
    connection->PendingResourcesReceive.push_back(pending);
    // A copy from before the calls, so a change to the record, its version 5 included, shows in
    // the comparison.
    const auto before = connection->PendingResourcesReceive;
    for (bool dispatched : { false, true }) {
        SCOPED_TRACE(dispatched ? "a connection that is not connected" : "outside a dispatch");
        Networking::ConnectionRPC::Set_ReceivedMessageConnection(dispatched ? connection : nullptr);
        Root::StreamMemory parameters;
        parameters.Func_WriteInt(0);
        parameters.Func_WriteArrayLong({ 10, 20 });
        // A marker behind the two real arguments. Reading 77 afterwards shows that the caller
        // consumed exactly the integer and the array, even though the function itself did not run.
        parameters.Func_WriteInt(77);
        CallNode("Networking.ConnectionRPC.NetResourceSize", parameters, nullptr);
        // Both arguments were read, nothing after them.
        EXPECT_EQ(parameters.Func_ReadInt(), 77);
        EXPECT_EQ(connection->PendingResourcesReceive, before);
    }
    // The value belongs to the class, not to the object, so it is cleared for the tests that
    // follow.
    Networking::ConnectionRPC::Set_ReceivedMessageConnection(nullptr);
}

TEST_F(NetworkingRegistration, TheBaseTickCallerRunsTheObjectsOwnTickAndCreatorsMakeNewRecords)
{
    auto http = Networking::ConnectionHTTP::Func__New();
    // The transport is put together by hand with its sending status set, so the tick finds it
    // ready without a socket being opened.
    http->ConnectionTCP = Networking::ConnectionRaw::Func__New();
    http->ConnectionTCP->StatusSend = true;
    http->Connecting = true;
    Root::StreamMemory none;
    CallNode("Networking.Connection.Tick", none, AsSelf(http));
    // Only the HTTP connection's tick takes a sending transport as connected.
    EXPECT_TRUE(http->Connected);
    EXPECT_FALSE(http->Connecting);

    void* first = nullptr;
    void* second = nullptr;
    CallNode("Networking.SendingChunk._New", none, nullptr, &first);
    CallNode("Networking.SendingChunk._New", none, nullptr, &second);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The creator hands back a bare record that the test owns. It comes as a void pointer, so it
    // has to be cast to its real type before it can be deleted.
    delete static_cast<Networking::SendingChunk*>(first);
    delete static_cast<Networking::SendingChunk*>(second);
}
