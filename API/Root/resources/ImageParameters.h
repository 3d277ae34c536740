// Root::ImageParameters: what is applied to an image resource: a blended second image and its mode, a crop
// rectangle, a tint colour and a scale.
#pragma once

#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace QEN {
class Abstract;
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class Image;

class ImageParameters {
public:
    static inline QEN::WeakPtr<APINode> sType;

    QEN::WeakPtr<Image> BlendingImage;
    // A Root::Enum_BlendingMode value.
    enum_int BlendingImageMode = 0;
    Rect Crop { 0.0f, 0.0f, 1.0f, 1.0f };
    Color TintColor { 255, 255, 255, 255 };
    Vector2 Scale { 1.0f, 1.0f };
    // The blending image's format last used; a cache, never stored.
    QEN::WeakPtr<QEN::Abstract> CachedBlendingResourceFormat;

    static ImageParameters _New() { return {}; }
    // Arguments left out take their defaults; the cached format starts empty.
    static ImageParameters _New2(const QEN::WeakPtr<Image>& blendingImage = nullptr, enum_int blendingImageMode = 0,
        const Rect& crop = Rect(0.0f, 0.0f, 1.0f, 1.0f), const Vector2& scale = Vector2(1.0f, 1.0f),
        const Color& tintColor = Color(255, 255, 255, 255));

    // Every field but the cached format.
    void Serialize(QEN::Serial* serial);

    // Every field, the cached format included, although it is never stored.
    bool operator==(const ImageParameters& other) const;
};

} // namespace Root
