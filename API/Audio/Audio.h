// The Audio module's own members: playback of audio resources with fades and 3-D placement, seeking, the
// listener's two values, and the plug-in hooks.
#pragma once

#include "API/Root/script/Callback.h"
#include "API/Root/values/Time.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <functional>

namespace Root {
class Audio;
class Config;
} // namespace Root

namespace Audio {

class RFAudio;

// The listener's place, applied to the audio library by Func_Tick; lent to scripts in place.
extern Root::Vector3 ListenerPosition;
// A rotation quaternion that turns the listener's forward direction (1, 0, 0).
extern Root::Vector4 ListenerOrientation;

// Plays now, or once the resource has finished loading; no result, as the description gives none.
// The defaults are the description's: a script may leave out every argument after the resource.
void Func_Play(QEN::StrongPtr<Root::Audio> audio, float volume = 1.0f, float pitch = 1.0f, bool loop = true,
    float fadeIn = 0.0f, const Root::Vector3& position = {}, bool relative = false, float range = 0.0f,
    float falloff = 0.0f);
void Func_Pause(const QEN::StrongPtr<Root::Audio>& audio, float fade = 0.0f, bool all = false);
void Func_Resume(const QEN::StrongPtr<Root::Audio>& audio, float fade = 0.0f, bool all = false);
void Func_Stop(const QEN::StrongPtr<Root::Audio>& audio, float fade = 0.0f, bool all = false);
// Seeks now, or once the resource has finished loading; no result.
void Func_Seek(QEN::StrongPtr<Root::Audio> audio, const Root::Time& time);
Root::Time Func_GetSeek(const QEN::StrongPtr<Root::Audio>& audio);

// The module has nothing to start.
void Func_PluginStart(const QEN::StrongPtr<Root::Config>& config);
// Stops the objects that the current engine started playing.
void Func_PluginStop();
// Stops every playing object.
void Func_PluginEnd();
Root::Callback Func__Callback_PluginStart(const QEN::StrongPtr<Root::Config>& config);

// Applies the listener values to the audio library.
void Func_Tick();
Root::Callback Func__Callback_Tick();

// The placement handed to the library: never negative, never infinite.
struct Placement {
    float minimumDistance = 0.0f;
    float attenuation = 0.0f;
};
Placement ComputePlacement(float range, float falloff);

// Runs the action on the resource's audio format now, or once the resource has finished loading; a placeholder is
// looked up again first, and the resource found is the one the action gets. False when nothing can run.
using FormatAction = std::function<void(RFAudio& format, const QEN::StrongPtr<Root::Audio>& audio)>;
bool RunWhenFormatReady(const String& file, int32_t line, QEN::StrongPtr<Root::Audio>& audio, FormatAction action);

} // namespace Audio
