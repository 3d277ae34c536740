// The atlas design: images cut into sections, sections packed by a guillotine packer into power-of-two canvases,
// pixels copied and their borders extruded into the padding; and the drawing of one item through a render context.
#include "API/GUI/RFImageAtlas.h"

#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/RectInt.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Toolkit/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace GUI {

namespace {

// Gives the smallest power of two not below value: 100 becomes 128, 128 stays 128, and zero or
// less gives 0. The 64-bit type leaves room for doubling past the int32_t range.
int64_t RoundPower2(int64_t value)
{
    if (value <= 0)
        return 0;
    int64_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Copies one pixel of a canvas to another place on it.
void CopyPixel(Toolkit::gui_image& canvas, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    // The casts to unsigned turn a negative coordinate into a huge one, so a single comparison for
    // each value covers both ends. A copy that would start or end outside the canvas is dropped.
    const Toolkit::gui_size size = canvas.get_size();
    if (uint32_t(fromX) >= uint32_t(size.width) || uint32_t(fromY) >= uint32_t(size.height)
        || uint32_t(toX) >= uint32_t(size.width) || uint32_t(toY) >= uint32_t(size.height))
        return;
    const size_t pixel = size_t(canvas.get_bits_per_pixel() / 8);
    uint8_t* data = canvas.get_data();
    // Rows are taken to lie directly after one another, width times pixel size apart, with no
    // filler bytes at the end of a row.
    const size_t stride = size_t(size.width) * pixel;
    std::memmove(data + size_t(toY) * stride + size_t(toX) * pixel,
        data + size_t(fromY) * stride + size_t(fromX) * pixel, pixel);
}

// Every padding pixel around the section takes its nearest edge or corner pixel, ring by ring.
void Extrude(Toolkit::gui_image& canvas, const Root::RectInt& rect, int32_t padding)
{
    // Reads its source pixels from the canvas itself, so the section must already have been copied
    // to rect. Ring k is the frame of pixels at distance k from the section: the four sides are
    // filled first, then the corners.
    const int32_t x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
    for (int32_t k = 1; k <= padding; ++k) {
        for (int32_t row = y; row < y + h; ++row)
            CopyPixel(canvas, x, row, x - k, row);
        for (int32_t column = x; column < x + w; ++column)
            CopyPixel(canvas, column, y, column, y - k);
        for (int32_t row = y; row < y + h; ++row)
            CopyPixel(canvas, x + w - 1, row, x + w - 1 + k, row);
        for (int32_t column = x; column < x + w; ++column)
            CopyPixel(canvas, column, y + h - 1, column, y + h - 1 + k);
        // Each corner of ring k is an L-shaped strip, since the pixels inside it belong to smaller
        // rings. For k = 2 the top left corner sets (x-2, y-2), (x-2, y-1) and (x-1, y-2); (x-1,
        // y-1) was set with k = 1. That is why pairs with both i and j above zero are skipped.
        for (int32_t i = 0; i < k; ++i) {
            for (int32_t j = 0; j < k; ++j) {
                if (i != 0 && j != 0)
                    continue;
                CopyPixel(canvas, x, y, x - k + i, y - k + j);
                CopyPixel(canvas, x + w - 1, y, x + w - 1 + k - i, y - k + j);
                CopyPixel(canvas, x, y + h - 1, x - k + i, y + h - 1 + k - j);
                CopyPixel(canvas, x + w - 1, y + h - 1, x + w - 1 + k - i, y + h - 1 + k - j);
            }
        }
    }
}

// Places the block w x h at the start of the free rectangle at index and splits what is left of it.
void Split(std::vector<Root::RectInt>& free, size_t index, int32_t w, int32_t h)
{
    // A copy, not a reference: the slot is overwritten below and push_back may move the vector's
    // storage. The caller must have checked that the block fits, or the leftover sizes become
    // negative.
    Root::RectInt r = free[index];
    if (w == r.Width && h == r.Height) {
        // A used-up rectangle stays in the list.
        free[index] = Root::RectInt(r.X, r.Y, 0, 0);
    } else if (w == r.Width) {
        free[index] = Root::RectInt(r.X, r.Y + h, r.Width, r.Height - h);
    } else if (h == r.Height) {
        // The two equal-side cases leave one leftover strip instead of two, so the list gains no
        // empty rectangle.
        free[index] = Root::RectInt(r.X + w, r.Y, r.Width - w, r.Height);
    } else if (r.Width - w < r.Height - h) {
        // The cut gives the wider of the two margins its full length. A 100 x 60 block in a 256 x
        // 256 rectangle leaves margins of 156 and 196, so the slot becomes (100, 0, 156, 60) and
        // the full-width strip (0, 60, 256, 196) is appended.
        free[index] = Root::RectInt(r.X + w, r.Y, r.Width - w, h);
        free.push_back(Root::RectInt(r.X, r.Y + h, r.Width, r.Height - h));
    } else {
        // The mirrored cut, also used when both margins are equal: a 60 x 100 block in 256 x 256
        // leaves (0, 100, 60, 156) in the slot and appends the full-height strip (60, 0, 196,
        // 256).
        free[index] = Root::RectInt(r.X, r.Y + h, w, r.Height - h);
        free.push_back(Root::RectInt(r.X + w, r.Y, r.Width - w, r.Height));
    }
}

} // namespace

QEN::StrongPtr<RFImageAtlas> RFImageAtlas::Func__New()
{
    QEN::StrongPtr<RFImageAtlas> format = QEN::NewPtr<RFImageAtlas>();
    format->Constructor();
    format->PostInit();
    return format;
}

bool RFImageAtlas::Func_CanImport(const TypeHandle& sourceType)
{
    // The owning resource is held weakly, so it may be gone by now. Import is offered only while
    // it exists and is an image list, and only from that list's RFImageList format.
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource || !sourceType)
        return false;
    return TypeIsA<Root::ImageList>(Root::NodeOf(resource->GetType())) && TypeIsA<RFImageList>(sourceType);
}

int32_t RFImageAtlas::Func_Import(const FormatHandle& source)
{
    QEN::CheckPointer(source);
    auto* list = TypeIsA<RFImageList>(TypeOf(source)) ? dynamic_cast<RFImageList*>(source.Ptr()) : nullptr;
    if (!list)
        return Root::FormatFailed;
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    QEN::CheckPointer(resource);
    auto* imageList = dynamic_cast<Root::ImageList*>(resource.Ptr());
    if (!imageList)
        return Root::FormatFailed;
    const int32_t padding = imageList->Padding;
    const int32_t maximum = imageList->MaximumDimension;
    // From here on the previous design is discarded; the failures above leave it as it was. Items
    // gets one entry for each list image, also for empty handles, so an item number equals the
    // image's index in the list.
    Canvases.clear();
    Items.clear();
    Items.resize(list->Images.size());
    // No section could be smaller than one pixel.
    if (padding < 0 || int64_t(maximum) <= 2 * int64_t(padding)) {
        QEN::LogError("Atlas design failed.");
        return Root::FormatFailed;
    }
    // The largest section side that still fits a canvas of maximum size once padding is added on
    // both sides. Later steps rely on this: no padded section is larger than maximum.
    const int32_t side = maximum - 2 * padding;

    // Sectioning.
    std::vector<QEN::StrongPtr<RFImage>> formats(list->Images.size());
    // Starts at 24 and can only rise, so one raster with more bits per pixel switches all canvases
    // of this atlas to the alpha variant.
    int32_t depth = 24;
    for (size_t i = 0; i < list->Images.size(); ++i) {
        QEN::StrongPtr<Root::Image> image = list->Images[i];
        // A script can put an empty handle into the list: its item stays without sections.
        if (!image)
            continue;
        // Must come before the width and height are read, because resolving a placeholder replaces
        // the handle in image with the real resource.
        formats[i] = RFImage::Of(image);
        if (formats[i] && formats[i]->RasterImage)
            depth = std::max(depth, formats[i]->RasterImage->get_bits_per_pixel());
        const int32_t width = image->Width;
        const int32_t height = image->Height;
        ImageAtlasItem& item = Items[i];
        item.Size = Root::Vector2(float(width), float(height));
        // Division rounded up without adding side to width first. With maximum 1024 and padding 2,
        // side is 1020, and an image 2500 wide gets 2499 / 1020 + 1 = 3 columns of 1020, 1020 and
        // 460 pixels. An image without extent gets no sections.
        const int32_t columns = width > 0 ? (width - 1) / side + 1 : 0;
        const int32_t rows = height > 0 ? (height - 1) / side + 1 : 0;
        item.Sections.resize(size_t(columns) * size_t(rows));
        for (int32_t c = 0; c < columns; ++c) {
            for (int32_t r = 0; r < rows; ++r) {
                // Sections are stored column by column, so the row index runs fastest.
                ImageAtlasItemSection& section = item.Sections[size_t(c * rows + r)];
                const int32_t x = c * side;
                const int32_t y = r * side;
                const int32_t w = std::min(width, x + side) - x;
                const int32_t h = std::min(height, y + side) - y;
                section.SourceImageRect = Root::RectInt(x, y, w, h);
                // The section's place as fractions of the whole image, which drawing later uses to
                // find its share of the target area.
                section.SourceTextureRect = Root::Rect(float(x) / float(width), float(y) / float(height),
                    float(w) / float(width), float(h) / float(height));
            }
        }
    }
    const bool alpha = depth != 24;

    // Each pass fills one canvas, number k. Sections that find no room keep CanvasIndex -1 and are
    // taken up by the next pass.
    for (int32_t k = 0;; ++k) {
        int64_t maxSide = 0;
        int64_t area = 0;
        for (const ImageAtlasItem& item : Items) {
            for (const ImageAtlasItemSection& section : item.Sections) {
                if (section.CanvasIndex != -1)
                    continue;
                const Root::RectInt& s = section.SourceImageRect;
                // The longest side counts the padding but the area does not, so the area gives
                // only a lower estimate of the canvas needed. Too small a start is corrected by
                // the retries below.
                maxSide = std::max({ maxSide, int64_t(s.Width) + 2 * padding, int64_t(s.Height) + 2 * padding });
                area += int64_t(s.Width) * int64_t(s.Height);
            }
        }
        int64_t size = RoundPower2(maxSide);
        // Three 100 x 100 sections with padding 2 start at 128, the power of two for 104; 128 *
        // 128 = 16384 is less than 30000, so the first attempt uses 256.
        while (size > 0 && size * size < area && size < maximum)
            size *= 2;
        size = std::min<int64_t>(size, maximum);

        bool notFit = false;
        bool placedAny = false;
        for (;;) {
            // A retry with a larger canvas takes back the placements of this canvas only; those on
            // earlier canvases stay.
            for (ImageAtlasItem& item : Items)
                for (ImageAtlasItemSection& section : item.Sections)
                    if (section.CanvasIndex == k)
                        section.CanvasIndex = -1;
            notFit = false;
            placedAny = false;
            std::vector<Root::RectInt> free { Root::RectInt(0, 0, int32_t(size), int32_t(size)) };
            bool aborted = false;
            for (ImageAtlasItem& item : Items) {
                for (ImageAtlasItemSection& section : item.Sections) {
                    if (section.CanvasIndex != -1)
                        continue;
                    const int32_t w = section.SourceImageRect.Width + 2 * padding;
                    const int32_t h = section.SourceImageRect.Height + 2 * padding;
                    size_t found = free.size();
                    // First fit: the earliest free rectangle that holds the padded block is taken,
                    // even if a later one would fit more tightly.
                    for (size_t f = 0; f < free.size(); ++f) {
                        if (w <= free[f].Width && h <= free[f].Height) {
                            found = f;
                            break;
                        }
                    }
                    if (found == free.size()) {
                        notFit = true;
                        // While the canvas can still grow, one miss makes the attempt worthless
                        // and it is abandoned. At maximum size the search goes on instead, since
                        // smaller sections may still fill the gaps.
                        if (size < maximum) {
                            aborted = true;
                            break;
                        }
                        continue;
                    }
                    section.CanvasIndex = k;
                    // The free rectangle includes the padding, while ImageRect is the inner part
                    // that receives the picture's own pixels.
                    section.ImageRect = Root::RectInt(free[found].X + padding, free[found].Y + padding,
                        section.SourceImageRect.Width, section.SourceImageRect.Height);
                    placedAny = true;
                    Split(free, found, w, h);
                }
                // The break above leaves only the section loop; this one ends the attempt for the
                // remaining items as well.
                if (aborted || (notFit && size < maximum))
                    break;
            }
            if (!notFit)
                break;
            if (size < maximum) {
                // Growth stops at the maximum, also one that is no power of two.
                size = std::min<int64_t>(size * 2, maximum);
                continue;
            }
            // An outer pass that places nothing would repeat forever with the same sections, so it
            // ends the design as failed.
            if (!placedAny) {
                QEN::LogError("Atlas design failed.");
                return Root::FormatFailed;
            }
            break;
        }

        QEN::StrongPtr<Root::Image> canvas
            = Func_CreateImage(int32_t(size), int32_t(size), Root::Color(0, 0, 0, 0), alpha);
        if (!canvas)
            return Root::FormatFailed;
        canvas->Name = "Canvases[" + std::to_string(k) + "]";
        canvas->ParentResource = Resource;
        // Done before the handle is stored in Canvases, because Of may replace the handle it is
        // given.
        QEN::StrongPtr<RFImage> canvasFormat = RFImage::Of(canvas);
        Canvases.push_back(canvas);
        Toolkit::gui_image* pixels = canvasFormat ? canvasFormat->RasterImage.get() : nullptr;
        for (size_t i = 0; i < Items.size(); ++i) {
            for (ImageAtlasItemSection& section : Items[i].Sections) {
                if (section.CanvasIndex != k || !formats[i] || !formats[i]->RasterImage || !pixels)
                    continue;
                Toolkit::gui_image& sourcePixels = *formats[i]->RasterImage;
                // Blitting needs equal pixel formats. The conversion changes the list image's own
                // raster rather than a copy, so further sections of the same picture find it
                // already converted.
                if (sourcePixels.get_format() != pixels->get_format())
                    sourcePixels.convert(pixels->get_format());
                const Root::RectInt& at = section.ImageRect;
                const float s = float(size);
                // Fractions of the canvas without the padding: a section at (2, 2) of 100 x 100
                // pixels on a 256 canvas spans 100 / 256, about 0.39, in each direction.
                section.TextureRect
                    = Root::Rect(float(at.X) / s, float(at.Y) / s, float(at.Width) / s, float(at.Height) / s);
                const Root::RectInt& from = section.SourceImageRect;
                pixels->blit(at.X, at.Y, &sourcePixels, from.X, from.Y, from.Width, from.Height);
                Extrude(*pixels, at, padding);
            }
        }
        if (!notFit)
            return Root::FormatSuccess;
    }
}

void RFImageAtlas::Func_DrawItem(
    const QEN::StrongPtr<RenderContext>& context, int32_t item, const Root::Rect& area, const Root::Color& color)
{
    // The unsigned comparison also rejects negative item numbers.
    if (uint32_t(item) >= uint32_t(Items.size())) {
        QEN::LogError("Invalid item to draw: " + std::to_string(item));
        return;
    }
    // A script's handle that holds nothing has no context to draw with.
    if (!context)
        return;
    // A picture cut into several sections is drawn piece by piece, each from its own canvas and
    // into the matching share of area. An item without sections draws nothing.
    for (const ImageAtlasItemSection& section : Items[size_t(item)].Sections) {
        const QEN::StrongPtr<Root::Image> canvas = Canvases.at(section.CanvasIndex);
        context->Func_DrawImage(canvas, area.Portioned(section.SourceTextureRect), color, section.TextureRect);
    }
}

void RFImageAtlas::CloneHandles(
    QEN::Array<QEN::StrongPtr<Root::Image>>& destination, const QEN::Array<QEN::StrongPtr<Root::Image>>& source)
{
    // Appending to the array being walked could move its storage and break the loop, so this case
    // is refused up front.
    if (&destination == &source) {
        QEN::ReportArrayCopyIntoItself();
        return;
    }
    for (const QEN::StrongPtr<Root::Image>& image : source) {
        // A script can put a null element into the array: there is nothing to clone.
        if (image)
            destination.push_back(QEN::StaticCast<Root::Image>(image->AbstractClone()));
    }
}

QEN::StrongPtr<QEN::Abstract> RFImageAtlas::AbstractClone() const
{
    // The copy constructor takes over the handles, so at first both atlases refer to the same
    // canvases. They are then replaced with clones. Items can stay as copied, because sections
    // name their canvas by index and not by pointer.
    QEN::StrongPtr<RFImageAtlas> copy = QEN::NewPtr<RFImageAtlas>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->Canvases.clear();
    CloneHandles(copy->Canvases, Canvases);
    copy->PostInit();
    return copy;
}

void RFImageAtlas::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Root::ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFImageAtlas*>(other.Ptr());
    if (!source || source == this)
        return;
    // Unlike a clone, the overwritten atlas shares the canvas images with its source. A source of
    // another type changes only the base part.
    Canvases = source->Canvases;
    Items = source->Items;
}

void RFImageAtlas::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeChildren("Canvases", &Canvases, Root::NodeOf(Root::Image::sType), &Root::Image::NewAbstract);
    serial->SerializeConnection("Items", &Items);
    Root::ResourceFormat::Serialize(serial);
}

bool RFImageAtlas::operator==(const RFImageAtlas& other) const
{
    // The size check here also keeps the index into the other atlas's canvases within range below.
    if (!Root::ResourceFormat::operator==(other) || Canvases.size() != other.Canvases.size() || Items != other.Items)
        return false;
    for (size_t i = 0; i < Canvases.size(); ++i) {
        const Root::Image* a = Canvases[i].Ptr();
        const Root::Image* b = other.Canvases[i].Ptr();
        // The same image, or null on both sides, counts as equal without comparing contents.
        if (a == b)
            continue;
        // The types are compared first, as the comparison that follows is made through the
        // Root::Image base.
        if (!a || !b || Root::NodeOf(a->GetType()) != Root::NodeOf(b->GetType()) || !(*a == *b))
            return false;
    }
    return true;
}

} // namespace GUI
