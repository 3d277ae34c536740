// Gamepads over SDL's joystick subsystem: axes, hats and buttons into the joystick record.
#include "Platform/InputGamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// Hundredths of a degree clockwise from north.
uint32_t HatAngle(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kHatCentred;
    }
}

class SdlGamepad : public InputDevice {
public:
    SdlGamepad(std::shared_ptr<GamepadSubsystem> subsystem, SDL_Joystick* joystick)
        : m_subsystem(std::move(subsystem))
        , m_joystick(joystick)
    {
    }
    ~SdlGamepad() override { SDL_JoystickClose(m_joystick); }

    void Poll() override { SDL_JoystickUpdate(); }

    bool GetDeviceState(void* data, size_t size) override
    {
        if (size != sizeof(JoystickState) || !Admitted() || !SDL_JoystickGetAttached(m_joystick))
            return false;
        JoystickState state;
        // Axes the pad lacks read as at rest, as SDL's 0 does.
        int32_t* axes[8] = { &state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz, &state.rglSlider[0],
            &state.rglSlider[1] };
        const int axisCount = SDL_JoystickNumAxes(m_joystick);
        for (int i = 0; i < 8; ++i)
            *axes[i] = (i < axisCount ? int32_t(SDL_JoystickGetAxis(m_joystick, i)) : 0) + kAxisCentre;
        const int hatCount = SDL_JoystickNumHats(m_joystick);
        for (int i = 0; i < 4; ++i)
            state.rgdwPOV[i] = i < hatCount ? HatAngle(SDL_JoystickGetHat(m_joystick, i)) : kHatCentred;
        const int buttonCount = std::min(SDL_JoystickNumButtons(m_joystick), 128);
        for (int i = 0; i < buttonCount; ++i)
            state.rgbButtons[i] = SDL_JoystickGetButton(m_joystick, i) ? kKeyDown : 0;
        std::memcpy(data, &state, sizeof state);
        return true;
    }

private:
    std::shared_ptr<GamepadSubsystem> m_subsystem;
    SDL_Joystick* m_joystick;
};

} // namespace

std::shared_ptr<GamepadSubsystem> GamepadSubsystem::Start()
{
    // The player has crash handlers of its own, and no SDL window ever has the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return nullptr;
    // Nothing drains SDL's event queue: the devices are read by polling.
    SDL_JoystickEventState(SDL_IGNORE);
    return std::make_shared<GamepadSubsystem>(Started {});
}

GamepadSubsystem::~GamepadSubsystem()
{
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int32_t GamepadSubsystem::Count()
{
    SDL_JoystickUpdate();
    return std::max(SDL_NumJoysticks(), 0);
}

std::unique_ptr<InputDevice> OpenGamepad(const std::shared_ptr<GamepadSubsystem>& subsystem, int32_t index)
{
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick)
        return nullptr;
    return std::make_unique<SdlGamepad>(subsystem, joystick);
}

} // namespace Platform
