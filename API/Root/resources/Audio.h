// Root::Audio: a sound resource with its playback options, and the length of its decoded sound.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/values/Time.h"

namespace Root {

class Audio : public Resource {
    QEN_OBJECT(Audio)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    bool Overlapping = false;
    bool Streaming = false;

    // The audio module's answer for the length of the sound its format decoded, in microseconds; negative when
    // the format holds no decoded sound. Installed by that module.
    using DecodedLengthFunction = int64_t (*)(const ResourceFormat& format);
    static inline DecodedLengthFunction sDecodedLength = nullptr;

    // Zero without an audio format or a decoded sound; never starts a conversion.
    Time Get_Length();

    static QEN::StrongPtr<Audio> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Audio() override;

    // Own members first, then the resource's.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Audio& other) const;

protected:
    Audio() = default;
    Audio(const Audio& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Audio, "class Root::Audio")
