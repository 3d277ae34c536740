// The glue shapes a module with plug-in hooks, module properties, static records and class hierarchies needs:
// callback makers of module functions, redeclared and inherited members, look-ups of nodes without a native yet.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tests/tools/bindgen/TestHeaderIndex.h"
#include "tests/tools/bindgen/WideRecords.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bindgen::GlueEmitter;
using Bindgen::GlueExceptions;
using Bindgen::GlueNatives;

const String kShapesData = QENTest::SourceFolder() + "/tests/tools/data/";
const String kShapesGolden = QENTest::SourceFolder() + "/tests/tools/bindgen/golden-glue/ShapesRegistration.gen.cpp";
// Two lines in one literal: the module with its header, then a hook that runs Shapes::RegisterTick
// after the node Shapes.Tick. A test that passes another table loses both.
const char* const kShapesNatives = "Shapes API/Shapes/ShapesModule.h\n"
                                   "after Shapes.Tick Shapes::RegisterTick API/Shapes/ShapesModule.h\n";

// Emit runs the generator on the Shapes module; RecordURIs and LineOf then read the record tables
// out of the generated text. Most tests look at these records and not at the whole file.
class GlueShapes : public ::testing::Test {
protected:
    void TearDown() override { QEN::gAPI.reset(); }

    // Both arguments are the full text of their table, not additions to it. The default is no
    // exceptions and the table with the Tick hook.
    std::map<String, String> Emit(const char* exceptions = "", const char* natives = kShapesNatives)
    {
        QEN::StrongPtr<Root::APINode> module = Bindgen::BuildModuleTree(
            { kShapesData + "BindgenRoot.xml", kShapesData + "BindgenShapes.xml" }, "Shapes");
        EXPECT_TRUE(module);
        std::map<String, String> files;
        if (!module)
            return files;
        GlueEmitter emitter(module, "Shapes.xml", GlueExceptions::Parse(exceptions), GlueNatives::Parse(natives), {},
            BindgenTest::FlatHeaderIndex());
        for (const Bindgen::GlueFile& file : emitter.Emit())
            files[file.name] = file.text;
        errors = emitter.Errors();
        return files;
    }

    std::vector<String> errors;
};

bool Contains(const String& text, const String& part)
{
    return text.find(part) != String::npos;
}

// The URIs of the record lines of a file, in order.
std::vector<String> RecordURIs(const String& text)
{
    std::vector<String> uris;
    // The search goes on one character after the last match, so repeated URIs are kept. A setter
    // node has two records and appears twice in the result.
    for (size_t at = text.find("    { \""); at != String::npos; at = text.find("    { \"", at + 1)) {
        // Seven characters are skipped: four spaces, the brace, a space and the opening quote. The
        // URI then runs to the next quote, so a record of Shapes.Tick gives just that.
        const size_t start = at + 7;
        uris.push_back(text.substr(start, text.find('"', start) - start));
    }
    return uris;
}

// Gives the first record of the URI, or an empty string. For a setter node, which has two, the
// second isn't seen.
String LineOf(const String& text, const String& uri)
{
    const size_t start = text.find("    { \"" + uri + "\", ");
    return start == String::npos ? String() : text.substr(start, text.find('\n', start) - start);
}

// A callback needs a maker that Lua can call, named _Callback_ and the member's name. For a module
// function the name is qualified by the module, for a class member by the class.
TEST_F(GlueShapes, ModuleCallbackMakersAreNamedInTheirNamespace)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& registration = files.at("ShapesRegistration.gen.cpp");
    struct Case {
        const char* uri;
        // Unused places are null and skipped below. Tick takes no arguments, so its type list ends
        // right after the flag as ", false>()", where PluginStart still names its Config pointer.
        const char* parts[3];
    };
    const Case cases[] = {
        { "Shapes.PluginStart",
            { "\"Shapes::_Callback_PluginStart\"", ", false, QEN::StrongPtr<Shapes::Config>>()", nullptr } },
        { "Shapes.LogCallback", { "\"Shapes::_Callback_LogCallback\"", ", false, String>()", nullptr } },
        { "Shapes.Tick", { "\"Shapes::_Callback_Tick\"", "&Shapes::g_function_Shapes_Tick, Name", ", false>()" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.uri);
        const String line = LineOf(registration, item.uri);
        // The member's own stream caller stays; Lua gets the maker.
        EXPECT_TRUE(Contains(line, ", kStream")) << line;
        EXPECT_TRUE(Contains(line, ", kLuaCallback")) << line;
        // Searched in the whole file and not in the record's line, because the maker itself stands
        // outside the record.
        for (const char* part : item.parts) {
            if (part) {
                EXPECT_TRUE(Contains(registration, part)) << part;
            }
        }
    }
    EXPECT_TRUE(Contains(
        registration, "QEN::Glue::LuaCallbackCaller<QEN::Glue::ModuleScope, &Shapes::g_function_Shapes_PluginStart"));
    // An instance member's maker takes the object and is named in its class.
    const String& panel = files.at("Panel.gen.cpp");
    EXPECT_TRUE(Contains(panel, "\"Shapes::Panel::_Callback_Tick\""));
    EXPECT_TRUE(Contains(LineOf(panel, "Shapes.Panel.Tick"), ", kLuaCallback"));
    EXPECT_TRUE(Contains(panel, "&Shapes::g_function_Shapes_Panel_Tick, Name"));
}

// A module has no object to go through, so its properties use the FREE forms of the glue macros.
// The test then checks the complete list of hidden nodes.
TEST_F(GlueShapes, ModulePropertiesAndArraysHaveTheirHiddenNodes)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& registration = files.at("ShapesRegistration.gen.cpp");
    EXPECT_TRUE(Contains(registration, "QEN_GLUE_FREE_GETTER(Getter"));
    EXPECT_TRUE(Contains(registration, "QEN_GLUE_FREE_SETTER(Adaptor"));
    EXPECT_TRUE(Contains(registration, "QEN_GLUE_FREE_ARRAY(Array"));
    EXPECT_TRUE(Contains(registration, ", Shapes, Panels)\n"));
    // Seventeen records: three for InputText, then the same three for Panels and its eleven array
    // operations. Each setter node comes twice in a row.
    const std::vector<String> expected = { "Shapes._Get_InputText", "Shapes._Set_InputText", "Shapes._Set_InputText",
        "Shapes._Get_Panels", "Shapes._Set_Panels", "Shapes._Set_Panels", "Shapes._GetAt_Panels",
        "Shapes._GetBackAt_Panels", "Shapes._Size_Panels", "Shapes._Add_Panels", "Shapes._InsertAt_Panels",
        "Shapes._Insert_Panels", "Shapes._RemoveAt_Panels", "Shapes._Remove_Panels", "Shapes._SetAt_Panels",
        "Shapes._SetBackAt_Panels", "Shapes._Clear_Panels" };
    const std::vector<String> uris = RecordURIs(registration);
    std::vector<String> hidden;
    // Keeps the records directly below the module whose name starts with an underscore. The
    // declared members drop out, and the order and the repeats stay as they are in the file.
    std::copy_if(uris.begin(), uris.end(), std::back_inserter(hidden),
        [](const String& uri) { return uri.rfind("Shapes._", 0) == 0; });
    EXPECT_EQ(hidden, expected);
    EXPECT_TRUE(Contains(LineOf(registration, "Shapes._Clear_Panels"), "kLuaClear"));
    EXPECT_TRUE(Contains(registration, "\"Shapes::_Clear_Panels\""));
    // The setter names the property, also where it is reached through "_Set_".
    EXPECT_TRUE(Contains(registration, "QEN_GLUE_NAME(Name"));
    EXPECT_TRUE(Contains(registration, "\"Shapes::InputText\""));
}

// Each row gives the full list of records of one class file. The comparison covers order and
// repeats too, so an added, lost or moved record fails it.
TEST_F(GlueShapes, ClassesKeepTheirDeclaredAndInheritedMembers)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    struct Case {
        const char* file;
        // Declared members stand before the accessor nodes. Clear, for example, comes ahead of
        // _Get_Text although it belongs to a later member.
        std::vector<String> records;
    };
    const Case cases[] = {
        // A static record has no creator and no copy.
        { "Board.gen.cpp",
            { "Shapes.Board.Text", "Shapes.Board.Clear", "Shapes.Board._Get_Text", "Shapes.Board._Set_Text",
                "Shapes.Board._Set_Text" } },
        // Enum, _Copy and event are kept without a function; a boolean's getter node is its branch.
        { "Base.gen.cpp",
            { "Shapes.Base.Theme", "Shapes.Base._Copy", "Shapes.Base.Font", "Shapes.Base.Visible",
                "Shapes.Base.ConcreteTheme", "Shapes.Base.Create", "Shapes.Base.Clicked", "Shapes.Base._New",
                "Shapes.Base._Clone", "Shapes.Base._Get_Font", "Shapes.Base._Set_Font", "Shapes.Base._Set_Font",
                "Shapes.Base._Branch_Visible", "Shapes.Base._Set_Visible", "Shapes.Base._Set_Visible",
                "Shapes.Base._Get_ConcreteTheme" } },
        // The redeclared Font and the copies of the virtual members have no hidden nodes of their own.
        { "Panel.gen.cpp",
            { "Shapes.Panel.Font", "Shapes.Panel.Caption", "Shapes.Panel.Tick", "Shapes.Panel._New",
                "Shapes.Panel._Clone", "Shapes.Panel.ConcreteTheme", "Shapes.Panel.Create", "Shapes.Panel._Get_Caption",
                "Shapes.Panel._Set_Caption", "Shapes.Panel._Set_Caption" } },
        // A record held by value has a creator and no copy.
        { "Point.gen.cpp",
            { "Shapes.Point.X", "Shapes.Point._New", "Shapes.Point._Get_X", "Shapes.Point._Set_X",
                "Shapes.Point._Set_X" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.file);
        EXPECT_EQ(RecordURIs(files.at(item.file)), item.records);
    }
    const String& base = files.at("Base.gen.cpp");
    for (const char* uri : { "Shapes.Base.Theme", "Shapes.Base._Copy", "Shapes.Base.Clicked" }) {
        SCOPED_TRACE(uri);
        // The pattern covers the last four of the five fields after the URI. The first is left
        // open, so this check says nothing about it.
        EXPECT_TRUE(Contains(LineOf(base, uri), ", nullptr, nullptr, nullptr, nullptr }"));
    }
    // The redeclared property has its own getter and setter.
    const String font = LineOf(files.at("Panel.gen.cpp"), "Shapes.Panel.Font");
    // Panel has no _Get_Font or _Set_Font record, so the accessors of the redeclared property have
    // to sit on the record of Font itself.
    EXPECT_TRUE(Contains(font, ", kLuaGet") && Contains(font, ", kLuaSet")) << font;
    EXPECT_TRUE(Contains(files.at("Point.gen.cpp"), "QEN::Glue::RecordConstructor<Shapes::Point"));
}

// A class without a native yet keeps its declared records and still looks up every hidden node, so a description
// that lacks one stops the start-up; the counts do not depend on what is built.
TEST_F(GlueShapes, NodesWithoutANativeAreStillLookedUp)
{
    const std::map<String, String> bound = BindgenTest::WideFiles(Emit());
    // The exceptions name a whole class, a plain property and an array, so every kind of node that
    // can lack a native is covered in one run.
    const std::map<String, String> excepted = BindgenTest::WideFiles(
        Emit("Shapes.Base no native yet\nShapes.InputText no native yet\nShapes.Panels no native yet\n"));
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Equal lists mean that an exception removes callers but no record. The order is the same too,
    // so positions in the table don't shift once a native is added.
    EXPECT_EQ(RecordURIs(excepted.at("Base.gen.cpp")), RecordURIs(bound.at("Base.gen.cpp")));
    EXPECT_EQ(
        RecordURIs(excepted.at("ShapesRegistration.gen.cpp")), RecordURIs(bound.at("ShapesRegistration.gen.cpp")));
    // All five fields after the URI are null: the node is looked up and nothing is bound to it.
    EXPECT_EQ(LineOf(excepted.at("Base.gen.cpp"), "Shapes.Base._Set_Font"),
        "    { \"Shapes.Base._Set_Font\", nullptr, nullptr, nullptr, nullptr, nullptr },");
    EXPECT_FALSE(Contains(excepted.at("Base.gen.cpp"), "kLua"));
}

TEST_F(GlueShapes, AfterHooksRunAtTheirNode)
{
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String& registration = files.at("ShapesRegistration.gen.cpp");
    // The hook is the last field of its node's record.
    EXPECT_TRUE(Contains(LineOf(registration, "Shapes.Tick"), ", &Shapes::RegisterTick }"));
    EXPECT_TRUE(Contains(registration, "#include \"API/Shapes/ShapesModule.h\"\n"));
    // One hook names a node that isn't declared, the other lacks its header. Both must be reported
    // from the same run, so the malformed line doesn't hide the unknown node.
    Emit("",
        "Shapes API/Shapes/ShapesModule.h\nafter Shapes.Gone Shapes::Hook API/Shapes/ShapesModule.h\nafter Shapes.Tick "
        "x\n");
    const std::vector<String> expected = { "after Shapes.Tick x: expected \"after <URI> <function> <header>\"",
        "Shapes.Gone: the natives table runs Shapes::Hook after a node that is not declared" };
    // Looked up one by one, so the order of the messages doesn't matter.
    for (const String& error : expected)
        EXPECT_NE(std::find(errors.begin(), errors.end(), error), errors.end()) << error;
}

// The module's registration file, pinned: set QEN_UPDATE_GOLDEN=1 to rewrite it after a deliberate change.
TEST_F(GlueShapes, RegistrationMatchesItsGoldenFile)
{
    // Passed through BindgenTest::WideFiles before it is written or compared, so the golden file
    // holds that form and not the emitter's direct output.
    const std::map<String, String> files = BindgenTest::WideFiles(Emit());
    const String& text = files.at("ShapesRegistration.gen.cpp");
    if (getenv("QEN_UPDATE_GOLDEN")) {
        // Written in binary, as it is read below, so that no line ending is converted between an
        // update and the next comparison.
        std::ofstream(kShapesGolden, std::ios::binary) << text;
        return;
    }
    std::ifstream file(kShapesGolden, std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text, golden.str());
}

} // namespace
