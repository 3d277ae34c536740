// The Audio module's single registration table: its format class, the resource length it answers, the stream
// callers of its plug-in hooks and ticks, and the module tick.
#include "API/Audio/AudioModule.h"

#include "API/Audio/Audio.h"
#include "API/Audio/RFAudio.h"
#include "API/Root/APINode.h"
#include "API/Root/Audio.h"
#include "API/Root/SystemInfo.h"
#include "Base/Stream.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

namespace Audio {

namespace {

int64_t DecodedLength(const Root::ResourceFormat& format)
{
    const auto* audio = dynamic_cast<const RFAudio*>(&format);
    return audio ? audio->DecodedMicroseconds() : -1;
}

QEN::StrongPtr<QEN::Abstract> NewFormat()
{
    return RFAudio::Func__New();
}

void SetStreamCaller(const char* uri, Root::APINode::ScripterCallerType caller)
{
    if (QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(uri))
        node->ScripterCaller = caller;
}

} // namespace

void RegisterTypes()
{
    Root::Audio::sDecodedLength = &DecodedLength;
    if (!QEN::gAPI)
        return;
    QEN::gAPI->RegisterType<RFAudio>("Audio.RFAudio");
    if (QEN::StrongPtr<Root::APINode> node = RFAudio::sType.lock())
        node->NewFunction = &NewFormat;
}

// The stream callers through which the plug-in lifecycle and the frame tick reach the module, and the module tick
// itself. The Lua callers of the members come from the generated registration.
void RegisterMembers()
{
    if (!QEN::gAPI)
        return;
    SetStreamCaller("Audio.PluginStart", [](Root::Stream& parameters, void*, void*) { parameters.Func_ReadPointer(); });
    SetStreamCaller("Audio.PluginStop", [](Root::Stream&, void*, void*) { Func_PluginStop(); });
    SetStreamCaller("Audio.PluginEnd", [](Root::Stream&, void*, void*) { Func_PluginEnd(); });
    SetStreamCaller("Audio.Tick", [](Root::Stream&, void*, void*) { Func_Tick(); });
    SetStreamCaller("Audio.RFAudio.Tick", [](Root::Stream&, void* self, void*) {
        if (auto* format = dynamic_cast<RFAudio*>(static_cast<QEN::Abstract*>(self)))
            format->Func_Tick();
    });
    if (QEN::StrongPtr<Root::APINode> tick = QEN::gAPI->Find("Audio.Tick")) {
        Root::Callback callback(tick, nullptr, nullptr);
        callback.TickCallInterval = tick->TickCallInterval;
        Root::SystemInfo::Func_RegisterTick(callback);
    }
}

} // namespace Audio
