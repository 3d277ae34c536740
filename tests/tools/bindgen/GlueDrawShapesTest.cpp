// The glue shapes of a renderer module: redeclared interface members without accessor nodes, copy markers and
// events with null slots, a step between two records, a read-only property, and a tick caller stored after the
// class's accessor nodes.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tests/tools/bindgen/TestHeaderIndex.h"
#include "tests/tools/bindgen/WideRecords.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Bindgen::GlueEmitter;
using Bindgen::GlueExceptions;
using Bindgen::GlueNatives;

const String kDrawData = QENTest::SourceFolder() + "/tests/tools/data/";
// The first line gives the module and its header. The "after" line hangs a native step on the
// Finish record, and the "late" line moves the storing of Tick's Lua caller behind the last
// record.
const char* const kDrawNatives = "Draw API/Draw/DrawModule.h\n"
                                 "after Draw.Shape.Finish Draw::RegisterShapeURI API/Draw/DrawModule.h\n"
                                 "late Draw.Painter.Tick\n";

class GlueDrawShapes : public ::testing::Test {
protected:
    // Emit builds a module tree for each test, so the global API is dropped here and the next test
    // does not start with the state of this one.
    void TearDown() override { QEN::gAPI.reset(); }

    // Runs the whole path from the two descriptions to the glue, and returns the text of each file
    // by its name. The emitter's errors go to the fixture's field, which holds the result of the
    // latest call, so tests check it right after calling.
    std::map<String, String> Emit(const char* natives = kDrawNatives)
    {
        QEN::StrongPtr<Root::APINode> module
            = Bindgen::BuildModuleTree({ kDrawData + "BindgenRoot.xml", kDrawData + "BindgenDraw.xml" }, "Draw");
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns a map,
        // hence the expectation followed by an early return.
        EXPECT_TRUE(module);
        std::map<String, String> files;
        if (!module)
            return files;
        GlueEmitter emitter(module, "Draw.xml", GlueExceptions::Parse(""), GlueNatives::Parse(natives), {},
            BindgenTest::FlatHeaderIndex());
        for (const Bindgen::GlueFile& file : emitter.Emit())
            files[file.name] = file.text;
        errors = emitter.Errors();
        return files;
    }

    std::vector<String> errors;
};

// The record lines of a file, in order.
std::vector<String> DrawRecords(const String& text)
{
    std::vector<String> lines;
    // A record starts with four blanks, a brace and a blank. Skipping those six characters leaves
    // a line that begins with the quote of its URI, which DrawURI and DrawSlots depend on.
    for (size_t at = text.find("    { \""); at != String::npos; at = text.find("    { \"", at + 1))
        lines.push_back(text.substr(at + 6, text.find('\n', at) - at - 6));
    return lines;
}

// Takes the text between the first two quotes. In a line that starts with "Draw.Data._Copy" the
// closing quote is at index 16, so 15 characters from index 1 are returned.
String DrawURI(const String& line)
{
    return line.substr(1, line.find('"', 1) - 1);
}

// The slots of a record line: handle, stream caller, Lua caller, Lua setter, as "-" for null and "x" for set.
String DrawSlots(const String& line)
{
    String slots;
    // Starts behind the quote, comma and blank that end the URI, then steps from one comma and
    // blank to the next. A slot must therefore not contain that pair itself, or the later marks
    // would shift. A handle followed by three nullptr gives "x---".
    size_t at = line.find("\", ") + 3;
    for (int field = 0; field < 4; ++field) {
        const size_t end = line.find(", ", at);
        slots += line.compare(at, 7, "nullptr") == 0 ? '-' : 'x';
        at = end + 2;
    }
    return slots;
}

TEST_F(GlueDrawShapes, RedeclaredInterfaceMembersHaveNoAccessorNodes)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::vector<String> uris;
    for (const String& line : DrawRecords(files.at("GLContext.gen.cpp")))
        uris.push_back(DrawURI(line));
    // Scale has its own record, but no _Get_Scale or _Set_Scale follows it. Comparing the full
    // list also catches an extra record or a changed order.
    const std::vector<String> expected = { "Draw.GLContext.DrawMesh", "Draw.GLContext.Scale", "Draw.GLContext.Clear",
        "Draw.GLContext._New", "Draw.GLContext._Clone" };
    EXPECT_EQ(uris, expected);
    // The interface class itself keeps its accessor nodes.
    EXPECT_NE(files.at("Context.gen.cpp").find("\"Draw.Context._Set_Scale\""), String::npos);
}

TEST_F(GlueDrawShapes, CopyMarkersAndEventsAreKeptWithNullSlots)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::map<String, String> slots;
    for (const String& line : DrawRecords(files.at("Data.gen.cpp")))
        slots[DrawURI(line)] = DrawSlots(line);
    // Looking up a URI without a record gives an empty string, not four marks, so a missing record
    // fails here as well. Only the handle is set in these three.
    EXPECT_EQ(slots["Draw.Data._Copy"], "x---");
    EXPECT_EQ(slots["Draw.Data.Vertex"], "x---");
    EXPECT_EQ(slots["Draw.Data.Fragment"], "x---");
}

TEST_F(GlueDrawShapes, AStepRunsBetweenTwoRecords)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::vector<String> lines = DrawRecords(files.at("Shape.gen.cpp"));
    // Stops the test before the two fixed indexes below could reach past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(DrawURI(lines[0]), "Draw.Shape.Finish");
    // The step is named inside the record of Finish itself, which places it after that record and
    // before the one of FindURI.
    EXPECT_NE(lines[0].find("&Draw::RegisterShapeURI"), String::npos) << lines[0];
    EXPECT_EQ(DrawURI(lines[1]), "Draw.Shape.FindURI");
}

TEST_F(GlueDrawShapes, TheTickCallerIsStoredAfterTheAccessorNodes)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& text = files.at("Painter.gen.cpp");
    const std::vector<String> lines = DrawRecords(text);
    ASSERT_FALSE(lines.empty()) << text;
    std::vector<String> uris;
    // The map keeps one entry per URI, so of the two _Set_Width records the later one wins. The
    // list of URIs keeps both, and the slots are looked up only for Tick and Info, which occur
    // once.
    std::map<String, String> slots;
    for (const String& line : lines) {
        uris.push_back(DrawURI(line));
        slots[DrawURI(line)] = DrawSlots(line);
    }
    // Members come first, then _New and _Clone, then the accessors in the order of their
    // properties. Each setter appears twice, Dirty has a _Branch_ node where the others have
    // _Get_, and Info has no setter. Points adds the nodes for access by element.
    const std::vector<String> expected = { "Draw.Painter.Width", "Draw.Painter.Dirty", "Draw.Painter.Info",
        "Draw.Painter.Points", "Draw.Painter.Tick", "Draw.Painter._New", "Draw.Painter._Clone",
        "Draw.Painter._Get_Width", "Draw.Painter._Set_Width", "Draw.Painter._Set_Width", "Draw.Painter._Branch_Dirty",
        "Draw.Painter._Set_Dirty", "Draw.Painter._Set_Dirty", "Draw.Painter._Get_Info", "Draw.Painter._Get_Points",
        "Draw.Painter._Set_Points", "Draw.Painter._Set_Points", "Draw.Painter._GetAt_Points",
        "Draw.Painter._GetBackAt_Points", "Draw.Painter._Size_Points", "Draw.Painter._Add_Points",
        "Draw.Painter._InsertAt_Points", "Draw.Painter._Insert_Points", "Draw.Painter._RemoveAt_Points",
        "Draw.Painter._Remove_Points", "Draw.Painter._SetAt_Points", "Draw.Painter._SetBackAt_Points",
        "Draw.Painter._Clear_Points" };
    EXPECT_EQ(uris, expected);
    // The tick keeps its native caller in its own record; its Lua caller comes with the step after the last one.
    EXPECT_EQ(slots["Draw.Painter.Tick"], "xx--");
    EXPECT_EQ(slots["Draw.Painter.Info"], "x-x-") << "a read-only property has no setter";
    EXPECT_NE(lines.back().find("StoreLate"), String::npos) << lines.back();
    // The search for the assignment starts at the function's name, so a match earlier in the file
    // does not count.
    const size_t step = text.find("void StoreLate");
    ASSERT_NE(step, String::npos);
    EXPECT_NE(text.find("Draw::g_function_Draw_Painter_Tick)->LuaCaller = kLuaCallback", step), String::npos)
        << text.substr(step, 200);
}

TEST_F(GlueDrawShapes, WithoutTheLateLineTheTickKeepsItsLuaCaller)
{
    // The same natives without the "late" line. Tick then goes from "xx--" to "xxx-": its Lua
    // caller is back in its own record and no StoreLate is written.
    const std::map<String, String> files
        = BindgenTest::WideFiles(Emit("Draw API/Draw/DrawModule.h\n"
                                      "after Draw.Shape.Finish Draw::RegisterShapeURI API/Draw/DrawModule.h\n"));
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& text = files.at("Painter.gen.cpp");
    EXPECT_EQ(text.find("StoreLate"), String::npos);
    for (const String& line : DrawRecords(text)) {
        if (DrawURI(line) == "Draw.Painter.Tick") {
            EXPECT_EQ(DrawSlots(line), "xxx-");
        }
    }
}

TEST_F(GlueDrawShapes, ALateLineForAnUnknownNodeIsAnError)
{
    // The returned files do not matter here, only the errors the call leaves in the fixture.
    Emit("Draw API/Draw/DrawModule.h\nafter Draw.Shape.Finish Draw::RegisterShapeURI API/Draw/DrawModule.h\n"
         "late Draw.Painter.Nothing\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Draw.Painter.Nothing"), String::npos) << errors[0];
    // A "late" without a URI is already refused while parsing, whereas an unknown node shows only
    // once the natives meet the module's tree.
    EXPECT_EQ(GlueNatives::Parse("late\n").errors.size(), 1u);
}

} // namespace
