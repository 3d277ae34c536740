// Root::Model: a 3-D model resource with its side files and the images it uses.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/resources/Resource.h"

namespace Root {

class Model : public Resource {
    QEN_OBJECT(Model)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    QEN::Array<String> AuxPaths;
    // Owned; each image's ParentResource is this model.
    QEN::Array<QEN::StrongPtr<Image>> AuxImages;
    FormatReference RFModel;
    // A conversion to the model format that failed, by a digest of what the model held afterwards: the draws ask for
    // the format on every frame, and the conversion is tried and reported again only once the model holds else.
    bool ConversionFailed = false;
    uint64_t FailedConversionDigest = 0;

    FormatReference Get_RFModel();
    // Get_RFModel without a copy of the reference: the draws read it for every hologram.
    const FormatReference& RefreshedRFModel();
    void Set_RFModel(const FormatReference& format) { RFModel = format; }
    // The ways of putting images into AuxImages; each makes this model their ParentResource, and a null image is
    // a fatal stop.
    void Set_AuxImages(const QEN::Array<QEN::StrongPtr<Image>>& images);
    void Func__Add_AuxImages(const QEN::StrongPtr<Image>& image);
    void Func__InsertAt_AuxImages(int32_t index, const QEN::StrongPtr<Image>& image);
    void Func__SetAt_AuxImages(int32_t index, const QEN::StrongPtr<Image>& image);

    static QEN::StrongPtr<Model> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Model() override;

    // Own members first, then the resource's.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Model& other) const;

private:
    // The formats with their status, the file names and the images: what the model's import reads.
    uint64_t ConversionDigest() const;

protected:
    Model() = default;
    Model(const Model& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Model, "class Root::Model")
