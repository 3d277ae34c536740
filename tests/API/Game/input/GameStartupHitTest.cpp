// Cursors of a bound canvas hit-tested by the real OpenGL renderer under the test display: the draw hook draws a view
// that marks two objects side by side in the hit-test pass, and a cursor moved across them fires their mouse events.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/Game/GameModule.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/RunFunctions.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "GameGtkFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Toolkit::Testing::Settle;

std::vector<String> g_mouse;

// Native handlers receive the extras as trailing arguments: the device number, and for presses and releases the key
// binding that caused them.
template <const char* Kind>
void RecordHover(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, int32_t device)
{
    g_mouse.push_back(dynamic_cast<Game::Object&>(*self).Name + " " + Kind + " " + std::to_string(device));
}

template <const char* Kind>
void RecordButton(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self, int32_t device,
    QEN::StrongPtr<QEN::Abstract> keybind)
{
    auto* binding = dynamic_cast<Game::Keybind*>(keybind.Ptr());
    g_mouse.push_back(dynamic_cast<Game::Object&>(*self).Name + " " + Kind + " " + std::to_string(device) + " "
        + (binding ? binding->Name : String("-")));
}

constexpr char kEntered[] = "entered", kMoved[] = "moved", kLeft[] = "left", kPressed[] = "pressed",
               kReleased[] = "released";

template <class Function> QEN::StrongPtr<Root::Script> Handler(Function function)
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<Root::Script::InternalFunction>(function), "");
}

QEN::StrongPtr<Game::Object> MouseObject(const char* name)
{
    QEN::StrongPtr<Game::Object> object = Game::Object::Func__New();
    object->Name = name;
    object->WritableEventHolder(Game::Object::kEventMouseEntered) = Handler(&RecordHover<kEntered>);
    object->WritableEventHolder(Game::Object::kEventMouseMoved) = Handler(&RecordHover<kMoved>);
    object->WritableEventHolder(Game::Object::kEventMouseLeft) = Handler(&RecordHover<kLeft>);
    object->WritableEventHolder(Game::Object::kEventMousePressed) = Handler(&RecordButton<kPressed>);
    object->WritableEventHolder(Game::Object::kEventMouseReleased) = Handler(&RecordButton<kReleased>);
    return object;
}

// A view that draws two objects as the left and right halves of the canvas, each under its own hit-test colour.
class HalvesView : public Game::View {
    QEN_OBJECT(HalvesView)

public:
    static QEN::StrongPtr<HalvesView> Make()
    {
        sType = Game::View::sType;
        return QEN::NewPtr<HalvesView>();
    }
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override
    {
        auto& renderer = *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
        const float half = Scale.X / 2;
        renderer.Func_CreateHitTestResult(QEN::WeakPtr<QEN::Abstract>(left));
        context->Func_DrawFilledRectangle(Root::Rect(0, 0, half, Scale.Y), Root::Color(255, 0, 0, 255));
        renderer.Func_CreateHitTestResult(QEN::WeakPtr<QEN::Abstract>(right));
        context->Func_DrawFilledRectangle(Root::Rect(half, 0, half, Scale.Y), Root::Color(0, 0, 255, 255));
    }
    QEN::StrongPtr<Game::Object> left, right;
};

class GameCursorHits : public GameTest::GameGtkFixture {
protected:
    // A shown window whose 64x32 canvas "Game" is bound to a game canvas of the game state.
    void ShowGameCanvas()
    {
        QEN::StrongPtr<Game::Config> config = Game::Config::Func__New();
        config->Canvases.push_back({});
        config->Canvases.back().ControlName = "Game";
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = "Game";
        canvas->Set_Size(Root::Vector2(64, 32));
        window = GUI::Window::Func__New();
        window->Set_Size(Root::Vector2(164, 132));
        QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
        window->Func__Add_Children(row);
        row->Func__Add_Children(canvas);
        state = Game::GameState::Func__New();
        Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
            = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
        ASSERT_EQ(Game::BindCanvas(config, window, state), canvas);
        window->Func_Show();
        Settle(10);
    }

    void SetUp() override
    {
        GameGtkFixture::SetUp();
        g_mouse.clear();
    }
    String Take()
    {
        String text;
        for (const String& line : g_mouse)
            text += line + "; ";
        g_mouse.clear();
        return text;
    }
};

TEST_F(GameCursorHits, ACursorMovedAcrossTwoObjectsLeavesEntersAndMovesInOrder)
{
    ASSERT_NO_FATAL_FAILURE(ShowGameCanvas());

    // The game canvas shows a scene through the view that marks the two halves.
    const QEN::StrongPtr<Game::GameCanvas>& gameCanvas = state->Canvases[0];
    QEN::StrongPtr<Game::Scene> scene = Game::Scene::Func__New();
    scene->OwnerInstance = scene;
    gameCanvas->Scenes.push_back(scene);
    QEN::StrongPtr<HalvesView> view = HalvesView::Make();
    view->FocusedScene = scene;
    view->left = MouseObject("A");
    view->right = MouseObject("B");
    gameCanvas->Views.push_back(view);
    state->CurrentCanvas = gameCanvas;

    QEN::StrongPtr<Game::GameCursor> cursor = gameCanvas->Cursors[0];
    ASSERT_TRUE(cursor);
    cursor->Delta = Root::Vector3(1, 0, 0);
    auto hover = [&](float x, float y) {
        cursor->Position = Root::Vector3(x, y, 0);
        Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    };
    hover(8, 16);
    EXPECT_EQ(Take(), "A entered 0; A moved 0; ");
    EXPECT_EQ(cursor->HoveringObject.lock(), view->left);
    hover(12, 16);
    EXPECT_EQ(Take(), "A moved 0; ");
    hover(48, 16);
    EXPECT_EQ(Take(), "A left 0; B entered 0; B moved 0; ");
    EXPECT_EQ(cursor->HoveringObject.lock(), view->right);
    // Presses go to the object under the cursor and leave the hovering alone.
    QEN::StrongPtr<Game::Keybind> click = Game::Keybind::Func__New();
    click->Name = "Click";
    cursor->Func_Action(click, true);
    EXPECT_EQ(Take(), "B pressed 0 Click; ");
    EXPECT_EQ(cursor->HoveringObject.lock(), view->right);
    hover(8, 16);
    EXPECT_EQ(Take(), "B left 0; A entered 0; A moved 0; ");
    cursor->Func_Action(nullptr, false);
    EXPECT_EQ(Take(), "A released 0 -; ");
    // An object that cursors must not hit counts as empty space.
    view->left->CursorHitTest = false;
    hover(9, 16);
    EXPECT_EQ(Take(), "A left 0; ");
    EXPECT_FALSE(cursor->HoveringObject.lock());
    cursor->Func_Action(nullptr, true);
    EXPECT_EQ(Take(), "");
}

} // namespace

namespace {

// The placeholder a frozen view without a camera draws is itself what the cursor finds: the view registers in the
// hit-test pass and fills its rectangle with its own colour, with no warning about a missing colour.
TEST_F(GameCursorHits, AFrozenViewWithoutACameraIsFoundUnderTheCursor)
{
    ASSERT_NO_FATAL_FAILURE(ShowGameCanvas());

    const QEN::StrongPtr<Game::GameCanvas>& gameCanvas = state->Canvases[0];
    QEN::StrongPtr<Game::Scene> frozen = Game::Scene::Func__New();
    frozen->Frozen = true;
    frozen->OwnerInstance = frozen;
    gameCanvas->Scenes.push_back(frozen);
    QEN::StrongPtr<Game::View> view = Game::View::Func__New();
    view->Name = "Placeholder";
    view->OwnerInstance = frozen;
    view->ManagedCamera = nullptr;
    view->FocusedScene = frozen;
    view->WritableEventHolder(Game::Object::kEventMouseEntered) = Handler(&RecordHover<kEntered>);
    view->WritableEventHolder(Game::Object::kEventMouseLeft) = Handler(&RecordHover<kLeft>);
    view->WritableEventHolder(Game::Object::kEventMousePressed) = Handler(&RecordButton<kPressed>);
    gameCanvas->Views.push_back(view);
    state->CurrentCanvas = gameCanvas;
    ASSERT_TRUE(view->IsFrozen());

    QEN::StrongPtr<Game::GameCursor> cursor = gameCanvas->Cursors[0];
    ASSERT_TRUE(cursor);
    QEN::LogCapture capture;
    cursor->Position = Root::Vector3(8, 16, 0);
    Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    EXPECT_EQ(Take(), "Placeholder entered 0; ");
    EXPECT_EQ(cursor->HoveringObject.lock(), view);
    cursor->Func_Action(nullptr, true);
    EXPECT_EQ(Take(), "Placeholder pressed 0 -; ");
    // The view fills the canvas: it is found anywhere on it.
    cursor->Position = Root::Vector3(60, 30, 0);
    Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(cursor->HoveringObject.lock(), view);
    // A view that cursors must not hit is empty space.
    view->CursorHitTest = false;
    Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    EXPECT_EQ(Take(), "Placeholder left 0; ");
    EXPECT_FALSE(cursor->HoveringObject.lock());
    EXPECT_FALSE(capture.Contains(Root::Enum_LogLevel::E_Warning, "No hit-test color provided!")) << capture.Text();
}

} // namespace
