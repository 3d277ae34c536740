// The native stream setters of the game state, its canvases and cursors and the configuration: each "_Set_" node's
// caller reads one value off a parameter stream and sets the property on the object it is given.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/input/GameCursor.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/SerialStreamWrite.h"

#include <functional>

namespace {

using namespace GameTest;
using Writer = std::function<void(Root::Stream&)>;

class GameStreamSetters : public GameObjectFixture {
protected:
    // Runs the node's native caller on the object with what the writer put on a fresh parameter stream.
    template <class T> static void Set(const char* uri, T& self, const Writer& write)
    {
        // The callers take an object by its engine base, a record as it is.
        void* target = &self;
        if constexpr (std::is_base_of_v<QEN::Abstract, T>)
            target = static_cast<QEN::Abstract*>(&self);
        QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(uri);
        ASSERT_TRUE(node && node->ScripterCaller) << uri;
        Root::StreamMemory stream;
        write(stream);
        stream.Set_Seek(0);
        node->ScripterCaller(stream, target, nullptr);
        EXPECT_EQ(stream.Get_Seek(), stream.Get_Size()) << uri << " read the whole value";
    }
    // A record written the way the stream setters read it back: through its own stored form.
    template <class T> static Writer Record(T& value)
    {
        return [&value](Root::Stream& stream) {
            QEN::SerialStreamWrite serial(&stream);
            value.Serialize(&serial);
        };
    }
    static Writer Pointers(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects)
    {
        return [objects](Root::Stream& stream) { stream.Func_WriteArrayPointer(objects); };
    }
};

TEST_F(GameStreamSetters, StateValuesAndHandlesAreAssigned)
{
    QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
    QEN::StrongPtr<Game::GameCanvas> canvas = Game::GameCanvas::Func__New();
    QEN::StrongPtr<Game::Object> ears = MakeObject("Ears");
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
    Set("Game.GameState._Set_BrandingSplashDone", *state, [](Root::Stream& s) { s.Func_WriteBool(true); });
    Set("Game.GameState._Set_BrandingSplashProgress", *state, [](Root::Stream& s) { s.Func_WriteFloat(0.25f); });
    Set("Game.GameState._Set_ValidGamepads", *state, [](Root::Stream& s) {
        s.Func_WriteArrayBool(QEN::Array<bool>({ true, false, true }));
    });
    Set("Game.GameState._Set_CurrentCanvas", *state, [&](Root::Stream& s) { s.Func_WritePointer(canvas); });
    Set("Game.GameState._Set_AudioListenerObject", *state, [&](Root::Stream& s) { s.Func_WritePointer(ears); });
    Set("Game.GameState._Set_Canvases", *state, Pointers({ canvas, canvas }));
    Set("Game.GameState._Set_Scenes", *state, Pointers({ scene }));
    EXPECT_TRUE(state->BrandingSplashDone);
    EXPECT_EQ(state->BrandingSplashProgress, 0.25f);
    EXPECT_EQ(state->ValidGamepads, QEN::Array<bool>({ true, false, true }));
    EXPECT_EQ(state->CurrentCanvas.lock(), canvas);
    EXPECT_EQ(state->AudioListenerObject.lock(), ears);
    ASSERT_EQ(state->Canvases.size(), 2u);
    EXPECT_EQ(state->Canvases[1], canvas);
    ASSERT_EQ(state->Scenes.size(), 1u);
    EXPECT_EQ(state->Scenes[0].lock(), scene);
    // A null reference clears a handle.
    Set("Game.GameState._Set_CurrentCanvas", *state, [](Root::Stream& s) { s.Func_WritePointer(nullptr); });
    EXPECT_FALSE(state->CurrentCanvas.lock());

    QEN::StrongPtr<Game::GameCursor> cursor = Game::GameCursor::Func__New();
    Root::Vector3 position(3, 4, 5);
    Set("Game.GameCursor._Set_Position", *cursor, Record(position));
    Set("Game.GameCursor._Set_Valid", *cursor, [](Root::Stream& s) { s.Func_WriteBool(true); });
    Set("Game.GameCursor._Set_HitTestTimeLast", *cursor, [](Root::Stream& s) { s.Func_WriteFloat(1.5f); });
    Set("Game.GameCursor._Set_HoveringObject", *cursor, [&](Root::Stream& s) { s.Func_WritePointer(ears); });
    EXPECT_EQ(cursor->Position, position);
    EXPECT_TRUE(cursor->Valid);
    EXPECT_EQ(cursor->HitTestTimeLast, 1.5f);
    EXPECT_EQ(cursor->HoveringObject.lock(), ears);
}

TEST_F(GameStreamSetters, CanvasViewsAreReplacedAloneWhileItsScenesKeepTheirViews)
{
    QEN::StrongPtr<Game::GameCanvas> canvas = Game::GameCanvas::Func__New();
    QEN::StrongPtr<Game::Scene> first = MakeScene("First", nullptr);
    QEN::StrongPtr<Game::Scene> second = MakeScene("Second", nullptr);
    Set("Game.GameCanvas._Set_Scenes", *canvas, Pointers({ first, second }));
    ASSERT_EQ(canvas->Scenes.size(), 2u);
    ASSERT_EQ(canvas->Views.size(), 2u);
    EXPECT_EQ(canvas->Views[1]->FocusedScene.lock(), second);

    // Views alone: the scenes stay as they were.
    QEN::StrongPtr<Game::View> own = Game::View::Func__New();
    Set("Game.GameCanvas._Set_Views", *canvas, Pointers({ own }));
    ASSERT_EQ(canvas->Views.size(), 1u);
    EXPECT_EQ(canvas->Views[0], own);
    EXPECT_EQ(canvas->Scenes.size(), 2u);

    // Scenes again: the views follow the new list.
    Set("Game.GameCanvas._Set_Scenes", *canvas, Pointers({ second }));
    ASSERT_EQ(canvas->Scenes.size(), 1u);
    bool shown = false;
    for (const QEN::StrongPtr<Game::View>& view : canvas->Views)
        shown = shown || (view && view->FocusedScene.lock() == second);
    EXPECT_TRUE(shown);

    // The configuration value is copied: later changes to the value read do not reach the canvas.
    Game::ConfigCanvas entry;
    entry.ControlName = "Game";
    canvas->ConfigCanvas.Scenes.push_back(Game::SceneResource::Func__New());
    Set("Game.GameCanvas._Set_ConfigCanvas", *canvas, Record(entry));
    entry.ControlName = "Changed";
    EXPECT_EQ(canvas->ConfigCanvas.ControlName, "Game");
    EXPECT_TRUE(canvas->ConfigCanvas.Scenes.empty());
    Root::Vector2 size(640, 480);
    Set("Game.GameCanvas._Set_LastCanvasSize", *canvas, Record(size));
    EXPECT_EQ(canvas->LastCanvasSize, size);
}

TEST_F(GameStreamSetters, ConfigurationValuesCameraAndSceneListsAreSet)
{
    QEN::StrongPtr<Game::Config> config = Game::Config::Func__New();
    Set("Game.Config._Set_CursorHitTestFramerate", *config, [](Root::Stream& s) { s.Func_WriteFloat(12.5f); });
    Set("Game.Config._Set_VRScale", *config, [](Root::Stream& s) { s.Func_WriteFloat(2.0f); });
    Root::Vector3 offset(1, 2, 3);
    Set("Game.Config._Set_VROffset", *config, Record(offset));
    EXPECT_EQ(config->CursorHitTestFramerate, 12.5f);
    EXPECT_EQ(config->VRScale, 2.0f);
    EXPECT_EQ(config->VROffset, offset);

    // The whole camera comes off the stream and is copied into the configuration's own, which stays the same object.
    QEN::StrongPtr<Game::Camera> own = config->DefaultCamera;
    {
        QEN::StrongPtr<Game::Camera> written = Game::Camera::Func__New();
        written->FieldOfView = 0.5f;
        written->RangeFar = 100.0f;
        written->Distance = 42.0f;
        Set("Game.Config._Set_DefaultCamera", *config, Record(*written));
        EXPECT_EQ(config->DefaultCamera, own);
        EXPECT_TRUE(*config->DefaultCamera == *written);
    }
    EXPECT_EQ(own->FieldOfView, 0.5f);
    EXPECT_EQ(own->Distance, 42.0f);

    // A canvas entry's scenes are weak: a scene resource held by nothing but the stream is gone after the call.
    Game::ConfigCanvas entry;
    QEN::StrongPtr<Game::SceneResource> kept = Game::SceneResource::Func__New();
    Set("Game.ConfigCanvas._Set_Scenes", entry, Pointers({ kept, Game::SceneResource::Func__New() }));
    Set("Game.ConfigCanvas._Set_ControlName", entry, [](Root::Stream& s) { s.Func_WriteString("Main"); });
    ASSERT_EQ(entry.Scenes.size(), 2u);
    EXPECT_EQ(entry.Scenes[0].lock(), kept);
    EXPECT_FALSE(entry.Scenes[1].lock());
    EXPECT_EQ(entry.ControlName, "Main");
}

} // namespace
