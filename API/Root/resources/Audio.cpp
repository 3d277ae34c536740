// The audio resource: its stored form, copies and equality.
#include "API/Root/resources/Audio.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<Audio> Audio::Func__New()
{
    QEN::StrongPtr<Audio> resource = QEN::NewPtr<Audio>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

Audio::~Audio()
{
    Destructor();
}

void Audio::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Overlapping", &Overlapping, false);
    serial->Serialize("Streaming", &Streaming, false);
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Audio::AbstractClone() const
{
    QEN::StrongPtr<Audio> copy = QEN::NewPtr<Audio>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Audio::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const Audio*>(other.Ptr());
    if (!source || source == this)
        return;
    Overlapping = source->Overlapping;
    Streaming = source->Streaming;
}

bool Audio::operator==(const Audio& other) const
{
    return Resource::Equal(*this, other) && Overlapping == other.Overlapping && Streaming == other.Streaming;
}

Time Audio::Get_Length()
{
    QEN::StrongPtr<Resource> self = QEN::StaticCast<Resource>(QEN::Abstract::GetThis().lock());
    if (!self)
        return Time();
    QEN::StrongPtr<ResourceFormat> format = Func_FindFormat(APINode::FindExisting("Audio.RFAudio"));
    if (!format || !sDecodedLength)
        return Time();
    const int64_t microseconds = sDecodedLength(*format);
    if (microseconds < 0)
        return Time();
    return Time(microseconds * 1000);
}

} // namespace Root
