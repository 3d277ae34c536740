// GUI::RFImage: the pixels of an image resource for the GUI: read from files or memory, derived, exported as PNG.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Color.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <memory>

namespace Toolkit {
class gui_image;
}

namespace Support::Svg {
struct NSVGimage;
}

namespace GUI {

class RFImage : public Root::ResourceFormat {
    QEN_OBJECT(RFImage)

public:
    // Shared handles: a clone or an overwritten format may refer to the same picture, which goes once both are done.
    using Raster = std::shared_ptr<Toolkit::gui_image>;
    using Vector = std::shared_ptr<Support::Svg::NSVGimage>;

    Raster RasterImage;
    // Set only for SVG pictures; the raster then stays empty until a manipulation draws one.
    Vector VectorImage;
    // The most derived images kept in SubResources.
    int32_t Manipulations = 16;

    // A decoded picture may need at most this many bytes as 32-bit pixels; larger ones are refused as unreadable.
    static constexpr int64_t kMaxRasterBytes = int64_t(256) << 20;

    static QEN::StrongPtr<RFImage> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~RFImage() override;

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    String Get_FileFilters() override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    void Func_Terminate() override;

    Root::Color Func_GetPixel(int32_t x, int32_t y);
    void Func_SetPixel(int32_t x, int32_t y, const Root::Color& color);
    // The image the parameters derive from this one (ImageManipulation.cpp); the blending format is cached in them.
    QEN::StrongPtr<Root::Image> Func_ManipulateImage(Root::ImageParameters& parameters);
    // The same with a private copy of the parameters.
    QEN::StrongPtr<Root::Image> Func_ManipulateImage(const Root::ImageParameters& parameters)
    {
        Root::ImageParameters request = parameters;
        return Func_ManipulateImage(request);
    }
    // A temporary request would lose the cached format: callers (the script glue among them) pass their own record.
    QEN::StrongPtr<Root::Image> Func_ManipulateImage(Root::ImageParameters&& parameters) = delete;

    int32_t Get_Manipulations() const { return Manipulations; }
    void Set_Manipulations(int32_t count) { Manipulations = count; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFImage& other) const;

    // The GUI::RFImage of an image, resolving a placeholder first (the handle is then replaced by the resource).
    static QEN::StrongPtr<RFImage> Of(QEN::StrongPtr<Root::Image>& image);
    // Root::Image::sManipulate: the manipulation of an image's format, with the caller's parameters.
    static QEN::StrongPtr<Root::Image> ManipulateHook(
        const QEN::StrongPtr<Root::ResourceFormat>& format, Root::ImageParameters& parameters);

    // Decoders of outside data, shared with the fuzz target: a BGRA32 raster or null.
    static Raster DecodeFreeImageMemory(const uint8_t* data, size_t size);
    // Whether a picture of that size fits the raster bound.
    static bool FitsRasterBound(int64_t width, int64_t height);

protected:
    RFImage() = default;
    RFImage(const RFImage& other) = default;
    RFImage& operator=(const RFImage& other) = default;

private:
    int32_t ExportTo(const FormatHandle& destination);
    // The byte offset of a pixel after the three checks, or -1 after logging the failed one.
    int64_t PixelOffset(int32_t x, int32_t y, int32_t& format) const;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::RFImage, "class GUI::RFImage")
