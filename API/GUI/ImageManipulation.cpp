// Derived images: rasterize, blend, crop, tint and scale, each result kept in the source format's store.
#include "API/GUI/RFImage.h"

#include "API/GUI/FreeImageLibrary.h"
#include "API/GUI/ResourceImageParametersMetadata.h"

#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Root/RootEnums.gen.h"
#include "Support/svg/Svg.h"
#include "Toolkit/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace GUI {

namespace {

using Raster = RFImage::Raster;
using ImageHandle = QEN::StrongPtr<Root::Image>;

// Turns a request for blending, crop, tint and scale into a derived image in a fixed order:
// rasterize a vector source, blend, crop, tint, scale. A step records its part of the request in
// shared metadata and, unless a stored image already matches, makes a new BGRA32 raster that goes
// into the source format's SubResources, where later calls look first. The current image is handed
// from step to step, so each one works on the result before it. A request that changes nothing
// gives back the source image itself, and a failing step ends the call with null.
bool IsWhite(const Root::Color& color)
{
    return color.Red == 255 && color.Green == 255 && color.Blue == 255 && color.Alpha == 255;
}

bool IsUnitScale(const Root::Vector2& scale)
{
    return scale.X == 1.0f && scale.Y == 1.0f;
}

bool IsWholeCrop(const Root::Rect& crop)
{
    return crop.X == 0.0f && crop.Y == 0.0f && crop.Width == 1.0f && crop.Height == 1.0f;
}

// The ceiling in double precision, through float, truncated; beyond the range the nearest limit, NaN 0.
int32_t Ceil(float value)
{
    // A size of 100.2 becomes 101, so a partly covered last pixel still gets its own column or
    // row.
    return QEN::SaturatingCast<int32_t>(float(std::ceil(double(value))));
}

// The one rasterizer of the process.
Support::Svg::NSVGrasterizer* Rasterizer()
{
    static Support::Svg::NSVGrasterizer* rasterizer = Support::Svg::nsvgCreateRasterizer();
    return rasterizer;
}

// A new BGRA32 raster with every byte zero, or null when the size cannot be held.
Raster NewRaster(int32_t width, int32_t height)
{
    if (!RFImage::FitsRasterBound(width, height))
        return {};
    auto raster = std::make_shared<Toolkit::gui_image>(width, height, Toolkit::GUI_IMAGE_BGRA32);
    if (!raster->get_data())
        return {};
    // Later steps rely on the zeros: a refused blit or a masked-out pixel writes nothing and must
    // read as transparent. The factors are widened first, because width * height * 4 can exceed 32
    // bits.
    std::memset(raster->get_data(), 0, size_t(width) * size_t(height) * 4);
    return raster;
}

size_t PixelCount(const Toolkit::gui_image& raster)
{
    return size_t(raster.get_size().width) * size_t(raster.get_size().height);
}

// The raster of an image's format (the source's own format for the source) converted in place to BGRA32, or null.
Raster SourceRaster(ImageHandle& image, RFImage& source)
{
    QEN::StrongPtr<RFImage> format;
    RFImage* holder = &source;
    // The source image is served by the format at hand. Another image goes through RFImage::Of,
    // which may replace the caller's handle with the resolved image.
    if (image.Ptr() != source.Resource.lock().Ptr()) {
        format = image ? RFImage::Of(image) : nullptr;
        holder = format.Ptr();
    }
    if (!holder || !holder->RasterImage || !holder->RasterImage->get_data())
        return {};
    // The conversion changes the format's own raster and the result shares it, so callers must
    // only read from it.
    holder->RasterImage->convert(Toolkit::GUI_IMAGE_BGRA32);
    return holder->RasterImage;
}

// Takes channel values from 0 to 255 and truncates each division. With a = 200 and b = 100,
// additive gives min(255, 300) = 255, multiplicative 20000 / 255 = 78, screen 255 - 8525 / 255 =
// 222 and difference 100.
uint8_t BlendChannel(int32_t mode, int32_t a, int32_t b)
{
    switch (Root::Enum_BlendingMode(mode)) {
    case Root::Enum_BlendingMode::E_Additive:
        return uint8_t(std::min(255, a + b));
    case Root::Enum_BlendingMode::E_Multiplicative:
        return uint8_t(a * b / 255);
    case Root::Enum_BlendingMode::E_Screen:
        return uint8_t(255 - (255 - a) * (255 - b) / 255);
    case Root::Enum_BlendingMode::E_Overlay:
        // The first image picks the branch: a = 100, b = 200 gives 40000 / 255 = 156, while a =
        // 200, b = 100 gives 255 - 17050 / 255 = 189.
        return uint8_t(a < 128 ? 2 * a * b / 255 : 255 - 2 * (255 - a) * (255 - b) / 255);
    case Root::Enum_BlendingMode::E_Difference:
        return uint8_t(std::abs(a - b));
    case Root::Enum_BlendingMode::E_Burn:
        // Tested before b, so a full channel stays 255 even where b is 0; the test of b then keeps
        // the division from a zero divisor. With a = 200 and b = 100 the result is 255 - 14025 /
        // 100 = 115.
        if (a == 255)
            return 255;
        return b == 0 ? 0 : uint8_t(255 - std::min(255, (255 - a) * 255 / b));
    case Root::Enum_BlendingMode::E_Dodge:
        // The mirror of burn: a = 0 stays 0 even where b is 255, and b = 255 is caught before it
        // makes the divisor zero.
        if (a == 0)
            return 0;
        return b == 255 ? 255 : uint8_t(std::min(255, a * 255 / (255 - b)));
    default:
        return 0;
    }
}

// D from A and B, all BGRA32 of one size.
void Blend(int32_t mode, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, a += 4, b += 4, d += 4) {
        switch (Root::Enum_BlendingMode(mode)) {
        case Root::Enum_BlendingMode::E_Normal:
            // This mode is a product over all four channels, alpha included: 128 and 128 give
            // 16384 / 255 = 64.
            for (int c = 0; c < 4; ++c)
                d[c] = uint8_t(a[c] * b[c] / 255);
            break;
        case Root::Enum_BlendingMode::E_MaskAbsolute:
            // A's pixel is copied only where B is fully transparent. Elsewhere D keeps the zeros
            // it was created with.
            if (b[3] == 0)
                std::memcpy(d, a, 4);
            break;
        // A mode outside the range writes nothing, which leaves D transparent.
        default:
            // The separable modes work per colour channel; the first image keeps its alpha.
            if (mode < 0 || mode > int32_t(Root::Enum_BlendingMode::E_MaskAbsolute))
                break;
            for (int c = 0; c < 3; ++c)
                d[c] = BlendChannel(mode, a[c], b[c]);
            d[3] = a[3];
            break;
        }
    }
}

// The work of one manipulation call.
class Manipulation {
public:
    // Keeps references to the format and the request, so the object must not outlive the call that
    // made it.
    Manipulation(RFImage& format, Root::ImageParameters& request)
        : m_format(format)
        , m_request(request)
        , m_metadata(ResourceImageParametersMetadata::Func__New())
    {
    }

    ImageHandle Run();

private:
    ImageHandle Find(const Root::ImageParameters& parameters) const;
    void Add(const Raster& raster);
    bool Rasterize(int32_t width, int32_t height, float scale);
    bool BlendWith(const QEN::StrongPtr<RFImage>& blending);
    bool Crop();
    bool Tint();
    bool Scale(int32_t width, int32_t height);

    RFImage& m_format;
    Root::ImageParameters& m_request;
    // Describes the steps done so far, not the whole request, so an intermediate result can be
    // found again by another request that begins the same way.
    QEN::StrongPtr<ResourceImageParametersMetadata> m_metadata;
    // What the next step reads: null until Run sets it to the source, then replaced by each step
    // that succeeds.
    ImageHandle m_current;
};

ImageHandle Manipulation::Find(const Root::ImageParameters& parameters) const
{
    for (const QEN::StrongPtr<Root::Resource>& entry : m_format.SubResources) {
        // Entries a script added without metadata, or with another kind, never match.
        const auto* metadata
            = entry ? dynamic_cast<const ResourceImageParametersMetadata*>(entry->Metadata.Ptr()) : nullptr;
        // The parameters must match as a whole, and the first match in stored order wins. The
        // image test has to come before the static cast.
        if (metadata && metadata->Parameters == parameters && dynamic_cast<Root::Image*>(entry.Ptr()))
            return QEN::StaticCast<Root::Image>(entry);
    }
    return {};
}

void Manipulation::Add(const Raster& raster)
{
    ImageHandle image = Root::Image::Func__New();
    image->Width = raster->get_size().width;
    image->Height = raster->get_size().height;
    // A clone, because later steps go on changing m_metadata and would otherwise alter the key of
    // this entry.
    image->Metadata = m_metadata->AbstractClone();
    QEN::StrongPtr<RFImage> format = RFImage::Func__New();
    format->RasterImage = raster;
    image->AddFormat(format);
    image->ParentResource = m_format.Resource;
    auto& store = m_format.SubResources;
    // The oldest entry makes room: with a limit of 10 and 10 stored, 11 > 10 drops the first. A
    // lookup does not renew an entry's place, and the new image is stored even at a limit of 0.
    if (!store.empty() && int64_t(store.size()) + 1 > int64_t(m_format.Manipulations))
        store.erase(store.begin());
    store.push_back(image);
    // The strong handle keeps the image usable by the next step even when that step's Add erases
    // its entry.
    m_current = image;
}

bool Manipulation::Rasterize(int32_t width, int32_t height, float scale)
{
    // Records the uniform factor, not the requested pair, so requests for 2 x 1 and 2 x 2 share
    // one raster.
    m_metadata->Parameters.Scale = Root::Vector2(scale, scale);
    if (ImageHandle found = Find(m_metadata->Parameters)) {
        m_current = found;
        return true;
    }
    Raster raster = NewRaster(width, height);
    if (!raster)
        return false;
    uint8_t* pixels = raster->get_data();
    Support::Svg::nsvgRasterize(
        Rasterizer(), m_format.VectorImage.get(), 0.0f, 0.0f, scale, pixels, width, height, width * 4);
    // The rasterizer writes red first and BGRA32 wants blue first, so the two bytes change places.
    for (size_t i = 0, n = PixelCount(*raster); i < n; ++i)
        std::swap(pixels[4 * i], pixels[4 * i + 2]);
    Add(raster);
    return true;
}

bool Manipulation::BlendWith(const QEN::StrongPtr<RFImage>& blending)
{
    m_metadata->Parameters.BlendingImage = m_request.BlendingImage;
    m_metadata->Parameters.BlendingImageMode = m_request.BlendingImageMode;
    Raster a = SourceRaster(m_current, m_format);
    Raster b = blending->RasterImage;
    if (!a || !b || !b->get_data())
        return false;
    // Nothing is stretched to fit. For a vector source A already has its rasterized size: a 100 x
    // 100 drawing at scale 2 needs a blending image of 200 x 200.
    if (a->get_size().width != b->get_size().width || a->get_size().height != b->get_size().height) {
        QEN::LogError("Source image sizes do not match for blend operation.");
        return false;
    }
    // Converts the blending image's own raster in place, after the size check, so a mismatched
    // image keeps its pixel format.
    b->convert(Toolkit::GUI_IMAGE_BGRA32);
    Raster d = NewRaster(a->get_size().width, a->get_size().height);
    if (!d)
        return false;
    Blend(m_request.BlendingImageMode, a->get_data(), b->get_data(), d->get_data(), PixelCount(*a));
    Add(d);
    return true;
}

bool Manipulation::Crop()
{
    m_metadata->Parameters.Crop = m_request.Crop;
    if (ImageHandle found = Find(m_metadata->Parameters)) {
        m_current = found;
        return true;
    }
    const float w = float(m_current->Width);
    const float h = float(m_current->Height);
    const Root::Rect& crop = m_request.Crop;
    // The crop is in fractions of the current image: with w = 200, X = 0.25 and Width = 0.5,
    // columns start at 50 and 100 are taken.
    const auto cw = QEN::SaturatingCast<int32_t>(w * crop.Width);
    const auto ch = QEN::SaturatingCast<int32_t>(h * crop.Height);
    const auto sx = QEN::SaturatingCast<int32_t>(w * crop.X);
    const auto sy = QEN::SaturatingCast<int32_t>(h * crop.Y);
    Raster source = SourceRaster(m_current, m_format);
    Raster raster = NewRaster(cw, ch);
    if (!source || !raster)
        return false;
    // A rectangle that leaves the source is refused by the blit; the crop then stays transparent.
    raster->blit(0, 0, source.get(), sx, sy, cw, ch);
    Add(raster);
    return true;
}

bool Manipulation::Tint()
{
    m_metadata->Parameters.TintColor = m_request.TintColor;
    if (ImageHandle found = Find(m_metadata->Parameters)) {
        m_current = found;
        return true;
    }
    Raster source = SourceRaster(m_current, m_format);
    if (!source)
        return false;
    Raster raster = NewRaster(source->get_size().width, source->get_size().height);
    if (!raster)
        return false;
    const Root::Color& tint = m_request.TintColor;
    // In the byte order of BGRA32, so that i % 4 below picks the channel's own factor. A factor of
    // 128 turns 200 into 25600 / 255 = 100, and 255 leaves a value as it is.
    const uint8_t factors[4] = { tint.Blue, tint.Green, tint.Red, tint.Alpha };
    const uint8_t* in = source->get_data();
    uint8_t* out = raster->get_data();
    for (size_t i = 0, n = PixelCount(*source) * 4; i < n; ++i)
        out[i] = uint8_t(in[i] * factors[i % 4] / 255);
    Add(raster);
    return true;
}

bool Manipulation::Scale(int32_t width, int32_t height)
{
    // Replaces the uniform factor that Rasterize may have recorded, so the stored entry carries
    // the scale as requested.
    m_metadata->Parameters.Scale = m_request.Scale;
    Raster source = SourceRaster(m_current, m_format);
    Raster raster = NewRaster(width, height);
    if (!source || !raster)
        return false;
    LoadFreeImage();
    const Toolkit::gui_size size = source->get_size();
    // The first FALSE makes the bitmap borrow the pixels instead of copying them, so source must
    // live until the unload. The last one, the row order, has to agree with the conversion back or
    // the image would be flipped.
    FIBITMAP* view = FreeImage_ConvertFromRawBitsEx(FALSE, source->get_data(), FIT_BITMAP, size.width, size.height,
        size.width * 4, 32, 0xFF0000, 0xFF00, 0xFF, FALSE);
    if (!view)
        return false;
    FIBITMAP* scaled = FreeImage_Rescale(view, width, height, FILTER_CATMULLROM);
    // Released before the result is tested, so that it is freed on failure too.
    FreeImage_Unload(view);
    if (!scaled)
        return false;
    FreeImage_ConvertToRawBits(raster->get_data(), scaled, width * 4, 32, 0xFF0000, 0xFF00, 0xFF, FALSE);
    FreeImage_Unload(scaled);
    Add(raster);
    return true;
}

ImageHandle Manipulation::Run()
{
    QEN::StrongPtr<Root::Resource> resource = m_format.Resource.lock();
    ImageHandle self = dynamic_cast<Root::Image*>(resource.Ptr()) ? QEN::StaticCast<Root::Image>(resource) : nullptr;
    ImageHandle blendingImage = m_request.BlendingImage.lock();
    // A vector source is excluded, since it has no pixels to show before it is rasterized.
    if (!m_format.VectorImage && IsWhite(m_request.TintColor) && IsUnitScale(m_request.Scale)
        && IsWholeCrop(m_request.Crop) && !blendingImage)
        return self;

    QEN::StrongPtr<RFImage> blending = blendingImage ? RFImage::Of(blendingImage) : nullptr;
    // Written into the caller's request. A blending image that yields no format gives null here,
    // and the blend step is then left out.
    m_request.CachedBlendingResourceFormat = blending;
    // A hit for the complete request spares all the steps.
    if (ImageHandle found = Find(m_request))
        return found;

    m_current = self;
    if (!m_current)
        return {};
    float fw = float(m_current->Width);
    float fh = float(m_current->Height);
    if (m_format.VectorImage) {
        // The drawing's own size counts for a vector source, not the size noted in the image.
        fw = m_format.VectorImage->width;
        fh = m_format.VectorImage->height;
    }
    const Root::Vector2& scale = m_request.Scale;
    const int32_t tw = Ceil(scale.X * fw);
    const int32_t th = Ceil(fh * scale.Y);
    // The larger factor serves both axes, so a later resize only has to shrink. A 100 x 50 drawing
    // at scale 2 x 1 has the target 200 x 50 and is rasterized at 200 x 100.
    const float m = std::max(scale.X, scale.Y);
    const int32_t rw = Ceil(m * fw);
    const int32_t rh = Ceil(m * fh);

    if (m_format.VectorImage && !Rasterize(rw, rh, m))
        return {};
    if (blending && !BlendWith(blending))
        return {};
    if (!IsWholeCrop(m_request.Crop) && !Crop())
        return {};
    if (!IsWhite(m_request.TintColor) && !Tint())
        return {};
    // An equal scale on both axes is complete after rasterizing; resampling again would only blur
    // it.
    const bool rasterizedAtSize = m_format.VectorImage && tw == rw && th == rh;
    if (!rasterizedAtSize && !IsUnitScale(scale) && !Scale(tw, th))
        return {};
    return m_current;
}

} // namespace

QEN::StrongPtr<Root::Image> RFImage::Func_ManipulateImage(Root::ImageParameters& parameters)
{
    return Manipulation(*this, parameters).Run();
}

QEN::StrongPtr<Root::Image> RFImage::ManipulateHook(
    const QEN::StrongPtr<Root::ResourceFormat>& format, Root::ImageParameters& parameters)
{
    // A null handle and a format of another kind both fail the cast and give null.
    auto* image = dynamic_cast<RFImage*>(format.Ptr());
    if (!image)
        return {};
    return image->Func_ManipulateImage(parameters);
}

QEN::StrongPtr<RFImage> RFImage::Of(QEN::StrongPtr<Root::Image>& image)
{
    if (!image)
        return {};
    QEN::StrongPtr<Root::ResourceFormat> format;
    // An image with a domain still to be resolved is looked up there by its URI. The caller's
    // handle is then replaced by the image found, which is why it comes by reference.
    if (QEN::StrongPtr<QEN::Abstract> domain = image->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::Resource> found = Root::Resource::Func_FindURI(image->GetURI(), domain);
        // A placeholder or a resource of another kind gives null and leaves the caller's handle as
        // it was.
        if (!found || found->Is_Placeholder() || !dynamic_cast<Root::Image*>(found.Ptr()))
            return {};
        image = QEN::StaticCast<Root::Image>(found);
        format = image->Func_ConvertFormat(Root::NodeOf(sType), true);
    } else {
        format = image->Get_RFImage().lock();
    }
    if (!dynamic_cast<RFImage*>(format.Ptr()))
        return {};
    return QEN::StaticCast<RFImage>(format);
}

} // namespace GUI
