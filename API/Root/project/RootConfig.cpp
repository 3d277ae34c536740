// The Root plug-in's configuration: creation, label text, stored form and equality.
#include "API/Root/project/RootConfig.h"

#include "Base/Serial.h"

namespace Root {

namespace {

template <class E> void SerializeEnum(QEN::Serial* serial, const char* name, const QEN::StringArray& names, E* value)
{
    int32_t number = static_cast<int32_t>(*value);
    serial->Serialize(name, names, &number, 0);
    *value = static_cast<E>(number);
}

} // namespace

QEN::StrongPtr<RootConfig> RootConfig::Func__New()
{
    QEN::StrongPtr<RootConfig> config = QEN::NewPtr<RootConfig>();
    config->Constructor();
    config->PostInit();
    return config;
}

String RootConfig::GetBrandingLabelText() const
{
    return BrandingLabel == Enum_BrandingLabel::E_PoweredBy ? "Powered By" : "Made With";
}

void RootConfig::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Every enum's stored default is its first constant.
    SerializeEnum(serial, "BuildOptimization", EnumNames_BuildOptimization, &BuildOptimization);
    SerializeEnum(serial, "BrandingType", EnumNames_BrandingType, &BrandingType);
    SerializeEnum(serial, "BrandingLabel", EnumNames_BrandingLabel, &BrandingLabel);
    SerializeEnum(serial, "BrandingAlignment", EnumNames_BrandingAlignment, &BrandingAlignment);
    serial->Serialize("AllowLogging", &AllowLogging, true);
    serial->Serialize("InternalVersion", &InternalVersion, 0);
    Config::Serialize(serial);
}

bool RootConfig::operator==(const RootConfig& other) const
{
    return Config::operator==(other) && BuildOptimization == other.BuildOptimization
        && BrandingType == other.BrandingType && BrandingLabel == other.BrandingLabel
        && BrandingAlignment == other.BrandingAlignment && AllowLogging == other.AllowLogging
        && InternalVersion == other.InternalVersion;
}

} // namespace Root
