// OpenGL::RenderContext: the drawing interface a canvas hands to its Draw event when it draws
// with OpenGL. Its interface base class of the GUI module is not built yet: the transform it holds lives here until
// then.
#pragma once

#include "API/Root/Vector2.h"
#include "API/Root/Vector3.h"
#include "API/Root/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class RenderContext : public QEN::Abstract {
    QEN_OBJECT(RenderContext)

public:
    // The canvas drawn on.
    QEN::WeakPtr<QEN::Abstract> Parent;
    Root::Vector3 Translation;
    Root::Vector3 Scaling { 1.0f, 1.0f, 1.0f };
    Root::Vector4 Rotation;
    Root::Vector2 TextScaling { 1.0f, 1.0f };

    static QEN::StrongPtr<RenderContext> Func__New();

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RenderContext& other) const;
    bool operator!=(const RenderContext& other) const { return !(*this == other); }
    RenderContext& operator=(const RenderContext& other) = default;

protected:
    RenderContext() = default;
    RenderContext(const RenderContext& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RenderContext, "class OpenGL::RenderContext")
