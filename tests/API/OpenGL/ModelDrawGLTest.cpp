// Model drawing under the test display: Debian's skinned strip, imported from memory files outside rendering (which
// makes the import's own off-screen context), drawn through its model resource at two animation times; the captures
// differ only where the upper bone moved the strip.
#include "API/GUI/Canvas.h"
#include "API/GUI/Container.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/Window.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "ModelCanvasFixture.h"
#include "OpenGLTestTree.h"
#include "Toolkit/Gtk/GtkSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Root::Color;
using Toolkit::Testing::Settle;

class SkinDraw : public QENTest::ModelCanvasTest { };

// Rows of the strip, top row first, that have a lit pixel in one frame and not at the same place in the other.
std::vector<int> ChangedRows(const QENTest::ModelFrame& a, const QENTest::ModelFrame& b)
{
    std::vector<int> rows;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Lit(x, y) != b.Lit(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

int LitCount(const QENTest::ModelFrame& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            count += frame.Lit(x, y);
    return count;
}

TEST_F(SkinDraw, TheSkinnedStripMovesOnlyWhereItsUpperBoneTurns)
{
    std::ifstream file("/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    QEN::StrongPtr<Root::Model> model = Root::Model::Func__New();
    model->AuxPaths = { "simple_skin.gltf" };
    QEN::StrongPtr<OpenGL::RFModel> format = OpenGL::RFModel::Func__New();
    model->AddFormat(format);
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.WriteRawData(bytes.str().data(), int64_t(bytes.str().size()));
    QEN::LogCapture log;
    ASSERT_EQ(format->Func_Import(memory), Root::FormatSuccess) << log.Text();
    // Outside rendering the import made its own context, on a canvas of no window.
    ASSERT_TRUE(OpenGL::ImportRenderContext());
    EXPECT_EQ(QENTest::ActiveModelRenderer().RendererWindows.size(), 2u);
    ASSERT_EQ(format->Animations.size(), 1u);
    // The strip glows white on the white-cleared canvas's black ground.
    format->Materials.at(0).Emissive = Root::ColorHDR(1, 1, 1, 1);

    auto scene = [&](double time) {
        return [&, time](OpenGL::RenderContext& context) {
            context.Func_Clear(Color(0, 0, 0, 255));
            // Up on the canvas is down in its rows: the flip keeps the strip's front face towards the viewer.
            Root::Matrix4x4 place = Root::Matrix4x4::Multiply(Root::Matrix4x4::CreateScaling({ 40, -40, 40 }),
                Root::Matrix4x4::CreateTranslation({ 100, 100, 1000 }));
            QENTest::ActiveModelRenderer().Set_MatrixWorld(place);
            context.Func_DrawModel(model, 0, time, 1, 1);
        };
    };
    const QENTest::ModelFrame start = Draw(scene(0));
    // A second and a quarter in, the upper bone has turned a quarter round.
    const QENTest::ModelFrame turned = Draw(scene(1.25));
    EXPECT_FALSE(format->Primed);
    for (const QEN::LogRecord& record : log.Entries())
        EXPECT_LT(record.level, Root::Enum_LogLevel::E_Warning) << record.message;
    EXPECT_GT(LitCount(start), 500);
    EXPECT_GT(LitCount(turned), 500);
    const std::vector<int> rows = ChangedRows(start, turned);
    ASSERT_FALSE(rows.empty()) << "the animation moved nothing";
    // The strip stands on row 100 and reaches up to row 20. Only its foot is the lower bone's alone: every row
    // above bends with the upper bone, the foot and everything below it stays.
    for (int y : rows)
        EXPECT_LT(y, 99) << "row " << y << " moved";
    EXPECT_LT(rows.front(), 40) << "the top of the strip did not move";

    // Without an animation the pose is computed once and drawn again as it is.
    const QENTest::ModelFrame rest = Draw(scene(0));
    EXPECT_TRUE(ChangedRows(start, rest).empty());
}

} // namespace
