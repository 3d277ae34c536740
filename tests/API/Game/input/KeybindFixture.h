// The Game tree with a running project whose Game configuration the tests fill, and builders of key binds.
#pragma once

#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/input/Input.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/input/Keybinds.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GameState.h"
#include "API/Root/project/Project.h"
#include "API/Root/script/InstanceModel.h"

namespace GameTest {

using KeybindPtr = QEN::StrongPtr<Game::Keybind>;
using SetPtr = QEN::StrongPtr<Game::KeybindsData>;

// Prepares a global project for each test and takes it down again. SetUp hands the same config
// pointer to the project's single plugin entry, so what a test later assigns to config->Keybinds
// is what code reaching the configuration through the application's project sees. The base fixture
// is set up first and torn down last.
class KeybindFixture : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        project = Root::Project::Func__New();
        config = Game::Config::Func__New();
        project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(project);
    }
    void TearDown() override
    {
        // These lists are static and outlive the fixture: a callback still waiting here would run
        // at the next test's Tick.
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::Resources.clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        config = nullptr;
        GameObjectFixture::TearDown();
    }
    QEN::StrongPtr<Game::GameState> PublishState()
    {
        QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
        // Until a test calls this, no game state exists in the App scope, and some tests depend on
        // that gap.
        Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
            = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
        return state;
    }
    static KeybindPtr MakeKeybind(const String& name, const QEN::Array<Game::Input>& inputs = {})
    {
        KeybindPtr keybind = Game::Keybind::Func__New();
        keybind->Name = name;
        keybind->Inputs = inputs;
        return keybind;
    }
    // Fields not set here keep their defaults, so Key(E_Space) equals CreateInput("space").
    static Game::Input Key(Root::Enum_KeyboardKey key, int32_t player = 0)
    {
        Game::Input input;
        input.KeyboardKey = int32_t(key);
        input.Player = player;
        return input;
    }

    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<Game::Config> config;
};

} // namespace GameTest
