// Game::Label: a scene object that draws a line or block of text with a two-colour fill and an optional drop shadow.
#pragma once

#include "API/Game/objects/Object.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector2.h"

namespace OpenGL {
class RenderContext;
} // namespace OpenGL

namespace Game {

class Label : public Object {
    QEN_OBJECT(Label)

public:
    static QEN::StrongPtr<Label> Func__New();
    ~Label() override = default;
    Label& operator=(const Label& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // A box of zero size is replaced by the measured text before it is returned.
    Root::Box& Get_BoundingBox() override;
    // One entry at the projected depth of the label's position, then the children.
    void Func_DrawProcess(const QEN::StrongPtr<Scene>& scene) override;
    // The shadow first, without depth writes, then the text.
    void Func_Draw(const QEN::StrongPtr<GUI::RenderContext>& context) override;

    // The size of the text at the label's own scale.
    Root::Vector2 Get_TextDimensions();

    bool operator==(const Label& other) const;

    String Text = "Label";
    Root::FontParameters Font;
    bool m__Override_Font = false;
    Root::ColorHDR TextColorTop { 1, 1, 1, 1 };
    bool m__Override_TextColorTop = false;
    Root::ColorHDR TextColorBottom { 0.6f, 0.6f, 0.6f, 1 };
    bool m__Override_TextColorBottom = false;
    // Alpha 0 switches the shadow off.
    Root::ColorHDR ShadowColor { 0, 0, 0, 0.1f };
    bool m__Override_ShadowColor = false;
    // In units of the font's line height.
    float ShadowDistance = 0.1f;
    float LineSpacing = 1.0f;
    float CharacterSpacing = 1.0f;
    float WrapWidth = 0.0f;
    // Material, filtering and drawing flags of the text.
    HologramParameters Parameters;

protected:
    Label() = default;
    Label(const Label& other) = default;

private:
    // What the shadow's and the text's draws share.
    struct LabelDraw {
        GUI::RenderContext& context;
        OpenGL::RenderContext* gl;
        const QEN::StrongPtr<Root::Font>& font;
        Root::Color ambient;
    };
    // The colour as the scene's light shows it.
    static Root::Color LitColor(const LabelDraw& draw, const Root::ColorHDR& color);
    void DrawLabelText(
        const LabelDraw& draw, const Root::Rect& area, const Root::ColorHDR& top, const Root::ColorHDR& bottom);
};

} // namespace Game
