// The Game glue shapes on the GlueGame test module, through the real registration, Lua engine and native callers:
// every array operation on each array shape with good and bad indices, owner links, the null-element refusal, the
// callback forms, record constructors with defaults, booleans from Lua, and parameter streams of each kind.
#include "API/GlueGame/GlueGameModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "GlueGame/GlueGameHandles.gen.h"
#include "LuaEval.h"
#include "LuaKind.h"
#include "TestPaths.h"
#include "tests/API/Game/glue/GlueGameClasses.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>

// The module's own maker of its start callback; it names the node the generated registration holds, so it lives
// beside the glue rather than in the module's library.
Root::Callback GlueGame::Func__Callback_PluginStart(const QEN::StrongPtr<Board>& config)
{
    // The null second argument is the callback's object: PluginStart is a free function, so
    // Get_This() on the result gives an empty handle. The board travels as the packed argument
    // instead.
    return QEN::Glue::MakeCallback(g_function_GlueGame_PluginStart, nullptr, config);
}

namespace {

using Level = Root::Enum_LogLevel;

// Reads a whole file, its path taken from the source folder. A file that cannot be opened raises
// nothing here: the stream copies no characters and the caller gets an empty text.
String ReadGlueGameSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The pointers are borrowed, not owned. Cases built as (p + "...").c_str() point into temporaries
// that live until the end of the full RunCases statement, so a LuaCase may be read during that
// call but must not be kept after it.
struct LuaCase {
    const char* chunk;
    const char* result;
    // The one log line the case makes at Error, or none.
    const char* logged = nullptr;
};

// Builds the registry and engine anew for each test and shares one board between both sides:
// native code reaches it as the member, Lua chunks as the global of the same name. A change made
// on one side is therefore visible to checks on the other.
class GlueGameLua : public ::testing::Test {
protected:
    // The order matters: the XML texts give the nodes, the registrations attach the native side to
    // them, types before members and Root before GlueGame, and only then is the engine made and
    // given the root.
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadGlueGameSource("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadGlueGameSource("tests/API/Game/glue/GlueGame.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        // This handle is static and outlives the fixture, so TearDown resets it before it lets the
        // registry go.
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        QEN::ResetGlueRegistrationTotals();
        GlueGame::RegisterTypes();
        GlueGame::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        // A plain pointer to what m_engine owns. It must be nulled before the engine is destroyed,
        // as TearDown does.
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Shared is static and the started boards sit behind a free function, so neither goes away
        // with a board. Without clearing them, elements from one test would show up in the sizes
        // another test checks.
        GlueGame::Board::Shared.clear();
        GlueGame::StartedBoards().clear();
        board = GlueGame::Board::Func__New();
        lua_State* state = State();
        // Straight into the globals table: the engine's own variables are not what is tested here.
        lua_pushglobaltable(state);
        // With the key and then the value pushed, the globals table sits at -3. The raw set takes
        // both off and leaves the table for the final pop, so the stack ends as it began.
        lua_pushliteral(state, "board");
        QEN::LuaPushObject(state, board);
        lua_rawset(state, -3);
        lua_pop(state, 1);
    }
    // Takes things down in the reverse of their building: first the handles to objects, then the
    // engine, then the registry that the engine was given its root from.
    void TearDown() override
    {
        board = nullptr;
        GlueGame::Board::Shared.clear();
        GlueGame::StartedBoards().clear();
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    // The cast is not checked at run time, so the scripter under this index must really be the Lua
    // one.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    // Runs on the engine's one Lua state, so globals left by one chunk are there for the next,
    // while a chunk's locals are not.
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }

    // Each case on a fresh board: its result, and its one Error line or none.
    void RunCases(std::initializer_list<LuaCase> cases)
    {
        // The board is the same object throughout; only the fields emptied here start fresh.
        // Count, Enabled, Current, Template and Ticks carry over from case to case, and some cases
        // lean on that. A new array member needs its own line here if cases are to stay
        // independent.
        for (const LuaCase& entry : cases) {
            board->Items.clear();
            board->Watched.clear();
            board->Images.clear();
            board->Set_Spots({});
            // Must follow Set_Spots, which counts as a store itself. After this a case's stores
            // are counted from 0, and the count of the last case can still be read once RunCases
            // returns.
            board->SpotsStored = 0;
            board->Switches.clear();
            board->Bytes.clear();
            GlueGame::Board::Shared.clear();
            // Made after the clearing and once per case, so the counts below cover this chunk
            // alone.
            QEN::LogCapture log;
            EXPECT_EQ(Eval(entry.chunk), entry.result) << entry.chunk;
            // An expected message must be the only line, so a second, unplanned line fails the
            // case even when the right text is present. Without an expected message the log must
            // stay empty.
            if (entry.logged) {
                EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
                EXPECT_EQ(log.Count(), 1u) << entry.chunk << "\n" << log.Text();
            } else {
                EXPECT_EQ(log.Count(), 0u) << entry.chunk << "\n" << log.Text();
            }
        }
    }

    // Sole owner of the engine; the global engine pointer only refers to it.
    std::unique_ptr<QEN::Engine> m_engine;
    // A strong handle is needed here: elements point back with weak links, and an owner that
    // nothing holds strongly could not be linked at all.
    QEN::StrongPtr<GlueGame::Board> board;
};

// A prelude that makes items a, b, c with labels.
const String kItems = "local a, b, c = GlueGame.Item(), GlueGame.Item(), GlueGame.Item() a.Label = 'a' b.Label = 'b' "
                      "c.Label = 'c' ";
// The labels of the board's items, joined.
const String kLabels = "local function labels() local t = {} for i = 0, board:_Size_Items() - 1 do "
                       "t[#t + 1] = board:_GetAt_Items(i).Label end return table.concat(t) end ";

TEST_F(GlueGameLua, OwnerLinkedArrayOperationsWithGoodAndBadIndices)
{
    // The prelude texts end in a space, so a case can be appended directly. All of it becomes one
    // chunk on one line, which is why positions in error texts read "test:1".
    const String p = kItems + kLabels;
    // Results are the labels in order, then the link checks. Adding a, inserting b at 0 and c at 2
    // gives "bac": an insert index equal to the size is valid, while set and remove refuse it.
    // Back indices count from the end as size - 1 - index, so 3 on one element becomes 1 - 1 - 3 =
    // -3, the number logged. Removing a from a, b, a takes the first match only and leaves "ba".
    // Neither removing nor clearing resets Parent, hence "0true".
    RunCases({
        { (p + "board:_Add_Items(a) board:_Add_Items(b) return labels() .. tostring(a.Parent == board)").c_str(),
            "abtrue" },
        { (p
              + "board:_Add_Items(a) board:_InsertAt_Items(0, b) board:_InsertAt_Items(2, c) "
                "return labels() .. tostring(b.Parent == board) .. tostring(c.Parent == board)")
                .c_str(),
            "bactruetrue" },
        // A bad insert index appends, and the element appended is linked.
        { (p + "board:_Add_Items(a) board:_InsertAt_Items(5, b) return labels() .. tostring(b.Parent == board)")
                .c_str(),
            "abtrue", "Invalid 'GlueGame.Item' array insert index: 5, size: 1" },
        { (p + "board:_Add_Items(a) board:_Insert_Items(a, b) return labels() .. tostring(b.Parent == board)").c_str(),
            "batrue" },
        // An element that is not there: nothing inserted, nothing logged, nothing linked.
        { (p + "board:_Add_Items(a) board:_Insert_Items(c, b) return labels() .. tostring(b.Parent == null)").c_str(),
            "atrue" },
        { (p
              + "board:_Add_Items(a) board:_Add_Items(b) board:_SetAt_Items(1, c) "
                "return labels() .. tostring(c.Parent == board)")
                .c_str(),
            "actrue" },
        // A refused index stores nothing and links nothing.
        { (p + "board:_Add_Items(a) board:_SetAt_Items(1, c) return labels() .. tostring(c.Parent == null)").c_str(),
            "atrue", "Invalid 'GlueGame.Item' array index: 1, size: 1" },
        { (p
              + "board:_Add_Items(a) board:_Add_Items(b) board:_SetBackAt_Items(0, c) "
                "return labels() .. tostring(c.Parent == board)")
                .c_str(),
            "actrue" },
        { (p + "board:_Add_Items(a) board:_SetBackAt_Items(3, c) return labels()").c_str(), "a",
            "Invalid 'GlueGame.Item' array index: -3, size: 1" },
        { (p + "board:_Add_Items(a) board:_Add_Items(b) return board:_GetBackAt_Items(0).Label").c_str(), "b" },
        // A bad read gives the shared fallback: an empty handle.
        { (p + "board:_Add_Items(a) return tostring(board:_GetAt_Items(-1) == null)").c_str(), "true",
            "Invalid 'GlueGame.Item' array index: -1, size: 1" },
        { (p + "board:_Add_Items(a) board:_Add_Items(b) board:_Add_Items(a) board:_Remove_Items(a) return labels()")
                .c_str(),
            "ba" },
        { (p + "board:_Add_Items(a) board:_RemoveAt_Items(1) return labels()").c_str(), "a",
            "Invalid 'GlueGame.Item' array remove index: 1, size: 1" },
        { (p
              + "board:_Add_Items(a) board:_Add_Items(b) board:_RemoveAt_Items(0) board:_Clear_Items() "
                "return board:_Size_Items() .. tostring(a.Parent == board)")
                .c_str(),
            "0true" },
        // A whole assignment links every element.
        { (p + "board.Items = {a, b} return labels() .. tostring(a.Parent == board and b.Parent == board)").c_str(),
            "abtrue" },
        { (p + "board:_Set_Items({c}) return labels() .. tostring(c.Parent == board)").c_str(), "ctrue" },
    });
}

TEST_F(GlueGameLua, NullElementsAreRefusedBeforeAnythingIsStored)
{
    // The labels are read after the failed call, so each result shows both the refusal and what
    // the array holds afterwards.
    const String p = kItems + kLabels;
    // Lua's null and nil part ways here: null is a typed empty handle and gets as far as the owner
    // check, nil already fails the type test with another message. The refusals are raised as Lua
    // errors, so pcall returns them and nothing is logged. The "test:1:" prefix appears where the
    // store stands inside a Lua function, and is absent where pcall calls the native function
    // directly. For {b, null} the good element stays unlinked too.
    RunCases({
        // The null value passes the type test; the linked array refuses it, whole, before storing anything.
        { (p + "board:_Add_Items(a) local ok, e = pcall(board._Add_Items, board, null) return e .. '|' .. labels()")
                .c_str(),
            "GlueGame::Board::_Add_Items: Unexpected null pointer of type: GlueGame.Item "
            "(GlueGame.Board._Add_Items)|a" },
        { (p
              + "board:_Add_Items(a) local ok, e = pcall(board._SetAt_Items, board, 0, null) return e .. '|' .. "
                "labels()")
                .c_str(),
            "GlueGame::Board::_SetAt_Items: Unexpected null pointer of type: GlueGame.Item "
            "(GlueGame.Board._SetAt_Items)|a" },
        { (p
              + "board:_Add_Items(a) local ok, e = pcall(board._InsertAt_Items, board, 0, null) "
                "return e .. '|' .. labels()")
                .c_str(),
            "GlueGame::Board::_InsertAt_Items: Unexpected null pointer of type: GlueGame.Item "
            "(GlueGame.Board._InsertAt_Items)|a" },
        { (p
              + "board:_Add_Items(a) local ok, e = pcall(function() board.Items = {b, null} end) "
                "return e .. '|' .. labels() .. tostring(b.Parent == null)")
                .c_str(),
            "test:1: GlueGame::Board::Items: Unexpected null pointer of type: GlueGame.Item "
            "(GlueGame.Board.Items)|atrue" },
        // An array without owner links takes the null value like any other.
        { "board:_Add_Watched(null) return board:_Size_Watched()", "1" },
        { (p + "board:_Add_Items(a) local ok, e = pcall(board._Add_Items, board, nil) return e .. '|' .. labels()")
                .c_str(),
            "Value of type 'GlueGame.Item' expected; found: nil|a" },
        { (p + "local ok, e = pcall(function() board.Items = {a, 5} end) return e .. '|' .. labels()").c_str(),
            "test:1: Value of type 'GlueGame.Item' expected; found: number|" },
    });
}

TEST_F(GlueGameLua, WeakArraysCompareByObject)
{
    const String p = kItems;
    // Adding a and b, inserting c before b and removing a leaves c, b: size 2, first c, last b, so
    // "2cb". The Lua locals keep these items alive. In the second case nothing but the Lua value
    // holds the item, so collecting it expires the weak element, which then matches null.
    RunCases({
        { (p
              + "board:_Add_Watched(a) board:_Add_Watched(b) board:_Insert_Watched(b, c) board:_Remove_Watched(a) "
                "return board:_Size_Watched() .. board:_GetAt_Watched(0).Label .. board:_GetBackAt_Watched(0).Label")
                .c_str(),
            "2cb" },
        // Elements whose objects are gone equal the null value, and each other.
        { "board:_Add_Watched(GlueGame.Item()) collectgarbage() collectgarbage() board:_Remove_Watched(null) "
          "return board:_Size_Watched()",
            "0" },
    });
}

TEST_F(GlueGameLua, ResourceElementsPointBackThroughTheirInstanceLink)
{
    // Images go through the same operations as items but carry their link in ParentInstance.
    // Setting index 0 replaces i by j, so the size stays 1.
    RunCases({
        { "local i, j = Root.Image(), Root.Image() board:_Add_Images(i) board:_InsertAt_Images(0, j) "
          "return tostring(i.ParentInstance == board and j.ParentInstance == board)",
            "true" },
        { "local i = Root.Image() board.Images = {i} return tostring(i.ParentInstance == board)", "true" },
        { "local i, j = Root.Image(), Root.Image() board:_Add_Images(i) board:_SetAt_Images(0, j) "
          "return board:_Size_Images() .. tostring(j.ParentInstance == board)",
            "1true" },
    });
    // An owner that no strong handle holds gives an empty link.
    GlueGame::Board loose;
    // The image starts out linked to the real board, so an empty link afterwards shows that the
    // old one was overwritten and not just left alone.
    QEN::StrongPtr<Root::Image> image = QEN::NewPtr<Root::Image>();
    image->ParentInstance = board;
    QEN::Glue::LinkToOwner(image->ParentInstance, &loose);
    EXPECT_FALSE(image->ParentInstance.lock());
}

TEST_F(GlueGameLua, ArraysStoredThroughTheirPropertyRunTheSetterEachTime)
{
    const String p = "local s1, s2 = GlueGame.Spot._New2(Root.Image(), 1), GlueGame.Spot._New2(Root.Image(), 2) ";
    // Get_Spots returns a copy, so a writing operation has to change that copy and hand it back
    // through Set_Spots. In the fifth case s1, s2 loses s1, gets it back before s2, then has its
    // last element set to s1: two elements, the last of Size 1, so "21". Finding an element uses
    // Spot's operator==, which compares all four fields.
    RunCases({
        { (p + "board:_Add_Spots(s1) board:_Add_Spots(s2) return board:_Size_Spots() .. board:_GetAt_Spots(1).Size")
                .c_str(),
            "22" },
        { (p
              + "board:_Add_Spots(s1) board:_InsertAt_Spots(0, s2) board:_SetAt_Spots(1, s2) "
                "return board:_GetAt_Spots(0).Size .. board:_GetAt_Spots(1).Size")
                .c_str(),
            "22" },
        // A refused index still hands the unchanged copy to the setter.
        { (p + "board:_SetAt_Spots(4, s1) return board:_Size_Spots()").c_str(), "0",
            "Invalid 'GlueGame.Spot' array index: 4, size: 0" },
        { (p + "board:_RemoveAt_Spots(0) return board:_Size_Spots()").c_str(), "0",
            "Invalid 'GlueGame.Spot' array remove index: 0, size: 0" },
        { (p
              + "board:_Add_Spots(s1) board:_Add_Spots(s2) board:_Remove_Spots(s1) board:_Insert_Spots(s2, s1) "
                "board:_SetBackAt_Spots(0, s1) return board:_Size_Spots() .. board:_GetBackAt_Spots(0).Size")
                .c_str(),
            "21" },
        { (p + "board:_Add_Spots(s1) board:_Clear_Spots() return board:_Size_Spots()").c_str(), "0" },
    });
    // Each writing operation is one store: the last case added and cleared.
    EXPECT_EQ(board->SpotsStored, 2);
    // This part runs outside RunCases, so nothing is reset: the array is empty from the last case
    // and the store count goes on from 2.
    QEN::LogCapture log;
    // At size 0 the set at 9 is refused, the insert at 9 appends, and the remove at 9 is refused
    // against size 1, which leaves one element.
    EXPECT_EQ(Eval("local s = GlueGame.Spot._New2(Root.Image(), 1) board:_SetAt_Spots(9, s) "
                   "board:_InsertAt_Spots(9, s) board:_RemoveAt_Spots(9) return board:_Size_Spots()"),
        "1");
    // The refused set, insert (which appends) and remove: three stores.
    EXPECT_EQ(board->SpotsStored, 5);
    EXPECT_TRUE(log.Contains(Level::E_Error, "Invalid 'GlueGame.Spot' array insert index: 9, size: 0")) << log.Text();
    // Reading takes no store.
    EXPECT_EQ(Eval("return board:_GetAt_Spots(0).Size .. board:_Size_Spots()"), "11");
    EXPECT_EQ(board->SpotsStored, 5);
}

// The array belongs to the class, so its functions are called with a dot and take no board. With
// no owner to point to, elements keep an empty Parent.
TEST_F(GlueGameLua, ClassLevelArrayTakesEveryLuaValueAsAnArgument)
{
    const String p = kItems;
    // Assigning a, b, c and removing index 1 leaves two elements, and a is still unlinked:
    // "2true".
    RunCases({
        { (p
              + "GlueGame.Board._Add_Shared(a) GlueGame.Board._InsertAt_Shared(0, b) "
                "return GlueGame.Board._Size_Shared() .. GlueGame.Board._GetAt_Shared(0).Label")
                .c_str(),
            "2b" },
        // The object a colon call passes counts as one more argument.
        { (p + "local ok, e = pcall(board._Add_Shared, board, a) return e").c_str(),
            "Function 'GlueGame::Board::_Add_Shared' expected 1 argument(s), but 2 was provided. "
            "(GlueGame.Board._Add_Shared(Value: GlueGame.Item))" },
        { (p + "GlueGame.Board._Add_Shared(a) return tostring(GlueGame.Board._GetAt_Shared(3) == null)").c_str(),
            "true", "Invalid 'GlueGame.Item' array index: 3, size: 1" },
        { (p
              + "GlueGame.Board.Shared = {a, b, c} GlueGame.Board._RemoveAt_Shared(1) "
                "return GlueGame.Board._Size_Shared() .. tostring(a.Parent == null)")
                .c_str(),
            "2true" },
    });
}

TEST_F(GlueGameLua, BooleansIntegersAndBytesFromLua)
{
    // Booleans read back as 1 and 0 rather than as Lua booleans, which the .. operator would
    // reject; that is how three switches join to "101". In {true, 0, 1} back index 1 is element 3
    // - 1 - 1 = 1, so "30". The 2.5 cases start from a nonzero value, 1 set in the chunk and 42
    // left by the case before, so the 0 shows that a store took place. A refused read yields 0 and
    // logs the C++ element type's name.
    RunCases({
        { "board.Enabled = 1 return board.Enabled", "1" },
        { "board.Enabled = 0 return board.Enabled", "0" },
        { "board.Enabled = true return board.Enabled", "1" },
        { "board.Enabled = false return board.Enabled", "0" },
        { "board.Enabled = '1' return board.Enabled", "1" },
        { "board.Count = true return board.Count", "1" },
        { "board.Count = '42' return board.Count", "42" },
        // A number with a fraction is no integer: it reads as 0, so as false.
        { "board.Enabled = 1 board.Enabled = 2.5 return board.Enabled", "0" },
        { "board.Count = 2.5 return board.Count", "0" },
        { "board:_Add_Switches(true) board:_Add_Switches(false) board:_Add_Switches(3) "
          "return board:_GetAt_Switches(0) .. board:_GetAt_Switches(1) .. board:_GetAt_Switches(2)",
            "101" },
        { "board.Switches = {true, 0, 1} return board:_Size_Switches() .. board:_GetBackAt_Switches(1)", "30" },
        { "board:_Add_Bytes(7) board:_Add_Bytes(true) return board:_GetAt_Bytes(0) .. board:_GetAt_Bytes(1)", "71" },
        { "return board:_GetAt_Switches(0)", "0", "Invalid 'bool' array index: 0, size: 0" },
        { "return board:_GetAt_Bytes(2)", "0", "Invalid 'unsigned char' array index: 2, size: 0" },
    });
}

TEST_F(GlueGameLua, RecordConstructorWithDefaults)
{
    // An omitted Scale shows as "1.0" because Lua prints a float with its fraction, while the
    // integer Size prints as "3". One and five arguments fall just outside the range of 2 to 4,
    // and the message spells out the defaults. Type errors name the first argument that does not
    // fit.
    RunCases({
        { "local s = GlueGame.Spot._New2(Root.Image(), 3) return s.Size .. ' ' .. s.Scale .. ' ' .. s.Tag",
            "3 1.0 none" },
        { "local s = GlueGame.Spot._New2(Root.Image(), 3, 2.5, 'x') return s.Size .. ' ' .. s.Scale .. s.Tag",
            "3 2.5x" },
        { "local i = Root.Image() local s = GlueGame.Spot._New2(i, 3) return tostring(s.Picture == i)", "true" },
        { "local ok, e = pcall(GlueGame.Spot._New2, Root.Image()) return e",
            "Function 'GlueGame::Spot::_New2' expected 2 to 4 arguments, but 1 was provided. (GlueGame.Spot(Picture: "
            "Root.Image, Size: int, Scale: float = 1, Tag: String = none))" },
        { "local ok, e = pcall(GlueGame.Spot._New2, Root.Image(), 1, 2, 'x', 5) return e",
            "Function 'GlueGame::Spot::_New2' expected 2 to 4 arguments, but 5 was provided. (GlueGame.Spot(Picture: "
            "Root.Image, Size: int, Scale: float = 1, Tag: String = none))" },
        { "local ok, e = pcall(GlueGame.Spot._New2, board, 1) return e",
            "Value of type 'Root.Image' expected; found: GlueGame.Board" },
        // A handle of another class is refused by type.
        { "local ok, e = pcall(board.Place, board, board, {}) return e",
            "Value of type 'GlueGame.Item' expected; found: GlueGame.Board" },
        { "local i = GlueGame.Item() board:Place(i, { GlueGame.Spot._New2(Root.Image(), 4) }) return 0", "0" },
    });
}

TEST_F(GlueGameLua, CallbackFormsPackTheCallAndRunTheMemberOnce)
{
    // Calling PluginStart or Tick from Lua returns a callback and does not run the function. The
    // object of a member call counts as an argument, so Tick with board and 1 is reported as 2
    // provided against 1 expected.
    RunCases({
        { "return " QEN_LUA_KIND "(GlueGame.PluginStart(board))", "Class__NewCPtr__Root__Callback" },
        { "local ok, e = pcall(GlueGame.PluginStart) return e",
            "Function 'GlueGame::_Callback_PluginStart' expected 1 argument(s), but 0 was provided. "
            "(GlueGame._Callback_PluginStart(Config: GlueGame.Board))" },
        { "local ok, e = pcall(board.Tick, board, 1) return e",
            "Function 'GlueGame::Board::_Callback_Tick' expected 1 argument(s), but 2 was provided. "
            "(GlueGame.Board._Callback_Tick(This: GlueGame.Board))" },
        { "local cb = board:Tick() return tostring(cb.This == board) .. cb.Function.Name", "trueTick" },
    });
    // The callbacks are kept in a global because the later chunk has to find them; locals would
    // end with this one.
    EXPECT_EQ(Eval("rawset(_G, 'made', { GlueGame.PluginStart(board), board:Tick() }) return 0"), "0");
    // Nothing has run yet: packing the call must have no effect until CallVoid.
    EXPECT_EQ(board->Ticks, 0);
    EXPECT_TRUE(GlueGame::StartedBoards().empty());
    EXPECT_EQ(Eval("made[1]:CallVoid() made[2]:CallVoid() return 0"), "0");
    EXPECT_EQ(board->Ticks, 1);
    // Stops the test if the list is empty, since the next line indexes into it.
    ASSERT_EQ(GlueGame::StartedBoards().size(), 1u);
    EXPECT_EQ(GlueGame::StartedBoards()[0], board);
    // The same callback made by native code.
    Root::Callback native = GlueGame::Func__Callback_PluginStart(board);
    EXPECT_FALSE(native.Get_This().lock());
    native.Func_CallVoid();
    // The second start is appended to the first, so both routes reach the same function.
    ASSERT_EQ(GlueGame::StartedBoards().size(), 2u);
    EXPECT_EQ(GlueGame::StartedBoards()[1], board);
}

TEST_F(GlueGameLua, ValueObjectsAndTheTypeReference)
{
    // Template is held by value, so assigning copies t and the later change to t does not reach
    // the board. The second case needs the "tpl" stored by the first, which RunCases leaves in
    // place, so these cases cannot be reordered.
    RunCases({
        { "local t = GlueGame.Item() t.Label = 'tpl' board.Template = t t.Label = 'changed' "
          "return board.Template.Label",
            "tpl" },
        // The object handed out is a copy.
        { "board.Template.Label = 'lost' return board.Template.Label", "tpl" },
        { "local ok, e = pcall(function() board.Template = nil end) return e",
            "test:1: Value of type 'GlueGame.Item' expected; found: nil" },
    });
    EXPECT_EQ(board->Template.Label, "tpl");

    // Found by its full name, the same text the type reference then reports as its URI.
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI->Find("GlueGame.Item");
    board->Set_Physics(type);
    EXPECT_EQ(board->PhysicsURI(), "GlueGame.Item");
    EXPECT_EQ(board->Get_Physics().lock(), type);
    // An expired handle is found again by the URI.
    QEN::StrongPtr<Root::APINode> loose = QEN::NewPtr<Root::APINode>();
    loose->Name = "Gone";
    board->Set_Physics(loose);
    // A copy is needed: PhysicsURI returns a reference into the board, and the stores below change
    // the text behind it.
    const String looseURI = board->PhysicsURI();
    loose = nullptr;
    board->Set_Physics(type);
    // Storing an empty handle also clears the URI, so a later Get_Physics has no name left to look
    // up and stays empty.
    board->Set_Physics(QEN::WeakPtr<Root::APINode>());
    EXPECT_EQ(board->PhysicsURI(), "");
    EXPECT_FALSE(board->Get_Physics().lock());
    EXPECT_FALSE(looseURI.empty());
}

// Parameter streams reach the member, or are refused with the reason logged.
TEST_F(GlueGameLua, NativeCallersReadHandlesByClass)
{
    QEN::StrongPtr<GlueGame::Item> item = GlueGame::Item::Func__New();
    QEN::StrongPtr<Root::APINode> setter = QEN::gAPI->Find("GlueGame.Board._Set_Current");
    // Both halves matter: the node must exist in the registry, and registration must have given it
    // a native caller.
    ASSERT_TRUE(setter && setter->ScripterCaller);
    const struct {
        QEN::StrongPtr<QEN::Abstract> written;
        // True when Current is item after the call. It is set to item before each call, so false
        // means the call replaced the handle: a board of the wrong class and a null both end that
        // way, but only the wrong class is logged.
        bool stored;
        const char* logged;
    } cases[] = {
        { item, true, nullptr },
        { board, false, "Value of type 'GlueGame.Item' expected; found: GlueGame.Board" },
        { nullptr, false, nullptr },
    };
    for (const auto& entry : cases) {
        board->Current = item;
        QEN::LogCapture log;
        Root::StreamMemory stream;
        stream.Func_WritePointer(entry.written);
        // The stream is passed on straight after writing, with no seek; a direct call of
        // ScripterCaller has to go back to the start itself.
        setter->Func_Call(stream, board);
        EXPECT_EQ(board->Current.lock() == item, entry.stored);
        if (entry.logged)
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << log.Text();
        EXPECT_EQ(log.Count(), entry.logged ? 1u : 0u) << log.Text();
    }
}

TEST_F(GlueGameLua, NativeCallersReadRecordArraysWithCheckedCounts)
{
    QEN::StrongPtr<Root::APINode> setter = QEN::gAPI->Find("GlueGame.Board._Set_Spots");
    ASSERT_TRUE(setter && setter->ScripterCaller);
    {
        QEN::LogCapture log;
        Root::StreamMemory stream;
        // The layout is the count, then Size and Tag for each record, in the order of
        // Spot::Serialize. Picture and Scale are not part of it.
        stream.Func_WriteInt(2);
        stream.Func_WriteInt(4);
        stream.Func_WriteString("x");
        stream.Func_WriteInt(5);
        stream.Func_WriteString("y");
        setter->Func_Call(stream, board);
        const QEN::Array<GlueGame::Spot> spots = board->Get_Spots();
        ASSERT_EQ(spots.size(), 2u);
        EXPECT_EQ(spots[1].Size, 5);
        EXPECT_EQ(spots[1].Tag, "y");
        EXPECT_EQ(stream.Get_Error(), "");
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    // One count is negative, the other asks for far more records than the single int that follows
    // could hold. Both are refused before records are read. The two spots stored by the block
    // above are gone afterwards, so here a refusal stores an empty array.
    for (const int32_t count : { -1, 1000 }) {
        QEN::LogCapture log;
        Root::StreamMemory stream;
        stream.Func_WriteInt(count);
        stream.Func_WriteInt(1);
        setter->Func_Call(stream, board);
        const String expected = "Array count out of range in parameter stream: " + std::to_string(count);
        EXPECT_EQ(stream.Get_Error(), expected);
        EXPECT_TRUE(board->Get_Spots().empty());
        EXPECT_TRUE(log.Contains(Level::E_Error, expected)) << log.Text();
    }
    {
        // The second record ends before its text: the overrun is logged, the field not read keeps its default.
        QEN::LogCapture log;
        // The count of 2 passes the check, and the data then runs out inside the second record.
        // The bytes written are 4 for the count, 4 for the first Size, 5 for "x" and 4 for the
        // second Size, 17 in all; reading the next text asks for 4 more, hence "17 of 21".
        Root::StreamMemory stream;
        stream.Func_WriteInt(2);
        stream.Func_WriteInt(4);
        stream.Func_WriteString("x");
        stream.Func_WriteInt(5);
        setter->Func_Call(stream, board);
        const QEN::Array<GlueGame::Spot> spots = board->Get_Spots();
        ASSERT_EQ(spots.size(), 2u);
        EXPECT_EQ(spots[0].Tag, "x");
        // What was read before the overrun is kept: the array is still stored, with the second
        // Size in place.
        EXPECT_EQ(spots[1].Size, 5);
        EXPECT_EQ(spots[1].Tag, "");
        EXPECT_TRUE(log.Contains(Level::E_Error, "Stream buffer read overrun 17 of 21")) << log.Text();
    }
}

// Covers the native route into the linked array, which keeps the same rule as the Lua route:
// either the whole array is stored and linked, or nothing changes.
TEST_F(GlueGameLua, OwnerArraySetterFromAStreamRefusesANullElement)
{
    QEN::StrongPtr<GlueGame::Item> a = GlueGame::Item::Func__New();
    QEN::StrongPtr<GlueGame::Item> b = GlueGame::Item::Func__New();
    QEN::StrongPtr<Root::APINode> setter = QEN::gAPI->Find("GlueGame.Board._Set_Items");
    ASSERT_TRUE(setter && setter->ScripterCaller);
    {
        Root::StreamMemory stream;
        stream.Func_WriteArrayPointer({ a, b });
        setter->Func_Call(stream, board);
        ASSERT_EQ(board->Items.size(), 2u);
        EXPECT_EQ(a->Parent.lock(), board);
        EXPECT_EQ(b->Parent.lock(), board);
    }
    {
        QEN::LogCapture log;
        // The good element comes first on purpose of the check: it must stay unlinked although the
        // null is only met after it.
        QEN::StrongPtr<GlueGame::Item> c = GlueGame::Item::Func__New();
        Root::StreamMemory stream;
        stream.Func_WriteArrayPointer({ c, nullptr });
        setter->Func_Call(stream, board);
        // The two elements from the block above are still there, unlike the record array, which a
        // refused count leaves empty.
        EXPECT_EQ(board->Items.size(), 2u);
        EXPECT_FALSE(c->Parent.lock());
        EXPECT_TRUE(log.Contains(Level::E_Error, "Parameter stream: Unexpected null pointer of type: GlueGame.Item"))
            << log.Text();
        // The reason is both logged and left on the stream, so a native caller can read it without
        // the log.
        EXPECT_EQ(stream.Get_Error(), "Parameter stream: Unexpected null pointer of type: GlueGame.Item");
    }
}

TEST_F(GlueGameLua, RecordConstructorFindsItsResourceByURI)
{
    QEN::StrongPtr<Root::APINode> constructor = QEN::gAPI->Find("GlueGame.Spot._New2");
    ASSERT_TRUE(constructor && constructor->ScripterCaller);
    // The text is read as a URI and the image found by it.
    Root::StreamMemory stream;
    // The values follow the constructor's parameters: Picture, Size, Scale, Tag. Scale does cross
    // the stream here, unlike in Spot::Serialize, and all four are given, so no default comes into
    // play.
    stream.Func_WriteString("Images/missing.png");
    stream.Func_WriteInt(6);
    stream.Func_WriteFloat(0.5f);
    stream.Func_WriteString("t");
    void* made = nullptr;
    // Writing leaves the position at the end, so without this the constructor would read past the
    // data.
    stream.Set_Seek(0);
    constructor->ScripterCaller(stream, nullptr, &made);
    // The new record comes back as an untyped pointer that the caller owns. It has to be cast back
    // to Spot before it is deleted, so it goes straight into a typed owner.
    std::unique_ptr<GlueGame::Spot> spot(static_cast<GlueGame::Spot*>(made));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->Size, 6);
    EXPECT_EQ(spot->Scale, 0.5f);
    EXPECT_EQ(spot->Tag, "t");
    // Picture is a weak handle, so the lock succeeds only while something other than the record
    // holds the image.
    QEN::StrongPtr<Root::Image> picture = spot->Picture.lock();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetURI(), "Images/missing.png");
}

} // namespace
