// The OpenAI description spawned as start-up spawns it and registered by the type table and the generated glue:
// the whole member table with its held nodes and callers, the type nodes, and where an incomplete description stops.
#include "OpenAIFixture.h"

#include "API/OpenAI/AIBaseOptions.h"
#include "API/OpenAI/AIChatMessage.h"
#include "API/OpenAI/AICompletionOptions.h"
#include "API/OpenAI/AIModerationInput.h"
#include "API/OpenAI/AIModerationResult.h"
#include "API/OpenAI/AIResult.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace OpenAITest {

namespace {

using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

// Converted to an integer once, so that it can be tested as a bit against a node's GeneratedFlags.
constexpr int32_t kRegistered = int32_t(Enum_APINodeGeneratedFlags::E_registered);

// Every member, property and enum node below the module, classes walked.
void CollectModuleNodes(const StrongPtr<Root::APINode>& node, std::vector<StrongPtr<Root::APINode>>& out)
{
    for (const StrongPtr<Root::APINode>& child : node->Children) {
        if (!child)
            continue;
        // A class contributes its members but is not added itself, so the 266 nodes counted below
        // include no type nodes.
        if (child->Is(Enum_APINodeType::E_class))
            CollectModuleNodes(child, out);
        // The nameless declarations of second constructors are the sources of "_New2", not members.
        else if ((child->Is(Enum_APINodeType::E_function) && !child->Name.empty())
            || child->Is(Enum_APINodeType::E_property) || child->Is(Enum_APINodeType::E_enum))
            out.push_back(child);
    }
}

// The kind of a node by its name, as the member table sorts them.
bool IsHiddenName(const String& name)
{
    // The trailing underscore keeps the kinds apart: "_Get_" does not match "_GetAt_Outputs".
    // Searching with rfind from position 0 tests the start of the name only. "_New", "_New2" and
    // "_Clone" are absent because those nodes count as held.
    for (const char* prefix : { "_Get_", "_Branch_", "_Set_", "_GetAt_", "_GetBackAt_", "_SetAt_", "_SetBackAt_",
             "_Size_", "_Add_", "_InsertAt_", "_Insert_", "_RemoveAt_", "_Remove_", "_Clear_" })
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Each entry needs a partner in the handles map of TypeNodesAreBoundWithTheirCallbacks, where a
// missing key makes at() throw.
const char* const kTypes[] = { "OpenAI.AIBaseOptions", "OpenAI.AITokenBias", "OpenAI.AICompletionOptions",
    "OpenAI.AIChatMessage", "OpenAI.AIResultTokenProbability", "OpenAI.AIResultOutputLogProbability",
    "OpenAI.AIResultOutput", "OpenAI.AIResult", "OpenAI.AIModerationInput", "OpenAI.AIModerationResultCategory",
    "OpenAI.AIModerationResultObject", "OpenAI.AIModerationResult" };

} // namespace

class OpenAIRegistration : public OpenAIFixture { };

TEST_F(OpenAIRegistration, TheTotalsOfTheMemberTable)
{
    // The totals agree with the kinds counted below. Declared are the held nodes: 8 enums, 49
    // properties, 12 and 4 constructors, 2 clones and 5 requests, 80 in all. Stream callers are
    // the constructors and the setters, 12 + 4 + 49 = 65. Lua callers are on all nodes but the
    // enums, 266 - 8 = 258. A new member in the description therefore changes several of these
    // numbers together.
    EXPECT_EQ(m_totals.records, 315);
    EXPECT_EQ(m_totals.declared, 80);
    EXPECT_EQ(m_totals.streamCallers, 65);
    EXPECT_EQ(m_totals.luaCallers, 258);
    EXPECT_EQ(m_totals.luaSetters, 49);

    std::vector<StrongPtr<Root::APINode>> nodes;
    CollectModuleNodes(m_module, nodes);
    EXPECT_EQ(nodes.size(), 266u);
    std::map<String, int> kinds;
    for (const StrongPtr<Root::APINode>& node : nodes) {
        SCOPED_TRACE(node->GetURI());
        // The registered flag must be set on exactly the nodes whose name is not hidden, so it is
        // compared with the name in both directions.
        const bool held = !IsHiddenName(node->Name);
        EXPECT_EQ((node->GeneratedFlags & kRegistered) != 0, held);
        if (node->Is(Enum_APINodeType::E_enum)) {
            ++kinds["enum"];
            EXPECT_FALSE(node->ScripterCaller || node->LuaCaller || node->LuaSetter);
            continue;
        }
        if (held && node->Is(Enum_APINodeType::E_property)) {
            ++kinds["property"];
            // A property carries its getter as LuaCaller and its setter as LuaSetter. Writing it
            // from a stream goes through its "_Set_" node, which is why it has no stream caller
            // itself.
            EXPECT_TRUE(node->LuaCaller && node->LuaSetter);
            EXPECT_FALSE(node->ScripterCaller);
        } else if (node->Name == "_New" || node->Name == "_New2") {
            ++kinds[node->Name];
            EXPECT_TRUE(node->ScripterCaller && node->LuaCaller);
            EXPECT_FALSE(node->LuaSetter);
        } else if (node->Name == "_Clone" || node->Name.rfind("Request", 0) == 0) {
            ++kinds[node->Name == "_Clone" ? "_Clone" : "request"];
            // A LuaCaller is not checked here; for these nodes it is covered only by the total of
            // 258.
            EXPECT_FALSE(node->ScripterCaller || node->LuaSetter);
        } else if (node->Name.rfind("_Set_", 0) == 0) {
            ++kinds["_Set_"];
            EXPECT_TRUE(node->ScripterCaller && node->LuaCaller);
            EXPECT_FALSE(node->LuaSetter);
        } else {
            // A held node of a kind not handled above ends up here and fails, so a new kind can't
            // slip through uncounted.
            EXPECT_TRUE(IsHiddenName(node->Name));
            // Cuts the kind out of the name up to its second underscore: in "_GetAt_Outputs" that
            // is at position 6, which gives "_GetAt_".
            ++kinds[node->Name.substr(0, node->Name.find('_', 1) + 1)];
            // Without a second underscore, npos + 1 wraps to 0 and the node is counted under an
            // empty key. The failure names the node, which the comparison of the maps could not.
            if (node->Name.find('_', 1) == String::npos)
                ADD_FAILURE() << node->Name;
            EXPECT_TRUE(node->LuaCaller);
            EXPECT_FALSE(node->ScripterCaller || node->LuaSetter);
        }
    }
    // Each of the 49 properties has one getter node, 45 "_Get_" and 4 "_Branch_", and one setter
    // node. The 8 arrays add 11 nodes each, 88 in all. With the 80 held nodes that makes 80 + 98 +
    // 88 = 266.
    const std::map<String, int> expected { { "enum", 8 }, { "property", 49 }, { "_New", 12 }, { "_New2", 4 },
        { "_Clone", 2 }, { "request", 5 }, { "_Get_", 45 }, { "_Branch_", 4 }, { "_Set_", 49 }, { "_GetAt_", 8 },
        { "_GetBackAt_", 8 }, { "_SetAt_", 8 }, { "_SetBackAt_", 8 }, { "_Size_", 8 }, { "_Add_", 8 },
        { "_InsertAt_", 8 }, { "_Insert_", 8 }, { "_RemoveAt_", 8 }, { "_Remove_", 8 }, { "_Clear_", 8 } };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(OpenAIRegistration, HiddenAccessorsShareThePropertysFunctions)
{
    EXPECT_EQ(
        Node("OpenAI.AIBaseOptions.MaxTokens")->LuaCaller, Node("OpenAI.AIBaseOptions._Get_MaxTokens")->LuaCaller);
    // The setter sits in different fields of the two nodes: LuaSetter on the property, LuaCaller
    // on its "_Set_" node, which has only the one function.
    EXPECT_EQ(
        Node("OpenAI.AIBaseOptions.MaxTokens")->LuaSetter, Node("OpenAI.AIBaseOptions._Set_MaxTokens")->LuaCaller);
    EXPECT_EQ(Node("OpenAI._Get_AIKeyOpenAI")->LuaCaller, Node("OpenAI.AIKeyOpenAI")->LuaCaller);
    EXPECT_EQ(Node("OpenAI._Set_AIKeyOpenAI")->LuaCaller, Node("OpenAI.AIKeyOpenAI")->LuaSetter);
    // Ready has a "_Branch_" node in place of a "_Get_" node, and that node shares the property's
    // getter in the same way.
    ASSERT_TRUE(Node("OpenAI.AIResult._Branch_Ready"));
    EXPECT_EQ(Node("OpenAI.AIResult._Branch_Ready")->LuaCaller, Node("OpenAI.AIResult.Ready")->LuaCaller);
    EXPECT_FALSE(Node("OpenAI.AIResult._Get_Ready"));
    EXPECT_FALSE(Node("OpenAI.AIChatMessage._New2"));
    EXPECT_FALSE(Node("OpenAI.AITokenBias._Clone"));
    // Different properties have different getters.
    EXPECT_NE(Node("OpenAI.AIResult.ID")->LuaCaller, Node("OpenAI.AIResult.Error")->LuaCaller);
}

TEST_F(OpenAIRegistration, TypeNodesAreBoundWithTheirCallbacks)
{
    // Reaches each node from the C++ type's own handle, while the loop finds it by URI. Comparing
    // the pointers proves that both ways end at the same node and not at two equal ones.
    const std::map<String, StrongPtr<Root::APINode>> handles {
        { "OpenAI.AIBaseOptions", Root::NodeOf(OpenAI::AIBaseOptions::sType) },
        { "OpenAI.AITokenBias", Root::NodeOf(OpenAI::AITokenBias::sType) },
        { "OpenAI.AICompletionOptions", Root::NodeOf(OpenAI::AICompletionOptions::sType) },
        { "OpenAI.AIChatMessage", Root::NodeOf(OpenAI::AIChatMessage::sType) },
        { "OpenAI.AIResultTokenProbability", Root::NodeOf(OpenAI::AIResultTokenProbability::sType) },
        { "OpenAI.AIResultOutputLogProbability", Root::NodeOf(OpenAI::AIResultOutputLogProbability::sType) },
        { "OpenAI.AIResultOutput", Root::NodeOf(OpenAI::AIResultOutput::sType) },
        { "OpenAI.AIResult", Root::NodeOf(OpenAI::AIResult::sType) },
        { "OpenAI.AIModerationInput", Root::NodeOf(OpenAI::AIModerationInput::sType) },
        { "OpenAI.AIModerationResultCategory", Root::NodeOf(OpenAI::AIModerationResultCategory::sType) },
        { "OpenAI.AIModerationResultObject", Root::NodeOf(OpenAI::AIModerationResultObject::sType) },
        { "OpenAI.AIModerationResult", Root::NodeOf(OpenAI::AIModerationResult::sType) },
    };
    for (const char* uri : kTypes) {
        SCOPED_TRACE(uri);
        StrongPtr<Root::APINode> node = Node(uri);
        ASSERT_TRUE(node);
        EXPECT_EQ(handles.at(uri).Ptr(), node.Ptr());
        EXPECT_TRUE(node->Get_EqualFunction());
        EXPECT_TRUE(node->Get_SerializeFunction());
        const bool isClass = String(uri) == "OpenAI.AIResult" || String(uri) == "OpenAI.AIModerationResult";
        // Only the two classes have a function that makes a new object. The records are created
        // through their copy function, as the next test does by passing it null.
        EXPECT_EQ(node->Get_NewFunction() != nullptr, isClass);
        EXPECT_TRUE(node->Get_CopyFunction());
        if (isClass) {
            // The first pair of parentheses fetches the function, the second calls it.
            StrongPtr<QEN::Abstract> made = node->Get_NewFunction()();
            ASSERT_TRUE(made);
            EXPECT_EQ(Root::NodeOf(made->GetType()).Ptr(), node.Ptr());
            // An object made through the node must have a working handle to itself, just like one
            // made with Func__New.
            EXPECT_TRUE(made->GetThis().lock());
        }
    }
}

TEST_F(OpenAIRegistration, RecordCallbacksCopyCompareAndDefault)
{
    StrongPtr<Root::APINode> node = Node("OpenAI.AICompletionOptions");
    OpenAI::AICompletionOptions source;
    source.Stop = { "a", "b" };
    source.Base.MaxTokens = 7;
    source.LogitBias.push_back({ 12, -100.0f });
    // The copy comes back untyped and belongs to the caller. It has to go to the release function
    // of the same node, which knows the type to destroy.
    void* copy = node->Get_CopyFunction()(&source);
    // Copying from null yields a record with the default values.
    void* fresh = node->Get_CopyFunction()(nullptr);
    EXPECT_TRUE(node->Get_EqualFunction()(copy, &source));
    const OpenAI::AICompletionOptions defaults;
    EXPECT_TRUE(node->Get_EqualFunction()(fresh, &defaults));
    EXPECT_FALSE(node->Get_EqualFunction()(fresh, copy));
    node->Get_ReleaseFunction()(copy);
    node->Get_ReleaseFunction()(fresh);
}

namespace {

// A failed check of a child, named on its error output; 1 when it failed.
int Check(bool holds, const String& what)
{
    // Returns a number instead of using gtest's expectations, whose failures inside the child
    // would not reach the parent. The results can be added up, and the sum becomes the exit code.
    if (!holds)
        std::fprintf(stderr, "failed: %s\n", what.c_str());
    return holds ? 0 : 1;
}

// A registration on a tree of its own runs in a child: in this process it would leave the functions and type nodes
// of the suite's shared tree bound to nodes it then destroys. The child exits with the count of its failed checks.
void RegisterInChild(int (*steps)())
{
    // Passes only if the child exits with 0 and has printed "checked", so a crash halfway fails as
    // well. _Exit ends the child without running destructors of static objects, so the child's
    // tree is not torn down. The steps are a plain function pointer, so the lambdas given here
    // can't capture anything.
    EXPECT_EXIT(
        {
            const int failures = steps();
            std::fprintf(stderr, "checked\n");
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "checked");
}

} // namespace

TEST_F(OpenAIRegistration, AMissingTypeNodeIsLoggedAndTheOthersAreBound)
{
    String description = ReadSource("API/OpenAI/OpenAI.xml");
    const String tag = "<class Name=\"AIResult\">";
    // The tag must match the description letter for letter. If it is not found, replace throws, so
    // a reformatted XML file stops the test at this point.
    description.replace(description.find(tag), tag.size(), "<class Name=\"AIResultRenamed\">");
    QEN::LogCapture log;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
    QEN::gAPI->ReadPluginText(description);
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    // The handle may still lead to the node of an earlier registration. Emptied first, it proves
    // further down that RegisterTypes did not bind it.
    OpenAI::AIResult::sType.reset();
    OpenAI::RegisterTypes();
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Could not register type.")) << log.Text();
    EXPECT_FALSE(Root::NodeOf(OpenAI::AIResult::sType));
    // The renamed class is in the tree but matches no C++ type, so it must stay without callbacks.
    EXPECT_FALSE(Node("OpenAI.AIResultRenamed")->Get_NewFunction());
    EXPECT_TRUE(Root::NodeOf(OpenAI::AIModerationResult::sType));
    EXPECT_TRUE(Node("OpenAI.AIModerationResult")->Get_NewFunction());
    // The member registration names the missing class and its first member, and binds every other class.
    RegisterInChild([] {
        QEN::LogCapture members;
        OpenAI::RegisterMembers();
        // Takes the entries as a list because their order counts too: the class is reported first,
        // then its first missing member. The second message is compared only up to the member's
        // name, so reordering the members does not break the test.
        const std::vector<QEN::LogRecord> entries = members.Entries();
        int failures = 0;
        failures += Check(entries.size() == 2
                && entries[0].message
                    == "API/OpenAI.xml does not describe OpenAI.AIResult that the player binds: left unbound."
                && entries[1].message.rfind("API/OpenAI.xml does not describe OpenAI.AIResult.", 0) == 0,
            "the two Errors: " + members.Text());
        for (const QEN::LogRecord& entry : entries)
            failures += Check(entry.level == Root::Enum_LogLevel::E_Error, "at level Error: " + entry.message);
        // One class after the gap must have its functions, and the renamed one must not have
        // received those of AIResult by position.
        failures += Check(bool(QEN::gAPI->Find("OpenAI.AIModerationResult.Error")->LuaCaller), "the next class bound");
        failures += Check(!QEN::gAPI->Find("OpenAI.AIResultRenamed.ID")->LuaCaller, "the renamed class unbound");
        return failures;
    });
}

namespace {
// Which of the nodes around a gap in the description got their functions.
String BoundNodes()
{
    String text;
    for (const char* uri : { "OpenAI.RequestImage", "OpenAI.AIResult.Outputs", "OpenAI.AIResult._SetBackAt_Outputs",
             "OpenAI.AIModerationInput.Input", "OpenAI.AIResult.ID" }) {
        // A node that Find does not return counts as unbound, so a missing node and one without
        // functions look the same in the text.
        StrongPtr<Root::APINode> node = QEN::gAPI->Find(uri);
        // Either sign is enough: hidden nodes such as "_SetBackAt_Outputs" have a LuaCaller but no
        // registered flag.
        const bool bound = node && (node->LuaCaller || (node->GeneratedFlags & kRegistered) != 0);
        text += "[" + String(uri) + (bound ? " bound]" : " unbound]");
    }
    return text;
}
} // namespace

// A gap in the description leaves only what it lacks unbound: the nodes before and after it are bound, and one Error
// names the first missing node.
TEST_F(OpenAIRegistration, IncompleteDescriptionsLeaveOnlyTheGapUnbound)
{
    // Static, so that the lambdas below can use it without a capture. Its entries must stay in the
    // order of the list in BoundNodes, since the two texts are compared whole.
    static const String allBound = "[OpenAI.RequestImage bound][OpenAI.AIResult.Outputs bound]"
                                   "[OpenAI.AIResult._SetBackAt_Outputs bound][OpenAI.AIModerationInput.Input bound]"
                                   "[OpenAI.AIResult.ID bound]";
    // Without the moderation type: everything else of the module is bound.
    RegisterInChild([] {
        String description = ReadSource("API/OpenAI/OpenAI.xml");
        const String tag = "<enum Name=\"AIModerationType\">";
        description.replace(description.find(tag), tag.size(), "<enum Name=\"AIModerationTypeRenamed\">");
        QEN::LogCapture log;
        BuildOpenAITree(description);
        // BoundNodes also serves as the message, so a failure shows which of the five nodes lost
        // its functions.
        return Check(BoundNodes() == allBound, BoundNodes())
            + Check(log.Count() == 1
                    && log.Contains(Root::Enum_LogLevel::E_Error,
                        "API/OpenAI.xml does not describe OpenAI.AIModerationType that the player binds: left "
                        "unbound."),
                log.Text());
    });

    // Without one hidden array node: that node alone is unbound.
    RegisterInChild([] {
        // Built step by step here because the node has to be taken out after the tree is spawned
        // and before the members are registered.
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
        QEN::gAPI->ReadPluginText(ReadSource("API/OpenAI/OpenAI.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        StrongPtr<Root::APINode> result = QEN::gAPI->Find("OpenAI.AIResult");
        std::erase_if(result->Children,
            [](const StrongPtr<Root::APINode>& child) { return child && child->Name == "_Clear_Outputs"; });
        // Lookups made before the removal may have been remembered, so the cache is emptied before
        // the registration searches the changed tree.
        QEN::gAPI->ClearCache();
        // Registers Root before the OpenAI module, and types before members in each.
        Root::RegisterTypes();
        Root::RegisterMembers();
        OpenAI::RegisterTypes();
        // Starts only now, so the single entry expected below comes from the registration of the
        // OpenAI members and not from the steps before it.
        QEN::LogCapture log;
        OpenAI::RegisterMembers();
        // Outputs and "_SetBackAt_Outputs" belong to the same array as the removed node, so this
        // shows that the gap does not spread to its closest neighbours.
        return Check(BoundNodes() == allBound, BoundNodes())
            + Check(log.Count() == 1
                    && log.Contains(Root::Enum_LogLevel::E_Error,
                        "API/OpenAI.xml does not describe OpenAI.AIResult._Clear_Outputs that the player binds: left "
                        "unbound."),
                log.Text());
    });
}

} // namespace OpenAITest
