// OpenXRBackend's input: the "gameplay" action set with its suggested bindings, the per-frame action states copied
// into the shared button, axis and hand fields, the hand poses and the joints of XR_EXT_hand_tracking.
#include "API/OpenGL/OpenXRBackendInternal.h"

#include <cstring>

namespace OpenGL {

namespace {

// Builds the OpenXR input objects from two constant tables and copies their state into plain
// fields. CreateActions makes the action set, actions, bindings and hand spaces and finishes by
// attaching the set to the session, so it has to succeed before SyncInput has anything to read.
// SyncInput refreshes the buttons, axes and hand-active flags in one pass, while GetPose and
// LocateJoints ask the runtime on demand, in application space at m_predictedDisplayTime. Index 0
// is the left hand and 1 the right throughout. The set, actions and hand spaces are kept as 64-bit
// integers and cast back where they are used.
struct XRActionEntry {
    const char* name;
    const char* localizedName;
    XrActionType type;
};

// In the order of the base-class action handles.
constexpr XRActionEntry kXRActions[10] = {
    { "hand_pose", "Hand Pose", XR_ACTION_TYPE_POSE_INPUT },
    { "a_button", "A Button", XR_ACTION_TYPE_BOOLEAN_INPUT },
    { "b_button", "B Button", XR_ACTION_TYPE_BOOLEAN_INPUT },
    { "x_button", "X Button", XR_ACTION_TYPE_BOOLEAN_INPUT },
    { "y_button", "Y Button", XR_ACTION_TYPE_BOOLEAN_INPUT },
    { "thumbstick_button", "Thumbstick Button", XR_ACTION_TYPE_BOOLEAN_INPUT },
    { "trigger", "Trigger", XR_ACTION_TYPE_FLOAT_INPUT },
    { "squeeze", "Squeeze", XR_ACTION_TYPE_FLOAT_INPUT },
    { "thumbstick_x", "ThumbstickX", XR_ACTION_TYPE_FLOAT_INPUT },
    { "thumbstick_y", "ThumbstickY", XR_ACTION_TYPE_FLOAT_INPUT },
};

// These values index both kXRActions and m_actions, so the table and the enum must change
// together. SyncInput also relies on the five booleans (1 to 5) and the four floats (6 to 9)
// forming unbroken runs.
enum XRActionIndex {
    XRActionHandPose,
    XRActionAButton,
    XRActionBButton,
    XRActionXButton,
    XRActionYButton,
    XRActionStickClick,
    XRActionTrigger,
    XRActionSqueeze,
    XRActionStickX,
    XRActionStickY
};

struct XRBinding {
    int action;
    const char* path;
};

constexpr const char* kXRLeftGrip = "/user/hand/left/input/grip/pose";
constexpr const char* kXRRightGrip = "/user/hand/right/input/grip/pose";

// One action takes both grips; the subaction path given when its spaces are made and its state is
// read tells the hands apart.
const std::vector<XRBinding> kXRPoseBindings
    = { { XRActionHandPose, kXRLeftGrip }, { XRActionHandPose, kXRRightGrip } };

// The sticks, triggers and squeezes both full controllers share.
std::vector<XRBinding> XRSharedControllerBindings()
{
    return {
        { XRActionStickClick, "/user/hand/left/input/thumbstick/click" },
        { XRActionStickClick, "/user/hand/right/input/thumbstick/click" },
        { XRActionTrigger, "/user/hand/left/input/trigger/value" },
        { XRActionTrigger, "/user/hand/right/input/trigger/value" },
        { XRActionSqueeze, "/user/hand/left/input/squeeze/value" },
        { XRActionSqueeze, "/user/hand/right/input/squeeze/value" },
        { XRActionStickX, "/user/hand/left/input/thumbstick/x" },
        { XRActionStickX, "/user/hand/right/input/thumbstick/x" },
        { XRActionStickY, "/user/hand/left/input/thumbstick/y" },
        { XRActionStickY, "/user/hand/right/input/thumbstick/y" },
    };
}

struct XRProfile {
    const char* path;
    std::vector<XRBinding> bindings;
};

std::vector<XRProfile> XRSuggestedProfiles()
{
    // Two pose bindings, four buttons and the ten shared entries give 16 bindings. A and b sit on
    // the right hand here, x and y on the left.
    std::vector<XRBinding> touch = kXRPoseBindings;
    touch.insert(touch.end(),
        { { XRActionAButton, "/user/hand/right/input/a/click" }, { XRActionBButton, "/user/hand/right/input/b/click" },
            { XRActionXButton, "/user/hand/left/input/x/click" },
            { XRActionYButton, "/user/hand/left/input/y/click" } });
    std::vector<XRBinding> shared = XRSharedControllerBindings();
    touch.insert(touch.end(), shared.begin(), shared.end());
    // Both hands have a and b in this profile, so each of those actions gets a left and a right
    // path. The x and y actions stay unbound and read as not pressed.
    std::vector<XRBinding> index = kXRPoseBindings;
    index.insert(index.end(),
        { { XRActionAButton, "/user/hand/right/input/a/click" }, { XRActionBButton, "/user/hand/right/input/b/click" },
            { XRActionAButton, "/user/hand/left/input/a/click" },
            { XRActionBButton, "/user/hand/left/input/b/click" } });
    index.insert(index.end(), shared.begin(), shared.end());
    // Profiles given only the pose bindings still track the hands, but their buttons read false
    // and their axes 0.
    return {
        { "/interaction_profiles/khr/simple_controller", kXRPoseBindings },
        { "/interaction_profiles/oculus/touch_controller", touch },
        { "/interaction_profiles/htc/vive_controller", kXRPoseBindings },
        { "/interaction_profiles/valve/index_controller", index },
        { "/interaction_profiles/microsoft/motion_controller", kXRPoseBindings },
    };
}

// Cuts text that is too long and always terminates it, since strncpy alone leaves a full field
// without a terminator: "grip" in a 4-byte field becomes "gri". The size must be at least 1.
void XRCopyName(char* field, size_t size, const char* text)
{
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

VRPose XRPoseOf(const XrPosef& pose)
{
    VRPose out;
    out.Orientation[0] = pose.orientation.x;
    out.Orientation[1] = pose.orientation.y;
    out.Orientation[2] = pose.orientation.z;
    out.Orientation[3] = pose.orientation.w;
    out.Position[0] = pose.position.x;
    out.Position[1] = pose.position.y;
    out.Position[2] = pose.position.z;
    return out;
}

} // namespace

XrResult OpenXRBackend::CreateActions()
{
    // Extension functions are looked up through the instance. Joint tracking is optional: a
    // failure in this block does not fail the method, and a tracker left null makes LocateJoints
    // return an empty list.
    if (m_handTrackingSupported) {
        xrGetInstanceProcAddr(
            m_instance, "xrCreateHandTrackerEXT", reinterpret_cast<PFN_xrVoidFunction*>(&m_createHandTracker));
        xrGetInstanceProcAddr(
            m_instance, "xrDestroyHandTrackerEXT", reinterpret_cast<PFN_xrVoidFunction*>(&m_destroyHandTracker));
        xrGetInstanceProcAddr(
            m_instance, "xrLocateHandJointsEXT", reinterpret_cast<PFN_xrVoidFunction*>(&m_locateHandJoints));
        if (m_createHandTracker) {
            const XrHandEXT hands[2] = { XR_HAND_LEFT_EXT, XR_HAND_RIGHT_EXT };
            for (int hand = 0; hand < 2; ++hand) {
                auto info = XRStruct<XrHandTrackerCreateInfoEXT>(XR_TYPE_HAND_TRACKER_CREATE_INFO_EXT);
                info.hand = hands[hand];
                info.handJointSet = XR_HAND_JOINT_SET_DEFAULT_EXT;
                m_createHandTracker(m_session, &info, &m_handTrackers[hand]);
            }
        }
    }

    auto setInfo = XRStruct<XrActionSetCreateInfo>(XR_TYPE_ACTION_SET_CREATE_INFO);
    XRCopyName(setInfo.actionSetName, sizeof setInfo.actionSetName, "gameplay");
    XRCopyName(setInfo.localizedActionSetName, sizeof setInfo.localizedActionSetName, "Gameplay");
    setInfo.priority = 0;
    XrActionSet actionSet = XR_NULL_HANDLE;
    XrResult result = xrCreateActionSet(m_instance, &setInfo, &actionSet);
    if (XR_FAILED(result))
        return result;
    // Stored as soon as it exists, so the member already holds the set if a later step returns
    // early.
    m_actionSet = uint64_t(actionSet);

    const char* handPaths[2] = { "/user/hand/left", "/user/hand/right" };
    XrPath paths[2] = { XR_NULL_PATH, XR_NULL_PATH };
    for (int hand = 0; hand < 2; ++hand) {
        result = xrStringToPath(m_instance, handPaths[hand], &paths[hand]);
        if (XR_FAILED(result))
            return result;
        m_handPaths[hand] = paths[hand];
    }

    // Each action is created with both hand paths; without them the runtime would reject the
    // per-hand state queries in SyncInput and the per-hand spaces below.
    for (size_t index = 0; index < std::size(kXRActions); ++index) {
        auto info = XRStruct<XrActionCreateInfo>(XR_TYPE_ACTION_CREATE_INFO);
        XRCopyName(info.actionName, sizeof info.actionName, kXRActions[index].name);
        XRCopyName(info.localizedActionName, sizeof info.localizedActionName, kXRActions[index].localizedName);
        info.actionType = kXRActions[index].type;
        info.countSubactionPaths = 2;
        info.subactionPaths = paths;
        XrAction action = XR_NULL_HANDLE;
        xrCreateAction(actionSet, &info, &action);
        m_actions[index] = uint64_t(action);
    }

    const std::vector<XRProfile> profiles = XRSuggestedProfiles();
    // Holds the bindings for as long as the suggestion calls need them, because each call is
    // handed a bare pointer into one of these inner vectors. Every binding path is converted
    // before the first profile is suggested.
    std::vector<std::vector<XrActionSuggestedBinding>> suggested(profiles.size());
    for (size_t profile = 0; profile < profiles.size(); ++profile) {
        for (const XRBinding& binding : profiles[profile].bindings) {
            XrPath path = XR_NULL_PATH;
            result = xrStringToPath(m_instance, binding.path, &path);
            if (XR_FAILED(result))
                return result;
            suggested[profile].push_back({ XrAction(m_actions[binding.action]), path });
        }
    }
    for (size_t profile = 0; profile < profiles.size(); ++profile) {
        XrPath profilePath = XR_NULL_PATH;
        result = xrStringToPath(m_instance, profiles[profile].path, &profilePath);
        if (XR_FAILED(result))
            return result;
        auto info = XRStruct<XrInteractionProfileSuggestedBinding>(XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING);
        info.interactionProfile = profilePath;
        info.countSuggestedBindings = uint32_t(suggested[profile].size());
        info.suggestedBindings = suggested[profile].data();
        // Each call replaces what was suggested earlier for the same profile, so a profile's
        // bindings must go in as one full list. A refused profile ends the setup with its error.
        result = xrSuggestInteractionProfileBindings(m_instance, &info);
        if (XR_FAILED(result))
            return result;
    }

    for (int hand = 0; hand < 2; ++hand) {
        auto info = XRStruct<XrActionSpaceCreateInfo>(XR_TYPE_ACTION_SPACE_CREATE_INFO);
        info.action = XrAction(m_actions[XRActionHandPose]);
        info.subactionPath = paths[hand];
        // XRStruct zeroes the structure, and an all-zero quaternion is not a valid rotation.
        // Setting w to 1 gives the identity, so the space coincides with the grip pose.
        info.poseInActionSpace.orientation.w = 1.0f;
        XrSpace space = XR_NULL_HANDLE;
        result = xrCreateActionSpace(m_session, &info, &space);
        if (XR_FAILED(result))
            return result;
        m_handSpaces[hand] = uint64_t(space);
    }

    auto attach = XRStruct<XrSessionActionSetsAttachInfo>(XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO);
    attach.countActionSets = 1;
    attach.actionSets = &actionSet;
    // Attaching comes last because it freezes the set: afterwards OpenXR accepts no new actions in
    // it and no further binding suggestions. A session can be attached only once.
    return xrAttachSessionActionSets(m_session, &attach);
}

XrResult OpenXRBackend::SyncInput()
{
    // Cleared before the sync, so a failed sync leaves both hands marked inactive. Buttons and
    // axes keep their previous values in that case.
    m_handActive[0] = 0;
    m_handActive[1] = 0;
    // The null path activates the set for both hands at once instead of restricting it to one
    // subaction path.
    XrActiveActionSet active { XrActionSet(m_actionSet), XR_NULL_PATH };
    auto syncInfo = XRStruct<XrActionsSyncInfo>(XR_TYPE_ACTIONS_SYNC_INFO);
    syncInfo.countActiveActionSets = 1;
    syncInfo.activeActionSets = &active;
    XrResult result = xrSyncActions(m_session, &syncInfo);
    if (XR_FAILED(result))
        return result;

    for (int hand = 0; hand < 2; ++hand) {
        auto info = XRStruct<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
        info.subactionPath = m_handPaths[hand];
        for (int button = 0; button < kVRButtonCount; ++button) {
            // Button 0 is a_button at index 1 and button 4 is thumbstick_button at index 5; a
            // sixth button would land on the float trigger action.
            info.action = XrAction(m_actions[XRActionAButton + button]);
            auto state = XRStruct<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
            result = xrGetActionStateBoolean(m_session, &info, &state);
            // A failed query or an unbound, inactive action counts as released, so no press stays
            // stuck from an earlier pass.
            m_buttons[hand][button]
                = XR_SUCCEEDED(result) && state.isActive == XR_TRUE && state.currentState == XR_TRUE;
        }
        for (int axis = 0; axis < kVRAxisCount; ++axis) {
            // Axis 0 is the trigger at index 6 and axis 3 is thumbstick_y at index 9.
            info.action = XrAction(m_actions[XRActionTrigger + axis]);
            auto state = XRStruct<XrActionStateFloat>(XR_TYPE_ACTION_STATE_FLOAT);
            result = xrGetActionStateFloat(m_session, &info, &state);
            m_axes[hand][axis] = XR_SUCCEEDED(result) && state.isActive == XR_TRUE ? state.currentState : 0.0f;
        }
        info.action = XrAction(m_actions[XRActionHandPose]);
        auto pose = XRStruct<XrActionStatePose>(XR_TYPE_ACTION_STATE_POSE);
        result = xrGetActionStatePose(m_session, &info, &pose);
        // Unlike a button or axis failure, which only yields a neutral value, a failed pose query
        // ends the pass; if it happens for the left hand, the right hand is not read.
        if (XR_FAILED(result))
            return result;
        m_handActive[hand] = int32_t(pose.isActive);
    }
    // This is the right hand's pose result; earlier button and axis failures have been overwritten
    // and are not reported.
    return result;
}

// Writes pose only when it returns true. The hand number is tested first, which keeps m_handSpaces
// from being indexed out of range.
bool OpenXRBackend::GetPose(int32_t hand, VRPose& pose)
{
    // Without the spaces there is nothing to locate; the loader would only reject the null handles.
    if ((hand != 0 && hand != 1) || m_handSpaces[hand] == 0 || m_applicationSpace == XR_NULL_HANDLE)
        return false;
    auto location = XRStruct<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
    const XrResult result
        = xrLocateSpace(XrSpace(m_handSpaces[hand]), m_applicationSpace, m_predictedDisplayTime, &location);
    const XrSpaceLocationFlags both = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
    // Stricter than XR_FAILED: a qualified success such as a pending session loss also gives
    // false. Both flags are required, since a pose component without its valid bit is undefined.
    if (result != XR_SUCCESS || (location.locationFlags & both) != both)
        return false;
    pose = XRPoseOf(location.pose);
    return true;
}

std::vector<VRPose> OpenXRBackend::LocateJoints(XrHandTrackerEXT tracker)
{
    std::vector<VRPose> joints;
    if (tracker == XR_NULL_HANDLE || !m_locateHandJoints)
        return joints;
    auto info = XRStruct<XrHandJointsLocateInfoEXT>(XR_TYPE_HAND_JOINTS_LOCATE_INFO_EXT);
    info.baseSpace = m_applicationSpace;
    info.time = m_predictedDisplayTime;
    // Zeroed flags mean that entries the runtime does not fill are skipped below, so a failed call
    // that writes nothing yields an empty list.
    XrHandJointLocationEXT locations[XR_HAND_JOINT_COUNT_EXT] = {};
    auto result = XRStruct<XrHandJointLocationsEXT>(XR_TYPE_HAND_JOINT_LOCATIONS_EXT);
    result.jointCount = XR_HAND_JOINT_COUNT_EXT;
    result.jointLocations = locations;
    m_locateHandJoints(tracker, &info, &result);
    // Joints without a valid position are left out, so the list may be shorter than
    // XR_HAND_JOINT_COUNT_EXT and an element's index need not be its joint number.
    for (const XrHandJointLocationEXT& location : locations) {
        if (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT)
            joints.push_back(XRPoseOf(location.pose));
    }
    return joints;
}

} // namespace OpenGL
