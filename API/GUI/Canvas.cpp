// Canvases: the widget, the render context chosen at Create, copies, the stored form, and the paint that raises
// EditorDraw or Draw with the painter bound to the render context for the handler's run.
#include "API/GUI/Canvas.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/Window.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Root/RootEnums.gen.h"
#include "Toolkit/Backend.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Painter.h"
#include "Toolkit/SystemColor.h"

#include <memory>

namespace GUI {

namespace {

CanvasEventHandler g_canvasHandler;

QEN::StrongPtr<Root::APINode> FindNode(QEN::WeakPtr<Root::APINode>& cache, const char* uri)
{
    QEN::StrongPtr<Root::APINode> node = cache.lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(uri);
        cache = node;
    }
    return node;
}

QEN::StrongPtr<Root::APINode> DrawNode()
{
    static QEN::WeakPtr<Root::APINode> node;
    return FindNode(node, "GUI.Canvas.Draw");
}

QEN::StrongPtr<Root::APINode> EditorDrawNode()
{
    static QEN::WeakPtr<Root::APINode> node;
    return FindNode(node, "GUI.Canvas.EditorDraw");
}

// One handler of a paint: native with its four arguments, or a script with "RenderContext" and "Area".
void RunDrawHandler(const QEN::StrongPtr<Root::Script>& script, Canvas& canvas,
    const QEN::StrongPtr<Root::APINode>& node, const QEN::StrongPtr<RenderContext>& context, Root::Rect& area,
    bool linked)
{
    if (script->Language == int32_t(Root::Enum_ScriptLanguage::E_Internal) && script->m_InternalFunction) {
        QEN::Engine* saved = QEN::gEngine;
        if (!linked && canvas.GetOwnerEngine())
            QEN::gEngine = canvas.GetOwnerEngine();
        reinterpret_cast<CanvasEventHandler::DrawFunction>(script->m_InternalFunction)(
            canvas.OwnerInstance.lock(), canvas.GetThis().lock(), context, &area);
        QEN::gEngine = saved;
        return;
    }
    canvas.RunDrawScript(script, node, context, area);
}

} // namespace

void Canvas::LogDrawEvent(const Root::APINode& node) const
{
    if (!Root::gSystemLogOptions.LogEvents)
        return;
    const int32_t flags = node.EditorFlags;
    if (flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Silent))
        return;
    QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
    const bool quiet = flags & int32_t(Root::Enum_APINodeEditorFlags::E_Event_Quiet);
    if (quiet && (!owner || Root::SystemInfo::LastEvent.Ptr() == &node))
        return;
    Root::SystemInfo::LastEvent = node.Self();
    // Written every frame: one allocation, not one per piece.
    static const String unknown = "???";
    const String& ownerName = owner ? owner->Name : unknown;
    String line;
    line.reserve(node.Name.size() + ownerName.size() + Name.size() + 3);
    line.append(node.Name).append(": ").append(ownerName).append(".").append(Name);
    QEN::LogTrace(std::move(line));
}

void Canvas::RunDrawScript(const QEN::StrongPtr<Root::Script>& script, const QEN::StrongPtr<Root::APINode>& node,
    const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Rect& area)
{
    // The window gives both the resource and the engine: it is found once a run, not once for each.
    QEN::StrongPtr<Control> window = Get_Window().lock();
    const auto* owner = dynamic_cast<const Window*>(window.Ptr());
    QEN::StrongPtr<WindowResource> resource = owner ? owner->Resource.lock() : nullptr;
    QEN::StrongPtr<Root::APINode> classNode = resource ? resource->Get_ClassNode() : nullptr;
    QEN::Engine* engine = owner ? owner->ScriptEngine : nullptr;
    const auto setLocals = [&](QEN::ScriptContext& run) {
        run.Local("RenderContext") = Root::Variant(QEN::StrongPtr<QEN::Abstract>(context));
        run.Local("Area") = RectVariant(area);
    };
    // With its resource, the window's named controls are the handler's locals.
    if (QEN::gEngine) {
        // Runs every frame: the context of the last run serves again, made as a fresh one would be.
        if (!m_drawContext)
            m_drawContext = std::make_unique<QEN::KeptScriptContext>();
        // The run's context holds the canvas; once it is given back the canvas must outlive this call.
        QEN::StrongPtr<Control> self = GetThis().lock();
        std::unique_ptr<QEN::ScriptContext> kept = m_drawContext->Begin(engine ? engine : QEN::gEngine, classNode,
            GetThis(), node, script, OwnerInstance.lock(), resource, setLocals);
        if (kept) {
            kept->mEngine->RunScript(script, *kept);
            m_drawContext->End(std::move(kept));
            return;
        }
    }
    const bool hadEngine = QEN::gEngine != nullptr;
    QEN::ScriptContext scriptContext
        = QEN::ScriptContext::Create(engine, classNode, GetThis(), node, script, OwnerInstance.lock(), resource);
    setLocals(scriptContext);
    scriptContext.mEngine->RunScript(script, scriptContext);
    if (!hadEngine)
        scriptContext.ReleaseEngine();
}

// ---- Creation and destruction ----

QEN::StrongPtr<Canvas> Canvas::Func__New()
{
    QEN::StrongPtr<Canvas> canvas = QEN::NewPtr<Canvas>();
    canvas->Constructor();
    canvas->PostInit();
    return canvas;
}

Canvas::Canvas() = default;

Canvas::~Canvas()
{
    if (Handle)
        Canvas::Func_Destroy();
}

QEN::StrongPtr<GUI::RenderContext> Canvas::MakeRenderContext() const
{
    if (Renderer == Enum_CanvasRenderer::E_OpenGL) {
        // The OpenGL module installs the creator of its context in its type node; GUI never includes it. Until
        // it is there the canvas draws with the module's own context.
        // A class of a module GUI does not use, found by name.
        QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? QEN::gAPI->Find("OpenGL.RenderContext") : nullptr;
        if (node && !node->Is(Root::Enum_APINodeType::E_unresolved) && node->Get_NewFunction()) {
            QEN::StrongPtr<QEN::Abstract> made = node->Get_NewFunction()();
            if (dynamic_cast<GUI::RenderContext*>(made.Ptr()))
                return QEN::StaticCast<GUI::RenderContext>(made);
        }
    }
    // System, GDIPlus, Direct2D and values outside the enumeration all draw through the painter.
    return GUI::RenderContext::Func__New();
}

void Canvas::Func_Create()
{
    if (ReplaceWidget())
        return;
    // Always the toolkit's own double-buffered drawing window, whatever the theme: no style map.
    auto* widget = new Toolkit::gui_canvas();
    Toolkit::gui_backend* backend = Toolkit::gui_backend::get();
    Toolkit::gui_color face
        = backend ? backend->get_system_color(Toolkit::gui_system_button_face) : Toolkit::gui_color(240, 240, 240, 255);
    face.a = 255;
    widget->set_background_color(face);
    Handle = widget;
    mEventSelf = GetThis();
    widget->connect(&g_canvasHandler, &mEventSelf, false, true);
    CreateBase();
    if (!RenderContext)
        RenderContext = MakeRenderContext();
    auto* context = dynamic_cast<GUI::RenderContext*>(RenderContext.Ptr());
    if (!context)
        return;
    context->Parent = GetThis();
    context->Func_Create();
}

void Canvas::Func_Destroy()
{
    if (RenderContext) {
        auto* context = dynamic_cast<GUI::RenderContext*>(RenderContext.Ptr());
        if (context && Handle)
            context->Func_Destroy();
        RenderContext = nullptr;
    }
    Control::Func_Destroy();
}

// ---- Copies and the stored form ----

Canvas::Canvas(const Canvas& other)
    : Control(other)
{
    *this = other;
}

Canvas& Canvas::operator=(const Canvas& other)
{
    Control::operator=(other);
    FramerateMaximum = other.FramerateMaximum;
    FramerateMaximumInactive = other.FramerateMaximumInactive;
    Clearing = other.Clearing;
    VREnabled = other.VREnabled;
    VRActive = other.VRActive;
    VREmulated = other.VREmulated;
    DrawInterval = other.DrawInterval;
    FramerateCurrent = other.FramerateCurrent;
    FramerateCalculateTime = other.FramerateCalculateTime;
    FramerateCalculateFrames = other.FramerateCalculateFrames;
    FramerateCalculateBufferTime = other.FramerateCalculateBufferTime;
    FramerateCalculateBufferFrames = other.FramerateCalculateBufferFrames;
    Renderer = other.Renderer;
    evt_Draw = other.evt_Draw;
    evt_EditorDraw = other.evt_EditorDraw;
    return *this;
}

QEN::StrongPtr<QEN::Abstract> Canvas::AbstractClone() const
{
    QEN::StrongPtr<Canvas> copy = QEN::NewPtr<Canvas>(*this);
    CloneFixUp(*copy, *this);
    // Source and clone never share a context; the source's context keeps its own parent.
    if (copy->RenderContext) {
        QEN::StrongPtr<QEN::Abstract> context = copy->RenderContext->AbstractClone();
        if (auto* own = dynamic_cast<GUI::RenderContext*>(context.Ptr()))
            own->Parent = copy->GetThis();
        copy->RenderContext = context;
    }
    copy->PostInit();
    return copy;
}

void Canvas::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Canvas*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
}

void Canvas::CopyEvents()
{
    Control::CopyEvents();
    if (evt_Draw)
        evt_Draw = QEN::StaticCast<Root::Script>(evt_Draw->AbstractClone());
    if (evt_EditorDraw)
        evt_EditorDraw = QEN::StaticCast<Root::Script>(evt_EditorDraw->AbstractClone());
}

bool Canvas::operator==(const Canvas& other) const
{
    return Control::operator==(other) && FramerateMaximum == other.FramerateMaximum
        && FramerateMaximumInactive == other.FramerateMaximumInactive && Clearing == other.Clearing
        && VREnabled == other.VREnabled && VRActive == other.VRActive && VREmulated == other.VREmulated
        && DrawInterval == other.DrawInterval && FramerateCurrent == other.FramerateCurrent
        && FramerateCalculateTime == other.FramerateCalculateTime
        && FramerateCalculateFrames == other.FramerateCalculateFrames
        && FramerateCalculateBufferTime == other.FramerateCalculateBufferTime
        && FramerateCalculateBufferFrames == other.FramerateCalculateBufferFrames && Renderer == other.Renderer;
}

void Canvas::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("FramerateMaximum", &FramerateMaximum, 120.0f);
    serial->Serialize("FramerateMaximumInactive", &FramerateMaximumInactive, 6.0f);
    int32_t clearing = int32_t(Clearing);
    serial->Serialize("Clearing", EnumNames_CanvasClearing, &clearing, 0);
    Clearing = Enum_CanvasClearing(clearing);
    serial->Serialize("VREnabled", &VREnabled, false);
    serial->Serialize("FramerateCalculateTime", &FramerateCalculateTime, 0.0f);
    serial->Serialize("FramerateCalculateFrames", &FramerateCalculateFrames, 0);
    serial->Serialize("FramerateCalculateBufferTime", &FramerateCalculateBufferTime);
    serial->Serialize("FramerateCalculateBufferFrames", &FramerateCalculateBufferFrames);
    int32_t renderer = int32_t(Renderer);
    serial->Serialize("Renderer", EnumNames_CanvasRenderer, &renderer, 0);
    Renderer = Enum_CanvasRenderer(renderer);
    serial->SerializePointer("Event_Draw", &evt_Draw, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
}

// ---- The paint ----

void CanvasEventHandler::on_paint(Toolkit::gui_paint_event& record, void* userData)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    auto* canvas = dynamic_cast<Canvas*>(control.Ptr());
    if (!canvas)
        return;
    // The raise keeps only a weak reference: a handler may destroy the canvas.
    QEN::WeakPtr<Control> self = canvas->GetThis();
    control = nullptr;
    auto* context = dynamic_cast<RenderContext*>(canvas->RenderContext.Ptr());
    // Another kind of context (the OpenGL one) is drawn by the renderer, not from the paint.
    if (canvas->RenderContext
        && (!context || Root::NodeOf(context->GetType(true)) != Root::NodeOf(RenderContext::sType)))
        return;
    QEN::StrongPtr<Root::APINode> node;
    QEN::StrongPtr<Root::Script> script;
    if (QEN::HasEventScript(nullptr, nullptr, canvas->evt_EditorDraw)) {
        node = EditorDrawNode();
        script = canvas->evt_EditorDraw;
    } else {
        node = DrawNode();
        if (!QEN::HasEventScript(node, canvas, canvas->evt_Draw) || canvas->IsFrozen())
            return;
        script = canvas->evt_Draw;
    }
    // A script may have cleared the context: nothing to draw with, and the paint stays unhandled.
    if (!context)
        return;
    if (node)
        canvas->LogDrawEvent(*node);
    Root::SystemInfo::CancelEvent = false;
    Root::Rect area(Root::SystemInfo::Func_UnscaleDpi(float(record.update_area.x)),
        Root::SystemInfo::Func_UnscaleDpi(float(record.update_area.y)),
        Root::SystemInfo::Func_UnscaleDpi(float(record.update_area.width)),
        Root::SystemInfo::Func_UnscaleDpi(float(record.update_area.height)));
    QEN::StrongPtr<RenderContext> held = context->GetThis().lock();
    Toolkit::gui_painter painter(record);
    PainterBinding binding(held, painter);
    QEN::StrongPtr<Control> keep = self.lock();
    if (script)
        RunDrawHandler(script, *canvas, node, held, area, false);
    // The handler may have destroyed its canvas: it then consumed the paint, and nothing is chained.
    const bool gone = !self.lock() || keep.UseCount() <= 1 || !canvas->Handle;
    if (Root::SystemInfo::CancelEvent || gone)
        record.set_handled();
    if (gone)
        return;
    if (script && script->LinkedScript && QEN::HasEventScript(nullptr, nullptr, script->LinkedScript)) {
        RunDrawHandler(script->LinkedScript, *canvas, node, held, area, true);
        if (Root::SystemInfo::CancelEvent || !self.lock() || !canvas->Handle)
            record.set_handled();
    }
}

} // namespace GUI
