// The QRCode module through the real registration and Lua engine, and its images: the GUI::RFImage raster of
// QRCode.GenerateQRCode read back by zbarimg and sampled for the border and the stretched grid.
#include "API/GUI/GUIModule.h"
#include "API/GUI/RFImage.h"
#include "API/QRCode/QRCode.h"
#include "API/QRCode/QRCodeBox.h"
#include "API/QRCode/QRCodeModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "ApiTreeFixture.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, so a wrong path shows up later, as missing
// nodes, and not here.
String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Takes the first format that is a GUI::RFImage and gives an empty pointer if there is none, which
// is why callers assert the result. The image itself must not be null. The shared pointer keeps
// the pixels alive after a temporary image is gone, as in EdgeTextsAndSizes.
std::shared_ptr<Toolkit::gui_image> RasterOf(const QEN::StrongPtr<Root::Image>& image)
{
    for (const auto& format : image->Formats) {
        if (auto* pixels = dynamic_cast<GUI::RFImage*>(format.Ptr()))
            return pixels->RasterImage;
    }
    return {};
}

// What zbarimg reads from the raster written as a PNG file, as raw bytes; empty after a failed read.
String ZbarText(Toolkit::gui_image& image, const String& name)
{
    const QENTest::TempFolder folder;
    const String path = folder.File("qrimage-" + name + ".png");
    {
        // The inner block ends the stream's life before zbarimg opens the path, so no bytes are
        // still waiting in an open stream when the file is read.
        Toolkit::gui_file_stream file(path, true);
        EXPECT_TRUE(image.save_png(file));
    }
    String output;
    // --raw leaves out the symbol type before the text, and -Sbinary asks for the bytes without
    // character conversion. The path stands in single quotes for the shell, so it must not contain
    // one itself.
    FILE* pipe = popen(("zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    // Appending by count keeps zero bytes, and the loop ends when fread returns 0 at the end of
    // the output.
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    EXPECT_EQ(pclose(pipe), 0) << "zbarimg found no symbol in " << name;
    // At most one closing newline is removed, as the tool's own and not part of the text. A case
    // whose text itself ended in a newline could therefore not be compared reliably.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    std::remove(path.c_str());
    return output;
}

// Doubles as a check: a pixel that is neither pure black nor pure white fails the test, so blended
// edges between modules are caught as well. The caller keeps x and y inside the image, since
// nothing here tests them.
bool IsDarkPixel(const Toolkit::gui_image& image, int32_t x, int32_t y)
{
    // Three bytes per pixel and rows without padding: in a 230-pixel-wide image, x 15 and y 1
    // start at byte (230 + 15) * 3 = 735.
    const uint8_t* pixel = image.get_data() + (size_t(y) * size_t(image.get_size().width) + size_t(x)) * 3;
    const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
    EXPECT_TRUE(black || (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255)) << x << "," << y;
    return black;
}

} // namespace

TEST(QRCodeImage, ZbarReadsTheImageBackAtEverySize)
{
    String url = "https://example.org/enrol?user=alice&token=";
    // Grows the 43-character start to exactly 100; the length before each append picks the next
    // letter.
    while (url.size() < 100)
        url += char('a' + url.size() % 26);
    String bytes;
    // A long text for a dense symbol. The largest QR symbol has 177 modules a side, 179 cells with
    // the border, so 1000 pixels leave more than 5 for each cell.
    for (int i = 0; i < 2000; ++i)
        bytes += char('a' + i % 26);
    // Empty text and "abc" both fit a 21-module symbol, 23 cells with its border. 230 divides
    // evenly by that, 100 and 330 do not, and 200 x 100 stretches the cells sideways, so both even
    // and uneven cell widths are read back.
    const struct {
        String text;
        int32_t width;
        int32_t height;
    } cases[] = {
        { "", 230, 230 },
        { "", 100, 100 },
        { "", 200, 100 },
        { "", 330, 330 },
        { "abc", 230, 230 },
        { "abc", 100, 100 },
        { "abc", 200, 100 },
        { "abc", 330, 330 },
        { url, 230, 230 },
        { url, 100, 100 },
        { url, 200, 100 },
        { url, 330, 330 },
        { bytes, 1000, 1000 },
    };
    int number = 0;
    for (const auto& entry : cases) {
        // Only the first 20 characters go into the trace, which keeps the 2000-byte case readable
        // when it fails.
        SCOPED_TRACE(
            entry.text.substr(0, 20) + " at " + std::to_string(entry.width) + "x" + std::to_string(entry.height));
        String error;
        QEN::StrongPtr<Root::Image> image = QRCode::EncodeToImage(entry.text, entry.width, entry.height, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->Width, entry.width);
        EXPECT_EQ(image->Height, entry.height);
        std::shared_ptr<Toolkit::gui_image> raster = RasterOf(image);
        ASSERT_TRUE(raster);
        // IsDarkPixel and the byte comparison in EdgeTextsAndSizes count three bytes per pixel, so
        // they depend on this format.
        EXPECT_EQ(raster->get_format(), Toolkit::GUI_IMAGE_RGB24);
        EXPECT_EQ(raster->get_size().width, entry.width);
        EXPECT_EQ(raster->get_size().height, entry.height);
        // zbarimg answers nothing for a symbol without data; the empty text is checked by its grid below.
        if (!entry.text.empty())
            EXPECT_EQ(ZbarText(*raster, std::to_string(++number)), entry.text);
    }
}

TEST(QRCodeImage, BorderAndCellsFollowTheStretchedGrid)
{
    // "abc" is a version-1 symbol: 21 modules and the border make 23 cells of exactly 10 pixels at 230.
    QEN::StrongPtr<Root::Image> image = QRCode::EncodeToImage("abc", 230, 230);
    ASSERT_TRUE(image);
    auto raster = RasterOf(image);
    ASSERT_TRUE(raster);
    // Walks the full length of all four sides. Cell 0 covers pixels 0 to 9 and cell 22 covers 220
    // to 229, so the first and last pixel of each border strip are sampled, corners included.
    for (int32_t along = 0; along < 230; ++along) {
        for (int32_t edge : { 0, 9, 220, 229 }) {
            EXPECT_FALSE(IsDarkPixel(*raster, edge, along));
            EXPECT_FALSE(IsDarkPixel(*raster, along, edge));
        }
    }
    // Every cell is one colour; the finder pattern's corner module (cell 1, 1) is dark, its inner ring light.
    for (int32_t cell = 1; cell < 22; ++cell) {
        // Pixel row 15 lies in cell row 1, the symbol's top row of modules. Each of its 21 cells
        // is compared with its own first pixel, so a cell edge that is off by one pixel shows
        // wherever two neighbouring modules differ.
        for (int32_t x = cell * 10; x < cell * 10 + 10; ++x)
            EXPECT_EQ(IsDarkPixel(*raster, x, 15), IsDarkPixel(*raster, cell * 10, 15)) << x;
    }
    // These walk down the diagonal of the finder pattern: pixel 10 is module 0 in the dark outer
    // ring, pixel 20 is module 1 in the light ring, and pixel 30 is module 2, where the dark 3 x 3
    // centre begins.
    EXPECT_TRUE(IsDarkPixel(*raster, 10, 10));
    EXPECT_FALSE(IsDarkPixel(*raster, 20, 20));
    EXPECT_TRUE(IsDarkPixel(*raster, 30, 30));

    // At 100 cells are 4 or 5 pixels: pixels 0-4 are cell 0 (border), 5-8 cell 1 (the dark finder corner).
    image = QRCode::EncodeToImage("abc", 100, 100);
    raster = RasterOf(image);
    ASSERT_TRUE(raster);
    // With the cell taken as 23 * x / 100, pixel 4 gives 92 / 100 = 0 and pixel 5 gives 115 / 100
    // = 1. Row 6 is in cell 1 as well (138 / 100), the finder's solid top row, so what is pinned
    // here is the left edge of the symbol.
    for (int32_t x = 0; x <= 4; ++x)
        EXPECT_FALSE(IsDarkPixel(*raster, x, 6)) << x;
    for (int32_t x = 5; x <= 8; ++x)
        EXPECT_TRUE(IsDarkPixel(*raster, x, 6)) << x;
    // At 200 x 100 a module is twice as wide as high: the corner module spans x 8..17 and y 4..8.
    image = QRCode::EncodeToImage("abc", 200, 100);
    raster = RasterOf(image);
    ASSERT_TRUE(raster);
    // Light because of its row: 23 * 3 / 100 = 0 is the top border, whatever the column.
    EXPECT_FALSE(IsDarkPixel(*raster, 8, 3));
    // Column 9 gives 23 * 9 / 200 = 1 and row 5 gives 23 * 5 / 100 = 1, the corner module. Column
    // 17 and row 8 below still give 1, while column 7 gives 161 / 200 = 0 and stays border.
    EXPECT_TRUE(IsDarkPixel(*raster, 9, 5));
    EXPECT_TRUE(IsDarkPixel(*raster, 17, 8));
    EXPECT_FALSE(IsDarkPixel(*raster, 7, 5));
}

// Covers a text with a zero byte inside, a size of zero and a text beyond the capacity. The first
// one is built with an explicit length of 7, because a plain literal would already end at the zero
// before reaching the encoder.
TEST(QRCodeImage, EdgeTextsAndSizes)
{
    // The text ends at its first zero byte: the same symbol as the text before it.
    auto cut = RasterOf(QRCode::EncodeToImage(String("abc\0def", 7), 230, 230));
    auto plain = RasterOf(QRCode::EncodeToImage("abc", 230, 230));
    ASSERT_TRUE(cut && plain);
    // Compares all 158700 bytes, so the two symbols must agree in every pixel and not only decode
    // to the same text.
    EXPECT_EQ(0, std::memcmp(cut->get_data(), plain->get_data(), 230 * 230 * 3));

    // A zero width is no failure: an image still comes back and carries the sizes that were asked
    // for.
    QEN::StrongPtr<Root::Image> empty = QRCode::EncodeToImage("abc", 0, 40);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Width, 0);
    EXPECT_EQ(empty->Height, 40);

    String error;
    // 3000 bytes need 4 bits for the mode, 16 for the length and 24000 for the data, 24020 in all.
    // The limit of 23648 bits leaves room for (23648 - 20) / 8 = 2953 whole bytes.
    EXPECT_FALSE(QRCode::EncodeToImage(String(3000, 'a'), 100, 100, &error));
    EXPECT_EQ(error, "Data length = 24020 bits, Max capacity = 23648 bits");
    // Emptied so that the next comparison cannot pass on the message left by the first call.
    error.clear();
    // A size of 0 x 0 does not skip the encoding: a text that is too long is refused with the same
    // message.
    EXPECT_FALSE(QRCode::EncodeToImage(String(3000, 'a'), 0, 0, &error));
    EXPECT_EQ(error, "Data length = 24020 bits, Max capacity = 23648 bits");
}

// Runs scripts against the registered Root, GUI and QRCode modules. The API tree comes from the
// shared-tree helper, while each test gets an engine of its own, so Lua globals and objects do not
// pass from one test to the next.
class QRCodeLua : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        // The lambda holds the complete build of the tree and the text describes what it contains.
        // A change to the build belongs in that text too, which differs from the one in the box
        // tests because this build also resets the totals.
        QENTest::UseSharedApiTree("Root GUI QRCode; all registered, QRCode's totals", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
            // Runs once Root.xml is in the tree and before the GUI and QRCode texts are added.
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->ReadPluginText(ReadSource("API/GUI/GUI.xml"));
            QEN::gAPI->ReadPluginText(ReadSource("API/QRCode/QRCode.xml"));
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            QEN::Abstract::sType = QEN::gAPI->mAbstract;
            Root::RegisterTypes();
            Root::RegisterMembers();
            GUI::RegisterTypes();
            GUI::RegisterMembers();
            // Placed after the Root and GUI registration, so that totals counted from here on
            // belong to QRCode alone.
            QEN::ResetGlueRegistrationTotals();
            QRCode::RegisterTypes();
            QRCode::RegisterMembers();
        });
        m_root = QEN::gAPI->Find("Root");
        m_module = QEN::gAPI->Find("QRCode");
        m_engine = std::make_unique<QEN::Engine>();
        // The global does not own the engine; m_engine does, and TearDown clears the global before
        // destroying it.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        // The order runs from user to used: the global pointer, the engine, the nodes held by the
        // fixture, the type, and then the shared tree. The system state goes back to editing at
        // the end, because it is static and would carry over into later tests.
        QEN::gEngine = nullptr;
        m_engine.reset();
        m_module = nullptr;
        m_root = nullptr;
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    // The chunk's result as Lua's tostring gives it, or the error text.
    String Eval(const String& chunk)
    {
        // The cast relies on scripter 3 being the Lua one. The state belongs to the engine, so it
        // must not be kept beyond TearDown.
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    QEN::StrongPtr<Root::APINode> m_root;
    QEN::StrongPtr<Root::APINode> m_module;
    std::unique_ptr<QEN::Engine> m_engine;
};

// Counts what registration attached to the module's children and to the members of QRCodeBox.
// Adding or removing a function or property there changes the totals below, and the sorted name
// list printed on a failure shows which one.
TEST_F(QRCodeLua, RegistrationBindsTheFunctionAndTheBoxTable)
{
    const uint32_t registered = uint32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    struct Counts {
        int names = 0, held = 0, native = 0, lua = 0, setters = 0;
    } counts;
    std::vector<String> bound;
    // A node without a native caller, Lua caller or setter is not counted, but it must not carry
    // the registered mark either. For the others each caller is tallied separately, since one node
    // can have several.
    auto count = [&](const QEN::StrongPtr<Root::APINode>& node, const String& path) {
        if (!node->LuaCaller && !node->ScripterCaller && !node->LuaSetter) {
            EXPECT_EQ(uint32_t(node->GeneratedFlags) & registered, 0u) << path;
            return;
        }
        ++counts.names;
        bound.push_back(path);
        // The comparison adds 1 for a marked node and 0 for an unmarked one.
        counts.held += (uint32_t(node->GeneratedFlags) & registered) != 0;
        counts.native += node->ScripterCaller != nullptr;
        counts.lua += node->LuaCaller != nullptr;
        counts.setters += node->LuaSetter != nullptr;
    };
    QEN::StrongPtr<Root::APINode> box;
    // Only direct children are visited here, and empty entries are skipped. The box is remembered
    // on the way so that its own members can be counted afterwards.
    for (const auto& child : m_module->Children) {
        if (!child)
            continue;
        count(child, "QRCode." + child->Name);
        if (child->Name == "QRCodeBox")
            box = child;
    }
    ASSERT_TRUE(box);
    // The C++ class and the node in the tree must be tied together, and the node must offer the
    // functions that create, copy, compare and store a box.
    EXPECT_EQ(Root::NodeOf(QRCode::QRCodeBox::sType), box);
    EXPECT_NE(box->Get_NewFunction(), nullptr);
    EXPECT_NE(box->Get_CopyFunction(), nullptr);
    EXPECT_NE(box->Get_EqualFunction(), nullptr);
    EXPECT_NE(box->Get_SerializeFunction(), nullptr);
    for (const auto& member : box->Children) {
        if (member)
            count(member, "QRCode.QRCodeBox." + member->Name);
    }
    // Sorting makes the list in a failure message independent of the order of the children.
    std::sort(bound.begin(), bound.end());
    String names;
    for (const String& name : bound)
        names += name + " ";
    // The Lua total equals the number of names, so each counted node has a Lua caller. 12 marked
    // nodes out of 18 leave 6 that are bound without the mark, and the hidden setter checked below
    // is one of them.
    EXPECT_EQ(counts.names, 18) << names;
    EXPECT_EQ(counts.held, 12) << names;
    EXPECT_EQ(counts.native, 4) << names;
    EXPECT_EQ(counts.lua, 18) << names;
    EXPECT_EQ(counts.setters, 6) << names;
    // The hidden setter works through its native caller but is neither kept nor marked.
    QEN::StrongPtr<Root::APINode> hidden = QEN::gAPI->Find("QRCode.QRCodeBox._Set_Data");
    ASSERT_TRUE(hidden);
    EXPECT_NE(hidden->ScripterCaller, nullptr);
    EXPECT_EQ(uint32_t(hidden->GeneratedFlags) & registered, 0u);
}

// Drives the box the way a script does. The expected texts fix that fractional sizes are cut,
// 100.9 x 50.2 giving 100 x 50, that the same text set twice keeps the same image object, and that
// a rejected assignment of nil leaves the old image in place.
TEST_F(QRCodeLua, BoxPropertiesFromScripts)
{
    // The result is either the returned value or the error message. Each chunk is a single line,
    // so its errors are reported at test:1.
    const struct {
        const char* chunk;
        const char* result;
    } cases[] = {
        { "local b = QRCode.QRCodeBox._New() return tostring(b.Data == '')", "true" },
        { "local b = QRCode.QRCodeBox._New() b.Size = Root.Vector2(50, 40) b.Data = 'abc' "
          "return b.Data .. ' ' .. b.Image.Width .. 'x' .. b.Image.Height",
            "abc 50x40" },
        { "local b = QRCode.QRCodeBox._New() b.Size = Root.Vector2(100.9, 50.2) b.Data = 'x' "
          "return b.Image.Width .. 'x' .. b.Image.Height",
            "100x50" },
        { "local b = QRCode.QRCodeBox._New() b.Size = Root.Vector2(50, 40) b.Data = 'abc' local i = b.Image "
          "b.Data = 'abc' return tostring(b.Image == i)",
            "true" },
        { "local b = QRCode.QRCodeBox._New() b.BackgroundColor.Red = 7 return b.BackgroundColor.Red", "7" },
        { "local b = QRCode.QRCodeBox._New() b.Size = Root.Vector2(20, 20) b.Data = 'abc' local i = b.Image "
          "local ok, e = pcall(function() b.Image = nil end) return e .. ' / ' .. tostring(b.Image == i)",
            "test:1: Value of type 'Root.Image' expected; found: nil / true" },
        { "local b = QRCode.QRCodeBox._New() local ok = pcall(function() b.Data = string.rep('a', 3000) end) "
          "return tostring(ok)",
            "true" },
        { "local b = QRCode.QRCodeBox._New() b.Data = 'a' b.Data = 'b' b.Font = 1",
            "test:1: Value of type 'Root.FontParameters' expected; found: number" },
        { "local b = QRCode.QRCodeBox._New() local c = b:_Clone() return tostring(c.Data == '')", "true" },
        { "local b = QRCode.QRCodeBox._New() b:_Set_Data('a', 'b')",
            "test:1: Setter function 'QRCode::QRCodeBox::Data' expected 1 argument, but 2 was provided. "
            "(QRCode.QRCodeBox.Data: String)" },
        { "local b = QRCode.QRCodeBox._New() b:_Set_Data('via hidden') return b:_Get_Data()", "via hidden" },
    };
    // All cases share one Lua state; the chunks declare their variables local, so none of them
    // sees the boxes of an earlier one.
    for (const auto& entry : cases)
        EXPECT_EQ(Eval(entry.chunk), entry.result) << entry.chunk;
}

// Follows the rule for encoding: setting Data makes an image when the text is new or no image is
// there, at the size the box has at that moment.
TEST_F(QRCodeLua, BoxDataDecidesTheImage)
{
    QEN::StrongPtr<QRCode::QRCodeBox> box = QRCode::QRCodeBox::Func__New();
    EXPECT_FALSE(box->Image);
    EXPECT_FALSE(box->Picture);
    // The size has to be set before the text, because the image takes its dimensions when the text
    // is encoded.
    box->Size = Root::Vector2(60, 30);
    box->Set_Data("abc");
    ASSERT_TRUE(box->Image);
    EXPECT_EQ(box->Image->Width, 60);
    // A size change alone keeps the image; an emptied image is made again with the same text.
    box->Size = Root::Vector2(90, 90);
    // Same text and an image present, so nothing is encoded and the width stays 60 although the
    // box is now 90 wide.
    box->Set_Data("abc");
    EXPECT_EQ(box->Image->Width, 60);
    // Emptying the image is what makes the next call encode the unchanged text, this time at 90.
    box->Set_Image(nullptr);
    box->Set_Data("abc");
    ASSERT_TRUE(box->Image);
    EXPECT_EQ(box->Image->Width, 90);
    box->Set_Data("");
    EXPECT_FALSE(box->Image);
    // A text too long for a symbol leaves no image; the refusal is logged.
    box->Set_Data(String(3000, 'a'));
    EXPECT_FALSE(box->Image);
    // The refused text is still stored, so Data can hold a text for which there is no image.
    EXPECT_EQ(box->Data, String(3000, 'a'));

    // A clone and an overwritten box share the picture and image objects; equality sees them.
    box->Set_Data("xyz");
    QEN::StrongPtr<QRCode::QRCodeBox> clone = QEN::StaticCast<QRCode::QRCodeBox>(box->AbstractClone());
    EXPECT_EQ(clone->Image, box->Image);
    EXPECT_EQ(clone->Data, "xyz");
    QEN::StrongPtr<QRCode::QRCodeBox> other = QRCode::QRCodeBox::Func__New();
    // The fresh box differs at first, which shows that the equality further down comes from
    // Overwrite.
    EXPECT_FALSE(*other == *box);
    other->Overwrite(box);
    EXPECT_EQ(other->Image, box->Image);
    EXPECT_TRUE(*other == *box);
}

// The function raises an error for a text that is too long, whereas setting the same text as Data
// of a box does not stop the script. The pcall case appends its own words to the caught message to
// show that the script runs on. The last case passes an image as a number, and the error names the
// type it found.
TEST_F(QRCodeLua, ScriptsGetTheImageAndClearErrors)
{
    const struct {
        const char* chunk;
        const char* result;
    } cases[] = {
        { "local i = QRCode.GenerateQRCode('abc', 230, 120) return i.Width .. 'x' .. i.Height", "230x120" },
        // Lua's own integer conversion: a number string is taken, a fractional number gives 0.
        { "local i = QRCode.GenerateQRCode('abc', '64', 2.5) return i.Width .. 'x' .. i.Height", "64x0" },
        { "return QRCode.GenerateQRCode('abc', 10)",
            "test:1: Function 'QRCode::GenerateQRCode' expected 3 argument(s), but 2 was provided. "
            "(QRCode.GenerateQRCode(Text: String, Width: int, Height: int))" },
        { "return QRCode.GenerateQRCode('abc', 10, 10, 10)",
            "test:1: Function 'QRCode::GenerateQRCode' expected 3 argument(s), but 4 was provided. "
            "(QRCode.GenerateQRCode(Text: String, Width: int, Height: int))" },
        { "local ok, e = pcall(QRCode.GenerateQRCode, string.rep('a', 3000), 100, 100) return e .. ' / after'",
            "Data length = 24020 bits, Max capacity = 23648 bits / after" },
        { "local i = QRCode.GenerateQRCode('abc', 1, 1) return QRCode.GenerateQRCode('abc', i, 1)",
            "test:1: Integer value expected; found: Root.Image" },
    };
    // The chunk is printed with a mismatch, since the result alone would not tell which case
    // failed.
    for (const auto& entry : cases)
        EXPECT_EQ(Eval(entry.chunk), entry.result) << entry.chunk;
}
