// OpenGL::RFTexture: an image uploaded as an OpenGL texture.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Rect.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <memory>

namespace Root {
class Resource;
}
namespace Toolkit {
class gui_image;
}

namespace OpenGL {

// How many shared contexts have gone: a GL name means something only in the context that made it, and a later context
// numbers its objects afresh.
uint32_t GoneSharedContexts();
void NoteSharedContextGone();

// Textures of the current shared context, by name, whose every stored texel is opaque: drawn through the bare-texel
// program with the normal blend, such a texel covers what is beneath it, so the draw needs no blending. A name is
// forgotten once new texels may reach it (an upload, a draw or clear into it, its deletion) and when the context goes.
bool IsOpaqueTexture(uint32_t name);
void NoteOpaqueTexture(uint32_t name, bool opaque);
bool AnyOpaqueTexture();

class RFTexture : public Root::ResourceFormat {
    QEN_OBJECT(RFTexture)

public:
    // The OpenGL texture name; 0: none.
    uint32_t Handle = 0;
    // Engine filter values (TexParameterFilter); the last ones start at GL's own initial filters.
    uint32_t FilteringMag = 1;
    uint32_t FilteringMin = 1;
    uint32_t LastFilteringMag = 1;
    uint32_t LastFilteringMin = 4;
    // Engine Format and Type values.
    uint32_t Format = 0;
    uint32_t Type = 0;
    // The part of the texture that holds the image.
    Root::Rect TextureArea;
    int32_t Width = 0;
    int32_t Height = 0;

    static QEN::StrongPtr<RFTexture> Func__New();
    ~RFTexture() override;

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // Textures are made from the GUI's image format (padded to powers of two) and read back into one.
    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;
    // Deletes the texture this format made, while a GL context exists.
    void Func_Terminate() override;
    // The texture now named by Handle was made for this format, which deletes it when done.
    void AdoptHandle()
    {
        m_ownedTexture = Handle;
        m_ownedContext = GoneSharedContexts();
    }

    void Serialize(QEN::Serial* serial) override;
    // A clone holds no texture: it is imported again when needed.
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFTexture& other) const;
    RFTexture& operator=(const RFTexture& other) = default;

    // The shared context went, and every texture name with it: each texture format that held one holds none and is
    // expired, so that its image makes it again in the next context.
    static void ForgetGoneContextTextures();

protected:
    RFTexture();
    RFTexture(const RFTexture& other);

private:
    // A place in the list of every texture format that exists. A copy or an assignment takes no place of another:
    // the list is linked through the formats themselves, so that it needs no storage that could go before them.
    struct LiveLink {
        RFTexture* previous = nullptr;
        RFTexture* next = nullptr;
        LiveLink() = default;
        LiveLink(const LiveLink&) { }
        LiveLink& operator=(const LiveLink&) { return *this; }
    };
    void LinkLive();
    // Gives the kept pixels back to the image format, for the next context's upload.
    void RestoreUploadedPixels();
    // Whether the image's pixels can be read again from its one file.
    static bool CanReadSourceAgain(const Root::Resource& owner);

    // The texture this format made; only that one is ever deleted by it.
    uint32_t m_ownedTexture = 0;
    // The context it was made in, as the count of contexts gone before it.
    uint32_t m_ownedContext = 0;
    LiveLink m_live;
    // The last uploaded pixels of an image that nothing could make again. Not copied to a clone.
    std::shared_ptr<Toolkit::gui_image> m_uploadedPixels;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFTexture, "class OpenGL::RFTexture")
