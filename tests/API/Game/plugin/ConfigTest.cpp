// Game::Config and Game::ConfigCanvas: defaults, render-group numbering, equality, copies, the stored form in its
// current and older shapes (checked with xmllint), the array operations and the Lua surface.
#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/Game/plugin/Config.h"
#include "API/Game/scene/SceneResource.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "LuaEval.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

using namespace GameTest;
using Game::Enum_RenderGroupSorting;
using ConfigPtr = QEN::StrongPtr<Game::Config>;
using Level = Root::Enum_LogLevel;

// Puts a configuration through direct calls, stored text and Lua chunks and compares what it holds
// afterwards. WriteXML and ReadXML use the same Serialize call, with the serializer deciding the
// direction, and XPath gives the written text to an external program so that a second parser
// judges it. Setting or reading render groups also numbers them and fills the map from name to
// index, and several tests watch that derived state. The Lua test works in the engine's own Lua
// state and places one configuration in its globals before running the chunks.
class GameConfig : public GameObjectFixture {
protected:
    // The cast is unchecked, so the number 3 has to select the Lua scripter.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
};

// OrderIndex is left untouched, because the configuration assigns it when it takes the groups.
Game::RenderGroup Group(const char* name, Enum_RenderGroupSorting sorting)
{
    Game::RenderGroup group;
    group.Name = name;
    group.Sorting = sorting;
    return group;
}

String WriteXML(Game::Config& config)
{
    QEN::SerialXMLWrite writer;
    config.Serialize(&writer);
    String text;
    writer.Print(text);
    // Trailing null characters are dropped, as the text goes on to xmllint and back into the XML
    // reader.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Reads into the object as it stands, without clearing it first. Tests rely on this to see what
// reading replaces and what it keeps.
void ReadXML(Game::Config& config, const String& text)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    config.Serialize(&reader);
}

// xmllint's answer to an XPath expression on the text, or "invalid" when the text is not well formed.
String XPath(const String& text, const String& expression)
{
    // mkstemp writes the final name over the six X characters, so the path must be a writable
    // array and not a literal.
    char path[] = "/tmp/qen-game-config-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "no file";
    // A short write counts as a failure, so that xmllint is not run on a truncated text.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    String answer = "invalid";
    if (written) {
        // The expression stands in single quotes for the shell and so must not contain one itself;
        // string literals within an expression use double quotes. Error output is discarded and
        // does not mix with the answer.
        const String command = "xmllint --xpath '" + expression + "' " + path + " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            answer.clear();
            char buffer[256];
            // The output is read to its end before pclose, which waits for the program and returns
            // its exit status. Long answers arrive in pieces of up to 255 characters.
            while (fgets(buffer, sizeof buffer, pipe))
                answer += buffer;
            if (pclose(pipe) != 0)
                answer = "failed: " + answer;
        }
    }
    std::remove(path);
    // Removes the line end that follows the printed value, so that answers can be compared with
    // plain literals such as "2".
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' '))
        answer.pop_back();
    return answer;
}

TEST_F(GameConfig, NewConfigurationHasItsDefaults)
{
    ConfigPtr config = Game::Config::Func__New();
    EXPECT_EQ(config->CursorHitTestFramerate, 30.0f);
    EXPECT_EQ(config->VRScale, 100.0f);
    EXPECT_EQ(config->VROffset, Root::Vector3(0, 0, 0));
    EXPECT_EQ(config->DefaultAxisX, Root::Vector3(32, 0, 0));
    EXPECT_EQ(config->DefaultAxisY, Root::Vector3(0, 32, 0));
    EXPECT_EQ(config->DefaultAxisZ, Root::Vector3(0, 0, 32));
    // Stops the test here if there is no camera, since the next check dereferences it.
    ASSERT_TRUE(config->DefaultCamera);
    EXPECT_TRUE(*config->DefaultCamera == *Game::Camera::Func__New());
    EXPECT_TRUE(config->Canvases.empty() && config->Keybinds.empty() && config->SpritePoses.empty()
        && config->RenderGroups.empty());
    // The object's own type and the lookup by name have to lead to the same node.
    EXPECT_EQ(Root::NodeOf(config->GetType(false)).Ptr(), QEN::gAPI->Find("Game.Config").Ptr());
}

TEST_F(GameConfig, RenderGroupNumberingSharesSlotsWithNeighbourSortedGroups)
{
    using S = Enum_RenderGroupSorting;
    struct Case {
        const char* name;
        std::vector<Game::RenderGroup> groups;
        std::vector<int32_t> orders;
        int32_t slots;
        std::vector<std::pair<const char*, int32_t>> index;
    };
    // E_None and E_Group take the current slot and move on to the next; E_NeighborGroup and
    // E_Neighbor take the current slot without moving on. In the second case a gets 0, b and c get
    // 1, and d also gets 1 and closes that slot, so two slots are used. The index list is separate
    // from the slots: it gives a group's position in the array, so c is at 2 although its slot is
    // 1, and -1 stands for an unknown name.
    const Case cases[] = {
        { "none", {}, {}, 0, { { "a", -1 } } },
        { "sortings 0 2 3 1",
            { Group("a", S::E_None), Group("b", S::E_NeighborGroup), Group("c", S::E_Neighbor),
                Group("d", S::E_Group) },
            { 0, 1, 1, 1 }, 2, { { "a", 0 }, { "b", 1 }, { "c", 2 }, { "d", 3 } } },
        { "each its own slot", { Group("a", S::E_Group), Group("b", S::E_None), Group("c", S::E_Group) }, { 0, 1, 2 },
            3, { { "b", 1 }, { "x", -1 } } },
        { "neighbours at the end share the slot past the last", { Group("a", S::E_Group), Group("b", S::E_Neighbor) },
            { 0, 1 }, 1, {} },
        { "the later of two equal names wins", { Group("a", S::E_None), Group("a", S::E_Group) }, { 0, 1 }, 2,
            { { "a", 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigPtr config = Game::Config::Func__New();
        QEN::Array<Game::RenderGroup> groups(c.groups.begin(), c.groups.end());
        // The order index a caller passes is replaced.
        for (Game::RenderGroup& group : groups)
            group.OrderIndex = 99;
        // The return value is the number of slots closed, not the number of groups. In the case
        // ending with a neighbour it is 1, although the last group has order 1.
        EXPECT_EQ(config->Set_RenderGroups(groups), c.slots);
        ASSERT_EQ(config->RenderGroups.size(), c.orders.size());
        for (size_t i = 0; i < c.orders.size(); ++i)
            EXPECT_EQ(config->RenderGroups[i].OrderIndex, c.orders[i]) << i;
        for (const auto& [name, index] : c.index)
            EXPECT_EQ(config->RenderGroupIndex.Get(name), index) << name;
    }
}

TEST_F(GameConfig, EqualityCopiesAndOverwrite)
{
    ConfigPtr a = Game::Config::Func__New();
    a->Set_RenderGroups({ Group("back", Enum_RenderGroupSorting::E_Group) });
    a->SpritePoses = { "Idle", "Walk" };
    a->Canvases.push_back({ "Main", {} });
    // A changed distance makes the camera differ from a new one, so the clone and the overwrite
    // must really carry its values over.
    a->DefaultCamera->Distance = 123;
    ConfigPtr copy = QEN::StaticCast<Game::Config>(a->AbstractClone());
    EXPECT_TRUE(*copy == *a);
    // The camera is a value: the copy has its own.
    EXPECT_NE(copy->DefaultCamera.Ptr(), a->DefaultCamera.Ptr());
    // Changing the copy's camera must leave the original at 123 and must also make the two
    // configurations unequal, as equality looks into the camera.
    copy->DefaultCamera->Distance = 5;
    EXPECT_EQ(a->DefaultCamera->Distance, 123);
    EXPECT_FALSE(*copy == *a);

    ConfigPtr target = Game::Config::Func__New();
    // The address is remembered because Overwrite has to write into the existing camera rather
    // than exchange it; pointers to that camera stay usable.
    Game::Camera* camera = target->DefaultCamera.Ptr();
    target->Overwrite(a);
    EXPECT_TRUE(*target == *a);
    EXPECT_EQ(target->DefaultCamera.Ptr(), camera);
    // The name map is derived from the groups and has to follow them when they are overwritten.
    EXPECT_EQ(target->RenderGroupIndex.Get("back"), 0);

    // Physics nodes that are gone compare by the URI kept beside them.
    ConfigPtr b = Game::Config::Func__New();
    ConfigPtr c = Game::Config::Func__New();
    // The URI is assigned directly and no node is set, so the text is all that can tell these two
    // configurations apart.
    b->PhysicsURI = "PhysicsBox2D.Physics";
    c->PhysicsURI = "PhysicsBox2D.Physics";
    EXPECT_TRUE(*b == *c);
    c->PhysicsURI = "PhysicsJolt.Physics";
    EXPECT_FALSE(*b == *c);
    // Setting a node writes its URI as well, and setting an empty one clears it, so the two fields
    // stay in step.
    c->Set_Physics(QEN::gAPI->Find("Game.Physics"));
    EXPECT_EQ(c->PhysicsURI, "Game.Physics");
    c->Set_Physics({});
    EXPECT_EQ(c->PhysicsURI, "");
}

TEST_F(GameConfig, PhysicsIsFoundAgainByItsURI)
{
    ConfigPtr config = Game::Config::Func__New();
    EXPECT_FALSE(config->Get_Physics().lock());
    config->PhysicsURI = "Game.Physics";
    EXPECT_EQ(config->Get_Physics().lock().Ptr(), QEN::gAPI->Find("Game.Physics").Ptr());
    // The getter does more than look up: it keeps the found node in the Physics field. This check
    // therefore has to come after the call above.
    EXPECT_EQ(config->Physics.lock().Ptr(), QEN::gAPI->Find("Game.Physics").Ptr());
}

TEST_F(GameConfig, StoredFormRoundTripsThroughXMLAndBinary)
{
    ConfigPtr config = Game::Config::Func__New();
    config->Canvases.push_back({ "Main", {} });
    config->Canvases.push_back({ "Side", {} });
    config->SpritePoses = { "Idle", "Walk" };
    // The slots come out as back 0, mid 1 and front 1, because mid leaves its slot open for front.
    // The check after reading depends on these numbers.
    config->Set_RenderGroups({ Group("back", Enum_RenderGroupSorting::E_None),
        Group("mid", Enum_RenderGroupSorting::E_NeighborGroup), Group("front", Enum_RenderGroupSorting::E_Group) });
    config->Set_Physics(QEN::gAPI->Find("Game.Physics"));
    config->LoadingFont.Size = 20;
    config->CursorHitTestFramerate = 15;
    config->VRScale = 50;
    config->VROffset = Root::Vector3(1, 2, 3);
    config->DefaultAxisY = Root::Vector3(0, -16, 0);
    config->DefaultCamera->Distance = 300;
    const String text = WriteXML(*config);
    // XPath counts elements from one, while the attribute names of a string array count from zero:
    // Canvases[2] is the second canvas, and SpritePoses1 is the second pose.
    const struct {
        const char* expression;
        const char* answer;
    } checks[] = {
        { "count(//Canvases)", "2" },
        { "string(//Canvases[2]/@ControlName)", "Side" },
        { "count(//RenderGroups)", "3" },
        { "string(//RenderGroups[2]/@Sorting)", "NeighborGroup" },
        // Order slots are the configuration's own numbering, never stored.
        { "count(//RenderGroups/@OrderIndex)", "0" },
        { "string(//@SpritePoses1)", "Walk" },
        { "string(//@Physics)", "Game.Physics" },
        { "string(//DefaultCamera/@Distance)", "300" },
        { "string(//DefaultAxisY/@Y)", "-16" },
        // Empty arrays and the older fields are not written.
        { "count(//Keybinds | //ScreenScenes | //@*[starts-with(name(), \"CanvasObject\")])", "0" },
    };
    for (const auto& check : checks)
        EXPECT_EQ(XPath(text, check.expression), check.answer) << check.expression << "\n" << text;

    ConfigPtr fromXML = Game::Config::Func__New();
    ReadXML(*fromXML, text);
    EXPECT_TRUE(*fromXML == *config) << WriteXML(*fromXML);
    // The name map and the order slots are built anew on reading. The group named front is at
    // array index 2 but in slot 1.
    EXPECT_EQ(fromXML->RenderGroupIndex.Get("front"), 2);
    EXPECT_EQ(fromXML->RenderGroups[2].OrderIndex, 1);

    String data;
    // Writer and reader work on the string through its address, so it has to outlive both of them.
    QEN::SerialBinaryWrite binaryWriter(&data);
    config->Serialize(&binaryWriter);
    ConfigPtr fromBinary = Game::Config::Func__New();
    QEN::SerialBinaryRead binaryReader(&data);
    fromBinary->Serialize(&binaryReader);
    EXPECT_TRUE(*fromBinary == *config);
}

TEST_F(GameConfig, DefaultCameraIsWrittenOnlyWhenChangedAndResetWhenAbsent)
{
    ConfigPtr config = Game::Config::Func__New();
    const String plain = WriteXML(*config);
    EXPECT_EQ(XPath(plain, "count(//DefaultCamera)"), "0") << plain;
    ConfigPtr changed = Game::Config::Func__New();
    // The text holds no camera, because a default one is left out. Reading must take that absence
    // as the default: keeping the 100 would make a stored default camera impossible to restore.
    changed->DefaultCamera->RangeFar = 100;
    ReadXML(*changed, plain);
    EXPECT_EQ(changed->DefaultCamera->RangeFar, 8192.0f);
    EXPECT_TRUE(*changed == *config);
}

TEST_F(GameConfig, ReadingTheGroupsAlreadyPresentKeepsTheNameMap)
{
    ConfigPtr config = Game::Config::Func__New();
    config->Set_RenderGroups({ Group("a", Enum_RenderGroupSorting::E_Group) });
    const String text = WriteXML(*config);
    // The marker names no group, so it can survive only if the map is left alone. It shows whether
    // reading rebuilt the map.
    config->RenderGroupIndex.Set("marker", 7);
    ReadXML(*config, text);
    EXPECT_EQ(config->RenderGroupIndex.Get("marker"), 7);
    // The name is changed directly in the array, so the stored groups no longer match. The next
    // reading replaces them and rebuilds the map, which drops the marker.
    config->RenderGroups[0].Name = "b";
    ReadXML(*config, text);
    EXPECT_EQ(config->RenderGroupIndex.Get("marker"), -1);
    EXPECT_EQ(config->RenderGroupIndex.Get("a"), 0);
}

TEST_F(GameConfig, OlderCanvasFieldsAreConvertedOnReading)
{
    struct Case {
        const char* name;
        const char* attributes;
        const char* children;
        std::vector<const char*> canvases;
    };
    // A single name is added after the names of the list, giving One and then Three. A list also
    // sets the number of canvases: with one name, the first canvas is renamed from Old to One and
    // the second is dropped.
    const Case cases[] = {
        { "single name", " CanvasObjectName=\"Main\"", "", { "Main" } },
        { "list of names", " CanvasObjectNames0=\"One\" CanvasObjectNames1=\"Two\"", "", { "One", "Two" } },
        { "name joins the list", " CanvasObjectName=\"Three\" CanvasObjectNames0=\"One\"", "", { "One", "Three" } },
        { "names give the existing canvases their names", " CanvasObjectNames0=\"One\"",
            "<Canvases ControlName=\"Old\"/><Canvases ControlName=\"Gone\"/>", { "One" } },
        { "current form", "", "<Canvases ControlName=\"Now\"/>", { "Now" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String fixture = String("<Game.Config") + c.attributes + ">" + c.children + "</Game.Config>";
        ASSERT_NE(XPath(fixture, "count(/*)"), "invalid") << fixture;
        ConfigPtr config = Game::Config::Func__New();
        ReadXML(*config, fixture);
        ASSERT_EQ(config->Canvases.size(), c.canvases.size()) << WriteXML(*config);
        for (size_t i = 0; i < c.canvases.size(); ++i)
            EXPECT_EQ(config->Canvases[i].ControlName, c.canvases[i]);
        // After conversion the older fields must be empty, so the names live in the canvases
        // alone.
        EXPECT_TRUE(config->CanvasObjectName.empty() && config->CanvasObjectNames.empty());
        // Written back in the current form only.
        const String written = WriteXML(*config);
        EXPECT_EQ(XPath(written, "count(//@*[starts-with(name(), \"CanvasObject\")])"), "0") << written;
        EXPECT_EQ(XPath(written, "count(//Canvases)"), std::to_string(c.canvases.size())) << written;
    }
}

// The caller has to keep the returned pointer for as long as the resource is needed, because the
// scene entries of a canvas do not keep it alive.
QEN::StrongPtr<Game::SceneResource> MakeResource(const char* name)
{
    QEN::StrongPtr<Game::SceneResource> resource = Game::SceneResource::Func__New();
    resource->Name = name;
    return resource;
}

TEST_F(GameConfig, OldSceneListBecomesTheFirstCanvasScenes)
{
    // Both resources stay in local variables so that the canvas entries can still be locked
    // further down.
    auto a = MakeResource("a");
    auto b = MakeResource("b");
    ConfigPtr config = Game::Config::Func__New();
    config->CanvasObjectName = "Main";
    config->ScreenScenes = { a, b };
    // Called directly here, without reading any stored text, so the test covers the conversion by
    // itself.
    config->ConvertOldFields();
    ASSERT_EQ(config->Canvases.size(), 1u);
    EXPECT_EQ(config->Canvases[0].ControlName, "Main");
    ASSERT_EQ(config->Canvases[0].Scenes.size(), 2u);
    EXPECT_EQ(config->Canvases[0].Scenes[1].lock().Ptr(), b.Ptr());
    EXPECT_TRUE(config->ScreenScenes.empty());
    // Scenes replace those of an existing first canvas, which keeps its name.
    config->ScreenScenes = { b };
    config->ConvertOldFields();
    EXPECT_EQ(config->Canvases[0].ControlName, "Main");
    // One scene and not three: a second conversion replaces the list instead of adding to it.
    ASSERT_EQ(config->Canvases[0].Scenes.size(), 1u);
    EXPECT_EQ(config->Canvases[0].Scenes[0].lock().Ptr(), b.Ptr());

    // Canvas equality compares the resources each entry locks to; two expired entries are equal.
    Game::ConfigCanvas x { "Main", { a } }, y { "Main", { a } }, z { "Main", { b } };
    EXPECT_TRUE(x == y);
    EXPECT_TRUE(x != z);
    // The resources are temporaries that are gone once the declaration ends. Both entries then
    // lock to nothing, and the names g1 and g2 no longer make a difference.
    Game::ConfigCanvas gone1 { "Main", { MakeResource("g1") } }, gone2 { "Main", { MakeResource("g2") } };
    EXPECT_TRUE(gone1 == gone2);
}

TEST_F(GameConfig, CanvasesMoveAndCompareByCount)
{
    QEN::Array<Game::ConfigCanvas> canvases { { "A", {} }, { "B", {} }, { "C", {} } };
    auto names = [](const QEN::Array<Game::ConfigCanvas>& list) {
        String text;
        for (const Game::ConfigCanvas& canvas : list)
            text += canvas.ControlName;
        return text;
    };
    QEN::Array<Game::ConfigCanvas> moved = canvases;
    // The target index is the place the element has after the move: A taken from 0 and put at 2
    // gives BCA, and C taken from 2 and put at 0 gives CAB.
    QEN::Serial::MoveElement(moved, 0, 2);
    EXPECT_EQ(names(moved), "BCA");
    moved = canvases;
    QEN::Serial::MoveElement(moved, 2, 0);
    EXPECT_EQ(names(moved), "CAB");
    QEN::Array<Game::ConfigCanvas> two { { "A", {} }, { "B", {} } };
    // A count of 2 compares the first two elements, so the extra C is ignored. With -1 the
    // different lengths make the arrays unequal, and a count of 3 is false when one array has just
    // two elements.
    EXPECT_TRUE(Game::ValueArrayEquals(canvases, two, 2));
    EXPECT_FALSE(Game::ValueArrayEquals(canvases, two, -1));
    EXPECT_FALSE(Game::ValueArrayEquals(two, canvases, 3));
}

TEST_F(GameConfig, LuaSurface)
{
    lua_State* state = State();
    ConfigPtr config = Game::Config::Func__New();
    // The raw set takes the key and the value off the stack and leaves the table of globals, which
    // the final pop removes, so the stack ends at its former height.
    lua_pushglobaltable(state);
    lua_pushliteral(state, "config");
    // The pointer is passed as the base type, yet a chunk below reads VROffset through it. The Lua
    // side therefore has to offer the fields of the object's actual class.
    QEN::LuaPushObject(state, QEN::StrongPtr<Root::Config>(config));
    lua_rawset(state, -3);
    lua_pop(state, 1);
    // Shared start of the group chunks: g builds a group, and orders lists names with their slots,
    // such as "a0 b1". The loop runs from 0 to size minus 1 because the array methods count from
    // zero, unlike Lua tables.
    const String groups = "local function g(name, sorting) local r = Game.RenderGroup() r.Name = name "
                          "r.Sorting = sorting return r end "
                          "local function orders(c) local t = {} for i = 0, c:_Size_RenderGroups() - 1 do "
                          "local r = c:_GetAt_RenderGroups(i) t[#t + 1] = r.Name .. r.OrderIndex end "
                          "return table.concat(t, ' ') end ";
    // Each change to the groups numbers them again: removing a from "a0 b1" leaves b0, and a
    // neighbour z put first shares slot 0 with a. Inserting a pose places it before the first
    // match, so Run comes before the first Walk. A newly made group with the same name and sorting
    // as b removes nothing, while the one fetched from the configuration does. An added canvas is
    // a copy, as renaming k afterwards leaves Main in the array.
    const struct {
        String chunk;
        const char* result;
        // Left null where a chunk must log nothing at all; otherwise it is text that must appear
        // in an error.
        const char* logged = nullptr;
    } cases[] = {
        { "local c = Game.Config() return #c.Canvases .. #c.RenderGroups .. #c.SpritePoses .. "
          "c:_Size_SpritePoses() .. c.CursorHitTestFramerate .. ' ' .. c.VRScale .. ' ' .. c.DefaultAxisZ.Z",
            "000030.0 100.0 32.0" },
        { "local c = Game.Config() c.SpritePoses = {'Idle', 'Walk', 'Walk'} c:_Insert_SpritePoses('Walk', 'Run') "
          "return table.concat(c.SpritePoses, ',') .. ' ' .. c:_GetBackAt_SpritePoses(0) .. c:_GetAt_SpritePoses(0)",
            "Idle,Run,Walk,Walk WalkIdle" },
        { "local c = Game.Config() c.SpritePoses = {'Idle'} c:_Remove_SpritePoses('Jump') return #c.SpritePoses", "1" },
        { groups
                + "local c = Game.Config() c:_Add_RenderGroups(g('a', 2)) c:_Add_RenderGroups(g('b', 1)) "
                  "c:_Add_RenderGroups(g('c', 0)) return orders(c)",
            "a0 b0 c1" },
        { groups
                + "local c = Game.Config() c.RenderGroups = {g('a', 0), g('b', 0)} c:_RemoveAt_RenderGroups(0) "
                  "return orders(c)",
            "b0" },
        { groups
                + "local c = Game.Config() c.RenderGroups = {g('a', 0), g('b', 0)} "
                  "local found = c:_GetAt_RenderGroups(1) local other = g('b', 0) "
                  "c:_Remove_RenderGroups(other) local before = orders(c) c:_Remove_RenderGroups(found) "
                  "return before .. '|' .. orders(c)",
            "a0 b1|a0" },
        { groups
                + "local c = Game.Config() c:_Add_RenderGroups(g('a', 0)) c:_InsertAt_RenderGroups(0, g('z', 3)) "
                  "return orders(c)",
            "z0 a0" },
        { groups
                + "local c = Game.Config() c:_Add_RenderGroups(g('a', 0)) c:_SetAt_RenderGroups(5, g('q', 0)) "
                  "return orders(c)",
            "a0", "Invalid 'Game.RenderGroup' array index: 5, size: 1" },
        { "local c = Game.Config() local k = Game.ConfigCanvas() k.ControlName = 'Main' c:_Add_Canvases(k) "
          "k.ControlName = 'Other' return c:_GetAt_Canvases(0).ControlName .. #c.Canvases",
            "Main1" },
        { "local k = Game.ConfigCanvas() return '[' .. k.ControlName .. ']'", "[]" },
        { "local c = Game.Config() c.DefaultCamera.Distance = 42 local d = c:_Clone() return d.DefaultCamera.Distance "
          ".. tostring(d ~= c)",
            "42.0true" },
        { "return config.VROffset.X .. config.LoadingFont.Size", "0.012" },
        { "local ok, e = pcall(function() Game.Config():_Add_SpritePoses() end) return e",
            "test:1: Function 'Game::Config::_Add_SpritePoses' expected 1 argument(s), but 0 was provided." },
        { "local ok, e = pcall(function() Game.Config():_Add_RenderGroups(5) end) return tostring(ok)", "false" },
    };
    for (const auto& entry : cases) {
        // A new capture for each chunk keeps the messages of one case out of the count of the
        // next.
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // The result is compared over the length of the expected text, so anything after it is
        // accepted. The expected "0.012" is two values side by side: 0.0 from VROffset.X and 12
        // from the font size.
        EXPECT_EQ(result.substr(0, std::strlen(entry.result)), entry.result) << entry.chunk << "\n" << result;
        if (entry.logged)
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << entry.chunk << "\n" << log.Text();
    }
}

} // namespace
