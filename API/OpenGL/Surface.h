// OpenGL::Surface: a framebuffer with its colour and depth render buffers.
#pragma once

#include "API/OpenGL/RFTexture.h"
#include "API/Root/Image.h"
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

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }
    // A surface of that size; its framebuffer is made with the renderer's drawing code.
    static QEN::StrongPtr<Surface> Func__New2(
        int32_t width, int32_t height, QEN::StrongPtr<Root::Image> image = nullptr);
    void Constructor(int32_t width, int32_t height, const QEN::StrongPtr<Root::Image>& image);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Surface& other) const;
    bool operator!=(const Surface& other) const { return !(*this == other); }
    Surface& operator=(const Surface& other) = default;

protected:
    Surface() = default;
    Surface(const Surface& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Surface, "class OpenGL::Surface")
