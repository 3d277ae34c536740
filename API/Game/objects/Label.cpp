// Game::Label: stored form, copies, equality, the measured box and the text drawing.
#include "API/Game/objects/Label.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/ObjectTreeInternal.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/RenderContextText.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/Font.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// SaturatingCast<uint8_t> of each channel at 255, the four side by side without branches: NaN and what lies at or
// below 0 give 0, what reaches 255 gives 255, and the rest is truncated. Four colours a draw take it.
Root::Color ToColor(const Root::ColorHDR& color)
{
    using Lanes = float __attribute__((vector_size(16)));
    using Words = int32_t __attribute__((vector_size(16)));
    const Lanes scaled = Lanes { color.Red, color.Green, color.Blue, color.Alpha } * 255.0f;
    const Lanes top { 255.0f, 255.0f, 255.0f, 255.0f };
    // A lane that is not above 0 (NaN among them) keeps no bits: 0.
    const Words low = Words(scaled) & (scaled > Lanes {});
    const Words below = Lanes(low) < top;
    const Words bytes = __builtin_convertvector(Lanes((low & below) | (Words(top) & ~below)), Words);
    return Root::Color(uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3]));
}

Root::ColorHDR ToColorHDR(const Root::Color& color)
{
    return Root::ColorHDR(color.Red / 255.0f, color.Green / 255.0f, color.Blue / 255.0f, color.Alpha / 255.0f);
}

// The parameters' texture filtering on every page of the font's glyph atlas, as the font's formats found them. A font
// or atlas that cannot be had is reported by its conversion: the label then draws with no filtering.
void FilterGlyphTextures(HologramParameters& parameters, OpenGL::TextFont& fonts)
{
    const OpenGL::RFFreeTypeFont* freeType = fonts.FreeTypeIfAny();
    if (!freeType || !freeType->GlyphImages)
        return;
    const GUI::RFImageAtlas* atlas = fonts.Pages();
    if (!atlas)
        return;
    for (const QEN::StrongPtr<Root::Image>& page : atlas->Canvases)
        if (page)
            parameters.ApplyFilteringOf(*page);
}

// The scene Get_Scene answers, without handles: the label reads its light at once, while nothing runs.
const Scene* OwningScene(const Object& object)
{
    if (!object.ThisHandle())
        return dynamic_cast<const Scene*>(object.OwnerInstance.PtrIfAlive());
    int32_t levels = 0;
    for (const Object* at = &object; at && levels++ < kMaxTreeLevels; at = at->Parent.PtrIfAlive()) {
        if (const Scene* scene = at->AsScene())
            return scene;
    }
    return nullptr;
}

// Font.Get_Font() without its copy of the parameters while the font it found last still has them (an empty family
// reads as "Verdana" and size 0 as 12 there too): every draw of a label asks.
QEN::StrongPtr<Root::Font> FontOf(Root::FontParameters& parameters)
{
    if (const Root::Font* cached = parameters.CachedFont.PtrIfAlive()) {
        const Root::FontParameters& has = cached->Parameters;
        const bool family = parameters.Family.empty() ? has.Family == "Verdana" : has.Family == parameters.Family;
        if (family && has.Size == (parameters.Size == 0 ? 12 : parameters.Size) && has.Outline == parameters.Outline
            && has.Bold == parameters.Bold && has.Italics == parameters.Italics)
            return parameters.CachedFont.lock();
    }
    return parameters.Get_Font();
}

} // namespace

QEN::StrongPtr<Label> Label::Func__New()
{
    return NewObject<Label>();
}

QEN::StrongPtr<QEN::Abstract> Label::AbstractClone() const
{
    QEN::StrongPtr<Label> copy = QEN::NewPtr<Label>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Label::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Label::operator==(const Label& other) const
{
    return Object::operator==(other) && Text == other.Text && Font == other.Font
        && m__Override_Font == other.m__Override_Font && TextColorTop == other.TextColorTop
        && m__Override_TextColorTop == other.m__Override_TextColorTop && TextColorBottom == other.TextColorBottom
        && m__Override_TextColorBottom == other.m__Override_TextColorBottom && ShadowColor == other.ShadowColor
        && m__Override_ShadowColor == other.m__Override_ShadowColor && ShadowDistance == other.ShadowDistance
        && LineSpacing == other.LineSpacing && CharacterSpacing == other.CharacterSpacing
        && WrapWidth == other.WrapWidth && Parameters == other.Parameters && BoundingBox == other.BoundingBox;
}

void Label::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Text", &Text, String("Label"));
    const Root::FontParameters defaultFont;
    serial->SerializeMember("Font", &Font, &defaultFont);
    serial->SerializeOverride("Font", &m__Override_Font);
    const Root::ColorHDR white { 1, 1, 1, 1 }, grey { 0.6f, 0.6f, 0.6f, 1 }, shadow { 0, 0, 0, 0.1f };
    serial->SerializeMember("TextColorTop", &TextColorTop, &white);
    serial->SerializeOverride("TextColorTop", &m__Override_TextColorTop);
    serial->SerializeMember("TextColorBottom", &TextColorBottom, &grey);
    serial->SerializeOverride("TextColorBottom", &m__Override_TextColorBottom);
    serial->SerializeMember("ShadowColor", &ShadowColor, &shadow);
    serial->SerializeOverride("ShadowColor", &m__Override_ShadowColor);
    serial->Serialize("ShadowDistance", &ShadowDistance, 0.1f);
    serial->Serialize("LineSpacing", &LineSpacing, 1.0f);
    serial->Serialize("CharacterSpacing", &CharacterSpacing, 1.0f);
    serial->Serialize("WrapWidth", &WrapWidth, 0.0f);
    const HologramParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    Object::Serialize(serial);
}

Root::Vector2 Label::Get_TextDimensions()
{
    return OpenGL::Func_GetTextDimensions(
        Text, Font.Get_Font(), WrapWidth, Root::Vector2(Scale.X, Scale.Y), LineSpacing, CharacterSpacing);
}

Root::Box& Label::Get_BoundingBox()
{
    if (BoundingBox.Width == 0 && BoundingBox.Height == 0 && BoundingBox.Depth == 0) {
        const Root::Vector2 size = Get_TextDimensions();
        BoundingBox = Root::Box(0, 0, 0, size.X, size.Y, 0);
    }
    return BoundingBox;
}

void Label::Func_DrawProcess(const QEN::StrongPtr<Scene>& scene)
{
    if (scene)
        AddPointRenderEntry(*scene, *this);
    Object::Func_DrawProcess(scene);
}

Root::Color Label::LitColor(const LabelDraw& draw, const Root::ColorHDR& color)
{
    const Root::Color& light = draw.ambient;
    // Full white light gives every channel back (x * 255 / 255): the scene's usual light costs no call.
    if (light.Red == 255 && light.Green == 255 && light.Blue == 255 && light.Alpha == 255)
        return ToColor(color);
    return Root::Color::Modulate(ToColor(color), light);
}

void Label::DrawLabelText(
    const LabelDraw& draw, const Root::Rect& area, const Root::ColorHDR& top, const Root::ColorHDR& bottom)
{
    const Root::Color first = LitColor(draw, top);
    const Root::Color second = LitColor(draw, bottom);
    if (draw.gl)
        draw.gl->Func_DrawTextEx(
            Text, area, ToColorHDR(first), ToColorHDR(second), draw.font, LineSpacing, CharacterSpacing, nullptr);
    else
        draw.context.Func_DrawText(Text, area, first, second, draw.font);
}

void Label::Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context)
{
    if (Text.empty() || !context)
        return;
    // The active one, which nothing a label's draw does replaces: used without a handle.
    OpenGL::Renderer* renderer = OpenGL::ActiveGLRenderer();
    const auto phase = renderer ? renderer->CurrentPhase : OpenGL::Renderer::Enum_RenderPhase::E_Draw;
    const bool casts = (enum_int(Parameters.Drawing) & enum_int(HologramParameters::Enum_DrawingFlags::E_Shadow)) != 0;
    if (phase == OpenGL::Renderer::Enum_RenderPhase::E_ShadowMap && !casts)
        return;
    if (renderer) {
        renderer->Set_MatrixWorld(Get_MatrixWorld());
        // The object's DrawPre on the renderer found above, which is all it does.
        DrawPreWith(*renderer);
    }
    // What both texts of the draw share, found once: the font and its formats, the context's kind and the scene's
    // light.
    const QEN::StrongPtr<Root::Font> font = FontOf(Font);
    OpenGL::TextFont fonts;
    fonts.OpenPages(font);
    FilterGlyphTextures(Parameters, fonts);
    context->Set_TextScaling(Root::Vector2(Scale.X, Scale.Y));
    const Scene* scene = OwningScene(*this);
    // Without a scene the colours are drawn as they are.
    const LabelDraw draw { *context, OpenGL::FastCast<OpenGL::RenderContext>(context.Ptr()), font,
        scene ? ToColor(scene->AmbientLightColor) : Root::Color(255, 255, 255, 255) };
    // The parameters' placement and drawing switches hold for the shadow and the text, which set the same ones: set
    // once around both, they give each text what setting them around each gave it.
    if (renderer)
        Parameters.DrawPreInPlace(*renderer);
    const Root::Rect area(0, 0, WrapWidth, 0);
    if (phase == OpenGL::Renderer::Enum_RenderPhase::E_Draw && ShadowColor.Alpha != 0) {
        const float offset = ShadowDistance * float(font->LineHeight);
        const Root::Rect shadowArea(offset, offset, WrapWidth, 0);
        if (renderer && draw.gl) {
            // The text is drawn from the shadow's layout.
            OpenGL::DrawShadowedText(*draw.gl, Text, shadowArea, LitColor(draw, ShadowColor), area,
                LitColor(draw, TextColorTop), LitColor(draw, TextColorBottom), fonts, LineSpacing, CharacterSpacing);
            Parameters.DrawPostInPlace(*renderer);
            return;
        }
        if (renderer)
            OpenGL::Func_DepthMask(false);
        DrawLabelText(draw, shadowArea, ShadowColor, ShadowColor);
        if (renderer)
            OpenGL::Func_DepthMask(true);
    }
    DrawLabelText(draw, area, TextColorTop, TextColorBottom);
    if (renderer)
        Parameters.DrawPostInPlace(*renderer);
}

} // namespace Game
