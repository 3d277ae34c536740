// OpenGL::Surface: an off-screen render target: a framebuffer with a colour renderbuffer or an image's texture, and a
// depth renderbuffer unless the texture holds depth.
#pragma once

#include "API/OpenGL/RFTexture.h"
#include "API/Root/resources/Image.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class Surface : public QEN::Abstract {
    QEN_OBJECT(Surface)

public:
    // OpenGL object names; 0: none.
    int32_t Framebuffer = 0;
    int32_t RenderbufferColor = 0;
    int32_t RenderbufferDepth = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    QEN::WeakPtr<OpenGL::RFTexture> RFTexture;

    static QEN::StrongPtr<Surface> Func__New();
    // Deletes the GL objects this surface made, while a context exists.
    ~Surface() override;

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }
    // A surface with its GL objects made at once; with an image, its size is the image's.
    static QEN::StrongPtr<Surface> Func__New2(
        int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image = nullptr);
    // Needs a current GL context; leaves the framebuffer and renderbuffer bindings as it found them.
    void Constructor(int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Surface& other) const;
    // Copies share the names; only the surface that made them deletes them.
    Surface& operator=(const Surface& other);

    // The names this surface made itself, and the context it made them in; 0 and null for a copy, a stored surface
    // or names set by a script.
    struct OwnedNames {
        uint32_t framebuffer = 0;
        uint32_t renderbufferColor = 0;
        uint32_t renderbufferDepth = 0;
        void* context = nullptr;
    };
    const OwnedNames& GetOwnedNames() const { return m_owned; }

protected:
    Surface() = default;
    Surface(const Surface& other);

private:
    void DeleteOwnedNames();

    OwnedNames m_owned;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Surface, "class OpenGL::Surface")
