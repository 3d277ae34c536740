// The Audio module's type registration: its format class (bound by the type rows generated from the description),
// the resource length it answers, and the module tick.
#include "API/Audio/AudioModule.h"

#include "API/Audio/Audio.h"
#include "API/Audio/RFAudio.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Stream.h"
#include "Engine/Engine.h"

namespace Audio {

namespace {

int64_t DecodedLength(const Root::ResourceFormat& format)
{
    const auto* audio = dynamic_cast<const RFAudio*>(&format);
    return audio ? audio->DecodedMicroseconds() : -1;
}

} // namespace

void RegisterTypes()
{
    Root::Audio::sDecodedLength = &DecodedLength;
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
}

void RegisterTickCallback(const QEN::StrongPtr<Root::APINode>& tick)
{
    Root::Callback callback = Func__Callback_Tick();
    callback.TickCallInterval = tick->TickCallInterval;
    Root::SystemInfo::Func_RegisterTick(callback);
}

// RegisterMembers is generated from the description (the AudioGlue library).

} // namespace Audio
