// Image parameters: construction, the stored form and equality.
#include "API/Root/resources/ImageParameters.h"

#include "API/Root/resources/Image.h"
#include "Base/Serial.h"
#include "Root/RootEnums.gen.h"

namespace Root {

namespace {

// Builds, stores and compares the settings applied to an image. The constants here are the
// defaults Serialize hands over by address; they repeat the header's member initialisers and the
// default arguments of _New2, so a changed default has to change in all three places. The cached
// format stays out of the stored form but counts in equality.
const Rect g_defaultCrop(0.0f, 0.0f, 1.0f, 1.0f);
const Color g_defaultTint(255, 255, 255, 255);
const Vector2 g_defaultScale(1.0f, 1.0f);

} // namespace

ImageParameters ImageParameters::_New2(const QEN::WeakPtr<Image>& blendingImage, enum_int blendingImageMode,
    const Rect& crop, const Vector2& scale, const Color& tintColor)
{
    ImageParameters parameters;
    parameters.BlendingImage = blendingImage;
    parameters.BlendingImageMode = blendingImageMode;
    parameters.Crop = crop;
    parameters.Scale = scale;
    parameters.TintColor = tintColor;
    return parameters;
}

void ImageParameters::Serialize(QEN::Serial* serial)
{
    serial->SerializePointer("BlendingImage", &BlendingImage, Root::NodeOf(Image::sType), false);
    // The mode is stored with the help of the EnumNames_BlendingMode table; its default 0 is also
    // the field's initial value.
    serial->Serialize("BlendingImageMode", EnumNames_BlendingMode, &BlendingImageMode, 0);
    serial->SerializeMember("Crop", &Crop, &g_defaultCrop);
    serial->SerializeMember("TintColor", &TintColor, &g_defaultTint);
    serial->SerializeMember("Scale", &Scale, &g_defaultScale);
}

bool ImageParameters::operator==(const ImageParameters& other) const
{
    // Two objects with equal settings still differ when one holds a live cached format and the
    // other none. A blending image that has been destroyed compares like one never set.
    return BlendingImage.lock() == other.BlendingImage.lock() && BlendingImageMode == other.BlendingImageMode
        && Crop == other.Crop && TintColor == other.TintColor && Scale == other.Scale
        && CachedBlendingResourceFormat.lock() == other.CachedBlendingResourceFormat.lock();
}

} // namespace Root
