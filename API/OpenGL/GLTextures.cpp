// Texture names, uploads and parameters, and empty textures made as image resources.
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/Root/values/Math.h"
#include "Base/Log.h"
#include "OpenGL/OpenGLEnums.gen.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <vector>

namespace OpenGL {

namespace {

// The guard label for an upload, shared by Func_TexImage2D and Func_CreateTexture, so both report
// under the same text.
constexpr const char* kBeforeUpload = ": \"Before glTexImage2D\"";

// Whether an upload of level 0 leaves every texel of the bound 2-D texture opaque: an RGB store or source, or RGBA
// bytes whose alpha is 255 throughout, and no other level that a filter could reach.
bool UploadIsOpaque(int32_t level, int32_t internalFormat, int32_t width, int32_t height, int32_t pixelFormat,
    int32_t type, const void* pixels)
{
    // The format arguments are the module's own enum values, compared before any mapping to GL, so
    // callers must pass them unmapped. An answer of false means only that opacity is not proven,
    // which is also the result for null pixels, empty sizes and other formats.
    const auto rgb = int32_t(Enum_Format::E_RGB);
    const auto rgba = int32_t(Enum_Format::E_RGBA);
    if (level != 0 || !pixels || width <= 0 || height <= 0 || (internalFormat != rgb && internalFormat != rgba)
        || (pixelFormat != rgb && pixelFormat != rgba))
        return false;
    // GL reports a width of 0 for a level that was never defined. Any other width means level 1
    // exists, and its texels are not examined here, so the texture cannot be called opaque.
    GLint next = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &next);
    if (next != 0)
        return false;
    // With an RGB store there is no alpha to keep, and with an RGB source GL fills in an alpha of
    // 1, so neither case needs a look at the bytes.
    if (internalFormat == rgb || pixelFormat == rgb)
        return true;
    if (type != int32_t(Enum_Type::E_UNSIGNED_BYTE))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // Both factors are widened before the multiplication, so a large texture does not overflow 32
    // bits. The loop then tests every fourth byte: a 2 by 1 upload has its alphas at bytes 3 and
    // 7.
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        if (bytes[i * 4 + 3] != 255)
            return false;
    return true;
}

} // namespace

void Func_GenTextures(int32_t count, uint32_t* textures)
{
    // Without a current context, or with nothing to fill, the array is left as it was. A caller
    // that reads the names afterwards has to set them beforehand.
    if (!Platform::GLIsCurrent() || count <= 0 || !textures)
        return;
    GLGuardBefore(": glGenTextures(N, reinterpret_cast<GLuint*>(Textures))");
    glGenTextures(count, textures);
    GLGuardAfter(": glGenTextures(N, reinterpret_cast<GLuint*>(Textures))");
    // A name freed behind the module's back may come again: a new texture holds no known texels.
    for (int32_t i = 0; i < count; ++i)
        NoteOpaqueTexture(textures[i], false);
}

void Func_DeleteTextures(int32_t count, const uint32_t* textures)
{
    if (!Platform::GLIsCurrent() || count <= 0 || !textures)
        return;
    GLGuardBefore(": glDeleteTextures(N, reinterpret_cast<GLuint*>(Textures))");
    glDeleteTextures(count, textures);
    GLGuardAfter(": glDeleteTextures(N, reinterpret_cast<GLuint*>(Textures))");
    // GL may hand a deleted name out again, so what was noted about its texels must not outlive
    // it.
    for (int32_t i = 0; i < count; ++i)
        NoteOpaqueTexture(textures[i], false);
}

int32_t Func_TexImage2D(int32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
    int32_t border, int32_t pixelFormat, int32_t type, const void* pixels)
{
    // The return value is a GL error code, so a call without a context answers with an error too,
    // and 0 (GL_NO_ERROR) means the upload was accepted.
    if (!Platform::GLIsCurrent())
        return int32_t(GL_INVALID_OPERATION);
    // Both guard calls stand ahead of the upload, because the upload's own error is fetched with
    // glGetError below and returned to the caller.
    GLGuardBefore(kBeforeUpload);
    GLGuardAfter(kBeforeUpload);
    // The texels the upload replaces are no longer known; those it brings are looked at once GL took them.
    GLint bound = 0;
    const bool flat = GLTarget(target) == GL_TEXTURE_2D;
    // Opacity is tracked for 2-D textures only. The name comes from the active unit's binding, and
    // its note is cleared before the upload, so a refused upload leaves the texture marked as not
    // opaque.
    if (flat) {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        NoteOpaqueTexture(uint32_t(bound), false);
    }
    glTexImage2D(GLTarget(target), level, GLint(GLFormat(internalFormat)), width, height, border, GLFormat(pixelFormat),
        GLType(type), pixels);
    const GLenum error = glGetError();
    if (flat && error == GL_NO_ERROR)
        NoteOpaqueTexture(
            uint32_t(bound), UploadIsOpaque(level, internalFormat, width, height, pixelFormat, type, pixels));
    return int32_t(error);
}

void Func_TexParameteri(int32_t target, int32_t parameter, int32_t value)
{
    if (!Platform::GLIsCurrent())
        return;
    // Filter and wrap values are module enums and need their own mapping; the value of any other
    // parameter goes to GL unchanged.
    GLint mapped = value;
    switch (parameter) {
    case int32_t(Enum_TexParameter::E_TEXTURE_MIN_FILTER):
    case int32_t(Enum_TexParameter::E_TEXTURE_MAG_FILTER):
        mapped = GLint(GLTexFilter(value));
        break;
    case int32_t(Enum_TexParameter::E_TEXTURE_WRAP_S):
    case int32_t(Enum_TexParameter::E_TEXTURE_WRAP_T):
        mapped = GLint(GLTexWrap(value));
        break;
    default:
        break;
    }
    glTexParameteri(GLTarget(target), GLTexParameter(parameter), mapped);
}

QEN::StrongPtr<Root::Image> Func_CreateTexture(
    int32_t width, int32_t height, int32_t format, bool clear, const Root::Color& clearColor)
{
    const bool rgb = format == int32_t(Enum_Format::E_RGB);
    const bool rgba = format == int32_t(Enum_Format::E_RGBA);
    // Clear pixels are built only for three or four byte channels, so a cleared depth texture, for
    // example, is refused before any GL call.
    if (clear && !rgb && !rgba) {
        QEN::LogError("Invalid format to clear texture.");
        return nullptr;
    }
    if (!Platform::GLIsCurrent()) {
        QEN::LogError("No current OpenGL context.");
        return nullptr;
    }
    // The texture is made at the power-of-two size; TextureArea marks the part the image covers.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A size that does not fit is neither rounded nor given clear pixels, which also keeps a huge
    // or negative size from reaching the allocation. It still goes to glTexImage2D as it is, and
    // the level query further down detects that no texture came of it.
    const bool fits = width > 0 && height > 0 && width <= largest && height <= largest;
    const int32_t textureWidth = fits ? Root::Math::RoundPower2(width) : width;
    const int32_t textureHeight = fits ? Root::Math::RoundPower2(height) : height;

    std::vector<uint8_t> pixels;
    if (clear && fits) {
        const size_t channels = rgb ? 3 : 4;
        pixels.resize(size_t(textureWidth) * size_t(textureHeight) * channels);
        // Colours whose bytes are all 0 or all 255 are written as one plain fill. An RGB texture
        // stores no alpha, so white with any alpha counts as white there.
        const bool zero = clearColor == Root::Color(0, 0, 0, 0);
        const bool white = clearColor == Root::Color(255, 255, 255, 255)
            || (rgb
                && Root::Color(clearColor.Red, clearColor.Green, clearColor.Blue, 255)
                    == Root::Color(255, 255, 255, 255));
        if (zero || white) {
            std::fill(pixels.begin(), pixels.end(), zero ? 0 : 255);
        } else {
            const uint8_t colour[4] = { clearColor.Red, clearColor.Green, clearColor.Blue, clearColor.Alpha };
            // Steps one texel at a time and copies only the stored channels: for RGB that is red,
            // green and blue, and the alpha is dropped.
            for (size_t i = 0; i < pixels.size(); i += channels)
                std::copy(colour, colour + channels, pixels.begin() + ptrdiff_t(i));
        }
    }

    // Starts at 0 because Func_GenTextures writes nothing when it returns early.
    uint32_t name = 0;
    Func_GenTextures(1, &name);
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<RFTexture> texture = RFTexture::Func__New();
    const bool depth = format == int32_t(Enum_Format::E_DEPTH_COMPONENT);
    texture->Handle = name;
    texture->AdoptHandle();
    texture->Type = uint32_t(depth ? Enum_Type::E_FLOAT : Enum_Type::E_UNSIGNED_BYTE);
    texture->Format = uint32_t(format);
    // The upload, the level query and the border parameters below all act on this binding, and a
    // successful call leaves the new texture bound.
    glBindTexture(GL_TEXTURE_2D, name);
    const GLenum glFormat = GLFormat(format);
    GLGuardBefore(kBeforeUpload);
    GLGuardAfter(kBeforeUpload);
    // Without clear pixels GL gets a null pointer: the storage is made, but its contents are
    // undefined until something is drawn or uploaded.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), textureWidth, textureHeight, 0, glFormat,
        depth ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.empty() ? nullptr : pixels.data());
    // Takes the upload's error off GL's queue, so that a later check does not blame another call
    // for it. Success is judged by the level's width instead.
    glGetError();
    pixels.clear();

    // A refused upload leaves level 0 undefined, and an accepted one of width 0 leaves it empty;
    // both read back as width 0.
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    if (made == 0) {
        QEN::LogWarning("Could not create texture: " + std::to_string(width) + "x" + std::to_string(height));
        // The name made above is given back, so a refused size leaks nothing.
        Func_DeleteTextures(1, &name);
        return nullptr;
    }
    if (depth) {
        // A look-up outside a depth texture reads the border's 1.0, the far end of the usual depth
        // range, instead of repeating the texture's edge or wrapping round.
        const float border[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    // The area is a fraction of the stored size: an image 100 wide in a texture 128 wide gets a
    // right edge of 0.78125.
    texture->TextureArea
        = Root::Rect(0.0f, 0.0f, float(width) / float(textureWidth), float(height) / float(textureHeight));
    // The texture records the stored size, while the image below keeps the size that was asked
    // for. Code that mixes the two would sample past the image's part.
    texture->Width = textureWidth;
    texture->Height = textureHeight;
    image->AddFormat(texture);
    image->Width = width;
    image->Height = height;
    return image;
}

} // namespace OpenGL
