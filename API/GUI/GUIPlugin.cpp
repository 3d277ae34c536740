// The GUI plug-in's hooks, the main loop handed to the toolkit, the event pump and the log's message boxes.
#include "API/GUI/GUIPlugin.h"

#include "API/GUI/Config.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/Window.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/log/Log.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Callback.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/SerialStreamWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Engine/FrameTick.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/GlueStream.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/ScriptRunner.h"
#include "Engine/StopRequest.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/App.h"
#include "Toolkit/EventHandler.h"
#include "Toolkit/Gtk/GtkBackend.h"
#include "Toolkit/Gtk/GtkCloseRequest.h"
#include "Toolkit/MessageBox.h"
#include "Toolkit/Window.h"

#include <cstdlib>

namespace GUI {

namespace {

using Root::Enum_LogLevel;
using Root::Enum_LogProcess;
using Root::Enum_SystemState;

constexpr int32_t kDefaultDpi = 96;

// The frame the run step hands over; the toolkit's idle event runs it.
void (*g_idleFrame)() = nullptr;

class IdleHandler : public Toolkit::gui_event_handler {
public:
    void on_idle(Toolkit::gui_event&, void*) override
    {
        if (g_idleFrame)
            g_idleFrame();
        // A quit that did not come through the plug-in's terminate hook ends the loop all the same.
        if (Root::Get_QuitRequested())
            Toolkit::gui_app::quit();
    }
};

IdleHandler g_idleHandler;

bool g_scriptEventsHeld = false;

// The run is over: the windows still open go now, while the toolkit they live in is still whole. Left in the list,
// they would be destroyed with the other statics at exit, after the toolkit's tables and while the list itself is
// being torn down. The run's scripts are done: hiding and destroying the windows runs none of theirs.
void ReleaseOpenWindows()
{
    g_scriptEventsHeld = true;
    QEN::Array<QEN::StrongPtr<Window>> open;
    open.swap(Windows);
    for (const QEN::StrongPtr<Window>& window : open) {
        if (window && window->Handle)
            window->Func_Destroy();
    }
    open.clear();
    while (PendingWidgetCount() > 0)
        Func_Tick();
    g_scriptEventsHeld = false;
}

void RunToolkitLoop(void (*idleFrame)())
{
    g_idleFrame = idleFrame;
    Toolkit::gui_app& app = Toolkit::gui_app::instance();
    app.connect(&g_idleHandler, nullptr);
    if (!Root::Get_QuitRequested())
        Toolkit::gui_app::run();
    app.disconnect(&g_idleHandler, nullptr);
    g_idleFrame = nullptr;
    ReleaseOpenWindows();
}

// The frame tick paces at full rate while one of the application's windows has the input focus.
bool HasForegroundWindow()
{
    return Toolkit::gui_window::get_active_window() != nullptr;
}

String MissingDisplayText()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "No display: the user interface needs an X display and DISPLAY is not set.";
    return String("No display: the X display \"") + display + "\" could not be opened.";
}

// Every live window resource of the list, with the broken-handle checks of the resource list; each handle is held
// while it is visited. A visit that may change the project's resources walks a copy of the list.
template <class Visit>
bool ForEachWindowResource(const QEN::Array<QEN::WeakPtr<Root::Resource>>& resources, Visit visit)
{
    QEN::StrongPtr<Root::APINode> windowResourceType = Root::NodeOf(WindowResource::sType);
    for (size_t i = 0; i < resources.size(); ++i) {
        QEN::StrongPtr<Root::Resource> resource = resources[i].lock();
        QEN::CheckPointer(resource);
        const Root::APINode* type = Root::NodeOf(QEN::CheckPointer(resource->GetType(false)));
        if (!windowResourceType || !type->Func_IsA(windowResourceType))
            continue;
        if (!visit(QEN::StaticCast<WindowResource>(resource)))
            return false;
    }
    return true;
}

Toolkit::gui_message_answer ShowBox(const Root::LogEntry& entry, Toolkit::gui_message_buttons buttons,
    Toolkit::gui_message_icon icon, const String& position)
{
    Toolkit::gui_message_box box;
    const size_t process = size_t(entry.Process);
    box.caption
        = (process < Root::EnumNames_LogProcess.size() ? Root::EnumNames_LogProcess[process] : String()) + " Error";
    box.text = entry.Message + position;
    box.icon = icon;
    box.buttons = buttons;
    box.owner = nullptr;
    box.modal = true;
    Toolkit::gui_message_answer answer = Toolkit::gui_show_message_box(box);
    Root::SystemInfo::ResetEventTimer = true;
    return answer;
}

void QuitFromBox()
{
    QEN::AbortRunningEngine();
    Root::Log::RequestQuit();
}

// The log calls "GUI.LogCallback" through its stream: one entry, written by the stream serializer.
void LogCallbackStreamCaller(Root::Stream& parameters, void*, void* result)
{
    const Root::LogEntry entry = QEN::Glue::ReadStreamRecord<Root::LogEntry>(parameters);
    const bool answer = Func_LogCallback(entry);
    if (result)
        *static_cast<bool*>(result) = answer;
}

// From Lua the member makes a callback holding the entry instead of running.
int LogCallbackLuaCaller(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "GUI::_Callback_LogCallback", false, 1, 1);
    const Root::LogEntry entry = QEN::Glue::LuaValue<Root::LogEntry>::Read(state, -1);
    QEN::Glue::PushRecordCopy(state, Func__Callback_LogCallback(entry));
    return 1;
}

// Whether a module that draws canvases through GL is loaded (its render context is bound), as Canvas finds it.
bool DrawsThroughGL()
{
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? QEN::gAPI->Find("OpenGL.RenderContext") : nullptr;
    return node && !node->Is(Root::Enum_APINodeType::E_unresolved) && node->Get_NewFunction();
}

} // namespace

bool ScriptEventsHeld()
{
    return g_scriptEventsHeld;
}

// ---- Plug-in hooks ----

void Func_PluginInit()
{
    QEN::LogVerbose("Initializing VUKA.");
    // Without a display the GUI back-end cannot run at all: a Fatal line naming it and exit code 1.
    if (!Toolkit::gui_app::init(0, nullptr))
        QEN::FatalStop(MissingDisplayText());
    // Canvases that draw through GL need the display's driver: it loads while the project's windows are made.
    if (DrawsThroughGL())
        Toolkit::gui_gtk_backend::prepare_gl_driver();
    QEN::LogVerbose("Determining DPI.");
    const int32_t dpi = Toolkit::gui_app::get_screen_dpi();
    Root::SystemInfo::Dpi = dpi > 0 ? dpi : kDefaultDpi;
    // From here the toolkit's loop is the main loop, and long operations pump its events.
    QEN::EngineHooks hooks = QEN::GetEngineHooks();
    hooks.RunMainLoop = &RunToolkitLoop;
    QEN::SetEngineHooks(hooks);
    QEN::FrameTickHooks tickHooks = QEN::GetFrameTickHooks();
    tickHooks.HasForegroundWindow = &HasForegroundWindow;
    QEN::SetFrameTickHooks(tickHooks);
    QEN::gPumpEvents = &PumpEvents;
    QEN::SetCloseRequestPeek(&Toolkit::gui_gtk_close_requested, &Toolkit::gui_gtk_note_close_target,
        &Toolkit::gui_gtk_close_requested_elsewhere);
    Root::Log::LogCallbacks.push_back(
        Func__Callback_LogCallback(Root::LogEntry(Enum_LogProcess::E_App, Enum_LogLevel::E_Info, String())));
    // Object resources refreshed while a project runs take the project's global stylesheet first; the editor's
    // stylesheet exists only where an editor sets one.
    auto& services = Root::ObjectResource::GetServices();
    if (!services.DefaultStylesheet) {
        services.DefaultStylesheet = [](bool editor) -> QEN::StrongPtr<Root::Resource> {
            if (editor)
                return nullptr;
            return Get_DefaultStylesheet().lock();
        };
    }
}

namespace {

// A project whose GUI entry has no configuration starts with the default one, which the project keeps as the entry's,
// so that every later look-up finds the same one.
QEN::StrongPtr<Config> DefaultConfig()
{
    QEN::LogError("The plug-in GUI has no GUI.Config in project.xml: it starts with its default configuration.");
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Root::Config> made
        = project ? project->Func_GetPluginConfig(Root::NodeOf(Config::sType), true) : QEN::StrongPtr<Root::Config>();
    if (dynamic_cast<Config*>(made.Ptr()))
        return QEN::StaticCast<Config>(made);
    return Config::Func__New();
}

} // namespace

namespace {

constexpr const char* kInvalidStartingWindow = "Starting window in \"Project Options\" is not valid: ";
constexpr const char* kInvalidStartingWindowCure
    = " (no GUI.WindowResource of the project has that name; the run goes on without a starting window)";

} // namespace

bool Func_PluginValidate(const QEN::StrongPtr<Config>& config)
{
    const Config* checked = QEN::CheckPointer(config);
    if (QEN::StrongPtr<WindowResource> window = checked->StartingWindow.lock()) {
        if (!window->UnresolvedDomain.lock())
            return true;
        QEN::LogError(kInvalidStartingWindow + window->GetURI());
        return false;
    }
    QEN::StrongPtr<Root::APINode> start = Root::APINode::Func_FindURI("App.Start");
    if (start && !start->Is(Root::Enum_APINodeType::E_unresolved))
        return true;
    QEN::LogWarning("No starting window has been set in \"Project Options\".");
    return false;
}

void Func_PluginStart(const QEN::StrongPtr<Config>& config)
{
    Root::gApprovedPaths.clear();
    QEN::StrongPtr<Config> chosen = config;
    // A name that no window resource has would otherwise start nothing and end the run at once without a word.
    if (QEN::StrongPtr<WindowResource> named = chosen ? chosen->StartingWindow.lock() : nullptr;
        named && named->UnresolvedDomain.lock())
        QEN::LogError(kInvalidStartingWindow + named->GetURI() + kInvalidStartingWindowCure);
    // Starting a resource may add to the project's resources.
    const QEN::Array<QEN::WeakPtr<Root::Resource>> resources = Root::SystemInfo::Resources;
    ForEachWindowResource(resources, [&](const QEN::StrongPtr<WindowResource>& resource) {
        if (resource->AutoLoad) {
            resource->Func_Start();
            return true;
        }
        if (!chosen)
            chosen = DefaultConfig();
        if (chosen->StartingWindow.lock().Ptr() == resource.Ptr())
            resource->Func_Start();
        return true;
    });
}

void Func_PluginStop() { }

bool Func_PluginDone()
{
    // Asked every frame and changes nothing: the lists are read in place, each handle held while it is asked.
    if (!ForEachWindowResource(Root::SystemInfo::Resources,
            [](const QEN::StrongPtr<WindowResource>& resource) { return resource->Get_Finished(); }))
        return false;
    for (size_t i = 0; i < Windows.size(); ++i) {
        QEN::StrongPtr<Window> entry = Windows[i];
        if (entry && entry->Get_Visible())
            return false;
    }
    return true;
}

void Func_PluginTerminate()
{
    // Widgets of destroyed controls still waiting for a tick go while the toolkit is still there.
    while (PendingWidgetCount() > 0)
        Func_Tick();
    // The driver's libraries are not left half loaded while the process ends.
    Toolkit::gui_gtk_backend::wait_gl_driver();
    Quit();
}

void Quit()
{
    Toolkit::gui_app::quit();
}

void PumpEvents()
{
    // The events and the idle pass run here are nested in whatever pumps: a quit they ask for waits until it returns.
    const Root::Log::QuitHold hold;
    Toolkit::gui_app::process_events();
    Root::SystemInfo::s_RemovedWaitCallbacks = true;
}

void Func_DoEvents()
{
    PumpEvents();
}

// ---- The log callback ----

bool Func_LogCallback(const Root::LogEntry& entry)
{
    return ReportLogEntry(entry);
}

Root::Callback Func__Callback_LogCallback(const Root::LogEntry& entry)
{
    Root::StreamMemory parameters;
    Root::LogEntry copy = entry;
    QEN::SerialStreamWrite writer(&parameters);
    copy.Serialize(&writer);
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? g_function_GUI_LogCallback : nullptr;
    return Root::Callback(node, parameters, nullptr);
}

void RegisterLogCallbackGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    if (!node)
        return;
    node->ScripterCaller = &LogCallbackStreamCaller;
    node->LuaCaller = &LogCallbackLuaCaller;
    Root::Log::SetEntryCaller(node, &Func_LogCallback);
}

String ScriptPositionText()
{
    QEN::ScriptContext* context = QEN::gEngine ? QEN::gEngine->mContext : nullptr;
    if (!context || !context->mLines)
        return String();
    // The line the script stands at while it logs.
    QEN::LuaNoteLine(*context);
    String text;
    if (context->mNode && context->mNode->Is(Root::Enum_APINodeType::E_function))
        text += "\nFunction: " + context->mNode->Func_GetURI();
    else if (context->mPath)
        text += "\nProperty: " + Root::Text::Func_Join(*context->mPath, ".");
    const QEN::Array<String>& lines = *context->mLines;
    if (context->mLine >= 0 && size_t(context->mLine) < lines.size())
        text += "\nLine " + std::to_string(context->mLine + 1) + ": "
            + Root::Text::Func_TrimSides(lines[size_t(context->mLine)], " \t\n\r\f\v");
    return text;
}

bool ReportLogEntry(const Root::LogEntry& reported)
{
    const Enum_SystemState state = Root::SystemInfo::State;
    const bool abortable = state == Enum_SystemState::E_Running || state == Enum_SystemState::E_Hybrid;
    if (reported.Level != Enum_LogLevel::E_Error && reported.Level != Enum_LogLevel::E_Fatal)
        return true;
    // A box runs the loop, where anything may log or change the caller's entry: it shows its own copy.
    const Root::LogEntry entry = reported;
    if (entry.Level == Enum_LogLevel::E_Error && state == Enum_SystemState::E_Hybrid
        && !Root::gSystemLogOptions.LogForceMessageBox)
        return false;
    const String position = abortable ? ScriptPositionText() : String();
    const bool error = entry.Level == Enum_LogLevel::E_Error;
    const auto buttons
        = error && abortable ? Toolkit::gui_message_buttons::ok_cancel : Toolkit::gui_message_buttons::ok;
    const auto icon = error ? Toolkit::gui_message_icon::warning : Toolkit::gui_message_icon::error;
    if (!Toolkit::gui_app::is_ui_thread()) {
        // The toolkit belongs to the user-interface thread: the box is shown there, and its Cancel quits there.
        Toolkit::gui_app::post([entry, buttons, icon, position, error, abortable] {
            if (ShowBox(entry, buttons, icon, position) == Toolkit::gui_message_answer::cancel && error && abortable)
                QuitFromBox();
        });
        return true;
    }
    const Toolkit::gui_message_answer answer = ShowBox(entry, buttons, icon, position);
    return !(error && abortable && answer == Toolkit::gui_message_answer::cancel);
}

} // namespace GUI
