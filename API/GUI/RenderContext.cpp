// The module's render context: every drawing operation through the bound painter, in device pixels.
#include "API/GUI/RenderContext.h"

#include "API/GUI/Control.h"
#include "API/GUI/ControlInternal.h"
#include "API/GUI/RFFont.h"
#include "API/GUI/RFImage.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/ImageParameters.h"
#include "API/Root/resources/Model.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"
#include "Toolkit/Image.h"
#include "Toolkit/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace GUI {

namespace {

// Turns drawing calls in logical units into device-pixel calls on a painter that is bound from
// outside and not owned. The operations that reach the painter first ask CanDraw, so with no
// painter bound they log a warning and do nothing. Lines and curves are reduced to Func_DrawPath,
// and translucent rectangles to Func_DrawImage with a tinted white pixel; 3D paths and polygons
// lose their Z and join the 2D ones. Func_CreateImage, at the end, builds solid-colour images and
// supplies that white pixel.
int32_t Device(float value)
{
    return ScaleToDevice(value);
}

Toolkit::gui_point DevicePoint(const Root::Vector2& point)
{
    return { Device(point.X), Device(point.Y) };
}

Toolkit::gui_rect DeviceRect(const Root::Rect& rect)
{
    // Size and origin are scaled separately, so the right edge is Device(X) + Device(Width), which
    // rounding may set apart from Device(X + Width).
    return { Device(rect.X), Device(rect.Y), Device(rect.Width), Device(rect.Height) };
}

// The colour's own alpha is dropped. Only images and rectangles take account of alpha; lines,
// polygons, ellipses and text are drawn opaque.
Toolkit::gui_color Opaque(const Root::Color& color)
{
    return { color.Red, color.Green, color.Blue, 255 };
}

Toolkit::gui_draw_style Pen(const Root::Color& line)
{
    // The false leaves the shape unfilled; the second colour is there only to complete the style.
    return { Opaque(line), Opaque(line), false, 1 };
}

Toolkit::gui_draw_style PenAndBrush(const Root::Color& line, const Root::Color& fill)
{
    return { Opaque(line), Opaque(fill), true, 1 };
}

// Process-wide sample buffers, reused from curve to curve.
QEN::Array<Root::Vector2>& Bezier2D()
{
    // The contents last until the next 2D curve, from whichever context, so they must be drawn
    // before another curve is begun.
    static QEN::Array<Root::Vector2> buffer;
    return buffer;
}

QEN::Array<Root::Vector3>& Bezier3D()
{
    static QEN::Array<Root::Vector3> buffer;
    return buffer;
}

// The weights of the four points of a cubic Bézier curve at t.
struct BezierWeights {
    // The weights add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125; at t = 0 only a
    // is left and at t = 1 only d, so a curve starts and ends exactly on its outer points.
    float a, b, c, d;
    explicit BezierWeights(float t)
    {
        const float u = 1.0f - t;
        a = u * u * u;
        b = 3.0f * t * u * u;
        c = 3.0f * t * t * u;
        d = t * t * t;
    }
};

Root::Vector2 BezierPoint(
    const Root::Vector2& p0, const Root::Vector2& p1, const Root::Vector2& p2, const Root::Vector2& p3, float t)
{
    const BezierWeights w(t);
    return Root::Vector2(
        p0.X * w.a + p1.X * w.b + p2.X * w.c + p3.X * w.d, p0.Y * w.a + p1.Y * w.b + p2.Y * w.c + p3.Y * w.d);
}

Root::Vector3 BezierPoint(
    const Root::Vector3& p0, const Root::Vector3& p1, const Root::Vector3& p2, const Root::Vector3& p3, float t)
{
    const BezierWeights w(t);
    return Root::Vector3(p0.X * w.a + p1.X * w.b + p2.X * w.c + p3.X * w.d,
        p0.Y * w.a + p1.Y * w.b + p2.Y * w.c + p3.Y * w.d, p0.Z * w.a + p1.Z * w.b + p2.Z * w.c + p3.Z * w.d);
}

double Distance(const Root::Vector2& a, const Root::Vector2& b)
{
    return double(Root::Vector2(b.X - a.X, b.Y - a.Y).Get_Length());
}

// The format of an image handle, a placeholder resolved first.
QEN::StrongPtr<RFImage> ImageFormat(QEN::StrongPtr<Root::Image> image)
{
    // Null in gives null out, so callers need to test only the result.
    return image ? RFImage::Of(image) : nullptr;
}

} // namespace

// ---- Creation and copies ----

QEN::StrongPtr<RenderContext> RenderContext::Func__New()
{
    QEN::StrongPtr<RenderContext> context = QEN::NewPtr<RenderContext>();
    context->Constructor();
    context->PostInit();
    return context;
}

QEN::StrongPtr<RenderContext> RenderContext::Func__New2(const QEN::StrongPtr<Control>& parent)
{
    QEN::StrongPtr<RenderContext> context = QEN::NewPtr<RenderContext>();
    context->Constructor(parent);
    context->PostInit();
    return context;
}

void RenderContext::Constructor(const QEN::StrongPtr<Control>& parent)
{
    QEN::Abstract::Constructor();
    // Parent is a weak link: the context does not keep its control alive.
    Parent = parent;
}

RenderContext::~RenderContext() = default;

// The painter and the font are left out: a copy has to be bound by BindPainter before it can draw.
RenderContext::RenderContext(const RenderContext& other)
    : QEN::Abstract(other)
    , Parent(other.Parent)
    , Translation(other.Translation)
    , Scaling(other.Scaling)
    , Rotation(other.Rotation)
    , TextScaling(other.TextScaling)
{
}

// The target keeps its own painter and font, so a context overwritten during a Draw event goes on
// drawing to the same place.
RenderContext& RenderContext::operator=(const RenderContext& other)
{
    QEN::Abstract::operator=(other);
    Parent = other.Parent;
    Translation = other.Translation;
    Scaling = other.Scaling;
    Rotation = other.Rotation;
    TextScaling = other.TextScaling;
    return *this;
}

QEN::StrongPtr<QEN::Abstract> RenderContext::AbstractClone() const
{
    return CloneAs(*this);
}

void RenderContext::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const RenderContext*>(QEN::CheckPointer(other));
    // An object of another type, or this one itself, changes nothing.
    if (source && source != this)
        *this = *source;
}

void RenderContext::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Only the base class's state is stored; parent, transforms and painter are not written here.
    QEN::Abstract::Serialize(serial);
}

bool RenderContext::operator==(const RenderContext& other) const
{
    // The painter counts as well, so a copy differs from a bound original until it is bound to the
    // same painter.
    return Parent.lock() == other.Parent.lock() && m_painter == other.m_painter && Translation == other.Translation
        && Scaling == other.Scaling && Rotation == other.Rotation && TextScaling == other.TextScaling
        && MatchEntries(other);
}

// ---- Painter binding ----

void RenderContext::BindPainter(Toolkit::gui_painter* painter)
{
    // Passing null ends the drawing and lets go of the font, which was held only for the painter's
    // sake.
    m_painter = painter;
    if (!painter)
        m_font.reset();
}

bool RenderContext::CanDraw() const
{
    if (m_painter)
        return true;
    QEN::LogWarning("Cannot perform render context functions outside of Draw event.");
    return false;
}

QEN::StrongPtr<Root::Image> RenderContext::Get_Image()
{
    QEN::LogError("Getting image from a GUI render context is not available yet!");
    return nullptr;
}

// ---- Drawing ----

void RenderContext::Func_Clear(const Root::Color& color)
{
    if (!CanDraw())
        return;
    m_painter->fill_rect(Opaque(color));
}

void RenderContext::Func_DrawImage(const QEN::StrongPtr<Root::Image>& image, const Root::Rect& destination,
    const Root::Color& color, const Root::Rect& source)
{
    // A null image is passed over silently, before CanDraw can log its warning.
    if (!image || !CanDraw())
        return;
    QEN::StrongPtr<RFImage> format = ImageFormat(image);
    if (!format)
        return;
    Root::ImageParameters parameters;
    parameters.TintColor = color;
    if (format->VectorImage) {
        // A vector image is rendered for the device size of its destination rather than stretched
        // afterwards. With no DPI scaling, a 50 x 50 image drawn whole into 200 x 100 gets the
        // scale 4 by 2.
        const Root::Vector2 size = Root::Vector2(destination.Width, destination.Height).ScaleDpi();
        // Taken through an integer, so the scale aims at whole pixels and a huge size is capped.
        const float width = float(QEN::SaturatingCast<int32_t>(size.X));
        const float height = float(QEN::SaturatingCast<int32_t>(size.Y));
        const float imageWidth = float(std::max(image->Width, 1));
        // At least 1, so that an image without a size does not divide by zero.
        const float imageHeight = float(std::max(image->Height, 1));
        parameters.Scale = { width / imageWidth * source.Width, height / imageHeight * source.Height };
    }
    // Every image goes through here, raster ones too, since this applies the tint. A vector image
    // has its pixels only after this step.
    QEN::StrongPtr<RFImage> drawn = ImageFormat(format->Func_ManipulateImage(parameters));
    if (!drawn || !drawn->RasterImage)
        return;
    // Held for the call: a derived image may be dropped from the store by a later manipulation.
    const RFImage::Raster raster = drawn->RasterImage;
    const Toolkit::gui_size pixels = raster->get_size();
    Toolkit::gui_rect from { 0, 0, pixels.width, pixels.height };
    // The source is given in fractions of the image, and 0, 0, 1, 1 means all of it. That case
    // keeps the integer size as it is and skips the detour through floats.
    if (!(source.X == 0.0f && source.Y == 0.0f && source.Width == 1.0f && source.Height == 1.0f)) {
        const Root::Rect part = Root::Rect(0.0f, 0.0f, float(pixels.width), float(pixels.height)).Portioned(source);
        from = { QEN::SaturatingCast<int32_t>(part.X), QEN::SaturatingCast<int32_t>(part.Y),
            QEN::SaturatingCast<int32_t>(part.Width), QEN::SaturatingCast<int32_t>(part.Height) };
    }
    m_painter->draw_image(DeviceRect(destination), from, *raster);
}

void RenderContext::Func_DrawPath(const QEN::Array<Root::Vector2>& points, const Root::Color& color, bool pairs)
{
    if (!CanDraw())
        return;
    const Toolkit::gui_draw_style pen = Pen(color);
    // With pairs set, four points give the segments 0-1 and 2-3; without it they form a chain,
    // 0-1, 1-2 and 2-3.
    const size_t step = pairs ? 2 : 1;
    // Written as i + 1 < size because size - 1 would wrap round for an empty array. It also skips
    // a last point without a partner.
    for (size_t i = 0; i + 1 < points.size(); i += step)
        m_painter->draw_line(DevicePoint(points[i]), DevicePoint(points[i + 1]), pen);
}

void RenderContext::Func_DrawPolygon(
    const QEN::Array<Root::Vector2>& points, const Root::Color& lineColor, const Root::Color& fillColor)
{
    if (!CanDraw())
        return;
    std::vector<Toolkit::gui_point> device;
    device.reserve(points.size());
    for (const Root::Vector2& point : points)
        device.push_back(DevicePoint(point));
    m_painter->draw_polygon(device, PenAndBrush(lineColor, fillColor));
}

void RenderContext::Func_DrawUnfilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color)
{
    if (!CanDraw())
        return;
    std::vector<Toolkit::gui_point> device;
    device.reserve(points.size());
    for (const Root::Vector2& point : points)
        device.push_back(DevicePoint(point));
    m_painter->draw_polygon(device, Pen(color));
}

void RenderContext::Func_DrawFilledPolygon(const QEN::Array<Root::Vector2>& points, const Root::Color& color)
{
    // The outline has the fill's colour, so the shape reaches as far as an outlined one.
    Func_DrawPolygon(points, color, color);
}

void RenderContext::Func_DrawEllipse(const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor)
{
    if (!CanDraw())
        return;
    const Toolkit::gui_rect rect = DeviceRect(area);
    // The centre is a whole pixel, rounded down for odd sizes, while the radii keep their halves:
    // a width of 5 gives a centre at x + 2 and a radius of 2.5.
    m_painter->draw_ellipse({ rect.x + rect.width / 2, rect.y + rect.height / 2 }, rect.width * 0.5, rect.height * 0.5,
        PenAndBrush(lineColor, fillColor));
}

void RenderContext::Func_DrawUnfilledEllipse(const Root::Rect& area, const Root::Color& color)
{
    if (!CanDraw())
        return;
    const Toolkit::gui_rect rect = DeviceRect(area);
    m_painter->draw_ellipse(
        { rect.x + rect.width / 2, rect.y + rect.height / 2 }, rect.width * 0.5, rect.height * 0.5, Pen(color));
}

void RenderContext::Func_DrawFilledEllipse(const Root::Rect& area, const Root::Color& color)
{
    Func_DrawEllipse(area, color, color);
}

void RenderContext::Func_DrawRectangle(
    const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor)
{
    // Two opaque colours need no blending and take a single painter call. This branch also ends
    // the mutual calls with Func_DrawFilledRectangle, which comes back here only with alpha 255.
    if (lineColor.Alpha == 255 && fillColor.Alpha == 255) {
        if (CanDraw())
            m_painter->draw_rectangle(DeviceRect(area), PenAndBrush(lineColor, fillColor));
        return;
    }
    // The fill is drawn one unit smaller on each side, so that a translucent border is not blended
    // over it: an area of 10 x 6 gets a fill of 8 x 4.
    Func_DrawFilledRectangle(Root::Rect(area.X + 1, area.Y + 1, area.Width - 2, area.Height - 2), fillColor);
    Func_DrawUnfilledRectangle(area, lineColor);
}

void RenderContext::Func_DrawUnfilledRectangle(const Root::Rect& area, const Root::Color& color)
{
    if (color.Alpha == 255) {
        if (CanDraw())
            m_painter->draw_rectangle(DeviceRect(area), Pen(color));
        return;
    }
    // Four strips that do not overlap, so that no corner is blended twice.
    const float x = area.X, y = area.Y, w = area.Width, h = area.Height;
    // For 10 x 6 the strips are two of 10 x 1 and two of 1 x 4, 28 units in all, which is just the
    // border: 60 less the inner 8 x 4.
    Func_DrawFilledRectangle(Root::Rect(x, y, w, 1), color);
    Func_DrawFilledRectangle(Root::Rect(x, y + 1, 1, h - 2), color);
    Func_DrawFilledRectangle(Root::Rect(x + w - 1, y + 1, 1, h - 2), color);
    Func_DrawFilledRectangle(Root::Rect(x, y + h - 1, w, 1), color);
}

void RenderContext::Func_DrawFilledRectangle(const Root::Rect& area, const Root::Color& color)
{
    if (color.Alpha == 255) {
        Func_DrawRectangle(area, color, color);
        return;
    }
    // The white pixel tinted with the colour carries its alpha; the tinted copies come from the derived-image store.
    if (!EmptyImage)
        EmptyImage = Func_CreateImage(1, 1, Root::Color(255, 255, 255, 255), false);
    // The one pixel is stretched over the area, and the tint supplies both colour and alpha.
    Func_DrawImage(EmptyImage, area, color, Root::Rect(0, 0, 1, 1));
}

int32_t RenderContext::BezierPointCount(const Root::Vector2& p0, const Root::Vector2& p1, const Root::Vector2& p2,
    const Root::Vector2& p3, const Root::Vector3& scaling)
{
    // The length of the path through the control points, which is at least that of the curve and
    // needs no integration.
    const double length = Distance(p1, p2) + Distance(p0, p1) + Distance(p2, p3);
    // One point for each 30 units of scaled length, kept between 15 and 100: at scaling 1 a length
    // of 900 gives 30 points, 300 gives 10 and so 15, and 6000 gives 200 and so 100.
    const double estimate = std::ceil(double(std::max(scaling.Y, scaling.X)) * length / 30.0);
    // Clamped before the conversion: a huge or undefined estimate is no integer.
    if (!(estimate < 100.0))
        return 100;
    const auto n = int32_t(estimate);
    // The lower limit also keeps n - 1 in Func_DrawBezier away from zero.
    return n <= 15 ? 15 : n;
}

void RenderContext::Func_DrawBezier(const Root::Vector2& start, const Root::Vector2& control1,
    const Root::Vector2& control2, const Root::Vector2& end, const Root::Color& color)
{
    const int32_t n = BezierPointCount(start, control1, control2, end, Scaling);
    QEN::Array<Root::Vector2>& buffer = Bezier2D();
    buffer.resize(size_t(n));
    // Dividing by n - 1 makes t run from 0 to exactly 1, so the last point is the curve's end.
    for (int32_t i = 0; i < n; ++i)
        buffer[size_t(i)] = BezierPoint(start, control1, control2, end, float(i) / float(n - 1));
    Func_DrawPath(buffer, color, false);
}

// Uses the painter without a test, so callers must have passed CanDraw. A font with no native form
// leaves the painter's current font selected.
void RenderContext::SelectFont(const QEN::StrongPtr<Root::Font>& font)
{
    std::shared_ptr<Toolkit::gui_font> native = RFFont::NativeFontOf(font);
    if (!native)
        return;
    // The painter is handed a bare pointer, so m_font must own the font for as long as the painter
    // may use it.
    m_font = std::move(native);
    m_painter->set_font(m_font.get());
}

void RenderContext::Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
    const Root::Color&, const QEN::StrongPtr<Root::Font>& font)
{
    if (!CanDraw())
        return;
    SelectFont(font);
    // Always on a transparent background: the second colour is not used.
    m_painter->draw_text(DeviceRect(area), text, Pen(color), Toolkit::gui_text_left_top, false);
}

Root::Vector2 RenderContext::Func_GetTextDimensions(
    const String& text, const QEN::StrongPtr<Root::Font>& font, int32_t wrapWidth)
{
    // Measuring needs the painter as well; outside a Draw event the answer is zero by zero, with
    // the warning logged.
    if (!CanDraw())
        return Root::Vector2(0.0f, 0.0f);
    SelectFont(font);
    const Toolkit::gui_size size = m_painter->measure_text(text, wrapWidth);
    // The painter measures in device pixels, so the result is scaled back to the logical units
    // that drawing areas are given in.
    return Root::Vector2(
        Root::SystemInfo::Func_UnscaleDpi(float(size.width)), Root::SystemInfo::Func_UnscaleDpi(float(size.height)));
}

void RenderContext::Func_DrawModel(
    const QEN::StrongPtr<Root::Model>&, int32_t, double, double, int32_t, const Root::ColorHDR&)
{
    QEN::LogError("GUI render context does not support models. Use OpenGL renderer instead.");
}

void RenderContext::Func_Blit(const Root::Rect& destination, const Root::Rect& source)
{
    if (!CanDraw())
        return;
    // Unlike in Func_DrawImage, the source is a rectangle in logical units here, not fractions of
    // an image.
    m_painter->blit(DeviceRect(destination), DeviceRect(source));
}

void RenderContext::Func_Draw3DPath(const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool pairs)
{
    QEN::Array<Root::Vector2> flat;
    flat.reserve(points.size());
    // A projection straight along Z: (3, 4, 9) is drawn at (3, 4), with no perspective and no
    // depth order.
    for (const Root::Vector3& point : points)
        flat.push_back(Root::Vector2(point.X, point.Y));
    Func_DrawPath(flat, color, pairs);
}

void RenderContext::Func_Draw3DPolygon(
    const QEN::Array<Root::Vector3>& points, const Root::Color& lineColor, const Root::Color& fillColor)
{
    QEN::Array<Root::Vector2> flat;
    flat.reserve(points.size());
    for (const Root::Vector3& point : points)
        flat.push_back(Root::Vector2(point.X, point.Y));
    Func_DrawPolygon(flat, lineColor, fillColor);
}

void RenderContext::Func_Draw3DEllipse(
    const Root::Vector3&, const Root::Vector2&, const Root::Vector4&, int32_t, const Root::Color&, const Root::Color&)
{
    QEN::LogWarning("Not supported!");
}

void RenderContext::Func_Draw3DBox(
    const Root::Vector3&, const Root::Vector3&, const Root::Vector4&, const Root::Color&, const Root::Color&)
{
    QEN::LogWarning("Not supported!");
}

// ---- Members built on the virtual operations ----

void RenderContext::Func_DrawPoint(const Root::Vector2& position, const Root::Color& color)
{
    if (!CanDraw())
        return;
    m_painter->draw_point(DevicePoint(position), Pen(color));
}

void RenderContext::Func_DrawLine(const Root::Vector2& from, const Root::Vector2& to, const Root::Color& color)
{
    QEN::Array<Root::Vector2> points;
    points.push_back(from);
    points.push_back(to);
    // Goes through Func_DrawPath, which makes the CanDraw check, so none is needed here.
    Func_DrawPath(points, color, false);
}

void RenderContext::Func_Draw3DLine(const Root::Vector3& from, const Root::Vector3& to, const Root::Color& color)
{
    QEN::Array<Root::Vector3> points;
    points.push_back(from);
    points.push_back(to);
    Func_Draw3DPath(points, color, false);
}

void RenderContext::Func_Draw3DBezier(const Root::Vector3& start, const Root::Vector3& control1,
    const Root::Vector3& control2, const Root::Vector3& end, int32_t pointCount, const Root::Color& color)
{
    // Refused before the shared buffer is resized, so an excessive count costs no memory.
    if (pointCount > kMaxBezierPoints) {
        QEN::LogError("Too many Bezier points: " + std::to_string(pointCount) + " (at most "
            + std::to_string(kMaxBezierPoints) + ").");
        return;
    }
    QEN::Array<Root::Vector3>& buffer = Bezier3D();
    // A negative count becomes 0; cast directly to size_t it would be an enormous size. The loop
    // then does not run and the empty path draws nothing.
    buffer.resize(size_t(std::max(pointCount, 0)));
    for (int32_t i = 0; i < pointCount; ++i) {
        // A single point would give 0 / 0, so it takes t = 0, the start. A path of one point has
        // no segment to draw.
        const float t = pointCount > 1 ? float(i) / float(pointCount - 1) : 0.0f;
        buffer[size_t(i)] = BezierPoint(start, control1, control2, end, t);
    }
    Func_Draw3DPath(buffer, color, false);
}

void RenderContext::Func_Draw3DEllipsoid(const Root::Vector3& position, const Root::Vector3& size,
    const Root::Vector4& rotation, int32_t pointCount, const Root::Color& lineColor, const Root::Color& fillColor)
{
    // Despite its name this is a quarter turn, half of pi. The ellipsoid is drawn as three
    // ellipses: one is unturned, the others are turned by this angle about X and about Y, and each
    // is then combined with the caller's rotation.
    const float half = std::numbers::pi_v<float> / 2.0f;
    const Root::Vector4 xy = Root::Vector4::MultiplyQuaternion(Root::Vector4::CreateAnglesXYZ({ 0, 0, 0 }), rotation);
    const Root::Vector4 xz
        = Root::Vector4::MultiplyQuaternion(Root::Vector4::CreateAnglesXYZ({ half, 0, 0 }), rotation);
    const Root::Vector4 yz
        = Root::Vector4::MultiplyQuaternion(Root::Vector4::CreateAnglesXYZ({ 0, half, 0 }), rotation);
    // Each ellipse takes the two sizes belonging to its plane. In this class Func_Draw3DEllipse
    // only logs a warning, so one ellipsoid logs three.
    Func_Draw3DEllipse(position, Root::Vector2(size.X, size.Y), xy, pointCount, lineColor, fillColor);
    Func_Draw3DEllipse(position, Root::Vector2(size.X, size.Z), xz, pointCount, lineColor, fillColor);
    Func_Draw3DEllipse(position, Root::Vector2(size.Y, size.Z), yz, pointCount, lineColor, fillColor);
}

// ---- The control's typed handle ----

QEN::StrongPtr<RenderContext> Control::Get_RenderContext() const
{
    // Inside Control the plain name means the member, so the class is written with its namespace.
    // A context of another type gives null instead of a wrong cast.
    if (!dynamic_cast<GUI::RenderContext*>(RenderContext.Ptr()))
        return nullptr;
    return QEN::StaticCast<GUI::RenderContext>(RenderContext);
}

void Control::Set_RenderContext(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    RenderContext = context;
}

// ---- Module members ----

QEN::StrongPtr<Root::Image> Func_CreateImage(int32_t width, int32_t height, const Root::Color& color, bool alpha)
{
    // A size below zero makes an empty image: no pixel can lie outside it.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Multiplied in 64 bits, since 65536 x 65536 would overflow 32. The limit allows four bytes a
    // pixel, and images without alpha are held to the same pixel count.
    if (int64_t(width) * int64_t(height) > RFImage::kMaxRasterBytes / 4) {
        QEN::LogError("Image size too large: " + std::to_string(width) + " x " + std::to_string(height) + " (at most "
            + std::to_string(RFImage::kMaxRasterBytes / 4) + " pixels).");
        return nullptr;
    }
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    auto raster = std::make_shared<Toolkit::gui_image>();
    // A black (and clear) image is a zeroed block: a glyph atlas's canvas of millions of pixels needs no fill.
    const bool zero = color.Red == 0 && color.Green == 0 && color.Blue == 0 && (!alpha || color.Alpha == 0);
    // With a width or height of 0 no pixels are created, but the image still gets its format and
    // size below.
    if (width > 0 && height > 0)
        raster->create(width, height, alpha ? Toolkit::GUI_IMAGE_RGBA32 : Toolkit::GUI_IMAGE_RGB24, zero);
    QEN::StrongPtr<RFImage> format = RFImage::Func__New();
    format->RasterImage = raster;
    image->AddFormat(format);
    image->Width = width;
    image->Height = height;
    uint8_t* pixels = raster->get_data();
    // Nothing is left to fill when there is no pixel block or it was created zeroed.
    if (!pixels || zero)
        return image;
    const size_t pixelSize = alpha ? 4 : 3;
    const size_t bytes = size_t(width) * size_t(height) * pixelSize;
    const uint8_t first[4] = { color.Red, color.Green, color.Blue, color.Alpha };
    // The first pixel seeds the fill. Without alpha only three bytes are taken, which leaves the
    // alpha value out.
    std::memcpy(pixels, first, pixelSize);
    // The filled part copied onto what follows, doubling: a glyph atlas fills millions of pixels this way.
    for (size_t filled = pixelSize; filled < bytes;) {
        // Five RGB pixels are 15 bytes: filled goes 3, 6, 12, and then only the remaining 3 are
        // copied. The part is at most what is already filled, so source and target do not overlap,
        // as memcpy requires.
        const size_t part = std::min(filled, bytes - filled);
        std::memcpy(pixels + filled, pixels, part);
        filled += part;
    }
    return image;
}

} // namespace GUI
