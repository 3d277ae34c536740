// GUI::ResourceImageParametersMetadata: the crop, scale, tint and blend an image resource is prepared with; also the
// tag of every image derived by a manipulation.
#pragma once

#include "API/Root/resources/ImageParameters.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

namespace GUI {

class ResourceImageParametersMetadata : public QEN::Abstract {
    QEN_OBJECT(ResourceImageParametersMetadata)

public:
    Root::ImageParameters Parameters;

    static QEN::StrongPtr<ResourceImageParametersMetadata> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~ResourceImageParametersMetadata() override = default;

    const Root::ImageParameters& Get_Parameters() const { return Parameters; }
    void Set_Parameters(const Root::ImageParameters& parameters) { Parameters = parameters; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const ResourceImageParametersMetadata& other) const;

protected:
    ResourceImageParametersMetadata() = default;
    ResourceImageParametersMetadata(const ResourceImageParametersMetadata& other) = default;
    ResourceImageParametersMetadata& operator=(const ResourceImageParametersMetadata& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::ResourceImageParametersMetadata, "class GUI::ResourceImageParametersMetadata")
