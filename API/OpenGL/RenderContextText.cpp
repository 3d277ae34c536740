// Text on the OpenGL render context: the font's FreeType metrics lay the text out by code points, with word wrap at
// a width, and its glyph atlas draws it as one textured quad per glyph, one draw call per atlas page. Measuring
// follows the same rules.
#include "API/GUI/RFImageAtlas.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/Shader.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/NumberCast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OpenGL {

namespace {

constexpr auto kTextFloat = int32_t(Enum_Type::E_FLOAT);
constexpr auto kTextUnsignedByte = int32_t(Enum_Type::E_UNSIGNED_BYTE);

// White space by the Unicode White_Space property, whatever the process's locale says.
bool IsWhiteSpace(int32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The two formats of a text's font, with the font's glyphs grown for the text's characters.
class TextFont {
public:
    // False when there is no font or it has no atlas; a font with an atlas but no FreeType format is a stop.
    bool Open(QEN::StrongPtr<Root::Font> font)
    {
        m_font = font ? std::move(font) : Root::FontParameters().Get_Font();
        if (!m_font)
            return false;
        Resolve();
        if (!m_atlas)
            return false;
        if (!m_freeType)
            QEN::FailAssertion("rfFreeTypeFont");
        return true;
    }

    // Every character of the text that the font lacks is added at once, with one rebuild; one that the face cannot
    // load stays missing and takes no room.
    void AddMissing(const String& text)
    {
        for (size_t position = 0; position < text.size();) {
            const int32_t c = RFFreeTypeFont::DecodeCharacter(text, position);
            if (c == 10 || c == 13 || m_freeType->FindGlyph(c))
                continue;
            m_atlas->Func_AddCharacters(text);
            Resolve();
            if (!m_atlas || !m_freeType)
                QEN::FailAssertion("rfFreeTypeFont");
            return;
        }
    }

    const Root::Font& Font() const { return *m_font; }
    RFFont& Atlas() const { return *m_atlas; }
    RFFreeTypeFont& FreeType() const { return *m_freeType; }

private:
    void Resolve()
    {
        m_atlasHolder = m_font->Is_Placeholder()
            ? ResolveFormat(RFFont::sType, m_font, true)
            : QEN::StrongPtr<Root::ResourceFormat>(m_font->Get_RFOpenGLFont().lock());
        m_atlas = dynamic_cast<RFFont*>(m_atlasHolder.Ptr());
        if (!m_atlas)
            return;
        m_freeTypeHolder = m_font->Is_Placeholder()
            ? ResolveFormat(RFFreeTypeFont::sType, m_font, true)
            : QEN::StrongPtr<Root::ResourceFormat>(m_font->Get_RFFreeTypeFont().lock());
        m_freeType = dynamic_cast<RFFreeTypeFont*>(m_freeTypeHolder.Ptr());
    }

    QEN::StrongPtr<Root::Font> m_font;
    QEN::StrongPtr<Root::ResourceFormat> m_atlasHolder;
    QEN::StrongPtr<Root::ResourceFormat> m_freeTypeHolder;
    RFFont* m_atlas = nullptr;
    RFFreeTypeFont* m_freeType = nullptr;
};

float ScaledLineHeight(const Root::Font& font, float scale, float spacing)
{
    return Root::SystemInfo::Func_ScaleDpi(float(font.LineHeight)) * scale * spacing;
}

// ---- Drawing ----

// The process-wide vertex data of text: they grow to six vertices per byte of text and never shrink.
struct TextBuffers {
    QEN::Array<Root::Vector3> positions;
    QEN::Array<Root::Vector2> uvs;
    QEN::Array<Root::Color> colors;
    VertexStream positionStream;
    VertexStream uvStream;
    VertexStream colorStream;

    bool Reserve(size_t vertices)
    {
        if (positions.size() >= vertices)
            return false;
        positions.resize(vertices);
        uvs.resize(vertices);
        colors.resize(vertices);
        return true;
    }
};

TextBuffers& Buffers()
{
    static TextBuffers buffers;
    return buffers;
}

Root::Color ToBytes(const Root::ColorHDR& color)
{
    auto byte = [](float value) { return QEN::SaturatingCast<uint8_t>(value * 255.0f); };
    return Root::Color(byte(color.Red), byte(color.Green), byte(color.Blue), byte(color.Alpha));
}

struct PendingGlyph {
    const FreeTypeFontGlyph* glyph;
    int32_t index;
};

// One page pass: lays every character out, and emits the quads of the glyphs on this page.
class PagePass {
public:
    PagePass(TextFont& font, const Root::Image* page, const Root::Vector2& origin, const Root::Vector2& scaling,
        float characterSpacing, const Root::Color& top, const Root::Color& bottom)
        : m_font(font)
        , m_page(page)
        , m_origin(origin)
        , m_scaling(scaling)
        , m_characterSpacing(characterSpacing)
        , m_top(top)
        , m_bottom(bottom)
    {
    }

    size_t Run(const String& text, float width, float lineHeight)
    {
        for (size_t position = 0; position < text.size();) {
            const int32_t c = RFFreeTypeFont::DecodeCharacter(text, position);
            if (c == 10) {
                Flush();
                m_pen.Y += lineHeight;
                m_pen.X = 0.0f;
                continue;
            }
            if (c == 13)
                continue;
            static const FreeTypeFontGlyph kMissing;
            const FreeTypeFontGlyph* glyph = m_font.FreeType().FindGlyph(c);
            const PendingGlyph pending { glyph ? glyph : &kMissing, glyph ? m_font.FreeType().FindGlyphIndex(c) : -1 };
            const float advance = pending.glyph->Advance * m_scaling.X;
            const bool space = IsWhiteSpace(c);
            if (width != 0.0f && m_pen.X + m_wordWidth + advance > width + 0.5f) {
                if (space || m_wordWidth + advance > width)
                    Flush();
                m_pen.X = 0.0f;
                m_pen.Y += lineHeight;
                if (!space) {
                    m_word.push_back(pending);
                    m_wordWidth += advance;
                }
            } else {
                m_word.push_back(pending);
                m_wordWidth += advance;
                if (space)
                    Flush();
            }
        }
        Flush();
        return m_vertices;
    }

private:
    void Flush()
    {
        TextBuffers& buffers = Buffers();
        for (const PendingGlyph& pending : m_word) {
            if (pending.index >= 0) {
                const FontGlyph& atlasGlyph = m_font.Atlas().Glyphs.at(pending.index);
                if (atlasGlyph.Canvas && atlasGlyph.Canvas.Ptr() == m_page
                    && m_vertices + 6 <= buffers.positions.size())
                    Emit(buffers, *pending.glyph, atlasGlyph);
            }
            m_pen.X += pending.glyph->Advance * m_scaling.X * m_characterSpacing;
        }
        m_word.clear();
        m_wordWidth = 0.0f;
    }

    void Emit(TextBuffers& buffers, const FreeTypeFontGlyph& glyph, const FontGlyph& atlasGlyph)
    {
        const Root::Rect& paint = glyph.PaintArea;
        const float left = m_origin.X + m_pen.X + paint.X * m_scaling.X;
        const float top = m_origin.Y + m_pen.Y + paint.Y * m_scaling.Y;
        const float right = left + paint.Width * m_scaling.X;
        const float bottom = top + paint.Height * m_scaling.Y;
        const Root::Rect& t = atlasGlyph.TextureArea;
        const float corners[6][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        for (const auto& corner : corners) {
            const size_t at = m_vertices++;
            buffers.positions[at] = Root::Vector3(corner[0] == 0 ? left : right, corner[1] == 0 ? top : bottom, 0.0f);
            buffers.uvs[at] = Root::Vector2(t.X + corner[0] * t.Width, t.Y + corner[1] * t.Height);
            buffers.colors[at] = corner[1] == 0 ? m_top : m_bottom;
        }
    }

    TextFont& m_font;
    const Root::Image* m_page;
    Root::Vector2 m_origin;
    Root::Vector2 m_scaling;
    float m_characterSpacing;
    Root::Color m_top;
    Root::Color m_bottom;
    Root::Vector2 m_pen { 0.0f, 0.0f };
    std::vector<PendingGlyph> m_word;
    float m_wordWidth = 0.0f;
    size_t m_vertices = 0;
};

void DrawPage(Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const QEN::StrongPtr<Root::Image>& page,
    size_t vertices, bool resized)
{
    FlushImageBatch();
    TextBuffers& buffers = Buffers();
    QEN::StrongPtr<RFShader> program
        = ImmediateChangeShader(renderer, shader ? shader : renderer.ShaderColor, buffers.positions.data(), resized);
    if (!program && !renderer.CurrentShader.lock())
        return;
    buffers.positionStream.Upload(buffers.positions.data(), vertices * sizeof(Root::Vector3));
    buffers.uvStream.Upload(buffers.uvs.data(), vertices * sizeof(Root::Vector2));
    buffers.colorStream.Upload(buffers.colors.data(), vertices * sizeof(Root::Color));
    if (program) {
        buffers.positionStream.Point(program->AttributePosition, 3, kTextFloat, false);
        if (program->AttributeUV0 != -1)
            buffers.uvStream.Point(program->AttributeUV0, 2, kTextFloat, false);
        if (program->AttributeColor != -1)
            buffers.colorStream.Point(program->AttributeColor, 4, kTextUnsignedByte, true);
        static const float offset[2] = { 0.0f, 0.0f };
        static const float scale[2] = { 1.0f, 1.0f };
        // A project's shader may leave these out; the glyphs then take its own sampling.
        if (program->UniformTextureDiffuse != -1)
            Func_Uniform1i(program->UniformTextureDiffuse, 0);
        if (program->UniformUV0Offset != -1)
            Func_Uniform2fv(program->UniformUV0Offset, 1, offset);
        if (program->UniformUV0Scale != -1)
            Func_Uniform2fv(program->UniformUV0Scale, 1, scale);
    }
    renderer.Func_ChangeTexture(0, -1, page);
    ImmediateDrawArrays(Enum_Mode::E_TRIANGLES, int32_t(vertices), ImmediateFacing::BothSides);
}

// The start of the text on a whole pixel step of the view.
float PixelStep(float value, float step)
{
    return step != 0.0f ? std::trunc(value / step) * step : value;
}

} // namespace

// ---- Measuring ----

Root::Vector2 Func_GetTextDimensions(const String& text, QEN::StrongPtr<Root::Font> font, float wrapWidth,
    const Root::Vector2& scale, float lineFactor, float advanceFactor)
{
    TextFont fonts;
    if (!fonts.Open(std::move(font)) || fonts.FreeType().Glyphs.empty())
        return Root::Vector2(0.0f, 0.0f);
    fonts.AddMissing(text);
    const float lineHeight = ScaledLineHeight(fonts.Font(), scale.Y, lineFactor);
    float line = 0.0f;
    float word = 0.0f;
    float widest = 0.0f;
    float height = lineHeight;
    for (size_t position = 0; position < text.size();) {
        const int32_t c = RFFreeTypeFont::DecodeCharacter(text, position);
        if (c == 10) {
            widest = std::max(widest, line + word);
            height += lineHeight;
            line = 0.0f;
            word = 0.0f;
            continue;
        }
        if (c == 13)
            continue;
        const FreeTypeFontGlyph* glyph = fonts.FreeType().FindGlyph(c);
        const float advance = glyph ? glyph->Advance * scale.X : 0.0f;
        const bool space = IsWhiteSpace(c);
        if (wrapWidth != 0.0f && line + word + advance > wrapWidth) {
            if (space || word + advance > wrapWidth) {
                widest = std::max(widest, line + word);
                word = 0.0f;
            }
            line = 0.0f;
            height += lineHeight;
            if (!space)
                word += advance * advanceFactor;
        } else {
            word += advance * advanceFactor;
            if (space) {
                line += word;
                widest = std::max(widest, line);
                word = 0.0f;
            }
        }
    }
    line += word;
    return Root::Vector2(std::max(widest, line), height);
}

Root::Vector2 RenderContext::Func_GetTextDimensions(
    const String& text, const QEN::StrongPtr<Root::Font>& font, int32_t wrapWidth)
{
    return OpenGL::Func_GetTextDimensions(text, font, float(wrapWidth), TextScaling, 1.0f, 1.0f);
}

// ---- Drawing ----

void RenderContext::Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
    const Root::Color& secondColor, const QEN::StrongPtr<Root::Font>& font)
{
    auto wide = [](const Root::Color& c) {
        return Root::ColorHDR(
            float(c.Red) / 255.0f, float(c.Green) / 255.0f, float(c.Blue) / 255.0f, float(c.Alpha) / 255.0f);
    };
    Func_DrawTextEx(text, area, wide(color), wide(secondColor), font, 1.0f, 1.0f, nullptr);
}

void RenderContext::Func_DrawTextEx(const String& text, const Root::Rect& area, const Root::ColorHDR& topColor,
    const Root::ColorHDR& bottomColor, const QEN::StrongPtr<Root::Font>& font, float lineSpacing,
    float characterSpacing, const QEN::StrongPtr<Shader>& shader)
{
    if (text.empty())
        return;
    TextFont fonts;
    if (!fonts.Open(font))
        return;
    const bool resized = Buffers().Reserve(text.size() * 6);
    Renderer& renderer = ImmediateRenderer();
    fonts.AddMissing(text);
    QEN::StrongPtr<Root::ImageList> list = fonts.FreeType().GlyphImages;
    QEN::StrongPtr<Root::ResourceFormat> atlasFormat;
    if (list) {
        atlasFormat = list->Is_Placeholder() ? ResolveFormat(GUI::RFImageAtlas::sType, list, true)
                                             : QEN::StrongPtr<Root::ResourceFormat>(list->Get_RFImageAtlas().lock());
    }
    auto* atlas = dynamic_cast<GUI::RFImageAtlas*>(atlasFormat.Ptr());
    if (!atlas)
        QEN::ReportNullPointer(&GUI::RFImageAtlas::sType);

    const float lineHeight = ScaledLineHeight(fonts.Font(), TextScaling.Y, lineSpacing);
    const Root::Vector2 step(TextScaling.X * renderer.MatrixWorld.M11, TextScaling.Y * renderer.MatrixWorld.M22);
    const Root::Vector2 origin(PixelStep(area.X, step.X), PixelStep(area.Y, step.Y));
    const Root::Color top = ToBytes(topColor);
    const Root::Color bottom = ToBytes(bottomColor);
    // The pages are held: a page's draw may not drop the atlas under the loop.
    const QEN::Array<QEN::StrongPtr<Root::Image>> pages = atlas->Canvases;
    for (const QEN::StrongPtr<Root::Image>& page : pages) {
        PagePass pass(fonts, page.Ptr(), origin, TextScaling, characterSpacing, top, bottom);
        const size_t vertices = pass.Run(text, area.Width, lineHeight);
        if (vertices > 0)
            DrawPage(renderer, shader, page, vertices, resized);
    }
}

} // namespace OpenGL
