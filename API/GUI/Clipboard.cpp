// The clipboard of GUI scripts over the toolkit's clipboard: text as UTF-8, files as a URI list, images as PNG and
// BMP, engine data as raw stream bytes.
#include "API/GUI/Clipboard.h"

#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceMemoryFile.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Toolkit/Clipboard.h"
#include "Toolkit/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace GUI {

namespace {

// Together 54 bytes, the least DecodeBmp accepts and the offset at which the pixels start in a
// file from EncodeBmp.
constexpr size_t kBmpFileHeader = 14;
constexpr size_t kDibHeader = 40;

// What the cached values were read from: the clipboard's change count and the format; none after a tick.
struct RememberedRead {
    bool valid = false;
    uint64_t changes = 0;
    std::string format;
};

// One remembered read serves all four values. After Get_Text at change count 7, a Get_Data that
// reads at the same count replaces the remembered format, so the next Get_Text reads again
// although the clipboard has not changed.
struct ClipboardCache {
    RememberedRead remembered;
    String text;
    Root::StreamMemory data;
    QEN::StrongPtr<Root::Image> image;
    QEN::Array<String> files;
    int64_t reads = 0;
};

// Made at first use and shared by all callers. The getters for text, data and files return
// references into it, so a later read changes what an earlier caller still refers to.
ClipboardCache& ClipboardState()
{
    static ClipboardCache cache;
    return cache;
}

// The getters act on the three outcomes: failed empties the cached value, unchanged keeps it, and
// read replaces it with the new bytes.
enum class ReadResult { failed, unchanged, read };

// Takes the clipboard's content in the format unless the remembered read is of that content already.
ReadResult ReadFormat(const char* format, std::string& bytes)
{
    ClipboardCache& cache = ClipboardState();
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard paste OpenClipboard() failed: 0");
        return ReadResult::failed;
    }
    // Taken before the content is read. If the clipboard changes in between, the older count is
    // remembered and the next call reads again instead of keeping a stale value.
    const uint64_t changes = Toolkit::gui_clipboard_change_count();
    if (cache.remembered.valid && cache.remembered.changes == changes && cache.remembered.format == format)
        return ReadResult::unchanged;
    if (!Toolkit::gui_clipboard_get(format, bytes))
        return ReadResult::failed;
    ++cache.reads;
    cache.remembered = { true, changes, format };
    return ReadResult::read;
}

// All items go over in a single call, as alternative forms of one content. A failure is logged and
// not reported to the caller.
void StoreOnClipboard(const std::vector<Toolkit::gui_clipboard_item>& items)
{
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard copy OpenClipboard() failed: 0");
        return;
    }
    if (!Toolkit::gui_clipboard_set(items))
        QEN::LogWarning("Clipboard copy SetClipboardData() failed: 0");
}

// Put together byte by byte, so neither the host's byte order nor the alignment matters: 36 00 00
// 00 in hex gives 54. The cast comes before the shift, as a byte shifted by 24 as an int could
// reach the sign bit.
uint32_t ReadLittle32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t ReadLittle16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// Lowest byte first, the counterpart of ReadLittle32.
void WriteLittle32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xFF);
}

void WriteLittle16(std::string& out, uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

// A BMP file of an uncompressed 24- or 32-bit bottom-up bitmap into the image's raster; anything else leaves the
// image without a format. Every size is checked against the bytes there are.
void DecodeBmp(const std::string& file, Root::Image& image)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < kBmpFileHeader + kDibHeader || bytes[0] != 'B' || bytes[1] != 'M') {
        QEN::LogWarning("Clipboard bitmap is shorter than its header.");
        return;
    }
    const uint8_t* dib = bytes + kBmpFileHeader;
    const size_t dibSize = file.size() - kBmpFileHeader;
    // The length test above covers these fixed fields, the last of which ends 20 bytes into the
    // DIB header.
    const uint32_t headerSize = ReadLittle32(dib);
    const auto width = int32_t(ReadLittle32(dib + 4));
    const auto height = int32_t(ReadLittle32(dib + 8));
    const uint16_t bits = ReadLittle16(dib + 14);
    const uint32_t compression = ReadLittle32(dib + 16);
    if ((bits != 24 && bits != 32) || compression != 0) {
        QEN::LogWarning("Palette DIB pasting is not supported.");
        return;
    }
    // In a BMP a negative height marks rows stored from the top. The copy below counts rows from
    // the bottom, and the size arithmetic needs a height that is not negative.
    if (height < 0) {
        QEN::LogWarning("Inverted DIB pasting is not supported.");
        return;
    }
    const size_t pixelSize = bits / 8;
    // Rows in the file are padded to a multiple of four bytes. At 24 bits, a width of 5 gives 15
    // bytes of pixels and a row of 16; at 32 bits the 20 bytes stay 20.
    const size_t rowBytes = (size_t(width) * pixelSize + 3) / 4 * 4;
    // The order of the tests matters. headerSize is held against dibSize before the subtraction,
    // which would otherwise wrap round, and both dimensions are limited before rowBytes is
    // multiplied by the height. A negative width makes rowBytes meaningless, but the test fails
    // before it is used.
    const bool fits = headerSize >= kDibHeader && headerSize <= dibSize && width >= 0
        && width <= Toolkit::gui_image::max_dimension && height <= Toolkit::gui_image::max_dimension
        && rowBytes * size_t(height) <= dibSize - headerSize;
    if (!fits) {
        QEN::LogWarning("Clipboard bitmap claims more than its data holds.");
        return;
    }
    auto raster = std::make_shared<Toolkit::gui_image>();
    // A bitmap with no width or no height still gets its format, with a raster that was never
    // created.
    if (width > 0 && height > 0) {
        // The raster takes the file's own pixel layout, so whole rows can be copied without
        // converting.
        raster->create(width, height, bits == 32 ? Toolkit::GUI_IMAGE_BGRA32 : Toolkit::GUI_IMAGE_BGR24);
        uint8_t* pixels = raster->get_data();
        if (!pixels)
            return;
        const uint8_t* rows = dib + headerSize;
        // The raster's rows carry no padding: for the width of 5 at 24 bits, 15 bytes are copied
        // out of each 16.
        const size_t outRow = size_t(width) * pixelSize;
        // The last row of the bitmap is the top of the picture.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(pixels + size_t(y) * outRow, rows + size_t(height - 1 - y) * rowBytes, outRow);
    }
    QEN::StrongPtr<RFImage> format = RFImage::Func__New();
    format->RasterImage = raster;
    image.AddFormat(format);
    image.Width = width;
    image.Height = height;
}

// A PNG is not decoded here but kept as a memory file in the image, while a BMP is decoded at
// once. Refused BMP data gives an image without a format, not null.
QEN::StrongPtr<Root::Image> ImageFromClipboard(const std::string& bytes, bool png)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    image->Name = "_InstantRes_Clipboard";
    if (!png) {
        DecodeBmp(bytes, *image);
        return image;
    }
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    Root::ResourceMemoryFile file;
    file.Stream.Set_Data(bytes);
    files->Files.push_back(file);
    image->AddFormat(files);
    return image;
}

// An image referred to by its URI is looked up first.
QEN::StrongPtr<Root::Image> ResolvedImage(QEN::StrongPtr<Root::Image> image)
{
    if (!image || !image->Is_Placeholder())
        return image;
    QEN::StrongPtr<Root::Resource> found
        = Root::Resource::Func_FindURI(image->GetURI(), image->UnresolvedDomain.lock());
    // A resource that is not found, is still a placeholder or is not an image gives null, which
    // Set_Image answers with its warning.
    if (!found || found->Is_Placeholder() || !dynamic_cast<Root::Image*>(found.Ptr()))
        return nullptr;
    return QEN::StaticCast<Root::Image>(found);
}

} // namespace

// The cached values are not touched; the getters go by the clipboard's change count.
void Clipboard::Func_Clear()
{
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard empty OpenClipboard() failed: 0");
        return;
    }
    if (!Toolkit::gui_clipboard_empty())
        QEN::LogWarning("Clipboard empty EmptyClipboard() failed: 0");
}

String& Clipboard::Get_Text()
{
    ClipboardCache& cache = ClipboardState();
    std::string bytes;
    switch (ReadFormat(kTextFormat, bytes)) {
    case ReadResult::failed:
        cache.text.clear();
        break;
    case ReadResult::read:
        cache.text = bytes;
        break;
    case ReadResult::unchanged:
        break;
    }
    return cache.text;
}

// The same bytes are offered under two format names, so a reader that knows either one finds the
// text. The cache is left alone.
void Clipboard::Set_Text(const String& text)
{
    StoreOnClipboard({ { kTextFormat, text }, { "text/plain;charset=utf-8", text } });
}

Root::StreamMemory& Clipboard::Get_Data()
{
    ClipboardCache& cache = ClipboardState();
    std::string bytes;
    switch (ReadFormat(kDataFormat, bytes)) {
    case ReadResult::failed:
        // A fresh stream, so the position is reset along with the content.
        cache.data = Root::StreamMemory();
        break;
    case ReadResult::read:
        // The size follows the content; the position stays unless it lay beyond the new end.
        cache.data.Set_Size(int64_t(bytes.size()));
        cache.data.Set_Data(bytes);
        break;
    case ReadResult::unchanged:
        break;
    }
    return cache.data;
}

void Clipboard::Set_Data(const Root::StreamMemory& data)
{
    StoreOnClipboard({ { kDataFormat, data.Get_Data() } });
}

QEN::StrongPtr<Root::Image> Clipboard::Get_Image()
{
    ClipboardCache& cache = ClipboardState();
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard paste OpenClipboard() failed: 0");
        cache.image = nullptr;
        return cache.image;
    }
    // PNG where the owner offers it, else the bitmap.
    std::vector<std::string> formats;
    Toolkit::gui_clipboard_formats(formats);
    auto offered
        = [&](const char* format) { return std::find(formats.begin(), formats.end(), format) != formats.end(); };
    // The choice also decides the format name that is remembered, so a switch from PNG to BMP
    // counts as a new read.
    const bool png = offered(kPngFormat);
    if (!png && !offered(kBmpFormat)) {
        cache.image = nullptr;
        return cache.image;
    }
    std::string bytes;
    const ReadResult result = ReadFormat(png ? kPngFormat : kBmpFormat, bytes);
    if (result == ReadResult::failed)
        cache.image = nullptr;
    else if (result == ReadResult::read)
        cache.image = ImageFromClipboard(bytes, png);
    // While the read is unchanged, callers get the same image object and share it.
    return cache.image;
}

void Clipboard::Set_Image(QEN::StrongPtr<Root::Image> image)
{
    image = ResolvedImage(std::move(image));
    // Two forms are needed: the encoded file for the PNG entry and the raster for the bitmap. If
    // either is missing, nothing is stored and the clipboard keeps what it had.
    QEN::StrongPtr<Root::RFMemoryFiles> files
        = image && image->Get_Finished() ? image->ConvertFormatAs<Root::RFMemoryFiles>(true) : nullptr;
    QEN::StrongPtr<Root::ResourceFormat> format = image ? image->Get_RFImage().lock() : nullptr;
    auto* rfImage = dynamic_cast<RFImage*>(format.Ptr());
    if (!files || files->Files.empty() || !rfImage || !rfImage->RasterImage || !rfImage->RasterImage->get_data()) {
        QEN::LogWarning("Cannot write image that isn't loaded yet to clipboard.");
        return;
    }
    Toolkit::gui_image& raster = *rfImage->RasterImage;
    // Converts the image's own raster in place, not a copy. EncodeBmp counts on four bytes a
    // pixel, so this has to come before the data is taken.
    raster.convert(Toolkit::GUI_IMAGE_BGRA32);
    const Toolkit::gui_size size = raster.get_size();
    StoreOnClipboard({ { kPngFormat, files->Files[0].Stream.Get_Data() },
        { kBmpFormat, EncodeBmp(size.width, size.height, raster.get_data()) } });
}

// Repeats the remembered-read rule of ReadFormat, because the paths come from a call of their own
// and not as bytes of a format.
QEN::Array<String>& Clipboard::Get_Files()
{
    ClipboardCache& cache = ClipboardState();
    std::string bytes;
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard paste OpenClipboard() failed: 0");
        cache.files.clear();
        return cache.files;
    }
    const uint64_t changes = Toolkit::gui_clipboard_change_count();
    if (cache.remembered.valid && cache.remembered.changes == changes && cache.remembered.format == kFilesFormat)
        return cache.files;
    cache.files.clear();
    ++cache.reads;
    // Set before the list is fetched and whatever it brings, so an empty list is remembered too
    // and not asked for again until the count changes.
    cache.remembered = { true, changes, kFilesFormat };
    for (const std::string& path : Toolkit::gui_clipboard_get_files())
        cache.files.push_back(path);
    return cache.files;
}

void Clipboard::Set_Files(const QEN::Array<String>& files)
{
    if (!Toolkit::gui_clipboard_has_display()) {
        QEN::LogWarning("Clipboard copy OpenClipboard() failed: 0");
        return;
    }
    std::vector<std::string> paths(files.begin(), files.end());
    if (!Toolkit::gui_clipboard_set_files(paths))
        QEN::LogWarning("Clipboard copy SetClipboardData() failed: 0");
}

void Clipboard::Func__Add_Files(const String& name)
{
    // A copy, as in the other edits of the list: changing the cached array itself would show files
    // the clipboard does not hold. Set_Files then replaces the whole list.
    QEN::Array<String> files = Get_Files();
    files.push_back(name);
    Set_Files(files);
}

void Clipboard::Func__Clear_Files()
{
    Set_Files({});
}

String Clipboard::Func__GetAt_Files(int32_t index)
{
    return Get_Files().at(index);
}

// Counts from the end: with three files, index 0 reads element 2 and index 2 reads element 0. The
// result goes to at() without a range test of its own.
String Clipboard::Func__GetBackAt_Files(int32_t index)
{
    const auto size = int32_t(Get_Files().size());
    return Get_Files().at(size - 1 - index);
}

// Inserts before the first match: a, b with existing b and name x becomes a, x, b. Without a match
// the clipboard is not written.
void Clipboard::Func__Insert_Files(const String& existing, const String& name)
{
    for (int32_t i = 0; i < int32_t(Get_Files().size()); ++i) {
        if (Get_Files()[size_t(i)] == existing) {
            QEN::Array<String> files = Get_Files();
            files.InsertAt(i, name);
            Set_Files(files);
            return;
        }
    }
}

void Clipboard::Func__InsertAt_Files(int32_t index, const String& name)
{
    QEN::Array<String> files = Get_Files();
    files.InsertAt(index, name);
    Set_Files(files);
}

// Takes out the first match alone, so removing a from a, b, a leaves b, a. The return ends the
// loop, whose index belonged to the list before the change.
void Clipboard::Func__Remove_Files(const String& name)
{
    for (int32_t i = 0; i < int32_t(Get_Files().size()); ++i) {
        if (Get_Files()[size_t(i)] == name) {
            QEN::Array<String> files = Get_Files();
            files.RemoveAt(i);
            Set_Files(files);
            return;
        }
    }
}

void Clipboard::Func__RemoveAt_Files(int32_t index)
{
    QEN::Array<String> files = Get_Files();
    files.RemoveAt(index);
    Set_Files(files);
}

void Clipboard::Func__SetAt_Files(int32_t index, const String& name)
{
    QEN::Array<String> files = Get_Files();
    files.at(index) = name;
    Set_Files(files);
}

// Index 0 is the last file, as in Func__GetBackAt_Files.
void Clipboard::Func__SetBackAt_Files(int32_t index, const String& name)
{
    const auto size = int32_t(Get_Files().size());
    QEN::Array<String> files = Get_Files();
    files.at(size - 1 - index) = name;
    Set_Files(files);
}

int32_t Clipboard::Func__Size_Files()
{
    return int32_t(Get_Files().size());
}

// Drops just the note of what was read. The cached values stay until the next getter, which then
// reads even at an unchanged count.
void Clipboard::ForgetRead()
{
    ClipboardState().remembered = {};
}

// Grows when content is actually fetched, so an equal count before and after a getter means that
// it was answered without a new read.
int64_t Clipboard::ReadCount()
{
    return ClipboardState().reads;
}

QEN::StrongPtr<Root::Image> Clipboard::ImageFromBmp(const std::string& file)
{
    return ImageFromClipboard(file, false);
}

// Needs width times height times 4 bytes at bgra, without gaps between rows. A picture of 2 by 2
// has 16 pixel bytes and becomes a file of 70, with the pixels at offset 54.
std::string Clipboard::EncodeBmp(int32_t width, int32_t height, const uint8_t* bgra)
{
    // Widened before multiplying, so the product is not formed in 32-bit int.
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    std::string out;
    out.reserve(kBmpFileHeader + kDibHeader + pixelBytes);
    out += "BM";
    WriteLittle32(out, uint32_t(kBmpFileHeader + kDibHeader + pixelBytes));
    WriteLittle32(out, 0);
    WriteLittle32(out, uint32_t(kBmpFileHeader + kDibHeader));
    WriteLittle32(out, uint32_t(kDibHeader));
    WriteLittle32(out, uint32_t(width));
    // A positive height declares rows from the bottom up, which the loop at the end must match and
    // which DecodeBmp requires.
    WriteLittle32(out, uint32_t(height));
    WriteLittle16(out, 1);
    WriteLittle16(out, 32);
    // Six zero fields of four bytes fill the 40-byte header. The first is the compression, where 0
    // means plain pixels, the one value DecodeBmp accepts.
    for (int i = 0; i < 6; ++i)
        WriteLittle32(out, 0);
    // Rows from the bottom of the picture to its top.
    for (int32_t y = height - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(bgra) + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    return out;
}

} // namespace GUI
