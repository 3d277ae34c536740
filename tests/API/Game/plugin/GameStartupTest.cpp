// The Game plug-in's start-up on the real descriptions with the generated glue: validation, the start and its wait
// for window resources, canvas binding and the resize hook, the draw hook against a recording render context, the
// game canvas's one-view-per-scene rule, and scene resources with their activation.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/GUI/Button.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/GUI/WindowResource.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/KeybindsData.h"
#include "API/Game/objects/Actor.h"
#include "API/Game/objects/Light.h"
#include "API/Game/objects/Tilepatch.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/RunFunctions.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GameTest;
using ScenePtr = QEN::StrongPtr<Game::Scene>;
using ViewPtr = QEN::StrongPtr<Game::View>;
using CanvasPtr = QEN::StrongPtr<Game::GameCanvas>;
using Phase = OpenGL::Renderer::Enum_RenderPhase;

// One log shared by the native handlers and RecordingView, held as a global because handlers
// reached through plain function pointers cannot capture a test's own variables. SetUp clears it,
// so events left over from one test do not reach the next.
QEN::Array<String> g_events;

// The warnings and errors a capture holds; event traces are left out.
std::vector<QEN::LogRecord> Problems(const QEN::LogCapture& log)
{
    std::vector<QEN::LogRecord> problems;
    // Entries are copied in the order they were logged, so the tests can index the result: [0] is
    // the first fault reported. Each call filters the capture afresh and returns its own vector,
    // so a later call also sees what was logged in between.
    for (const QEN::LogRecord& entry : log.Entries())
        if (entry.level == Root::Enum_LogLevel::E_Warning || entry.level == Root::Enum_LogLevel::E_Error
            || entry.level == Root::Enum_LogLevel::E_Fatal)
            problems.push_back(entry);
    return problems;
}

void Record(const String& text)
{
    g_events.push_back(text);
}

// Reads the log and empties it in one go, so each comparison covers just what happened since the
// last read. Every event is followed by a space, which is why expected texts end in one: opening S
// gives "S+ ", and no events at all give an empty string.
String TakeEvents()
{
    String text;
    for (const String& event : g_events)
        text += event + " ";
    g_events.clear();
    return text;
}

// The three scene recorders differ by their suffix: "+" for opened, "-" for closed, "~" for
// resized. So "S- F+ " reads as S closing before F opens. The cast is to a reference, so a self
// that is not a scene throws std::bad_cast and is not recorded under a wrong name.
void RecordOpened(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
{
    Record(dynamic_cast<Game::Scene&>(*self).Name + "+");
}

void RecordClosed(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
{
    Record(dynamic_cast<Game::Scene&>(*self).Name + "-");
}

void RecordResized(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
{
    Record(dynamic_cast<Game::Scene&>(*self).Name + "~");
}

// Casts to Game::Object and not to Game::Scene, because the tests hang this handler on actors,
// tile patches and plain objects as well as on scenes.
void RecordCreated(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract> self)
{
    Record("created " + dynamic_cast<Game::Object&>(*self).Name);
}

// After the cast the compiler no longer compares the signature with InternalFunction, so the
// parameter type spelled out here is the check on what may be passed. A draw function, which takes
// four arguments, does not fit; the binding test stores its one in m_DrawFunction instead.
QEN::StrongPtr<Root::Script> Native(void (*function)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>))
{
    return Root::Script::Func__New(
        int32_t(Root::Enum_ScriptLanguage::E_Internal), reinterpret_cast<Root::Script::InternalFunction>(function), "");
}

// The project's own draw script of a canvas, run after the hook.
void ProjectDraw(const QEN::StrongPtr<Root::Instance>&, const QEN::StrongPtr<QEN::Abstract>&,
    const QEN::StrongPtr<QEN::Abstract>&, const Root::Rect&)
{
    Record("project draw");
}

// A render context that records what the draw hook asks of it, with text 10 pixels a character and 20 high.
class RecordingContext : public GUI::RenderContext {
    QEN_OBJECT(RecordingContext)

public:
    // The type is borrowed from GUI::RenderContext before NewPtr runs, because the fixture
    // registers no type for this test class. Setting it afterwards would come too late for the
    // construction of the first object.
    static QEN::StrongPtr<RecordingContext> Make()
    {
        sType = GUI::RenderContext::sType;
        return QEN::NewPtr<RecordingContext>();
    }
    void Func_Clear(const Root::Color& color) override { Add("clear " + Colour(color)); }
    void Func_DrawFilledRectangle(const Root::Rect& area, const Root::Color& color) override
    {
        Add("rect " + Box(area) + " " + Colour(color));
    }
    // The second colour is left out of the record, and the font is noted merely as present or
    // absent: a call with a font ends in " font". The splash and loading texts carry that mark,
    // the overlay text does not.
    void Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color, const Root::Color&,
        const QEN::StrongPtr<Root::Font>& font) override
    {
        Add("text '" + text + "' " + Box(area) + " " + Colour(color) + (font ? " font" : ""));
    }
    // The size follows TextScaling, so a test can tell the scale the hook has set from the area it
    // then draws into. "Wait" measures 4 * 10 = 40 by 20 at scale 1; "Powered By" at a quarter
    // measures 10 * 10 * 0.25 = 25 by 5. The font and the last argument have no influence.
    Root::Vector2 Func_GetTextDimensions(const String& text, const QEN::StrongPtr<Root::Font>&, int32_t) override
    {
        return Root::Vector2(10.0f * float(text.size()) * TextScaling.X, 20.0f * TextScaling.Y);
    }
    // The image and the source area are not recorded, so two images drawn with the same area and
    // colour look alike in the log.
    void Func_DrawImage(const QEN::StrongPtr<Root::Image>&, const Root::Rect& area, const Root::Color& color,
        const Root::Rect&) override
    {
        Add("image " + Box(area) + " " + Colour(color));
    }
    // Calls in the order they were made. The list grows until someone clears it;
    // GameDrawHook::Draw does so before each pass, so what it returns belongs to one pass.
    QEN::Array<String> calls;

private:
    void Add(const String& call) { calls.push_back(call); }
    // The %g form drops trailing zeros, so 380 prints as "380" and 387.5 as "387.5", and expected
    // texts can be written plainly. It keeps six significant digits, which is enough for the
    // coordinates used here.
    static String Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    }
    static String Box(const Root::Rect& area)
    {
        return Number(area.X) + "," + Number(area.Y) + "," + Number(area.Width) + "," + Number(area.Height);
    }
    // Channels are printed as decimal numbers in the order red, green, blue, alpha. White at 60 %
    // alpha reads 255/255/255/153, as 0.6 * 255 = 153.
    static String Colour(const Root::Color& color)
    {
        return std::to_string(color.Red) + "/" + std::to_string(color.Green) + "/" + std::to_string(color.Blue) + "/"
            + std::to_string(color.Alpha);
    }
};

// A view that records its draws instead of drawing a scene.
class RecordingView : public Game::View {
    QEN_OBJECT(RecordingView)

public:
    // As with RecordingContext, the base's type is taken over before the object is made. The name
    // is what identifies the view in the events, since two of these views can show the same scene.
    static QEN::StrongPtr<RecordingView> Make(const String& name)
    {
        sType = Game::View::sType;
        QEN::StrongPtr<RecordingView> view = QEN::NewPtr<RecordingView>();
        view->Name = name;
        return view;
    }
    // Only the drawing is replaced. Scale and Time stay ordinary members that the draw hook
    // writes, so a test can check them without any scene being rendered.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>&) override { Record("draw " + Name); }
};

// Builds the surroundings the plug-in code looks up through globals: a project, its two
// configurations, an active renderer and one system cursor. No game state and no canvas exist
// until a test asks for them with PublishState, MakeCanvas and AddConfigCanvas, so tests can also
// run the code without them.
class GameStartup : public GameObjectFixture {
protected:
    void SetUp() override
    {
        // The callback registers the types of each library before its members, and GUI before
        // OpenGL, whose renderer derives from the GUI one. Keep that order when another library is
        // added.
        GameObjectFixture::SetUpWith("; GUI and OpenGL registered", [] {
            GUI::RegisterTypes();
            GUI::RegisterMembers();
            OpenGL::RegisterTypes();
            OpenGL::RegisterMembers();
        });
        Root::SystemInfo::Dpi = 96;
        project = Root::Project::Func__New();
        rootConfig = Root::RootConfig::Func__New();
        // Without branding the draw hook adds no splash, so a finished loading screen leaves the
        // clear as the single call. The splash test picks other branding types itself.
        rootConfig->BrandingType = Root::Enum_BrandingType::E_NoBranding;
        config = Game::Config::Func__New();
        // The order counts: the root configuration is entry 0 and the Game configuration entry 1.
        // The test of a project without a Game configuration erases the entry at begin() + 1.
        project->Plugins.push_back({ {}, rootConfig });
        project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(project);
        GUI::ActiveRenderer = OpenGL::Renderer::Func__New();
        // One cursor slot is enough for most tests. The binding test raises it to two to see that
        // every slot gets filled.
        Root::Cursors.assign(1, Root::Cursor());
        // At zero progress the draw hook shows the loading screen. Tests that look at views,
        // overlay or splash therefore set the progress to 1 before they draw.
        Root::SystemInfo::LoadingProgress = 0.0f;
        Root::SystemInfo::LoadingText.clear();
        g_events.clear();
    }
    // These globals outlive the fixture object, so whatever a test left in them would be met by
    // the next one. The fixture's own strong references are dropped as well, and all of it happens
    // before the base fixture's TearDown.
    void TearDown() override
    {
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::Resources.clear();
        GUI::Windows.clear();
        GUI::ActiveRenderer = nullptr;
        Root::gSystemLogOptions = Root::SystemLogOptions {};
        Root::SystemInfo::Set_AppProject(nullptr);
        project = nullptr;
        rootConfig = nullptr;
        config = nullptr;
        Root::SystemInfo::Dpi = 0;
        GameObjectFixture::TearDown();
    }
    // The cast is unchecked and holds while ActiveRenderer is the OpenGL renderer made in SetUp.
    // Tests that set ActiveRenderer to null must not call this afterwards.
    OpenGL::Renderer& Renderer() { return *static_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr()); }
    // Stores the state in the App scope's variable, the one a test empties to see PluginDone turn
    // false. The pointer is first converted to its engine base, the form the variant takes. The
    // returned pointer and the variable share one object, so what a test changes in the state is
    // what the plug-in sees.
    QEN::StrongPtr<Game::GameState> PublishState()
    {
        QEN::StrongPtr<Game::GameState> state = Game::GameState::Func__New();
        Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable)
            = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));
        return state;
    }
    // A scene whose opening, closing and resizing show up in TakeEvents under its name. Creation
    // is not recorded here; tests that need it add RecordCreated themselves.
    ScenePtr EventScene(const char* name)
    {
        ScenePtr scene = MakeScene(name, nullptr);
        scene->Event_Opened = Native(&RecordOpened);
        scene->Event_Closed = Native(&RecordClosed);
        scene->Event_Resized = Native(&RecordResized);
        return scene;
    }
    // The size matters beyond layout: a managed view made for a bound canvas takes it as its
    // scale, so a 100 by 50 canvas gives (100, 50, 0).
    QEN::StrongPtr<GUI::Canvas> MakeCanvas(const char* name, float width, float height)
    {
        QEN::StrongPtr<GUI::Canvas> canvas = GUI::Canvas::Func__New();
        canvas->Name = name;
        canvas->Set_Size(Root::Vector2(width, height));
        return canvas;
    }
    // The reference points into config->Canvases, and adding another entry may move the array.
    // Fill in the entry before calling this again, as the tests do by pushing its scenes right
    // away.
    Game::ConfigCanvas& AddConfigCanvas(const char* name)
    {
        config->Canvases.push_back({});
        config->Canvases.back().ControlName = name;
        return config->Canvases.back();
    }
    // The cast is unchecked, so index 3 has to be the Lua scripter of the engine under test.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    // Gives back the chunk's result as text, and a script error as text too. Tests can thus
    // compare an error with its full message, such as one that starts with "test:1:".
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
    // Leaves the Lua stack as it was: the table, the key and the value are pushed, rawset takes
    // the key and value off with the table at -3, and the last pop removes the table. The raw form
    // sets the entry without running any metamethod of the global table.
    void DefineGlobal(const char* name, const QEN::StrongPtr<QEN::Abstract>& object)
    {
        lua_State* state = State();
        lua_pushglobaltable(state);
        lua_pushstring(state, name);
        QEN::LuaPushObject(state, object);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }

    QEN::StrongPtr<Root::Project> project;
    QEN::StrongPtr<Root::RootConfig> rootConfig;
    // The same object that the project's plug-in list holds, so a change made here by a test is
    // seen by code that finds the configuration through the project.
    QEN::StrongPtr<Game::Config> config;
};

QEN::StrongPtr<Game::SceneResource> MakeSceneResource(const char* name)
{
    QEN::StrongPtr<Game::SceneResource> resource = Game::SceneResource::Func__New();
    resource->Name = name;
    return resource;
}

// ---- Validation and the start ----

TEST_F(GameStartup, ValidationNamesTheFirstFault)
{
    QEN::StrongPtr<Game::SceneResource> good = MakeSceneResource("Good");
    QEN::StrongPtr<Game::SceneResource> placeholder = MakeSceneResource("Missing");
    placeholder->UnresolvedDomain = project;
    // The one strong reference dies with the block below, which leaves a handle that locks to
    // nothing. That is what a configured scene looks like after its resource has gone.
    QEN::WeakPtr<Game::SceneResource> expired;
    {
        QEN::StrongPtr<Game::SceneResource> gone = MakeSceneResource("Gone");
        expired = gone;
    }
    struct Case {
        const char* what;
        // The configured canvases in order, each with its control name and scenes. Scenes are weak
        // handles, as in the configuration, so the strong pointers above must live as long as the
        // loop.
        std::vector<std::pair<const char*, std::vector<QEN::WeakPtr<Game::SceneResource>>>> canvases;
        bool valid;
        String message;
    };
    const QEN::WeakPtr<Game::SceneResource> goodHandle = good;
    const QEN::WeakPtr<Game::SceneResource> placeholderHandle = placeholder;
    // Besides single faults the cases pin which one wins. An expired handle is found even on the
    // second canvas behind good ones, and where a placeholder comes before an expired handle the
    // placeholder alone is reported. One message is expected for each invalid case, so validation
    // has to stop at the first fault.
    const Case cases[] = {
        { "no canvases", {}, false, "No canvas control name has been set in \"Project Options\"." },
        { "unnamed first canvas", { { "", { goodHandle } } }, false,
            "No canvas control name has been set in \"Project Options\"." },
        { "a scene", { { "Main", { goodHandle } } }, true, "" },
        { "an expired scene after a good one", { { "Main", { goodHandle } }, { "Side", { goodHandle, expired } } },
            false, "A canvas scene in \"Project Options\" has not been set properly." },
        { "an unresolved scene", { { "Main", { placeholderHandle, expired } } }, false,
            "A canvas scene in \"Project Options\" is not valid: " + placeholder->GetURI() },
        { "no scenes and no App.Start", { { "Main", {} } }, false,
            "No canvas scenes have been set in \"Project Options\"." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries of the previous case must go first, or its canvases would be validated again
        // ahead of the new ones.
        config->Canvases.clear();
        for (const auto& [name, scenes] : c.canvases) {
            Game::ConfigCanvas& entry = AddConfigCanvas(name);
            for (const QEN::WeakPtr<Game::SceneResource>& scene : scenes)
                entry.Scenes.push_back(scene);
        }
        // A fresh capture for each case, so that the count of one error cannot be met by a message
        // from an earlier case.
        QEN::LogCapture log;
        EXPECT_EQ(Game::PluginValidate(config), c.valid);
        if (c.valid) {
            EXPECT_TRUE(Problems(log).empty());
        } else {
            ASSERT_EQ(Problems(log).size(), 1u);
            EXPECT_EQ(Problems(log)[0].level, Root::Enum_LogLevel::E_Error);
            EXPECT_EQ(Problems(log)[0].message, c.message);
        }
    }
}

TEST_F(GameStartup, StartWaitsForWindowResourcesThenPublishesTheStateAndReportsMissingCanvases)
{
    AddConfigCanvas("Main");
    AddConfigCanvas("Side");
    config->VRScale = 2.5f;
    config->VROffset = Root::Vector3(1, 2, 3);
    // An unfinished window resource: a format that has not loaded yet.
    QEN::StrongPtr<GUI::WindowResource> window = GUI::WindowResource::Func__New();
    // A format that stays pending keeps the window resource unfinished. The assertion below makes
    // sure of it, since otherwise the first start would run through and the wait would go
    // untested.
    QEN::StrongPtr<Root::RFInternal> pending = Root::RFInternal::Func__New();
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    window->AddFormat(pending);
    ASSERT_FALSE(window->Get_Finished());
    {
        QEN::LogCapture log;
        Game::PluginStart(config);
        EXPECT_TRUE(Problems(log).empty());
    }
    EXPECT_FALSE(Game::PluginDone());
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    // The start reschedules itself: the callback left behind points to the node of PluginStart,
    // which runs again when the wait is over.
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks[0].Action.Function.lock(), QEN::gAPI->Find("Game.PluginStart"));
    // The test takes the engine's part here: it drops the queued wait and calls the start again
    // itself. Releasing the window resource is what ends the waiting, as its format is still
    // pending. An empty queue is also needed for the later check that the second start leaves no
    // wait.
    Root::SystemInfo::WaitCallbacks.clear();
    // Once nothing is loading the start makes the state; no window holds a configured canvas.
    window = nullptr;
    QEN::LogCapture log;
    Game::PluginStart(config);
    ASSERT_TRUE(Game::PluginDone());
    ASSERT_TRUE(Game::GetGameState());
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    // Without a canvas the input devices have no window, and this test has no display for the keyboard and mouse.
    ASSERT_EQ(Problems(log).size(), 4u);
    // The order of the four messages is part of the check: first the missing canvases, their names
    // joined in configuration order, then the input devices. The missing canvases are an error,
    // yet the state is made all the same.
    EXPECT_EQ(Problems(log)[0].level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(
        Problems(log)[0].message, "Could not find any canvas controls set in \"Project Options\" named: Main, Side");
    EXPECT_EQ(Problems(log)[1].level, Root::Enum_LogLevel::E_Warning);
    EXPECT_EQ(Problems(log)[1].message, "Could not find a primary window for input.");
    EXPECT_EQ(Problems(log)[2].message, "Could not create keyboard device.");
    EXPECT_EQ(Problems(log)[3].message, "Could not create mouse device.");
    // The start hands the configured VR scale and offset to the renderer, even though no canvas
    // was found.
    EXPECT_EQ(Renderer().CurrentVRScale, 2.5f);
    EXPECT_EQ(Renderer().CurrentVROffset, Root::Vector3(1, 2, 3));
    // A script that empties the variable ends the game.
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable) = Root::Variant();
    EXPECT_FALSE(Game::PluginDone());
}

TEST_F(GameStartup, StartWithoutConfigurationOrRendererMakesNothing)
{
    struct Case {
        const char* what;
        bool config;
        bool renderer;
        size_t errors;
    };
    // A project that lists the plug-in without a configuration runs no game and that is no fault.
    for (const Case& c : { Case { "no configuration", false, true, 0 }, Case { "no renderer", true, false, 1 } }) {
        SCOPED_TRACE(c.what);
        // The renderer is not put back inside the loop, so the case without one has to stay last.
        if (!c.renderer)
            GUI::ActiveRenderer = nullptr;
        QEN::LogCapture log;
        Game::PluginStart(c.config ? config : nullptr);
        ASSERT_EQ(Problems(log).size(), c.errors);
        if (c.errors)
            EXPECT_TRUE(log.Contains(
                Root::Enum_LogLevel::E_Error, "The Game plug-in cannot start without an active OpenGL renderer."));
        // In both cases no game state is made, which is what PluginDone reports. Only the missing
        // renderer is worth an error.
        EXPECT_FALSE(Game::PluginDone());
    }
}

// ---- Binding and the resize hook ----

TEST_F(GameStartup, BindingFindsNestedCanvasesByExactNameAndKeepsTheProjectsDrawScript)
{
    Root::Cursors.assign(2, Root::Cursor());
    AddConfigCanvas("Game");
    AddConfigCanvas("Game");
    AddConfigCanvas("Other");
    QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
    QEN::StrongPtr<GUI::Container> row = GUI::Container::Func__New();
    window->Func__Add_Children(row);
    QEN::StrongPtr<GUI::Canvas> nested = MakeCanvas("Game", 320, 200);
    nested->evt_Draw = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, "");
    // A draw script runs through m_DrawFunction, which takes the context and the area besides the
    // instance and the canvas. That is why the script is made with a null internal function and
    // given its function here.
    nested->evt_Draw->m_DrawFunction = &ProjectDraw;
    QEN::StrongPtr<Root::Script> projectDraw = nested->evt_Draw;
    row->Func__Add_Children(nested);
    QEN::StrongPtr<GUI::Canvas> lowerCase = MakeCanvas("game", 10, 10);
    window->Func__Add_Children(lowerCase);
    QEN::StrongPtr<GUI::Button> button = GUI::Button::Func__New();
    button->Name = "Other";
    window->Func__Add_Children(button);

    QEN::StrongPtr<Game::GameState> state = PublishState();
    // The return value is the canvas that was bound, and null when there was nothing new to bind,
    // as the second call further down shows. With several matches it is the last one, which the
    // next test relies on.
    EXPECT_EQ(Game::BindCanvas(config, window, state), nested);
    ASSERT_EQ(state->Canvases.size(), 1u);
    const CanvasPtr& bound = state->Canvases[0];
    EXPECT_EQ(bound->Canvas.lock(), nested);
    EXPECT_EQ(bound->ConfigCanvas.ControlName, "Game");
    // One cursor in every slot of the system's cursors.
    ASSERT_EQ(bound->Cursors.size(), 2u);
    EXPECT_TRUE(bound->Cursors[0] && bound->Cursors[0] == bound->Cursors[1]);
    // The control carries the game state as its metadata, and the draw hook depends on it: with
    // the metadata taken away the hook draws nothing.
    EXPECT_EQ(nested->Metadata.Ptr(), state.Ptr());
    EXPECT_EQ(nested->Renderer, GUI::Canvas::Enum_CanvasRenderer::E_OpenGL);
    EXPECT_TRUE(dynamic_cast<OpenGL::RenderContext*>(nested->Get_RenderContext().Ptr()));
    EXPECT_EQ(nested->Get_RenderContext()->Parent.lock().Ptr(), nested.Ptr());
    ASSERT_TRUE(nested->evt_Draw && nested->evt_Draw->m_DrawFunction == &Game::DrawCanvasHook);
    EXPECT_EQ(nested->evt_Draw->Language, int32_t(Root::Enum_ScriptLanguage::E_Internal));
    // The hook takes the place of the project's draw script but keeps it as its linked script.
    // Overwriting it without the link would lose the project's own drawing.
    EXPECT_EQ(nested->evt_Draw->LinkedScript, projectDraw);
    ASSERT_TRUE(nested->evt_Resized && nested->evt_Resized->m_InternalFunction);
    // The canvas had no resize script before, so there is nothing to link.
    EXPECT_FALSE(nested->evt_Resized->LinkedScript);
    EXPECT_FALSE(lowerCase->Metadata);
    EXPECT_FALSE(button->Metadata);
    // A bound canvas is never bound again.
    EXPECT_FALSE(Game::BindCanvas(config, window, state));
    EXPECT_EQ(state->Canvases.size(), 1u);
}

TEST_F(GameStartup, BindingAddsScenesAlreadyInPlayAndTheResizeHookRescalesOnlyItsOwnViews)
{
    QEN::StrongPtr<Game::SceneResource> menuResource = MakeSceneResource("Menu");
    QEN::StrongPtr<Game::SceneResource> levelResource = MakeSceneResource("Level");
    AddConfigCanvas("Left").Scenes.push_back(menuResource);
    AddConfigCanvas("Right").Scenes.push_back(levelResource);
    QEN::StrongPtr<Game::GameState> state = PublishState();
    ScenePtr menu = EventScene("Menu");
    // The resource is what ties a live scene to a configured canvas: each canvas takes the scenes
    // whose resource its entry lists. The scene called Hidden has no resource, so it is in the
    // state but on no canvas.
    menu->Resource = menuResource;
    ScenePtr level = EventScene("Level");
    level->Resource = levelResource;
    ScenePtr hidden = EventScene("Hidden");
    state->Scenes = { menu, level, hidden };

    QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
    QEN::StrongPtr<GUI::Canvas> left = MakeCanvas("Left", 100, 50);
    QEN::StrongPtr<GUI::Canvas> right = MakeCanvas("Right", 300, 200);
    window->Func__Add_Children(left);
    window->Func__Add_Children(right);
    EXPECT_EQ(Game::BindCanvas(config, window, state), right);
    // Binding opens the scenes as it places them, canvas by canvas, so Menu on the left comes
    // before Level on the right. Hidden opens nowhere and leaves no event.
    EXPECT_EQ(TakeEvents(), "Menu+ Level+ ");
    ASSERT_EQ(state->Canvases.size(), 2u);
    ASSERT_EQ(state->Canvases[0]->Scenes.size(), 1u);
    EXPECT_EQ(state->Canvases[0]->Scenes[0], menu);
    ASSERT_EQ(state->Canvases[0]->Views.size(), 1u);
    ViewPtr leftView = state->Canvases[0]->Views[0];
    ViewPtr rightView = state->Canvases[1]->Views[0];
    EXPECT_EQ(leftView->Name, "_ManagedView");
    EXPECT_EQ(leftView->Scale, Root::Vector3(100, 50, 0));
    EXPECT_EQ(rightView->Scale, Root::Vector3(300, 200, 0));

    left->Set_Size(Root::Vector2(120, 60));
    // The right canvas is resized too, but the hook runs for the left one alone. The right view
    // keeping 300 by 200 therefore shows that the hook touches just the views of the canvas it was
    // called for.
    right->Set_Size(Root::Vector2(999, 999));
    Game::CanvasEventHook(nullptr, left);
    EXPECT_EQ(leftView->Scale, Root::Vector3(120, 60, 0));
    EXPECT_EQ(rightView->Scale, Root::Vector3(300, 200, 0));
    // Every scene a view shows hears of it, on any canvas; the hidden one does not.
    EXPECT_EQ(TakeEvents(), "Menu~ Level~ ");
}

// ---- The draw hook ----

class GameDrawHook : public GameStartup {
protected:
    // The configuration entry, the state and the window with its canvas must all exist before
    // BindCanvas, which matches them up. The recording context is not attached to the canvas; Draw
    // passes it straight to the hook, so the calls land there and not in the canvas's own context.
    void SetUp() override
    {
        GameStartup::SetUp();
        AddConfigCanvas("Game");
        state = PublishState();
        canvas = MakeCanvas("Game", 800, 600);
        window = GUI::Window::Func__New();
        window->Func__Add_Children(canvas);
        Game::BindCanvas(config, window, state);
        context = RecordingContext::Make();
    }
    void TearDown() override
    {
        context = nullptr;
        canvas = nullptr;
        window = nullptr;
        state = nullptr;
        GameStartup::TearDown();
    }
    // Runs one pass of the hook in the given phase and returns a copy of the calls it made. The
    // area passed in is empty, so the sizes in the expected loading calls come from the canvas and
    // not from this argument.
    QEN::Array<String> Draw(Phase phase = Phase::E_Draw)
    {
        Renderer().CurrentPhase = phase;
        context->calls.clear();
        Game::DrawCanvasHook(nullptr, canvas, context, Root::Rect(0, 0, 0, 0));
        return context->calls;
    }
    QEN::StrongPtr<Game::GameState> state;
    QEN::StrongPtr<GUI::Canvas> canvas;
    QEN::StrongPtr<GUI::Window> window;
    QEN::StrongPtr<RecordingContext> context;
};

// Trace of the first case, 800 by 600 at half progress: k = 3. The frame is 0.3 * 800 = 240 wide
// and 10k = 30 high, centred at 280,285. The bar starts k further in at 283,288, is 240 * 0.5 - 2k
// = 114 wide and 30 - 2k = 24 high. The text is 40 by 20, so it is centred at x 380, and it ends k
// above the frame: 285 - 3 - 20 = 262.
TEST_F(GameDrawHook, LoadingScreenFollowsTheCanvasSizeAndTheProgress)
{
    struct Case {
        float width, height, progress;
        const char* text;
        // The second case shows that width and height scale apart. At 200 by 1000, k = 5, the
        // frame is 0.3 * 200 = 60 by 50, and the bar's width at zero progress comes to 60 * 0 - 10
        // = -10. An empty text makes no text call, and at full progress nothing follows the clear
        // even if a text is set.
        std::vector<String> calls;
    };
    // k = H * 0.005; the text is 10 pixels a character and 20 high.
    const Case cases[] = {
        { 800, 600, 0.5f, "Wait",
            { "clear 0/0/0/255", "text 'Wait' 380,262,40,20 255/255/255/255 font",
                "rect 280,285,240,30 255/255/255/255", "rect 283,288,114,24 0/0/0/255" } },
        { 200, 1000, 0.0f, "",
            { "clear 0/0/0/255", "rect 70,475,60,50 255/255/255/255", "rect 75,480,-10,40 0/0/0/255" } },
        { 800, 600, 1.0f, "Done", { "clear 0/0/0/255" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // The canvas is already bound at this point; the hook reads its size anew on each draw, so
        // no rebinding is needed between the cases.
        canvas->Set_Size(Root::Vector2(c.width, c.height));
        Root::SystemInfo::LoadingProgress = c.progress;
        Root::SystemInfo::LoadingText = c.text;
        const QEN::Array<String> calls = Draw();
        EXPECT_EQ(std::vector<String>(calls.begin(), calls.end()), c.calls);
    }
    // The hit-test pass draws no loading screen; the draw makes this canvas the current one.
    EXPECT_TRUE(Draw(Phase::E_HitTest).empty());
    EXPECT_EQ(state->CurrentCanvas.lock(), state->Canvases[0]);
    EXPECT_EQ(Renderer().ViewportMinZ, 1.0f);
    EXPECT_EQ(Renderer().ViewportMaxZ, 1024.0f);
}

// Back has order index 2 and front 1, so the view of front, b, is drawn first. Views a and c share
// a scene and must keep the order in which they were added, which a sort that is not stable could
// swap.
TEST_F(GameDrawHook, ViewsDrawInStableSceneOrderAndAProjectDrawIsLeftToTheRenderer)
{
    Root::SystemInfo::LoadingProgress = 1.0f;
    const CanvasPtr& gameCanvas = state->Canvases[0];
    ScenePtr back = MakeScene("back", nullptr);
    back->RenderOrderIndex = 2;
    ScenePtr front = MakeScene("front", nullptr);
    front->RenderOrderIndex = 1;
    QEN::Array<QEN::StrongPtr<RecordingView>> views;
    for (const auto& [name, scene] : { std::pair { "a", back }, std::pair { "b", front }, std::pair { "c", back },
             std::pair { "gone", ScenePtr() } }) {
        QEN::StrongPtr<RecordingView> view = RecordingView::Make(name);
        // For the view named "gone" this assigns a null scene, so its handle locks to nothing,
        // just as after the scene was destroyed.
        view->FocusedScene = scene;
        gameCanvas->Views.push_back(view);
        views.push_back(view);
    }
    // Pushed straight into the array and not through Func__Add_Scenes, which would make a managed
    // view beside the recording ones.
    gameCanvas->Scenes.push_back(front);
    // The hook adds the tick interval to each shown view's time: 0.25 after the first pass and 0.5
    // after the hit-test pass.
    Root::SystemInfo::TickInterval = 0.25;
    Draw();
    EXPECT_EQ(TakeEvents(), "draw b draw a draw c ");
    EXPECT_EQ(views[0]->Scale, Root::Vector3(800, 600, 0));
    EXPECT_EQ(views[0]->Time, 0.25f);
    // Views of a gone scene are neither drawn nor rescaled; the hit-test pass advances the time too.
    EXPECT_EQ(views[3]->Scale, Root::Vector3(1, 1, 1));
    Draw(Phase::E_HitTest);
    EXPECT_EQ(views[0]->Time, 0.5f);
    // The shadow pass draws nothing of its own.
    TakeEvents();
    EXPECT_TRUE(Draw(Phase::E_ShadowMap).empty());
    EXPECT_EQ(TakeEvents(), "");
}

// Each switch adds its own mark, independent of the others, and the marks keep a fixed order: log,
// cpu, limit, lights. The frame rate is printed with two decimals, so 59.5 becomes "59.50".
TEST_F(GameDrawHook, OverlayNamesTheSwitchesInForce)
{
    Root::SystemInfo::LoadingProgress = 1.0f;
    canvas->FramerateCurrent = 59.5f;
    struct Case {
        bool log, sleep, limit, lights;
        const char* text;
    };
    const Case cases[] = {
        { false, false, false, false, "FPS: 59.50" },
        { false, true, false, true, "FPS: 59.50 +cpu -lights" },
        { true, true, true, true, "FPS: 59.50 -log +cpu +limit -lights" },
    };
    Root::gSystemLogOptions.DisplayFPS = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Root::gSystemLogOptions.LogScriptExecution = c.log;
        Root::gSystemLogOptions.DisableSleep = c.sleep;
        Root::gSystemLogOptions.DisableFramerateLimits = c.limit;
        Root::gSystemLogOptions.DisableLighting = c.lights;
        const QEN::Array<String> calls = Draw();
        // The first call is the clear, the second the overlay. With the loading screen and the
        // branding out of the way nothing else may be drawn.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1], String("text '") + c.text + "' 0,0,0,0 255/255/255/255");
    }
    EXPECT_EQ(Draw(Phase::E_HitTest).size(), 0u);
}

TEST_F(GameDrawHook, SplashScaleIsAPowerOfTwoOfTheSmallerSide)
{
    // The sides sit on both edges of each step: 703 still gives 0.25 and 704 gives 0.5, 1407
    // against 1408 moves to 1, 2111 against 2112 to 2, 3519 against 3520 to 4. The bands are not
    // evenly spaced, so a plain doubling of the side does not predict every step.
    const std::pair<float, float> cases[] = { { 352, 0.25f }, { 703, 0.25f }, { 704, 0.5f }, { 1080, 0.5f },
        { 1407, 0.5f }, { 1408, 1 }, { 2111, 1 }, { 2112, 2 }, { 3519, 2 }, { 3520, 4 }, { 6335, 4 } };
    for (const auto& [side, scale] : cases)
        EXPECT_EQ(Game::SplashScale(side), scale) << side;
}

TEST_F(GameDrawHook, SplashFadesOverFiveSecondsOfDrawsAndOtherBrandingsEndItAtOnce)
{
    Root::SystemInfo::LoadingProgress = 1.0f;
    rootConfig->BrandingType = Root::Enum_BrandingType::E_WindowLabels;
    // A branding type other than the splash marks the splash as finished on the first draw: the
    // clear is the one call, and progress jumps to 1.
    EXPECT_EQ(Draw().size(), 1u);
    EXPECT_TRUE(state->BrandingSplashDone);
    EXPECT_EQ(state->BrandingSplashProgress, 1.0f);

    // The first draw has ended the splash, so its state is wound back by hand before the branding
    // type that shows it is tried.
    state->BrandingSplashDone = false;
    state->BrandingSplashProgress = 0.0f;
    rootConfig->BrandingType = Root::Enum_BrandingType::E_GameSplash;
    rootConfig->BrandingLabel = Root::Enum_BrandingLabel::E_PoweredBy;
    // Two seconds a draw over a fade of five move the progress by 0.4 each time. The first draw
    // shows 1 - 0.4 = 60 % alpha, or 153. The second reaches 0.8, and the third would reach 1.2
    // but stops at 1 with alpha 0 and ends the splash. The fourth draws just the clear.
    canvas->DrawInterval = 2.0f;
    QEN::Array<String> calls;
    {
        // Without the logo file the splash runs with its label alone and warns of nothing.
        QEN::LogCapture log;
        // The first draw's calls are kept for the checks below. The second draw runs only to move
        // the fade on, and to see that the missing logo is not warned about on a later draw
        // either.
        calls = Draw();
        Draw();
        size_t warnings = 0;
        for (const QEN::LogRecord& entry : log.Entries())
            warnings += entry.level == Root::Enum_LogLevel::E_Warning;
        EXPECT_EQ(warnings, 0u) << log.Text();
    }
    // 800 by 600 scales by a quarter: the label is 2.5 pixels a character and 5 high, faded to 60 % alpha.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "text 'Powered By' 387.5,290,25,5 255/255/255/153 font");
    EXPECT_FALSE(state->BrandingSplashDone);
    calls = Draw();
    EXPECT_EQ(calls.back(), "text 'Powered By' 387.5,290,25,5 255/255/255/0 font");
    EXPECT_TRUE(state->BrandingSplashDone);
    EXPECT_EQ(state->BrandingSplashProgress, 1.0f);
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(GameDrawHook, AnEmptiedCanvasListIsReportedAndNothingDraws)
{
    // The control still carries the state as metadata, but the state no longer lists a game canvas
    // for it. The hook reports that before it draws anything, so not even the clear is recorded.
    state->Canvases.clear();
    QEN::LogCapture log;
    EXPECT_TRUE(Draw().empty());
    ASSERT_EQ(Problems(log).size(), 1u);
    EXPECT_EQ(Problems(log)[0].level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(Problems(log)[0].message, "Failed assertion: gameCanvas");
    // A canvas whose game state was taken away draws nothing and says nothing.
    canvas->Metadata = nullptr;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(GameStartup, LogoAttemptsFollowTheExtension)
{
    // Files are reached only inside the application's data folder while an engine runs.
    const std::filesystem::path folder = std::filesystem::path(Root::Filesystem::Get_DataPath()) / "logo-attempts";
    std::filesystem::create_directories(folder);
    const String svg = (folder / "logo.svg").string();
    const String png = (folder / "other.png").string();
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"/>";
    // The content is not a picture on purpose: the attempts go by which file exists, and this one
    // is found all the same.
    std::ofstream(png) << "not really";
    struct Case {
        String path;
        String found;
        String contentType;
    };
    const Case cases[] = {
        { (folder / "logo.png").string(), svg, "iamge/svg" },
        { (folder / "logo.svg").string(), svg, "iamge/svg" },
        { (folder / "logo").string(), svg, "iamge/svg" },
        { (folder / "other.svg").string(), png, "iamge/png" },
        { (folder / "other.bmp").string(), png, "iamge/png" },
        { (folder / "none.png").string(), "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QEN::StrongPtr<Root::Image> image = Game::LoadImageResource(c.path, false);
        String found, contentType;
        // The path that was found is read from the image's file format. When there is no image, or
        // none of its formats names a file, both texts stay empty, which is what the last case
        // expects.
        if (image)
            for (const auto& format : image->Formats)
                if (auto* files = dynamic_cast<Root::RFFilenames*>(format.Ptr()); files && !files->Files.empty()) {
                    found = files->Files.front().Path;
                    contentType = files->Files.front().ContentType;
                }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(contentType, c.contentType);
    }
    std::filesystem::remove_all(folder);
}

// ---- The game canvas ----

class GameCanvasScenes : public GameStartup {
protected:
    CanvasPtr canvas = nullptr;
    void SetUp() override
    {
        GameStartup::SetUp();
        canvas = Game::GameCanvas::Func__New();
    }
    void TearDown() override
    {
        canvas = nullptr;
        GameStartup::TearDown();
    }
};

TEST_F(GameCanvasScenes, SameSceneTwiceSharesOneViewUntilEitherEntryGoes)
{
    // The scene is opened once, by the first view that shows it. The second entry finds that view
    // already there, so neither a view nor an event is added.
    ScenePtr scene = EventScene("S");
    canvas->Func__Add_Scenes(scene);
    canvas->Func__Add_Scenes(scene);
    EXPECT_EQ(TakeEvents(), "S+ ");
    ASSERT_EQ(canvas->Views.size(), 1u);
    EXPECT_EQ(canvas->Views[0]->Name, "_ManagedView");
    EXPECT_EQ(canvas->Views[0]->FocusedScene.lock(), scene);
    EXPECT_EQ(canvas->Views[0]->FocusedCanvas.lock().Ptr(), canvas.Ptr());
    EXPECT_EQ(canvas->Views[0]->OwnerInstance.lock().Ptr(), scene.Ptr());
    // A view made while the canvas has no control keeps a new view's scale.
    EXPECT_EQ(canvas->Views[0]->Scale, Root::Vector3(1, 1, 1));
    // Taking away one of the two entries removes the shared view and closes the scene, although
    // the other entry stays in the list. After this call the canvas holds one scene and no view.
    canvas->Func__RemoveAt_Scenes(1);
    EXPECT_EQ(TakeEvents(), "S- ");
    EXPECT_TRUE(canvas->Views.empty());
    EXPECT_EQ(canvas->Scenes.size(), 1u);
    EXPECT_TRUE(scene->FocusedViews.empty());
}

TEST_F(GameCanvasScenes, ReplacingByIndexMovesTheViewAndBadIndicesAreReported)
{
    ScenePtr old = EventScene("O");
    ScenePtr replacement = EventScene("N");
    canvas->Func__Add_Scenes(old);
    ViewPtr view = canvas->Views[0];
    TakeEvents();
    // The view is moved over to the new scene and not remade: the same pointer stays in Views, the
    // old scene closes and then the new one opens.
    canvas->Func__SetAt_Scenes(0, replacement);
    EXPECT_EQ(TakeEvents(), "O- N+ ");
    ASSERT_EQ(canvas->Views.size(), 1u);
    EXPECT_EQ(canvas->Views[0], view);
    EXPECT_EQ(view->FocusedScene.lock(), replacement);
    EXPECT_EQ(canvas->Scenes[0], replacement);

    QEN::LogCapture log;
    // The removal logs two errors, one for looking up the scene at index 5 and one for the removal
    // itself. The insertion logs one error but still adds the scene at the end of the list, so the
    // size becomes 2, the scene opens, and clearing closes N before O.
    canvas->Func__RemoveAt_Scenes(5);
    canvas->Func__InsertAt_Scenes(7, old);
    ASSERT_EQ(Problems(log).size(), 3u);
    EXPECT_EQ(Problems(log)[0].message, "Invalid 'Game.Scene' array index: 5, size: 1");
    EXPECT_EQ(Problems(log)[1].message, "Invalid 'Game.Scene' array remove index: 5, size: 1");
    EXPECT_EQ(Problems(log)[2].message, "Invalid 'Game.Scene' array insert index: 7, size: 1");
    EXPECT_EQ(canvas->Scenes.size(), 2u);
    EXPECT_EQ(TakeEvents(), "O+ ");
    canvas->Func__Clear_Scenes();
    EXPECT_EQ(TakeEvents(), "N- O- ");
    EXPECT_TRUE(canvas->Views.empty());
}

// A scene opens with its first view and closes with its last, counted over all canvases. Clearing
// the first canvas leaves one of the two views, so no event comes until the second canvas is
// emptied, this time by assigning an empty list.
TEST_F(GameCanvasScenes, TwoCanvasesOpenOnceAndCloseWithTheLast)
{
    CanvasPtr other = Game::GameCanvas::Func__New();
    ScenePtr scene = EventScene("S");
    canvas->Func__Add_Scenes(scene);
    other->Func__Add_Scenes(scene);
    EXPECT_EQ(scene->FocusedViews.size(), 2u);
    canvas->Func__Clear_Scenes();
    EXPECT_EQ(TakeEvents(), "S+ ");
    other->Set_Scenes({});
    EXPECT_EQ(TakeEvents(), "S- ");
}

TEST_F(GameCanvasScenes, AGivenViewMovesUnlessItsSceneIsLayeredAndAForeignViewIsRefused)
{
    ScenePtr first = EventScene("F");
    ScenePtr second = EventScene("S");
    canvas->Func__Add_Scenes(first);
    ViewPtr view = canvas->Views[0];
    TakeEvents();
    // A scene the view also layers keeps it.
    view->Set_LayeredScenesAbove({ first });
    // Moves the given view's focus to the second scene. The first scene stays open because the
    // same view still layers it, and closes only when the layer list is emptied below.
    canvas->EnsureView(second, true, view);
    EXPECT_EQ(TakeEvents(), "S+ ");
    EXPECT_EQ(first->FocusedViews.size(), 1u);
    // Setting the focus of a canvas's view goes through the canvas.
    view->Set_LayeredScenesAbove({});
    EXPECT_EQ(TakeEvents(), "F- ");
    // The focus is set on the view, yet the canvas does the work: the scene it leaves closes and
    // the scene it now shows opens, in that order.
    view->Set_FocusedScene(first);
    EXPECT_EQ(TakeEvents(), "S- F+ ");
    // Taking a given view away detaches it but leaves it on the canvas with its scene.
    canvas->EnsureView(first, false, view);
    EXPECT_EQ(TakeEvents(), "F- ");
    EXPECT_EQ(view->FocusedScene.lock(), first);
    EXPECT_EQ(canvas->Views.size(), 1u);

    ViewPtr foreign = Game::View::Func__New();
    QEN::LogCapture log;
    // A view that is not in this canvas's list is refused with a failed assertion, and it is left
    // without a scene.
    canvas->EnsureView(second, true, foreign);
    ASSERT_EQ(Problems(log).size(), 1u);
    EXPECT_EQ(Problems(log)[0].level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(Problems(log)[0].message, "Failed assertion: ArrayContains(m_Views, View)");
    EXPECT_FALSE(foreign->FocusedScene.lock());
}

// Drives the same canvas through its Lua face. The canvas and the scene are put in as globals, so
// changes made by one chunk are still there for the next, and the order of these checks matters.
TEST_F(GameCanvasScenes, LuaSurfaceOfCanvasesAndCursors)
{
    ScenePtr scene = EventScene("S");
    DefineGlobal("canvas", canvas);
    DefineGlobal("scene", scene);
    EXPECT_EQ(Eval("canvas:_Add_Scenes(scene) return canvas:_Size_Views()"), "1");
    // Arrays count from 1 in Lua, so Views[1] is the element that C++ reaches as Views[0].
    EXPECT_EQ(Eval("return canvas.Views[1].FocusedCanvas == canvas and canvas.Views[1].FocusedScene == scene"), "true");
    // The number 1 is taken for the boolean, and the view argument may be left out. The scene
    // already has its view, so the call changes nothing; the events at the end show a single
    // opening.
    EXPECT_EQ(Eval("return canvas:EnsureView(scene, 1)"), "nil");
    EXPECT_EQ(Eval("return canvas:EnsureView(scene, 1, nil, 4)"),
        "test:1: Function 'Game::GameCanvas::EnsureView' expected 2 to 3 arguments, but 4 was provided. "
        "(Game.GameCanvas.EnsureView(Scene: Game.Scene, Show: bool, View: Game.View = null))");
    // Without a VR device the orientation is the identity: x, y and z add up to 0.0 and w is 1.0.
    // An index of -1 or 3 raises no error here.
    EXPECT_EQ(Eval("local o = canvas:GetVROrientation(-1) return o.X + o.Y + o.Z .. ',' .. o.W"), "0.0,1.0");
    EXPECT_EQ(Eval("local p = canvas:GetVRPosition(3) return p.X + p.Y + p.Z"), "0.0");
    const String refused = Eval("canvas:_Add_Views(nil)");
    EXPECT_EQ(refused, "test:1: Value of type 'Game.View' expected; found: nil");
    // Removing a scene that the canvas does not hold leaves the list as it was. The next line
    // removes the real one, and its view goes with it.
    EXPECT_EQ(Eval("canvas:_Remove_Scenes(Game.Scene()) return canvas:_Size_Scenes()"), "1");
    EXPECT_EQ(Eval("canvas:_Remove_Scenes(scene) return canvas:_Size_Views()"), "0");
    EXPECT_EQ(TakeEvents(), "S+ S- ");
    // The expected "3.00" is two values run together: the position's X as "3.0" and Valid as "0".
    // Lua cannot join a boolean to a text, so Valid arrives as a number.
    EXPECT_EQ(
        Eval("local c = Game.GameCursor() c.Position = Root.Vector3(3, 4, 0) return c.Position.X .. c.Valid"), "3.00");
}

// ---- The grid functions ----

TEST_F(GameStartup, GridFunctionsConvertBetweenPositionsAndCells)
{
    const String unit = "Root.Vector3(1, 0, 0), Root.Vector3(0, 1, 0), Root.Vector3(0, 0, 1)";
    // The second axis leans: one step along it moves by (1, 1, 0). Cell (1, 2, 0) therefore has
    // its corner at 1 * (1, 0, 0) + 2 * (1, 1, 0) = (3, 2, 0), and the cases below check this in
    // both directions.
    const String sheared = "Root.Vector3(1, 0, 0), Root.Vector3(1, 1, 0), Root.Vector3(0, 0, 1)";
    const String wide = "Root.Vector3(32, 0, 0), Root.Vector3(0, 32, 0), Root.Vector3(0, 0, 32)";
    const String cell = "local t = Game.GetGridCoordByVector(%s) return t[1] .. ',' .. t[2] .. ',' .. t[3]";
    const String corner = "local v = Game.GetGridVectorByCoord(%s) return v.X .. ',' .. v.Y .. ',' .. v.Z";
    // Puts the arguments in place of the first "%s" by cutting the text; no format function is
    // involved. The form must contain the mark.
    auto call = [&](const String& form, const String& arguments) {
        const size_t at = form.find("%s");
        return Eval(form.substr(0, at) + arguments + form.substr(at + 2));
    };
    // Positions are rounded down to a cell and not towards zero: -0.5 on a unit axis lies in cell
    // -1, and -1 on an axis of 32 does too, while 40 / 32 = 1.25 gives cell 1. The way back does
    // not round, so half a cell of 32 is 16.
    const struct {
        const String& form;
        String arguments;
        const char* answer;
    } cases[] = {
        { cell, "Root.Vector3(2.5, -0.5, 3), " + unit, "2,-1,3" },
        { cell, "Root.Vector3(3, 2, 0), " + sheared, "1,2,0" },
        { corner, "Root.Vector3(1, 2, 0), " + sheared, "3.0,2.0,0.0" },
        { cell, "Root.Vector3(40, 70, -1), " + wide, "1,2,-1" },
        { corner, "Root.Vector3(1, 2, -1), " + wide, "32.0,64.0,-32.0" },
        { corner, "Root.Vector3(0.5, 0.25, 0), " + wide, "16.0,8.0,0.0" },
        // Cells beyond the 32-bit range stop at its ends.
        { cell, "Root.Vector3(1e12, -1e12, 0), " + unit, "2147483647,-2147483648,0" },
        // Axes that span no space are not reported: the singular basis inverts to the zero matrix, whose transform
        // is the zero vector.
        { cell, "Root.Vector3(1, 2, 3), Root.Vector3(1, 0, 0), Root.Vector3(2, 0, 0), Root.Vector3(0, 0, 1)", "0,0,0" },
        { cell, "Root.Vector3(1, 2, 3), Root.Vector3(0, 0, 0), Root.Vector3(0, 0, 0), Root.Vector3(0, 0, 0)", "0,0,0" },
        { cell, unit,
            "test:1: Function 'Game::GetGridCoordByVector' expected 4 argument(s), but 3 was provided. "
            "(Game.GetGridCoordByVector(Vector: Root.Vector3, AxisX: Root.Vector3, AxisY: Root.Vector3, AxisZ: "
            "Root.Vector3))" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(c.form, c.arguments), c.answer) << c.arguments;
}

// ---- Cursors without a running renderer ----

TEST_F(GameStartup, CursorTestsStopQuietlyWithoutAGameStateCanvasOrRenderer)
{
    QEN::StrongPtr<Game::GameCursor> cursor = Game::GameCursor::Func__New();
    // One capture spans all the calls below, so the single check at the end covers each of them.
    QEN::LogCapture log;
    cursor->Func_Action(nullptr, true);
    QEN::StrongPtr<Game::GameState> state = PublishState();
    Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    state->CurrentCanvas = Game::GameCanvas::Func__New();
    GUI::ActiveRenderer = nullptr;
    Game::GameCursor::HitTest(cursor, nullptr, Game::GameCursor::HitAction::Hover);
    EXPECT_TRUE(Problems(log).empty());
    EXPECT_FALSE(cursor->HoveringObject.lock());
}

// ---- Scene resources ----

// The whole walk in one go hands out what the walk of single steps does, in its order, over children arrays shaped by
// hand: an object listed twice, one two holders list, a ring back to the root, an empty entry, a chain deeper than a
// walk goes; and over arrays the calls a script makes shaped, which later holders list again.
TEST_F(GameStartup, SceneResourceVisitsWhatItsStepsWalk)
{
    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("R");
    using Shape = std::function<void(const ScenePtr&, QEN::Array<QEN::StrongPtr<Game::Object>>&)>;
    // Every object a case makes is also kept here. The cases build rings, which strong pointers
    // alone would not release, and this list lets the loop below reach each object to cut them. It
    // also keeps the raw pointers gathered by both walks valid while they are compared.
    auto object = [](QEN::Array<QEN::StrongPtr<Game::Object>>& kept, const char* name) {
        kept.push_back(MakeObject(name));
        return kept.back();
    };
    const std::pair<const char*, Shape> cases[] = {
        { "plain",
            [&](const ScenePtr& scene, auto& kept) {
                auto a = object(kept, "A");
                a->Children.push_back(object(kept, "A1"));
                scene->Children.push_back(a);
                scene->Children.push_back(object(kept, "B"));
            } },
        { "listed twice, by two holders, an empty entry",
            [&](const ScenePtr& scene, auto& kept) {
                // The shared object is listed three times in all and A twice, besides an empty
                // entry. The walks must name each object once and step over the empty entry.
                auto a = object(kept, "A"), b = object(kept, "B"), shared = object(kept, "S");
                a->Children.push_back(shared);
                a->Children.push_back(shared);
                a->Children.push_back(nullptr);
                b->Children.push_back(shared);
                b->Children.push_back(object(kept, "B1"));
                scene->Children.push_back(a);
                scene->Children.push_back(b);
                scene->Children.push_back(a);
            } },
        { "added by the calls a script makes",
            [&](const ScenePtr& scene, auto& kept) {
                // Pushing into Children changes nothing but the array, while this call also gives
                // the child its parent. The cases mix both ways because a walk has to agree with
                // its steps whichever way the tree was made.
                auto a = object(kept, "A"), b = object(kept, "B");
                scene->Func__Add_Children(a);
                scene->Func__Add_Children(b);
                a->Func__Add_Children(object(kept, "A1"));
                a->Func__Add_Children(object(kept, "A2"));
                b->Func__Add_Children(object(kept, "B1"));
            } },
        { "added by the calls, then listed again by a later holder by hand",
            [&](const ScenePtr& scene, auto& kept) {
                auto a = object(kept, "A"), a1 = object(kept, "A1"), c = object(kept, "C");
                scene->Func__Add_Children(a);
                a->Func__Add_Children(a1);
                a->Func__Add_Children(object(kept, "A2"));
                scene->Func__Add_Children(c);
                // Which leaves the list's shape as the calls made it.
                c->Children.push_back(object(kept, "C1"));
                c->Children.push_back(a1);
                c->Children.push_back(a);
                c->Func__Add_Children(object(kept, "C2"));
            } },
        { "added by the calls, one of them listed by hand before its place",
            [&](const ScenePtr& scene, auto& kept) {
                // B1 is put under A by hand before B adds it by call. Its first place in the walk
                // is therefore not the one under the parent that the call gave it.
                auto a = object(kept, "A"), b = object(kept, "B"), b1 = object(kept, "B1");
                scene->Func__Add_Children(a);
                scene->Func__Add_Children(b);
                a->Func__Add_Children(object(kept, "A1"));
                a->Children.push_back(b1);
                a->Func__Add_Children(object(kept, "A2"));
                b->Func__Add_Children(b1);
                b->Func__Add_Children(object(kept, "B2"));
            } },
        { "added by the calls, with a ring back to the root its parent names",
            [&](const ScenePtr& scene, auto& kept) {
                // The ring is closed both ways: A lists the scene among its children, and the
                // scene names A as its parent. Neither going down nor climbing back up may bring
                // the root in a second time.
                auto a = object(kept, "A");
                scene->Func__Add_Children(a);
                a->Func__Add_Children(object(kept, "A1"));
                a->Children.push_back(scene);
                scene->Parent = a;
                a->Func__Add_Children(object(kept, "A2"));
            } },
        { "added by the calls, then taken by a whole assignment",
            [&](const ScenePtr& scene, auto& kept) {
                // A1 already belongs to A when D's whole list is assigned, and that list names it
                // twice.
                auto a = object(kept, "A"), a1 = object(kept, "A1"), d = object(kept, "D");
                scene->Func__Add_Children(a);
                a->Func__Add_Children(a1);
                a->Func__Add_Children(object(kept, "A2"));
                scene->Func__Add_Children(d);
                d->Set_Children({ object(kept, "D1"), a1, a1 });
            } },
        { "added by the calls, then a whole assignment that lists one of its own twice",
            [&](const ScenePtr& scene, auto& kept) {
                // The assigned list begins and ends with the same object, and that object gets a
                // child of its own only afterwards.
                auto a = object(kept, "A"), a1 = object(kept, "A1");
                scene->Func__Add_Children(a);
                scene->Func__Add_Children(object(kept, "B"));
                a->Set_Children({ a1, object(kept, "A2"), a1 });
                a1->Func__Add_Children(object(kept, "A11"));
            } },
        { "a ring back to the root",
            [&](const ScenePtr& scene, auto& kept) {
                auto a = object(kept, "A");
                a->Children.push_back(scene);
                a->Children.push_back(object(kept, "A1"));
                scene->Children.push_back(a);
            } },
        { "deeper than a walk goes",
            [&](const ScenePtr& scene, auto& kept) {
                // A single chain of 1030 levels, built by hand. The object added last hangs
                // directly on the scene behind the chain, so the case also compares how both walks
                // go on after the point where they stop descending.
                QEN::StrongPtr<Game::Object> at = scene;
                for (int level = 0; level < 1030; ++level) {
                    auto next = object(kept, ("L" + std::to_string(level)).c_str());
                    at->Children.push_back(next);
                    at = next;
                }
                scene->Children.push_back(object(kept, "Last"));
            } },
    };
    for (const auto& [name, shape] : cases) {
        ScenePtr scene = MakeScene("scene", nullptr);
        QEN::Array<QEN::StrongPtr<Game::Object>> kept;
        shape(scene, kept);
        QEN::LogCapture log;
        std::vector<const Root::Instance*> stepped;
        // A null previous object starts the walk at the root. Each further step is given the
        // object before it, and a null result ends the walk.
        for (auto x = resource->Func_GetNextInstance(scene, nullptr); x; x = resource->Func_GetNextInstance(scene, x))
            stepped.push_back(x.Ptr());
        std::vector<const Root::Instance*> visited;
        resource->VisitInstances(scene, [&](Root::Instance& instance) {
            visited.push_back(&instance);
            return true;
        });
        EXPECT_EQ(visited, stepped) << name;
        EXPECT_GE(visited.size(), 2u) << name;
        // Comparing with the steps alone would let both walks repeat an object alike. The set
        // drops duplicates, so equal sizes mean that each object came up once.
        EXPECT_EQ(std::set<const Root::Instance*>(visited.begin(), visited.end()).size(), visited.size()) << name;
        std::vector<const Root::Instance*> first;
        // The visitor's result decides whether the walk goes on. It is true after the first object
        // and false after the second, so exactly the first two steps are expected.
        resource->VisitInstances(scene, [&](Root::Instance& instance) {
            first.push_back(&instance);
            return first.size() < 2;
        });
        EXPECT_EQ(first, std::vector<const Root::Instance*>(stepped.begin(), stepped.begin() + 2)) << name;
        // The rings and chains of the cases are cut loose, so that the objects go.
        for (const auto& held : kept)
            held->Children.clear();
        // The scene itself is not among the kept objects, so its children are cleared apart from
        // theirs.
        scene->Children.clear();
    }
    // A root that is not a scene has no children to walk; the visit hands out that one object and
    // ends.
    QEN::StrongPtr<Game::KeybindsData> odd = Game::KeybindsData::Func__New();
    std::vector<const Root::Instance*> alone;
    resource->VisitInstances(odd, [&](Root::Instance& instance) {
        alone.push_back(&instance);
        return true;
    });
    EXPECT_EQ(alone, std::vector<const Root::Instance*> { odd.Ptr() });
    QEN::LogCapture log;
    resource->VisitInstances(nullptr, [](Root::Instance&) { return true; });
    ASSERT_EQ(Problems(log).size(), 1u);
    EXPECT_EQ(Problems(log)[0].message, "No scene specified.");
}

// Steps through the tree depth first, parents before children: A1 follows A, and from A1 the walk
// climbs back to find B, the next child of the scene.
TEST_F(GameStartup, SceneResourceWalksPreOrderAndMovesSiblings)
{
    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("R");
    ScenePtr scene = MakeScene("scene", nullptr);
    QEN::StrongPtr<Game::Object> a = MakeObject("A"), a1 = MakeObject("A1"), b = MakeObject("B"), c = MakeObject("C");
    scene->Func__Add_Children(a);
    a->Func__Add_Children(a1);
    scene->Func__Add_Children(b);
    scene->Func__Add_Children(c);
    String walk;
    for (auto x = resource->Func_GetNextInstance(scene, nullptr); x; x = resource->Func_GetNextInstance(scene, x))
        walk += x->Name + " ";
    EXPECT_EQ(walk, "scene A A1 B C ");
    // A walk whose tree changes between its steps goes on from where the object is now.
    {
        QEN::StrongPtr<Game::Object> x = MakeObject("X");
        auto step = resource->Func_GetNextInstance(scene, a1);
        ASSERT_EQ(step.Ptr(), b.Ptr());
        // Inserting X at the front shifts A, B and C by one place. The step from B must still give
        // C, so a place remembered from the earlier step will not do; it has to be looked up
        // again.
        scene->Func__InsertAt_Children(0, x);
        EXPECT_EQ(resource->Func_GetNextInstance(scene, b).Ptr(), c.Ptr());
        EXPECT_EQ(resource->Func_GetNextInstance(scene, x).Ptr(), a.Ptr());
        scene->Func__Remove_Children(x);
        EXPECT_EQ(resource->Func_GetNextInstance(scene, c).Ptr(), nullptr);
        String again;
        for (auto y = resource->Func_GetNextInstance(scene, nullptr); y; y = resource->Func_GetNextInstance(scene, y))
            again += y->Name + " ";
        EXPECT_EQ(again, "scene A A1 B C ");
    }
    {
        QEN::LogCapture log;
        EXPECT_FALSE(resource->Func_GetNextInstance(nullptr, nullptr));
        ASSERT_EQ(Problems(log).size(), 1u);
        EXPECT_EQ(Problems(log)[0].message, "No scene specified.");
    }
    // Parent and children are read from the object itself, so these two calls work without a root.
    EXPECT_EQ(resource->Func_GetInstanceParent(nullptr, a1).Ptr(), a.Ptr());
    EXPECT_EQ(resource->Func_GetInstanceChildren(nullptr, scene).size(), 3u);
    // A root of another class, as a project file can give it: the walk names it alone, it has neither parent nor
    // children, and finishing it is an Error naming the resource.
    {
        QEN::StrongPtr<Game::KeybindsData> odd = Game::KeybindsData::Func__New();
        odd->Name = "odd";
        QEN::LogCapture log;
        auto first = resource->Func_GetNextInstance(odd, nullptr);
        ASSERT_EQ(first.Ptr(), odd.Ptr());
        EXPECT_FALSE(resource->Func_GetNextInstance(odd, first));
        EXPECT_FALSE(resource->Func_GetInstanceParent(odd, first));
        EXPECT_TRUE(resource->Func_GetInstanceChildren(odd, first).empty());
        resource->Func_Finish(odd);
        ASSERT_EQ(Problems(log).size(), 1u) << log.Text();
        EXPECT_EQ(Problems(log)[0].level, Root::Enum_LogLevel::E_Error);
        EXPECT_EQ(Problems(log)[0].message,
            "Scene resource '" + resource->GetURI()
                + "' holds no scene: it is not "
                  "started.");
    }

    using Move = Root::Enum_ObjectResourceMoveAction;
    auto order = [&] {
        String text;
        for (const auto& child : scene->Children)
            text += child->Name;
        return text;
    };
    struct Case {
        QEN::StrongPtr<Game::Object> object;
        Move action;
        const char* result;
    };
    // Each case goes on from the order the one before it left. From ABC, front puts A at the end
    // of the list and back returns it to the start. C forward and A backward are already at their
    // ends, so nothing moves. A forward then swaps with B to give BAC, and C backward swaps with A
    // to give BCA.
    const Case cases[] = { { a, Move::E_Front, "BCA" }, { a, Move::E_Back, "ABC" }, { c, Move::E_Forward, "ABC" },
        { a, Move::E_Backward, "ABC" }, { a, Move::E_Forward, "BAC" }, { c, Move::E_Backward, "BCA" } };
    for (const Case& k : cases) {
        resource->MoveInstances({ k.object }, k.action);
        EXPECT_EQ(order(), k.result) << k.object->Name << " " << int(k.action);
    }
    QEN::LogCapture log;
    // An action outside the known ones is reported once for each object passed in, and the order
    // stays as it was.
    resource->MoveInstances({ a, b }, Move(7));
    EXPECT_EQ(Problems(log).size(), 2u);
    EXPECT_EQ(order(), "BCA");
}

TEST_F(GameStartup, AddedObjectsGetTheirClassDefaults)
{
    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("R");
    ScenePtr scene = MakeScene("scene", nullptr);
    resource->Set_Object(scene);
    QEN::StrongPtr<Game::Object> plain = MakeObject("plain");
    ASSERT_TRUE(resource->AddInstance(scene, plain, false));
    EXPECT_EQ(plain->PhysicsType, Game::Enum_PhysicsType::E_Dynamic);
    EXPECT_EQ(plain->Parent.lock(), scene);
    QEN::StrongPtr<Game::Object> light = Game::Light::Func__New();
    ASSERT_TRUE(resource->AddInstance(scene, light, true));
    // The physics type depends on the class of the added object: a plain object is dynamic, a
    // light has physics disabled and a tile patch is static.
    EXPECT_EQ(light->PhysicsType, Game::Enum_PhysicsType::E_Disabled);
    EXPECT_EQ(scene->Children.size(), 2u);
    // A tile patch is static and lies along the project's default axes.
    config->DefaultAxisX = Root::Vector3(2, 0, 0);
    // The three axes get different lengths, 2, 3 and 4, so that mixing up two of them would show.
    config->DefaultAxisY = Root::Vector3(0, 3, 0);
    config->DefaultAxisZ = Root::Vector3(0, 0, 4);
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    ASSERT_TRUE(resource->AddInstance(scene, patch, true));
    EXPECT_EQ(patch->PhysicsType, Game::Enum_PhysicsType::E_Static);
    EXPECT_EQ(patch->TileAxisX, Root::Vector3(2, 0, 0));
    EXPECT_EQ(patch->TileAxisY, Root::Vector3(0, 3, 0));
    EXPECT_EQ(patch->TileAxisZ, Root::Vector3(0, 0, 4));
    // Without the defaults it keeps its own.
    QEN::StrongPtr<Game::Tilepatch> own = Game::Tilepatch::Func__New();
    // A value unlike both the configuration's and a new patch's shows that the axis is left alone
    // when the last argument is false.
    own->TileAxisX = Root::Vector3(5, 0, 0);
    ASSERT_TRUE(resource->AddInstance(scene, own, false));
    EXPECT_EQ(own->TileAxisX, Root::Vector3(5, 0, 0));
}

// A new scene resource's first scene takes the configuration's axes and a copy of its camera's values; in a project
// without a Game configuration it takes those of a new one.
TEST_F(GameStartup, ANewSceneResourceTakesTheConfigurationItFindsOrMakes)
{
    config->DefaultAxisX = Root::Vector3(2, 0, 0);
    config->DefaultAxisZ = Root::Vector3(0, 0, 7);
    config->DefaultCamera->FieldOfView = 1.25f;
    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("Configured");
    resource->CreateDefaultObject();
    ScenePtr scene = Game::CastTo<Game::Scene>(resource->Object);
    ASSERT_TRUE(scene);
    EXPECT_EQ(resource->Type.lock(), Root::NodeOf(Game::Scene::sType));
    EXPECT_EQ(scene->GridAxisX, Root::Vector3(2, 0, 0));
    EXPECT_EQ(scene->GridAxisZ, Root::Vector3(0, 0, 7));
    ASSERT_TRUE(scene->DefaultCamera);
    // The camera is a separate object with the same values. If the pointer were shared, changing
    // the camera of one scene would change the project's configuration.
    EXPECT_NE(scene->DefaultCamera, config->DefaultCamera);
    EXPECT_EQ(scene->DefaultCamera->FieldOfView, 1.25f);

    // Without the Game plug-in the project has no configuration to find: a new one gives its defaults.
    project->Plugins.erase(project->Plugins.begin() + 1);
    ASSERT_FALSE(Game::ProjectConfig());
    const QEN::StrongPtr<Game::Config> defaults = Game::Config::Func__New();
    QEN::StrongPtr<Game::SceneResource> fresh = MakeSceneResource("Fresh");
    fresh->CreateDefaultObject();
    ScenePtr freshScene = Game::CastTo<Game::Scene>(fresh->Object);
    ASSERT_TRUE(freshScene);
    // The literal value stands beside the comparison with a new configuration, so that a change of
    // the default itself is noticed and not just a difference between the two.
    EXPECT_EQ(freshScene->GridAxisX, Root::Vector3(32, 0, 0));
    EXPECT_EQ(freshScene->GridAxisX, defaults->DefaultAxisX);
    EXPECT_EQ(freshScene->GridAxisY, defaults->DefaultAxisY);
    EXPECT_EQ(freshScene->GridAxisZ, defaults->DefaultAxisZ);
    EXPECT_EQ(freshScene->DefaultCamera->FieldOfView, defaults->DefaultCamera->FieldOfView);
}

TEST_F(GameStartup, ActivationPlacesScenesInConfiguredOrderAndReplacesAnEarlierOne)
{
    // These strong pointers keep the resources alive: the canvas entry filled below holds its
    // scenes by weak handles.
    QEN::StrongPtr<Game::SceneResource> resources[3];
    Game::ConfigCanvas& entry = AddConfigCanvas("Game");
    for (int i = 0; i < 3; ++i) {
        resources[i] = MakeSceneResource(("R" + std::to_string(i + 1)).c_str());
        resources[i]->Set_Object(MakeScene("S" + std::to_string(i + 1), nullptr));
        entry.Scenes.push_back(resources[i]);
    }
    QEN::StrongPtr<Game::GameState> state = PublishState();
    QEN::StrongPtr<GUI::Window> window = GUI::Window::Func__New();
    window->Func__Add_Children(MakeCanvas("Game", 64, 32));
    Game::BindCanvas(config, window, state);
    const CanvasPtr& gameCanvas = state->Canvases[0];
    // Set in each test that expects Func_Finish to bring a scene into play.
    m_engine->mAppStarted = true;

    // Starts a resource the way a running game gets a scene: from a clone of the stored object,
    // which stays untouched. The name and the created handler are put on the clone before
    // Func_Finish, as the event is recorded during that call.
    auto start = [&](int index) {
        ScenePtr live = Game::CastTo<Game::Scene>(resources[index]->Object->AbstractClone());
        live->Name = "S" + std::to_string(index + 1);
        live->WritableEventHolder(Game::Object::kEventCreated) = Native(&RecordCreated);
        resources[index]->Func_Finish(live);
        return live;
    };
    // Lists the canvas's scenes in their present order, with a star after each one that is
    // finished.
    auto names = [&] {
        String text;
        for (const ScenePtr& scene : gameCanvas->Scenes)
            text += scene->Name + (scene->Finished ? "* " : " ");
        return text;
    };
    // The scenes are started as 3, 1, 2. The created events follow that order, while the canvas
    // sorts the scenes into the order of its configuration entry.
    ScenePtr third = start(2);
    ScenePtr first = start(0);
    ScenePtr second = start(1);
    EXPECT_EQ(names(), "S1* S2* S3* ");
    EXPECT_EQ(TakeEvents(), "created S3 created S1 created S2 ");
    EXPECT_FALSE(first->Frozen);
    EXPECT_EQ(first->Resource.lock().Ptr(), resources[0].Ptr());
    ASSERT_EQ(gameCanvas->Views.size(), 3u);
    // Views stay in the order they were made, unlike the scenes. The second scene was started
    // last, so its view is at index 2 although the scene is at index 1.
    ViewPtr secondView = gameCanvas->Views[2];
    ASSERT_EQ(secondView->FocusedScene.lock(), second);
    // The resource started again: its new scene takes the old one's place and view.
    ScenePtr again = start(1);
    EXPECT_EQ(names(), "S1* S2* S3* ");
    EXPECT_EQ(gameCanvas->Scenes[1], again);
    EXPECT_EQ(gameCanvas->Views.size(), 3u);
    EXPECT_EQ(secondView->FocusedScene.lock(), again);
    EXPECT_TRUE(second->FocusedViews.empty());
}

// A resource with a format of the kind its users ask for, still loading.
template <class T, class Format> QEN::StrongPtr<T> Loading(QEN::StrongPtr<T> resource, const char* name)
{
    resource->Name = name;
    // The format type is chosen by the caller because the waiting code looks for a particular
    // kind: the internal format for a sprite, the image atlas for an image list and the OpenGL
    // model for a model.
    QEN::StrongPtr<Format> format = Format::Func__New();
    format->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    resource->AddFormat(format);
    return resource;
}

// Only the status is changed; nothing is read. The waiting code finds out when it checks again on
// the next tick.
template <class T> void Loaded(const QEN::StrongPtr<T>& resource)
{
    for (const auto& format : resource->Formats)
        format->Status = Root::Enum_ResourceFormatStatus::E_Success;
}

// A sprite with new default data, named; still loading its internal format when asked.
QEN::StrongPtr<Game::Sprite> NamedSprite(const char* name, bool loading = false)
{
    QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
    if (loading)
        sprite = Loading<Game::Sprite, Root::RFInternal>(sprite, name);
    sprite->Name = name;
    // Creates the data that Data() returns, which a later test fills with an image list and
    // models. Without the loading flag the sprite gets no pending format and holds nothing up.
    sprite->CreateDefaultObject();
    return sprite;
}

// The waits that Func_Finish left for the scene's physics.
size_t PhysicsWaits()
{
    return size_t(std::count_if(Root::SystemInfo::WaitCallbacks.begin(), Root::SystemInfo::WaitCallbacks.end(),
        [](const Root::WaitCallback& wait) { return wait.ResetLine == 63; }));
}

// Sprites a project names before it has read them are placeholders in the scene: each is tested as the sprite it
// stands for, and one that names no sprite at all has nothing to load.
TEST_F(GameStartup, PhysicsAndCreationTestTheSpritesThatPlaceholdersStandFor)
{
    QEN::StrongPtr<Game::Sprite> layerSprite = NamedSprite("Layer", true);
    QEN::StrongPtr<Game::Sprite> patchSprite = NamedSprite("Patch");
    // The references are read while the project's resources are not there yet, as when the project is read.
    auto reference = [&](const char* uri) {
        // With the application's project taken away the lookup finds no sprite and answers with a
        // placeholder that remembers the name and the domain. The project is put back at once,
        // because the rest of the test needs it.
        Root::SystemInfo::Set_AppProject(nullptr);
        QEN::StrongPtr<Root::Resource> found
            = Root::Resource::Func_FindURI(uri, project, Root::NodeOf(Game::Sprite::sType));
        Root::SystemInfo::Set_AppProject(project);
        EXPECT_TRUE(found && found->Is_Placeholder()) << uri;
        return Game::CastTo<Game::Sprite>(found);
    };
    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("Level");
    QEN::StrongPtr<Game::Scene> scene = MakeScene("Level", nullptr);
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Name = "Walker";
    actor->Layers.resize(2);
    actor->Layers[0].Sprite = reference("Layer");
    // No resource of this name is ever added, so this placeholder stays unresolved. It must not
    // hold the scene up, and it accounts for the one kind of warning expected at the end.
    actor->Layers[1].Sprite = reference("Nowhere");
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->Name = "Floor";
    patch->Set_Sprite(reference("Patch"));
    for (const QEN::StrongPtr<Game::Object>& child :
        { QEN::StaticCast<Game::Object>(actor), QEN::StaticCast<Game::Object>(patch) })
        scene->Func__Add_Children(child);
    resource->Set_Object(scene);
    scene->WritableEventHolder(Game::Object::kEventCreated) = Native(&RecordCreated);
    // The sprites join the project only after the references to them were made. From here on the
    // placeholders can be resolved by name.
    project->Resources.push_back(layerSprite);
    project->Resources.push_back(patchSprite);
    m_engine->mAppStarted = true;

    QEN::LogCapture log;
    resource->Func_Finish(scene);
    // The layer's real sprite is still loading, so the scene must wait. The placeholder itself has
    // no pending format; the wait proves that the sprite behind it was tested.
    Root::SystemInfo::Tick();
    EXPECT_FALSE(scene->Finished);
    ASSERT_EQ(PhysicsWaits(), 1u);
    Loaded(layerSprite);
    Root::SystemInfo::Tick();
    EXPECT_TRUE(scene->Finished);
    EXPECT_EQ(TakeEvents(), "created Level ");
    // The patch, given its sprite again by the test, is bound to the sprite the placeholder stood for.
    EXPECT_EQ(patch->Get_Sprite().lock(), patchSprite);
    // The one warning: the sprite that is nowhere.
    const std::vector<QEN::LogRecord> problems = Problems(log);
    // The warning may come more than once, so the count is left open. There must be at least one,
    // and each of them must be about the sprite that exists nowhere.
    ASSERT_FALSE(problems.empty());
    for (const QEN::LogRecord& entry : problems)
        EXPECT_EQ(entry.message, "Missing domain for unresolved resource: Nowhere") << log.Text();
}

TEST_F(GameStartup, PhysicsAndCreationWaitForEverySpriteImageListAndModelTheSceneDraws)
{
    // An actor with a loaded and a loading sprite, a tile patch whose loaded sprite has a loading image list and
    // model, and an object without sprites.
    QEN::StrongPtr<Game::Sprite> ready = NamedSprite("Ready");
    QEN::StrongPtr<Game::Sprite> layerSprite = NamedSprite("Layer", true);
    QEN::StrongPtr<Game::Sprite> patchSprite = NamedSprite("Patch");
    QEN::StrongPtr<Root::ImageList> images
        = Loading<Root::ImageList, GUI::RFImageAtlas>(Root::ImageList::Func__New(), "Images");
    QEN::StrongPtr<Root::Model> model = Loading<Root::Model, OpenGL::RFModel>(Root::Model::Func__New(), "Model");
    // The patch's sprite is loaded itself, but its data points to an image list and a model that
    // are not. The wait has to look through the sprite to find them.
    patchSprite->Data()->Images = images;
    patchSprite->Data()->Models = { model };

    QEN::StrongPtr<Game::SceneResource> resource = MakeSceneResource("Level");
    QEN::StrongPtr<Game::Scene> scene = MakeScene("Level", nullptr);
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    actor->Name = "Walker";
    actor->Layers.resize(2);
    actor->Layers[0].Sprite = ready;
    actor->Layers[1].Sprite = layerSprite;
    QEN::StrongPtr<Game::Tilepatch> patch = Game::Tilepatch::Func__New();
    patch->Name = "Floor";
    patch->Set_Sprite(patchSprite);
    QEN::StrongPtr<Game::Object> plain = Game::Object::Func__New();
    plain->Name = "Stone";
    for (const QEN::StrongPtr<Game::Object>& child :
        { QEN::StaticCast<Game::Object>(actor), QEN::StaticCast<Game::Object>(patch), plain })
        scene->Func__Add_Children(child);
    resource->Set_Object(scene);
    // Every object gets the handler, not just the scene, so the test can see that no created event
    // comes early and that they come parents first, in the order of the children.
    for (const QEN::StrongPtr<Game::Object>& object : scene->Func_GetAllChildren())
        object->WritableEventHolder(Game::Object::kEventCreated) = Native(&RecordCreated);
    scene->WritableEventHolder(Game::Object::kEventCreated) = Native(&RecordCreated);
    m_engine->mAppStarted = true;

    QEN::LogCapture log;
    resource->Func_Finish(scene);
    // Each step of loading keeps the wait: the layer's sprite, then the patch's image list, then its model.
    for (const auto& finish : { std::function<void()>([&] { Loaded(layerSprite); }),
             std::function<void()>([&] { Loaded(images); }), std::function<void()>([&] { Loaded(model); }) }) {
        // The tick comes before the next resource is finished, so the first round sees everything
        // still loading and each later round sees one resource fewer. Exactly one physics wait in
        // each round shows that the wait is renewed and does not pile up.
        Root::SystemInfo::Tick();
        EXPECT_FALSE(scene->Finished);
        EXPECT_EQ(TakeEvents(), "");
        ASSERT_EQ(PhysicsWaits(), 1u);
        finish();
    }
    // The model was finished at the end of the last round, so this tick is the first to find
    // nothing loading. The scene finishes and its created events run within this one tick.
    Root::SystemInfo::Tick();
    EXPECT_TRUE(scene->Finished);
    EXPECT_EQ(PhysicsWaits(), 0u);
    EXPECT_EQ(TakeEvents(), "created Level created Walker created Floor created Stone ");
    // The patch was given its sprite again by the test of each frame: the sprite it holds is the one it had.
    EXPECT_EQ(patch->Get_Sprite().lock(), patchSprite);
    // What the sprite data holds is left as it was.
    EXPECT_EQ(patchSprite->Data()->Images, images);
    EXPECT_TRUE(Problems(log).empty()) << log.Text();
}

} // namespace
