// Root::RootConfig: the Root plug-in's configuration in the project: build goal, branding and the logging switch.
#pragma once

#include "API/Root/project/Config.h"
#include "Root/RootEnums.gen.h"

namespace Root {

class RootConfig : public Config {
    QEN_OBJECT(RootConfig)
public:
    Enum_BuildOptimization BuildOptimization = Enum_BuildOptimization::E_Faster;
    Enum_BrandingType BrandingType = Enum_BrandingType::E_PopupSplash;
    Enum_BrandingLabel BrandingLabel = Enum_BrandingLabel::E_MadeWith;
    Enum_BrandingAlignment BrandingAlignment = Enum_BrandingAlignment::E_Center;
    bool AllowLogging = true;
    // A new configuration carries the current version; a stored one without it reads as 0.
    int32_t InternalVersion = 1001001;

    static QEN::StrongPtr<RootConfig> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    // "Powered By" or "Made With": the one place the branding label text is made.
    String GetBrandingLabelText() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RootConfig& other) const;
    RootConfig& operator=(const RootConfig& other) = default;

protected:
    RootConfig() = default;
    RootConfig(const RootConfig& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::RootConfig, "class Root::RootConfig")
