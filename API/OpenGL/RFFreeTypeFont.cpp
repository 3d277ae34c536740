// RFFreeTypeFont: the font file chosen from the font's source, each character of its list rasterized by FreeType
// into its own image with the metrics of the unmodified glyph, and the look-up of a character's record.
#include "API/OpenGL/RFFreeTypeFont.h"

#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/OpenGL/FontImportBounds.h"
#include "API/OpenGL/OwnedImage.h"
#include "API/OpenGL/RFFreeTypeFontInternal.h"
#include "API/OpenGL/SystemFonts.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/ObjectArrays.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Toolkit/Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace OpenGL {

namespace {

const char* const kFontFileFilters = "TrueType/OpenType Font Files (*.ttf;*.otf)|*.ttf;*.otf|";

void WarnFont(const String& text)
{
    QEN::LogWarning(text);
}

// FreeType reads a font file through the descriptor the checked open gave: the library never opens a path itself,
// so a path that names a FIFO or a device cannot hold the import.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    const auto* file = static_cast<const Platform::ReadableFile*>(stream->descriptor.pointer);
    // A count of zero asks for a seek: non-zero answers an error.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    const int64_t read = file->ReadAt(int64_t(offset), buffer, size_t(count));
    return read > 0 ? (unsigned long)(read) : 0;
}

// One import's FreeType objects, released on every path out of it. The face goes before the file it reads.
struct FreeTypeSession {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_Glyph> bitmaps;
    Platform::ReadableFile file;
    FT_StreamRec stream {};

    ~FreeTypeSession()
    {
        for (FT_Glyph glyph : bitmaps)
            FT_Done_Glyph(glyph);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    bool Open(const String& path)
    {
        face = nullptr;
        file = QEN::OpenFileForReading(path);
        if (!file.IsOpen())
            return false;
        stream = {};
        stream.size = (unsigned long)(file.Size());
        stream.descriptor.pointer = &file;
        stream.read = &ReadFontStream;
        FT_Open_Args arguments {};
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = &stream;
        return FT_Open_Face(library, &arguments, 0, &face) == 0;
    }

    // The bytes must outlive the face: they are the packed file's, held by the source format during the import.
    bool Open(const String& bytes, bool)
    {
        return FT_New_Memory_Face(
                   library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face)
            == 0;
    }
};

// Where the face comes from: a file, or the bytes of a file packed with the project.
struct FontSource {
    String path;
    const String* bytes = nullptr;
    bool refused = false;
};

// The font named by the source, or no file for the fallback face; false for a file source without exactly one file.
bool ChooseFontSource(const Root::Font& font, const Root::ResourceFormat::FormatHandle& source, FontSource& chosen)
{
    const QEN::StrongPtr<Root::APINode> type = source ? Root::NodeOf(source->GetType()) : nullptr;
    const QEN::StrongPtr<Root::APINode> filenames = Root::NodeOf(Root::RFFilenames::sType);
    const QEN::StrongPtr<Root::APINode> memory = Root::NodeOf(Root::RFMemoryFiles::sType);
    const QEN::StrongPtr<Root::APINode> none = Root::NodeOf(Root::RFNull::sType);
    if (type && filenames && type->Func_IsA(filenames)) {
        auto* files = dynamic_cast<Root::RFFilenames*>(source.Ptr());
        if (!files || files->Files.size() != 1)
            return false;
        // A path the sandbox refuses (it logged why) is not opened: the font falls back as for a missing file.
        const std::optional<String> resolved = Root::Filesystem::ResolvePath(files->Files[0].Path);
        chosen.path = resolved.value_or(files->Files[0].Path);
        chosen.refused = !resolved;
    } else if (type && memory && type->Func_IsA(memory)) {
        // A packed font file reaches the format in memory; FreeType reads it there.
        auto* files = dynamic_cast<Root::RFMemoryFiles*>(source.Ptr());
        if (!files || files->Files.size() != 1)
            return false;
        chosen.path = font.GetURI();
        chosen.bytes = &files->Files[0].Stream.Get_Data();
    } else if (type && none && type->Func_IsA(none)) {
        chosen.path = FindSystemFontFile(font.Parameters.Family, font.Parameters.Italics);
        if (chosen.path.empty())
            WarnFont("Could not locate file for font: " + font.Parameters.Family);
    }
    return true;
}

// Bitmap-only faces refuse other sizes: the largest strike not above the request, else the smallest strike.
void ChooseStrike(FT_Face face, int32_t size)
{
    int32_t best = -1;
    int32_t smallest = -1;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
        const int32_t height = face->available_sizes[i].height;
        if (height <= size && (best < 0 || size - height < size - best))
            best = height;
        if (smallest < 0 || height < smallest)
            smallest = height;
    }
    if (best < 0)
        best = smallest;
    if (best > 0)
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(best));
}

// Every glyph becomes an image of its own, and the atlas a copy of them all: together they are bounded, so that a
// size no text needs cannot take the process's memory glyph by glyph.
constexpr int64_t kGlyphImageBytes = kFontGlyphImageBytes;

// The bytes of the image of a glyph box, pixels rounded up.
int64_t GlyphImageBytes(int64_t width, int64_t height)
{
    return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) * 4;
}

enum class Rasterized { Done, NoStroker, TooLarge };

// The pixels emboldening and stroking add around a glyph's box, on each side.
int64_t GlyphMargin(const Root::FontParameters& style)
{
    // A script may set any outline width: NaN counts as none, and a margin past the side limit is refused anyway, so
    // it stops there instead of overflowing the sizes made from it.
    const int64_t stroke = QEN::SaturatingCast<int32_t>(std::ceil(std::max(style.Outline, 0.0f)));
    return (style.Bold ? 1 : 0) + std::min<int64_t>(stroke, kFontGlyphSideLimit) + 1;
}

// Why the characters' glyphs cannot all be rasterized within the bounds, measured from their boxes before any is
// rendered; empty when they can. Rendering is what costs, so a font that cannot fit fails before it starts.
String MeasureGlyphs(FreeTypeSession& session, const String& characters, FT_Int32 flags,
    const Root::FontParameters& style, const String& uri, int32_t size)
{
    const String where = uri + " at size " + std::to_string(size);
    const int64_t margin = GlyphMargin(style);
    int64_t bytes = 0;
    int64_t count = 0;
    int64_t side = 0;
    for (size_t position = 0; position < characters.size();) {
        const int32_t character = RFFreeTypeFont::DecodeCharacter(characters, position);
        if (++count > kFontCharacterLimit)
            return "Font characters exceed " + std::to_string(kFontCharacterLimit) + ": " + where;
        if (FT_Load_Char(session.face, FT_ULong(uint32_t(character)), flags) != 0)
            continue;
        const FT_Glyph_Metrics& box = session.face->glyph->metrics;
        const int64_t width = (int64_t(box.width) + 63) / 64;
        const int64_t height = (int64_t(box.height) + 63) / 64;
        if (width <= 0 || height <= 0)
            continue;
        bytes += GlyphImageBytes(width + 2 * margin, height + 2 * margin);
        if (bytes > kGlyphImageBytes)
            return "Font glyphs exceed " + std::to_string(kGlyphImageBytes) + " bytes of images: " + where;
        side = std::max({ side, width + 2 * margin, height + 2 * margin });
    }
    if (side > kFontGlyphSideLimit)
        return "Font glyphs exceed " + std::to_string(kFontGlyphSideLimit) + " pixels a side: " + where;
    return {};
}

// A bitmap glyph of the character, or null when the face cannot give one. A glyph whose box alone takes more than
// the bytes left is not rendered at all.
Rasterized RasterizeGlyph(FreeTypeSession& session, FT_ULong character, FT_Int32 flags,
    const Root::FontParameters& style, int64_t bytesLeft, FT_Glyph& bitmap)
{
    bitmap = nullptr;
    if (FT_Load_Char(session.face, character, flags) != 0)
        return Rasterized::Done;
    const FT_Glyph_Metrics& box = session.face->glyph->metrics;
    if (GlyphImageBytes((box.width + 63) / 64, (box.height + 63) / 64) > bytesLeft)
        return Rasterized::TooLarge;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(session.face->glyph, &glyph) != 0)
        return Rasterized::Done;
    const bool outline = glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    if (outline) {
        if (style.Bold)
            FT_Outline_Embolden(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, 64);
        if (style.Outline > 0.0f) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(session.library, &stroker) != 0) {
                FT_Done_Glyph(glyph);
                return Rasterized::NoStroker;
            }
            FT_Stroker_Set(stroker, QEN::SaturatingCast<FT_Fixed>(style.Outline * 64.0f), FT_STROKER_LINECAP_ROUND,
                FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&glyph, stroker, true);
            FT_Stroker_Done(stroker);
        }
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
        FT_Done_Glyph(glyph);
        return Rasterized::Done;
    }
    if (!outline && style.Bold && reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.buffer)
        FT_Bitmap_Embolden(session.library, &reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap, 64, 64);
    bitmap = glyph;
    return Rasterized::Done;
}

// Coverage into the alpha byte of each pixel; the colour stays white. Every place written is inside the image's
// rows, so the checked builds' test of each pixel's address for overflow only slowed the large glyphs' copy.
#if defined(__clang__)
__attribute__((no_sanitize("pointer-overflow")))
#endif
void CopyCoverage(const FT_Bitmap& bitmap, Toolkit::gui_image& image)
{
    uint8_t* pixels = image.get_data();
    // An empty glyph leaves the image as it was made, clear.
    if (!pixels || !bitmap.buffer)
        return;
    const size_t width = bitmap.width;
    // Emboldening turns a one-bit bitmap into levels 0 to num_grays - 1; they are spread over the byte.
    const int grays = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1 ? bitmap.num_grays : 256;
    // Each level's coverage, looked up per pixel: the pixel loop then has no branch on the bitmap's form.
    uint8_t levels[256];
    for (int level = 0; level < 256; ++level)
        levels[level] = grays == 256 ? uint8_t(level) : uint8_t(std::min(255, level * 255 / (grays - 1)));
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Eight pixels a step, a one-bit bitmap's byte: the large glyphs have millions of pixels, and a test per pixel
    // was most of their import.
    const size_t whole = width / 8 * 8;
    // Each pixel written whole, white with the coverage as its alpha.
    auto put = [](uint8_t* pixel, uint8_t alpha) {
        const uint8_t value[4] = { 255, 255, 255, alpha };
        std::memcpy(pixel, value, 4);
    };
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* destination = pixels + size_t(row) * width * 4;
        if (mono) {
            for (size_t x = 0; x < whole; x += 8) {
                const unsigned bits = source[x / 8];
                for (unsigned bit = 0; bit < 8; ++bit)
                    put(destination + (x + bit) * 4, uint8_t(-((bits >> (7 - bit)) & 1)));
            }
            for (size_t x = whole; x < width; ++x)
                put(destination + x * 4, uint8_t(-((source[x / 8] >> (7 - x % 8)) & 1)));
        } else {
            for (size_t x = 0; x < whole; x += 8) {
                for (unsigned step = 0; step < 8; ++step)
                    put(destination + (x + step) * 4, levels[source[x + step]]);
            }
            for (size_t x = whole; x < width; ++x)
                put(destination + x * 4, levels[source[x]]);
        }
    }
}

} // namespace

String detail::GlyphBitmapFault(const FT_Bitmap& bitmap)
{
    if (bitmap.rows == 0 || bitmap.width == 0 || !bitmap.buffer)
        return {};
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return "pixel mode " + std::to_string(int(bitmap.pixel_mode));
    const int64_t rowBytes = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (int64_t(bitmap.width) + 7) / 8 : bitmap.width;
    if (bitmap.pitch < rowBytes)
        return "row pitch " + std::to_string(bitmap.pitch) + " for a width of " + std::to_string(bitmap.width);
    return {};
}

QEN::StrongPtr<RFFreeTypeFont> RFFreeTypeFont::Func__New()
{
    QEN::StrongPtr<RFFreeTypeFont> object = QEN::NewPtr<RFFreeTypeFont>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFFreeTypeFont::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Glyphs", &Glyphs, kStoredGlyphSize);
    SerializeOwned<Root::ImageList>(
        serial, "GlyphImages", &GlyphImages, Root::NodeOf(Root::ImageList::sType), &Root::ImageList::Func__New);
    Root::ResourceFormat::Serialize(serial);
}

bool RFFreeTypeFont::operator==(const RFFreeTypeFont& other) const
{
    return Root::ResourceFormat::operator==(other) && Glyphs == other.Glyphs
        && Root::ObjectEquals(GlyphImages, other.GlyphImages) && m_characterIndex == other.m_characterIndex;
}

String RFFreeTypeFont::Get_FileFilters()
{
    return kFontFileFilters;
}

bool RFFreeTypeFont::Func_CanImport(const TypeHandle& sourceType)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    // A format made by a script belongs to no font: nothing converts into it.
    if (!resource || !sourceType)
        return false;
    return TypeIsA<Root::Font>(Root::NodeOf(resource->GetType()))
        && (TypeIsA<Root::RFFilenames>(sourceType) || TypeIsA<Root::RFMemoryFiles>(sourceType)
            || TypeIsA<Root::RFNull>(sourceType));
}

bool RFFreeTypeFont::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFFreeTypeFont::Func_Export(const FormatHandle&)
{
    return Root::FormatFailed;
}

String RFFreeTypeFont::DefaultCharacters()
{
    String characters;
    for (int32_t code = 1; code <= kDefaultCharacterCount; ++code)
        characters.push_back(char(code));
    return characters;
}

size_t RFFreeTypeFont::SequenceLength(uint8_t lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
}

const FreeTypeFontGlyph RFFreeTypeFont::kEmptyGlyph;

int32_t RFFreeTypeFont::DecodeSequence(const String& text, size_t& position)
{
    static const uint32_t kOffsets[6] = { 0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080u, 0x82082080u };
    const auto lead = uint8_t(text[position]);
    const size_t extra = SequenceLength(lead) - 1;
    if (position + extra >= text.size()) {
        position = text.size();
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i <= extra; ++i)
        value = value * 64 + uint8_t(text[position + i]);
    position += extra + 1;
    return int32_t(value - kOffsets[extra]);
}

const FreeTypeFontGlyph* RFFreeTypeFont::FindGlyph(int32_t character) const
{
    int32_t index = -1;
    return FindGlyph(character, index);
}

int32_t RFFreeTypeFont::FindIndexedGlyph(int32_t character) const
{
    const auto found = m_characterIndex.find(character);
    return found == m_characterIndex.end() ? -1 : found->second;
}

int32_t RFFreeTypeFont::Func_Import(const FormatHandle& source)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    Root::Font* font = dynamic_cast<Root::Font*>(resource.Ptr());
    if (!font)
        QEN::ReportNullPointer(&Root::Font::sType);
    FontSource chosen;
    if (!ChooseFontSource(*font, source, chosen))
        return Root::FormatFailed;

    FreeTypeSession session;
    if (FT_Init_FreeType(&session.library) != 0)
        return Root::FormatFailed;
    bool opened = false;
    if (!chosen.path.empty()) {
        if (!chosen.refused)
            opened = chosen.bytes ? session.Open(*chosen.bytes, true) : session.Open(chosen.path);
        if (!opened)
            WarnFont("Could not load font file: " + chosen.path);
    }
    if (!opened) {
        const String fallback = FindSystemFontFile("Verdana", font->Parameters.Italics);
        if (fallback.empty() || !session.Open(fallback))
            return Root::FormatFailed;
    }
    FT_Select_Charmap(session.face, FT_ENCODING_UNICODE);

    const int32_t size = font->Get_SizeDpi();
    if (FT_Set_Pixel_Sizes(session.face, 0, FT_UInt(std::max(size, 0))) == FT_Err_Invalid_Pixel_Size)
        ChooseStrike(session.face, size);
    const FT_Size_Metrics& metrics = session.face->size->metrics;
    font->LineHeight = QEN::SaturatingCast<int32_t>(Root::SystemInfo::Func_UnscaleDpi(float(metrics.height) / 64.0f));

    FT_Int32 flags = FT_LOAD_FORCE_AUTOHINT;
    if (font->Parameters.Outline > 0.0f)
        flags |= FT_LOAD_NO_BITMAP;
    Glyphs.clear();
    m_characterIndex.clear();
    m_lowIndex.fill(-1);
    const String characters = font->Characters.empty() ? DefaultCharacters() : font->Characters;
    const float ascender = float(metrics.ascender) / 64.0f;
    const String refusal = MeasureGlyphs(session, characters, flags, font->Parameters, font->GetURI(), size);
    if (!refusal.empty()) {
        QEN::LogError(refusal);
        return Root::FormatFailed;
    }
    int64_t bytesLeft = kGlyphImageBytes;
    for (size_t position = 0; position < characters.size();) {
        const int32_t character = DecodeCharacter(characters, position);
        FT_Glyph bitmap = nullptr;
        const Rasterized result
            = RasterizeGlyph(session, FT_ULong(uint32_t(character)), flags, font->Parameters, bytesLeft, bitmap);
        if (result == Rasterized::NoStroker)
            return Root::FormatFailed;
        if (bitmap) {
            // From here the session releases it, on every path out.
            session.bitmaps.push_back(bitmap);
            const FT_Bitmap& pixels = reinterpret_cast<FT_BitmapGlyph>(bitmap)->bitmap;
            const String fault = detail::GlyphBitmapFault(pixels);
            if (!fault.empty()) {
                QEN::LogError("Font glyph bitmap cannot be read (" + fault + ", character " + std::to_string(character)
                    + "): " + font->GetURI() + " at size " + std::to_string(size));
                return Root::FormatFailed;
            }
            bytesLeft -= GlyphImageBytes(pixels.width, pixels.rows);
        }
        if (result == Rasterized::TooLarge || bytesLeft < 0) {
            QEN::LogError("Font glyphs exceed " + std::to_string(kGlyphImageBytes)
                + " bytes of images: " + font->GetURI() + " at size " + std::to_string(size));
            return Root::FormatFailed;
        }
        if (!bitmap)
            continue;
        // The slot keeps the metrics of the glyph as loaded: neither emboldening nor stroking changes them.
        const FT_Glyph_Metrics& glyph = session.face->glyph->metrics;
        FreeTypeFontGlyph record;
        record.Character = character;
        record.PaintArea = Root::Rect(float(glyph.horiBearingX) / 64.0f, ascender - float(glyph.horiBearingY) / 64.0f,
            float(glyph.width) / 64.0f, float(glyph.height) / 64.0f);
        record.Advance = float(glyph.horiAdvance) / 64.0f;
        m_characterIndex[character] = int32_t(Glyphs.size());
        if (uint32_t(character) < kLowCharacters)
            m_lowIndex[size_t(character)] = int32_t(Glyphs.size());
        Glyphs.push_back(record);
    }

    QEN::StrongPtr<Root::ImageList> list = Root::ImageList::Func__New();
    list->Name = "GlyphImages";
    list->ParentResource = Resource;
    list->Padding = 1;
    QEN::StrongPtr<GUI::RFImageList> images = GUI::RFImageList::Func__New();
    list->AddFormat(images);
    GlyphImages = list;
    images->Images.resize(Glyphs.size());
    for (size_t i = 0; i < Glyphs.size(); ++i) {
        const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(session.bitmaps[i])->bitmap;
        // Made zeroed, without a fill: the coverage copy writes every pixel whole.
        QEN::StrongPtr<Root::Image> image
            = GUI::Func_CreateImage(int32_t(bitmap.width), int32_t(bitmap.rows), Root::Color(0, 0, 0, 0), true);
        images->Images[i] = image;
        QEN::StrongPtr<GUI::RFImage> pixels = GUI::RFImage::Of(image);
        if (!pixels)
            QEN::ReportNullPointer(&GUI::RFImage::sType);
        if (pixels->RasterImage)
            CopyCoverage(bitmap, *pixels->RasterImage);
    }
    return Root::FormatSuccess;
}

} // namespace OpenGL
