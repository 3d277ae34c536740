// Root::Image: a picture resource; hands the GUI its image format and the renderer its texture.
#pragma once

#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/values/Vector2.h"

namespace Root {

class Image : public Resource {
    QEN_OBJECT(Image)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    int32_t Width = 0;
    int32_t Height = 0;
    FormatReference RFImage;
    FormatReference RFTexture;

    // The GUI image format's manipulation, which caches the blending image's format in the parameters; installed by
    // the GUI module.
    using ManipulateFunction
        = QEN::StrongPtr<Image> (*)(const QEN::StrongPtr<ResourceFormat>& imageFormat, ImageParameters& parameters);
    static inline ManipulateFunction sManipulate = nullptr;

    FormatReference Get_RFImage();
    FormatReference Get_RFTexture();
    // What Get_RFTexture answers, held by the image: no handle is copied for a caller that only looks.
    const FormatReference& RefreshedRFTexture();
    void Set_RFImage(const FormatReference& format) { RFImage = format; }
    void Set_RFTexture(const FormatReference& format) { RFTexture = format; }
    Vector2 Get_Size() const { return Vector2(float(Width), float(Height)); }
    // The parameters are the caller's own: the manipulation writes their cached blending format.
    QEN::StrongPtr<Image> Func_ManipulateImage(ImageParameters& parameters);

    static QEN::StrongPtr<Image> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Image() override;

    // Own members first, then the resource's.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Image& other) const;

protected:
    Image() = default;
    Image(const Image& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Image, "class Root::Image")
