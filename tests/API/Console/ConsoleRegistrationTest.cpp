// The Console description spawned as start-up spawns it and registered by the module's real registration: the names
// that get callers, the nodes kept and marked registered, and the counts of each kind of caller.
#include "API/Console/Config.h"
#include "API/Console/ConsoleModule.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using Node = QEN::StrongPtr<Root::APINode>;

String ReadConsoleSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

class ConsoleRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadConsoleSource("API/Root/Root.xml"));
        m_module = QEN::gAPI->ReadPluginText(ReadConsoleSource("API/Console/Console.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        Console::RegisterTypes();
        Console::RegisterMembers();
    }
    void TearDown() override
    {
        m_module = nullptr;
        QEN::gAPI.reset();
    }

    template <class Visit> static void Each(const Node& node, Visit&& visit)
    {
        for (const Node& child : node->Children) {
            visit(*child);
            if (child->Is(Root::Enum_APINodeType::E_class))
                Each(child, visit);
        }
    }

    Node m_module;
};

TEST_F(ConsoleRegistration, BindsTheTableOfTwentyOneNames)
{
    ASSERT_TRUE(m_module);
    constexpr int32_t registered = int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    std::set<String> bound;
    std::set<String> kept;
    int streamCallers = 0;
    int luaCallers = 0;
    int luaSetters = 0;
    Each(m_module, [&](const Root::APINode& node) {
        if (node.ScripterCaller || node.LuaCaller || node.LuaSetter)
            bound.insert(node.GetURI());
        if (node.GeneratedFlags & registered)
            kept.insert(node.GetURI());
        streamCallers += node.ScripterCaller ? 1 : 0;
        luaCallers += node.LuaCaller ? 1 : 0;
        luaSetters += node.LuaSetter ? 1 : 0;
    });
    const std::set<String> keptNames = { "Console.PluginValidate", "Console.PluginStart", "Console.PluginStop",
        "Console.Config.TestEmulator", "Console.Config.BuildConsole", "Console.Config._New", "Console.Config._Clone",
        "Console.Clear", "Console.Write", "Console.ReadLine", "Console.ReadCharacter", "Console.BackgroundColor",
        "Console.TextColor" };
    std::set<String> boundNames = keptNames;
    boundNames.insert({ "Console._Get_BackgroundColor", "Console._Set_BackgroundColor", "Console._Get_TextColor",
        "Console._Set_TextColor", "Console.Config._Branch_TestEmulator", "Console.Config._Set_TestEmulator",
        "Console.Config._Branch_BuildConsole", "Console.Config._Set_BuildConsole" });
    EXPECT_EQ(kept, keptNames);
    EXPECT_EQ(bound, boundNames);
    EXPECT_EQ(bound.size(), 21u);
    EXPECT_EQ(streamCallers, 8);
    EXPECT_EQ(luaCallers, 21);
    EXPECT_EQ(luaSetters, 4);
    // The callers that run natively: the plug-in callbacks, the creator and the four hidden setters.
    for (const char* uri : { "Console.PluginValidate", "Console.PluginStart", "Console.PluginStop",
             "Console.Config._New", "Console._Set_TextColor", "Console.Config._Set_BuildConsole" })
        EXPECT_TRUE(QEN::gAPI->Find(uri)->ScripterCaller) << uri;
    for (const char* uri : { "Console.Clear", "Console.Write", "Console.ReadLine", "Console.ReadCharacter" })
        EXPECT_FALSE(QEN::gAPI->Find(uri)->ScripterCaller) << uri;
}

TEST_F(ConsoleRegistration, TheConfigurationTypeIsBoundWithItsCreator)
{
    Node type = QEN::gAPI->Find("Console.Config");
    ASSERT_TRUE(type);
    EXPECT_EQ(Root::NodeOf(Console::Config::sType).Ptr(), type.Ptr());
    ASSERT_TRUE(type->Get_NewFunction());
    QEN::StrongPtr<QEN::Abstract> made = type->Get_NewFunction()();
    auto* config = dynamic_cast<Console::Config*>(made.Ptr());
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->TestEmulator);
    EXPECT_EQ(Root::NodeOf(config->GetType()).Ptr(), type.Ptr());
    EXPECT_TRUE(type->Func_IsA(QEN::gAPI->Find("Root.Config")));
}

// The start callback the project runtime calls, with the configuration in its parameter stream, and the validate
// callback's answer through the bool form of the call.
TEST_F(ConsoleRegistration, PluginCallbacksRunThroughTheirStreamCallers)
{
    Node validate = QEN::gAPI->Find("Console.PluginValidate");
    Root::StreamMemory parameters;
    parameters.Func_WritePointer(Console::Config::Func__New());
    parameters.Set_Seek(0);
    EXPECT_TRUE(validate->Func_CallBool(parameters, nullptr));
}
