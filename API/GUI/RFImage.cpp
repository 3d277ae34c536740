// The image format: import from files, memory files and nothing, PNG export, single pixels, copies and equality.
#include "API/GUI/RFImage.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Support/svg/Svg.h"
#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace GUI {

namespace {

// Fills an image resource from one picture file, one memory file or nothing, and writes its pixels
// out as PNG. Func_Import clears the old picture, offers the bytes to the bitmap decoders and then
// to the SVG parser, and on success leaves either RasterImage or VectorImage set, with the
// resource's Width and Height to match. Export and the pixel calls work on the raster alone.
// Overwrite shares the source's raster while AbstractClone copies the pixels, which decides
// whether Func_SetPixel on one format shows in the other.
const char* const kFileFilters = "Image/Vector Files (*.png;*.svg;*.bmp)|*.png;*.svg;*.bmp|";
// A picture file is held whole while it is decoded, as a packed one is.
constexpr int64_t kMaxFileBytes = INT32_MAX;

// Writes into a byte string that grows to take every write; reading is there for completeness.
class StringImageStream final : public Toolkit::gui_stream {
public:
    // Keeps a reference to the caller's string, which must outlive the stream.
    explicit StringImageStream(String& data)
        : m_data(data)
    {
    }

    int32_t seek(int32_t position) override
    {
        // A negative position becomes 0; one past the end is kept, and the next write fills the
        // gap.
        m_position = std::max(position, 0);
        return m_position;
    }
    int32_t read(void* buffer, int32_t count) override
    {
        // Returning here at or past the end also keeps the unsigned subtraction below from
        // wrapping.
        if (count <= 0 || size_t(m_position) >= m_data.size())
            return 0;
        const size_t n = std::min(size_t(count), m_data.size() - size_t(m_position));
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += int32_t(n);
        return int32_t(n);
    }
    int32_t write(const void* buffer, int32_t count) override
    {
        if (count <= 0)
            return 0;
        // The string grows only when the write ends past it, so going back to rewrite earlier
        // bytes keeps the tail. With 4 bytes held, a seek to 10 and a write of 2 give 12 bytes,
        // those from 4 to 9 zero.
        const size_t end = size_t(m_position) + size_t(count);
        if (end > m_data.size())
            m_data.resize(end, '\0');
        std::memcpy(m_data.data() + m_position, buffer, size_t(count));
        m_position += count;
        return count;
    }
    int32_t tell() override { return m_position; }
    int32_t size() override { return int32_t(m_data.size()); }

private:
    String& m_data;
    int32_t m_position = 0;
};

// Takes ownership of the parse result. One without shapes is deleted and counts as no picture, so
// the import fails instead of yielding an empty image.
RFImage::Vector ParsedVector(Support::Svg::NSVGimage* parsed)
{
    if (!parsed)
        return {};
    if (!parsed->hasShapes) {
        Support::Svg::nsvgDelete(parsed);
        return {};
    }
    return RFImage::Vector(parsed, &Support::Svg::nsvgDelete);
}

// Taken up to the next whole number, as the ceiling in double precision; beyond the range the nearest limit, NaN 0.
int32_t WholeSize(float value)
{
    // A width of 24.1 gives 25, so a fractional edge still gets its pixel.
    return QEN::SaturatingCast<int32_t>(float(std::ceil(double(value))));
}

// A path the sandbox refuses (it logged why) is a failed write, not a write to the null device.
bool WritePng(Toolkit::gui_image& raster, const Root::ResourceFilename& file)
{
    const std::optional<String> resolved = Root::Filesystem::ResolvePath(file.Path);
    if (!resolved)
        return false;
    const String& path = *resolved;
    Toolkit::gui_file_stream stream(path, true);
    if (!stream.is_open()) {
        QEN::LogAt(Root::Enum_LogLevel::E_Error, "Could not write to file: " + path);
        return false;
    }
    return raster.save_png(stream);
}

} // namespace

QEN::StrongPtr<RFImage> RFImage::Func__New()
{
    QEN::StrongPtr<RFImage> format = QEN::NewPtr<RFImage>();
    format->Constructor();
    format->PostInit();
    return format;
}

RFImage::~RFImage()
{
    Func_Terminate();
}

int32_t RFImage::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    // Keeps the order the base gives between types and moves this format up by 1000.
    return Root::ResourceFormat::Func_GetPriority(otherType, otherSide) + 1000;
}

String RFImage::Get_FileFilters()
{
    return kFileFilters;
}

// Answers from the types alone; whether the bytes decode is known only once Func_Import runs.
bool RFImage::Func_CanImport(const TypeHandle& sourceType)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource || !sourceType || !TypeIsA<Root::Image>(Root::NodeOf(resource->GetType())))
        return false;
    return TypeIsA<Root::RFFilenames>(sourceType) || TypeIsA<Root::RFMemoryFiles>(sourceType)
        || TypeIsA<Root::RFNull>(sourceType);
}

bool RFImage::Func_CanExport(const TypeHandle& destinationType)
{
    if (!destinationType)
        return false;
    return TypeIsA<Root::RFFilenames>(destinationType) || TypeIsA<Root::RFMemoryFiles>(destinationType)
        || TypeIsA<Root::RFTemporaryFiles>(destinationType);
}

void RFImage::Func_Terminate()
{
    RasterImage.reset();
    VectorImage.reset();
}

int32_t RFImage::Func_Import(const FormatHandle& source)
{
    // Dropped before any check, so a failed import leaves the format empty rather than showing the
    // previous picture.
    Func_Terminate();
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    auto* image = dynamic_cast<Root::Image*>(resource.Ptr());
    if (!image || !source)
        return Root::FormatFailed;
    const TypeHandle sourceType = TypeOf(source);
    // At most one of files, memory and placeholder is set: file names are tried first, then memory
    // files, then RFNull.
    auto* files = TypeIsA<Root::RFFilenames>(sourceType) ? dynamic_cast<Root::RFFilenames*>(source.Ptr()) : nullptr;
    auto* memory = !files && TypeIsA<Root::RFMemoryFiles>(sourceType) ? dynamic_cast<Root::RFMemoryFiles*>(source.Ptr())
                                                                      : nullptr;
    const bool placeholder = !files && !memory && TypeIsA<Root::RFNull>(sourceType);
    if (!files && !memory && !placeholder)
        return Root::FormatFailed;

    auto raster = std::make_shared<Toolkit::gui_image>();
    // A file's bytes are read once, through the open that refuses what is not a regular file, and decoded as a
    // packed picture's are: no decoder opens the path again.
    String fileBytes;
    // Points at the bytes to decode, which belong either to fileBytes above or to the memory file;
    // null means there is no source data.
    const String* data = nullptr;
    if (files) {
        if (files->Files.size() != 1)
            return Root::FormatFailed;
        // A path the sandbox refuses was logged there.
        const std::optional<String> path = Root::Filesystem::ResolvePath(files->Files[0].Path);
        if (!path || QEN::ReadWholeFile(*path, fileBytes, kMaxFileBytes) != QEN::FileRead::Done)
            return Root::FormatFailed;
        data = &fileBytes;
    } else if (memory) {
        if (memory->Files.size() != 1)
            return Root::FormatFailed;
        // Borrowed, not copied: the memory files must stay untouched until the last decoder, the
        // SVG parser, is done.
        data = &memory->Files[0].Stream.Get_Data();
    }
    if (data) {
        // The stream's length is an int32_t, so larger data skips this decoder and goes straight
        // to the next one.
        if (!data->empty() && data->size() <= size_t(INT32_MAX)) {
            Toolkit::gui_memory_stream stream(const_cast<char*>(data->data()), int32_t(data->size()));
            raster->load(stream);
        }
        // A format of GUI_IMAGE_NONE means the toolkit did not recognise the bytes; only then is
        // the second decoder tried.
        if (raster->get_format() == Toolkit::GUI_IMAGE_NONE && !data->empty()) {
            if (Raster decoded = DecodeFreeImageMemory(reinterpret_cast<const uint8_t*>(data->data()), data->size()))
                raster = decoded;
        }
    } else {
        // With no source the image becomes a white square of 8 by 8 pixels.
        raster->create(8, 8, Toolkit::GUI_IMAGE_RGBA32);
        raster->fill_white();
    }

    if (raster->get_format() != Toolkit::GUI_IMAGE_NONE) {
        RasterImage = raster;
        image->Width = raster->get_size().width;
        image->Height = raster->get_size().height;
    } else {
        Vector parsed;
        // SVG comes last, after both bitmap decoders have given up. Lengths in other units become
        // pixels at 96 to the inch, so a drawing 1in wide gets a Width of 96.
        if (data)
            parsed = ParsedVector(Support::Svg::nsvgParse(data->data(), data->size(), "px", 96.0f));
        if (!parsed)
            return Root::FormatFailed;
        VectorImage = parsed;
        image->Width = WholeSize(parsed->width);
        image->Height = WholeSize(parsed->height);
    }

    if (memory) {
        // The memory files are spent once their picture is decoded.
        if (Root::gSystemLogOptions.LogResourceConversions)
            QEN::LogAt(Root::Enum_LogLevel::E_Debug, "Resource expiring of RFMemoryFiles.");
        // Reached only after success; the failing returns above leave the memory files as they
        // were.
        memory->Status = Root::Enum_ResourceFormatStatus::E_Expired;
        memory->Files.clear();
    }
    return Root::FormatSuccess;
}

int32_t RFImage::Func_Export(const FormatHandle& destination)
{
    return ExportTo(destination);
}

int32_t RFImage::ExportTo(const FormatHandle& destination)
{
    // A format without a raster (nothing imported, or a vector picture only) has nothing to write.
    if (!destination || !RasterImage || !RasterImage->get_data())
        return Root::FormatFailed;
    const TypeHandle type = TypeOf(destination);
    if (TypeIsA<Root::RFFilenames>(type)) {
        auto* files = dynamic_cast<Root::RFFilenames*>(destination.Ptr());
        if (!files)
            return Root::FormatFailed;
        // A caller's own path is used as it is, and a temporary one is made only for an empty
        // list. Only the first entry is written.
        if (files->Files.empty()) {
            QEN::LogAt(Root::Enum_LogLevel::E_Warning, "Writing to a temporary PNG file.");
            Root::ResourceFilename entry;
            // The extension does not tell the type; ContentType carries it.
            entry.Path = Root::Filesystem::Func_TemporaryFilename(".dat");
            entry.ContentType = "image/png";
            files->Files.push_back(std::move(entry));
        }
        return WritePng(*RasterImage, files->Files[0]) ? Root::FormatSuccess : Root::FormatFailed;
    }
    if (TypeIsA<Root::RFTemporaryFiles>(type)) {
        auto* files = dynamic_cast<Root::RFTemporaryFiles*>(destination.Ptr());
        if (!files)
            return Root::FormatFailed;
        // Unlike the file-name branch, this one drops the earlier entries and starts a new
        // temporary file on each export.
        files->Func_Clear();
        Root::ResourceFilename entry;
        entry.Path = Root::Filesystem::Func_TemporaryFilename(".dat");
        entry.ContentType = "image/png";
        files->Files.push_back(std::move(entry));
        return WritePng(*RasterImage, files->Files[0]) ? Root::FormatSuccess : Root::FormatFailed;
    }
    if (TypeIsA<Root::RFMemoryFiles>(type)) {
        auto* files = dynamic_cast<Root::RFMemoryFiles*>(destination.Ptr());
        if (!files)
            return Root::FormatFailed;
        if (files->Files.empty()) {
            Root::ResourceMemoryFile entry;
            entry.ContentType = "image/png";
            files->Files.push_back(std::move(entry));
        }
        // Encoded into a local string first, so a failed save does not replace the data of an
        // existing entry.
        String bytes;
        StringImageStream stream(bytes);
        if (!RasterImage->save_png(stream))
            return Root::FormatFailed;
        files->Files[0].Stream.Set_Data(bytes);
        // Puts the position back to the start, so that reading begins at the first byte of the
        // PNG.
        files->Files[0].Stream.Set_Seek(0);
        return Root::FormatSuccess;
    }
    return Root::FormatFailed;
}

// Byte offset of a pixel, or -1 with the reason logged; format is set only once the image and the
// co-ordinates have passed. Rows are taken as tightly packed: in an RGB24 image 10 wide, x 3 and y
// 2 give index 23 and offset 69.
int64_t RFImage::PixelOffset(int32_t x, int32_t y, int32_t& format) const
{
    if (!RasterImage || !RasterImage->get_data()) {
        QEN::LogAt(Root::Enum_LogLevel::E_Error, "Image is not available.");
        return -1;
    }
    const Toolkit::gui_size size = RasterImage->get_size();
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) {
        QEN::LogAt(Root::Enum_LogLevel::E_Error, "Invalid image co-ordinates.");
        return -1;
    }
    format = RasterImage->get_format();
    // Widened before the multiplication, since a 50000 by 50000 image has more pixels than 32 bits
    // signed can count.
    const int64_t index = int64_t(y) * size.width + x;
    switch (format) {
    case Toolkit::GUI_IMAGE_RGBA32:
    case Toolkit::GUI_IMAGE_BGRA32:
        return index * 4;
    case Toolkit::GUI_IMAGE_RGB24:
    case Toolkit::GUI_IMAGE_BGR24:
        return index * 3;
    default:
        QEN::LogAt(Root::Enum_LogLevel::E_Error, "Invalid image format.");
        return -1;
    }
}

Root::Color RFImage::Func_GetPixel(int32_t x, int32_t y)
{
    int32_t format = 0;
    const int64_t offset = PixelOffset(x, y, format);
    // Opaque white stands for a failed read, so the caller cannot tell it from a white pixel.
    if (offset < 0)
        return Root::Color(255, 255, 255, 255);
    const uint8_t* p = RasterImage->get_data() + offset;
    switch (format) {
    case Toolkit::GUI_IMAGE_RGBA32:
        return Root::Color(p[0], p[1], p[2], p[3]);
    case Toolkit::GUI_IMAGE_BGRA32:
        return Root::Color(p[2], p[1], p[0], p[3]);
    case Toolkit::GUI_IMAGE_RGB24:
        return Root::Color(p[0], p[1], p[2], 255);
    // Only BGR24 can get here, as PixelOffset has refused the formats not listed.
    default:
        return Root::Color(p[2], p[1], p[0], 255);
    }
}

// Writes straight into the raster, so each format sharing it sees the change. A bad position or
// format changes nothing and is logged by PixelOffset.
void RFImage::Func_SetPixel(int32_t x, int32_t y, const Root::Color& color)
{
    int32_t format = 0;
    const int64_t offset = PixelOffset(x, y, format);
    if (offset < 0)
        return;
    uint8_t* p = RasterImage->get_data() + offset;
    const bool bgr = format == Toolkit::GUI_IMAGE_BGRA32 || format == Toolkit::GUI_IMAGE_BGR24;
    p[0] = bgr ? color.Blue : color.Red;
    p[1] = color.Green;
    p[2] = bgr ? color.Red : color.Blue;
    // The 24-bit layouts have no fourth byte: alpha is dropped there, and writing it would hit the
    // next pixel.
    if (format == Toolkit::GUI_IMAGE_RGBA32 || format == Toolkit::GUI_IMAGE_BGRA32)
        p[3] = color.Alpha;
}

void RFImage::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Neither the raster nor the vector picture is written here, just this value and the base's
    // part.
    serial->Serialize("Manipulations", &Manipulations, int32_t(16));
    Root::ResourceFormat::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> RFImage::AbstractClone() const
{
    QEN::StrongPtr<RFImage> copy = QEN::NewPtr<RFImage>(*this);
    CloneObject(copy.Ptr(), *this);
    copy->SubResources.clear();
    // Lets go of any raster taken over from the original, so that drawing on the copy cannot
    // change the original's pixels.
    copy->RasterImage.reset();
    if (RasterImage && RasterImage->get_data()) {
        // The copy gets pixels of its own, in the derived images' layout.
        RasterImage->convert(Toolkit::GUI_IMAGE_BGRA32);
        const Toolkit::gui_size size = RasterImage->get_size();
        // Same size and layout as the source, which was converted in place just above, so one
        // block copy is enough: 100 by 50 pixels at 4 bytes each are 20000 bytes.
        auto raster = std::make_shared<Toolkit::gui_image>(size.width, size.height, Toolkit::GUI_IMAGE_BGRA32);
        if (raster->get_data())
            std::memcpy(raster->get_data(), RasterImage->get_data(), size_t(size.width) * size_t(size.height) * 4);
        copy->RasterImage = raster;
    }
    // Runs last, when the copy already has its pixels.
    copy->PostInit();
    return copy;
}

void RFImage::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Root::ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFImage*>(other.Ptr());
    if (!source || source == this)
        return;
    // Both pictures are shared from here on, not copied.
    RasterImage = source->RasterImage;
    VectorImage = source->VectorImage;
    Manipulations = source->Manipulations;
}

bool RFImage::operator==(const RFImage& other) const
{
    // Pictures are compared by pointer, not by pixels: two imports of one file differ, and so does
    // a clone that got its own raster.
    return Root::ResourceFormat::operator==(other) && RasterImage == other.RasterImage
        && VectorImage == other.VectorImage && Manipulations == other.Manipulations;
}

} // namespace GUI
