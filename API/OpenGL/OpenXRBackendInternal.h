// OpenXRBackend's declaration, shared by its session and frame half and its input half.
#pragma once

#include "API/OpenGL/VRBackend.h"

// No X11 header: its macros (Success, None, Bool) would clash with the code built beside this. The Xlib binding's
// types are declared here as Xlib and GLX declare them.
#define EGL_NO_X11
#include <epoxy/egl.h>
#include <epoxy/gl.h>
typedef struct _XDisplay Display;
typedef struct __GLXFBConfigRec* GLXFBConfig;
typedef struct __GLXcontextRec* GLXContext;
typedef unsigned long GLXDrawable;
#define XR_USE_PLATFORM_EGL
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
// The loader's functions are called through the pointers below, filled when the first instance is made.
#define XR_NO_PROTOTYPES
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <map>
#include <memory>
#include <vector>

namespace OpenGL {

// Every loader function the back-end calls.
#define QEN_OPENXR_LOADER_FUNCTIONS(X)                                                                                 \
    X(xrAcquireSwapchainImage)                                                                                         \
    X(xrAttachSessionActionSets)                                                                                       \
    X(xrBeginFrame)                                                                                                    \
    X(xrBeginSession)                                                                                                  \
    X(xrCreateAction)                                                                                                  \
    X(xrCreateActionSet)                                                                                               \
    X(xrCreateActionSpace)                                                                                             \
    X(xrCreateInstance)                                                                                                \
    X(xrCreateReferenceSpace)                                                                                          \
    X(xrCreateSession)                                                                                                 \
    X(xrCreateSwapchain)                                                                                               \
    X(xrDestroyActionSet)                                                                                              \
    X(xrDestroyInstance)                                                                                               \
    X(xrDestroySession)                                                                                                \
    X(xrDestroySpace)                                                                                                  \
    X(xrDestroySwapchain)                                                                                              \
    X(xrEndFrame)                                                                                                      \
    X(xrEndSession)                                                                                                    \
    X(xrEnumerateInstanceExtensionProperties)                                                                          \
    X(xrEnumerateSwapchainFormats)                                                                                     \
    X(xrEnumerateSwapchainImages)                                                                                      \
    X(xrEnumerateViewConfigurationViews)                                                                               \
    X(xrGetActionStateBoolean)                                                                                         \
    X(xrGetActionStateFloat)                                                                                           \
    X(xrGetActionStatePose)                                                                                            \
    X(xrGetInstanceProcAddr)                                                                                           \
    X(xrGetSystem)                                                                                                     \
    X(xrGetSystemProperties)                                                                                           \
    X(xrLocateSpace)                                                                                                   \
    X(xrLocateViews)                                                                                                   \
    X(xrPollEvent)                                                                                                     \
    X(xrReleaseSwapchainImage)                                                                                         \
    X(xrStringToPath)                                                                                                  \
    X(xrSuggestInteractionProfileBindings)                                                                             \
    X(xrSyncActions)                                                                                                   \
    X(xrWaitFrame)                                                                                                     \
    X(xrWaitSwapchainImage)

// What a loader function gives while the loader is not loaded: the runtime is missing.
template <typename Function> struct XRMissingLoader;
template <typename... Arguments> struct XRMissingLoader<XrResult(XRAPI_PTR*)(Arguments...)> {
    static XrResult XRAPI_CALL Call(Arguments...) { return XR_ERROR_RUNTIME_UNAVAILABLE; }
};

// The loader is loaded when the first instance is made, so that a program without virtual reality never maps it;
// calls name these pointers as they would the loader's own functions.
#define QEN_OPENXR_DECLARE(name) inline PFN_##name name = XRMissingLoader<PFN_##name>::Call;
QEN_OPENXR_LOADER_FUNCTIONS(QEN_OPENXR_DECLARE)
#undef QEN_OPENXR_DECLARE

// Loads the loader once and points the functions at it; false (the functions give the missing runtime) when it or
// one of its functions is missing.
bool LoadOpenXRLoader();

// The program's own code for a swapchain-format count that changed between the two enumerations.
constexpr XrResult kXRFormatCountChanged = XrResult(-1000108000);
constexpr size_t kXRNameBytes = XR_MAX_APPLICATION_NAME_SIZE - 1;

// A zeroed OpenXR structure of the given type.
template <typename T> T XRStruct(XrStructureType type)
{
    T value {};
    value.type = type;
    return value;
}

// Cuts a name to what the instance's fixed field holds with its terminator, at a UTF-8 character boundary; an empty
// name becomes one space.
String FitOpenXRApplicationName(const String& name);

class OpenXRBackend : public VRBackend {
public:
    OpenXRBackend() = default;
    ~OpenXRBackend() override;

    bool GetPose(int32_t hand, VRPose& pose) override;
    VRResult Initialize(int32_t trackingOrigin, const String& applicationName) override;
    void Shutdown(bool destroyInstance) override;
    VRResult Restart() override;
    VRFrameResult BeginFrame() override;
    void BeginEye(int32_t eye, VREyeView& view) override;
    VRResult EndEye(int32_t eye) override;
    VRResult SubmitFrame() override;
    VRResult PollEvents() override;
    bool NeedsRestart() override { return m_needsRestart; }
    uint32_t GetCurrentFramebuffer() override { return m_framebuffer; }
    VRResult GetStatus() override { return VRResult::Of(m_lastResult); }
    bool IsActive() override { return m_sessionRunning; }
    std::vector<VRPose> GetLeftHandJoints() override { return LocateJoints(m_handTrackers[0]); }
    std::vector<VRPose> GetRightHandJoints() override { return LocateJoints(m_handTrackers[1]); }

    // The named reference spaces; the frame path uses only the application space.
    static XrReferenceSpaceCreateInfo GetReferenceSpaceCreateInfo(const String& name);
    XrResult CreateNamedReferenceSpaces();

    XrInstance GetInstance() const { return m_instance; }
    XrSession GetSession() const { return m_session; }
    int64_t GetColorFormat() const { return m_colorFormat; }
    size_t GetNamedSpaceCount() const { return m_namedSpaces.size(); }

private:
    XrResult CreateInstance(const String& name);
    XrResult CreateSession();
    void ReportBindingRefusal();
    XrResult CreateSwapchains();
    std::vector<XrSwapchainImageBaseHeader*> CreateSwapchainImages(uint32_t count);
    uint32_t GetDepthTexture(uint32_t colorTexture);
    // The input side (OpenXRInput.cpp).
    XrResult CreateActions();
    XrResult SyncInput();
    std::vector<VRPose> LocateJoints(XrHandTrackerEXT tracker);

    struct Swapchain {
        XrSwapchain Handle = XR_NULL_HANDLE;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    XrInstance m_instance = XR_NULL_HANDLE;
    XrSession m_session = XR_NULL_HANDLE;
    XrSystemId m_systemId = XR_NULL_SYSTEM_ID;
    XrFormFactor m_formFactor = XrFormFactor(0);
    XrViewConfigurationType m_viewConfiguration = XrViewConfigurationType(0);
    XrEnvironmentBlendMode m_blendMode = XrEnvironmentBlendMode(0);
    std::vector<XrSpace> m_namedSpaces;
    XrSpace m_applicationSpace = XR_NULL_HANDLE;
    std::vector<XrViewConfigurationView> m_configurationViews;
    std::vector<Swapchain> m_swapchains;
    std::map<XrSwapchain, std::vector<XrSwapchainImageBaseHeader*>> m_imagesBySwapchain;
    std::vector<XrView> m_views;
    int64_t m_colorFormat = 0;
    std::vector<std::unique_ptr<std::vector<XrSwapchainImageOpenGLKHR>>> m_imageArrays;
    XrEventDataBuffer m_eventBuffer {};
    XrSessionState m_lastSessionState = XR_SESSION_STATE_UNKNOWN;
    bool m_sessionRunning = false;
    std::map<uint32_t, uint32_t> m_depthTextures;
    std::vector<XrCompositionLayerProjectionView> m_projectionViews;
    XrTime m_predictedDisplayTime = 0;
    XrSwapchain m_acquiredSwapchain = XR_NULL_HANDLE;
    bool m_shouldRender = false;
    uint32_t m_framebuffer = 0;
    XrResult m_lastResult = XR_SUCCESS;
    PFN_xrCreateHandTrackerEXT m_createHandTracker = nullptr;
    PFN_xrDestroyHandTrackerEXT m_destroyHandTracker = nullptr;
    PFN_xrLocateHandJointsEXT m_locateHandJoints = nullptr;
    XrHandTrackerEXT m_handTrackers[2] = { XR_NULL_HANDLE, XR_NULL_HANDLE };
    // The graphics binding the session is made with, of the shared context's kind; lives as long as the session.
    XrGraphicsBindingEGLMNDX m_eglBinding {};
    XrGraphicsBindingOpenGLXlibKHR m_xlibBinding {};
    // A runtime that refuses the shared context's binding is reported once.
    bool m_bindingRefusalReported = false;
};

} // namespace OpenGL
