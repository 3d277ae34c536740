// The test's side of the fake OpenXR runtime: what the next calls answer (the script) and what the runtime saw (the
// record). The runtime is loaded by the system's OpenXR loader and linked by the tests, so both share one copy.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace FakeXR {

struct Script {
    bool OfferHandTracking = true;
    bool OfferEGL = true;
    // The session bindings the runtime renders through; FAKE_XR_BINDINGS ("egl", "xlib", "egl,xlib") sets both for
    // a run of the player.
    bool AcceptEGL = true;
    bool AcceptXlib = true;
    // A profile path the runtime refuses, with the result it refuses it with.
    std::string RefusedProfile;
    XrResult RefusedResult = XR_ERROR_PATH_UNSUPPORTED;
    // GL internal formats in the runtime's order of preference.
    std::vector<int64_t> Formats = { 0x8058 };
    uint32_t ViewWidth = 64;
    uint32_t ViewHeight = 48;
    bool ShouldRender = true;
    XrViewStateFlags ViewStateFlags = 0xF;
    XrResult LocateViewsResult = XR_SUCCESS;
    // A session made by xrCreateSession is announced READY at once.
    bool ReadyOnCreate = true;
    XrSpaceLocationFlags HandLocationFlags = 0xF;
    XrResult LocateSpaceResult = XR_SUCCESS;
    XrPosef HandPose { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.1f, 1.2f, -0.3f } };
    // Action states by "<action name> <subaction path>": active flag and value (booleans read it as 0 or 1).
    std::map<std::string, std::pair<bool, float>> ActionStates;
    // Joints whose location flags stay 0 (by joint index).
    std::vector<int> UntrackedJoints;
};

struct Record {
    std::vector<std::string> EnabledExtensions;
    // The application name field as the runtime got it, all 128 bytes.
    std::string ApplicationNameField;
    std::vector<std::string> SuggestedProfiles;
    std::vector<std::vector<std::string>> SuggestedBindings;
    std::vector<int64_t> SwapchainFormats;
    // "<name>/<localized name>/<type>/<subaction path count>" per action created.
    std::vector<std::string> Actions;
    // One entry per xrEndFrame: the layer count and the view count of its first layer (0 without one).
    std::vector<std::pair<uint32_t, uint32_t>> EndedFrames;
    int InstancesCreated = 0;
    int SessionsCreated = 0;
    int SessionsBegun = 0;
    int SessionsEnded = 0;
    int HandTrackersCreated = 0;
    // The EGL binding of the last session.
    bool SawEGLBinding = false;
    void* EGLDisplay = nullptr;
    void* EGLContext = nullptr;
    // The Xlib binding of the last session, and whether its context was the one current at the call.
    bool SawXlibBinding = false;
    void* XlibDisplay = nullptr;
    void* XlibContext = nullptr;
    unsigned long XlibDrawable = 0;
    bool XlibContextCurrent = false;
    uint64_t LastSession = 0;
};

} // namespace FakeXR

extern "C" {
__attribute__((visibility("default"))) FakeXR::Script* FakeXRScript();
__attribute__((visibility("default"))) FakeXR::Record* FakeXRRecord();
// Script (with FAKE_XR_BINDINGS applied) and record back to their defaults, queued events dropped.
__attribute__((visibility("default"))) void FakeXRReset();
// Queues a session state change for the current session, or an instance-loss-pending event.
__attribute__((visibility("default"))) void FakeXRQueueState(XrSessionState state);
__attribute__((visibility("default"))) void FakeXRQueueInstanceLoss();
}
