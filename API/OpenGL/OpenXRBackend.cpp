// OpenXRBackend: instance, system, session and swapchains over the OpenXR loader, the frame loop, the session's
// states and the named reference spaces. The session renders into the shared context through the binding of its kind.
#include "API/OpenGL/OpenXRBackend.h"

#include "API/OpenGL/OpenXRBackendInternal.h"
#include "Base/Log.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/GLContext.h"
#include "Toolkit/App.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace OpenGL {

namespace {

// These names are compared byte for byte with the runtime's extension list and passed to
// xrCreateInstance, so they must keep their exact registered spelling.
constexpr const char* kXRHandTrackingExtension = "XR_EXT_hand_tracking";
constexpr const char* kXROpenGLExtension = "XR_KHR_opengl_enable";
constexpr const char* kXREGLExtension = "XR_MNDX_egl_enable";
constexpr const char* kXRUnknownSpaceText = "Unknown reference space type";
constexpr const char* kXRGLXRefusedText
    = "VR is off: the OpenXR runtime does not render into an OpenGL context made through GLX.";
constexpr const char* kXREGLRefusedText
    = "VR is off: the OpenXR runtime does not render into an OpenGL context made through EGL.";
// Half the angle by which the rotated stage spaces turn about +y.
constexpr float kXRStageHalfAngle = 0.5233333706855774f;

// A zeroed pose holds a quaternion of length zero, which is no rotation at all and which a runtime
// rejects. Setting w to 1 gives "no turn", and the position stays at the origin.
XrPosef XRIdentityPose()
{
    XrPosef pose {};
    pose.orientation.w = 1.0f;
    return pose;
}

// Maps 0 to LOCAL and 1 to STAGE; any other value throws. Initialize does not catch the exception,
// so a wrong origin reaches its caller as an exception and not as a VRResult.
XrReferenceSpaceType XRSpaceTypeForOrigin(int32_t trackingOrigin)
{
    if (trackingOrigin == 0)
        return XR_REFERENCE_SPACE_TYPE_LOCAL;
    if (trackingOrigin == 1)
        return XR_REFERENCE_SPACE_TYPE_STAGE;
    throw std::invalid_argument(kXRUnknownSpaceText);
}

} // namespace

// The work sits in the initializer of a function-local static, so it runs once per process and
// later calls only read the answer. A failure sticks as well: a loader installed afterwards is not
// noticed until the program starts again.
bool LoadOpenXRLoader()
{
    static const bool s_loaded = [] {
        void* library = Platform::OpenLibrary("libopenxr_loader.so.1");
        if (!library)
            return false;
        bool complete = true;
        // All or none: a partial loader would answer some calls and refuse others.
        struct Found {
// One function list drives three expansions: a field to hold each pointer, the symbol lookup, and
// the final assignment. A function added to the list therefore takes part in all three steps.
#define QEN_OPENXR_FIELD(name) PFN_##name name = nullptr;
            QEN_OPENXR_LOADER_FUNCTIONS(QEN_OPENXR_FIELD)
#undef QEN_OPENXR_FIELD
        } found;
#define QEN_OPENXR_RESOLVE(name)                                                                                       \
    found.name = reinterpret_cast<PFN_##name>(Platform::LibrarySymbol(library, #name));                                \
    complete = complete && found.name;
        QEN_OPENXR_LOADER_FUNCTIONS(QEN_OPENXR_RESOLVE)
#undef QEN_OPENXR_RESOLVE
        if (!complete)
            return false;
// Runs only when each lookup has succeeded, so a failed load leaves the namespace-level function
// pointers untouched.
#define QEN_OPENXR_INSTALL(name) OpenGL::name = found.name;
        QEN_OPENXR_LOADER_FUNCTIONS(QEN_OPENXR_INSTALL)
#undef QEN_OPENXR_INSTALL
        return true;
    }();
    return s_loaded;
}

std::unique_ptr<VRBackend> CreateOpenXRBackend()
{
    return std::make_unique<OpenXRBackend>();
}

// Yields a name that fits the fixed field of XrApplicationInfo: never empty, at most kXRNameBytes
// bytes long. Fitting a name that already fits returns it unchanged, which lets Restart pass the
// stored name through here again.
String FitOpenXRApplicationName(const String& name)
{
    // OpenXR refuses an instance whose application name is empty, so a single blank stands in.
    if (name.empty())
        return " ";
    if (name.size() <= kXRNameBytes)
        return name;
    // name[length] is the first byte to be dropped, and it exists because the name is longer than
    // the limit. If a two-byte character starts at kXRNameBytes - 1, its second byte sits at the
    // limit, so length falls by one and the whole character goes.
    size_t length = kXRNameBytes;
    // Back off over continuation bytes so that no character is cut in half.
    while (length > 0 && (uint8_t(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

OpenXRBackend::~OpenXRBackend()
{
    // Passes true so that the instance goes as well; Restart keeps it.
    Shutdown(true);
}

// ---- Bringing the runtime up ----

VRResult OpenXRBackend::Initialize(int32_t trackingOrigin, const String& applicationName)
{
    // Stays true until the very last step has succeeded, so each early return below leaves the
    // restart request standing.
    m_needsRestart = true;
    // The fitted copy is taken before the member is written, because Restart passes
    // m_applicationName itself as the argument. Name and origin are stored for that later call.
    const String name = FitOpenXRApplicationName(applicationName);
    m_applicationName = name;
    m_trackingOrigin = trackingOrigin;
    // After Shutdown(false) the instance still exists, so a restart skips this step and goes
    // straight to the system lookup.
    if (m_instance == XR_NULL_HANDLE) {
        m_lastResult = CreateInstance(name);
        if (XR_FAILED(m_lastResult))
            return VRResult::Of(m_lastResult);
    }

    // This value remains if no lookup runs. Shutdown resets the system id, so the lookup takes
    // place on a first start and on each restart.
    XrResult result = XrResult(kVRNotSetUp);
    if (m_instance != XR_NULL_HANDLE && m_systemId == XR_NULL_SYSTEM_ID) {
        m_formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
        m_viewConfiguration = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        m_blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
        auto info = XRStruct<XrSystemGetInfo>(XR_TYPE_SYSTEM_GET_INFO);
        info.formFactor = m_formFactor;
        result = xrGetSystem(m_instance, &info, &m_systemId);
    }
    m_lastResult = result;
    if (XR_FAILED(result))
        return VRResult::Of(result);

    // An extension function is not exported by the loader and has to be fetched through the
    // instance. OpenXR demands this requirements call before xrCreateSession, which otherwise
    // fails, even though only the result code is used here.
    PFN_xrGetOpenGLGraphicsRequirementsKHR requirementsCall = nullptr;
    result = xrGetInstanceProcAddr(
        m_instance, "xrGetOpenGLGraphicsRequirementsKHR", reinterpret_cast<PFN_xrVoidFunction*>(&requirementsCall));
    if (XR_SUCCEEDED(result) && requirementsCall) {
        auto requirements = XRStruct<XrGraphicsRequirementsOpenGLKHR>(XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR);
        // The lookup may succeed and still leave a null pointer; the branch below turns that into
        // an "unsupported" error.
        result = requirementsCall(m_instance, m_systemId, &requirements);
    } else if (XR_SUCCEEDED(result)) {
        result = XR_ERROR_FUNCTION_UNSUPPORTED;
    }
    // OpenXR also has positive codes that count as success; they are folded into plain XR_SUCCESS
    // here.
    m_lastResult = XR_SUCCEEDED(result) ? XR_SUCCESS : result;
    if (XR_FAILED(m_lastResult))
        return VRResult::Of(m_lastResult);

    // One framebuffer serves all eyes, since BeginEye swaps its attachments. The call needs the
    // shared GL context to be current on this thread.
    glGenFramebuffers(1, &m_framebuffer);

    // Each step runs only if the one before it succeeded, and result carries the first failure to
    // the end. The reference space cannot come earlier because it is created from the session.
    result = CreateSession();
    if (XR_SUCCEEDED(result))
        result = CreateActions();
    if (XR_SUCCEEDED(result)) {
        auto info = XRStruct<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
        info.referenceSpaceType = XRSpaceTypeForOrigin(trackingOrigin);
        info.poseInReferenceSpace = XRIdentityPose();
        // BeginFrame locates the eyes in this space and SubmitFrame names the same space for the
        // layer. The two must agree, or the images would be shown at the wrong place.
        result = xrCreateReferenceSpace(m_session, &info, &m_applicationSpace);
    }
    m_lastResult = result;
    if (XR_SUCCEEDED(result)) {
        m_lastResult = CreateSwapchains();
        if (XR_SUCCEEDED(m_lastResult))
            m_needsRestart = false;
    }
    return VRResult::Of(m_lastResult);
}

// The session renders into the shared context through the binding of its kind: the Xlib one of the OpenGL
// extension for a GLX context, the EGL one for an EGL context.
XrResult OpenXRBackend::CreateSession()
{
    // Both binding structs are members, so this pointer still holds after the branch that filled
    // one of them has been left. GLX needs a drawable besides display and context; EGL does
    // without.
    const void* binding = nullptr;
    if (m_binding.Binding == GLGraphicsBinding::Kind::EGL && m_binding.Display && m_binding.Context) {
        m_eglBinding = XRStruct<XrGraphicsBindingEGLMNDX>(XR_TYPE_GRAPHICS_BINDING_EGL_MNDX);
        m_eglBinding.getProcAddress = eglGetProcAddress;
        m_eglBinding.display = EGLDisplay(m_binding.Display);
        m_eglBinding.config = EGLConfig(m_binding.Config);
        m_eglBinding.context = EGLContext(m_binding.Context);
        binding = &m_eglBinding;
    } else if (m_binding.Binding == GLGraphicsBinding::Kind::GLX && m_binding.Display && m_binding.Context
        && m_binding.Drawable) {
        m_xlibBinding = XRStruct<XrGraphicsBindingOpenGLXlibKHR>(XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
        m_xlibBinding.xDisplay = static_cast<Display*>(m_binding.Display);
        m_xlibBinding.visualid = uint32_t(m_binding.VisualID);
        m_xlibBinding.glxFBConfig = GLXFBConfig(m_binding.Config);
        m_xlibBinding.glxDrawable = GLXDrawable(m_binding.Drawable);
        m_xlibBinding.glxContext = GLXContext(m_binding.Context);
        binding = &m_xlibBinding;
    } else {
        // No context, or one without the handles its binding needs.
        return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    }
    // A second session would overwrite the handle of the first, which could then no longer be
    // destroyed. Shutdown must come in between.
    if (m_instance == XR_NULL_HANDLE || m_session != XR_NULL_HANDLE)
        return XrResult(kVRNotSetUp);
    auto info = XRStruct<XrSessionCreateInfo>(XR_TYPE_SESSION_CREATE_INFO);
    info.next = binding;
    info.systemId = m_systemId;
    const XrResult result = xrCreateSession(m_instance, &info, &m_session);
    // Only the runtime's own answer leads to the warning. The same code returned above for missing
    // handles skips it, because there the runtime was never asked.
    if (result == XR_ERROR_GRAPHICS_DEVICE_INVALID)
        ReportBindingRefusal();
    return result;
}

// The runtime is there but cannot render into the context the first canvas made: no retry helps, so it is said once.
void OpenXRBackend::ReportBindingRefusal()
{
    // Shutdown does not reset this flag, so restarts on the same object stay quiet about a refusal
    // already logged.
    if (m_bindingRefusalReported)
        return;
    m_bindingRefusalReported = true;
    if (m_binding.Binding == GLGraphicsBinding::Kind::EGL)
        QEN::LogWarning(String(kXREGLRefusedText));
    else
        QEN::LogWarning(String(kXRGLXRefusedText));
}

// Loads the loader, asks which extensions the runtime offers and creates the instance with those
// the current context needs. Writes m_instance, and m_handTrackingSupported, which Shutdown later
// consults before it destroys hand trackers.
XrResult OpenXRBackend::CreateInstance(const String& name)
{
    if (m_instance != XR_NULL_HANDLE)
        return XrResult(kVRNotSetUp);
    m_handTrackingSupported = false;
    bool eglOffered = false;
    if (!LoadOpenXRLoader())
        return XR_ERROR_RUNTIME_UNAVAILABLE;
    // The usual two calls of OpenXR: the first, with capacity 0, yields the number, the second
    // fills the array. If either fails, both offers stay false and creation goes on, so
    // xrCreateInstance has the final say.
    uint32_t count = 0;
    if (XR_SUCCEEDED(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr))) {
        // Each element must carry its structure type before the runtime writes to it, hence the
        // prototype and not a plain resize.
        std::vector<XrExtensionProperties> extensions(
            count, XRStruct<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
        if (XR_SUCCEEDED(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data()))) {
            // The second call writes count again, so the loop is also bounded by the size actually
            // allocated.
            for (uint32_t index = 0; index < count && index < extensions.size(); ++index) {
                if (std::strcmp(extensions[index].extensionName, kXRHandTrackingExtension) == 0)
                    m_handTrackingSupported = true;
                if (std::strcmp(extensions[index].extensionName, kXREGLExtension) == 0)
                    eglOffered = true;
            }
        }
    }
    std::vector<const char*> enabled;
    // Asking for an extension the runtime lacks makes xrCreateInstance fail as a whole. Hand
    // tracking is optional and is therefore requested only when offered, while the rendering
    // extensions are requested in any case because no session works without them.
    if (m_handTrackingSupported)
        enabled.push_back(kXRHandTrackingExtension);
    enabled.push_back(kXROpenGLExtension);
    // The Xlib binding of a GLX context belongs to the OpenGL extension; an EGL context needs one of its own.
    const bool egl = m_binding.Binding == GLGraphicsBinding::Kind::EGL;
    if (egl)
        enabled.push_back(kXREGLExtension);

    auto info = XRStruct<XrInstanceCreateInfo>(XR_TYPE_INSTANCE_CREATE_INFO);
    std::memcpy(info.applicationInfo.applicationName, name.data(), std::min(name.size(), kXRNameBytes));
    info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 18);
    info.enabledExtensionCount = uint32_t(enabled.size());
    info.enabledExtensionNames = enabled.data();
    const XrResult result = xrCreateInstance(&info, &m_instance);
    // The error code does not say which extension was absent. The EGL warning is logged only if an
    // EGL extension was requested and had not been seen in the list.
    if (egl && result == XR_ERROR_EXTENSION_NOT_PRESENT && !eglOffered)
        ReportBindingRefusal();
    return result;
}

// Creates one swapchain per view, in view order, so that one index selects the same eye in
// m_configurationViews, m_views and m_swapchains. BeginFrame and BeginEye rely on this.
XrResult OpenXRBackend::CreateSwapchains()
{
    auto properties = XRStruct<XrSystemProperties>(XR_TYPE_SYSTEM_PROPERTIES);
    // The properties are not read; the call serves as a check that the system can still be
    // queried.
    XrResult result = xrGetSystemProperties(m_instance, m_systemId, &properties);
    if (XR_FAILED(result))
        return result;

    uint32_t viewCount = 0;
    result = xrEnumerateViewConfigurationViews(m_instance, m_systemId, m_viewConfiguration, 0, &viewCount, nullptr);
    m_configurationViews.assign(viewCount, XRStruct<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW));
    if (XR_FAILED(result))
        return result;
    result = xrEnumerateViewConfigurationViews(
        m_instance, m_systemId, m_viewConfiguration, viewCount, &viewCount, m_configurationViews.data());
    if (XR_FAILED(result))
        return result;
    // The second call may report fewer views than the first, so the list is cut to what was really
    // filled before anything is sized by it.
    m_configurationViews.resize(viewCount);
    m_views.assign(viewCount, XRStruct<XrView>(XR_TYPE_VIEW));
    if (viewCount == 0)
        return XR_SUCCESS;

    uint32_t formatCount = 0;
    xrEnumerateSwapchainFormats(m_session, 0, &formatCount, nullptr);
    std::vector<int64_t> formats(formatCount);
    uint32_t reported = 0;
    result = xrEnumerateSwapchainFormats(m_session, formatCount, &reported, formats.data());
    if (XR_FAILED(result))
        return result;
    // A list whose length changed between the two calls may be incomplete, so no format is chosen
    // from it.
    if (reported != formatCount)
        return kXRFormatCountChanged;

    // Runtimes list formats in order of preference, and the first acceptable one wins. With
    // GL_SRGB8_ALPHA8, GL_RGBA8, GL_RGBA16F on offer the first is passed over and GL_RGBA8 is
    // taken, although GL_RGBA16F would be accepted too.
    m_colorFormat = 0;
    for (int64_t format : formats) {
        if (format == GL_RGBA16F || format == GL_RGBA16 || format == GL_RGBA8 || format == GL_RGBA8_SNORM) {
            m_colorFormat = format;
            break;
        }
    }

    for (const XrViewConfigurationView& view : m_configurationViews) {
        auto info = XRStruct<XrSwapchainCreateInfo>(XR_TYPE_SWAPCHAIN_CREATE_INFO);
        // The images are attached to a framebuffer as colour target, and the sampled bit lets them
        // be read as textures as well.
        info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
        info.format = m_colorFormat;
        info.sampleCount = 1;
        info.width = view.recommendedImageRectWidth;
        info.height = view.recommendedImageRectHeight;
        info.faceCount = 1;
        info.arraySize = 1;
        info.mipCount = 1;
        Swapchain swapchain;
        result = xrCreateSwapchain(m_session, &info, &swapchain.Handle);
        if (XR_FAILED(result))
            return result;
        swapchain.Width = int32_t(info.width);
        swapchain.Height = int32_t(info.height);
        // Stored before its images are queried, so that Shutdown finds and destroys the handle
        // even when one of the next calls fails.
        m_swapchains.push_back(swapchain);

        uint32_t imageCount = 0;
        result = xrEnumerateSwapchainImages(swapchain.Handle, 0, &imageCount, nullptr);
        if (XR_FAILED(result))
            return result;
        std::vector<XrSwapchainImageBaseHeader*> images = CreateSwapchainImages(imageCount);
        // The runtime expects the address of a contiguous array of the OpenGL image type.
        // images[0] points at its first element, and the runtime fills all the elements through
        // it.
        result = xrEnumerateSwapchainImages(
            swapchain.Handle, imageCount, &imageCount, images.empty() ? nullptr : images[0]);
        if (XR_FAILED(result))
            return result;
        m_imagesBySwapchain[swapchain.Handle] = std::move(images);
    }
    return XR_SUCCESS;
}

// Returns base-type pointers into an array that m_imageArrays owns. The array lives on the heap
// behind a unique_ptr, so the pointers survive growth of m_imageArrays; the inner vector must
// never be resized after this.
std::vector<XrSwapchainImageBaseHeader*> OpenXRBackend::CreateSwapchainImages(uint32_t count)
{
    auto array = std::make_unique<std::vector<XrSwapchainImageOpenGLKHR>>(
        count, XRStruct<XrSwapchainImageOpenGLKHR>(XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR));
    std::vector<XrSwapchainImageBaseHeader*> pointers;
    for (XrSwapchainImageOpenGLKHR& image : *array)
        pointers.push_back(reinterpret_cast<XrSwapchainImageBaseHeader*>(&image));
    m_imageArrays.push_back(std::move(array));
    return pointers;
}

// ---- Frames ----

VRFrameResult OpenXRBackend::BeginFrame()
{
    VRFrameResult frame;
    // Frames are allowed only between a successful xrBeginSession and the STOPPING state, which is
    // the span m_sessionRunning marks.
    if (m_session == XR_NULL_HANDLE || !m_sessionRunning) {
        frame.Result = VRResult::Of(kVRNotSetUp);
        return frame;
    }
    auto waitInfo = XRStruct<XrFrameWaitInfo>(XR_TYPE_FRAME_WAIT_INFO);
    auto state = XRStruct<XrFrameState>(XR_TYPE_FRAME_STATE);
    // Blocks until the runtime wants the next frame, which paces the render loop, and predicts
    // when that frame will be seen.
    XrResult result = xrWaitFrame(m_session, &waitInfo, &state);
    frame.Result = VRResult::Of(result);
    if (XR_FAILED(result))
        return frame;
    auto beginInfo = XRStruct<XrFrameBeginInfo>(XR_TYPE_FRAME_BEGIN_INFO);
    // From here on the frame is open and has to be closed by SubmitFrame, also when ShouldRender
    // comes back false.
    result = xrBeginFrame(m_session, &beginInfo);
    frame.Result = VRResult::Of(result);
    if (XR_FAILED(result))
        return frame;

    // Drops the views of the previous frame, so that BeginEye refuses each eye until this frame
    // has located its own.
    m_projectionViews.clear();
    m_predictedDisplayTime = state.predictedDisplayTime;
    m_shouldRender = state.shouldRender == XR_TRUE;
    frame.ShouldRender = m_shouldRender;
    if (!m_shouldRender)
        return frame;

    auto locateInfo = XRStruct<XrViewLocateInfo>(XR_TYPE_VIEW_LOCATE_INFO);
    locateInfo.viewConfigurationType = m_viewConfiguration;
    // Poses are asked for the moment the frame is displayed, not for now; SubmitFrame passes the
    // same time back.
    locateInfo.displayTime = m_predictedDisplayTime;
    locateInfo.space = m_applicationSpace;
    auto viewState = XRStruct<XrViewState>(XR_TYPE_VIEW_STATE);
    uint32_t count = 0;
    result = xrLocateViews(m_session, &locateInfo, &viewState, uint32_t(m_views.size()), &count, m_views.data());
    frame.Result = VRResult::Of(result);
    if (XR_FAILED(result)) {
        // Without located views there is nothing to draw or to submit.
        m_shouldRender = false;
        frame.ShouldRender = false;
        return frame;
    }
    // Both bits are needed. If tracking yields an orientation but no position, the masked flags
    // differ from both and the frame is submitted without a layer.
    const XrViewStateFlags both = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    if ((viewState.viewStateFlags & both) == both) {
        // BeginEye uses the eye index in several of these lists, so a mismatch in length stops
        // drawing for this frame.
        if (count != m_views.size() || count != m_configurationViews.size() || count != m_swapchains.size())
            m_shouldRender = false;
        // These entries are blank until BeginEye fills them, so each eye has to pass through it
        // before SubmitFrame sends the list.
        m_projectionViews.assign(count, XrCompositionLayerProjectionView {});
    } else {
        m_shouldRender = false;
    }
    frame.ShouldRender = m_shouldRender;
    return frame;
}

// Acquires the eye's next image, records pose and field of view for SubmitFrame, and leaves the
// framebuffer bound with colour and depth attached, ready for drawing. The caller must check
// view.Result, since a failure returns before the rest of the view is filled.
void OpenXRBackend::BeginEye(int32_t eye, VREyeView& view)
{
    // The renderer asks only for the eyes of a frame it may draw; anything else has no swapchain to use.
    if (eye < 0 || size_t(eye) >= m_swapchains.size() || size_t(eye) >= m_projectionViews.size()
        || size_t(eye) >= m_views.size()) {
        // Cleared so that a following EndEye reports an error and does not release the image of an
        // earlier eye.
        m_acquiredSwapchain = XR_NULL_HANDLE;
        view.Result = VRResult::Of(kVRNotSetUp);
        return;
    }
    const Swapchain& swapchain = m_swapchains[size_t(eye)];
    m_acquiredSwapchain = swapchain.Handle;
    auto acquireInfo = XRStruct<XrSwapchainImageAcquireInfo>(XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO);
    uint32_t imageIndex = 0;
    XrResult result = xrAcquireSwapchainImage(m_acquiredSwapchain, &acquireInfo, &imageIndex);
    view.Result = VRResult::Of(result);
    if (XR_FAILED(result))
        return;
    auto waitInfo = XRStruct<XrSwapchainImageWaitInfo>(XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO);
    waitInfo.timeout = XR_INFINITE_DURATION;
    // Acquiring only names the image; the compositor may still be reading it. Drawing has to hold
    // off until this wait returns, and the infinite timeout means it does not give up early.
    result = xrWaitSwapchainImage(m_acquiredSwapchain, &waitInfo);
    view.Result = VRResult::Of(result);
    if (XR_FAILED(result))
        return;

    // The layer must state the pose and angles the image was really drawn with, because the
    // compositor corrects for head movement since then. The renderer gets its values from this
    // same entry below.
    XrCompositionLayerProjectionView& projection = m_projectionViews[size_t(eye)];
    projection = XRStruct<XrCompositionLayerProjectionView>(XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW);
    projection.pose = m_views[size_t(eye)].pose;
    projection.fov = m_views[size_t(eye)].fov;
    projection.subImage.swapchain = swapchain.Handle;
    projection.subImage.imageRect.offset = { 0, 0 };
    projection.subImage.imageRect.extent = { swapchain.Width, swapchain.Height };
    projection.subImage.imageArrayIndex = 0;

    const std::vector<XrSwapchainImageBaseHeader*>& images = m_imagesBySwapchain[swapchain.Handle];
    uint32_t colorTexture = 0;
    if (imageIndex < images.size())
        colorTexture = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images[imageIndex])->image;

    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const XrRect2Di& rect = projection.subImage.imageRect;
    view.Viewport[0] = rect.offset.x;
    view.Viewport[1] = rect.offset.y;
    view.Viewport[2] = rect.extent.width;
    view.Viewport[3] = rect.extent.height;
    glViewport(rect.offset.x, rect.offset.y, rect.extent.width, rect.extent.height);

    // On the first use of an image this creates a texture and changes the GL_TEXTURE_2D binding,
    // so callers cannot count on that binding surviving BeginEye.
    const uint32_t depthTexture = GetDepthTexture(colorTexture);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);

    // Angles are in radians, in the order left, right, up, down. They are signed, so in a usual
    // view left and down are negative.
    view.FieldOfView[0] = projection.fov.angleLeft;
    view.FieldOfView[1] = projection.fov.angleRight;
    view.FieldOfView[2] = projection.fov.angleUp;
    view.FieldOfView[3] = projection.fov.angleDown;
    view.Orientation[0] = projection.pose.orientation.x;
    view.Orientation[1] = projection.pose.orientation.y;
    view.Orientation[2] = projection.pose.orientation.z;
    view.Orientation[3] = projection.pose.orientation.w;
    view.Position[0] = projection.pose.position.x;
    view.Position[1] = projection.pose.position.y;
    view.Position[2] = projection.pose.position.z;
    view.ColorTexture = colorTexture;
}

// Keeps one depth texture for each colour image, made on first use and kept until Shutdown. Two
// eyes with three images each end up with six of them, after which the lookup always hits.
uint32_t OpenXRBackend::GetDepthTexture(uint32_t colorTexture)
{
    auto found = m_depthTextures.find(colorTexture);
    if (found != m_depthTextures.end())
        return found->second;
    // The size is read back from the colour texture, so depth matches it without the caller
    // passing dimensions.
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer allocates storage without contents, so depth has to be cleared before it is
    // tested against.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    m_depthTextures[colorTexture] = depth;
    return depth;
}

// The eye number is ignored: what gets released is the swapchain of the latest BeginEye. Eyes must
// therefore be begun and ended one after the other, never nested.
VRResult OpenXRBackend::EndEye(int32_t)
{
    if (m_acquiredSwapchain == XR_NULL_HANDLE)
        return VRResult::Of(kVRNotSetUp);
    auto info = XRStruct<XrSwapchainImageReleaseInfo>(XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO);
    return VRResult::Of(xrReleaseSwapchainImage(m_acquiredSwapchain, &info));
}

// Closes the frame opened by BeginFrame, and must follow the EndEye calls because the runtime
// takes only released images.
VRResult OpenXRBackend::SubmitFrame()
{
    if (!m_sessionRunning)
        return { 0, false, {} };
    auto layer = XRStruct<XrCompositionLayerProjection>(XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    layer.space = m_applicationSpace;
    layer.viewCount = uint32_t(m_projectionViews.size());
    layer.views = m_projectionViews.data();
    // The array and the layer are locals; the runtime needs them only for the duration of
    // xrEndFrame.
    const XrCompositionLayerBaseHeader* layers[] = { reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer) };
    auto info = XRStruct<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    info.displayTime = m_predictedDisplayTime;
    info.environmentBlendMode = m_blendMode;
    // A frame without anything to show is still ended, with zero layers. Leaving it open would
    // break the wait, begin, end order the runtime expects.
    info.layerCount = m_shouldRender ? 1 : 0;
    info.layers = m_shouldRender ? layers : nullptr;
    return VRResult::Of(xrEndFrame(m_session, &info));
}

// ---- Events and session states ----

VRResult OpenXRBackend::PollEvents()
{
    // Handles at most one session state change per call and skips events of other kinds. With
    // READY and two further states queued, three calls are needed to take them in. Input is synced
    // only in a call that finds the queue empty while the session runs.
    while (true) {
        // xrPollEvent overwrites the type with that of the event delivered, so the buffer has to
        // be prepared anew on each round.
        m_eventBuffer = XRStruct<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
        const XrResult polled
            = m_instance == XR_NULL_HANDLE ? XR_EVENT_UNAVAILABLE : xrPollEvent(m_instance, &m_eventBuffer);
        if (polled != XR_SUCCESS) {
            if (m_sessionRunning)
                return VRResult::Of(SyncInput());
            return VRResult::Of(XR_SUCCESS);
        }
        if (m_eventBuffer.type == XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING) {
            m_needsRestart = true;
            return VRResult::Of(XR_SUCCESS);
        }
        if (m_eventBuffer.type != XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
            continue;
        // Event structures share their leading members with the buffer, so once the type is
        // checked the same bytes can be read as the specific event.
        const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(m_eventBuffer);
        m_lastSessionState = changed.state;
        // An event for another session, such as one destroyed by a restart, must not begin or end
        // the current one.
        if (changed.session != XR_NULL_HANDLE && changed.session != m_session)
            return VRResult::Of(kVRNotSetUp);
        XrResult result = XR_SUCCESS;
        switch (changed.state) {
        // READY is the runtime's permission to begin the session. Setting m_sessionRunning here is
        // what opens BeginFrame, SubmitFrame and the input sync.
        case XR_SESSION_STATE_READY:
            if (m_session == XR_NULL_HANDLE) {
                result = XrResult(kVRNotSetUp);
                break;
            } else {
                auto info = XRStruct<XrSessionBeginInfo>(XR_TYPE_SESSION_BEGIN_INFO);
                info.primaryViewConfigurationType = m_viewConfiguration;
                result = xrBeginSession(m_session, &info);
                if (XR_SUCCEEDED(result)) {
                    m_sessionRunning = true;
                    result = XR_SUCCESS;
                }
            }
            break;
        case XR_SESSION_STATE_STOPPING:
            if (m_session == XR_NULL_HANDLE) {
                result = XrResult(kVRNotSetUp);
                break;
            }
            // Cleared before xrEndSession, so that frames and input stop even if that call fails.
            m_sessionRunning = false;
            result = xrEndSession(m_session);
            if (XR_SUCCEEDED(result))
                result = XR_SUCCESS;
            break;
        case XR_SESSION_STATE_LOSS_PENDING:
            m_needsRestart = true;
            break;
        case XR_SESSION_STATE_EXITING:
            // EXITING means the session is to end for good, so a pending restart request is
            // withdrawn; loss of the session above asks for one.
            m_needsRestart = false;
            break;
        default:
            break;
        }
        return VRResult::Of(result);
    }
}

// ---- Restart and shutdown ----

VRResult OpenXRBackend::Restart()
{
    // Keeps the instance but rebuilds system, session, spaces and swapchains with the stored
    // origin and name.
    Shutdown(false);
    return Initialize(m_trackingOrigin, m_applicationName);
}

// Tears down in reverse order of dependence: swapchains, spaces and actions before the session,
// the session before the instance. Handles are nulled and lists emptied, so a second call, such as
// the destructor's, finds nothing left to destroy.
void OpenXRBackend::Shutdown(bool destroyInstance)
{
    // GL names can be deleted only while a context is current on this thread. Without one the
    // calls are skipped and the names are merely forgotten.
    const bool canCallGL = Platform::GLIsCurrent();
    for (const auto& [color, depth] : m_depthTextures) {
        if (canCallGL)
            glDeleteTextures(1, &depth);
    }
    m_depthTextures.clear();
    if (m_framebuffer != 0 && canCallGL)
        glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;

    for (const Swapchain& swapchain : m_swapchains)
        xrDestroySwapchain(swapchain.Handle);
    m_swapchains.clear();
    m_imagesBySwapchain.clear();
    m_views.clear();
    m_projectionViews.clear();
    m_configurationViews.clear();
    // Emptied after m_imagesBySwapchain, whose pointers lead into these arrays.
    m_imageArrays.clear();
    m_acquiredSwapchain = XR_NULL_HANDLE;

    if (m_actionSet != 0) {
        for (uint64_t& space : m_handSpaces) {
            if (space != 0)
                xrDestroySpace(XrSpace(space));
            space = 0;
        }
        xrDestroyActionSet(XrActionSet(m_actionSet));
    }
    // The trackers come from the hand tracking extension, so they are destroyed through a function
    // pointer that may be null.
    if (m_handTrackingSupported && m_destroyHandTracker) {
        for (XrHandTrackerEXT& tracker : m_handTrackers) {
            if (tracker != XR_NULL_HANDLE)
                m_destroyHandTracker(tracker);
            tracker = XR_NULL_HANDLE;
        }
    }
    m_actionSet = 0;
    for (XrSpace space : m_namedSpaces)
        xrDestroySpace(space);
    m_namedSpaces.clear();
    if (m_applicationSpace != XR_NULL_HANDLE)
        xrDestroySpace(m_applicationSpace);
    m_applicationSpace = XR_NULL_HANDLE;
    if (m_session != XR_NULL_HANDLE)
        xrDestroySession(m_session);
    m_session = XR_NULL_HANDLE;
    // A destroyed session no longer runs: the next one starts with its own READY state.
    m_sessionRunning = false;
    // With the id cleared, the next Initialize looks the system up again, which matters when the
    // instance is kept.
    m_systemId = XR_NULL_SYSTEM_ID;

    if (destroyInstance && m_instance != XR_NULL_HANDLE) {
        xrDestroyInstance(m_instance);
        m_instance = XR_NULL_HANDLE;
    }
}

// ---- Named reference spaces ----

XrReferenceSpaceCreateInfo OpenXRBackend::GetReferenceSpaceCreateInfo(const String& name)
{
    struct NamedSpace {
        const char* name;
        XrReferenceSpaceType type;
        float halfAngle;
        XrVector3f position;
    };
    // Positions are in metres, with +x to the right, +y up and -z ahead. ViewFront thus floats two
    // metres before the head. The two rotated spaces stand left and right and turn in opposite
    // directions, so that both face inwards.
    static const NamedSpace spaces[] = {
        { "View", XR_REFERENCE_SPACE_TYPE_VIEW, 0.0f, { 0, 0, 0 } },
        { "ViewFront", XR_REFERENCE_SPACE_TYPE_VIEW, 0.0f, { 0, 0, -2 } },
        { "Local", XR_REFERENCE_SPACE_TYPE_LOCAL, 0.0f, { 0, 0, 0 } },
        { "Stage", XR_REFERENCE_SPACE_TYPE_STAGE, 0.0f, { 0, 0, 0 } },
        { "StageLeft", XR_REFERENCE_SPACE_TYPE_STAGE, 0.0f, { -2, 0, -2 } },
        { "StageRight", XR_REFERENCE_SPACE_TYPE_STAGE, 0.0f, { 2, 0, -2 } },
        { "StageLeftRotated", XR_REFERENCE_SPACE_TYPE_STAGE, kXRStageHalfAngle, { -2, 0.5f, -2 } },
        { "StageRightRotated", XR_REFERENCE_SPACE_TYPE_STAGE, -kXRStageHalfAngle, { 2, 0.5f, -2 } },
    };
    for (const NamedSpace& space : spaces) {
        // The comparison ignores case, so "stageleft" finds "StageLeft".
        if (strcasecmp(name.c_str(), space.name) != 0)
            continue;
        auto info = XRStruct<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
        info.referenceSpaceType = space.type;
        // A turn about +y is the quaternion (0, sin h, 0, cos h) with h half the angle. For h =
        // 0.5233 this gives about (0, 0.4998, 0, 0.8662), a turn of nearly 60 degrees; h = 0 gives
        // the identity.
        info.poseInReferenceSpace.orientation = { 0.0f, std::sin(space.halfAngle), 0.0f, std::cos(space.halfAngle) };
        info.poseInReferenceSpace.position = space.position;
        return info;
    }
    throw std::invalid_argument(kXRUnknownSpaceText);
}

XrResult OpenXRBackend::CreateNamedReferenceSpaces()
{
    if (m_session == XR_NULL_HANDLE)
        return XrResult(kVRNotSetUp);
    // Each name must appear in the table of GetReferenceSpaceCreateInfo, which throws for an
    // unknown one.
    static const char* const names[]
        = { "ViewFront", "Local", "Stage", "StageLeft", "StageRight", "StageLeftRotated", "StageRightRotated" };
    for (const char* name : names) {
        XrReferenceSpaceCreateInfo info = GetReferenceSpaceCreateInfo(name);
        XrSpace space = XR_NULL_HANDLE;
        const XrResult result = xrCreateReferenceSpace(m_session, &info, &space);
        // A runtime may lack a space, for instance the stage, so a failure is reported and the
        // rest still get created. Positions in m_namedSpaces therefore need not match the order of
        // names, and the method returns success even if some are absent.
        if (XR_FAILED(result)) {
            Toolkit::gui_app::report_errorf("Failed to create reference space %s with error %d", name, int(result));
            continue;
        }
        m_namedSpaces.push_back(space);
    }
    return XR_SUCCESS;
}

} // namespace OpenGL
