// RFTexture: an image's pixels as one GL texture, padded to powers of two, and read back into an image format; it
// deletes only the texture it made itself.
#include "API/OpenGL/RFTexture.h"

#include "API/GUI/RFImage.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/values/Math.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Toolkit/Image.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace OpenGL {

namespace {

bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

namespace {

uint32_t g_goneSharedContexts = 0;
// Kept sorted; a project has few textures, and the draw asks only while one is bound.
std::vector<uint32_t> g_opaqueTextures;
// The first of every texture format that exists, the most recent first.
RFTexture* g_firstLiveTexture = nullptr;

} // namespace

bool IsOpaqueTexture(uint32_t name)
{
    return name != 0 && std::binary_search(g_opaqueTextures.begin(), g_opaqueTextures.end(), name);
}

void NoteOpaqueTexture(uint32_t name, bool opaque)
{
    const auto place = std::lower_bound(g_opaqueTextures.begin(), g_opaqueTextures.end(), name);
    const bool known = place != g_opaqueTextures.end() && *place == name;
    if (opaque && !known && name != 0)
        g_opaqueTextures.insert(place, name);
    else if (!opaque && known)
        g_opaqueTextures.erase(place);
}

bool AnyOpaqueTexture()
{
    return !g_opaqueTextures.empty();
}

uint32_t GoneSharedContexts()
{
    return g_goneSharedContexts;
}

void NoteSharedContextGone()
{
    ++g_goneSharedContexts;
    // The next context numbers its textures afresh.
    g_opaqueTextures.clear();
    RFTexture::ForgetGoneContextTextures();
}

RFTexture::RFTexture()
{
    LinkLive();
}

RFTexture::RFTexture(const RFTexture& other)
    : Root::ResourceFormat(other)
    , Handle(other.Handle)
    , FilteringMag(other.FilteringMag)
    , FilteringMin(other.FilteringMin)
    , LastFilteringMag(other.LastFilteringMag)
    , LastFilteringMin(other.LastFilteringMin)
    , Format(other.Format)
    , Type(other.Type)
    , TextureArea(other.TextureArea)
    , Width(other.Width)
    , Height(other.Height)
    , m_ownedTexture(other.m_ownedTexture)
    , m_ownedContext(other.m_ownedContext)
{
    LinkLive();
}

void RFTexture::LinkLive()
{
    m_live.next = g_firstLiveTexture;
    if (g_firstLiveTexture)
        g_firstLiveTexture->m_live.previous = this;
    g_firstLiveTexture = this;
}

void RFTexture::ForgetGoneContextTextures()
{
    for (RFTexture* texture = g_firstLiveTexture; texture; texture = texture->m_live.next) {
        if (texture->Handle == 0)
            continue;
        // A name of the context that went may name another texture of the next one: it is never used or deleted.
        texture->Handle = 0;
        texture->m_ownedTexture = 0;
        if (texture->Is(Root::Enum_ResourceFormatStatus::E_Success))
            texture->Status = Root::Enum_ResourceFormatStatus::E_Expired;
        texture->RestoreUploadedPixels();
    }
}

void RFTexture::RestoreUploadedPixels()
{
    std::shared_ptr<Toolkit::gui_image> pixels = std::move(m_uploadedPixels);
    m_uploadedPixels.reset();
    QEN::StrongPtr<Root::Resource> owner = Resource.lock();
    if (!pixels || !owner)
        return;
    // The image format is expired since the upload: it is looked for among all formats.
    GUI::RFImage* image = nullptr;
    for (auto it = owner->Formats.rbegin(); it != owner->Formats.rend() && !image; ++it)
        image = dynamic_cast<GUI::RFImage*>(it->Ptr());
    if (!image || image->RasterImage)
        return;
    // The next context uploads these pixels again, rather than the placeholder an image with no source would give.
    image->RasterImage = std::move(pixels);
    image->Status = Root::Enum_ResourceFormatStatus::E_Success;
}

bool RFTexture::CanReadSourceAgain(const Root::Resource& owner)
{
    QEN::StrongPtr<Root::RFFilenames> files = owner.FindFormatAs<Root::RFFilenames>();
    return files && files->Is(Root::Enum_ResourceFormatStatus::E_Success) && files->Files.size() == 1;
}

QEN::StrongPtr<RFTexture> RFTexture::Func__New()
{
    QEN::StrongPtr<RFTexture> object = QEN::NewPtr<RFTexture>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

RFTexture::~RFTexture()
{
    RFTexture::Func_Terminate();
    if (m_live.previous)
        m_live.previous->m_live.next = m_live.next;
    else
        g_firstLiveTexture = m_live.next;
    if (m_live.next)
        m_live.next->m_live.previous = m_live.previous;
}

void RFTexture::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    auto serializeEnum = [&](const char* name, const QEN::StringArray& names, uint32_t* field, int32_t fallback) {
        auto value = int32_t(*field);
        serial->Serialize(name, names, &value, fallback);
        *field = uint32_t(value);
    };
    serializeEnum("FilteringMag", EnumNames_TexParameterFilter, &FilteringMag, 1);
    serializeEnum("FilteringMin", EnumNames_TexParameterFilter, &FilteringMin, 1);
    serializeEnum("Format", EnumNames_Format, &Format, 0);
    serializeEnum("Type", EnumNames_Type, &Type, 0);
    const Root::Rect noArea;
    serial->SerializeMember("TextureArea", &TextureArea, &noArea);
    serial->Serialize("Width", &Width, 0);
    serial->Serialize("Height", &Height, 0);
    Root::ResourceFormat::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> RFTexture::AbstractClone() const
{
    QEN::StrongPtr<QEN::Abstract> copy = CloneAs(*this);
    auto* format = static_cast<RFTexture*>(copy.Ptr());
    format->Handle = 0;
    format->m_ownedTexture = 0;
    format->Status = Root::Enum_ResourceFormatStatus::E_Expired;
    return copy;
}

void RFTexture::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const RFTexture*>(QEN::CheckPointer(other));
    if (!source || source == this)
        return;
    // The texture this format made goes before another name takes its place; the copied name stays the other format's
    // to delete.
    if (m_ownedTexture != 0 && m_ownedTexture != source->Handle)
        Func_Terminate();
    const uint32_t owned = m_ownedTexture;
    const uint32_t context = m_ownedContext;
    *this = *source;
    m_ownedTexture = owned;
    m_ownedContext = context;
}

bool RFTexture::operator==(const RFTexture& other) const
{
    return Root::ResourceFormat::operator==(other) && Handle == other.Handle && FilteringMag == other.FilteringMag
        && FilteringMin == other.FilteringMin && LastFilteringMag == other.LastFilteringMag
        && LastFilteringMin == other.LastFilteringMin && Format == other.Format && Type == other.Type
        && TextureArea == other.TextureArea && Width == other.Width && Height == other.Height;
}

int32_t RFTexture::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    return Root::ResourceFormat::Func_GetPriority(otherType, otherSide) + 1000;
}

bool RFTexture::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<GUI::RFImage>(sourceType);
}

bool RFTexture::Func_CanExport(const TypeHandle& destinationType)
{
    return TypeIsA<GUI::RFImage>(destinationType);
}

int32_t RFTexture::Func_Import(const FormatHandle& source)
{
    auto* imageFormat = dynamic_cast<GUI::RFImage*>(source.Ptr());
    if (!imageFormat || !TypeIsA<GUI::RFImage>(TypeOf(source)))
        return Root::FormatFailed;
    Toolkit::gui_image* image = imageFormat->RasterImage.get();
    // A picture that has no pixels (a vector one not drawn yet) gives no texture.
    if (!image || !image->get_data() || image->get_size().width <= 0 || image->get_size().height <= 0)
        return Root::FormatFailed;
    uint32_t name = 0;
    Func_GenTextures(1, &name);
    if (name == 0) {
        QEN::LogError("Could not generate OpenGL texture.");
        return Root::FormatFailed;
    }
    if (image->get_bits_per_pixel() == 24) {
        image->convert(Toolkit::GUI_IMAGE_RGB24);
        Format = uint32_t(Enum_Format::E_RGB);
    } else {
        image->convert(Toolkit::GUI_IMAGE_RGBA32);
        Format = uint32_t(Enum_Format::E_RGBA);
    }
    Type = uint32_t(Enum_Type::E_UNSIGNED_BYTE);
    int32_t w = image->get_size().width;
    int32_t h = image->get_size().height;
    float u = 1.0f;
    float v = 1.0f;
    const uint8_t* pixels = image->get_data();
    std::vector<uint8_t> padded;
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) {
        const int32_t W = Root::Math::RoundPower2(w);
        const int32_t H = Root::Math::RoundPower2(h);
        const size_t p = size_t(image->get_bits_per_pixel() / 8);
        const size_t sourceRow = size_t(w) * p;
        const size_t row = size_t(W) * p;
        padded.assign(row * size_t(H), 0);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* target = padded.data() + size_t(y) * row;
            std::memcpy(target, pixels + size_t(y) * sourceRow, sourceRow);
            // One more column, so that filtering at the image's right edge does not blend in padding.
            if (w < W)
                std::memcpy(target + sourceRow, target + sourceRow - p, p);
        }
        if (h < H) {
            const size_t count = size_t(std::min(w + 1, W)) * p;
            std::memcpy(padded.data() + size_t(h) * row, padded.data() + size_t(h - 1) * row, count);
        }
        u = float(w) / float(W);
        v = float(h) / float(H);
        w = W;
        h = H;
        pixels = padded.data();
    }
    // The upload notes whether all of the stored level is opaque, padding included: filtering and wrapping may reach
    // past the image.
    Func_ActiveTexture(0);
    Func_BindTexture(int32_t(Enum_Target::E_TEXTURE_2D), int32_t(name));
    // Rows of three-byte pixels are not four-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Func_TexImage2D(
        int32_t(Enum_Target::E_TEXTURE_2D), 0, int32_t(Format), w, h, 0, int32_t(Format), int32_t(Type), pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    padded.clear();
    padded.shrink_to_fit();
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    if (made == 0) {
        QEN::LogWarning("Could not import texture: " + std::to_string(w) + "x" + std::to_string(h));
        // The name made above is given back, so a refused upload leaks nothing.
        Func_DeleteTextures(1, &name);
        return Root::FormatFailed;
    }
    // A texture this format made before is replaced.
    if (m_ownedTexture != 0 && m_ownedTexture != name)
        Func_Terminate();
    Handle = name;
    m_ownedTexture = name;
    m_ownedContext = GoneSharedContexts();
    // A new texture has GL's own initial filters, whatever the one it replaces was given.
    LastFilteringMag = 1;
    LastFilteringMin = 4;
    TextureArea = Root::Rect(0.0f, 0.0f, u, v);
    Width = w;
    Height = h;
    if (Root::gSystemLogOptions.LogResourceConversions)
        QEN::LogDebug("Resource expiring of RFImage.");
    imageFormat->Status = Root::Enum_ResourceFormatStatus::E_Expired;
    // Pixels no file can give again (a generated image, one decoded from a package's memory) are kept for the next
    // shared context: this one's texture goes with it.
    QEN::StrongPtr<Root::Resource> owner = Resource.lock();
    if (owner && !CanReadSourceAgain(*owner))
        m_uploadedPixels = std::move(imageFormat->RasterImage);
    imageFormat->RasterImage.reset();
    return Root::FormatSuccess;
}

int32_t RFTexture::Func_Export(const FormatHandle& destination)
{
    auto* imageFormat = dynamic_cast<GUI::RFImage*>(destination.Ptr());
    if (!imageFormat || !TypeIsA<GUI::RFImage>(TypeOf(destination)))
        return Root::FormatFailed;
    imageFormat->Func_Terminate();
    const QEN::StrongPtr<Renderer> renderer = GLCast<Renderer>(QEN::StrongPtr<GUI::Renderer>(GUI::ActiveRenderer));
    QEN::StrongPtr<Root::Resource> owner = Resource.lock();
    QEN::CheckPointer(renderer)->Func_ChangeTexture(0, -1, GLCast<Root::Image>(owner));
    // Scripts may set any size: the read-back is bounded like any decoded picture.
    if (Width <= 0 || Height <= 0 || !GUI::RFImage::FitsRasterBound(Width, Height))
        return Root::FormatFailed;
    auto image = std::make_shared<Toolkit::gui_image>(Width, Height, Toolkit::GUI_IMAGE_RGBA32);
    GLint levelWidth = 0;
    GLint levelHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &levelWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &levelHeight);
    // The level read back must fit the image: a script may have changed Width and Height.
    const bool fits = levelWidth <= Width && levelHeight <= Height;
    if (Type == uint32_t(Enum_Type::E_UNSIGNED_BYTE) && fits) {
        GLGuardBefore(": glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, "
                      "GL_UNSIGNED_BYTE, image->get_bits())");
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->get_data());
        GLGuardAfter(": glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, "
                     "image->get_bits())");
    } else if (Type == uint32_t(Enum_Type::E_FLOAT) && fits) {
        std::vector<float> floats(size_t(Width) * size_t(Height));
        GLGuardBefore(": glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, "
                      "GL_FLOAT, floats)");
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, floats.data());
        GLGuardAfter(": glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, "
                     "GL_FLOAT, floats)");
        uint8_t* bytes = image->get_data();
        for (size_t i = 0; i < floats.size(); ++i) {
            const auto value = uint8_t(int32_t(floats[i] * 255.0f));
            bytes[4 * i] = value;
            bytes[4 * i + 1] = value;
            bytes[4 * i + 2] = value;
            bytes[4 * i + 3] = 255;
        }
    }
    imageFormat->RasterImage = image;
    return Root::FormatSuccess;
}

void RFTexture::Func_Terminate()
{
    // A texture of a context that went went with it; its number may name another texture of the current one.
    if (Handle != 0 && Handle == m_ownedTexture && m_ownedContext == GoneSharedContexts() && GLObjectContextExists())
        Func_DeleteTextures(1, &Handle);
    if (Handle == m_ownedTexture)
        m_ownedTexture = 0;
    Handle = 0;
}

} // namespace OpenGL
