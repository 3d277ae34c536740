// OpenGL::RendererWindow: the renderer's state for one canvas: its surfaces and hit-test results.
#pragma once

#include "API/GUI/Canvas.h"
#include "API/OpenGL/EffectBackgroundTexture.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/Surface.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <memory>

namespace OpenGL {

class GLWindowContext;

class RendererWindow : public QEN::Abstract {
    QEN_OBJECT(RendererWindow)

public:
    // Owned; made by the render context. A copy has none, so a context is destroyed once.
    GLWindowContext* WindowContext = nullptr;
    // The canvas rendered; not owned.
    QEN::WeakPtr<GUI::Canvas> Canvas;
    QEN::StrongPtr<Surface> SurfaceDraw;
    QEN::StrongPtr<Surface> SurfaceHitTest;
    // Refilled by every hit-test pass.
    QEN::Array<HitTestResult> HitTestResults;
    bool HitTested = false;
    bool Rendered = false;
    // The framebuffer copy of the views' particle passes, at the canvas size: made on first use, made again when the
    // size changes. A copy has none: it belongs to this window's framebuffer.
    std::unique_ptr<EffectBackgroundTexture> EffectBackground;

    static QEN::StrongPtr<RendererWindow> Func__New();
    ~RendererWindow() override;

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RendererWindow& other) const;
    // Every field but the window context, which stays with its window.
    RendererWindow& operator=(const RendererWindow& other);

protected:
    RendererWindow() = default;
    RendererWindow(const RendererWindow& other);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RendererWindow, "class OpenGL::RendererWindow")
