// The image and font formats from Lua: the members every format shares, pixels, manipulations, the image list's
// array and the import parameters, and the misuse of each.
#include "ImageTestSupport.h"
#include "LuaEval.h"

#include "Base/LogCapture.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"

#include <lauxlib.h>
#include <lua.h>

using namespace ImageTests;

// Puts a script engine on top of the trees the image fixture prepares, with a new engine for each
// test.
class ImageLua : public ImageFixture {
protected:
    void SetUp() override
    {
        // The base comes first: registering the root below needs the API tree to exist.
        ImageFixture::SetUp();
        m_engine = std::make_unique<QEN::Engine>();
        // The global is a plain pointer to the engine owned here, and is set before the types are
        // registered.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // Taken down in the reverse order: the global is cleared before its engine goes, and the
        // engine goes before the tree it was registered with.
        QEN::gEngine = nullptr;
        m_engine.reset();
        ImageFixture::TearDown();
    }

    String Eval(const String& chunk)
    {
        // The cast is unchecked, so number 3 has to be the Lua scripter.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    // The owner of the engine; it must outlive each use through the global.
    std::unique_ptr<QEN::Engine> m_engine;
};

// Each row is a separate chunk with its own image, so a row that sets Manipulations to 3 or paints
// a pixel leaves nothing for the next.
TEST_F(ImageLua, FormatsPixelsAndManipulationsFromScripts)
{
    // An image with its format filled from nothing: 8 x 8 opaque white.
    const String image = "local image = Root.Image() local img = image.RFImage ";
    struct Case {
        const char* chunk;
        // The returned value as text or, for a chunk that fails, its error message.
        const char* result;
    };
    // Some results need working out. The pixel at (-1, 0) is refused and reads as opaque white, so
    // its channels add up to 4 * 255 = 1020. Red over the white placeholder leaves (255, 0, 0),
    // and the 1 after it counts the single derived image. A request that changes nothing returns
    // the image itself, hence true.
    const Case cases[] = {
        { "return img.FileFilters", "Image/Vector Files (*.png;*.svg;*.bmp)|*.png;*.svg;*.bmp|" },
        { "return img.FileFilters", "Image/Vector Files (*.png;*.svg;*.bmp)|*.png;*.svg;*.bmp|" },
        { "return GUI.RFFont._New().FileFilters .. GUI.RFImageList._New().FileFilters .. '|'", "|" },
        { "return select('#', img:Initialize())", "0" },
        { "return img:CanExport(Root.APINode.FindURI('Root.RFTemporaryFiles'))", "1" },
        { "return img:CanExport(Root.APINode.FindURI('Root.RFNull'))", "0" },
        { "return img:GetPriority(Root.APINode.FindURI('Root.RFNull'), 2)", "1001" },
        { "return img:Import(Root.RFNull())", "1" },
        { "return image.Width .. 'x' .. image.Height", "8x8" },
        { "local c = img:GetPixel(-1, 0) return c.Red + c.Green + c.Blue + c.Alpha", "1020" },
        { "img:SetPixel(1, 2, Root.Color(10, 20, 30, 40)) local c = img:GetPixel(1, 2) "
          "return c.Red .. ',' .. c.Green .. ',' .. c.Blue .. ',' .. c.Alpha",
            "10,20,30,40" },
        // A returned colour is Lua's own copy.
        { "local c = img:GetPixel(0, 0) c.Red = 0 return img:GetPixel(0, 0).Red", "255" },
        { "return img.Manipulations", "16" },
        { "img.Manipulations = 3 return img.Manipulations", "3" },
        { "local p = Root.ImageParameters._New() p.TintColor = Root.Color(255, 0, 0, 255) "
          "local red = img:ManipulateImage(p) local c = red.RFImage:GetPixel(4, 4) "
          "return c.Red .. ',' .. c.Green .. ',' .. #img.SubResources",
            "255,0,1" },
        { "return img:ManipulateImage(Root.ImageParameters._New()) == image", "true" },
        { "return img:CanImport(Root.APINode.FindURI('Root.RFMemoryFiles'))", "1" },
        { "return img:_Clone() ~= img", "true" },
        { "img:GetPixel(3)",
            "test:1: Function 'GUI::RFImage::GetPixel' expected 2 argument(s), but 1 was provided. "
            "(GUI.RFImage.GetPixel(X: int, Y: int))" },
        { "img:SetPixel(1, 2)",
            "test:1: Function 'GUI::RFImage::SetPixel' expected 3 argument(s), but 2 was provided. "
            "(GUI.RFImage.SetPixel(X: int, Y: int, Color: Root.Color))" },
        { "img:ManipulateImage()",
            "test:1: Function 'GUI::RFImage::ManipulateImage' expected 1 argument(s), but 0 was provided. "
            "(GUI.RFImage.ManipulateImage(Parameters: Root.ImageParameters))" },
        { "local meta = GUI.ResourceImageParametersMetadata._New() meta.Parameters.Scale = Root.Vector2(2, 3) "
          "return meta.Parameters.Scale.Y",
            "3.0" },
        { "local list = GUI.RFImageList._New() list:_Add_Images(image) list:_Add_Images(Root.Image()) "
          "local n = list:_Size_Images() list.Images = {} return n .. ' ' .. list:_Size_Images()",
            "2 0" },
        { "local font = Root.Font() font.Parameters.Family = 'Verdana' font.Parameters.Bold = true "
          "local f = font.RFFont return f:Import(Root.RFNull()) .. ' ' .. "
          "tostring(font.LineHeight > 0)",
            "1 true" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        // Values and errors are compared in the same way, as whole strings, so a changed wording
        // or signature fails too.
        EXPECT_EQ(Eval(image + item.chunk), item.result);
    }
}
