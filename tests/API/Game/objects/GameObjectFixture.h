// The Game API tree on the real descriptions with the Game types and members registered, a Lua engine, and small
// helpers to make scenes and objects with a recording physics.
#pragma once

#include "API/Game/GameModule.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/Scene.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "ApiTreeFixture.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "TestPaths.h"
#include "tests/API/Game/physics/RecordingPhysics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace GameTest {

inline String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class GameObjectFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override { SetUpWith("", nullptr); }
    // The set-up with more registered on the tree: what names the registrations, which make the tree's recipe.
    void SetUpWith(const std::string& what, void (*more)())
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::SystemInfo::TickInterval = 0.01;
        QENTest::UseSharedApiTree("Root GUI OpenGL Audio Game; Root and Game registered" + what, [more] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
            QEN::gAPI->ResolveIntrinsics();
            for (const char* other :
                { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml", "API/Game/Game.xml" })
                QEN::gAPI->ReadPluginText(ReadSource(other));
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            QEN::Abstract::sType = QEN::gAPI->mAbstract;
            Root::RegisterTypes();
            Root::RegisterMembers();
            QEN::ResetGlueRegistrationTotals();
            Game::RegisterTypes();
            Game::RegisterMembers();
            if (more)
                more();
        });
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        QEN::gEngine = nullptr;
        m_engine.reset();
        // Scenes that outlive the tree cannot withdraw their ticks.
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::LastEvent = nullptr;
        Root::SystemInfo::CancelEvent = false;
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::TickInterval = 0.0;
    }

    static QEN::StrongPtr<Game::Object> MakeObject(const String& name)
    {
        QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
        object->Name = name;
        return object;
    }
    // A scene that owns itself, with a recording physics when asked.
    static QEN::StrongPtr<Game::Scene> MakeScene(const String& name, QEN::StrongPtr<RecordingPhysics>* physics)
    {
        QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
        scene->Name = name;
        scene->OwnerInstance = scene;
        // New scenes are frozen; the scene resource thaws the ones it finishes.
        scene->Frozen = false;
        if (physics) {
            *physics = RecordingPhysics::Make();
            (*physics)->Scene = scene;
            scene->Physics = *physics;
        }
        return scene;
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

} // namespace GameTest
