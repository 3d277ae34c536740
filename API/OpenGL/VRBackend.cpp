// VRBackend: the input queries shared by the back-ends.
#include "API/OpenGL/VRBackend.h"

namespace OpenGL {

bool VRBackend::GetButton(int32_t hand, int32_t button) const
{
    // Negative indices wrap to large unsigned ones and fall out with the rest.
    const auto index = uint32_t(hand * kVRButtonCount + button);
    if (index > 9)
        return false;
    return m_buttons[index / kVRButtonCount][index % kVRButtonCount];
}

float VRBackend::GetAxis(int32_t hand, int32_t axis) const
{
    const auto index = uint32_t(hand * kVRAxisCount + axis);
    if (index > 7)
        return 0.0f;
    return m_axes[index / kVRAxisCount][index % kVRAxisCount];
}

} // namespace OpenGL
