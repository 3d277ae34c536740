// RenderContext: the render-window life cycle over the shared context, clearing, the read-back image and the GL
// debug output.
#include "API/OpenGL/RenderContext.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/Renderer.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/GLWindowContext.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Platform/GLContext.h"
#include "Toolkit/Canvas.h"
#include "Toolkit/Image.h"

#include <epoxy/gl.h>

namespace OpenGL {

namespace {

// Ties GUI canvases to render windows kept by the active OpenGL renderer. Func_Create builds a
// RendererWindow with its GL context, lists it in the renderer and makes it current, and only then
// sets up debug output, the white texture and the effect renderer. Func_Destroy finds that window
// again by canvas or native handle and takes it out of the list. The transform setters store their
// value in the base class and then rebuild the renderer's view matrix, while Get_Image copies the
// framebuffer into an image. What they share is reached through GUI::ActiveRenderer, which several
// methods accept as missing or of another type.
struct DebugFlags {
    bool context = false;
    bool logging = false;
};

// Read once, by the first render window of the process.
const DebugFlags& FixedDebugFlags()
{
    // The static copies both options on the first call, whichever caller that is; later changes to
    // gSystemLogOptions no longer reach the flags.
    static const DebugFlags flags { Root::gSystemLogOptions.DebugOpenGL, Root::gSystemLogOptions.LogOpenGLVerbose };
    return flags;
}

String WindowLine(const char* prefix, GUI::Canvas& canvas)
{
    // The logged size is the one after DPI scaling: a canvas named Main that scales to 800 by 600
    // ends the line with "Main (800x600)".
    Root::Vector2 size = canvas.Get_Size().ScaleDpi();
    return prefix + canvas.Name + " (" + std::to_string(QEN::SaturatingCast<int32_t>(size.X)) + "x"
        + std::to_string(QEN::SaturatingCast<int32_t>(size.Y)) + ")";
}

const char* GLText(GLenum name)
{
    // glGetString returns null on an error, and building a String from null is undefined, so
    // callers get an empty text instead.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

void GLAPIENTRY OnOpenGLDebugMessage(
    GLenum, GLenum, GLuint, GLenum severity, GLsizei, const GLchar* message, const void*)
{
    LogOpenGLDebugMessage(severity, message);
}

// Debug output exists from GL 4.3 on or through KHR_debug; older drivers have no entry points to call.
void InstallDebugOutput(bool logging)
{
    // Versions compare as two digits, so a 3.3 context counts as 33 and goes on only if it has the
    // extension.
    if (Platform::GLCurrentVersion() < 43 && !Platform::GLHasExtension("GL_KHR_debug"))
        return;
    glDebugMessageCallback(&OnOpenGLDebugMessage, nullptr);
    if (logging)
        QEN::LogVerbose("OpenGL debug logging enabled.");
    // The wildcards with a count of 0 address every message at once. With logging off the callback
    // stays installed but all messages are disabled, so it is not called.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, logging ? GL_TRUE : GL_FALSE);
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback inside the GL call that caused the message and on the
    // same thread, so log lines appear in call order.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
}

void LogContextFlags()
{
    // The zero matters: a context that does not know this query leaves the variable untouched, and
    // the flags are then logged as default.
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (flags == 0) {
        QEN::LogDebug("OpenGL Context Flags: default");
        return;
    }
    // One name is added per set bit: flags with the forward-compatible and debug bits set are
    // logged as forward and debug, joined by a comma.
    QEN::StringArray names;
    if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)
        names.push_back("forward");
    if (flags & GL_CONTEXT_FLAG_DEBUG_BIT)
        names.push_back("debug");
    if (flags & GL_CONTEXT_FLAG_ROBUST_ACCESS_BIT)
        names.push_back("robust");
    if (flags & GL_CONTEXT_FLAG_NO_ERROR_BIT_KHR)
        names.push_back("noerror");
    QEN::LogDebug("OpenGL Context Flags: " + Root::Text::Func_Join(names, ","));
}

// A 2 by 2 opaque white texture that untextured drawing samples.
void MakeEmptyTexture(Renderer& renderer)
{
    // GL never hands out texture name 0, so 0 means not made yet; later render windows find the
    // name on the renderer and reuse it.
    if (renderer.EmptyTexture != 0)
        return;
    uint32_t name = 0;
    Func_GenTextures(1, &name);
    renderer.EmptyTexture = int32_t(name);
    Func_BindTexture(int32_t(Enum_Target::E_TEXTURE_2D), int32_t(name));
    Func_TexParameteri(int32_t(Enum_Target::E_TEXTURE_2D), int32_t(Enum_TexParameter::E_TEXTURE_MAG_FILTER),
        int32_t(Enum_TexParameterFilter::E_NEAREST));
    // GL's default minifying filter reads mipmaps. This texture has level 0 only and would be
    // incomplete, and so not sampled as white, without this setting.
    Func_TexParameteri(int32_t(Enum_Target::E_TEXTURE_2D), int32_t(Enum_TexParameter::E_TEXTURE_MIN_FILTER),
        int32_t(Enum_TexParameterFilter::E_NEAREST));
    // 2 by 2 pixels of 4 bytes make 16 bytes. Each row is 8 bytes long, which fits GL's default
    // unpack alignment of 4 without padding.
    const uint8_t white[16] = { 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 };
    Func_TexImage2D(int32_t(Enum_Target::E_TEXTURE_2D), 0, int32_t(Enum_Format::E_RGBA), 2, 2, 0,
        int32_t(Enum_Format::E_RGBA), int32_t(Enum_Type::E_UNSIGNED_BYTE), white);
}

} // namespace

// Notifications return before any text is built. A severity outside the listed ones is still
// logged, as Unknown, and a null message becomes an empty text.
void LogOpenGLDebugMessage(uint32_t severity, const char* message)
{
    const char* name = "Unknown";
    switch (severity) {
    case GL_DEBUG_SEVERITY_NOTIFICATION:
        return;
    case GL_DEBUG_SEVERITY_HIGH:
        name = "High";
        break;
    case GL_DEBUG_SEVERITY_MEDIUM:
        name = "Medium";
        break;
    case GL_DEBUG_SEVERITY_LOW:
        name = "Low";
        break;
    default:
        break;
    }
    QEN::LogDebug(String("OpenGL (") + name + ") " + (message ? message : ""));
}

bool RenderContext::DebugContextFlag()
{
    return FixedDebugFlags().context;
}

bool RenderContext::DebugLoggingFlag()
{
    return FixedDebugFlags().logging;
}

QEN::StrongPtr<RenderContext> RenderContext::Func__New()
{
    // Creation has two phases: the object is first held by a strong pointer, then Constructor and
    // PostInit run on it in that order.
    QEN::StrongPtr<RenderContext> object = QEN::NewPtr<RenderContext>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RenderContext::Func_Create()
{
    QEN::StrongPtr<GUI::Control> parent = Parent.lock();
    if (!parent)
        QEN::FailAssertion("canvas");
    auto* canvas = dynamic_cast<GUI::Canvas*>(parent.Ptr());
    if (!canvas) {
        QEN::LogError("Failed to create OpenGL context.");
        return;
    }
    QEN::LogDebug(WindowLine("Creating render window: ", *canvas));

    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Root::Config> config
        = QEN::CheckPointer(project)->Func_GetPluginConfig(Root::NodeOf(Config::sType), true);
    auto* openGLConfig = QEN::CheckPointer(QEN::StaticCast<Config>(config));
    // This strong handle keeps the renderer alive to the end of the function; the raw pointer
    // below relies on it.
    QEN::StrongPtr<GUI::Renderer> active = GUI::ActiveRenderer;
    // The renderer is made by the OpenGL plug-in's start, which a project that does not list the plug-in never runs.
    auto* renderer = dynamic_cast<Renderer*>(active.Ptr());
    if (!renderer) {
        QEN::LogError("The canvas " + canvas->Name
            + " draws nothing: the OpenGL plug-in is not among the plug-ins of project.xml.");
        return;
    }

    const DebugFlags& flags = FixedDebugFlags();
    if (flags.context)
        QEN::LogVerbose("OpenGL debug context enabled.");

    QEN::StrongPtr<RendererWindow> window = RendererWindow::Func__New();
    // Func_Destroy compares this link with its own parent to find the window again, so it is set
    // before the window is listed.
    window->Canvas = QEN::StaticCast<GUI::Canvas>(parent);

    // The canvas's own X window; until it has one (not shown yet, or no display back-end) the context draws on an
    // off-screen surface, and moves onto the window once it is there.
    void* display = nullptr;
    // 0 stands for no native window yet, here and in Func_Destroy.
    unsigned long xWindow = 0;
    auto* widget = dynamic_cast<Toolkit::gui_canvas*>(canvas->Get_Handle());
    if (widget) {
        widget->use_gl();
        widget->get_system_window(&display, &xWindow);
        // Without a window the display may still be null; the widget's own display then lets the
        // context be opened there.
        if (!display)
            display = widget->get_system_display();
    }
    int32_t result = 0;
    // The setting is read as bits: 3 turns on both VR arguments below, 2 only the first, 1 only
    // the second, and 0 neither.
    const auto support = uint32_t(openGLConfig->VRSupport);
    window->WindowContext = new GLWindowContext(display, xWindow, canvas->VREnabled, &result, (support & 2) != 0,
        (support & 1) != 0, flags.context, 1, Root::SystemInfo::Get_AppName());
    if (xWindow == 0) {
        // The query is stored in the window context and may be called after the canvas is gone. A
        // strong handle captured here would keep the canvas alive instead.
        QEN::WeakPtr<GUI::Control> weakCanvas = parent;
        window->WindowContext->SetWindowQuery([weakCanvas](void** queryDisplay, unsigned long* queryWindow) {
            QEN::StrongPtr<GUI::Control> owner = weakCanvas.lock();
            auto* native = owner ? dynamic_cast<Toolkit::gui_canvas*>(owner->Get_Handle()) : nullptr;
            // False means no window to move to: the canvas or its widget is gone, the widget does
            // not use GL, or it has no native window yet.
            return native && native->use_gl() && native->get_system_window(queryDisplay, queryWindow);
        });
    }
    // A failed context returns before the window is listed, so the renderer never sees a half-made
    // one.
    if (result != 0) {
        QEN::LogError("Failed to create OpenGL context.");
        return;
    }

    renderer->RendererWindows.push_back(window);
    // The GL calls from here on act on the current context, so this must come before them.
    renderer->Set_CurrentRenderWindow(window);
    BindSharedVertexArray();
    InstallDebugOutput(flags.logging);
    QEN::LogDebug(String("OpenGL Device: ") + GLText(GL_VENDOR) + " - " + GLText(GL_RENDERER));
    QEN::LogDebug(String("OpenGL Version: ") + GLText(GL_VERSION) + " - " + GLText(GL_SHADING_LANGUAGE_VERSION));
    LogContextFlags();
    MakeEmptyTexture(*renderer);
    // The effect library's renderer, made once for the shared context; the library without effects makes none.
    ParticleEffects::Library& effects = ParticleEffects::Current();
    if (!effects.GetRenderer())
        effects.CreateRenderer();
}

void RenderContext::Func_Destroy()
{
    QEN::StrongPtr<GUI::Control> parent = Parent.lock();
    auto* canvas = dynamic_cast<GUI::Canvas*>(parent.Ptr());
    if (canvas)
        QEN::LogDebug(WindowLine("Destroying render window: ", *canvas));
    else
        QEN::LogWarning("Destroying render window abruptly.");
    QEN::StrongPtr<GUI::Renderer> active = GUI::ActiveRenderer;
    auto* renderer = dynamic_cast<Renderer*>(active.Ptr());
    if (!renderer)
        return;

    unsigned long parentWindow = 0;
    if (canvas) {
        // The display is not needed here, only the window handle for the comparison below.
        if (auto* widget = dynamic_cast<Toolkit::gui_canvas*>(canvas->Get_Handle()))
            widget->get_system_window(nullptr, &parentWindow);
    }
    QEN::StrongPtr<RendererWindow> match;
    for (size_t i = 0; i < renderer->RendererWindows.size() && !match; ++i) {
        QEN::StrongPtr<RendererWindow> window = renderer->RendererWindows[i];
        if (!window)
            continue;
        // When the parent is gone too, both sides are null, and the first listed window without a
        // canvas is the match.
        QEN::StrongPtr<QEN::Abstract> windowCanvas = window->Canvas.lock();
        // A window without a GL context, or whose canvas is gone, is matched by its canvas alone.
        const bool sameCanvas = windowCanvas.Ptr() == static_cast<QEN::Abstract*>(parent.Ptr());
        // The test against 0 keeps two canvases without native windows from matching each other by
        // their equal handles of 0.
        const bool sameWindow
            = parentWindow != 0 && window->WindowContext && window->WindowContext->getWindowHandle() == parentWindow;
        if (sameCanvas || sameWindow)
            match = window;
    }
    // This is also reached when Func_Create gave up before listing its window.
    if (!match) {
        QEN::LogWarning("Could not remove renderer window.");
        return;
    }
    // Only the window being drawn into is refused; another one may be destroyed while a frame is
    // under way.
    if (renderer->CurrentRendering && renderer->CurrentRenderWindow.lock().Ptr() == match.Ptr()) {
        QEN::FatalStop("Render context being destroyed while rendering.");
    }
    // A match found by handle alone could belong to a different canvas, which is stopped here.
    if (match->Canvas.lock().Ptr() != static_cast<QEN::Abstract*>(parent.Ptr()))
        QEN::FailAssertion("rw->Get_Canvas() == m_Parent");
    // The window-handle check holds only where both sides have a native window.
    if (parentWindow != 0 && match->WindowContext && match->WindowContext->getWindowHandle() != 0
        && match->WindowContext->getWindowHandle() != parentWindow)
        QEN::FailAssertion("oglContext->getWindowHandle() == m_Parent->Get_Handle()->get_native_widget()");

    // The handle is weak so that remembering the window does not keep it alive, and it is taken
    // before the next line changes the current window.
    QEN::WeakPtr<RendererWindow> previous = renderer->CurrentRenderWindow;
    renderer->Set_CurrentRenderWindow(match);
    for (size_t i = 0; i < renderer->RendererWindows.size(); ++i) {
        if (renderer->RendererWindows[i].Ptr() == match.Ptr()) {
            renderer->RendererWindows.erase(renderer->RendererWindows.begin() + ptrdiff_t(i));
            break;
        }
    }
    // The window being destroyed must not be made current again below, even if something else
    // still holds it.
    if (previous.lock().Ptr() == match.Ptr())
        previous = QEN::WeakPtr<RendererWindow>();
    // Our reference has to go before the check below, or the current window would still look alive
    // and the state would not be reset.
    match = nullptr;
    // With A current, destroying B makes B current, removes it and returns to A. Destroying A
    // itself leaves nothing to return to, so the renderer's handle is emptied once A is really
    // gone.
    if (QEN::StrongPtr<RendererWindow> back = previous.lock())
        renderer->Set_CurrentRenderWindow(back);
    else if (renderer->CurrentRenderWindow.lock().Ptr() == nullptr) {
        renderer->CurrentRenderWindow = QEN::WeakPtr<RendererWindow>();
        RendererStateChanged();
    }
}

void RenderContext::Func_Clear(const Root::Color& color)
{
    // Channels from 0 to 255 become 0 to 1, so 51 gives 0.2 and 255 gives 1.
    OpenGL::Func_ClearColor(float(color.Red) / 255.0f, float(color.Green) / 255.0f, float(color.Blue) / 255.0f,
        float(color.Alpha) / 255.0f);
    OpenGL::Func_ClearDepth(1.0f);
    // Clearing uses the values stored by the two calls above. The namespace is spelled out because
    // the plain name would find this member function.
    OpenGL::Func_Clear(3);
}

void RenderContext::Func_Blit(const Root::Rect&, const Root::Rect&)
{
    QEN::LogError("OpenGL contexts do not support blitting.");
}

QEN::StrongPtr<Root::Image> RenderContext::Get_Image()
{
    QEN::StrongPtr<GUI::Renderer> active = GUI::ActiveRenderer;
    auto* renderer = QEN::CheckPointer(QEN::StaticCast<Renderer>(active));
    const auto width = QEN::SaturatingCast<int32_t>(renderer->CurrentCanvasSize.X);
    const auto height = QEN::SaturatingCast<int32_t>(renderer->CurrentCanvasSize.Y);
    QEN::StrongPtr<Root::Image> image = GUI::Func_CreateImage(width, height, Root::Color(255, 255, 255, 255), true);
    // An empty canvas or no current context gives back the image as created, without pixels read;
    // a failed creation gives back null.
    if (!image || width <= 0 || height <= 0 || !Platform::GLIsCurrent())
        return image;
    auto* format = dynamic_cast<GUI::RFImage*>(image->Get_RFImage().lock().Ptr());
    if (!format || !format->RasterImage)
        return image;
    Toolkit::gui_image& raster = *format->RasterImage;
    raster.convert(Toolkit::GUI_IMAGE_BGRA32);
    const Toolkit::gui_size size = raster.get_size();
    // The read below writes width × height × 4 bytes straight into the raster, 1,228,800 for 640
    // by 480. A conversion that did not take, or another size, could make it overrun the memory.
    if (raster.get_format() != Toolkit::GUI_IMAGE_BGRA32 || size.width != width || size.height != height
        || !raster.get_data())
        return image;
    // Quads still waiting in the batch have not reached the framebuffer and would be missing from
    // the picture.
    FlushImageBatch();
    // Rows of 4-byte pixels always divide by 4, so none is padded. An alignment of 8 left by other
    // code would stretch a 3-pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The rows stay in GL's order: the image's first row is the bottom row of the framebuffer.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, raster.get_data());
    return image;
}

void RenderContext::UpdateView()
{
    QEN::StrongPtr<GUI::Renderer> active = GUI::ActiveRenderer;
    // Without the OpenGL plug-in there is no renderer, and nothing is drawn (its canvas said so when it was made).
    auto* renderer = dynamic_cast<Renderer*>(active.Ptr());
    if (!renderer)
        return;
    // The matrix is rebuilt as scaling × rotation × translation from the stored values, so setting
    // the same translation twice does not move the view twice.
    renderer->Set_MatrixView(
        Root::Matrix4x4::Multiply(Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateScaling(Scaling),
                                      Root::Matrix4x4::CreateRotationQuaternion(Rotation)),
            Root::Matrix4x4::CreateTranslation(Translation)));
}

void RenderContext::Set_Translation(const Root::Vector3& value)
{
    // The base class stores the value first because UpdateView reads it back from there; the other
    // two setters keep the same order.
    GUI::RenderContext::Set_Translation(value);
    UpdateView();
}

void RenderContext::Set_Scaling(const Root::Vector3& value)
{
    GUI::RenderContext::Set_Scaling(value);
    UpdateView();
}

void RenderContext::Set_Rotation(const Root::Vector4& value)
{
    GUI::RenderContext::Set_Rotation(value);
    UpdateView();
}

void RenderContext::Serialize(QEN::Serial* serial)
{
    // This class adds no fields of its own, so the base class data is all there is to serialize.
    GUI::RenderContext::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> RenderContext::AbstractClone() const
{
    return CloneAs(*this);
}

void RenderContext::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const RenderContext*>(QEN::CheckPointer(other));
    // An object of another type casts to null and leaves this one unchanged, as does overwriting
    // with itself.
    if (source && source != this)
        *this = *source;
}

} // namespace OpenGL
