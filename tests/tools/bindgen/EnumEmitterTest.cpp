// The enum writer: its reading of a description against the tree the player spawns, and the declarations, tables
// and checks it writes.
#include "tools/bindgen/EnumEmitter.h"

#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Bindgen::EnumEmitter;
using Bindgen::EnumKind;
using Bindgen::EnumModule;
using Root::APINode;
using Root::Enum_APINodeType;

String ReadDescription(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool HasPart(const String& text, const String& part)
{
    return text.find(part) != String::npos;
}

// "uri kind holder: a, b" of every enumeration below the node, as the spawned tree holds them.
void TreeEnums(const APINode& node, const String& holder, std::vector<String>& out)
{
    for (const QEN::StrongPtr<APINode>& child : node.Children) {
        // Copies the spawner makes of inherited members are no declarations of their own.
        if (!child || (uint32_t(child->GeneratedFlags) & uint32_t(Root::Enum_APINodeGeneratedFlags::E_spawn)))
            continue;
        if (child->Is(Enum_APINodeType::E_enum) || child->Is(Enum_APINodeType::E_flags)) {
            String line
                = child->GetURI() + (child->Is(Enum_APINodeType::E_flags) ? " flags " : " enum ") + holder + ":";
            for (const QEN::StrongPtr<APINode>& value : child->Children)
                if (value && value->Is(Enum_APINodeType::E_const))
                    line += " " + value->Name;
            out.push_back(line);
        } else if (child->Is(Enum_APINodeType::E_class)) {
            TreeEnums(*child, holder + child->Name, out);
        }
    }
}

// The writer reads the descriptions through the XML tree alone (it runs before the core is built): what it reads
// must be what the player's reader and spawner make of every module's description.
TEST(EnumEmitter, ReadsEveryModuleAsThePlayerDoes)
{
    const String api = QENTest::SourceFolder() + "/API/";
    const char* const modules[] = { "Root", "GUI", "OpenGL", "QRCode", "Console", "Networking", "Audio", "Game",
        "PhysicsBox2D", "PhysicsJolt", "DatabaseMySQL", "TOTP", "OpenAI" };
    std::vector<String> paths;
    for (const char* module : modules)
        paths.push_back(api + module + "/" + module + ".xml");
    size_t total = 0;
    for (const char* name : modules) {
        SCOPED_TRACE(name);
        QEN::StrongPtr<APINode> node = Bindgen::BuildModuleTree(paths, name);
        ASSERT_TRUE(node);
        std::vector<String> expected;
        TreeEnums(*node, {}, expected);
        EnumModule module;
        String problem;
        ASSERT_TRUE(Bindgen::ReadEnumModule(ReadDescription(api + name + "/" + name + ".xml"), module, problem))
            << problem;
        EXPECT_EQ(module.name, name);
        std::vector<String> read;
        for (const Bindgen::EnumRecord& record : module.enums) {
            String line = record.uri + (record.kind == EnumKind::FlagSet ? " flags " : " enum ") + record.holder + ":";
            for (const Bindgen::EnumConstant& constant : record.constants)
                line += " " + constant.name;
            read.push_back(line);
        }
        EXPECT_EQ(read, expected);
        total += read.size();
        QEN::gAPI.reset();
    }
    EXPECT_GT(total, 100u);
}

EnumModule SampleModule(size_t flagCount)
{
    EnumModule module;
    module.name = "Sample";
    Bindgen::EnumRecord shape { "Sample.Shape", "Shape", "How it looks.", {}, EnumKind::Enumeration,
        { { "Round", {} }, { "Square", "Four equal sides." } } };
    Bindgen::EnumRecord many { "Sample.Many", "Many", {}, {}, EnumKind::FlagSet, {} };
    for (size_t i = 0; i < flagCount; ++i)
        many.constants.push_back({ "F" + std::to_string(i), {} });
    Bindgen::EnumRecord mode { "Sample.Widget.Mode", "Mode", {}, "Widget", EnumKind::Enumeration, { { "On", {} } } };
    Bindgen::EnumRecord level { "Sample.Level", "Level", {}, {}, EnumKind::Enumeration,
        { { "Low", {} }, { "High", {} } } };
    Bindgen::EnumRecord units { "Sample.Widget.Units", "Units", {}, "Widget", EnumKind::Enumeration,
        { { "None", {} } } };
    module.enums = { shape, many, mode, level, units };
    return module;
}

TEST(EnumEmitter, WritesDeclarationsTablesAndChecks)
{
    EnumModule module = SampleModule(32);
    module.handWritten["Sample.Level"] = { "QEN::Level", "Base/Level.h" };
    module.handWritten["Sample.Widget.Units"] = { "Sample::Widget::Enum_Units", "Widget.h" };
    EnumEmitter emitter(module, "Sample.xml", Bindgen::HeaderIndex::Parse("Sample API/Sample/parts/Widget.h\n"));
    const std::vector<Bindgen::EnumFile> files = emitter.Emit();
    ASSERT_TRUE(emitter.Errors().empty()) << emitter.Errors().front();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "SampleEnums.gen.h");
    EXPECT_EQ(files[1].name, "SampleEnums.gen.cpp");
    const String& header = files[0].text;
    const String& source = files[1].text;
    struct Case {
        const String* text;
        const char* part;
    };
    const Case cases[] = {
        { &header, "// Generated by qen-bindgen-enums from Sample.xml: do not edit.\n#pragma once\n" },
        { &header,
            "// How it looks.\nenum class Enum_Shape : enum_int {\n    E_Round = 0,\n    // Four equal sides.\n"
            "    E_Square = 1,\n};\n" },
        // The sign bit of a 32-bit set is written so that it stays a constant expression of the width.
        { &header, "    E_F0 = 1 << 0,\n" },
        { &header, "    E_F31 = static_cast<enum_int>(0x80000000u),\n};\n" },
        { &header, "#include \"Base/Level.h\"\n" },
        { &header, "using Enum_Level = QEN::Level;\n" },
        { &header, "extern const QEN::StringArray EnumNames_Level;\n" },
        { &header,
            "struct WidgetEnums {\n    enum class Enum_Mode : enum_int {\n        E_On = 0,\n    };\n\n"
            "    static const QEN::StringArray EnumNames_Mode;\n};\n" },
        { &source, "#include \"Sample/SampleEnums.gen.h\"\n#include \"API/Sample/parts/Widget.h\"\n" },
        { &source, "const QEN::StringArray EnumNames_Shape { \"Round\", \"Square\" };\n" },
        { &source, "const QEN::StringArray EnumNames_Level { \"Low\", \"High\" };\n" },
        { &source, "const QEN::StringArray WidgetEnums::EnumNames_Mode { \"On\" };\n" },
        { &source, "static_assert(static_cast<enum_int>(QEN::Level::E_High) == (1), \"Sample.Level.High is 1\");\n" },
        { &source, "static_assert(std::is_same_v<std::underlying_type_t<Sample::Widget::Enum_Units>, enum_int>, " },
    };
    for (const Case& item : cases)
        EXPECT_TRUE(HasPart(*item.text, item.part)) << item.part << "\n" << *item.text;
    // A class that declares its own enumeration keeps its own table and its type.
    EXPECT_FALSE(HasPart(header, "Enum_Units"));
    EXPECT_FALSE(HasPart(source, "EnumNames_Units"));
    EXPECT_FALSE(HasPart(header, "enum class Enum_Level"));
}

TEST(EnumEmitter, WideFlagSetsTakeSixtyFourBits)
{
    EnumEmitter emitter(SampleModule(33), "Sample.xml");
    const String header = emitter.Emit()[0].text;
    EXPECT_TRUE(emitter.Errors().empty());
    EXPECT_TRUE(HasPart(header, "enum class Enum_Many : enum_int64 {\n"));
    EXPECT_TRUE(HasPart(header, "    E_F31 = enum_int64(1) << 31,\n    E_F32 = enum_int64(1) << 32,\n};\n"));
}

TEST(EnumEmitter, RefusesWhatItCannotWrite)
{
    struct Case {
        const char* name;
        size_t flags;
        const char* natives;
        std::vector<String> expected;
    };
    const Case cases[] = {
        { "too many flags", 65, "", { "Sample.Many: a flag set holds at most 64 flags" } },
        { "nothing to declare", 1, "enum Sample.Gone QEN::Gone Base/Gone.h\n",
            { "Sample.Gone: the natives table declares by hand an enumeration the description does not have" } },
        { "header not in the folder", 1, "enum Sample.Level QEN::Level Level.h\n",
            { "Level.h: the natives table names a header the index does not find: no header Level.h in the Sample "
              "module folder" } },
        { "bad line", 1, "enum Sample.Level QEN::Level\n",
            { "enum Sample.Level QEN::Level: expected \"enum <URI> <C++ type> <header>\"" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EnumModule module = SampleModule(item.flags);
        std::vector<String> errors;
        module.handWritten = Bindgen::ParseHandWrittenEnums(item.natives, errors);
        EnumEmitter emitter(module, "Sample.xml");
        emitter.Emit();
        errors.insert(errors.end(), emitter.Errors().begin(), emitter.Errors().end());
        EXPECT_EQ(errors, item.expected);
    }
}

// The type rows follow the description's classes in order: records and the classes the natives table names
// abstract bind plain, the others with their creator; a class's header is its owner line's or its own file name's.
TEST(EnumEmitter, WritesTypeRowsFromTheClasses)
{
    const String natives = "types SampleModule.h SampleTypes.h\nabstract Sample.Base\nSample.Point Shapes.h plain\n"
                           "after Sample.Widget.Finish Sample::Hook SampleModule.h\n";
    EnumModule module;
    String problem;
    ASSERT_TRUE(Bindgen::ReadEnumModule("<namespace Name=\"Sample\"><class Name=\"Base\"/><class Name=\"Widget\">"
                                        "<class Name=\"Inner\"/></class><class Name=\"Point\" Flags=\"static,struct\"/>"
                                        "</namespace>",
        module, problem));
    std::vector<String> errors;
    module.types = Bindgen::ParseTypeRowTable(natives, errors);
    EXPECT_TRUE(errors.empty());
    const String index
        = "Sample API/Sample/SampleModule.h\nSample API/Sample/SampleTypes.h\nSample API/Sample/a/Base.h\n"
          "Sample API/Sample/b/Widget.h\nSample API/Sample/b/Shapes.h\n";
    EnumEmitter emitter(module, "Sample.xml", Bindgen::HeaderIndex::Parse(index));
    const std::vector<Bindgen::EnumFile> files = emitter.Emit();
    ASSERT_TRUE(emitter.Errors().empty()) << emitter.Errors().front();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2].name, "SampleTypes.gen.cpp");
    const String& text = files[2].text;
    EXPECT_TRUE(HasPart(text,
        "#include \"API/Sample/SampleModule.h\"\n#include \"API/Sample/SampleTypes.h\"\n\n"
        "#include \"API/Sample/a/Base.h\"\n#include \"API/Sample/b/Shapes.h\"\n"
        "#include \"API/Sample/b/Widget.h\"\n"))
        << text;
    EXPECT_TRUE(HasPart(text,
        "const TypeRow kTypeRows[] = {\n    { \"Sample.Base\", &BindPlain<Base> },\n"
        "    { \"Sample.Widget\", &BindCreatable<Widget> },\n"
        "    { \"Sample.Point\", &BindPlain<Point> },\n};\n"))
        << text;
    EXPECT_TRUE(HasPart(text, "const TypeRow* TypeRows(size_t& count)\n"));

    // A class the module binds by hand, or that no native type is bound to, has no row and needs no header; a line
    // may name several classes.
    module.types = Bindgen::ParseTypeRowTable("types SampleModule.h\nabstract Sample.Gone\nabstract\n"
                                              "custom Sample.Widget Sample.None\nunbound Sample.Point Sample.Lost\n"
                                              "unbound\n",
        errors);
    EXPECT_EQ(errors,
        (std::vector<String> {
            "abstract: expected \"abstract <class URI>...\"", "unbound: expected \"unbound <class URI>...\"" }));
    EnumEmitter missing(module, "Sample.xml", Bindgen::HeaderIndex::Parse("Sample API/Sample/SampleModule.h\n"));
    missing.Emit();
    EXPECT_EQ(missing.Errors(),
        (std::vector<String> {
            "Sample.Base: the type rows need its header: no header Base.h in the Sample module folder",
            "Sample.Gone: the natives table binds without a creator a class the module does not have",
            "Sample.None: the natives table binds by hand a class the module does not have",
            "Sample.Lost: the natives table leaves unbound a class the module does not have" }));
    const String unboundText = missing.Emit()[2].text;
    EXPECT_FALSE(HasPart(unboundText, "Sample.Point")) << unboundText;
    EXPECT_FALSE(HasPart(unboundText, "Sample.Widget")) << unboundText;

    // A class is either bound or left unbound, never both.
    module.types = Bindgen::ParseTypeRowTable(
        "types SampleModule.h\ncustom Sample.Base\nunbound Sample.Base Sample.Widget Sample.Point\n", errors);
    EnumEmitter both(module, "Sample.xml", Bindgen::HeaderIndex::Parse("Sample API/Sample/SampleModule.h\n"));
    both.Emit();
    EXPECT_EQ(both.Errors(),
        (std::vector<String> { "Sample.Base: the natives table both binds and leaves unbound a class" }));
}

// Classes the glue binds get a row through BindGlued in the description's order, records and creatable classes
// alike; a glued class the module lacks, or one also bound otherwise or left unbound, is an error.
TEST(EnumEmitter, WritesGluedRowsInTheDescriptionsOrder)
{
    EnumModule module;
    String problem;
    ASSERT_TRUE(Bindgen::ReadEnumModule("<namespace Name=\"Sample\"><class Name=\"Base\"/><class Name=\"Widget\"/>"
                                        "<class Name=\"Point\" Flags=\"struct\"/></namespace>",
        module, problem));
    std::vector<String> errors;
    module.types = Bindgen::ParseTypeRowTable("types SampleModule.h\nglued Sample.Point Sample.Base\nglued\n", errors);
    EXPECT_EQ(errors, (std::vector<String> { "glued: expected \"glued <class URI>...\"" }));
    const String index = "Sample API/Sample/SampleModule.h\nSample API/Sample/Base.h\nSample API/Sample/Widget.h\n"
                         "Sample API/Sample/Point.h\n";
    EnumEmitter emitter(module, "Sample.xml", Bindgen::HeaderIndex::Parse(index));
    const std::vector<Bindgen::EnumFile> files = emitter.Emit();
    ASSERT_TRUE(emitter.Errors().empty()) << emitter.Errors().front();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(HasPart(files[2].text,
        "const TypeRow kTypeRows[] = {\n    { \"Sample.Base\", &BindGlued<Base> },\n"
        "    { \"Sample.Widget\", &BindCreatable<Widget> },\n"
        "    { \"Sample.Point\", &BindGlued<Point> },\n};\n"))
        << files[2].text;

    module.types = Bindgen::ParseTypeRowTable(
        "types SampleModule.h\nglued Sample.Base Sample.Widget Sample.Point Sample.Lost\ncustom Sample.Base\n"
        "abstract Sample.Widget\nunbound Sample.Point\n",
        errors);
    EnumEmitter wrong(module, "Sample.xml", Bindgen::HeaderIndex::Parse(index));
    wrong.Emit();
    EXPECT_EQ(wrong.Errors(),
        (std::vector<String> { "Sample.Lost: the natives table binds through the glue a class the module does not have",
            "Sample.Base: the natives table binds a class both through the glue and otherwise",
            "Sample.Widget: the natives table binds a class both through the glue and otherwise",
            "Sample.Point: the natives table both binds and leaves unbound a class" }));
}

// The memory stream lives in Base, below the generated headers, so Base keeps its flags' one table; it must name what
// the description names.
TEST(EnumEmitter, BaseKeepsTheDescriptionsStreamFlagNames)
{
    EnumModule module;
    String problem;
    ASSERT_TRUE(
        Bindgen::ReadEnumModule(ReadDescription(QENTest::SourceFolder() + "/API/Root/Root.xml"), module, problem))
        << problem;
    QEN::StringArray names;
    for (const Bindgen::EnumRecord& record : module.enums)
        if (record.uri == "Root.StreamMemory.StreamMemoryFlags")
            for (const Bindgen::EnumConstant& constant : record.constants)
                names.push_back(constant.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(Root::EnumNames_StreamMemoryFlags, names);
}

TEST(EnumEmitter, RefusesADocumentThatIsNoDescription)
{
    EnumModule module;
    String problem;
    EXPECT_FALSE(Bindgen::ReadEnumModule("<Root><Plugin Name=\"x\"/></Root>", module, problem));
    EXPECT_EQ(problem, "the document is no <namespace> description");
    EXPECT_FALSE(Bindgen::ReadEnumModule("<namespace Name=\"x\"><enum", module, problem));
    EXPECT_FALSE(problem.empty());
}

} // namespace
