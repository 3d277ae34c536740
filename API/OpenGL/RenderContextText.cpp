// Text on the OpenGL render context: the font's FreeType metrics lay the text out by code points, with word wrap at
// a width, and its glyph atlas draws it as one textured quad per glyph, one draw call per atlas page; consecutive
// texts of the colour shader and one page are merged into runs. Measuring follows the same rules.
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
#include "API/Root/system/SystemInfo.h"
#include "Base/Assert.h"
#include "Base/NumberCast.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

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
        m_atlas = FastCast<RFFont>(m_atlasHolder.Ptr());
        if (!m_atlas)
            return;
        m_freeTypeHolder = m_font->Is_Placeholder()
            ? ResolveFormat(RFFreeTypeFont::sType, m_font, true)
            : QEN::StrongPtr<Root::ResourceFormat>(m_font->Get_RFFreeTypeFont().lock());
        m_freeType = FastCast<RFFreeTypeFont>(m_freeTypeHolder.Ptr());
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
        // The word's room is kept from pass to pass (a pass inside this one makes its own).
        m_word.swap(KeptWord());
    }
    ~PagePass()
    {
        m_word.clear();
        if (KeptWord().capacity() < m_word.capacity())
            KeptWord().swap(m_word);
    }
    PagePass(const PagePass&) = delete;
    PagePass& operator=(const PagePass&) = delete;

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
    static std::vector<PendingGlyph>& KeptWord()
    {
        static std::vector<PendingGlyph> kept;
        return kept;
    }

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
struct TextGroup {
    bool depthMask = true;
    // The group's corners are the first ones of the vectors, which only grow: a text's corners are written in place
    // without a check of the room for each.
    size_t corners = 0;
    std::vector<Root::Vector3> positions;
    std::vector<Root::Vector2> uvs;
    std::vector<Root::Color> colors;

    // Room for more corners after the group's; the index of the first.
    size_t Room(size_t more)
    {
        const size_t first = corners;
        corners += more;
        if (positions.size() < corners) {
            const size_t size = std::max(corners, positions.size() * 2);
            positions.resize(size);
            uvs.resize(size);
            colors.resize(size);
        }
        return first;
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
    // The cells of kTextCell pixels the last group's glyphs touch, and the rectangle of cells marked since the last
    // group began (to clear).
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<uint8_t> cells;
    int32_t marked[4] = { 0, 0, -1, -1 };
    VertexStream positionStream;
    VertexStream uvStream;
    VertexStream colorStream;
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

void ClearCoverage(TextRun& run)
{
    for (int32_t y = run.marked[1]; y <= run.marked[3]; ++y)
        std::fill_n(run.cells.data() + size_t(y) * size_t(run.columns) + size_t(run.marked[0]),
            size_t(run.marked[2] - run.marked[0] + 1), uint8_t(0));
    run.marked[0] = run.marked[1] = 0;
    run.marked[2] = run.marked[3] = -1;
}

// The cells a glyph's four corners (in world space) span, a pixel more each way; false when the run cannot
// tell (a corner lands on no finite pixel).
bool QuadCells(const TextRun& run, const Root::Vector3* corner, int32_t cells[4])
{
    const float* c = &run.clip.M11;
    float low[2] = { INFINITY, INFINITY };
    float high[2] = { -INFINITY, -INFINITY };
    for (int i = 0; i < 4; ++i) {
        for (int axis = 0; axis < 2; ++axis) {
            const float clip
                = corner[i].X * c[axis] + corner[i].Y * c[4 + axis] + corner[i].Z * c[8 + axis] + c[12 + axis];
            const float pixel = clip * run.pixelScale[axis] + run.pixelOffset[axis];
            if (!std::isfinite(pixel))
                return false;
            low[axis] = std::min(low[axis], pixel);
            high[axis] = std::max(high[axis], pixel);
        }
    }
    const int32_t limits[2] = { run.columns - 1, run.rows - 1 };
    for (int axis = 0; axis < 2; ++axis) {
        cells[axis] = std::clamp(int32_t(std::floor((low[axis] - 1.0f) / kTextCell)), 0, limits[axis]);
        cells[axis + 2] = std::clamp(int32_t(std::floor((high[axis] + 1.0f) / kTextCell)), 0, limits[axis]);
    }
    return true;
}

// Whether any of the glyphs (four corners each) touches a cell the last group's glyphs touch.
bool CoversLastGroup(const TextRun& run, const Root::Vector3* positions, size_t corners)
{
    for (size_t first = 0; first + 4 <= corners; first += 4) {
        int32_t cells[4];
        if (!QuadCells(run, positions + first, cells))
            return true;
        for (int32_t y = cells[1]; y <= cells[3]; ++y) {
            const uint8_t* row = run.cells.data() + size_t(y) * size_t(run.columns);
            for (int32_t x = cells[0]; x <= cells[2]; ++x)
                if (row[x])
                    return true;
        }
    }
    return false;
}

void MarkLastGroup(TextRun& run, const Root::Vector3* positions, size_t corners)
{
    for (size_t first = 0; first + 4 <= corners; first += 4) {
        int32_t cells[4];
        if (!QuadCells(run, positions + first, cells)) {
            // A glyph that lands nowhere known covers everything: no later text goes past this group.
            cells[0] = cells[1] = 0;
            cells[2] = run.columns - 1;
            cells[3] = run.rows - 1;
        }
        for (int32_t y = cells[1]; y <= cells[3]; ++y)
            std::fill_n(run.cells.data() + size_t(y) * size_t(run.columns) + size_t(cells[0]),
                size_t(cells[2] - cells[0] + 1), uint8_t(1));
        if (run.marked[2] < run.marked[0]) {
            std::copy_n(cells, 4, run.marked);
        } else {
            run.marked[0] = std::min(run.marked[0], cells[0]);
            run.marked[1] = std::min(run.marked[1], cells[1]);
            run.marked[2] = std::max(run.marked[2], cells[2]);
            run.marked[3] = std::max(run.marked[3], cells[3]);
        }
    }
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
    for (size_t i = 0; i < used; ++i) {
        const TextGroup& group = run.groups[i];
        const size_t corners = group.corners;
        if (corners == 0)
            continue;
        glDepthMask(group.depthMask ? GL_TRUE : GL_FALSE);
        run.positionStream.Upload(group.positions.data(), corners * sizeof(Root::Vector3));
        const bool uv = program->AttributeUV0 != -1;
        const bool color = program->AttributeColor != -1;
        if (uv)
            run.uvStream.Upload(group.uvs.data(), corners * sizeof(Root::Vector2));
        if (color)
            run.colorStream.Upload(group.colors.data(), corners * sizeof(Root::Color));
        for (size_t first = 0; first < corners; first += kTextQuadsPerCall * 4) {
            const size_t quads = std::min(kTextQuadsPerCall, (corners - first) / 4);
            run.positionStream.Point(
                program->AttributePosition, 3, kTextFloat, false, 0, first * sizeof(Root::Vector3));
            if (uv)
                run.uvStream.Point(program->AttributeUV0, 2, kTextFloat, false, 0, first * sizeof(Root::Vector2));
            if (color)
                run.colorStream.Point(
                    program->AttributeColor, 4, kTextUnsignedByte, true, 0, first * sizeof(Root::Color));
            CountImmediateDrawCall(Enum_Mode::E_TRIANGLES, int32_t(quads * 6));
            DrawRangeElements(
                Enum_Mode::E_TRIANGLES, 0, uint32_t(quads * 4 - 1), int32_t(quads * 6), Enum_Type::E_UNSIGNED_SHORT, 0);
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
    return FastCast<const RFTexture>(page.Get_RFTexture().PtrIfAlive());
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
            run.cells.assign(size_t(columns) * size_t(rows), 0);
            run.marked[0] = run.marked[1] = 0;
            run.marked[2] = run.marked[3] = -1;
        }
    }
    return true;
}

// Takes the text's glyphs of the page (the text buffers' first vertices) into the run; false when the text is drawn on
// its own instead.
bool AppendText(
    Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const QEN::StrongPtr<Root::Image>& page, size_t vertices)
{
    if (!ImageBatching() || shader || !page || renderer.CurrentPhase != Renderer::Enum_RenderPhase::E_Draw
        || !renderer.ShaderColor || !AffineMatrix(renderer.MatrixWorld))
        return false;
    TextRun& run = Text();
    if (!JoinsText(run, renderer, *page) && !BeginText(run, renderer, page))
        return false;
    const SwitchMirror& mirror = Mirror();
    const bool mask = (mirror.valid ? mirror.switches.depthMask : run.switches.depthMask) != 0;
    const TextBuffers& buffers = Buffers();
    // The glyphs' kept corners in world space, as the shader would take them under the world matrix.
    const Root::Matrix4x4& m = renderer.MatrixWorld;
    const size_t corners = vertices / 6 * 4;
    static std::vector<Root::Vector3> placed;
    placed.resize(corners);
    const Root::Vector3* from = buffers.positions.data();
    Root::Vector3* to = placed.data();
    for (size_t quad = 0; quad < vertices / 6; ++quad) {
        for (size_t k = 0; k < 4; ++k) {
            const Root::Vector3& v = from[quad * 6 + kKeptCorners[k]];
            to[quad * 4 + k] = Root::Vector3(v.X * m.M11 + v.Y * m.M21 + v.Z * m.M31 + m.M41,
                v.X * m.M12 + v.Y * m.M22 + v.Z * m.M32 + m.M42, v.X * m.M13 + v.Y * m.M23 + v.Z * m.M33 + m.M43);
        }
    }
    TextGroup* group = nullptr;
    bool last = true;
    if (run.used > 0 && run.groups[run.used - 1].depthMask == mask) {
        group = &run.groups[run.used - 1];
    } else if (run.used > 1 && run.groups[run.used - 2].depthMask == mask && run.reorder
        && !CoversLastGroup(run, placed.data(), corners)) {
        group = &run.groups[run.used - 2];
        last = false;
    } else {
        if (run.groups.size() <= run.used)
            run.groups.emplace_back();
        group = &run.groups[run.used++];
        group->depthMask = mask;
        group->corners = 0;
        if (run.reorder)
            ClearCoverage(run);
    }
    const size_t had = group->Room(corners);
    std::copy(placed.begin(), placed.end(), group->positions.begin() + std::ptrdiff_t(had));
    Root::Vector2* uvs = group->uvs.data() + had;
    Root::Color* colors = group->colors.data() + had;
    const Root::Vector2* fromUVs = buffers.uvs.data();
    const Root::Color* fromColors = buffers.colors.data();
    for (size_t quad = 0; quad < vertices / 6; ++quad) {
        for (size_t k = 0; k < 4; ++k) {
            uvs[quad * 4 + k] = fromUVs[quad * 6 + kKeptCorners[k]];
            colors[quad * 4 + k] = fromColors[quad * 6 + kKeptCorners[k]];
        }
    }
    if (last && run.reorder)
        MarkLastGroup(run, placed.data(), corners);
    run.corners += corners;
    if (run.corners >= kRunCornersPerHandOver) {
        FlushTextRun();
        HandOverRun();
    }
    return true;
}

void DrawPage(Renderer& renderer, const QEN::StrongPtr<Shader>& shader, const QEN::StrongPtr<Root::Image>& page,
    size_t vertices, bool resized)
{
    if (AppendText(renderer, shader, page, vertices))
        return;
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
    auto* atlas = FastCast<GUI::RFImageAtlas>(atlasFormat.Ptr());
    if (!atlas)
        QEN::ReportNullPointer(&GUI::RFImageAtlas::sType);

    const float lineHeight = ScaledLineHeight(fonts.Font(), TextScaling.Y, lineSpacing);
    const Root::Vector2 step(TextScaling.X * renderer.MatrixWorld.M11, TextScaling.Y * renderer.MatrixWorld.M22);
    const Root::Vector2 origin(PixelStep(area.X, step.X), PixelStep(area.Y, step.Y));
    const Root::Color top = ToBytes(topColor);
    const Root::Color bottom = ToBytes(bottomColor);
    // The pages are held: a page's draw may not drop the atlas under the loop. They are copied into a list kept from
    // draw to draw (a text drawn inside this one makes its own), so that a draw allocates nothing.
    static std::vector<QEN::StrongPtr<Root::Image>> kept;
    std::vector<QEN::StrongPtr<Root::Image>> pages;
    pages.swap(kept);
    pages.assign(atlas->Canvases.begin(), atlas->Canvases.end());
    struct GiveBack {
        std::vector<QEN::StrongPtr<Root::Image>>& pages;
        ~GiveBack()
        {
            pages.clear();
            if (kept.capacity() < pages.capacity())
                kept.swap(pages);
        }
    } giveBack { pages };
    for (const QEN::StrongPtr<Root::Image>& page : pages) {
        PagePass pass(fonts, page.Ptr(), origin, TextScaling, characterSpacing, top, bottom);
        const size_t vertices = pass.Run(text, area.Width, lineHeight);
        if (vertices > 0)
            DrawPage(renderer, shader, page, vertices, resized);
    }
}

} // namespace OpenGL
