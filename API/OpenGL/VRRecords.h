// The records that cross the VR back-end interface and the window context's forwarding.
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace OpenGL {

// Code in the OpenXR convention: 0 or more is success. -6 also says the back-end is not set up.
struct VRResult {
    int32_t Code = 0;
    bool Success = false;
    String Text;

    static VRResult Of(int32_t code) { return { code, code >= 0, {} }; }
    // Keeps the code, clears the success flag.
    void SetError(const String& text)
    {
        Text = text;
        Success = false;
    }
};

struct VRFrameResult {
    VRResult Result;
    bool ShouldRender = false;
};

// The layout of the runtime's pose: orientation quaternion, then position.
struct VRPose {
    float Orientation[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float Position[3] = { 0.0f, 0.0f, 0.0f };
};

struct VREyeView {
    VRResult Result;
    float Orientation[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float Position[3] = { 0.0f, 0.0f, 0.0f };
    // Angles left, right, up, down; left and down are negative.
    float FieldOfView[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t Viewport[4] = { 0, 0, 0, 0 };
    uint32_t ColorTexture = 0;
};

} // namespace OpenGL
