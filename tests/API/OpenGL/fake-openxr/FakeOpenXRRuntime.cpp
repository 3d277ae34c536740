// A small OpenXR runtime for the tests: the system's loader loads it through a manifest named by XR_RUNTIME_JSON.
// It serves the calls the VR back-end makes, follows the test's script and records what it was asked. Swapchain
// images are GL textures of the context current at xrEnumerateSwapchainImages. With FAKE_XR_RECORD set it also
// writes its record to that file after each frame, for the end-to-end runs.
#include "FakeOpenXRControl.h"

#define EGL_NO_X11
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_PLATFORM_EGL
#define XR_USE_PLATFORM_XLIB
#include <openxr/openxr_platform.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Looks for the words anywhere in the variable. Unset, both bindings keep their default of true;
// set, each is accepted only if named, so "xlib" turns EGL off and an empty value refuses both.
FakeXR::Script ScriptFromEnvironment()
{
    FakeXR::Script script;
    if (const char* bindings = std::getenv("FAKE_XR_BINDINGS")) {
        const std::string text = bindings;
        script.AcceptEGL = text.find("egl") != std::string::npos;
        script.AcceptXlib = text.find("xlib") != std::string::npos;
    }
    return script;
}

// The environment is read when the library is loaded and again at each FakeXRReset; a change in
// between has no effect until the next reset.
FakeXR::Script g_script = ScriptFromEnvironment();
FakeXR::Record g_record;
// First in, first out: a poll takes one event off the front.
std::deque<XrEventDataBuffer> g_events;
// One counter serves all kinds of handles, so a session and a space, say, never share a value, and
// none is 0, the null handle.
uint64_t g_nextHandle = 0x1000;
uint64_t g_instance = 0;
// 0 while there is no session. There is room for one only: a second xrCreateSession replaces it.
uint64_t g_session = 0;
// The runtime's clock in nanoseconds. It moves only in FakeWaitFrame, so a run gives the same
// times however long it takes.
XrTime g_time = 1000;
// The two maps are each other's inverse and only grow, so a path keeps its value for the life of
// the process.
std::map<std::string, XrPath> g_paths;
std::map<XrPath, std::string> g_pathNames;
// Action handle to name; swapchain handle to its GL textures.
std::map<uint64_t, std::string> g_actions;
// Filled at the first image enumeration, not when the swapchain is created; the size is kept in
// the map below until then.
std::map<uint64_t, std::vector<GLuint>> g_swapchainImages;
std::map<uint64_t, std::pair<uint32_t, uint32_t>> g_swapchainSizes;

uint64_t NewHandle()
{
    return ++g_nextHandle;
}

// Writes the whole record anew each time, so the file is complete after any frame even if the
// program is ended from outside. Without a file name, or if the file can't be opened, it does
// nothing and the frame goes on.
void WriteRecordFile()
{
    const char* path = std::getenv("FAKE_XR_RECORD");
    if (!path || !*path)
        return;
    FILE* file = std::fopen(path, "w");
    if (!file)
        return;
    std::fprintf(file, "instances %d\nsessions %d\nbegun %d\n", g_record.InstancesCreated, g_record.SessionsCreated,
        g_record.SessionsBegun);
    if (g_record.SawEGLBinding)
        std::fprintf(file, "binding egl\n");
    // The suffix tells whether the context in the binding was the one current when the session was
    // made.
    if (g_record.SawXlibBinding)
        std::fprintf(file, "binding xlib%s\n", g_record.XlibContextCurrent ? " current" : "");
    for (const std::string& extension : g_record.EnabledExtensions)
        std::fprintf(file, "extension %s\n", extension.c_str());
    for (const auto& [layers, views] : g_record.EndedFrames)
        std::fprintf(file, "frame layers %u views %u\n", layers, views);
    std::fclose(file);
}

// OpenXR's way of returning arrays: the caller asks with capacity 0 for the count, then again with
// room for the items. The count is written in every case; with too little room, such as 1 for two
// views, the call fails and no item is touched.
template <typename T> XrResult TwoCall(uint32_t capacity, uint32_t* output, T* items, const std::vector<T>& values)
{
    *output = uint32_t(values.size());
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < values.size())
        return XR_ERROR_SIZE_INSUFFICIENT;
    // Whole elements are assigned, so for structures the type and next pointer the caller filled
    // in are replaced too.
    for (size_t index = 0; index < values.size(); ++index)
        items[index] = values[index];
    return XR_SUCCESS;
}

// Both the enumeration and xrCreateInstance ask here, so what can be enabled is exactly what was
// listed. The Xlib binding belongs to the OpenGL extension, which is always there; EGL needs an
// extension of its own.
std::vector<std::string> OfferedExtensions()
{
    std::vector<std::string> names;
    if (g_script.OfferHandTracking)
        names.push_back(XR_EXT_HAND_TRACKING_EXTENSION_NAME);
    names.push_back(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    if (g_script.OfferEGL)
        names.push_back(XR_MNDX_EGL_ENABLE_EXTENSION_NAME);
    return names;
}

void QueueState(XrSessionState state)
{
    // The buffer is the size OpenXR sets aside for any event, so the specific event is written
    // straight into it and polled out as a plain copy.
    XrEventDataBuffer buffer {};
    auto& event = reinterpret_cast<XrEventDataSessionStateChanged&>(buffer);
    event.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    event.state = state;
    // Filled with the session at the time it is polled.
    event.session = XR_NULL_HANDLE;
    event.time = g_time;
    g_events.push_back(buffer);
}

// ---- Instance ----

XrResult FakeEnumerateInstanceExtensionProperties(
    const char* layer, uint32_t capacity, uint32_t* output, XrExtensionProperties* properties)
{
    // A layer name asks for that layer's extensions, and this runtime has no layers.
    if (layer)
        return XR_ERROR_API_LAYER_NOT_PRESENT;
    std::vector<std::string> names = OfferedExtensions();
    *output = uint32_t(names.size());
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < names.size())
        return XR_ERROR_SIZE_INSUFFICIENT;
    for (size_t index = 0; index < names.size(); ++index) {
        // Only the name and version are written, so unlike with TwoCall the caller's type and next
        // pointer stay as they are.
        std::snprintf(properties[index].extensionName, XR_MAX_EXTENSION_NAME_SIZE, "%s", names[index].c_str());
        properties[index].extensionVersion = 1;
    }
    return XR_SUCCESS;
}

// Fails on the first extension that is not offered. In that case no instance is counted, but the
// names accepted before it remain in the record.
XrResult FakeCreateInstance(const XrInstanceCreateInfo* info, XrInstance* instance)
{
    const std::vector<std::string> offered = OfferedExtensions();
    // The list describes the latest attempt only, while the instance count adds up over all of
    // them.
    g_record.EnabledExtensions.clear();
    for (uint32_t index = 0; index < info->enabledExtensionCount; ++index) {
        const std::string name = info->enabledExtensionNames[index];
        bool found = false;
        for (const std::string& offer : offered)
            found = found || offer == name;
        if (!found)
            return XR_ERROR_EXTENSION_NOT_PRESENT;
        g_record.EnabledExtensions.push_back(name);
    }
    // The explicit length copies the whole field, including whatever follows the terminator, so a
    // test can check that the rest was filled cleanly.
    g_record.ApplicationNameField.assign(info->applicationInfo.applicationName, XR_MAX_APPLICATION_NAME_SIZE);
    ++g_record.InstancesCreated;
    g_instance = NewHandle();
    *instance = XrInstance(g_instance);
    return XR_SUCCESS;
}

XrResult FakeDestroyInstance(XrInstance)
{
    g_instance = 0;
    return XR_SUCCESS;
}

XrResult FakeGetInstanceProperties(XrInstance, XrInstanceProperties* properties)
{
    properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    std::snprintf(properties->runtimeName, XR_MAX_RUNTIME_NAME_SIZE, "Test runtime");
    return XR_SUCCESS;
}

// Gives the number instead of the constant's name: XR_SUCCESS comes out as "XR_RESULT_0".
XrResult FakeResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE])
{
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XR_RESULT_%d", int(value));
    return XR_SUCCESS;
}

XrResult FakeStructureTypeToString(XrInstance, XrStructureType value, char buffer[XR_MAX_STRUCTURE_NAME_SIZE])
{
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_TYPE_%d", int(value));
    return XR_SUCCESS;
}

XrResult FakeGetSystem(XrInstance, const XrSystemGetInfo* info, XrSystemId* system)
{
    // The headset is the only system, and its id is always 1.
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY)
        return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
    *system = 1;
    return XR_SUCCESS;
}

XrResult FakeGetSystemProperties(XrInstance, XrSystemId, XrSystemProperties* properties)
{
    properties->systemId = 1;
    std::snprintf(properties->systemName, XR_MAX_SYSTEM_NAME_SIZE, "Test headset");
    properties->graphicsProperties.maxSwapchainImageWidth = 4096;
    properties->graphicsProperties.maxSwapchainImageHeight = 4096;
    properties->graphicsProperties.maxLayerCount = 16;
    properties->trackingProperties.orientationTracking = XR_TRUE;
    properties->trackingProperties.positionTracking = XR_TRUE;
    return XR_SUCCESS;
}

// Returns two views whatever configuration is asked for.
XrResult FakeEnumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType, uint32_t capacity,
    uint32_t* output, XrViewConfigurationView* views)
{
    // In order: the recommended and largest width, the recommended and largest height, then the
    // recommended and largest sample count. The script sets the recommended sizes, 64 by 48 by
    // default, and the largest match the swapchain limits in FakeGetSystemProperties.
    XrViewConfigurationView view { XR_TYPE_VIEW_CONFIGURATION_VIEW, nullptr, g_script.ViewWidth, 4096,
        g_script.ViewHeight, 4096, 1, 1 };
    return TwoCall(capacity, output, views, std::vector<XrViewConfigurationView>(2, view));
}

XrResult FakeGetOpenGLGraphicsRequirements(XrInstance, XrSystemId, XrGraphicsRequirementsOpenGLKHR* requirements)
{
    requirements->minApiVersionSupported = XR_MAKE_VERSION(3, 1, 0);
    requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    return XR_SUCCESS;
}

// The same text gives the same path each time, so paths can be compared as numbers.
XrResult FakeStringToPath(XrInstance, const char* text, XrPath* path)
{
    auto found = g_paths.find(text);
    if (found == g_paths.end()) {
        // Values start at 1 because 0 is the null path. Taking them from the size works only
        // because entries are never removed; otherwise a value could be given out twice.
        const XrPath value = XrPath(g_paths.size() + 1);
        found = g_paths.emplace(text, value).first;
        g_pathNames[value] = text;
    }
    *path = found->second;
    return XR_SUCCESS;
}

XrResult FakePathToString(XrInstance, XrPath path, uint32_t capacity, uint32_t* output, char* buffer)
{
    // An unknown path yields an empty text and success. The count check keeps the lookup from
    // adding an entry for it.
    const std::string text = g_pathNames.count(path) ? g_pathNames[path] : std::string();
    *output = uint32_t(text.size() + 1);
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < text.size() + 1)
        return XR_ERROR_SIZE_INSUFFICIENT;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return XR_SUCCESS;
}

XrResult FakePollEvent(XrInstance, XrEventDataBuffer* buffer)
{
    // This is a success code, not an error; it tells the caller that the queue is empty and
    // polling can stop.
    if (g_events.empty())
        return XR_EVENT_UNAVAILABLE;
    *buffer = g_events.front();
    g_events.pop_front();
    // An event queued before the session existed still gets its handle here. Without a session the
    // field is the null handle.
    if (buffer->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
        reinterpret_cast<XrEventDataSessionStateChanged*>(buffer)->session = XrSession(g_session);
    return XR_SUCCESS;
}

// ---- Session ----

XrResult FakeCreateSession(XrInstance, const XrSessionCreateInfo* info, XrSession* session)
{
    // A binding seen in an earlier attempt must not count for this one.
    g_record.SawEGLBinding = false;
    g_record.SawXlibBinding = false;
    g_record.XlibContextCurrent = false;
    for (auto* next = static_cast<const XrBaseInStructure*>(info->next); next; next = next->next) {
        if (next->type == XR_TYPE_GRAPHICS_BINDING_EGL_MNDX) {
            const auto* binding = reinterpret_cast<const XrGraphicsBindingEGLMNDX*>(next);
            // An EGL binding counts only if it brings the function that loads GL entry points.
            g_record.SawEGLBinding = binding->getProcAddress != nullptr;
            g_record.EGLDisplay = binding->display;
            g_record.EGLContext = binding->context;
        } else if (next->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR) {
            const auto* binding = reinterpret_cast<const XrGraphicsBindingOpenGLXlibKHR*>(next);
            // What a runtime renders with: a display, a config with its visual, a context and a drawable.
            g_record.SawXlibBinding = binding->xDisplay && binding->glxFBConfig && binding->visualid != 0
                && binding->glxDrawable != 0 && binding->glxContext;
            g_record.XlibDisplay = binding->xDisplay;
            g_record.XlibContext = binding->glxContext;
            g_record.XlibDrawable = binding->glxDrawable;
            // Without the first test a null context would count as current whenever no GLX context
            // is.
            g_record.XlibContextCurrent = binding->glxContext && glXGetCurrentContext() == binding->glxContext;
        }
    }
    // A binding must be both present and allowed. With AcceptEGL off, a session with only an EGL
    // binding is refused, and a caller can try again with Xlib.
    const bool taken
        = (g_record.SawEGLBinding && g_script.AcceptEGL) || (g_record.SawXlibBinding && g_script.AcceptXlib);
    if (!taken)
        return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    ++g_record.SessionsCreated;
    g_session = NewHandle();
    g_record.LastSession = g_session;
    *session = XrSession(g_session);
    // The application learns of the new session's state through its next polls, not from this
    // call.
    if (g_script.ReadyOnCreate)
        QueueState(XR_SESSION_STATE_READY);
    return XR_SUCCESS;
}

// Events polled from now on carry a null session.
XrResult FakeDestroySession(XrSession)
{
    g_session = 0;
    return XR_SUCCESS;
}

// Only counts. No further state follows by itself: a test that needs the session visible or
// focused queues that with FakeXRQueueState.
XrResult FakeBeginSession(XrSession, const XrSessionBeginInfo*)
{
    ++g_record.SessionsBegun;
    return XR_SUCCESS;
}

XrResult FakeEndSession(XrSession)
{
    ++g_record.SessionsEnded;
    return XR_SUCCESS;
}

// Serves both kinds of space, whose create infos have different types, so the info is passed
// untyped and ignored. All spaces behave alike; FakeLocateSpace does not look at which one it is
// given.
XrResult FakeCreateSpace(XrSession, const void*, XrSpace* space)
{
    *space = XrSpace(NewHandle());
    return XR_SUCCESS;
}

// The wrappers exist to give each entry in the table the parameter types its API function has.
XrResult FakeCreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info, XrSpace* space)
{
    return FakeCreateSpace(session, info, space);
}

XrResult FakeCreateActionSpace(XrSession session, const XrActionSpaceCreateInfo* info, XrSpace* space)
{
    return FakeCreateSpace(session, info, space);
}

XrResult FakeDestroySpace(XrSpace)
{
    return XR_SUCCESS;
}

XrResult FakeEnumerateReferenceSpaces(XrSession, uint32_t capacity, uint32_t* output, XrReferenceSpaceType* spaces)
{
    return TwoCall(capacity, output, spaces,
        std::vector<XrReferenceSpaceType> {
            XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_STAGE });
}

// Both hands get the script's one pose. Flags and pose are filled in even when the script makes
// the call fail.
XrResult FakeLocateSpace(XrSpace, XrSpace, XrTime, XrSpaceLocation* location)
{
    location->locationFlags = g_script.HandLocationFlags;
    location->pose = g_script.HandPose;
    return g_script.LocateSpaceResult;
}

XrResult FakeLocateViews(
    XrSession, const XrViewLocateInfo*, XrViewState* state, uint32_t capacity, uint32_t* output, XrView* views)
{
    // A failure leaves the state, the count and the views untouched.
    if (XR_FAILED(g_script.LocateViewsResult))
        return g_script.LocateViewsResult;
    state->viewStateFlags = g_script.ViewStateFlags;
    std::vector<XrView> located(2, XrView { XR_TYPE_VIEW, nullptr, {}, {} });
    for (int eye = 0; eye < 2; ++eye) {
        // The eyes are 6 cm apart, at -0.03 and 0.03, and 1.6 m up, looking straight ahead.
        located[size_t(eye)].pose = { { 0.0f, 0.0f, 0.0f, 1.0f }, { eye == 0 ? -0.03f : 0.03f, 1.6f, 0.0f } };
        // The left, right, up and down angles in radians. All four differ in size, so a mix-up of
        // the sides shows.
        located[size_t(eye)].fov = { -0.8f, 0.7f, 0.75f, -0.85f };
    }
    return TwoCall(capacity, output, views, located);
}

// ---- Swapchains and frames ----

XrResult FakeEnumerateSwapchainFormats(XrSession, uint32_t capacity, uint32_t* output, int64_t* formats)
{
    return TwoCall(capacity, output, formats, g_script.Formats);
}

// Accepts any format, even one not in the script's list, and only records it. No GL call is made
// yet.
XrResult FakeCreateSwapchain(XrSession, const XrSwapchainCreateInfo* info, XrSwapchain* swapchain)
{
    g_record.SwapchainFormats.push_back(info->format);
    const uint64_t handle = NewHandle();
    g_swapchainSizes[handle] = { info->width, info->height };
    *swapchain = XrSwapchain(handle);
    return XR_SUCCESS;
}

XrResult FakeDestroySwapchain(XrSwapchain swapchain)
{
    auto found = g_swapchainImages.find(uint64_t(swapchain));
    if (found != g_swapchainImages.end()) {
        // Deleting textures needs a current context, from either EGL or GLX. Without one only the
        // names are forgotten.
        if (eglGetCurrentContext() != EGL_NO_CONTEXT || glXGetCurrentContext())
            glDeleteTextures(GLsizei(found->second.size()), found->second.data());
        g_swapchainImages.erase(found);
    }
    return XR_SUCCESS;
}

// Makes the textures on the first call that has room for them and returns the same ones
// afterwards. A GL context must be current for that first call, and the textures belong to it.
XrResult FakeEnumerateSwapchainImages(
    XrSwapchain swapchain, uint32_t capacity, uint32_t* output, XrSwapchainImageBaseHeader* images)
{
    // Must agree with the modulus in FakeAcquireSwapchainImage, or an index could point past the
    // images.
    constexpr uint32_t kImages = 3;
    *output = kImages;
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < kImages)
        return XR_ERROR_SIZE_INSUFFICIENT;
    // The lookup adds an empty entry for a new swapchain, which the next line takes as the sign
    // that its textures are still to be made.
    std::vector<GLuint>& textures = g_swapchainImages[uint64_t(swapchain)];
    if (textures.empty()) {
        textures.resize(kImages);
        glGenTextures(GLsizei(kImages), textures.data());
        const auto [width, height] = g_swapchainSizes[uint64_t(swapchain)];
        for (GLuint texture : textures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            // The storage is GL_RGBA8 whatever format the swapchain was created with; the
            // requested one is found only in the record.
            glTexImage2D(
                GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        // Leaves no texture bound, rather than the one that was bound before the call.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    auto* entries = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
    // Only the image name is written, so the caller's type and next pointer are kept.
    for (uint32_t index = 0; index < kImages; ++index)
        entries[index].image = textures[index];
    return XR_SUCCESS;
}

XrResult FakeAcquireSwapchainImage(XrSwapchain, const XrSwapchainImageAcquireInfo*, uint32_t* index)
{
    *index = uint32_t(g_time % 3);
    return XR_SUCCESS;
}

// Never waits, as no compositor is reading the images.
XrResult FakeWaitSwapchainImage(XrSwapchain, const XrSwapchainImageWaitInfo*)
{
    return XR_SUCCESS;
}

XrResult FakeReleaseSwapchainImage(XrSwapchain, const XrSwapchainImageReleaseInfo*)
{
    return XR_SUCCESS;
}

// Returns at once instead of pacing the caller, and moves the runtime's time on by one frame of 11
// ms, roughly 90 frames a second.
XrResult FakeWaitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* state)
{
    g_time += 11000000;
    state->predictedDisplayTime = g_time;
    state->predictedDisplayPeriod = 11000000;
    // When false the application should still end the frame, but with nothing to show; the record
    // then tells how many layers it sent.
    state->shouldRender = g_script.ShouldRender ? XR_TRUE : XR_FALSE;
    return XR_SUCCESS;
}

XrResult FakeBeginFrame(XrSession, const XrFrameBeginInfo*)
{
    return XR_SUCCESS;
}

XrResult FakeEndFrame(XrSession, const XrFrameEndInfo* info)
{
    uint32_t views = 0;
    // The layer count is tested first, as the array may be null without layers. A first layer of
    // another type counts as 0 views.
    if (info->layerCount > 0 && info->layers[0]->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION)
        views = reinterpret_cast<const XrCompositionLayerProjection*>(info->layers[0])->viewCount;
    g_record.EndedFrames.emplace_back(info->layerCount, views);
    // After the entry is added, so the file includes the frame that has just ended.
    WriteRecordFile();
    return XR_SUCCESS;
}

// ---- Actions ----

XrResult FakeCreateActionSet(XrInstance, const XrActionSetCreateInfo*, XrActionSet* set)
{
    *set = XrActionSet(NewHandle());
    return XR_SUCCESS;
}

XrResult FakeDestroyActionSet(XrActionSet)
{
    return XR_SUCCESS;
}

XrResult FakeCreateAction(XrActionSet, const XrActionCreateInfo* info, XrAction* action)
{
    const uint64_t handle = NewHandle();
    // Later calls pass only the handle; the name is what the script and the record are written in.
    g_actions[handle] = info->actionName;
    // A boolean action "grab" shown as "Grab" with two subaction paths is recorded as
    // "grab/Grab/1/2".
    g_record.Actions.push_back(std::string(info->actionName) + "/" + info->localizedActionName + "/"
        + std::to_string(int(info->actionType)) + "/" + std::to_string(info->countSubactionPaths));
    *action = XrAction(handle);
    return XR_SUCCESS;
}

XrResult FakeDestroyAction(XrAction)
{
    return XR_SUCCESS;
}

// Takes the suggestions for one controller profile. A refused profile leaves no trace in the
// record, so SuggestedProfiles lists only the accepted ones.
XrResult FakeSuggestBindings(XrInstance, const XrInteractionProfileSuggestedBinding* info)
{
    const std::string profile = g_pathNames[info->interactionProfile];
    if (profile == g_script.RefusedProfile)
        return g_script.RefusedResult;
    g_record.SuggestedProfiles.push_back(profile);
    std::vector<std::string> bindings;
    for (uint32_t index = 0; index < info->countSuggestedBindings; ++index) {
        const XrActionSuggestedBinding& binding = info->suggestedBindings[index];
        // Recorded as the action name, a space and the path's text.
        bindings.push_back(g_actions[uint64_t(binding.action)] + " " + g_pathNames[binding.binding]);
    }
    // Added once per accepted profile, so entry n here belongs to entry n of SuggestedProfiles.
    g_record.SuggestedBindings.push_back(bindings);
    return XR_SUCCESS;
}

XrResult FakeAttachActionSets(XrSession, const XrSessionActionSetsAttachInfo*)
{
    return XR_SUCCESS;
}

// Takes no snapshot: the state calls read the script directly, so a change to it shows at once,
// even without a new sync.
XrResult FakeSyncActions(XrSession, const XrActionsSyncInfo*)
{
    return XR_SUCCESS;
}

// Looks the action up in the script by its name and hand, as in "grab /user/hand/left". An action
// the script does not mention is inactive with value 0. A query without a subaction path looks for
// the name followed by a single space.
std::pair<bool, float> ActionState(const XrActionStateGetInfo* info)
{
    const std::string key = g_actions[uint64_t(info->action)] + " " + g_pathNames[info->subactionPath];
    auto found = g_script.ActionStates.find(key);
    return found == g_script.ActionStates.end() ? std::pair<bool, float>(false, 0.0f) : found->second;
}

XrResult FakeGetActionStateBoolean(XrSession, const XrActionStateGetInfo* info, XrActionStateBoolean* state)
{
    const auto [active, value] = ActionState(info);
    state->isActive = active ? XR_TRUE : XR_FALSE;
    // Any value other than 0 reads as pressed, even 0.1 or a negative one.
    state->currentState = value != 0.0f ? XR_TRUE : XR_FALSE;
    return XR_SUCCESS;
}

XrResult FakeGetActionStateFloat(XrSession, const XrActionStateGetInfo* info, XrActionStateFloat* state)
{
    const auto [active, value] = ActionState(info);
    state->isActive = active ? XR_TRUE : XR_FALSE;
    state->currentState = value;
    return XR_SUCCESS;
}

XrResult FakeGetActionStatePose(XrSession, const XrActionStateGetInfo* info, XrActionStatePose* state)
{
    // The script's value is ignored here: the pose itself comes from FakeLocateSpace.
    state->isActive = ActionState(info).first ? XR_TRUE : XR_FALSE;
    return XR_SUCCESS;
}

// ---- Hand tracking ----

XrResult FakeCreateHandTracker(XrSession, const XrHandTrackerCreateInfoEXT*, XrHandTrackerEXT* tracker)
{
    ++g_record.HandTrackersCreated;
    *tracker = XrHandTrackerEXT(NewHandle());
    return XR_SUCCESS;
}

XrResult FakeDestroyHandTracker(XrHandTrackerEXT)
{
    return XR_SUCCESS;
}

// Fills the caller's array, whose length the caller states in jointCount. The hand as a whole is
// always active; single joints drop out only through their flags.
XrResult FakeLocateHandJoints(XrHandTrackerEXT, const XrHandJointsLocateInfoEXT*, XrHandJointLocationsEXT* locations)
{
    locations->isActive = XR_TRUE;
    for (uint32_t joint = 0; joint < locations->jointCount; ++joint) {
        XrHandJointLocationEXT& location = locations->jointLocations[joint];
        location.locationFlags = 0xF;
        for (int untracked : g_script.UntrackedJoints) {
            // The cast makes a negative entry a huge number, which matches no joint.
            if (uint32_t(untracked) == joint)
                location.locationFlags = 0;
        }
        // The joint's index is its x position, so joint 5 is at (5, 0, 0) and a test can see which
        // joint ended up where. Untracked joints get a pose too, so a reader that ignores the
        // flags is noticed.
        location.pose = { { 0.0f, 0.0f, 0.0f, 1.0f }, { float(joint), 0.0f, 0.0f } };
        location.radius = 0.01f;
    }
    return XR_SUCCESS;
}

// Declared ahead because the table below contains this function and the function searches the
// table.
XrResult FakeGetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function);

// One API name and the function that answers it.
struct Entry {
    const char* name;
    PFN_xrVoidFunction function;
};

// Turns the API name into text and casts the function to the general pointer type. The cast hides
// the signature from the compiler, so each fake must take exactly the parameters of the API
// function it stands for; a mismatch would only show when it is called.
#define FAKE_ENTRY(api, fake)                                                                                          \
    {                                                                                                                  \
#api, reinterpret_cast < PFN_xrVoidFunction>(&fake)                                                            \
    }
// A function that is not listed here does not exist for the loader, so a new fake has to be added
// to this table as well.
const Entry kEntries[] = {
    FAKE_ENTRY(xrGetInstanceProcAddr, FakeGetInstanceProcAddr),
    FAKE_ENTRY(xrEnumerateInstanceExtensionProperties, FakeEnumerateInstanceExtensionProperties),
    FAKE_ENTRY(xrCreateInstance, FakeCreateInstance),
    FAKE_ENTRY(xrDestroyInstance, FakeDestroyInstance),
    FAKE_ENTRY(xrGetInstanceProperties, FakeGetInstanceProperties),
    FAKE_ENTRY(xrResultToString, FakeResultToString),
    FAKE_ENTRY(xrStructureTypeToString, FakeStructureTypeToString),
    FAKE_ENTRY(xrGetSystem, FakeGetSystem),
    FAKE_ENTRY(xrGetSystemProperties, FakeGetSystemProperties),
    FAKE_ENTRY(xrEnumerateViewConfigurationViews, FakeEnumerateViewConfigurationViews),
    FAKE_ENTRY(xrGetOpenGLGraphicsRequirementsKHR, FakeGetOpenGLGraphicsRequirements),
    FAKE_ENTRY(xrStringToPath, FakeStringToPath),
    FAKE_ENTRY(xrPathToString, FakePathToString),
    FAKE_ENTRY(xrPollEvent, FakePollEvent),
    FAKE_ENTRY(xrCreateSession, FakeCreateSession),
    FAKE_ENTRY(xrDestroySession, FakeDestroySession),
    FAKE_ENTRY(xrBeginSession, FakeBeginSession),
    FAKE_ENTRY(xrEndSession, FakeEndSession),
    FAKE_ENTRY(xrCreateReferenceSpace, FakeCreateReferenceSpace),
    FAKE_ENTRY(xrCreateActionSpace, FakeCreateActionSpace),
    FAKE_ENTRY(xrDestroySpace, FakeDestroySpace),
    FAKE_ENTRY(xrEnumerateReferenceSpaces, FakeEnumerateReferenceSpaces),
    FAKE_ENTRY(xrLocateSpace, FakeLocateSpace),
    FAKE_ENTRY(xrLocateViews, FakeLocateViews),
    FAKE_ENTRY(xrEnumerateSwapchainFormats, FakeEnumerateSwapchainFormats),
    FAKE_ENTRY(xrCreateSwapchain, FakeCreateSwapchain),
    FAKE_ENTRY(xrDestroySwapchain, FakeDestroySwapchain),
    FAKE_ENTRY(xrEnumerateSwapchainImages, FakeEnumerateSwapchainImages),
    FAKE_ENTRY(xrAcquireSwapchainImage, FakeAcquireSwapchainImage),
    FAKE_ENTRY(xrWaitSwapchainImage, FakeWaitSwapchainImage),
    FAKE_ENTRY(xrReleaseSwapchainImage, FakeReleaseSwapchainImage),
    FAKE_ENTRY(xrWaitFrame, FakeWaitFrame),
    FAKE_ENTRY(xrBeginFrame, FakeBeginFrame),
    FAKE_ENTRY(xrEndFrame, FakeEndFrame),
    FAKE_ENTRY(xrCreateActionSet, FakeCreateActionSet),
    FAKE_ENTRY(xrDestroyActionSet, FakeDestroyActionSet),
    FAKE_ENTRY(xrCreateAction, FakeCreateAction),
    FAKE_ENTRY(xrDestroyAction, FakeDestroyAction),
    FAKE_ENTRY(xrSuggestInteractionProfileBindings, FakeSuggestBindings),
    FAKE_ENTRY(xrAttachSessionActionSets, FakeAttachActionSets),
    FAKE_ENTRY(xrSyncActions, FakeSyncActions),
    FAKE_ENTRY(xrGetActionStateBoolean, FakeGetActionStateBoolean),
    FAKE_ENTRY(xrGetActionStateFloat, FakeGetActionStateFloat),
    FAKE_ENTRY(xrGetActionStatePose, FakeGetActionStatePose),
    FAKE_ENTRY(xrCreateHandTrackerEXT, FakeCreateHandTracker),
    FAKE_ENTRY(xrDestroyHandTrackerEXT, FakeDestroyHandTracker),
    FAKE_ENTRY(xrLocateHandJointsEXT, FakeLocateHandJoints),
};
#undef FAKE_ENTRY

// The instance is not checked, so the functions needed before an instance exists are found the
// same way as the others.
XrResult FakeGetInstanceProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function)
{
    for (const Entry& entry : kEntries) {
        if (std::strcmp(entry.name, name) == 0) {
            *function = entry.function;
            return XR_SUCCESS;
        }
    }
    *function = nullptr;
    return XR_ERROR_FUNCTION_UNSUPPORTED;
}

// The loader's negotiation structures (interface version 1).
enum FakeLoaderStruct { kLoaderInfo = 1, kRuntimeRequest = 3 };
// Filled by the loader and read here. The order and types of the fields are the contract with the
// loader: changing one shifts all that follow.
struct FakeNegotiateLoaderInfo {
    int structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};
// The loader fills the first three fields and reads the last three back after the call.
struct FakeNegotiateRuntimeRequest {
    int structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t runtimeInterfaceVersion;
    XrVersion runtimeApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

} // namespace

extern "C" {

// The one function the loader looks up by name in the library, hence the C linkage and the
// visibility. Everything else is reached through the pointer it returns.
__attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(
    const FakeNegotiateLoaderInfo* loaderInfo, FakeNegotiateRuntimeRequest* request)
{
    // The null checks come first, as the rest reads through both pointers. Version 1 must lie
    // within the loader's range: 1 to 1 is accepted, 2 to 3 is not.
    if (!loaderInfo || !request || loaderInfo->structType != kLoaderInfo || request->structType != kRuntimeRequest
        || loaderInfo->minInterfaceVersion > 1 || loaderInfo->maxInterfaceVersion < 1)
        return XR_ERROR_INITIALIZATION_FAILED;
    request->runtimeInterfaceVersion = 1;
    // The API version of the headers this library is built with.
    request->runtimeApiVersion = XR_CURRENT_API_VERSION;
    request->getInstanceProcAddr = &FakeGetInstanceProcAddr;
    return XR_SUCCESS;
}

// Points at the live script, so a change counts from the next call that reads it. The pointer
// stays good across FakeXRReset, which assigns to the same object.
FakeXR::Script* FakeXRScript()
{
    return &g_script;
}

FakeXR::Record* FakeXRRecord()
{
    return &g_record;
}

// Clears only the script, the record and the queue. Paths, action names, swapchain textures, the
// clock, the handle counter and the current session stay, so handles given out before a reset are
// not given out again after it.
void FakeXRReset()
{
    g_script = ScriptFromEnvironment();
    g_record = FakeXR::Record();
    g_events.clear();
}

// May be called before a session exists, as the handle is filled in when the event is polled.
void FakeXRQueueState(XrSessionState state)
{
    QueueState(state);
}

void FakeXRQueueInstanceLoss()
{
    // Apart from the type the event is all zeros, so its loss time is 0.
    XrEventDataBuffer buffer {};
    buffer.type = XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING;
    g_events.push_back(buffer);
}
}
