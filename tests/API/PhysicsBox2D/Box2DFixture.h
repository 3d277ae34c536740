// The PhysicsBox2D API tree on the real descriptions, registered as start-up registers it, with a running project, a
// Lua engine and helpers that build scenes of real Game objects on a Box2D world.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/Game/GameModule.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/Scene.h"
#include "API/PhysicsBox2D/Config.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "ApiTreeFixture.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace Box2DTest {

// The path is taken relative to the source folder, not the working directory. A file that cannot
// be opened gives an empty string here, with no error raised.
inline String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A cube of 100 units around its origin.
inline const Root::Box kCube(-50, -50, -50, 100, 100, 100);

// Height after n steps of 1/60 s from rest under 980 units/s² (semi-implicit Euler, in units).
inline double FallenHeight(double start, int n)
{
    // Velocity is updated before position, so step k falls k times g·dt² and n steps add up to
    // n(n+1)/2 of them. The factor 100 turns metres into units. From 0 after 60 steps: 9.8 / 3600
    // * 1830 * 100 is about 498.2 units down, where the continuous formula would give 490.
    return start - 9.8 * (1.0 / 60.0) * (1.0 / 60.0) * n * (n + 1) / 2.0 * 100.0;
}

// SetUp prepares the API tree, engine and project but no world: a test calls MakeScene before it
// steps or looks up bodies. The helpers work on the world of the latest MakeScene call.
class Box2DFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        Root::SystemInfo::TickInterval = 0.0;
        QENTest::UseSharedApiTree(
            "Root GUI OpenGL Audio Game PhysicsBox2D; Root, GUI, Game and PhysicsBox2D registered", [] {
                QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
                QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
                QEN::gAPI->ResolveIntrinsics();
                for (const char* other : { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml",
                         "API/Game/Game.xml", "API/PhysicsBox2D/PhysicsBox2D.xml" })
                    QEN::gAPI->ReadPluginText(ReadSource(other));
                QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
                QEN::Abstract::sType = QEN::gAPI->mAbstract;
                Root::RegisterTypes();
                Root::RegisterMembers();
                GUI::RegisterTypes();
                GUI::RegisterMembers();
                Game::RegisterTypes();
                Game::RegisterMembers();
                // Reset after the other modules have registered, so that what is counted from here
                // on comes from PhysicsBox2D.
                QEN::ResetGlueRegistrationTotals();
                PhysicsBox2D::RegisterTypes();
                PhysicsBox2D::RegisterMembers();
            });
        m_module = QEN::gAPI->Find("PhysicsBox2D");
        m_engine = std::make_unique<QEN::Engine>();
        // The global is a plain pointer into m_engine, which keeps ownership; TearDown clears it
        // before the engine is destroyed.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_config = PhysicsBox2D::Config::Func__New();
        m_project = Root::Project::Func__New();
        // The project holds the same config object as m_config, so MakeScene can still change the
        // axis after the project is installed.
        m_project->Plugins.push_back({ {}, m_config });
        Root::SystemInfo::Set_AppProject(m_project);
    }
    void TearDown() override
    {
        Root::gSystemLogOptions.LogPhysicsVerbose = false;
        Root::SystemInfo::Set_AppProject(nullptr);
        m_project = nullptr;
        m_config = nullptr;
        // Cleared first, so the global never points at a destroyed engine.
        QEN::gEngine = nullptr;
        m_engine.reset();
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::LastEvent = nullptr;
        m_module = nullptr;
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::TickInterval = 0.0;
    }

    // The cast is unchecked: index 3 must yield the Lua scripter.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

    // A running scene that owns itself, with a new world of the given axis registered for its gravity.
    QEN::StrongPtr<Game::Scene> MakeScene(PhysicsBox2D::Enum_Axis axis, const Root::Vector3& gravity)
    {
        // The axis travels through the config, as neither creating the world nor registering the
        // scene takes it as an argument. It is therefore set before both.
        m_config->DefaultAxis = axis;
        QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
        scene->Name = "Scene";
        scene->OwnerInstance = scene;
        scene->Frozen = false;
        scene->Set_RawGravity(gravity);
        m_world = PhysicsBox2D::Physics::Func__New();
        // Scene and world are linked in both directions, and gravity is already set, before the
        // scene is registered.
        m_world->Scene = scene;
        scene->Physics = m_world;
        m_world->Func_RegisterObject(scene);
        return scene;
    }

    // Runs the world's step with the given frame time.
    void StepFrame(double seconds)
    {
        // Func_Step takes no time argument; the frame time reaches it through this global.
        Root::SystemInfo::TickInterval = seconds;
        m_world->Func_Step();
    }

    // The object is dereferenced, so it must not be null. One without a body, such as a box
    // removed from the scene, gives null.
    b2Body* BodyOf(const QEN::StrongPtr<Game::Object>& object) const { return m_world->BodyOf(*object); }
    PhysicsBox2D::BodyUserData* RecordOf(const QEN::StrongPtr<Game::Object>& object) const
    {
        return m_world->RecordOf(BodyOf(object));
    }

    // An object whose collision shape is the box of its bounds, added to parent (and so registered).
    static QEN::StrongPtr<Game::Object> AddBox(const QEN::StrongPtr<Game::Object>& parent, const String& name,
        const Root::Vector3& position, const Root::Box& bounds,
        Game::Enum_PhysicsType type = Game::Enum_PhysicsType::E_Dynamic)
    {
        // Everything is set before the object joins its parent, because joining registers it. With
        // kCube at height 150 the box spans 100 to 200.
        QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
        object->Name = name;
        object->Position = position;
        object->BoundingBox = bounds;
        object->PhysicsType = type;
        parent->Func__Add_Children(object);
        return object;
    }

    // One frame of exactly one step.
    void StepOnce()
    {
        // Time left over from earlier frames is dropped, so that it cannot add to this frame and
        // change the number of steps.
        m_world->Time = 0.0f;
        StepFrame(1.0 / 60.0);
    }

    QEN::StrongPtr<Root::APINode> m_module;
    std::unique_ptr<QEN::Engine> m_engine;
    QEN::StrongPtr<PhysicsBox2D::Config> m_config;
    QEN::StrongPtr<Root::Project> m_project;
    // Null until MakeScene, which replaces it on every call.
    QEN::StrongPtr<PhysicsBox2D::Physics> m_world;
};

} // namespace Box2DTest
