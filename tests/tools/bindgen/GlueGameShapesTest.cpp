// The glue shapes of the Game module on the GlueGame test description: owner-linked arrays (by the description's
// parent flag and by the natives table), arrays stored through their property, class-level arrays, callback forms,
// record constructors that find a resource by URI, and the natives-table lines the generator refuses.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"
#include "tests/tools/bindgen/TestHeaderIndex.h"
#include "tools/bindgen/BindgenCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bindgen::GlueEmitter;
using Bindgen::GlueExceptions;
using Bindgen::GlueNatives;

// Both folders end in a slash because file names are appended to them directly. They are built
// while statics are initialised, before a test runs.
const String kGlueGameFolder = QENTest::SourceFolder() + "/tests/API/Game/glue/";
const String kGlueGameGolden = QENTest::SourceFolder() + "/tests/tools/bindgen/golden-glue/";

// Reading in binary keeps line endings as they are on disk, so the golden comparison is byte for
// byte. A file that can't be opened gives an empty string and no error, so a missing golden file
// shows up as a text mismatch.
String ReadText(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test calls Emit, which builds the GlueGame tree, runs the generator over it and returns the
// file texts by name. The generator's messages go to the errors field, so a test looks there after
// the call and before it trusts the texts.
class GlueGameShapes : public ::testing::Test {
protected:
    // The API tree hangs on a global pointer, so it is dropped after each test. A test that emits
    // more than once also resets it between the calls.
    void TearDown() override { QEN::gAPI.reset(); }

    // The extra lines are appended to the text of GlueGameNatives.txt before it is parsed, so they
    // add to the table and don't replace it. Each line brings its own line break.
    std::map<String, String> Emit(const String& extraNatives = {})
    {
        QEN::StrongPtr<Root::APINode> module = Bindgen::BuildModuleTree(
            { QENTest::SourceFolder() + "/API/Root/Root.xml", kGlueGameFolder + "GlueGame.xml" }, "GlueGame");
        EXPECT_TRUE(module);
        std::map<String, String> files;
        // EXPECT_TRUE only records the failure and goes on, so this return keeps a null module
        // from reaching the generator.
        if (!module)
            return files;
        GlueEmitter emitter(module, "GlueGame.xml", GlueExceptions::Parse(""),
            GlueNatives::Parse(ReadText(kGlueGameFolder + "GlueGameNatives.txt") + extraNatives), {},
            BindgenTest::FlatHeaderIndex());
        for (const Bindgen::GlueFile& file : emitter.Emit())
            files[file.name] = file.text;
        // Read after Emit has run, so that what the generator found while emitting is included.
        // The assignment replaces the messages of an earlier call.
        errors = emitter.Errors();
        return files;
    }

    // The messages of the latest Emit only. A test that emits twice and checks afterwards sees the
    // second run's.
    std::vector<String> errors;
};

// Plain substring search, case and spaces included. An empty part is found in every text, so a
// case must give a real one.
bool HasText(const String& text, const String& part)
{
    return text.find(part) != String::npos;
}

TEST_F(GlueGameShapes, FilesMatchTheirGoldenFiles)
{
    const std::map<String, String> files = Emit();
    // The streamed message is evaluated only when the assertion fails, so front() isn't called on
    // an empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (const char* name : { "Board.gen.cpp", "Spot.gen.cpp", "GlueGameRegistration.gen.cpp" }) {
        SCOPED_TRACE(name);
        const String& text = files.at(name);
        // rfind with position 0 tests for a prefix. Board.gen.cpp is compared with
        // GlueGameBoard.gen.cpp, while GlueGameRegistration.gen.cpp already starts with the
        // module's name and keeps it.
        const String golden = kGlueGameGolden + (String(name).rfind("GlueGame", 0) == 0 ? "" : "GlueGame") + name;
        // The variable's presence counts, not its value. The temporary stream is closed at the end
        // of its statement, so the comparison below already reads the new file.
        if (getenv("QEN_UPDATE_GOLDEN"))
            std::ofstream(golden, std::ios::binary) << text;
        EXPECT_EQ(text, ReadText(golden));
    }
}

TEST_F(GlueGameShapes, EachArrayGetsItsShape)
{
    const std::map<String, String> files = Emit();
    ASSERT_TRUE(errors.empty()) << errors.front();
    // A reference into the local map, valid as long as the map lives. A missing file makes at()
    // throw, which fails the test.
    const String& board = files.at("Board.gen.cpp");
    struct Case {
        const char* part;
        bool present;
    };
    // The numbers belong to the expected text: Items is 1, Images 2, Spots 3, Shared 4 and Watched
    // 5. That Link3 to Link5 are absent therefore says that the last three have no owner link.
    const Case cases[] = {
        // The element class's parent-flagged back link, from the description.
        { "QEN_GLUE_LINK(Link1, Parent)", true },
        { "QEN_GLUE_OWNER_SETTER(Setter1, Items, Link1)", true },
        { "QEN::Glue::ArrayOperation::Add, QEN::StrongPtr<GlueGame::Item>, NativeAdd1, Link1>()", true },
        // The resource's own link, from the natives table.
        { "QEN_GLUE_LINK(Link2, ParentInstance)", true },
        { "QEN_GLUE_OWNER_SETTER(Setter2, Images, Link2)", true },
        // The native setter of an owner array links and refuses null elements as the Lua one does.
        { "QEN_GLUE_OWNER_SETTER(Adaptor", true },
        { "QEN_GLUE_THROUGH_ARRAY(Array3, Spots)", true },
        { "QEN_GLUE_STATIC_ARRAY(Array4, Shared)", true },
        { "QEN_GLUE_ARRAY(Array5, Watched)", true },
        { "QEN_GLUE_LINK(Link3", false },
        { "QEN_GLUE_LINK(Link4", false },
        { "QEN_GLUE_LINK(Link5", false },
        { "QEN_GLUE_ARRAY(Array6, Switches)", true },
        { "QEN_GLUE_ARRAY(Array7, Bytes)", true },
        { "QEN::Glue::LuaCallbackCaller<GlueGame::Board, &GlueGame::g_function_GlueGame_Board_Tick", true },
        { "\"GlueGame::Board::_Callback_Tick\"", true },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(HasText(board, entry.part), entry.present) << entry.part;

    const String& spot = files.at("Spot.gen.cpp");
    EXPECT_TRUE(HasText(spot, "QEN::Glue::RecordConstructor<GlueGame::Spot, Adaptor")) << spot;
    EXPECT_TRUE(HasText(spot, ", QEN::Glue::ByURI<QEN::WeakPtr<Root::Image>>, int32_t, float, String>()")) << spot;
    // The Lua constructor reads handles as handles; two of its four arguments are required.
    EXPECT_TRUE(HasText(spot, "Name8, false, 2, QEN::WeakPtr<Root::Image>, int32_t, float, String>()")) << spot;

    // Module-level callbacks have no class, so QEN::Glue::ModuleScope takes the template place
    // that GlueGame::Board has for Tick above.
    const String& registration = files.at("GlueGameRegistration.gen.cpp");
    EXPECT_TRUE(HasText(registration, "\"GlueGame::_Callback_PluginStart\"")) << registration;
    EXPECT_TRUE(HasText(registration,
        "QEN::Glue::LuaCallbackCaller<QEN::Glue::ModuleScope, &GlueGame::g_function_GlueGame_PluginStart"))
        << registration;
}

// A sequence array's Lua setter reads its values by index; its other callers and the other arrays are unchanged.
TEST_F(GlueGameShapes, SequenceArraysAreReadByIndex)
{
    // Copied into a String of its own, since the map Emit returns is a temporary that is gone
    // after this statement.
    const String plain = Emit().at("Board.gen.cpp");
    QEN::gAPI.reset();
    const String sequence = Emit("sequence GlueGame.Board.Bytes\n").at("Board.gen.cpp");
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String reader = "QEN::Glue::LuaSequence<QEN::Array<uint8_t>>";
    EXPECT_FALSE(HasText(plain, reader));
    // Has to stop the test on failure: find would give npos below, and replace throws on a
    // position past the end.
    ASSERT_TRUE(HasText(sequence, reader));
    // Only the one setter's value type changes.
    String restored = sequence;
    // Only the first occurrence is put back. A second use of the reader would stay in the text and
    // break the equality, which is how the test shows that a single place changed.
    restored.replace(restored.find(reader), reader.size(), "QEN::Array<uint8_t>");
    EXPECT_EQ(restored, plain);
}

// An array with a reader of its own: its Lua setter reads through the reader's type, and the class's glue includes
// the reader's header; nothing else changes.
TEST_F(GlueGameShapes, ArraysWithAReaderAreReadThroughIt)
{
    const String plain = Emit().at("Board.gen.cpp");
    QEN::gAPI.reset();
    const String read = Emit("reader GlueGame.Board.Bytes GlueGame::ByteList GlueGameModule.h\n").at("Board.gen.cpp");
    ASSERT_TRUE(errors.empty()) << errors.front();
    const String setter = "QEN::Glue::LuaSetter<GlueGame::Board, Setter";
    const size_t at = read.find(setter);
    ASSERT_NE(at, String::npos) << read;
    EXPECT_TRUE(HasText(read, "#include \"API/GlueGame/GlueGameModule.h\"")) << read;
    EXPECT_TRUE(HasText(read, ", true, GlueGame::ByteList>()")) << read;
    // Shows that the reader's type comes from the added line and not from the table the fixture
    // loads.
    EXPECT_FALSE(HasText(plain, "GlueGame::ByteList"));
    String restored = read;
    const String reader = "GlueGame::ByteList>()";
    // The match includes the closing >() so that it hits the end of the setter's template list. In
    // the replacement the first > closes QEN::Array and the second the setter.
    restored.replace(restored.find(reader), reader.size(), "QEN::Array<uint8_t>>()");
    const String include = "#include \"API/GlueGame/GlueGameModule.h\"\n";
    // The header may already be included without the reader, in which case nothing was added and
    // nothing is to be removed.
    if (!HasText(plain, include))
        restored.erase(restored.find(include), include.size());
    EXPECT_EQ(restored, plain);
}

// Two kinds of bad line are covered. A well-formed one whose URI is no array property is reported
// by that URI; one with too few or too many words is quoted whole, followed by the form it should
// have.
TEST_F(GlueGameShapes, NativesLinesThatNameNoArrayAreRefused)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "link GlueGame.Board.Count Parent\n",
            "GlueGame.Board.Count: the natives table links the elements of a node that is no array property" },
        { "link GlueGame.Board.Missing Parent\n",
            "GlueGame.Board.Missing: the natives table links the elements of a node that is no array property" },
        { "through GlueGame.Board.Enabled\n",
            "GlueGame.Board.Enabled: the natives table stores through its property a node that is no array property" },
        { "link GlueGame.Board.Items\n", "link GlueGame.Board.Items: expected \"link <array URI> <field>\"" },
        { "through\n", "through: expected \"through <array URI>\"" },
        { "sequence GlueGame.Board.Enabled\n",
            "GlueGame.Board.Enabled: the natives table reads as a sequence a node that is no array property" },
        { "sequence GlueGame.Board.Bytes Items\n",
            "sequence GlueGame.Board.Bytes Items: expected \"sequence <array URI>\"" },
        { "reader GlueGame.Board.Enabled GlueGame::Flags GlueGameModule.h\n",
            "GlueGame.Board.Enabled: the natives table gives a reader to a node that is no array property, or to a "
            "sequence" },
        { "reader GlueGame.Board.Bytes GlueGame::ByteList\n",
            "reader GlueGame.Board.Bytes GlueGame::ByteList: expected \"reader <array URI> <C++ type> <header>\"" },
    };
    for (const auto& entry : cases) {
        // The returned files are of no interest here; the call is made for the messages it leaves
        // in errors.
        Emit(entry.line);
        // Exactly one message: the bad line is reported once, and the rest of the table still
        // raises nothing. The assertion also guards the index below.
        ASSERT_EQ(errors.size(), 1u) << entry.line;
        EXPECT_EQ(errors[0], entry.error);
        QEN::gAPI.reset();
    }
}

} // namespace
