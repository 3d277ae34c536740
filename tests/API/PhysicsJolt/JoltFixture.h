// The API tree on the real descriptions with the Root, Game and PhysicsJolt types and members registered, a Lua
// engine, and helpers that make scenes with a Jolt world and objects with collision shapes.
#pragma once

#include "API/Game/GameModule.h"
#include "API/Game/objects/Object.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/PhysicsJolt/PhysicsJolt.h"
#include "API/PhysicsJolt/PhysicsJoltModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"

#include "ApiTreeFixture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace JoltTest {

// Returns the whole file, found under the source folder, as one string. A path that does not open
// raises nothing here and gives an empty string.
inline String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// SetUp puts the shared tree in place, then the engine that registers the tree's root; TearDown
// takes them down in the opposite order. Derived fixtures therefore call the base SetUp first and
// the base TearDown last.
class JoltFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        // These statics outlive a test. With an interval of 0.0 a step adds no time until the test
        // sets one.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::SystemInfo::TickInterval = 0.0;
        QENTest::UseSharedApiTree("Root GUI OpenGL Audio Game PhysicsJolt; Root, Game and PhysicsJolt registered", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
            QEN::gAPI->ResolveIntrinsics();
            for (const char* other : { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml",
                     "API/Game/Game.xml", "API/PhysicsJolt/PhysicsJolt.xml" })
                QEN::gAPI->ReadPluginText(ReadSource(other));
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            QEN::Abstract::sType = QEN::gAPI->mAbstract;
            // Each module registers its types before its members, and Root and Game come before
            // PhysicsJolt, whose world type derives from Game.Physics.
            Root::RegisterTypes();
            Root::RegisterMembers();
            Game::RegisterTypes();
            Game::RegisterMembers();
            PhysicsJolt::RegisterTypes();
            // Zeroed after Root and Game are done, so that m_totals counts the PhysicsJolt members
            // alone.
            QEN::ResetGlueRegistrationTotals();
            PhysicsJolt::RegisterMembers();
        });
        m_module = QEN::gAPI->Find("PhysicsJolt");
        m_totals = QEN::GlueRegistrationTotals();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // gEngine only borrows the pointer that m_engine owns, so it is cleared before the engine
        // is destroyed.
        QEN::gEngine = nullptr;
        m_engine.reset();
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::LastEvent = nullptr;
        Root::SystemInfo::CancelEvent = false;
        QEN::Abstract::sType.reset();
        // The fixture's own strong handle to a node goes before the tree is released.
        m_module = nullptr;
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::TickInterval = 0.0;
    }

    // A scene that owns itself and simulates with a new Jolt world.
    static QEN::StrongPtr<Game::Scene> MakeScene(QEN::StrongPtr<PhysicsJolt::Physics>* world)
    {
        QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
        scene->Name = "Level";
        scene->OwnerInstance = scene;
        scene->Frozen = false;
        *world = PhysicsJolt::Physics::Func__New();
        (*world)->Scene = scene;
        // The link runs both ways: the world finds its scene through a handle that has to be
        // locked, and the scene names its world here.
        scene->Physics = *world;
        return scene;
    }

    // Makes the object without registering it in a world; a null parent leaves Parent as
    // constructed.
    static QEN::StrongPtr<Game::Object> MakeObject(const String& name, const QEN::StrongPtr<Game::Object>& parent)
    {
        QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
        object->Name = name;
        if (parent)
            object->Parent = parent;
        return object;
    }

    // An object whose bounds, centred on its position, are a box of the size: its one collision shape.
    static QEN::StrongPtr<Game::Object> MakeBox(
        const String& name, const QEN::StrongPtr<Game::Object>& parent, const Root::Vector3& size)
    {
        QEN::StrongPtr<Game::Object> object = MakeObject(name, parent);
        // The first three numbers are the lowest corner, the last three the extents: size (1, 1,
        // 1) gives corner -0.5 and extent 1 on each axis.
        object->BoundingBox = Root::Box(-size.X / 2, -size.Y / 2, -size.Z / 2, size.X, size.Y, size.Z);
        return object;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<Root::APINode> m_module;
    QEN::GlueTotals m_totals;
};

} // namespace JoltTest
