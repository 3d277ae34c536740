// The Game plug-in's validation, start and done test, and the binding of GUI canvases to the game with their resize
// hook. The draw hook is in GamePluginDraw.cpp.
#include "API/Game/plugin/GamePlugin.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/input/GameInputDevices.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Game/view/GameCanvas.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Engine/Engine.h"
#include "Game/GameHandles.gen.h"

namespace Game {

namespace {

// Without a live API object the lookup goes through the node class itself, so the result may be
// empty in either case and callers test it.
QEN::StrongPtr<Root::APINode> FindType(const char* uri)
{
    return QEN::gAPI ? QEN::gAPI->Find(uri) : Root::APINode::FindExisting(uri);
}

// Compares API nodes, not C++ types. An empty object, an object whose type has no node and a type
// name that is not found all give false, so a caller needs no null test of its own.
bool IsOfType(const QEN::StrongPtr<QEN::Abstract>& object, const char* uri)
{
    if (!object)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(object->GetType(false));
    QEN::StrongPtr<Root::APINode> wanted = FindType(uri);
    return type && wanted && type->Func_IsA(wanted);
}

bool ListsResource(const QEN::Array<QEN::WeakPtr<SceneResource>>& list, const QEN::StrongPtr<Root::Resource>& resource)
{
    return ArrayContains(list, resource);
}

// The scene resources are wanted when they load themselves or a configured canvas shows them.
bool WantsScene(const Config& config, const QEN::StrongPtr<Root::Resource>& resource)
{
    if (resource->AutoLoad)
        return true;
    for (const ConfigCanvas& canvas : config.Canvases)
        if (ListsResource(canvas.Scenes, resource))
            return true;
    return false;
}

// A resource of another class, or an empty pointer, fails the cast and is passed over silently.
void StartObjectResource(const QEN::StrongPtr<Root::Resource>& resource)
{
    if (auto* objectResource = dynamic_cast<Root::ObjectResource*>(resource.Ptr()))
        objectResource->Func_Start();
}

// Lets a canvas through only when it has a handle. PluginStart uses it to choose the primary
// canvas among windows found through their resources; the canvas filtered out here stays bound all
// the same.
QEN::StrongPtr<GUI::Canvas> NativeCreatedCanvas(const QEN::StrongPtr<GUI::Canvas>& canvas)
{
    return canvas && canvas->Get_Handle() ? canvas : nullptr;
}

// The resize handler in the form the control's event raising calls natively.
void CanvasResized(QEN::StrongPtr<Root::Instance> owner, QEN::StrongPtr<GUI::Control> control)
{
    CanvasEventHook(owner, CastTo<GUI::Canvas>(control));
}

using ResizedFunction = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<GUI::Control>);

QEN::StrongPtr<Root::Script> NewInternalScript()
{
    QEN::StrongPtr<Root::Script> script
        = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal), nullptr, String());
    return script;
}

// Puts the hook's script in the handler slot; a valid script the project gave the canvas runs after it.
void InstallHandler(QEN::StrongPtr<Root::Script>& slot, const QEN::StrongPtr<Root::Script>& hook, bool isHook)
{
    // Holds the old script before the slot is overwritten, since the slot may be its last owner.
    QEN::StrongPtr<Root::Script> previous = slot;
    slot = hook;
    // A slot that already held this hook is not linked behind the new one, otherwise one event
    // would run the hook twice.
    if (previous && previous->Get_Valid() && !isHook)
        hook->LinkedScript = previous;
}

// A canvas that made its OpenGL context itself already holds its render window: another Create would register a
// second one, drawn every frame beside the first and never removed by the canvas's Destroy.
bool HasRenderWindow(const QEN::StrongPtr<GUI::Canvas>& canvas)
{
    // With another renderer there is no window list to search, so the answer is false and the
    // caller goes on to create the window.
    auto* renderer = dynamic_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
    if (!renderer)
        return false;
    for (const QEN::StrongPtr<OpenGL::RendererWindow>& window : renderer->RendererWindows)
        if (window && window->Canvas.lock().Ptr() == canvas.Ptr())
            return true;
    return false;
}

// Turns one canvas into a game canvas: handlers first, then the state and an OpenGL context, then
// the GameCanvas record that the hooks look up. Canvas and state must not be empty; BindCanvas,
// the caller, checks both. The record is kept by the state and refers back to the canvas weakly.
void BindOne(const Config& config, const ConfigCanvas& entry, const QEN::StrongPtr<GUI::Canvas>& canvas,
    const QEN::StrongPtr<GameState>& state)
{
    (void)config;
    QEN::StrongPtr<Root::Script> draw = NewInternalScript();
    draw->m_DrawFunction = &DrawCanvasHook;
    // The third argument is worked out from the slot's present content before InstallHandler
    // replaces it.
    InstallHandler(canvas->evt_Draw, draw, canvas->evt_Draw && canvas->evt_Draw->m_DrawFunction == &DrawCanvasHook);

    QEN::StrongPtr<Root::Script> resized = NewInternalScript();
    // The comparison below uses the same cast, so a hook set by an earlier binding is recognised
    // by its address. The signature of CanvasResized must stay in step with the native call,
    // because the cast hides a mismatch from the compiler.
    resized->m_InternalFunction = reinterpret_cast<Root::Script::InternalFunction>(&CanvasResized);
    const bool resizeHook = canvas->evt_Resized
        && canvas->evt_Resized->m_InternalFunction == reinterpret_cast<Root::Script::InternalFunction>(&CanvasResized);
    InstallHandler(canvas->evt_Resized, resized, resizeHook);

    // This link does two jobs: the draw and resize hooks read the state from it, and BindCanvas
    // takes a canvas that has it as already bound.
    canvas->Metadata = state;
    canvas->Renderer = GUI::Canvas::Enum_CanvasRenderer::E_OpenGL;
    QEN::StrongPtr<GUI::RenderContext> context = canvas->Get_RenderContext();
    // An OpenGL context the canvas already has is kept; an absent one or one of another kind is
    // replaced. The parent is then set in both cases.
    if (!CastTo<OpenGL::RenderContext>(context)) {
        context = OpenGL::RenderContext::Func__New();
        canvas->Set_RenderContext(context);
    }
    context->Set_Parent(QEN::WeakPtr<GUI::Control>(canvas));
    // A canvas without a handle is bound all the same, but its context is not created here.
    if (canvas->Get_Handle() && !HasRenderWindow(canvas))
        context->Func_Create();

    QEN::StrongPtr<GameCanvas> gameCanvas = GameCanvas::Func__New();
    gameCanvas->Canvas = canvas;
    // Every slot of a new canvas holds the same cursor.
    const size_t slots = Root::Cursors.size();
    if (slots > 0) {
        QEN::StrongPtr<GameCursor> cursor = GameCursor::Func__New();
        gameCanvas->Cursors.assign(slots, cursor);
    }
    // The canvas's own configuration entry is stored with the record.
    gameCanvas->ConfigCanvas = entry;
    state->Canvases.push_back(gameCanvas);

    // Attaches the scenes that already exist in the state and come from a resource this entry
    // lists. The list is copied for each wanted resource, so adding a scene cannot disturb the
    // loop.
    for (const QEN::WeakPtr<SceneResource>& wanted : entry.Scenes) {
        const QEN::Array<QEN::WeakPtr<Scene>> scenes = state->Scenes;
        for (const QEN::WeakPtr<Scene>& handle : scenes) {
            QEN::StrongPtr<Scene> scene = handle.lock();
            if (scene && scene->Resource.lock() == QEN::StrongPtr<Root::Resource>(wanted.lock()))
                gameCanvas->Func__Add_Scenes(scene);
        }
    }
}

} // namespace

// The configuration travels as a pointer written into the parameter stream. When the function's
// node is not found, the callback returned is empty.
Root::Callback Func__Callback_PluginStart(const QEN::StrongPtr<Config>& config)
{
    QEN::StrongPtr<Root::APINode> function = FindType("Game.PluginStart");
    if (!function)
        return Root::Callback();
    Root::StreamMemory parameters;
    parameters.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(config));
    return Root::Callback(function, parameters, nullptr);
}

// Passes on either of two grounds: at least one canvas lists a scene and every listed scene is
// usable, or no canvas lists one but the project has a start function. The first problem found is
// logged and ends the check.
bool PluginValidate(const QEN::StrongPtr<Config>& config)
{
    // A first canvas with a name is required; the entries after it are tested for their scenes
    // only.
    if (!config || config->Canvases.empty() || config->Canvases.front().ControlName.empty()) {
        QEN::LogError("No canvas control name has been set in \"Project Options\".");
        return false;
    }
    bool scenesFound = false;
    for (const ConfigCanvas& canvas : config->Canvases) {
        if (!canvas.Scenes.empty())
            scenesFound = true;
        for (const QEN::WeakPtr<SceneResource>& handle : canvas.Scenes) {
            QEN::StrongPtr<SceneResource> resource = handle.lock();
            if (!resource) {
                QEN::LogError("A canvas scene in \"Project Options\" has not been set properly.");
                return false;
            }
            // A handle can be live and still stand for a resource that is only a placeholder,
            // which is why this test follows the one for an empty handle.
            if (resource->Is_Placeholder()) {
                QEN::LogError("A canvas scene in \"Project Options\" is not valid: " + resource->GetURI());
                return false;
            }
        }
    }
    if (scenesFound)
        return true;
    // A project may open its scenes from script, so App.Start makes up for empty scene lists. The
    // node may exist and still be unresolved, and then it does not count.
    QEN::StrongPtr<Root::APINode> start = Root::APINode::Func_FindURI("App.Start");
    if (start && !start->Is(Root::Enum_APINodeType::E_unresolved))
        return true;
    QEN::LogError("No canvas scenes have been set in \"Project Options\".");
    return false;
}

void PluginStart(const QEN::StrongPtr<Config>& config)
{
    // The player passes no configuration when the project lists the plug-in without one: such a project uses the
    // Game classes from its scripts and runs no game on canvases.
    if (!config) {
        QEN::LogVerbose("The Game plug-in has no configuration: no game canvases are started.");
        return;
    }
    // Leaving here, or below without an engine, queues no retry and makes no state, so PluginDone
    // stays false.
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    if (!renderer) {
        QEN::LogError("The Game plug-in cannot start without an active OpenGL renderer.");
        return;
    }
    if (!QEN::gEngine)
        return;
    // One unfinished window resource postpones the whole start, and the return keeps it to one
    // queued callback however many are still loading. Nothing has been created up to this point,
    // so the function can run again from the top.
    for (const QEN::WeakPtr<Root::Resource>& handle : Root::SystemInfo::Resources) {
        QEN::StrongPtr<Root::Resource> resource = handle.lock();
        if (resource && IsOfType(resource, "GUI.WindowResource") && !resource->Get_Finished()) {
            Root::SystemInfo::WaitCallbacks.push_back(Root::WaitCallback(Func__Callback_PluginStart(config)));
            return;
        }
    }

    QEN::StrongPtr<GameState> state = GameState::Func__New();
    QEN::InstanceMeta& scope = QEN::gEngine->GetScope("App");
    // Stored before canvases are bound and resources started, so code run by those steps can
    // already find the state in the App scope.
    Root::InstanceValue(scope, GameState::kVariable) = Root::Variant(QEN::StrongPtr<QEN::Abstract>(state));

    QEN::StrongPtr<GUI::Canvas> primary;
    const QEN::Array<QEN::StrongPtr<GUI::Window>> windows = GUI::Windows;
    for (const QEN::StrongPtr<GUI::Window>& window : windows) {
        if (!window)
            continue;
        QEN::StrongPtr<GUI::Canvas> bound = BindCanvas(config, window, state);
        // The first window that yields a canvas decides the primary one, but BindCanvas returns
        // the last canvas bound in a window. With c1 and c2 in the first window and c3 in the
        // second, primary is c2.
        if (bound && !primary)
            primary = bound;
    }

    // Starting a resource may change the global list, so each pass walks its own copy. The copy is
    // taken again for the next pass, which therefore sees resources added in between.
    const QEN::Array<QEN::WeakPtr<Root::Resource>> resources = Root::SystemInfo::Resources;
    for (const QEN::WeakPtr<Root::Resource>& handle : resources) {
        QEN::StrongPtr<Root::Resource> resource = handle.lock();
        if (resource && IsOfType(resource, "Game.SceneResource") && WantsScene(*config, resource))
            StartObjectResource(resource);
    }
    const QEN::Array<QEN::WeakPtr<Root::Resource>> keybinds = Root::SystemInfo::Resources;
    for (const QEN::WeakPtr<Root::Resource>& handle : keybinds) {
        // Keybinds follow the same rule as scenes: they start when they load themselves or the
        // configuration lists them.
        QEN::StrongPtr<Root::Resource> resource = handle.lock();
        if (resource && IsOfType(resource, "Game.Keybinds")
            && (resource->AutoLoad || ArrayContains(config->Keybinds, resource)))
            StartObjectResource(resource);
    }

    // Reaches windows through the App variable named after their resource, which covers those not
    // in GUI::Windows. A canvas bound in the first pass has its Metadata set, so it is not bound
    // twice.
    const QEN::Array<QEN::WeakPtr<Root::Resource>> windowResources = Root::SystemInfo::Resources;
    for (const QEN::WeakPtr<Root::Resource>& handle : windowResources) {
        QEN::StrongPtr<Root::Resource> resource = handle.lock();
        auto* objectResource = dynamic_cast<Root::ObjectResource*>(resource.Ptr());
        if (!objectResource || !IsOfType(resource, "GUI.WindowResource") || !objectResource->Object)
            continue;
        const Root::Variant& value = Root::InstanceValue(scope, resource->Get_AppNodeIdentifier());
        // A value that is no pointer cannot hold a window, so the resource is skipped.
        if (!value.IsPointer())
            continue;
        QEN::StrongPtr<GUI::Window> window = CastTo<GUI::Window>(value.Get_Pointer());
        if (!window || !IsOfType(window, "GUI.Window"))
            continue;
        QEN::StrongPtr<GUI::Canvas> bound = NativeCreatedCanvas(BindCanvas(config, window, state));
        if (bound && !primary)
            primary = bound;
    }

    // The absence is logged but does not stop the start: scenes are already running, and the input
    // devices are created with an empty canvas. Entries named Main and Map end the message with
    // "named: Main, Map".
    if (!primary) {
        QEN::StringArray names;
        for (const ConfigCanvas& canvas : config->Canvases)
            names.push_back(canvas.ControlName);
        QEN::LogError("Could not find any canvas controls set in \"Project Options\" named: "
            + Root::Text::Func_Join(names, ", "));
    }
    renderer->CurrentVRScale = config->VRScale;
    renderer->CurrentVROffset = config->VROffset;
    CreateInputDevices(*state, primary);
}

void PluginStop() { }

// A start that is still waiting, or that gave up before making the state, leaves the variable
// empty and the answer false.
bool PluginDone()
{
    if (!QEN::gEngine)
        return false;
    return !Root::InstanceValue(QEN::gEngine->GetScope("App"), GameState::kVariable).IsEmpty();
}

// Stricter than FromAppScope: a state that is already stored is withheld while the system is not
// running.
QEN::StrongPtr<GameState> GetGameState()
{
    if (!QEN::gEngine || Root::SystemInfo::State != Root::Enum_SystemState::E_Running)
        return nullptr;
    return GameState::FromAppScope();
}

QEN::StrongPtr<GUI::Canvas> BindCanvas(const QEN::StrongPtr<Config>& config, const QEN::StrongPtr<GUI::Window>& window,
    const QEN::StrongPtr<GameState>& state)
{
    if (!config || !window || !state)
        return nullptr;
    QEN::StrongPtr<GUI::Canvas> result;
    for (const QEN::StrongPtr<GUI::Control>& control : window->Func_GetAllChildren()) {
        if (!control || !IsOfType(control, "GUI.Canvas"))
            continue;
        QEN::StrongPtr<GUI::Canvas> canvas = CastTo<GUI::Canvas>(control);
        for (const ConfigCanvas& entry : config->Canvases) {
            // Metadata is tested again for each entry, so the first entry with a matching name
            // wins. If two entries are both named Main, the canvas is bound with the first, and
            // the second finds it taken.
            if (!canvas || canvas->Name != entry.ControlName || canvas->Metadata)
                continue;
            BindOne(*config, entry, canvas, state);
            result = canvas;
        }
    }
    return result;
}

// First gives the views of this canvas their new size, then raises the resized event, so a script
// handling the event already reads the new scale.
void CanvasEventHook(const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<GUI::Canvas>& canvas)
{
    (void)owner;
    if (!canvas)
        return;
    QEN::StrongPtr<GameState> state = CastTo<GameState>(canvas->Metadata);
    if (!state)
        return;
    const Root::Vector2 size = canvas->Get_Size().ScaleDpi();
    // The record array is copied so that the loop does not depend on the state's own list.
    const QEN::Array<QEN::StrongPtr<GameCanvas>> canvases = state->Canvases;
    for (const QEN::StrongPtr<GameCanvas>& gameCanvas : canvases) {
        if (!gameCanvas || gameCanvas->Canvas.lock() != canvas)
            continue;
        for (const QEN::StrongPtr<View>& view : gameCanvas->Views)
            if (view)
                view->Set_Scale(Root::Vector3(size.X, size.Y, 0.0f));
    }
    const QEN::StrongPtr<Root::APINode>& node = g_event_Game_Scene_Resized;
    // Strong pointers keep the scenes alive while their handlers run, even if a handler drops one
    // from the state.
    const QEN::Array<QEN::StrongPtr<Scene>> scenes = MakeStrongArray(state->Scenes);
    // The event goes to the state's scenes that some view has in focus, not only to those on the
    // resized canvas.
    for (const QEN::StrongPtr<Scene>& scene : scenes)
        if (scene && !scene->FocusedViews.empty())
            DispatchEvent(*scene, node, scene->Event_Resized, nullptr, nullptr, false, false);
}

} // namespace Game
