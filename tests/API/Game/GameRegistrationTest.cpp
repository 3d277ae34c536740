// The Game module on the real descriptions: the spawned tree's totals, the type registration and the generated
// member registration, the stops at a missing node, and the machinery the Game classes are made with.
#include "API/Game/GameModule.h"
#include "API/Game/GameTypes.h"
#include "API/Root/RootModule.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaBoundary.h"
#include "Game/GameHandles.gen.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

using Root::APINode;
using Root::Enum_APINodeGeneratedFlags;
using GameNode = QEN::StrongPtr<APINode>;

constexpr uint32_t kGameRegistered = uint32_t(Enum_APINodeGeneratedFlags::E_registered);
constexpr uint32_t kGameHiddenKinds
    = uint32_t(Enum_APINodeGeneratedFlags::E_getter) | uint32_t(Enum_APINodeGeneratedFlags::E_setter) | 0xFFE00u;

String ReadGameSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The descriptions the Game module's types name come first, as the plug-in list orders them.
void BuildGameTree(const String& gameText)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadGameSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    for (const char* other : { "API/GUI/GUI.xml", "API/OpenGL/OpenGL.xml", "API/Audio/Audio.xml" })
        QEN::gAPI->ReadPluginText(ReadGameSource(other));
    QEN::gAPI->ReadPluginText(gameText);
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
}

GameNode Game(const String& path)
{
    GameNode node = QEN::gAPI->Find("Game." + path);
    EXPECT_TRUE(node) << path;
    return node;
}

bool Hidden(const APINode& node)
{
    return (uint32_t(node.GeneratedFlags) & kGameHiddenKinds) != 0;
}

// The prefix of a hidden node's name: "_Get_", "_Set_", "_GetAt_" ...
String HiddenKind(const APINode& node)
{
    return node.Name.substr(0, node.Name.find('_', 1) + 1);
}

// The description without the element that starts with the given text (a whole class when it opens one).
String Without(String text, const String& start)
{
    const size_t at = text.find(start);
    EXPECT_NE(at, String::npos) << start;
    const bool block = start.find("<class") != String::npos;
    const String closing = block ? "    </class>\n" : "\n";
    text.erase(at, text.find(closing, at) + closing.size() - at);
    return text;
}

class GameTree : public ::testing::Test {
protected:
    void SetUp() override { BuildGameTree(ReadGameSource("API/Game/Game.xml")); }
    void TearDown() override { QEN::gAPI.reset(); }
};

TEST_F(GameTree, SpawnedNodesAndHiddenKinds)
{
    const GameNode module = QEN::gAPI->Find("Game");
    ASSERT_TRUE(module);
    std::map<String, int> hidden;
    int classes = 0;
    for (GameNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module)) {
        classes += node->Is(Root::Enum_APINodeType::E_class) ? 1 : 0;
        if (Hidden(*node))
            ++hidden[HiddenKind(*node)];
    }
    EXPECT_EQ(classes, 47);
    std::map<String, int> expected { { "_Get_", 329 }, { "_Branch_", 42 }, { "_Set_", 342 } };
    for (const char* array : { "_GetAt_", "_GetBackAt_", "_Size_", "_Add_", "_InsertAt_", "_Insert_", "_RemoveAt_",
             "_Remove_", "_SetAt_", "_SetBackAt_", "_Clear_" })
        expected[array] = 48;
    EXPECT_EQ(hidden, expected);

    // Booleans branch instead of getting; a boolean array has both its branch and its eleven array nodes.
    EXPECT_TRUE(QEN::gAPI->Find("Game.Input._Branch_Valid"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Input._Get_Valid"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Input._Set_Valid"));
    EXPECT_TRUE(QEN::gAPI->Find("Game.Keybind._Branch_PlayerPresses"));
    EXPECT_TRUE(QEN::gAPI->Find("Game.Keybind._Clear_PlayerPresses"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Keybind._Get_PlayerPresses"));
    // Repeated members have no hidden nodes of their own; abstract classes have no constructor.
    EXPECT_TRUE(QEN::gAPI->Find("Game.Scene.PhysicsSolid"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Scene._Branch_PhysicsSolid"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Actor._Get_BoundingBox"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Shape._New"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Physics._Clone"));
    EXPECT_FALSE(QEN::gAPI->Find("Game.Input._Clone"));
    EXPECT_TRUE(QEN::gAPI->Find("Game.ActorPose._New2"));
}

TEST_F(GameTree, TheTypeTableFollowsTheDescription)
{
    size_t count = 0;
    const Game::TypeRow* rows = Game::TypeRows(count);
    std::vector<String> described;
    for (const GameNode& child : QEN::gAPI->Find("Game")->Children)
        if (child && child->Is(Root::Enum_APINodeType::E_class))
            described.push_back(child->GetURI());
    ASSERT_EQ(count, described.size());
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(rows[i].name, described[i]);
    EXPECT_EQ(String(rows[0].name), "Game.Input");
    EXPECT_EQ(String(rows[46].name), "Game.Config");
}

class GameRegistration : public GameTree {
protected:
    void SetUp() override
    {
        GameTree::SetUp();
        QEN::ResetGlueRegistrationTotals();
        Root::RegisterTypes();
        QEN::LogCapture log;
        Game::RegisterTypes();
        Game::RegisterMembers();
        m_log = log.Text();
    }
    String m_log;
};

TEST_F(GameRegistration, EveryHeldNodeMarkedAndNoHiddenOne)
{
    EXPECT_EQ(m_log, "");
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    EXPECT_EQ(totals.records, 2301);
    EXPECT_EQ(totals.declared, 718);
    int marked = 0;
    int markedHidden = 0;
    const GameNode module = QEN::gAPI->Find("Game");
    for (GameNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module)) {
        const bool registered = (uint32_t(node->GeneratedFlags) & kGameRegistered) != 0;
        marked += registered ? 1 : 0;
        markedHidden += registered && Hidden(*node) ? 1 : 0;
    }
    EXPECT_EQ(marked, 718);
    EXPECT_EQ(markedHidden, 0);
}

TEST_F(GameRegistration, HeldNodesKeepTheirHandles)
{
    struct Case {
        const QEN::StrongPtr<APINode>& handle;
        const char* path;
    } cases[] = {
        { Game::g_property_Game_Input_KeyboardKey, "Input.KeyboardKey" },
        { Game::g_function_Game_PluginValidate, "PluginValidate" },
        { Game::g_function_Game_GameState_Tick, "GameState.Tick" },
        { Game::g_function_Game_Scene_SceneTick, "Scene.SceneTick" },
        { Game::g_event_Game_Keybind_Pressed, "Keybind.Pressed" },
        { Game::g_enum_Game_HologramParameters_HologramType, "HologramParameters.HologramType" },
        { Game::g_flags_Game_PhysicsQueued, "PhysicsQueued" },
        { Game::g_function_Game_KeybindsData__Copy, "KeybindsData._Copy" },
        { Game::g_function_Game_ActorLayer__New2, "ActorLayer._New2" },
        { Game::g_property_Game_Camera_PhysicsGravityFactor, "Camera.PhysicsGravityFactor" },
        { Game::g_function_Game_Speaker_Tick, "Speaker.Tick" },
        { Game::g_property_Game_State, "State" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.handle.Ptr(), Game(c.path).Ptr());
        EXPECT_TRUE(uint32_t(c.handle->GeneratedFlags) & kGameRegistered);
    }
    // Every class is built and has its callers; of the module's own nodes, only the plug-in callbacks, the grid
    // functions and the game state's node have them, and no module node has a creator or a look-up.
    const GameNode module = QEN::gAPI->Find("Game");
    const std::set<String> built = { "Game.Object", "Game.Physics", "Game.PhysicsForce", "Game.Shape", "Game.ShapeBox",
        "Game.ShapeCapsule", "Game.PhysicsShape", "Game.ActorLayer", "Game.ActorPose", "Game.Scene", "Game.Camera",
        "Game.Speaker", "Game.GameState", "Game.Location", "Game.RenderGroup", "Game.Light", "Game.Config", "Game.View",
        "Game.Label", "Game.ConfigCanvas", "Game.HologramParameters", "Game.ResourceHologramParametersMetadata",
        "Game.SpriteSequenceKey", "Game.SpriteSequenceKeyPosition", "Game.SpriteSequenceKeyScale",
        "Game.SpriteSequenceKeyOrientation", "Game.SpriteSequenceKeyColor", "Game.SpriteSequenceTrack",
        "Game.SpriteSequenceResult", "Game.SpriteSequence", "Game.SpritePose", "Game.SpriteTile",
        "Game.SpriteAnimationFrame", "Game.SpriteAnimation", "Game.SpriteAsset", "Game.SpriteData", "Game.Sprite",
        "Game.Hologram", "Game.GameCanvas", "Game.GameCursor", "Game.SceneResource", "Game.Tilepatch", "Game.Actor",
        "Game.Input", "Game.Keybind", "Game.KeybindsData", "Game.Keybinds" };
    // The plug-in callbacks and the grid functions of the module itself are bound too.
    const std::set<String> boundFunctions = { "Game.PluginValidate", "Game.PluginStart", "Game.PluginStop",
        "Game.PluginDone", "Game.GetGridCoordByVector", "Game.GetGridVectorByCoord", "Game.State", "Game._Get_State" };
    for (GameNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module)) {
        SCOPED_TRACE(node->GetURI());
        GameNode owner = node;
        while (owner && !owner->Is(Root::Enum_APINodeType::E_class))
            owner = owner->Parent.lock();
        if ((owner && built.count(owner->GetURI())) || boundFunctions.count(node->GetURI()))
            continue;
        EXPECT_FALSE(node->ScripterCaller || node->LuaCaller || node->LuaSetter);
        EXPECT_FALSE(node->Get_NewFunction() || node->Get_FindURI());
    }
    EXPECT_TRUE(Game("Object")->Get_NewFunction());
    EXPECT_TRUE(Game("Object.Push")->LuaCaller);
    EXPECT_TRUE(Game("Physics.Step")->LuaCaller);
}

int CallStoredCaller(lua_State* state)
{
    auto* call = reinterpret_cast<APINode::LuaCallerType>(lua_touserdata(state, lua_upvalueindex(1)));
    return call(state, nullptr);
}

// A Lua caller run on a fresh state with nothing on the stack: the text of the error it raises.
String LuaCallerErrorWithoutArguments(APINode::LuaCallerType caller)
{
    lua_State* state = luaL_newstate();
    lua_pushlightuserdata(state, reinterpret_cast<void*>(caller));
    lua_pushcclosure(state, QEN::LuaEntry<CallStoredCaller>, 1);
    String text;
    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
        text = lua_tostring(state, -1);
    lua_close(state);
    return text;
}

// With every class built, the registration stores every caller the description asks for: the native callers of
// the constructors, setters, plug-in callbacks and ticks, a Lua function in every property, method, constructor,
// clone, array and hidden node, and a Lua setter in every property that can be set. The four callback nodes keep
// the callback form, which packs the call instead of running it.
TEST_F(GameRegistration, EveryDeclaredCallerIsStored)
{
    int scripterCallers = 0, luaCallers = 0, luaSetters = 0, examined = 0;
    std::vector<String> unbound;
    const GameNode module = QEN::gAPI->Find("Game");
    for (GameNode node = module; node; node = QEN::ApiBuilder::NextNode(node, module)) {
        scripterCallers += node->ScripterCaller ? 1 : 0;
        luaCallers += node->LuaCaller ? 1 : 0;
        luaSetters += node->LuaSetter ? 1 : 0;
        // Held members and hidden nodes; the copy and equality markers are bound through the type instead.
        const bool held = (uint32_t(node->GeneratedFlags) & kGameRegistered) != 0
            && (node->Is(Root::Enum_APINodeType::E_property) || node->Is(Root::Enum_APINodeType::E_function));
        if (!(held || Hidden(*node)) || node->Name == "_Copy" || node->Name == "_Equal")
            continue;
        ++examined;
        if (!node->LuaCaller)
            unbound.push_back(node->GetURI());
    }
    EXPECT_EQ(scripterCallers, 396);
    EXPECT_EQ(luaCallers, 1877);
    EXPECT_EQ(luaSetters, 403);
    // The nodes with a Lua function are exactly the held members and hidden nodes.
    EXPECT_EQ(examined, 1877);
    EXPECT_EQ(unbound, std::vector<String>());

    const struct {
        const char* path;
        const char* error;
    } callbacks[] = {
        { "PluginValidate",
            "Function 'Game::_Callback_PluginValidate' expected 1 argument(s), but 0 was provided. "
            "(Game._Callback_PluginValidate(Config: Game.Config))" },
        { "PluginStart",
            "Function 'Game::_Callback_PluginStart' expected 1 argument(s), but 0 was provided. "
            "(Game._Callback_PluginStart(Config: Game.Config))" },
        { "GameState.Tick",
            "Function 'Game::GameState::_Callback_Tick' expected 1 argument(s), but 0 was provided. "
            "(Game.GameState._Callback_Tick(This: Game.GameState))" },
        { "Scene.SceneTick",
            "Function 'Game::Scene::_Callback_SceneTick' expected 1 argument(s), but 0 was provided. "
            "(Game.Scene._Callback_SceneTick(This: Game.Scene))" },
    };
    for (const auto& callback : callbacks) {
        SCOPED_TRACE(callback.path);
        const GameNode node = Game(callback.path);
        ASSERT_TRUE(node && node->LuaCaller && node->ScripterCaller);
        EXPECT_EQ(LuaCallerErrorWithoutArguments(node->LuaCaller), callback.error);
    }
}

// A class node the description lacks: reported once by the type registration, the rest of the list bound; the member
// registration names the class and its first member with the description they belong in, leaves them unbound and
// binds the classes after it.
TEST(GameRegistrationGaps, AMissingTypeIsReportedAndTheRestIsBound)
{
    BuildGameTree(Without(ReadGameSource("API/Game/Game.xml"), "    <class Name=\"Keybind\" Type=\"Root.Instance\">"));
    Root::RegisterTypes();
    Root::RegisterMembers();
    {
        QEN::LogCapture log;
        Game::RegisterTypes();
        int reported = 0;
        for (const QEN::LogRecord& entry : log.Entries())
            reported += entry.message == "Could not register type." && entry.level == Root::Enum_LogLevel::E_Error;
        EXPECT_EQ(reported, 1) << log.Text();
        EXPECT_EQ(log.Count(), 1u) << log.Text();
    }
    QEN::LogCapture log;
    Game::RegisterMembers();
    const std::vector<QEN::LogRecord> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u) << log.Text();
    EXPECT_EQ(entries[0].message, "API/Game.xml does not describe Game.Keybind that the player binds: left unbound.");
    EXPECT_EQ(entries[1].message.rfind("API/Game.xml does not describe Game.Keybind.", 0), 0u) << entries[1].message;
    for (const QEN::LogRecord& entry : entries)
        EXPECT_EQ(entry.level, Root::Enum_LogLevel::E_Error);
    EXPECT_TRUE(Game("Scene.DefaultCamera")->LuaCaller);
    QEN::gAPI.reset();
}

// One hidden node missing: it alone is reported and left unbound; the records before and after it take effect.
TEST(GameRegistrationGaps, AMissingHiddenNodeIsReportedAndTheRestIsBound)
{
    BuildGameTree(ReadGameSource("API/Game/Game.xml"));
    GameNode config = QEN::gAPI->Find("Game.Config");
    ASSERT_TRUE(config);
    auto& children = config->Children;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] && children[i]->Name == "_Clear_Canvases") {
            children.RemoveAt(int32_t(i));
            break;
        }
    ASSERT_FALSE(QEN::gAPI->Find("Game.Config._Clear_Canvases"));
    Root::RegisterTypes();
    Root::RegisterMembers();
    Game::RegisterTypes();
    QEN::LogCapture log;
    Game::RegisterMembers();
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error,
        "API/Game.xml does not describe Game.Config._Clear_Canvases that the player binds: left unbound."))
        << log.Text();
    EXPECT_TRUE(Game("Config._Size_Canvases")->LuaCaller);
    EXPECT_TRUE(Game("Scene.DefaultCamera")->LuaCaller);
    QEN::gAPI.reset();
}

// A class made the way every Game class is: Func__New owns the object before Constructor and PostInit run.
class GameProbe : public QEN::Abstract {
    QEN_OBJECT(GameProbe)

public:
    static QEN::StrongPtr<GameProbe> Func__New() { return Game::NewObject<GameProbe>(); }
    void Constructor()
    {
        selfInConstructor = GetThis().lock().Ptr() == this;
        ++steps;
    }
    void PostInit()
    {
        selfInPostInit = GetThis().lock().Ptr() == this;
        steps *= 10;
    }
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override
    {
        *this = *static_cast<const GameProbe*>(QEN::CheckPointer(other));
    }
    bool operator==(const GameProbe& other) const { return value == other.value; }

    int value = 0;
    int steps = 0;
    bool selfInConstructor = false;
    bool selfInPostInit = false;

protected:
    GameProbe() = default;
    GameProbe(const GameProbe& other) = default;
    GameProbe& operator=(const GameProbe& other) = default;
};

} // namespace

QEN_READABLE_TYPE_NAME(GameProbe, "class GameProbe")

namespace {

TEST_F(GameTree, CreationBindingAndGuardsOfAGameClass)
{
    Root::RegisterTypes();
    const Game::TypeRow rows[] = {
        { "Game.Missing", &Game::BindCreatable<GameProbe> },
        { "Game.GameState", &Game::BindCreatable<GameProbe> },
        { "Game.Input", nullptr },
    };
    {
        QEN::LogCapture log;
        Game::BindTypeRows(rows, std::size(rows));
        EXPECT_EQ(log.Count(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Could not register type.")) << log.Text();
    }
    GameNode type = Root::NodeOf(GameProbe::sType);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->GetURI(), "Game.GameState");
    ASSERT_TRUE(type->Get_NewFunction());
    // An engine object has no raw copy: its copies go through AbstractClone.
    EXPECT_TRUE(type->Get_EqualFunction() && type->Get_SerializeFunction());
    EXPECT_FALSE(type->Get_CopyFunction());

    // Two creations, two objects, each owned and knowing itself from its first step on.
    QEN::StrongPtr<QEN::Abstract> first = type->Get_NewFunction()();
    QEN::StrongPtr<QEN::Abstract> second = type->Get_NewFunction()();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Ptr(), second.Ptr());
    auto* probe = static_cast<GameProbe*>(first.Ptr());
    EXPECT_EQ(probe->steps, 10);
    EXPECT_TRUE(probe->selfInConstructor);
    EXPECT_TRUE(probe->selfInPostInit);
    EXPECT_EQ(probe->GetThis().lock().Ptr(), probe);

    // Clone, overwrite and equality: copies share nothing but values, and a clone never runs Constructor.
    probe->value = 7;
    QEN::StrongPtr<QEN::Abstract> copy = probe->AbstractClone();
    auto* cloned = static_cast<GameProbe*>(copy.Ptr());
    EXPECT_EQ(cloned->value, 7);
    EXPECT_EQ(cloned->GetThis().lock().Ptr(), cloned);
    second->Overwrite(first);
    EXPECT_EQ(static_cast<GameProbe*>(second.Ptr())->value, 7);
    EXPECT_TRUE(*cloned == *probe);

    // The typed guard passes a live handle and stops on a null one with the class's type.
    QEN::StrongPtr<GameProbe> live = QEN::StaticCast<GameProbe>(first);
    EXPECT_EQ(QEN::CheckPointer(live), probe);
    EXPECT_EXIT(
        {
            QEN::StrongPtr<GameProbe> none;
            QEN::CheckPointer(none);
        },
        ::testing::ExitedWithCode(1), "Unexpected null pointer of type: Game.GameState");
    GameProbe::sType.reset();
}

TEST_F(GameTree, ResourceLookUpsNeedABoundType)
{
    Root::RegisterTypes();
    auto lookUp = [](const String&, const QEN::StrongPtr<QEN::Abstract>&, const QEN::StrongPtr<APINode>&) {
        return QEN::StrongPtr<QEN::Abstract>();
    };
    QEN::WeakPtr<APINode> bound = Game("Sprite");
    QEN::LogCapture log;
    Game::RegisterResourceURI(bound, +lookUp);
    EXPECT_TRUE(Game("Sprite")->Get_FindURI());
    EXPECT_EQ(log.Count(), 0u);
    QEN::WeakPtr<APINode> unbound;
    Game::RegisterResourceURI(unbound, +lookUp);
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Type is not registered.")) << log.Text();
    EXPECT_FALSE(Game("Keybinds")->Get_FindURI());
}

} // namespace
