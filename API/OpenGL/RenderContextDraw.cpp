// RenderContext drawing: the 3-D primitives on the immediate geometry protocol, the 2-D shapes built on them through
// the virtual table, and the image quad.
#include "API/GUI/RFImage.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Log.h"

#include <cmath>
#include <utility>

namespace OpenGL {

namespace {

constexpr auto kDrawFloat = int32_t(Enum_Type::E_FLOAT);
constexpr auto kDrawUnsignedByte = int32_t(Enum_Type::E_UNSIGNED_BYTE);

// Positions and colours of one call site, kept for the process; they grow and never shrink.
struct LineBuffers {
    QEN::Array<Root::Vector3> positions;
    QEN::Array<Root::Color> colors;
    VertexStream positionStream;
    VertexStream colorStream;

    // Copies the points and paints every colour element; true when the arrays had to grow.
    bool Fill(const QEN::Array<Root::Vector3>& points, const Root::Color& color)
    {
        bool resized = false;
        if (positions.size() < points.size()) {
            positions.resize(points.size());
            resized = true;
        }
        if (colors.size() < points.size()) {
            colors.resize(points.size());
            resized = true;
        }
        std::copy(points.begin(), points.end(), positions.begin());
        std::fill(colors.begin(), colors.end(), color);
        return resized;
    }
};

LineBuffers& PathBuffers()
{
    static LineBuffers buffers;
    return buffers;
}

LineBuffers& PolygonBuffers()
{
    static LineBuffers buffers;
    return buffers;
}

// Set while a 2-D fill draws through the 3-D shapes: its faces are drawn from both sides.
ImmediateFacing g_facing = ImmediateFacing::AsCulled;

class FlatFill {
public:
    FlatFill()
        : m_saved(std::exchange(g_facing, ImmediateFacing::BothSides))
    {
    }
    ~FlatFill() { g_facing = m_saved; }
    FlatFill(const FlatFill&) = delete;
    FlatFill& operator=(const FlatFill&) = delete;

private:
    ImmediateFacing m_saved;
};

// The protocol with the line shader over one call site's buffers, then the draw call.
void DrawLines(LineBuffers& buffers, size_t count, bool resized, Enum_Mode mode)
{
    Renderer& renderer = ImmediateRenderer();
    QEN::StrongPtr<RFShader> program
        = ImmediateChangeShader(renderer, renderer.ShaderLine, &buffers.positions, resized);
    if (!program && !renderer.CurrentShader.lock())
        return;
    buffers.positionStream.Upload(buffers.positions.data(), count * sizeof(Root::Vector3));
    buffers.colorStream.Upload(buffers.colors.data(), count * sizeof(Root::Color));
    if (program) {
        buffers.positionStream.Point(program->AttributePosition, 3, kDrawFloat, false);
        if (program->AttributeColor != -1)
            buffers.colorStream.Point(program->AttributeColor, 4, kDrawUnsignedByte, true);
    }
    ImmediateDrawArrays(mode, int32_t(count), g_facing);
}

// World = W × R × T for the call, restored by the destructor.
class PlacedWorld {
public:
    PlacedWorld(const Root::Vector3& position, const Root::Vector4& rotation)
        : m_renderer(ImmediateRenderer())
        , m_saved(m_renderer.MatrixWorld)
    {
        m_renderer.Set_MatrixWorld(Root::Matrix4x4::Multiply(
            Root::Matrix4x4::Multiply(m_saved, Root::Matrix4x4::CreateRotationQuaternion(rotation)),
            Root::Matrix4x4::CreateTranslation(position)));
    }
    ~PlacedWorld() { m_renderer.Set_MatrixWorld(m_saved); }
    PlacedWorld(const PlacedWorld&) = delete;
    PlacedWorld& operator=(const PlacedWorld&) = delete;

private:
    Renderer& m_renderer;
    Root::Matrix4x4 m_saved;
};

// The format as T, the cast remembered for the last format seen: the sprites of a frame mostly share one image.
// The weak handle keeps the block, so another format cannot come to look like the one remembered.
template <class T> struct FormatCast {
    static inline QEN::WeakPtr<Root::ResourceFormat> seen;
    static inline T* cast = nullptr;
};

template <class T> T* FormatAs(const QEN::StrongPtr<Root::ResourceFormat>& format)
{
    if (format.Block() != FormatCast<T>::seen.Block()) {
        FormatCast<T>::seen = format;
        FormatCast<T>::cast = dynamic_cast<T*>(format.Ptr());
    }
    return format ? FormatCast<T>::cast : nullptr;
}

// The same for a format its weak handle holds alive.
template <class T> T* LiveFormatAs(const QEN::WeakPtr<Root::ResourceFormat>& format)
{
    if (format.Block() != FormatCast<T>::seen.Block()) {
        FormatCast<T>::seen = format;
        FormatCast<T>::cast = dynamic_cast<T*>(format.PtrIfAlive());
    }
    return FormatCast<T>::cast;
}

// Whether a typed getter of the image hands out the remembered format as it is: alive and converted. Otherwise the
// getter converts again, which the full path leaves to it.
bool Converted(const QEN::WeakPtr<Root::ResourceFormat>& remembered)
{
    const Root::ResourceFormat* format = remembered.PtrIfAlive();
    return format && format->Is(Root::Enum_ResourceFormatStatus::E_Success);
}

// The texture of a raster picture with the default parameters, which is drawn as itself, found as the full path
// below finds it but without taking references: the caller holds the image and the image's resource its formats.
// Null for every other case, which the full path takes.
const RFTexture* RasterTexture(const Root::Image& image)
{
    if (image.UnresolvedDomain.PtrIfAlive() || !Converted(image.RFImage))
        return nullptr;
    const auto* pixels = LiveFormatAs<GUI::RFImage>(image.RFImage);
    if (!pixels || pixels->VectorImage || pixels->Resource.PtrIfAlive() != &image || !Converted(image.RFTexture))
        return nullptr;
    return LiveFormatAs<RFTexture>(image.RFTexture);
}

// The image a quad is textured with: the picture itself, or the picture its image format makes for the view's
// scaling (a vector picture is rasterised at the size the view shows it); empty without an image format.
QEN::StrongPtr<Root::Image> TextureImage(QEN::StrongPtr<Root::Image> image, const Root::Vector2& scaling)
{
    // A placeholder's handle comes to name the image it resolves to.
    QEN::StrongPtr<Root::ResourceFormat> format = image->Is_Placeholder()
        ? ResolveFormat(GUI::RFImage::sType, image, true)
        : QEN::StrongPtr<Root::ResourceFormat>(image->Get_RFImage().lock());
    auto* pixels = FormatAs<GUI::RFImage>(format);
    if (!pixels)
        return nullptr;
    // A raster picture with the default parameters manipulates to itself: no need to ask each frame.
    if (!pixels->VectorImage && pixels->Resource.PtrIfAlive() == image.Ptr())
        return image;
    Root::ImageParameters parameters;
    if (pixels->VectorImage)
        parameters.Scale = scaling;
    return pixels->Func_ManipulateImage(parameters);
}

Root::Vector3 Lift(const Root::Vector2& point)
{
    return Root::Vector3(point.X, point.Y, 0.0f);
}

} // namespace

// ---- 3-D primitives ----

void RenderContext::Func_Draw3DPath(const QEN::Array<Root::Vector3>& points, const Root::Color& color, bool pairs)
{
    if (color.Alpha == 0 || points.empty())
        return;
    LineBuffers& buffers = PathBuffers();
    const bool resized = buffers.Fill(points, color);
    DrawLines(buffers, points.size(), resized, pairs ? Enum_Mode::E_LINES : Enum_Mode::E_LINE_STRIP);
}

void RenderContext::Func_Draw3DPolygon(
    const QEN::Array<Root::Vector3>& points, const Root::Color& lineColor, const Root::Color& fillColor)
{
    // Without a first point there is no outline to close and no fan to draw.
    if (points.empty())
        return;
    QEN::Array<Root::Vector3> closed;
    closed.reserve(points.size() + 1);
    closed.insert(closed.end(), points.begin(), points.end());
    closed.push_back(points.front());
    Func_Draw3DPath(closed, lineColor, false);
    if (fillColor.Alpha == 0)
        return;
    LineBuffers& buffers = PolygonBuffers();
    const bool resized = buffers.Fill(points, fillColor);
    DrawLines(buffers, points.size(), resized, Enum_Mode::E_TRIANGLE_FAN);
}

void RenderContext::Func_Draw3DEllipse(const Root::Vector3& position, const Root::Vector2& size,
    const Root::Vector4& rotation, int32_t pointCount, const Root::Color& lineColor, const Root::Color& fillColor)
{
    // Fewer than two points make no segment, and the angle step would divide by zero.
    if (pointCount < 2)
        return;
    PlacedWorld world(position, rotation);
    static QEN::Array<Root::Vector3> outline;
    outline.resize(size_t(pointCount));
    for (int32_t i = 0; i < pointCount; ++i) {
        const float angle = float(i) / float(pointCount - 1) * 3.1415927f * 2.0f;
        const double wide = double(angle);
        outline[size_t(i)] = Root::Vector3(
            float(std::cos(wide) * double(size.X) * 0.5), float(std::sin(wide) * double(size.Y) * 0.5), 0.0f);
    }
    // The polygon may draw through a derived class that keeps the list: hand it a copy.
    const QEN::Array<Root::Vector3> points = outline;
    Func_Draw3DPolygon(points, lineColor, fillColor);
}

void RenderContext::Func_Draw3DBox(const Root::Vector3& position, const Root::Vector3& size,
    const Root::Vector4& rotation, const Root::Color& lineColor, const Root::Color& fillColor)
{
    if (lineColor.Alpha == 0 && fillColor.Alpha == 0)
        return;
    PlacedWorld world(position, rotation);
    const float hx = size.X * 0.5f;
    const float hy = size.Y * 0.5f;
    const float hz = size.Z * 0.5f;
    const Root::Vector3 c[8] = { { -hx, -hy, -hz }, { hx, -hy, -hz }, { hx, hy, -hz }, { -hx, hy, -hz },
        { -hx, -hy, hz }, { hx, -hy, hz }, { hx, hy, hz }, { -hx, hy, hz } };
    const int faces[6][4]
        = { { 4, 0, 3, 7 }, { 0, 1, 2, 3 }, { 5, 4, 7, 6 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 3, 2, 6, 7 } };
    // The first four faces cover every edge; the last two close a filled box.
    const int count = fillColor.Alpha != 0 ? 6 : 4;
    for (int face = 0; face < count; ++face) {
        QEN::Array<Root::Vector3> points;
        for (int corner : faces[face])
            points.push_back(c[corner]);
        Func_Draw3DPolygon(points, lineColor, fillColor);
    }
}

// ---- 2-D shapes ----

void RenderContext::Func_DrawPath(const QEN::Array<Root::Vector2>& points, const Root::Color& color, bool pairs)
{
    QEN::Array<Root::Vector3> lifted;
    lifted.reserve(points.size());
    for (const Root::Vector2& point : points)
        lifted.push_back(Lift(point));
    Func_Draw3DPath(lifted, color, pairs);
}

void RenderContext::Func_DrawPolygon(
    const QEN::Array<Root::Vector2>& points, const Root::Color& lineColor, const Root::Color& fillColor)
{
    Func_DrawFilledPolygon(points, fillColor);
    Func_DrawUnfilledPolygon(points, lineColor);
}

void RenderContext::Func_DrawUnfilledPolygon(const QEN::Array<Root::Vector2>&, const Root::Color&)
{
    QEN::LogError("Not implemented!");
}

void RenderContext::Func_DrawFilledPolygon(const QEN::Array<Root::Vector2>&, const Root::Color&)
{
    QEN::LogError("Not implemented!");
}

void RenderContext::Func_DrawEllipse(const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor)
{
    Func_DrawFilledEllipse(area, fillColor);
    Func_DrawUnfilledEllipse(area, lineColor);
}

void RenderContext::Func_DrawUnfilledEllipse(const Root::Rect& area, const Root::Color& color)
{
    RenderContext::Func_Draw3DEllipse(Root::Vector3(area.X + area.Width * 0.5f, area.Y + area.Height * 0.5f, 0.0f),
        Root::Vector2(area.Width, area.Height), Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f), 180, color,
        Root::Color(0, 0, 0, 0));
}

void RenderContext::Func_DrawFilledEllipse(const Root::Rect& area, const Root::Color& color)
{
    FlatFill flat;
    RenderContext::Func_Draw3DEllipse(Root::Vector3(area.X + area.Width * 0.5f, area.Y + area.Height * 0.5f, 0.0f),
        Root::Vector2(area.Width, area.Height), Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f), 180, color, color);
}

void RenderContext::Func_DrawRectangle(
    const Root::Rect& area, const Root::Color& lineColor, const Root::Color& fillColor)
{
    Func_DrawFilledRectangle(area, fillColor);
    Func_DrawUnfilledRectangle(area, lineColor);
}

void RenderContext::Func_DrawUnfilledRectangle(const Root::Rect& area, const Root::Color& color)
{
    QEN::Array<Root::Vector2> points;
    points.push_back(area.Get_TopLeft());
    points.push_back(area.Get_TopRight());
    points.push_back(area.Get_BottomRight());
    points.push_back(area.Get_BottomLeft());
    points.push_back(area.Get_TopLeft());
    Func_DrawPath(points, color, false);
}

void RenderContext::Func_DrawFilledRectangle(const Root::Rect& area, const Root::Color& color)
{
    Func_DrawImage(nullptr, area, color, Root::Rect(0.0f, 0.0f, 1.0f, 1.0f));
}

// ---- The image quad ----

namespace {

// Every image but a raster picture drawn as itself: the picture made for it (none without an image format) is drawn,
// and held until its quad has joined a run.
[[gnu::noinline]] void DrawMadeImage(const QEN::StrongPtr<Root::Image>& image, const Root::Vector2& scaling,
    const Root::Rect& destination, const Root::Color& color, const Root::Rect& source)
{
    ImageQuad quad;
    QEN::StrongPtr<Root::Image> made;
    if (image)
        made = TextureImage(image, scaling);
    if (made) {
        QEN::StrongPtr<Root::ResourceFormat> format = made->Is_Placeholder()
            ? ResolveFormat(RFTexture::sType, made, true)
            : QEN::StrongPtr<Root::ResourceFormat>(made->Get_RFTexture().lock());
        if (auto* found = FormatAs<RFTexture>(format))
            quad.uvs = found->TextureArea.Portioned(source);
    }
    Renderer& renderer = ImmediateRenderer();
    quad.area = destination;
    quad.color = color;
    DrawImageQuad(renderer, quad, made);
}

} // namespace

void RenderContext::Func_DrawImage(const QEN::StrongPtr<Root::Image>& image, const Root::Rect& destination,
    const Root::Color& color, const Root::Rect& source)
{
    // The common case apart, in a small frame: a raster picture drawn as itself.
    const RFTexture* raster = image ? RasterTexture(*image) : nullptr;
    if (!raster) {
        DrawMadeImage(image, Root::Vector2(Scaling.X, Scaling.Y), destination, color, source);
        return;
    }
    const Root::Rect uvs = raster->TextureArea.Portioned(source);
    Renderer& renderer = ImmediateRenderer();
    DrawImageQuad(renderer, ImageQuad { destination, uvs, color }, image);
}

} // namespace OpenGL
