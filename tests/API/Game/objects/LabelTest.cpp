// Game::Label: defaults, the stored form with its override flags, copies, the measured box, the drawing order of
// shadow and text with the scene's ambient colour, and the store-only Lua setters.
#include "GameObjectFixture.h"

#include "API/GUI/RenderContext.h"
#include "API/Game/objects/Label.h"
#include "API/Root/resources/Font.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

namespace {

using namespace GameTest;
using LabelPtr = QEN::StrongPtr<Game::Label>;

// A render context that records the text calls it receives.
class RecordingContext : public GUI::RenderContext {
    QEN_OBJECT(RecordingContext)

public:
    static QEN::StrongPtr<RecordingContext> Make() { return QEN::NewPtr<RecordingContext>(); }
    void Func_DrawText(const String& text, const Root::Rect& area, const Root::Color& color,
        const Root::Color& secondColor, const QEN::StrongPtr<Root::Font>& font) override
    {
        calls.push_back({ text, area, color, secondColor, font });
    }
    struct Call {
        String text;
        Root::Rect area;
        Root::Color top, bottom;
        QEN::StrongPtr<Root::Font> font;
    };
    QEN::Array<Call> calls;
};

class GameLabel : public GameObjectFixture {
protected:
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
};

TEST_F(GameLabel, DefaultsStoredFormAndCopies)
{
    LabelPtr label = Game::Label::Func__New();
    EXPECT_EQ(label->Text, "Label");
    EXPECT_EQ(label->TextColorBottom, Root::ColorHDR(0.6f, 0.6f, 0.6f, 1));
    EXPECT_EQ(label->ShadowColor, Root::ColorHDR(0, 0, 0, 0.1f));
    EXPECT_EQ(label->ShadowDistance, 0.1f);
    // A label keeps an object's physics defaults.
    EXPECT_EQ(label->PhysicsDensity, 1.0f);

    label->Text = "Score";
    label->Font.Size = 24;
    label->m__Override_Font = true;
    label->ShadowColor = Root::ColorHDR(0, 0, 0, 0);
    label->m__Override_ShadowColor = true;
    label->TextColorTop = Root::ColorHDR(1, 0, 0, 1);
    label->WrapWidth = 200;
    QEN::SerialXMLWrite writer;
    label->Serialize(&writer);
    String text;
    writer.Print(text);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (const char* present : { "Text=\"Score\"", "<Font", "WrapWidth=\"200\"", "<ShadowColor" })
        EXPECT_NE(text.find(present), String::npos) << present << "\n" << text;
    // A value whose override flag is off is the style's, not the label's: it is not stored.
    EXPECT_EQ(text.find("TextColorTop"), String::npos) << text;
    label->TextColorTop = Root::ColorHDR(1, 1, 1, 1);
    LabelPtr read = Game::Label::Func__New();
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(*read == *label) << text;
    LabelPtr copy = QEN::StaticCast<Game::Label>(label->AbstractClone());
    EXPECT_TRUE(*copy == *label);
    copy->m__Override_Font = false;
    EXPECT_FALSE(*copy == *label);

    // Default drawing parameters are left out of the stored form; changed ones come back and count in equality.
    EXPECT_EQ(text.find("<Parameters"), String::npos) << text;
    label->Parameters.Filtering = Game::HologramParameters::Enum_FilteringMode::E_Bilinear;
    QEN::SerialXMLWrite second;
    label->Serialize(&second);
    String changed;
    second.Print(changed);
    while (!changed.empty() && changed.back() == '\0')
        changed.pop_back();
    EXPECT_NE(changed.find("<Parameters"), String::npos) << changed;
    LabelPtr again = Game::Label::Func__New();
    QEN::SerialXMLRead secondReader;
    secondReader.Parse(changed);
    again->Serialize(&secondReader);
    EXPECT_EQ(again->Parameters.Filtering, Game::HologramParameters::Enum_FilteringMode::E_Bilinear);
    EXPECT_TRUE(*again == *label) << changed;
    EXPECT_FALSE(*again == *read);
}

TEST_F(GameLabel, DrawsShadowThenTextModulatedByTheSceneAmbient)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene("s", nullptr);
    scene->AmbientLightColor = Root::ColorHDR(1, 0.5f, 1, 1);
    LabelPtr label = Game::Label::Func__New();
    scene->Func__Add_Children(label);
    label->Scale = Root::Vector3(2, 3, 1);
    label->WrapWidth = 100;
    QEN::StrongPtr<RecordingContext> context = RecordingContext::Make();
    label->Func_Draw(context);
    ASSERT_EQ(context->calls.size(), 2u);
    const auto& shadow = context->calls[0];
    const auto& main = context->calls[1];
    const float offset = 0.1f * float(label->Font.Get_Font()->LineHeight);
    EXPECT_EQ(shadow.area, Root::Rect(offset, offset, 100, 0));
    EXPECT_EQ(shadow.top, Root::Color(0, 0, 0, 25));
    EXPECT_EQ(main.area, Root::Rect(0, 0, 100, 0));
    // White modulated by (255, 127, 255): each channel times the other over 255.
    const Root::Color ambient(255, 127, 255, 255);
    EXPECT_EQ(main.top, Root::Color::Modulate(Root::Color(255, 255, 255, 255), ambient));
    EXPECT_EQ(main.bottom, Root::Color::Modulate(Root::Color(153, 153, 153, 255), ambient));
    EXPECT_EQ(main.text, "Label");
    EXPECT_EQ(context->Get_TextScaling(), Root::Vector2(2, 3));

    // A shadow alpha of 0 draws no shadow, also with a distance; empty text draws nothing.
    context->calls.clear();
    label->ShadowColor.Alpha = 0;
    label->Func_Draw(context);
    EXPECT_EQ(context->calls.size(), 1u);
    context->calls.clear();
    label->Text.clear();
    label->Func_Draw(context);
    EXPECT_TRUE(context->calls.empty());
}

TEST_F(GameLabel, BoxIsKeptOnceSetAndSettersOnlyStore)
{
    LabelPtr label = Game::Label::Func__New();
    lua_State* state = State();
    lua_pushglobaltable(state);
    lua_pushliteral(state, "label");
    QEN::LuaPushObject(state, QEN::StrongPtr<Game::Object>(label));
    lua_rawset(state, -3);
    lua_pop(state, 1);
    EXPECT_EQ(
        Eval("label.BoundingBox = Root.Box(1, 2, 0, 30, 10, 0) label.Text = 'A much longer text' "
             "label.WrapWidth = -5 return label.BoundingBox.Width .. ' ' .. label.WrapWidth .. ' ' .. label.Text"),
        "30.0 -5.0 A much longer text");
    EXPECT_EQ(Eval("local c = Root.ColorHDR(1, 0, 0, 1) label.TextColorTop = c c.Green = 1 "
                   "return label.TextColorTop.Green"),
        "0.0");
    EXPECT_EQ(Eval("label.Text = '' return '[' .. label.Text .. ']' .. label.BoundingBox.Height"), "[]10.0");
    EXPECT_EQ(Eval("local ok, e = pcall(function() label.Font = 5 end) return tostring(ok)"), "false");
    // A box set back to zero size is measured again at the next read (with the OpenGL fonts, in the pixel tests).
    label->Set_BoundingBox(Root::Box());
    EXPECT_EQ(label->Get_BoundingBox().Width, 0.0f);
}

} // namespace
