// The real Root and OpenAI descriptions spawned and registered as start-up does, with the log captured and a Lua
// engine whose scripts reach the generated glue.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/Networking/NetworkingModule.h"
#include "API/OpenAI/OpenAI.h"
#include "API/OpenAI/OpenAIModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "ApiTreeFixture.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace OpenAITest {

using QEN::StrongPtr;

inline String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The OpenAI description with one element (a line holding the text) left out.
inline String DescriptionWithout(const String& line)
{
    String text = ReadSource("API/OpenAI/OpenAI.xml");
    const size_t at = text.find(line);
    if (at == String::npos)
        return text;
    const size_t start = text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', at);
    return text.erase(start, end - start + 1);
}

// Reads and spawns the descriptions and registers Root, GUI, Networking and then OpenAI (the start-up's order); the
// totals are OpenAI's alone.
inline StrongPtr<Root::APINode> BuildOpenAITree(const String& description)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
    QEN::gAPI->ReadPluginText(ReadSource("API/GUI/GUI.xml"));
    QEN::gAPI->ReadPluginText(ReadSource("API/Networking/Networking.xml"));
    StrongPtr<Root::APINode> module = QEN::gAPI->ReadPluginText(description);
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::Abstract::sType = QEN::gAPI->mAbstract;
    Root::RegisterTypes();
    Root::RegisterMembers();
    // Pictures given to image requests are measured through the GUI module's image format.
    GUI::RegisterTypes();
    GUI::RegisterMembers();
    // The requests' HTTP client comes from Networking, registered before OpenAI as at start-up.
    Networking::RegisterTypes();
    Networking::RegisterMembers();
    QEN::ResetGlueRegistrationTotals();
    OpenAI::RegisterTypes();
    OpenAI::RegisterMembers();
    return module;
}

class OpenAIFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QENTest::UseSharedApiTree(
            "Root GUI Networking OpenAI; all registered", [] { BuildOpenAITree(ReadSource("API/OpenAI/OpenAI.xml")); });
        m_module = QEN::gAPI->Find("OpenAI");
        m_totals = QEN::GlueRegistrationTotals();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_module = nullptr;
        OpenAI::AIKeyOpenAI.clear();
        OpenAI::AIUser.clear();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }

    // The chunk's result as Lua's tostring gives it, or the error text.
    String Eval(const String& chunk)
    {
        lua_State* state = State();
        return QENTest::EvalChunk(state, chunk);
    }

    StrongPtr<Root::APINode> Node(const String& uri) const { return QEN::gAPI->Find(uri); }

    StrongPtr<Root::APINode> m_module;
    QEN::GlueTotals m_totals;
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::LogCapture m_log;
};

} // namespace OpenAITest
