// Text on the OpenGL render context: the font's FreeType metrics lay the text out by code points, with word wrap at
// a width, and its glyph atlas draws it as one textured quad per glyph, one draw call per atlas page; consecutive
// texts of the colour shader and one page are merged into runs. Measuring follows the same rules.
#include "API/OpenGL/RenderContextText.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/GLFunctions.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/OpenGL/Shader.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/NumberCast.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace OpenGL {

namespace {

// The format the resource remembers: borrowed while it is a success (the resource keeps it, and only a conversion,
// which a text's draw makes only through its getter or AddMissing, replaces it), else held from its getter, which
// converts the resource again.
template <class R>
Root::ResourceFormat* FoundFormat(R& resource, QEN::WeakPtr<Root::ResourceFormat>& remembered,
    QEN::WeakPtr<Root::ResourceFormat> (R::*getter)(), QEN::StrongPtr<Root::ResourceFormat>& holder)
{
    Root::ResourceFormat* format = remembered.PtrIfAlive();
    if (format && format->Is(Root::Enum_ResourceFormatStatus::E_Success)) {
        if (holder)
            holder = nullptr;
        return format;
    }
    holder = (resource.*getter)().lock();
    return holder.Ptr();
}

} // namespace

TextFont::TextFont() = default;
TextFont::~TextFont() = default;

bool TextFont::Hold(const QEN::StrongPtr<Root::Font>& font, bool borrowed)
{
    if (borrowed && font && !font->Is_Placeholder()) {
        m_heldFont = nullptr;
        m_handle = &font;
    } else {
        m_heldFont = font ? font : Root::FontParameters().Get_Font();
        m_handle = &m_heldFont;
    }
    m_font = m_handle->Ptr();
    return m_font != nullptr;
}

bool TextFont::Open(const QEN::StrongPtr<Root::Font>& font)
{
    m_atlas = nullptr;
    m_freeType = nullptr;
    m_pagesFound = false;
    m_atlasTried = true;
    if (!Hold(font, false))
        return false;
    RenewGoneContextPages();
    FindAtlas();
    if (!m_atlas)
        return false;
    FindFreeType();
    if (!m_freeType)
        QEN::FailAssertion("rfFreeTypeFont");
    return true;
}

void TextFont::OpenPages(const QEN::StrongPtr<Root::Font>& font)
{
    m_atlas = nullptr;
    m_freeType = nullptr;
    m_pagesFound = false;
    m_atlasTried = false;
    if (!Hold(font, true))
        return;
    RenewGoneContextPages();
    FindFreeType();
    FindPages();
}

void TextFont::RenewGoneContextPages()
{
    if (m_font->Is_Placeholder())
        return;
    RFFont* atlas = FastCast<RFFont>(m_font->RFOpenGLFont.PtrIfAlive());
    if (atlas && atlas->Is(Root::Enum_ResourceFormatStatus::E_Success) && atlas->PagesOfGoneContext())
        atlas->RebuildPages();
}

bool TextFont::OpenAtlas()
{
    if (m_atlasTried)
        return m_atlas != nullptr;
    m_atlasTried = true;
    if (!m_font)
        return false;
    FindAtlas();
    if (!m_atlas)
        return false;
    // The glyph atlas, made now, may have made the formats found before it again.
    const Root::ResourceFormat* freeType = m_font->RFFreeTypeFont.PtrIfAlive();
    if (!freeType || freeType != m_freeType || !freeType->Is(Root::Enum_ResourceFormatStatus::E_Success)) {
        FindFreeType();
        m_pagesFound = false;
    } else if (m_pagesFound && m_freeType->GlyphImages) {
        const Root::ResourceFormat* pages = m_freeType->GlyphImages->RFImageAtlas.PtrIfAlive();
        if (!pages || pages != m_pages || !pages->Is(Root::Enum_ResourceFormatStatus::E_Success))
            m_pagesFound = false;
    }
    if (!m_freeType)
        QEN::FailAssertion("rfFreeTypeFont");
    return true;
}

void TextFont::AddMissing(const String& text)
{
    for (size_t position = 0; position < text.size();) {
        const int32_t c = RFFreeTypeFont::DecodeCharacter(text, position);
        if (c == 10 || c == 13 || m_freeType->FindGlyph(c))
            continue;
        // The atlas converts the font again, which drops the formats borrowed: none is used until found again.
        m_freeType = nullptr;
        m_pages = nullptr;
        m_pagesFound = false;
        m_atlas->Func_AddCharacters(text);
        FindAtlas();
        if (m_atlas)
            FindFreeType();
        if (!m_atlas || !m_freeType)
            QEN::FailAssertion("rfFreeTypeFont");
        m_pagesFound = false;
        return;
    }
}

void TextFont::FindAtlas()
{
    if (m_font->Is_Placeholder()) {
        m_atlasHolder = ResolveFormat(RFFont::sType, m_heldFont, true);
        m_font = m_heldFont.Ptr();
        m_atlas = FastCast<RFFont>(m_atlasHolder.Ptr());
    } else {
        m_atlas = FastCast<RFFont>(
            FoundFormat(*m_font, m_font->RFOpenGLFont, &Root::Font::Get_RFOpenGLFont, m_atlasHolder));
    }
}

void TextFont::FindFreeType()
{
    if (m_font->Is_Placeholder()) {
        m_freeTypeHolder = ResolveFormat(RFFreeTypeFont::sType, m_heldFont, true);
        m_font = m_heldFont.Ptr();
        m_freeType = FastCast<RFFreeTypeFont>(m_freeTypeHolder.Ptr());
    } else {
        m_freeType = FastCast<RFFreeTypeFont>(
            FoundFormat(*m_font, m_font->RFFreeTypeFont, &Root::Font::Get_RFFreeTypeFont, m_freeTypeHolder));
    }
}

void TextFont::FindPages()
{
    m_pagesFound = true;
    m_pages = nullptr;
    if (!m_freeType || !m_freeType->GlyphImages) {
        m_pagesHolder = nullptr;
        return;
    }
    Root::ImageList& list = *m_freeType->GlyphImages;
    if (list.Is_Placeholder()) {
        QEN::StrongPtr<Root::ImageList> held = m_freeType->GlyphImages;
        m_pagesHolder = ResolveFormat(GUI::RFImageAtlas::sType, held, true);
        m_pages = FastCast<GUI::RFImageAtlas>(m_pagesHolder.Ptr());
    } else {
        m_pages = FastCast<GUI::RFImageAtlas>(
            FoundFormat(list, list.RFImageAtlas, &Root::ImageList::Get_RFImageAtlas, m_pagesHolder));
    }
}

namespace {

constexpr auto kTextFloat = int32_t(Enum_Type::E_FLOAT);
constexpr auto kTextUnsignedByte = int32_t(Enum_Type::E_UNSIGNED_BYTE);

// White space by the Unicode White_Space property, whatever the process's locale says.
bool IsWhiteSpace(int32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

float ScaledLineHeight(const Root::Font& font, float scale, float spacing)
{
    return Root::SystemInfo::Func_ScaleDpi(float(font.LineHeight)) * scale * spacing;
}

// ---- Drawing ----

// The process-wide vertex data of text drawn on its own: they grow to six vertices per byte of text and never shrink.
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

// A glyph of a laid-out text: the pen where it stands, its paint area at the text's scaling (offset from the pen and
// size), where it lies in the atlas and the page that holds it.
struct PlacedGlyph {
    Root::Vector2 pen;
    Root::Vector2 offset;
    Root::Vector2 size;
    Root::Rect texture;
    size_t page;
};

// What the draws of one text share: its font, the atlas pages (held: a page's draw may not drop the atlas under the
// loop) and its glyphs, in the order of the text within each page, the pages' glyphs one after the other. A draw gives
// the place and the colours.
struct TextLayout {
    TextFont* fonts = nullptr;
    std::vector<QEN::StrongPtr<Root::Image>> pages;
    std::vector<PlacedGlyph> glyphs;
    Root::Vector2 scaling;
    // A text drawn while this one draws (from inside a page's draw) lays itself out on its own.
    bool busy = false;

    // The handles go as the draw ends; the vectors keep their room.
    void Release()
    {
        pages.clear();
        glyphs.clear();
        fonts = nullptr;
    }
};

// The layout most texts are drawn from, kept from draw to draw so that a draw allocates nothing.
TextLayout& KeptLayout()
{
    static TextLayout layout;
    return layout;
}

struct PendingGlyph {
    const FreeTypeFontGlyph* glyph;
    int32_t index;
};

// Lays every character out, word by word, and places the glyphs that lie on one of the layout's pages.
class LayoutPass {
public:
    LayoutPass(TextLayout& layout, float characterSpacing)
        : m_layout(layout)
        , m_scaling(layout.scaling)
        , m_characterSpacing(characterSpacing)
    {
    }
    ~LayoutPass()
    {
        if (!m_wordTaken)
            return;
        m_word.clear();
        if (KeptWord().capacity() < m_word.capacity())
            KeptWord().swap(m_word);
    }
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;

    // False when the font lacks a glyph of the text (other than a line break).
    bool Run(const String& text, float width, float lineHeight)
    {
        if (width == 0.0f)
            return RunUnwrapped(text, lineHeight);
        // Only a wrapped text gathers words: their room is kept from pass to pass (a pass inside this one makes its
        // own).
        m_word.swap(KeptWord());
        m_wordTaken = true;
        bool complete = true;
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
            const RFFreeTypeFont& freeType = m_layout.fonts->FreeType();
            int32_t index = -1;
            const FreeTypeFontGlyph* glyph = freeType.FindGlyph(c, index);
            complete = complete && glyph;
            const PendingGlyph pending { glyph ? glyph : &kMissing, glyph ? index : -1 };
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
        return complete;
    }

private:
    // Without a width nothing wraps: each glyph is placed as it comes, where the word it ends would have placed it.
    bool RunUnwrapped(const String& text, float lineHeight)
    {
        bool complete = true;
        const RFFreeTypeFont& freeType = m_layout.fonts->FreeType();
        const RFFont& atlas = m_layout.fonts->Atlas();
        static const FreeTypeFontGlyph kMissing;
        for (size_t position = 0; position < text.size();) {
            const int32_t c = RFFreeTypeFont::DecodeCharacter(text, position);
            if (c == 10) {
                m_pen.Y += lineHeight;
                m_pen.X = 0.0f;
                continue;
            }
            if (c == 13)
                continue;
            int32_t index = -1;
            const FreeTypeFontGlyph* glyph = freeType.FindGlyph(c, index);
            complete = complete && glyph;
            Place(atlas, { glyph ? glyph : &kMissing, glyph ? index : -1 });
        }
        return complete;
    }

    static std::vector<PendingGlyph>& KeptWord()
    {
        static std::vector<PendingGlyph> kept;
        return kept;
    }

    // The page holding the canvas, or the page count when none does.
    size_t PageOf(const Root::Image* canvas) const
    {
        const std::vector<QEN::StrongPtr<Root::Image>>& pages = m_layout.pages;
        size_t page = 0;
        while (page < pages.size() && pages[page].Ptr() != canvas)
            ++page;
        return page;
    }

    // The glyph at the pen, when one of the layout's pages holds it; the pen moves past it.
    void Place(const RFFont& atlas, const PendingGlyph& pending)
    {
        if (pending.index >= 0) {
            // The index check inline: the array's own reports a bad one.
            const FontGlyph& atlasGlyph = size_t(pending.index) < atlas.Glyphs.size()
                ? atlas.Glyphs[size_t(pending.index)]
                : atlas.Glyphs.at(pending.index);
            const size_t page = atlasGlyph.Canvas ? PageOf(atlasGlyph.Canvas.Ptr()) : m_layout.pages.size();
            if (page < m_layout.pages.size()) {
                const Root::Rect& paint = pending.glyph->PaintArea;
                m_layout.glyphs.push_back({ m_pen, Root::Vector2(paint.X * m_scaling.X, paint.Y * m_scaling.Y),
                    Root::Vector2(paint.Width * m_scaling.X, paint.Height * m_scaling.Y), atlasGlyph.TextureArea,
                    page });
            }
        }
        m_pen.X += pending.glyph->Advance * m_scaling.X * m_characterSpacing;
    }

    void Flush()
    {
        const RFFont& atlas = m_layout.fonts->Atlas();
        for (const PendingGlyph& pending : m_word)
            Place(atlas, pending);
        m_word.clear();
        m_wordWidth = 0.0f;
    }

    TextLayout& m_layout;
    Root::Vector2 m_scaling;
    float m_characterSpacing;
    Root::Vector2 m_pen { 0.0f, 0.0f };
    std::vector<PendingGlyph> m_word;
    bool m_wordTaken = false;
    float m_wordWidth = 0.0f;
};

// A glyph's quad from the text's origin: left, top, right and bottom.
struct GlyphQuad {
    float left;
    float top;
    float right;
    float bottom;

    GlyphQuad(const PlacedGlyph& glyph, const Root::Vector2& origin)
        : left(origin.X + glyph.pen.X + glyph.offset.X)
        , top(origin.Y + glyph.pen.Y + glyph.offset.Y)
        , right(left + glyph.size.X)
        , bottom(top + glyph.size.Y)
    {
    }
};

// A text's own plane (z = 0) taken into world space on the CPU, by a merged run and by a text of the same shader drawn
// on its own alike: both hand GL the same corners, bit for bit, under an identity world matrix, so that the driver
// rasterizes and shades them the same. The shader's product under the world matrix rounds otherwise.
struct WorldPlane {
    // The matrix in locals, which the stores of corners cannot change; the products with the corners' z of 0 are the
    // same for every corner.
    float m11, m12, m13, m21, m22, m23, m41, m42, m43, z1, z2, z3;

    explicit WorldPlane(const Root::Matrix4x4& m)
        : m11(m.M11)
        , m12(m.M12)
        , m13(m.M13)
        , m21(m.M21)
        , m22(m.M22)
        , m23(m.M23)
        , m41(m.M41)
        , m42(m.M42)
        , m43(m.M43)
        , z1(0.0f * m.M31)
        , z2(0.0f * m.M32)
        , z3(0.0f * m.M33)
    {
    }

    void Place(float x, float y, float* world) const
    {
        world[0] = x * m11 + y * m21 + z1 + m41;
        world[1] = x * m12 + y * m22 + z2 + m42;
        world[2] = x * m13 + y * m23 + z3 + m43;
    }
};

// The plane's three products and sums side by side, lane by lane the same operations in the same order as Place's
// (the fourth lane is of no use): a glyph's corners share two x and two y products.
struct WorldLanes {
    using Lanes = float __attribute__((vector_size(16)));
    Lanes across;
    Lanes down;
    Lanes z;
    Lanes at;

    explicit WorldLanes(const WorldPlane& plane)
        : across { plane.m11, plane.m12, plane.m13, 0.0f }
        , down { plane.m21, plane.m22, plane.m23, 0.0f }
        , z { plane.z1, plane.z2, plane.z3, 0.0f }
        , at { plane.m41, plane.m42, plane.m43, 0.0f }
    {
    }

    Lanes Across(float x) const { return Lanes { x, x, x, x } * across; }
    Lanes Down(float y) const { return Lanes { y, y, y, y } * down; }
    Lanes Place(const Lanes& x, const Lanes& y) const { return x + y + z + at; }
};

// The six vertices (two triangles) of each glyph into the text buffers, as far as they have room, in the plane's world
// space when there is one; the vertex count.
size_t EmitVertices(const PlacedGlyph* glyphs, size_t count, const Root::Vector2& origin, const Root::Color& topColor,
    const Root::Color& bottomColor, const WorldPlane* plane)
{
    TextBuffers& buffers = Buffers();
    size_t vertices = 0;
    for (size_t i = 0; i < count && vertices + 6 <= buffers.positions.size(); ++i) {
        const GlyphQuad quad(glyphs[i], origin);
        const Root::Rect& t = glyphs[i].texture;
        const float corners[6][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        for (const auto& corner : corners) {
            const size_t at = vertices++;
            const float x = corner[0] == 0 ? quad.left : quad.right;
            const float y = corner[1] == 0 ? quad.top : quad.bottom;
            Root::Vector3& position = buffers.positions[at];
            if (plane) {
                float world[3];
                plane->Place(x, y, world);
                position = Root::Vector3(world[0], world[1], world[2]);
            } else {
                position = Root::Vector3(x, y, 0.0f);
            }
            buffers.uvs[at] = Root::Vector2(t.X + corner[0] * t.Width, t.Y + corner[1] * t.Height);
            buffers.colors[at] = corner[1] == 0 ? topColor : bottomColor;
        }
    }
    return vertices;
}

// ---- Merged runs of text ----

// Text drawn with the built-in colour shader in a plain Draw pass joins the run of text before it while the page,
// the program, the view and projection and the switches are the same: its glyphs are taken into world space on the way
// (the world matrix moves points without a projective part) and the run is drawn under an identity world matrix.
// A glyph keeps four of its six corners (top-left, bottom-left, top-right, bottom-right), drawn through indices as
// the same two triangles with their corners in the same order: the driver shades four corners a glyph, not six.
// A run is drawn in groups of one depth mask each, in order. A text drawn under the mask of the group before the last
// one goes into that group when none of its glyphs covers a pixel the last group's glyphs cover: the two draws then
// give each pixel what they gave in their own order (a label's shadow and text, one without depth writes and one with,
// take two draw calls for a whole row of labels instead of two a label).
// A kept corner of a glyph as the run hands it over: its attributes side by side, in one buffer and one upload a
// group.
struct TextCorner {
    float position[3];
    float uv[2];
    Root::Color color;
};
static_assert(sizeof(TextCorner) == 24, "a text corner is handed over packed");

// The corners a group writes in place into its mapped buffer object: the run's hand-over comes at fewer, but for the
// text that crosses it. A longer group's later corners wait in its vector and are copied in at the draw.
constexpr size_t kMappedGroupCorners = 4 * kRunCornersPerHandOver + 2048;

// Corners [first, end) of a group.
struct CornerSpan {
    size_t first;
    size_t end;
};

// Clean corners fewer than this between two spans of texts out of the view join the spans: a draw call more costs the
// driver more than their triangles taken through its clipping.
constexpr size_t kOutsideGapCorners = 4 * 8;

struct TextGroup {
    bool depthMask = true;
    // All the group's corners: the first mappedCorners in the mapping, the next spilled ones in the vector.
    size_t corners = 0;
    size_t mappedCorners = 0;
    size_t spilled = 0;
    // The vector only grows: a text's corners are written in place without a check of the room for each.
    std::vector<TextCorner> vertices;
    VertexStream stream;
    // Null once the mapping is full (or there is none): the corners go to the vector.
    TextCorner* mapped = nullptr;
    // The corners of the texts that reach out of the view, in order: the driver takes every triangle of a draw call
    // through its clipping when one corner of the call lies outside, so these are drawn in calls of their own and the
    // rest keep the driver's direct path.
    std::vector<CornerSpan> outside;

    // Starts the group empty, with its buffer object mapped when a context is current.
    void Begin(bool mask)
    {
        depthMask = mask;
        corners = 0;
        mappedCorners = 0;
        spilled = 0;
        outside.clear();
        mapped = static_cast<TextCorner*>(stream.MapForWriting(kMappedGroupCorners * sizeof(TextCorner)));
    }

    // Room for more corners after the group's; where the first goes.
    TextCorner* Room(size_t more)
    {
        corners += more;
        if (mapped) {
            // A mapping of a context that has gone holds nothing to draw.
            if (!stream.Mapped()) [[unlikely]] {
                corners -= mappedCorners;
                mappedCorners = 0;
                mapped = nullptr;
                outside.clear();
            } else if (mappedCorners + more <= kMappedGroupCorners) {
                TextCorner* at = mapped + mappedCorners;
                mappedCorners += more;
                return at;
            } else {
                mapped = nullptr;
            }
        }
        const size_t first = spilled;
        spilled += more;
        if (vertices.size() < spilled)
            vertices.resize(std::max(spilled, vertices.size() * 2));
        return vertices.data() + first;
    }

    // The last count corners taken are of a text out of the view.
    void NoteOutside(size_t count)
    {
        const size_t first = corners - count;
        if (!outside.empty() && first - outside.back().end < kOutsideGapCorners)
            outside.back().end = corners;
        else
            outside.push_back({ first, corners });
    }
};

struct TextRun {
    bool pending = false;
    RunTarget target;
    const Shader* requested = nullptr;
    QEN::StrongPtr<RFShader> program;
    QEN::StrongPtr<Root::Image> page;
    const RFTexture* pageFormat = nullptr;
    uint32_t filteringMin = 0;
    uint32_t filteringMag = 0;
    RunSwitches switches;
    // The groups in drawing order; the vectors of the unused ones keep their room.
    std::vector<TextGroup> groups;
    size_t used = 0;
    size_t corners = 0;
    // Where a clip position lands in pixels; known (reorder) only for a view and projection without perspective.
    Root::Matrix4x4 clip;
    bool reorder = false;
    float pixelScale[2] = {};
    float pixelOffset[2] = {};
    // The cells of kTextCell pixels the last group's glyphs touch, a bit each in rows of whole words, and the
    // rectangle of cells marked since the last group began (to clear).
    int32_t columns = 0;
    int32_t rows = 0;
    size_t rowWords = 0;
    std::vector<uint64_t> cells;
    int32_t marked[4] = { 0, 0, -1, -1 };
    VertexStream vertexStream;
    // The two triangles of each of kTextQuadsPerCall glyphs, counted from a call's first corner.
    std::vector<uint16_t> indices;
    VertexStream indexStream;
};

constexpr int32_t kTextCell = 2;
// The glyphs of one draw call: a group's calls stay within the driver's batch of indices.
constexpr size_t kTextQuadsPerCall = kRangeIndices / 6;
// The corners of the six vertices of a glyph that a run keeps.
constexpr size_t kKeptCorners[4] = { 0, 1, 2, 5 };

TextRun& Text()
{
    static TextRun run;
    return run;
}

bool AffineMatrix(const Root::Matrix4x4& m)
{
    return m.M14 == 0.0f && m.M24 == 0.0f && m.M34 == 0.0f && m.M44 == 1.0f;
}

// A span of cells along a row, as the words that hold it: the first word's and the last word's bits (both the same
// when one word holds the span), the words between them whole.
struct RowSpan {
    size_t first;
    size_t last;
    uint64_t firstBits;
    uint64_t lastBits;

    // Cells are never negative: their words and bits are taken unsigned.
    RowSpan(int32_t from, int32_t to)
        : first(uint32_t(from) / 64)
        , last(uint32_t(to) / 64)
        , firstBits(~uint64_t(0) << (uint32_t(from) % 64))
        , lastBits(~uint64_t(0) >> (63 - uint32_t(to) % 64))
    {
        if (first == last)
            firstBits = lastBits = firstBits & lastBits;
    }

    bool Touches(const uint64_t* row) const
    {
        if (row[first] & firstBits)
            return true;
        for (size_t word = first + 1; word < last; ++word)
            if (row[word])
                return true;
        return first != last && (row[last] & lastBits) != 0;
    }

    void Mark(uint64_t* row) const
    {
        row[first] |= firstBits;
        for (size_t word = first + 1; word < last; ++word)
            row[word] = ~uint64_t(0);
        if (first != last)
            row[last] |= lastBits;
    }
};

void ClearCoverage(TextRun& run)
{
    if (run.marked[2] >= run.marked[0]) {
        const size_t first = size_t(run.marked[0] / 64);
        const size_t words = size_t(run.marked[2] / 64) - first + 1;
        for (int32_t y = run.marked[1]; y <= run.marked[3]; ++y)
            std::fill_n(run.cells.data() + size_t(y) * run.rowWords + first, words, uint64_t(0));
    }
    run.marked[0] = run.marked[1] = 0;
    run.marked[2] = run.marked[3] = -1;
}

// Where a text's own plane (z = 0) lands in pixels under a world matrix: pixel[axis] = x * across[axis] +
// y * down[axis] + at[axis].
struct PixelMap {
    float across[2];
    float down[2];
    float at[2];
};

PixelMap MapToPixels(const TextRun& run, const Root::Matrix4x4& world)
{
    const float* w = &world.M11;
    const float* c = &run.clip.M11;
    // The rows of the world matrix that x, y and the constant 1 take, through the clip matrix's first two columns.
    auto through = [&](int row, int axis) {
        return w[row * 4] * c[axis] + w[row * 4 + 1] * c[4 + axis] + w[row * 4 + 2] * c[8 + axis]
            + w[row * 4 + 3] * c[12 + axis];
    };
    PixelMap map {};
    for (int axis = 0; axis < 2; ++axis) {
        map.across[axis] = through(0, axis) * run.pixelScale[axis];
        map.down[axis] = through(1, axis) * run.pixelScale[axis];
        map.at[axis] = through(3, axis) * run.pixelScale[axis] + run.pixelOffset[axis];
    }
    return map;
}

// Where a quad's four corners land along one pixel axis: the lowest and highest, and the sum of the terms they are
// made of (not finite when a corner lands on no finite pixel).
struct AxisSpan {
    float low;
    float high;
    float sum;
};

AxisSpan SpanOf(const PixelMap& map, const GlyphQuad& quad, int axis, bool unturned)
{
    if (unturned) {
        // Each axis takes only its own two sides. The other axis's sides only add zeros, which changes no finite sum
        // but the sign of a zero, so the span is the one the four terms give.
        const float a = axis == 0 ? quad.left * map.across[0] : quad.top * map.down[1];
        const float b = axis == 0 ? quad.right * map.across[0] : quad.bottom * map.down[1];
        return { map.at[axis] + std::min(a, b), map.at[axis] + std::max(a, b), map.at[axis] + a + b };
    }
    const float left = quad.left * map.across[axis];
    const float right = quad.right * map.across[axis];
    const float top = quad.top * map.down[axis];
    const float bottom = quad.bottom * map.down[axis];
    return { map.at[axis] + std::min(left, right) + std::min(top, bottom),
        map.at[axis] + std::max(left, right) + std::max(top, bottom), map.at[axis] + left + right + top + bottom };
}

bool Unturned(const PixelMap& map)
{
    return map.down[0] == 0.0f && map.across[1] == 0.0f;
}

// The cells the spans of a quad's corners along both axes take, a pixel more each way; false when the run cannot
// tell (a corner lands on no finite pixel). Each is the cell of its pixel coordinate clamped to 0..limit as a clamp of
// its floor would be: a coordinate at or past 0 is floored by its truncation, without a call into the C library; the
// four side by side.
[[gnu::always_inline]] inline bool SpanCells(const TextRun& run, const AxisSpan spans[2], int32_t cells[4])
{
    if (!std::isfinite(spans[0].sum) || !std::isfinite(spans[1].sum))
        return false;
    using Lanes = float __attribute__((vector_size(16)));
    using Words = int32_t __attribute__((vector_size(16)));
    const float columns = float(run.columns - 1);
    const float rows = float(run.rows - 1);
    const Lanes limits { columns, rows, columns, rows };
    const Lanes cell = Lanes { spans[0].low - 1.0f, spans[1].low - 1.0f, spans[0].high + 1.0f, spans[1].high + 1.0f }
        / float(kTextCell);
    // A cell below 0 keeps no bits (0); one at or past its limit is the limit.
    const Words low = Words(cell) & (cell > Lanes {});
    const Words below = Lanes(low) < limits;
    const Words clamped = __builtin_convertvector(Lanes((low & below) | (Words(limits) & ~below)), Words);
    std::memcpy(cells, &clamped, sizeof clamped);
    return true;
}

// The cells a glyph's quad spans (the box of its four corners), as SpanCells tells them.
bool QuadCells(const TextRun& run, const PixelMap& map, const GlyphQuad& quad, int32_t cells[4])
{
    const bool unturned = Unturned(map);
    const AxisSpan spans[2] = { SpanOf(map, quad, 0, unturned), SpanOf(map, quad, 1, unturned) };
    return SpanCells(run, spans, cells);
}

// Whether the cells span a cell the last group's glyphs touch.
bool TouchesLastGroup(const TextRun& run, const int32_t cells[4])
{
    const RowSpan span(cells[0], cells[2]);
    const uint64_t* row = run.cells.data() + size_t(cells[1]) * run.rowWords;
    const uint64_t* end = run.cells.data() + size_t(cells[3] + 1) * run.rowWords;
    // A span within one word, as most texts' are: that word of each row, gathered.
    if (span.first == span.last) {
        uint64_t touched = 0;
        for (const uint64_t* word = row + span.first; word < end; word += run.rowWords)
            touched |= *word;
        return (touched & span.firstBits) != 0;
    }
    for (; row < end; row += run.rowWords)
        if (span.Touches(row))
            return true;
    return false;
}

// The box of all the glyphs' quads; false when a quad is of no number (it would drop out of the bounds: the sum keeps
// it). Its cells hold each glyph's: the bounds of a quad's corners are sums and products of the same numbers, which
// rounding keeps in order.
bool TextBox(const PlacedGlyph* glyphs, size_t count, const Root::Vector2& origin, GlyphQuad& box)
{
    box = GlyphQuad(glyphs[0], origin);
    float sum = box.left + box.top + box.right + box.bottom;
    for (size_t i = 1; i < count; ++i) {
        const GlyphQuad quad(glyphs[i], origin);
        box.left = std::min(box.left, quad.left);
        box.top = std::min(box.top, quad.top);
        box.right = std::max(box.right, quad.right);
        box.bottom = std::max(box.bottom, quad.bottom);
        sum += quad.left + quad.top + quad.right + quad.bottom;
    }
    return std::isfinite(sum);
}

// The box of a text's glyphs (TextBox), found once for the looks a text's append takes at it, and where it lands in
// pixels under the one map of the append, found at the first look that needs it.
struct PlacedText {
    const PlacedGlyph* glyphs;
    size_t count;
    Root::Vector2 origin;
    GlyphQuad box;
    bool known;
    mutable bool spanned = false;
    mutable AxisSpan spans[2] {};

    PlacedText(const PlacedGlyph* placed, size_t number, const Root::Vector2& at)
        : glyphs(placed)
        , count(number)
        , origin(at)
        , box(placed[0], at)
        , known(TextBox(placed, number, at, box))
    {
    }

    [[gnu::always_inline]] const AxisSpan* BoxSpans(const PixelMap& map) const
    {
        if (!spanned) {
            const bool unturned = Unturned(map);
            spans[0] = SpanOf(map, box, 0, unturned);
            spans[1] = SpanOf(map, box, 1, unturned);
            spanned = true;
        }
        return spans;
    }
};

// Whether any of the glyphs touches a cell the last group's glyphs touch. The box of all their quads is tried first,
// so that a text away from the last group's glyphs is told by one look.
bool CoversLastGroup(const TextRun& run, const PixelMap& map, const PlacedText& text)
{
    const PlacedGlyph* glyphs = text.glyphs;
    const size_t count = text.count;
    const Root::Vector2& origin = text.origin;
    {
        int32_t cells[4];
        const bool boxCells = SpanCells(run, text.BoxSpans(map), cells);
        // One glyph's quad is the box.
        if (count == 1)
            return !boxCells || TouchesLastGroup(run, cells);
        if (text.known && boxCells && !TouchesLastGroup(run, cells))
            return false;
    }
    for (size_t i = 0; i < count; ++i) {
        int32_t cells[4];
        if (!QuadCells(run, map, GlyphQuad(glyphs[i], origin), cells) || TouchesLastGroup(run, cells))
            return true;
    }
    return false;
}

// The cells as the last group's, or all of them when they are not known (the quad they are of lands nowhere known):
// no later text then goes past this group.
void MarkCells(TextRun& run, int32_t cells[4], bool known)
{
    if (!known) {
        cells[0] = cells[1] = 0;
        cells[2] = run.columns - 1;
        cells[3] = run.rows - 1;
    }
    const RowSpan span(cells[0], cells[2]);
    uint64_t* row = run.cells.data() + size_t(cells[1]) * run.rowWords;
    uint64_t* end = run.cells.data() + size_t(cells[3] + 1) * run.rowWords;
    if (span.first == span.last) {
        for (uint64_t* word = row + span.first; word < end; word += run.rowWords)
            *word |= span.firstBits;
    } else {
        for (; row < end; row += run.rowWords)
            span.Mark(row);
    }
    if (run.marked[2] < run.marked[0]) {
        std::copy_n(cells, 4, run.marked);
    } else {
        run.marked[0] = std::min(run.marked[0], cells[0]);
        run.marked[1] = std::min(run.marked[1], cells[1]);
        run.marked[2] = std::max(run.marked[2], cells[2]);
        run.marked[3] = std::max(run.marked[3], cells[3]);
    }
}

// The glyphs' cells as the last group's. A text of one line marks the box of its glyphs, which holds theirs and adds
// only the gaps between them: a later text that went into those gaps starts a group of its own, which draws it in the
// same order as before. The glyphs of several lines are marked one by one.
void MarkLastGroup(TextRun& run, const PixelMap& map, const PlacedText& text)
{
    const PlacedGlyph* glyphs = text.glyphs;
    const size_t count = text.count;
    bool oneLine = count > 1;
    for (size_t i = 1; i < count && oneLine; ++i)
        oneLine = glyphs[i].pen.Y == glyphs[0].pen.Y;
    int32_t cells[4];
    // One glyph's quad is the box, which is known when the quad lands on finite pixels.
    if (oneLine || count == 1) {
        const bool known = (text.known || count == 1) && SpanCells(run, text.BoxSpans(map), cells);
        MarkCells(run, cells, known);
        return;
    }
    const Root::Vector2& origin = text.origin;
    for (size_t i = 0; i < count; ++i)
        MarkCells(run, cells, QuadCells(run, map, GlyphQuad(glyphs[i], origin), cells));
}

// Whether the box of the glyphs' quads reaches out of the view (or lands on no finite pixel), where the driver clips.
bool ReachesOutOfView(const TextRun& run, const PixelMap& map, const PlacedText& text)
{
    if (!text.known)
        return true;
    const AxisSpan* spans = text.BoxSpans(map);
    for (int axis = 0; axis < 2; ++axis) {
        const AxisSpan& span = spans[axis];
        if (!(span.low >= 0.0f && span.high <= 2.0f * run.pixelScale[axis]))
            return true;
    }
    return false;
}

void FlushTextRun()
{
    TextRun& run = Text();
    Mirror().valid = false;
    if (!run.pending)
        return;
    // Cleared first: the calls below pass the module's guard, which flushes again.
    run.pending = false;
    MeshRunWaits({});
    const QEN::StrongPtr<RFShader> program = std::move(run.program);
    // Held until the draw calls are made: the run may hold the page's last handle.
    const QEN::StrongPtr<Root::Image> page = std::move(run.page);
    const size_t used = run.used;
    run.used = 0;
    run.corners = 0;
    ClearCoverage(run);
    if (!Platform::GLIsCurrent() || !program)
        return;
    const RunSwitches now = RunSwitches::Read();
    const bool switched = !(now == run.switches);
    if (switched)
        run.switches.Apply();
    if (run.indices.empty()) {
        for (size_t quad = 0; quad < kTextQuadsPerCall; ++quad)
            for (uint32_t corner : { 0u, 1u, 2u, 2u, 1u, 3u })
                run.indices.push_back(uint16_t(quad * 4 + corner));
    }
    // Uploaded once a context: the pattern never changes.
    if (run.indexStream.Holds())
        run.indexStream.BindIndices();
    else
        run.indexStream.UploadIndices(run.indices.data(), run.indices.size() * sizeof(uint16_t));
    // Text faces either way (the y-down projection reverses its winding): culling is off for the run's calls.
    const bool culled = run.switches.cullFace != 0;
    if (culled)
        glDisable(GL_CULL_FACE);
    const bool uv = program->AttributeUV0 != -1;
    const bool color = program->AttributeColor != -1;
    // The corners [from, to) of a stream in calls of kTextQuadsPerCall glyphs, each call's indices counted from its
    // first corner.
    auto drawCalls = [&](VertexStream& stream, size_t from, size_t to) {
        constexpr auto stride = int32_t(sizeof(TextCorner));
        for (size_t first = from; first + 4 <= to; first += kTextQuadsPerCall * 4) {
            const size_t quads = std::min(kTextQuadsPerCall, (to - first) / 4);
            const size_t at = first * sizeof(TextCorner);
            stream.Point(program->AttributePosition, 3, kTextFloat, false, stride, at + offsetof(TextCorner, position));
            if (uv)
                stream.Point(program->AttributeUV0, 2, kTextFloat, false, stride, at + offsetof(TextCorner, uv));
            if (color)
                stream.Point(
                    program->AttributeColor, 4, kTextUnsignedByte, true, stride, at + offsetof(TextCorner, color));
            CountImmediateDrawCall(Enum_Mode::E_TRIANGLES, int32_t(quads * 6));
            DrawRangeElements(
                Enum_Mode::E_TRIANGLES, 0, uint32_t(quads * 4 - 1), int32_t(quads * 6), Enum_Type::E_UNSIGNED_SHORT, 0);
        }
    };
    // The group's corners [from, to), which the stream holds from its corner base on, with the spans out of the view in
    // calls of their own, in the group's order.
    auto draw = [&](VertexStream& stream, const TextGroup& group, size_t from, size_t to, size_t base) {
        size_t at = from;
        for (const CornerSpan& span : group.outside) {
            const size_t first = std::clamp(span.first, at, to);
            const size_t end = std::clamp(span.end, first, to);
            drawCalls(stream, at - base, first - base);
            drawCalls(stream, first - base, end - base);
            at = end;
        }
        drawCalls(stream, at - base, to - base);
    };
    for (size_t i = 0; i < used; ++i) {
        TextGroup& group = run.groups[i];
        group.mapped = nullptr;
        // The mapping closes before any draw: a driver draws from no mapped buffer object.
        const bool written = group.stream.Unmap() && group.mappedCorners > 0;
        if (group.corners == 0)
            continue;
        glDepthMask(group.depthMask ? GL_TRUE : GL_FALSE);
        // The mapped corners first, then those the mapping had no room for: the group's order.
        if (written)
            draw(group.stream, group, 0, group.mappedCorners, 0);
        if (group.spilled > 0) {
            run.vertexStream.Upload(group.vertices.data(), group.spilled * sizeof(TextCorner));
            draw(
                run.vertexStream, group, group.mappedCorners, group.mappedCorners + group.spilled, group.mappedCorners);
        }
    }
    if (culled)
        glEnable(GL_CULL_FACE);
    if (switched)
        now.Apply();
    else
        glDepthMask(now.depthMask ? GL_TRUE : GL_FALSE);
}

// The page's texture format, when it is no placeholder.
const RFTexture* PageFormat(Root::Image& page)
{
    if (page.Is_Placeholder())
        return nullptr;
    return FastCast<const RFTexture>(page.RefreshedRFTexture().PtrIfAlive());
}

// Whether a text of the page drawn now may join the pending run.
bool JoinsText(const TextRun& run, const Renderer& renderer, Root::Image& page)
{
    if (!run.pending || run.page.Ptr() != &page || run.requested != renderer.ShaderColor.Ptr()
        || !run.target.Matches(renderer) || renderer.GlobalShaderDefinesChanged || renderer.GlobalShaderUniformsChanged)
        return false;
    if (run.pageFormat
        && (PageFormat(page) != run.pageFormat || run.pageFormat->FilteringMin != run.filteringMin
            || run.pageFormat->FilteringMag != run.filteringMag))
        return false;
    const SwitchMirror& mirror = Mirror();
    RunSwitches now = mirror.valid ? mirror.switches : RunSwitches::Read();
    now.depthMask = run.switches.depthMask;
    return now == run.switches;
}

// A glyph page samples whole, from texture unit 0. A project's shader may leave these inputs out; the glyphs then take
// its own sampling.
void SetPageSampling(const RFShader& program)
{
    static const float offset[2] = { 0.0f, 0.0f };
    static const float scale[2] = { 1.0f, 1.0f };
    if (program.UniformTextureDiffuse != -1)
        Func_Uniform1i(program.UniformTextureDiffuse, 0);
    if (program.UniformUV0Offset != -1)
        Func_Uniform2fv(program.UniformUV0Offset, 1, offset);
    if (program.UniformUV0Scale != -1)
        Func_Uniform2fv(program.UniformUV0Scale, 1, scale);
}

// Begins a run of the page's text: the colour shader under an identity world matrix, its texture and its inputs. False
// when the program cannot be had.
bool BeginText(TextRun& run, Renderer& renderer, const QEN::StrongPtr<Root::Image>& page)
{
    FlushImageBatch();
    const Root::Matrix4x4 world = renderer.MatrixWorld;
    renderer.Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
    QEN::StrongPtr<RFShader> program = ImmediateChangeShader(renderer, renderer.ShaderColor, nullptr, true);
    renderer.Set_MatrixWorld(world);
    if (!program)
        return false;
    SetPageSampling(*program);
    renderer.Func_ChangeTexture(0, -1, page);
    run.pending = true;
    MeshRunWaits({ FlushTextRun, MirrorSwitch, MirrorBlendFunc });
    run.switches = RunSwitches::Read();
    Mirror() = { true, run.switches };
    run.target = RunTarget::Of(renderer);
    run.requested = renderer.ShaderColor.Ptr();
    run.program = program;
    run.page = page;
    run.pageFormat = PageFormat(*page);
    run.filteringMin = run.pageFormat ? run.pageFormat->FilteringMin : 0;
    run.filteringMag = run.pageFormat ? run.pageFormat->FilteringMag : 0;
    run.used = 0;
    run.corners = 0;
    run.clip = Root::Matrix4x4::Multiply(renderer.MatrixView, renderer.MatrixProjection);
    const Root::Rect& pixels = renderer.CurrentRenderViewport;
    run.reorder = AffineMatrix(run.clip) && pixels.Width >= 1.0f && pixels.Height >= 1.0f && pixels.Width <= 16384.0f
        && pixels.Height <= 16384.0f;
    if (run.reorder) {
        run.pixelScale[0] = pixels.Width / 2;
        run.pixelScale[1] = pixels.Height / 2;
        run.pixelOffset[0] = pixels.Width / 2;
        run.pixelOffset[1] = pixels.Height / 2;
        const int32_t columns = int32_t(std::ceil(pixels.Width / kTextCell));
        const int32_t rows = int32_t(std::ceil(pixels.Height / kTextCell));
        if (columns != run.columns || rows != run.rows) {
            run.columns = columns;
            run.rows = rows;
            run.rowWords = (size_t(columns) + 63) / 64;
            run.cells.assign(run.rowWords * size_t(rows), 0);
            run.marked[0] = run.marked[1] = 0;
            run.marked[2] = run.marked[3] = -1;
        }
    }
    return true;
}

// What the second of two texts of one page and world matrix (a shadow and its text) takes from the first: that the
// first went into the run, which joins the second while it waits (only the depth mask changes between them), and where
// their plane lands in pixels.
struct TextPair {
    bool appended = false;
    bool mapped = false;
    PixelMap map {};
};

// A text drawn under the depth mask GL has, which the module's switch functions set.
constexpr int kMaskAsSet = -1;

// Takes the glyphs of the page, placed from the origin, into the run; false when the text is drawn on its own instead.
// depthMask, when not kMaskAsSet, is the mask the glyphs go in under (0 or 1) in place of the one GL has.
bool AppendText(Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const QEN::StrongPtr<Root::Image>& page,
    const PlacedGlyph* glyphs, size_t count, const Root::Vector2& origin, const Root::Color& topColor,
    const Root::Color& bottomColor, TextPair* pair = nullptr, int depthMask = kMaskAsSet)
{
    TextRun& run = Text();
    // The pair's second text is drawn as its first was, which passed the checks below.
    const bool joined = pair && pair->appended && run.pending;
    if (!joined
        && (!ImageBatching() || shader || !page || renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_Draw
            || !renderer.ShaderColor || !AffineMatrix(renderer.MatrixWorld)
            || (!JoinsText(run, renderer, *page) && !BeginText(run, renderer, page))))
        return false;
    const SwitchMirror& mirror = Mirror();
    const bool mask = depthMask != kMaskAsSet
        ? depthMask != 0
        : (mirror.valid ? mirror.switches.depthMask : run.switches.depthMask) != 0;
    const Root::Matrix4x4& m = renderer.MatrixWorld;
    const size_t corners = count * 4;
    TextGroup* group = nullptr;
    bool last = true;
    PixelMap map {};
    bool mapped = false;
    if (joined && pair->mapped) {
        map = pair->map;
        mapped = true;
    }
    // The box of the glyphs, for the run's looks at where they land.
    std::optional<PlacedText> placed;
    if (run.reorder && count > 0)
        placed.emplace(glyphs, count, origin);
    if (run.used > 0 && run.groups[run.used - 1].depthMask == mask) {
        group = &run.groups[run.used - 1];
    } else if (run.used > 1 && run.groups[run.used - 2].depthMask == mask && run.reorder) {
        if (!mapped)
            map = MapToPixels(run, m);
        mapped = true;
        if (!placed || !CoversLastGroup(run, map, *placed)) {
            group = &run.groups[run.used - 2];
            last = false;
        }
    }
    if (!group) {
        if (run.groups.size() <= run.used)
            run.groups.emplace_back();
        group = &run.groups[run.used++];
        group->Begin(mask);
        if (run.reorder)
            ClearCoverage(run);
    }
    // The glyphs' kept corners (top-left, bottom-left, top-right, bottom-right) in world space: each corner's position
    // is stored with the first of its texture coordinates after it, which the coordinates then overwrite.
    static_assert(offsetof(TextCorner, uv) == sizeof(float) * 3, "a corner's position is followed by its coordinates");
    TextCorner* vertices = group->Room(corners);
    const WorldLanes plane { WorldPlane(m) };
    const Root::Color topBytes = topColor;
    const Root::Color bottomBytes = bottomColor;
    for (size_t i = 0; i < count; ++i) {
        const GlyphQuad quad(glyphs[i], origin);
        const Root::Rect t = glyphs[i].texture;
        const float u0 = t.X + 0.0f * t.Width, u1 = t.X + 1.0f * t.Width;
        const float v0 = t.Y + 0.0f * t.Height, v1 = t.Y + 1.0f * t.Height;
        const WorldLanes::Lanes left = plane.Across(quad.left);
        const WorldLanes::Lanes right = plane.Across(quad.right);
        const WorldLanes::Lanes top = plane.Down(quad.top);
        const WorldLanes::Lanes bottom = plane.Down(quad.bottom);
        auto corner = [&](size_t k, const WorldLanes::Lanes& position, float u, float v, const Root::Color& color) {
            TextCorner& kept = vertices[i * 4 + k];
            std::memcpy(static_cast<void*>(&kept), &position, sizeof position);
            kept.uv[0] = u;
            kept.uv[1] = v;
            kept.color = color;
        };
        corner(0, plane.Place(left, top), u0, v0, topBytes);
        corner(1, plane.Place(left, bottom), u0, v1, bottomBytes);
        corner(2, plane.Place(right, top), u1, v0, topBytes);
        corner(3, plane.Place(right, bottom), u1, v1, bottomBytes);
    }
    if (last && run.reorder) {
        if (!mapped)
            map = MapToPixels(run, m);
        mapped = true;
        if (placed)
            MarkLastGroup(run, map, *placed);
    }
    if (placed) {
        if (!mapped)
            map = MapToPixels(run, m);
        mapped = true;
        if (ReachesOutOfView(run, map, *placed))
            group->NoteOutside(corners);
    }
    if (pair) {
        pair->appended = true;
        pair->mapped = mapped;
        pair->map = map;
    }
    run.corners += corners;
    // A run of text is handed over at four times the corners of other runs: its glyphs are small, and each hand-over
    // wakes every rasterizer thread of a software driver.
    if (run.corners >= 4 * kRunCornersPerHandOver) {
        FlushTextRun();
        HandOverRun();
    }
    return true;
}

void DrawPage(Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const QEN::StrongPtr<Root::Image>& page,
    const PlacedGlyph* glyphs, size_t count, const Root::Vector2& origin, const Root::Color& topColor,
    const Root::Color& bottomColor, bool resized, TextPair* pair = nullptr)
{
    if (AppendText(renderer, shader, page, glyphs, count, origin, topColor, bottomColor, pair))
        return;
    // Text a merged run could take is drawn as the run draws it: in world space, under an identity world matrix.
    const bool inWorld = !shader && renderer.CurrentPhase == Renderer::Enum_RenderPhase::E_Draw && renderer.ShaderColor
        && AffineMatrix(renderer.MatrixWorld);
    const Root::Matrix4x4 world = renderer.MatrixWorld;
    const WorldPlane plane(world);
    const size_t vertices = EmitVertices(glyphs, count, origin, topColor, bottomColor, inWorld ? &plane : nullptr);
    FlushImageBatch();
    TextBuffers& buffers = Buffers();
    if (inWorld)
        renderer.Set_MatrixWorld(Root::Matrix4x4::CreateIdentity());
    QEN::StrongPtr<RFShader> program
        = ImmediateChangeShader(renderer, shader ? shader : renderer.ShaderColor, buffers.positions.data(), resized);
    if (inWorld)
        renderer.Set_MatrixWorld(world);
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
        SetPageSampling(*program);
    }
    renderer.Func_ChangeTexture(0, -1, page);
    ImmediateDrawArrays(Enum_Mode::E_TRIANGLES, int32_t(vertices), ImmediateFacing::BothSides);
}

// The start of the text on a whole pixel step of the view.
float PixelStep(float value, float step)
{
    return step != 0.0f ? std::trunc(value / step) * step : value;
}

// Lays the text out with the context's scaling in the font's formats: false when there is no font to draw it with.
bool LayOut(TextLayout& layout, const Root::Vector2& scaling, const String& text, float width, TextFont& fonts,
    float lineSpacing, float characterSpacing)
{
    layout.glyphs.clear();
    if (!fonts.OpenAtlas())
        return false;
    layout.fonts = &fonts;
    // A text the font has every glyph of is laid out once; otherwise its characters are added and it is laid out
    // again, as it is after the font was grown for it first.
    for (bool grown = false;; grown = true) {
        const GUI::RFImageAtlas* atlas = fonts.Pages();
        if (!atlas)
            QEN::ReportNullPointer(&GUI::RFImageAtlas::sType);
        layout.pages.assign(atlas->Canvases.begin(), atlas->Canvases.end());
        layout.scaling = scaling;
        const float lineHeight = ScaledLineHeight(fonts.Font(), scaling.Y, lineSpacing);
        LayoutPass pass(layout, characterSpacing);
        if (pass.Run(text, width, lineHeight) || grown)
            break;
        layout.glyphs.clear();
        fonts.AddMissing(text);
    }
    // Each page's glyphs together, in the order of the text.
    if (layout.pages.size() > 1)
        std::stable_sort(layout.glyphs.begin(), layout.glyphs.end(),
            [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.page < b.page; });
    return true;
}

// Where the laid-out text starts for the area's top-left corner.
Root::Vector2 LayoutOrigin(const TextLayout& layout, const Renderer& renderer, const Root::Rect& area)
{
    const Root::Vector2& scaling = layout.scaling;
    const Root::Vector2 step(scaling.X * renderer.MatrixWorld.M11, scaling.Y * renderer.MatrixWorld.M22);
    return Root::Vector2(PixelStep(area.X, step.X), PixelStep(area.Y, step.Y));
}

// Draws the laid-out text from the area's top-left corner, page by page.
void DrawLayout(const TextLayout& layout, const Root::Rect& area, const Root::Color& top, const Root::Color& bottom,
    const QEN::StrongPtr<Shader>& shader, bool resized)
{
    Renderer& renderer = ImmediateRenderer();
    const Root::Vector2 origin = LayoutOrigin(layout, renderer, area);
    const PlacedGlyph* glyphs = layout.glyphs.data();
    const size_t count = layout.glyphs.size();
    for (size_t first = 0; first < count;) {
        size_t end = first + 1;
        while (end < count && glyphs[end].page == glyphs[first].page)
            ++end;
        DrawPage(renderer, shader, layout.pages[glyphs[first].page], glyphs + first, end - first, origin, top, bottom,
            resized);
        first = end;
    }
}

// The first text of a pair (a shadow) into the pending run under depth writes off, without switching GL's depth
// writes off and on again around it: the run draws each group under its own mask, and the mask GL has (on) is the one
// the second text is drawn with. False, with GL's mask as it was, when no run waits under depth writes on or the run
// does not take the text; the text is then drawn after the switch, as before.
bool AppendWithoutSwitch(Renderer& renderer, const QEN::StrongPtr<Root::Image>& page, const PlacedGlyph* glyphs,
    size_t count, const Root::Vector2& origin, const Root::Color& color, TextPair& pair)
{
    const SwitchMirror& mirror = Mirror();
    if (!Text().pending || !mirror.valid || !mirror.switches.depthMask)
        return false;
    // What the switch draws before it.
    DrawWaitingImageQuads();
    return AppendText(renderer, nullptr, page, glyphs, count, origin, color, color, &pair, 0);
}

// The laid-out text twice, as two DrawLayout calls around the switches of depth writes would draw it: from the first
// area without depth writes, then from the second with them, and depth writes on after. A layout of one page draws
// both through one look-up of the renderer, and the second joins the run the first went into without its checks.
void DrawLayoutTwice(const TextLayout& layout, const Root::Rect& firstArea, const Root::Color& first,
    const Root::Rect& area, const Root::Color& top, const Root::Color& bottom, bool resized)
{
    const PlacedGlyph* glyphs = layout.glyphs.data();
    const size_t count = layout.glyphs.size();
    if (count == 0 || glyphs[0].page != glyphs[count - 1].page) {
        Func_DepthMask(false);
        DrawLayout(layout, firstArea, first, first, nullptr, resized);
        Func_DepthMask(true);
        DrawLayout(layout, area, top, bottom, nullptr, false);
        return;
    }
    Renderer& renderer = ImmediateRenderer();
    const QEN::StrongPtr<Root::Image>& page = layout.pages[glyphs[0].page];
    TextPair pair;
    const Root::Vector2 firstOrigin = LayoutOrigin(layout, renderer, firstArea);
    if (!AppendWithoutSwitch(renderer, page, glyphs, count, firstOrigin, first, pair)) {
        Func_DepthMask(false);
        DrawPage(renderer, nullptr, page, glyphs, count, firstOrigin, first, first, resized, &pair);
        Func_DepthMask(true);
    }
    DrawPage(renderer, nullptr, page, glyphs, count, LayoutOrigin(layout, renderer, area), top, bottom, false, &pair);
}

// The layout a draw of text makes: the kept one, unless a draw of it is under way.
struct LayoutChoice {
    // Made only for a draw inside a draw.
    std::optional<TextLayout> own;
    TextLayout* layout;

    LayoutChoice()
        : layout(KeptLayout().busy ? &own.emplace() : &KeptLayout())
    {
        layout->busy = true;
    }
    ~LayoutChoice() { layout->busy = false; }
    LayoutChoice(const LayoutChoice&) = delete;
    LayoutChoice& operator=(const LayoutChoice&) = delete;
};

} // namespace

// ---- Measuring ----

Root::Vector2 Func_GetTextDimensions(const String& text, QEN::StrongPtr<Root::Font> font, float wrapWidth,
    const Root::Vector2& scale, float lineFactor, float advanceFactor)
{
    TextFont fonts;
    if (!fonts.Open(font) || fonts.FreeType().Glyphs.empty())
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
    const bool resized = Buffers().Reserve(text.size() * 6);
    LayoutChoice choice;
    TextLayout& layout = *choice.layout;
    TextFont fonts;
    fonts.Open(font);
    if (LayOut(layout, TextScaling, text, area.Width, fonts, lineSpacing, characterSpacing))
        DrawLayout(layout, area, ToBytes(topColor), ToBytes(bottomColor), shader, resized);
    layout.Release();
}

void DrawShadowedText(RenderContext& context, const String& text, const Root::Rect& shadowArea,
    const Root::Color& shadowColor, const Root::Rect& area, const Root::Color& topColor, const Root::Color& bottomColor,
    TextFont& fonts, float lineSpacing, float characterSpacing)
{
    if (text.empty()) {
        Func_DepthMask(false);
        Func_DepthMask(true);
        return;
    }
    const bool resized = Buffers().Reserve(text.size() * 6);
    LayoutChoice choice;
    TextLayout& layout = *choice.layout;
    if (LayOut(layout, context.TextScaling, text, shadowArea.Width, fonts, lineSpacing, characterSpacing)) {
        DrawLayoutTwice(layout, shadowArea, shadowColor, area, topColor, bottomColor, resized);
        layout.Release();
        return;
    }
    layout.Release();
    // Without a font the text is tried on its own again, as a draw of its own would.
    Func_DepthMask(false);
    Func_DepthMask(true);
    fonts.OpenAgain();
    if (LayOut(layout, context.TextScaling, text, area.Width, fonts, lineSpacing, characterSpacing))
        DrawLayout(layout, area, topColor, bottomColor, nullptr, false);
    layout.Release();
}

} // namespace OpenGL
