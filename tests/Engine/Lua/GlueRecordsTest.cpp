/*
 * Checks how glue records tie native callers and handles to the nodes of the API tree. Each test
 * starts from a tree newly read from Root.xml, then registers either the generated records or a
 * small table of its own, and looks at what landed on the nodes: handles, callers, flags and log
 * lines. Records come in two forms, a list of full structs and a packed table of bits and pieces,
 * and both are held to the same lookup and missing-node rules. The builder, the generated handles
 * and the registration totals are process-wide, so a test sets up or resets what it reads.
 */
#include "Engine/Lua/GlueRecords.h"
#include "API/Root/RootModule.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Color.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaInternal.h"
#include "Root/RootHandles.gen.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using QEN::StrongPtr;
using Node = StrongPtr<Root::APINode>;

constexpr int32_t kRegistered = int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);

// Every test gets its own builder and tree, so nodes start without the marks and callers an
// earlier test gave them. Tests that need the generated records therefore call RegisterMembers
// themselves.
class GlueRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global builder has to exist before the text is read, because the reading, the
        // resolving and the spawning all go through it.
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
        std::stringstream text;
        text << file.rdbuf();
        mModule = QEN::gAPI->ReadPluginText(text.str());
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // The fixture's strong reference goes before the builder does, so the module is not kept
        // alive from here while the builder is torn down.
        mModule = nullptr;
        QEN::gAPI.reset();
    }

    Node mModule;
};

// Adds to the counter instead of setting it, which lets the recursion share one total over the
// node and everything below it. The caller has to start from zero.
void CountRegistered(const Root::APINode& node, int& registered)
{
    if (node.GeneratedFlags & kRegistered)
        ++registered;
    for (const Node& child : node.Children)
        CountRegistered(*child, registered);
}

TEST_F(GlueRecords, RegistrationMarksDeclaredNodesAndKeepsTheirHandles)
{
    Node interval = QEN::gAPI->Find("Root.Timer.Interval");
    ASSERT_TRUE(interval);
    // Taken before registration, so the check below can show that the mark is added to the flags
    // already there and clears none of them.
    const int32_t before = interval->GeneratedFlags;
    Root::RegisterMembers();

    EXPECT_EQ(interval->GeneratedFlags, before | kRegistered);
    EXPECT_EQ(Root::g_property_Root_Timer_Interval.Ptr(), interval.Ptr());
    EXPECT_EQ(Root::g_enum_Root_Difficulty.Ptr(), QEN::gAPI->Find("Root.Difficulty").Ptr());
    // Hidden accessor nodes are generated records: no handle and no mark.
    EXPECT_EQ(QEN::gAPI->Find("Root.Timer._Get_Interval")->GeneratedFlags & kRegistered, 0);
    EXPECT_EQ(QEN::gAPI->Find("Root.APINode._Set_Name")->GeneratedFlags & kRegistered, 0);

    int registered = 0;
    CountRegistered(*mModule, registered);
    // A floor, not the exact number, so that members can come and go in the description without
    // breaking the test.
    EXPECT_GT(registered, 1000);
    // A second run changes nothing.
    Root::RegisterMembers();
    int again = 0;
    CountRegistered(*mModule, again);
    EXPECT_EQ(again, registered);
}

TEST_F(GlueRecords, SetterNodeStreamCallerStoresTheValueReadFromPositionZero)
{
    Root::RegisterMembers();
    Node setter = QEN::gAPI->Find("Root.Color._Set_Red");
    ASSERT_TRUE(setter);
    ASSERT_NE(setter->ScripterCaller, nullptr);

    Root::StreamMemory parameters;
    parameters.Func_WriteByte(42);
    // Writing moved the position to 1. The caller reads from wherever the stream stands, so it has
    // to be rewound first.
    parameters.Set_Seek(0);
    Root::Color color;
    setter->ScripterCaller(parameters, &color, nullptr);
    EXPECT_EQ(color.Red, 42);
    // One byte read from position 0 leaves the position at 1: the caller took the channel and
    // nothing past it.
    EXPECT_EQ(parameters.Get_Seek(), 1);
}

TEST_F(GlueRecords, RecordConstructorReadsItsArgumentsInParameterOrder)
{
    Root::RegisterMembers();
    Node constructor = QEN::gAPI->Find("Root.Color._New2");
    ASSERT_TRUE(constructor);
    ASSERT_NE(constructor->ScripterCaller, nullptr);

    Root::StreamMemory parameters;
    // Four different values, so that arguments read in the wrong order would show up in the wrong
    // channel.
    for (uint8_t channel : { 10, 20, 30, 40 })
        parameters.Func_WriteByte(channel);
    parameters.Set_Seek(0);
    void* result = nullptr;
    // A constructor has no object to work on, so that argument is null and the new object comes
    // back through the result slot.
    constructor->ScripterCaller(parameters, nullptr, &result);
    ASSERT_NE(result, nullptr);
    // The caller hands over a heap object. Taking it into a unique_ptr frees it however the checks
    // below turn out.
    std::unique_ptr<Root::Color> color(static_cast<Root::Color*>(result));
    EXPECT_EQ(color->Red, 10);
    EXPECT_EQ(color->Green, 20);
    EXPECT_EQ(color->Blue, 30);
    EXPECT_EQ(color->Alpha, 40);
}

TEST_F(GlueRecords, PropertyNodesShareTheirLuaGetterAndSetter)
{
    Root::RegisterMembers();
    Node red = QEN::gAPI->Find("Root.Color.Red");
    Node getter = QEN::gAPI->Find("Root.Color._Get_Red");
    Node setter = QEN::gAPI->Find("Root.Color._Set_Red");
    ASSERT_TRUE(red && getter && setter);
    ASSERT_NE(red->LuaCaller, nullptr);
    ASSERT_NE(red->LuaSetter, nullptr);
    EXPECT_EQ(getter->LuaCaller, red->LuaCaller);
    EXPECT_EQ(setter->LuaCaller, red->LuaSetter);
    EXPECT_NE(setter->ScripterCaller, nullptr);

    lua_State* state = luaL_newstate();
    Root::Color color(1, 2, 3, 4);
    // The setter sees the object and the value, as the assignment handler leaves them; 300 keeps its low byte.
    lua_newtable(state);
    // The value sits at index 2, above the table in the object's place at index 1. As a byte, 300
    // becomes 300 - 256 = 44.
    lua_pushinteger(state, 300);
    EXPECT_EQ(red->LuaSetter(state, &color), 0);
    EXPECT_EQ(color.Red, 44);
    // Clears what the setter was given, so the getter starts on an empty stack and the value read
    // at the top is its own result.
    lua_settop(state, 0);
    EXPECT_EQ(red->LuaCaller(state, &color), 1);
    EXPECT_EQ(lua_tointeger(state, -1), 44);
    lua_close(state);
}

// The records of one parent are looked up as a run: a short run and a long one both find the first child of each
// name, as a walk over the children does, and a parent whose name cache answers a name gets the cached node.
TEST_F(GlueRecords, ARunOfRecordsFindsTheFirstChildOfEachName)
{
    // Four rounds share one tree: 3 and 40 children, each without and with a cached name. With the
    // twin, the runs are 4 and 41 records long.
    for (const bool cached : { false, true }) {
        for (const int count : { 3, 40 }) {
            SCOPED_TRACE(std::to_string(count) + (cached ? " cached" : ""));
            const auto newNode = [](Root::Enum_APINodeType type, const std::string& name) {
                Node node = Root::APINode::Func__New();
                node->NodeType = int32_t(type);
                node->Name = name;
                return node;
            };
            const auto hold = [](const Node& parent, const Node& child) {
                parent->Children.push_back(child);
                child->Parent = parent;
            };
            // The parents of all rounds stay under the root until the test ends, so each needs a
            // name of its own: RunParent3, RunParent40, RunParent3c and RunParent40c.
            const std::string parentName = "RunParent" + std::to_string(count) + (cached ? "c" : "");
            Node parent = newNode(Root::Enum_APINodeType::E_namespace, parentName);
            hold(QEN::gAPI->GetRoot(), parent);
            std::vector<Node> children;
            for (int i = 0; i < count; ++i) {
                children.push_back(newNode(Root::Enum_APINodeType::E_function, "f" + std::to_string(i)));
                hold(parent, children.back());
            }
            Node firstTwin = newNode(Root::Enum_APINodeType::E_function, "twin");
            Node secondTwin = newNode(Root::Enum_APINodeType::E_function, "twin");
            hold(parent, firstTwin);
            hold(parent, secondTwin);
            // The cache is given the wrong node on purpose: f1 leads to the child named f2. Only a
            // lookup that asks the cache first can return it.
            if (cached)
                parent->ChildNameCache.Set("f1", children[2]);

            std::vector<std::string> uris;
            for (int i = 0; i < count; ++i)
                uris.push_back(parentName + ".f" + std::to_string(i));
            uris.push_back(parentName + ".twin");
            // Sized once, up front: the records point at these elements, and a vector that grew
            // would move them. The same goes for the names, which are all in place before c_str()
            // is taken.
            std::vector<Node> handles(uris.size());
            std::vector<QEN::GlueRecord> records;
            for (size_t i = 0; i < uris.size(); ++i)
                records.push_back({ uris[i].c_str(), &handles[i], nullptr, nullptr, nullptr, nullptr });
            QEN::RegisterGlueRecords(records);

            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(handles[i], cached && i == 1 ? children[2] : children[i]);
            }
            EXPECT_EQ(handles.back(), firstTwin);
            // The test cached only f1, so an entry for twin must have been added since, and it has
            // to be the first of the two.
            if (cached)
                EXPECT_EQ(parent->ChildNameCache.Get("twin").lock().Ptr(), firstTwin.Ptr());
        }
    }
}

namespace Packed {
// The tests compare the addresses of these functions and do not rely on what they return. After is
// the one whose effect is read.
int Get(lua_State*, void*)
{
    return 1;
}
int OtherGet(lua_State*, void*)
{
    return 2;
}
int Set(lua_State*, void*)
{
    return 0;
}
void Stream(QEN::Stream&, void*, void*) { }
void OtherStream(QEN::Stream&, void*, void*) { }
void Variant(const QEN::Array<Root::Variant>&, const StrongPtr<QEN::Abstract>&) { }
QEN::GlueField Field(void*)
{
    return {};
}
// A raw pointer that outlives the tree it points into, so it serves for comparing identity only.
Root::APINode* g_after = nullptr;
void After(const Node& node)
{
    g_after = node.Ptr();
}
} // namespace Packed

// The packed form holds only the pieces a record has; each bit's piece lands where GlueRecord's field would, and a
// record without pieces is still looked up.
TEST_F(GlueRecords, PackedRecordsStoreEachPieceTheirBitsName)
{
    Node interval;
    Node red;
    Node difficulty;
    // One byte for each record, five in all. They call for 5, 3, 6, 3 and 1 pieces: the uri is
    // there without a bit, kGlueStream brings two pieces (stream and variant caller), and
    // kGluePlain brings none.
    const uint8_t bits[] = {
        QEN::kGlueHandle | QEN::kGlueLua | QEN::kGlueSetter | QEN::kGlueField | QEN::kGluePlain,
        QEN::kGlueStream,
        QEN::kGlueHandle | QEN::kGlueStream | QEN::kGlueLua | QEN::kGlueField,
        QEN::kGlueHandle | QEN::kGlueAfter,
        0,
    };
    // The pieces follow one another with no marks between records, so their order has to match the
    // bits exactly. A piece whose bit is set keeps its place even when it is null, as the variant
    // caller and field reader of Root.Color.Red do.
    const QEN::GluePiece pieces[] = {
        { .uri = "Root.Timer.Interval" },
        { .handle = &interval },
        { .luaCaller = &Packed::Get },
        { .luaSetter = &Packed::Set },
        { .fieldReader = &Packed::Field },
        { .uri = "Root.Color._Set_Red" },
        { .streamCaller = &Packed::Stream },
        { .variantCaller = &Packed::Variant },
        { .uri = "Root.Color.Red" },
        { .handle = &red },
        { .streamCaller = &Packed::OtherStream },
        { .variantCaller = nullptr },
        { .luaCaller = &Packed::OtherGet },
        { .fieldReader = nullptr },
        { .uri = "Root.Difficulty" },
        { .handle = &difficulty },
        { .after = &Packed::After },
        { .uri = "Root.Color._Get_Red" },
    };
    // The totals add up over the process, and other tests register records too. Without the reset
    // the counts below would depend on which tests ran before.
    QEN::ResetGlueRegistrationTotals();
    QEN::RegisterGlueRecords(QEN::GlueTable { bits, pieces });

    const Node intervalNode = QEN::gAPI->Find("Root.Timer.Interval");
    EXPECT_EQ(interval.Ptr(), intervalNode.Ptr());
    EXPECT_TRUE(intervalNode->GeneratedFlags & kRegistered);
    EXPECT_EQ(intervalNode->LuaCaller, &Packed::Get);
    EXPECT_EQ(intervalNode->LuaSetter, &Packed::Set);
    EXPECT_EQ(intervalNode->ScripterCaller, nullptr);
    // The plain mark and the field reader are looked up by the Lua caller's address, not by the
    // node.
    EXPECT_TRUE(QEN::LuaIsPlainCaller(&Packed::Get));
    EXPECT_EQ(QEN::LuaFieldReaderOf(&Packed::Get), &Packed::Field);

    const Node setter = QEN::gAPI->Find("Root.Color._Set_Red");
    EXPECT_EQ(setter->ScripterCaller, &Packed::Stream);
    EXPECT_EQ(setter->Caller, &Packed::Variant);
    // This record has callers but no handle bit, and it is the handle that earns a node the
    // registered mark.
    EXPECT_FALSE(setter->GeneratedFlags & kRegistered);

    const Node redNode = QEN::gAPI->Find("Root.Color.Red");
    EXPECT_EQ(red.Ptr(), redNode.Ptr());
    EXPECT_EQ(redNode->ScripterCaller, &Packed::OtherStream);
    EXPECT_EQ(redNode->LuaCaller, &Packed::OtherGet);
    EXPECT_FALSE(QEN::LuaIsPlainCaller(&Packed::OtherGet));
    EXPECT_EQ(QEN::LuaFieldReaderOf(&Packed::OtherGet), nullptr);

    EXPECT_EQ(difficulty.Ptr(), QEN::gAPI->Find("Root.Difficulty").Ptr());
    EXPECT_EQ(Packed::g_after, difficulty.Ptr());

    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    // The record without pieces counts too. Declared are the three with a handle: Interval, Red
    // and Difficulty.
    EXPECT_EQ(totals.records, 5);
    EXPECT_EQ(totals.declared, 3);
    EXPECT_EQ(totals.streamCallers, 2);
    EXPECT_EQ(totals.luaCallers, 2);
    EXPECT_EQ(totals.luaSetters, 1);
}

// Bits that name more or fewer pieces than the table holds stop the process.
TEST_F(GlueRecords, PackedPiecesThatDoNotMatchTheirBitsStop)
{
    Node handle;
    // These bits call for three pieces: uri, handle and Lua caller. The first table holds two, the
    // second four.
    const uint8_t bits[] = { QEN::kGlueHandle | QEN::kGlueLua };
    const QEN::GluePiece fewer[] = { { .uri = "Root.Timer.Interval" }, { .handle = &handle } };
    const QEN::GluePiece more[] = { { .uri = "Root.Timer.Interval" }, { .handle = &handle },
        { .luaCaller = &Packed::Get }, { .uri = "Root.Difficulty" } };
    // The call runs in a child process, so its exit does not end the test run. The empty pattern
    // accepts whatever it prints.
    EXPECT_EXIT(QEN::RegisterGlueRecords(QEN::GlueTable { bits, fewer }), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(QEN::RegisterGlueRecords(QEN::GlueTable { bits, more }), ::testing::ExitedWithCode(1), "");
}

// Nodes a packaged description lacks are bad input: each run of records reports the first with the description it
// belongs in and counts the others, leaves them unbound (no step runs after them) and binds every other record, in
// the list form and in the packed form alike.
TEST_F(GlueRecords, MissingNodesAreReportedOnceAndTheRestIsBound)
{
    Node before;
    Node missing;
    Node after;
    // May still hold a node from an earlier test in this process, which would spoil the null check
    // below.
    Packed::g_after = nullptr;
    // The unknown name stands between two known ones, so the last handle shows that the run goes
    // on after a miss.
    const QEN::GlueRecord records[] = {
        { "Root.Timer.Interval", &before, nullptr, &Packed::Get, nullptr, nullptr },
        { "Root.Timer.NoSuchMember", &missing, nullptr, &Packed::OtherGet, nullptr, nullptr, &Packed::After },
        { "Root.Timer.Limit", &after, nullptr, &Packed::Get, nullptr, nullptr },
    };
    QEN::LogCapture log;
    QEN::RegisterGlueRecords(records);
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
        "API/Root.xml does not describe Root.Timer.NoSuchMember that the player binds: left unbound."))
        << log.Text();
    EXPECT_EQ(before.Ptr(), QEN::gAPI->Find("Root.Timer.Interval").Ptr());
    EXPECT_EQ(after.Ptr(), QEN::gAPI->Find("Root.Timer.Limit").Ptr());
    EXPECT_EQ(after->LuaCaller, &Packed::Get);
    EXPECT_FALSE(missing);
    EXPECT_EQ(Packed::g_after, nullptr);

    Node packedMissing;
    Node packedAfter;
    // Both missing records come first. The pieces of the first, a handle and a caller, still have
    // to be stepped over, or Root.Color.Red would be read from the wrong place.
    const uint8_t bits[] = { QEN::kGlueHandle | QEN::kGlueLua, 0, QEN::kGlueHandle | QEN::kGlueSetter };
    const QEN::GluePiece pieces[] = {
        { .uri = "Root.Color.NoSuchMember" },
        { .handle = &packedMissing },
        { .luaCaller = &Packed::Get },
        { .uri = "Root.Color.NoSuchOther" },
        { .uri = "Root.Color.Red" },
        { .handle = &packedAfter },
        { .luaSetter = &Packed::Set },
    };
    QEN::LogCapture packedLog;
    QEN::RegisterGlueRecords(QEN::GlueTable { bits, pieces });
    // Two nodes are missing but one line is logged: it names the first and counts the other as 1
    // more.
    EXPECT_EQ(packedLog.Count(), 1u) << packedLog.Text();
    EXPECT_TRUE(packedLog.Contains(Root::Enum_LogLevel::E_Error,
        "API/Root.xml does not describe Root.Color.NoSuchMember and 1 more node that the player binds: left unbound."))
        << packedLog.Text();
    EXPECT_FALSE(packedMissing);
    EXPECT_EQ(packedAfter.Ptr(), QEN::gAPI->Find("Root.Color.Red").Ptr());
    EXPECT_EQ(packedAfter->LuaSetter, &Packed::Set);
}

} // namespace
