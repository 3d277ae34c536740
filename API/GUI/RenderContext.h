// GUI::RenderContext: the 2-D drawing interface of drawing handlers. The module's own context draws through the
// toolkit painter of the paint that runs the handler, and refuses to draw at any other time; the OpenGL module's
// context derives from it and overrides every drawing operation.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <memory>

namespace Toolkit {
class gui_font;
class gui_painter;
} // namespace Toolkit

namespace Root {
class Font;
class Model;
} // namespace Root

namespace GUI {

class Control;

class RenderContext : public QEN::Abstract {
    QEN_OBJECT(RenderContext)

public:
    static QEN::StrongPtr<RenderContext> Func__New();
    static QEN::StrongPtr<RenderContext> Func__New2(const QEN::StrongPtr<Control>& parent);
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~RenderContext() override;

    void Constructor() { QEN::Abstract::Constructor(); }
    void Constructor(const QEN::StrongPtr<Control>& parent);
    void PostInit() { QEN::Abstract::PostInit(); }

    // ---- Transform: stored and returned; the module's context does not apply it ----
    virtual Root::Vector3& Get_Translation() { return Translation; }
    virtual void Set_Translation(const Root::Vector3& value) { Translation = value; }
    virtual Root::Vector3& Get_Scaling() { return Scaling; }
    virtual void Set_Scaling(const Root::Vector3& value) { Scaling = value; }
    virtual Root::Vector4& Get_Rotation() { return Rotation; }
    virtual void Set_Rotation(const Root::Vector4& value) { Rotation = value; }
    virtual Root::Vector2& Get_TextScaling() { return TextScaling; }
    virtual void Set_TextScaling(const Root::Vector2& value) { TextScaling = value; }
    virtual QEN::StrongPtr<Root::Image> Get_Image();

    // ---- Drawing, in slot order ----
    virtual void Func_Create() { }
    virtual void Func_Destroy() { }
    virtual void Func_Clear(const Root::Color& color = Root::Color(255, 255, 255, 255));
    virtual void Func_DrawImage(const QEN::StrongPtr<Root::Image>& image, const Root::Rect& destination,
        const Root::Color& color = Root::Color(255, 255, 255, 255), const Root::Rect& source = Root::Rect(0, 0, 1, 1));
    virtual void Func_DrawPath(const QEN::Array<Root::Vector2>& points, const Root::Color& color, bool pairs = false);
    virtual void Func_DrawPolygon(
        const QEN::Array<Root::Vector2>& points, const Root::Color& lineColor, const Root::Color& fillColor);
    virtual void Func_DrawUnfilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color);
    virtual void Func_DrawFilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color);
    virtual void Func_DrawEllipse(const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor);
    virtual void Func_DrawUnfilledEllipse(const Root::Rect& area, const Root::Color& color);
    virtual void Func_DrawFilledEllipse(const Root::Rect& area, const Root::Color& color);
    virtual void Func_DrawRectangle(const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor);
    virtual void Func_DrawUnfilledRectangle(const Root::Rect& area, const Root::Color& color);
    virtual void Func_DrawFilledRectangle(const Root::Rect& area, const Root::Color& color);
    virtual void Func_DrawBezier(const Root::Vector2& start, const Root::Vector2& control1,
        const Root::Vector2& control2, const Root::Vector2& end, const Root::Color& color);
    virtual void Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
        const Root::Color& secondColor = Root::Color(0, 0, 0, 0), const QEN::StrongPtr<Root::Font>& font = nullptr);
    virtual Root::Vector2 Func_GetTextDimensions(
        const String& text, const QEN::StrongPtr<Root::Font>& font = nullptr, int32_t wrapWidth = 0);
    virtual void Func_DrawModel(const QEN::StrongPtr<Root::Model>& model, int32_t animation, double time, double speed,
        int32_t repeat, const Root::ColorHDR& color = Root::ColorHDR(1, 1, 1, 1));
    virtual void Func_Blit(const Root::Rect& destination, const Root::Rect& source);
    virtual void Func_Draw3DPath(const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool pairs = false);
    virtual void Func_Draw3DPolygon(
        const QEN::Array<Root::Vector3>& points, const Root::Color& lineColor, const Root::Color& fillColor);
    virtual void Func_Draw3DEllipse(const Root::Vector3& position, const Root::Vector2& size,
        const Root::Vector4& rotation, int32_t pointCount, const Root::Color& lineColor, const Root::Color& fillColor);
    virtual void Func_Draw3DBox(const Root::Vector3& position, const Root::Vector3& size, const Root::Vector4& rotation,
        const Root::Color& lineColor, const Root::Color& fillColor);

    // ---- Built on the operations above; not overridden ----
    void Func_DrawPoint(const Root::Vector2& position, const Root::Color& color);
    void Func_DrawLine(const Root::Vector2& from, const Root::Vector2& to, const Root::Color& color);
    void Func_Draw3DLine(const Root::Vector3& from, const Root::Vector3& to, const Root::Color& color);
    // More points than this on one curve is a script's mistake, not a drawing: refused with an Error.
    static constexpr int32_t kMaxBezierPoints = 1 << 16;
    void Func_Draw3DBezier(const Root::Vector3& start, const Root::Vector3& control1, const Root::Vector3& control2,
        const Root::Vector3& end, int32_t pointCount, const Root::Color& color);
    void Func_Draw3DEllipsoid(const Root::Vector3& position, const Root::Vector3& size, const Root::Vector4& rotation,
        int32_t pointCount, const Root::Color& lineColor, const Root::Color& fillColor);

    void Set_Parent(const QEN::WeakPtr<Control>& parent) { Parent = parent; }

    // The painter of the paint running a drawing handler, or null outside of one. The font a handler selected is
    // dropped with the painter.
    void BindPainter(Toolkit::gui_painter* painter);
    Toolkit::gui_painter* Get_Painter() const { return m_painter; }

    // The sample count of a Bézier curve at the given scaling: 15 to 100 points.
    static int32_t BezierPointCount(const Root::Vector2& p0, const Root::Vector2& p1, const Root::Vector2& p2,
        const Root::Vector2& p3, const Root::Vector3& scaling);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const RenderContext& other) const;

    QEN::WeakPtr<Control> Parent;
    Root::Vector3 Translation { 0.0f, 0.0f, 0.0f };
    Root::Vector3 Scaling { 1.0f, 1.0f, 1.0f };
    Root::Vector4 Rotation { 0.0f, 0.0f, 0.0f, 1.0f };
    Root::Vector2 TextScaling { 1.0f, 1.0f };

protected:
    RenderContext() = default;
    // A copy is never bound to a painter.
    RenderContext(const RenderContext& other);
    RenderContext& operator=(const RenderContext& other);

    // Logs the refusal and answers false outside of a drawing event.
    bool CanDraw() const;

private:
    void SelectFont(const QEN::StrongPtr<Root::Font>& font);

    Toolkit::gui_painter* m_painter = nullptr;
    // Keeps the selected native font alive while the painter uses it.
    std::shared_ptr<Toolkit::gui_font> m_font;
};

// GUI.CreateImage: a new image of that size whose pixels all have the colour, with an alpha channel when asked.
QEN::StrongPtr<Root::Image> Func_CreateImage(int32_t width, int32_t height, const Root::Color& color, bool alpha);

// GUI.EmptyImage: the 1 by 1 white image that translucent rectangles are drawn with, made on first use.
inline QEN::StrongPtr<Root::Image> EmptyImage;

// Binds the painter for exactly as long as the paint's handlers run; unbinds even when a handler throws.
class PainterBinding {
public:
    PainterBinding(const QEN::StrongPtr<RenderContext>& context, Toolkit::gui_painter& painter)
        : m_context(context)
    {
        context->BindPainter(&painter);
    }
    ~PainterBinding()
    {
        if (QEN::StrongPtr<RenderContext> context = m_context.lock())
            context->BindPainter(nullptr);
    }
    PainterBinding(const PainterBinding&) = delete;
    PainterBinding& operator=(const PainterBinding&) = delete;

private:
    QEN::WeakPtr<RenderContext> m_context;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::RenderContext, "class GUI::RenderContext")
