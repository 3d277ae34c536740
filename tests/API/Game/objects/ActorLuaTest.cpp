// The Lua surface of Game::Actor, Game::ActorLayer and Game::ActorPose through the generated glue: constructors with
// their defaults, borrowed layers and poses, the setters, the array members, count and type errors; and a script
// that asks for a pose while its sprite loads, paused and repeated by the engine until the sprite is there.
#include "ActorFixture.h"

#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaValues.h"
#include "Engine/Lua/ScriptContext.h"
#include "LuaEval.h"
#include "WaitFrame.h"

#include <cstring>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// Every chunk here works on one small scene: tile 0 of a sprite with a single pose, "walk", and an
// actor whose one layer shows that tile. SetUp builds both and Publish gives them to Lua under the
// names sprite and hero. Eval then runs a chunk to its end and returns its text, while Run starts
// a script that may still be waiting when it returns and needs Frame to go on.
class ActorLua : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        QEN::StrongPtr<Game::SpriteData> data = Data();
        QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
        QEN::StrongPtr<Game::SpriteSequence> sequence = AddSequence(AddPose(tile, "walk"), 0);
        // The duration belongs to the pose, the sequence's parent. The table relies on it:
        // PlayPose('walk', 0, 4) fits these 2 seconds into 4, giving a speed of 0.5.
        sequence->Parent.lock()->SequenceDuration = 2.0f;
        // The track carries attachment 1 and no other, so a query for index 1 finds one point and
        // a query for index 0 finds none.
        sequence->Tracks[0]->AttachmentIndex = 1;
        // Three different coordinates make a mixed-up axis visible: the attachment row reads X as
        // 1.0 and Z as 3.0.
        sequence->Tracks[0]->KeysPosition.push_back(Game::SpriteSequenceKeyPosition(0, Root::Vector3(1, 2, 3)));
        sprite = MakeSprite(data);
        hero = MakeActor({ Layer(sprite, 0) });
        Publish("sprite", QEN::StrongPtr<QEN::Abstract>(sprite));
        Publish("hero", QEN::StrongPtr<QEN::Abstract>(hero));
    }
    void TearDown() override
    {
        // This list is static, so a callback left by a script that was still waiting would
        // otherwise be carried into the next test.
        Root::SystemInfo::WaitCallbacks.clear();
        // Released here because the fixture's members are destroyed only after TearDown, when the
        // base class has already taken down its part.
        hero = nullptr;
        sprite = nullptr;
        ActorFixture::TearDown();
    }
    // Makes the object known by one name in two places: the Lua globals and the engine's "App"
    // scope.
    void Publish(const char* name, const QEN::StrongPtr<QEN::Abstract>& object)
    {
        lua_State* state = State();
        // The table, the key and the value are pushed in this order because lua_rawset expects the
        // table at -3 once the other two lie above it. It pops the key and value, and the final
        // pop takes the table, so the stack ends at the height it had. A raw set also runs no
        // metamethod of the globals table.
        lua_pushglobaltable(state);
        lua_pushstring(state, name);
        QEN::LuaPushObject(state, object);
        lua_rawset(state, -3);
        lua_pop(state, 1);
        // The parameter's static type is only QEN::Abstract, so the variant's type node is looked
        // up from the type the object itself reports.
        Root::InstanceValue(m_engine->GetScope("App"), name)
            = Root::Variant::VariantFromPointer(object, Root::NodeOf(object->GetType(false)));
    }
    // The cast is unchecked: the scripter registered under 3 has to be the Lua one.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    // A chunk evaluated while a script context is current, as for a call from a running script.
    String Eval(const String& chunk)
    {
        QEN::ScriptContext context = QEN::ScriptContext::Create(m_engine.get());
        // The engine gets the address of a local here, so the pointer must be taken back before
        // this function returns.
        m_engine->mContext = &context;
        const String result = QENTest::EvalChunk(State(), chunk);
        // Resets to null, not to an earlier context, so Eval is meant for calls made while no
        // other context is current.
        m_engine->mContext = nullptr;
        return result;
    }
    // A script run by the engine, resumed by the frames of Frame.
    void Run(const String& code)
    {
        QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        QEN::ScriptContext context = QEN::ScriptContext::Create(m_engine.get(), nullptr, nullptr, nullptr, script);
        // Returning does not mean the script has finished: a call that has to wait leaves it
        // paused, with its later statements not yet run.
        m_engine->RunScript(script, context);
    }
    static void Frame() { QENTest::RunWaitFrame(); }

    // The hero's layer refers to the sprite weakly, so a strong handle such as this one has to
    // last as long as the layer is used.
    QEN::StrongPtr<Game::Sprite> sprite;
    QEN::StrongPtr<Game::Actor> hero;
};

// One row of the table: a Lua chunk, the start of the text it must return, and the error it must
// log, if any.
struct ActorLuaCase {
    String chunk;
    // Compared as a prefix, so a row can stop before the part of a message it does not pin down,
    // as those ending in "found: " do.
    const char* result;
    // Null means more than "not checked": such a row fails if any error is logged.
    const char* logged = nullptr;
};

TEST_F(ActorLua, MembersThroughTheGlue)
{
    // Most rows join several values without separators, so read them with Lua's number format in
    // mind: integers print bare and floats with a fraction. "2-11.01.01.01.0true" is tile 2,
    // attachment -1, four colour parts of 1.0 and true; "walk1.00.000.00.00" is walk, 1.0, 0.0, 0,
    // 0.0, 0.0 and 0. A tile of 2^32 + 5 reads back as 5, its low 32 bits. Lua tables count from 1
    // but the _GetAt_ family from 0, so Layers[1] and _GetAt_Layers(0) are the same layer.
    const ActorLuaCase cases[] = {
        // Constructors and their defaults.
        { "local l = Game.ActorLayer(sprite, 2) local c = l.TintColor "
          "return l.Tile .. l.Attachment .. c.Red .. c.Green .. c.Blue .. c.Alpha .. tostring(l.Sprite == sprite)",
            "2-11.01.01.01.0true" },
        { "local l = Game.ActorLayer(sprite, 2, Root.ColorHDR(0.5, 0, 0, 1), 4) return l.TintColor.Red .. l.Attachment",
            "0.54" },
        { "local ok, e = pcall(function() return Game.ActorLayer(sprite) end) return e",
            "test:1: Function 'Game::ActorLayer::_New2' expected 2 to 4 arguments, but 1 was provided." },
        { "local ok, e = pcall(function() return Game.ActorLayer(sprite, 0, 3) end) return e",
            "test:1: Value of type 'Root.ColorHDR' expected; found: " },
        { "local p = Game.ActorPose('walk') "
          "return p.Name .. p.Speed .. p.Time .. p.Limit .. p.EndTime .. p.Duration .. p.Counter",
            "walk1.00.000.00.00" },
        { "local p = Game.ActorPose('run', 2, 0.5, 2.5, 1, 3) return p.Speed .. p.Time .. p.Limit .. p.EndTime .. "
          "p.Duration",
            "2.00.501.03.0" },
        { "local ok, e = pcall(function() return Game.ActorPose('a', 1, 2, 3, 4, 5, 6) end) return e",
            "test:1: Function 'Game::ActorPose::_New2' expected 1 to 6 arguments, but 7 was provided." },
        // A layer's sprite is weak: once Lua drops the only handle, the getter gives a null handle, not nil.
        { "local l = Game.ActorLayer(Game.Sprite(), 0) collectgarbage() collectgarbage() "
          "return tostring(l.Sprite == null) .. type(l.Sprite)",
            "trueuserdata" },
        // Setters of the records, and the 32-bit integer rule.
        { "local l = Game.ActorLayer._New() l.Tile = 2^32 + 5 l.Attachment = 3 l.Sprite = sprite l.TintColor = "
          "Root.ColorHDR(0, 1, 0, 1) return l.Tile .. l.Attachment .. l.TintColor.Green .. tostring(l.Sprite == "
          "sprite)",
            "531.0true" },
        { "local l = Game.ActorLayer(sprite, 0) l.Sprite = null return tostring(l.Sprite == null)", "true" },
        { "local p = Game.ActorPose._New() p.Name = 'x' p.Speed = -1 p.Counter = 7 p:_Set_Limit(2) "
          "return p.Name .. p.Speed .. p.Counter .. p.Limit",
            "x-1.072" },
        { "local ok, e = pcall(function() local p = Game.ActorPose._New() p:_Set_Speed() end) return e",
            "test:1: Setter function 'Game::ActorPose::Speed' expected 1 argument, but 0 was provided." },
        { "local ok, e = pcall(function() Game.ActorLayer._New().TintColor = 3 end) return e",
            "test:1: Value of type 'Root.ColorHDR' expected; found: " },
        // The actor's layers are borrowed records: editing one changes the actor; growing the table does not.
        { "local a = Game.Actor() a:_Add_Layers(Game.ActorLayer(sprite, 0)) local t = a.Layers t[1].Tile = 3 "
          "t[2] = Game.ActorLayer(sprite, 1) return a.Layers[1].Tile .. #a.Layers",
            "31" },
        { "local a = Game.Actor() a:_Add_Layers(Game.ActorLayer(sprite, 0)) a:_GetAt_Layers(0).TintColor.Red = 0.25 "
          "return a:_GetAt_Layers(0).TintColor.Red",
            "0.25" },
        { "local a = Game.Actor() local l = Game.ActorLayer(sprite, 0) a.Layers = { l } l.Tile = 9 "
          "return a:_GetAt_Layers(0).Tile .. a:_Size_Layers()",
            "01" },
        { "local a = Game.Actor() a.Layers = { Game.ActorLayer(sprite, 0) } a.Layers = {} return a:_Size_Layers()",
            "0" },
        { "local a = Game.Actor() local ok, e = pcall(function() a.Layers = 'x' end) return e",
            "test:1: Array of type 'Game.ActorLayer' expected but non-array was provided." },
        { "local a = Game.Actor() a:_Add_Layers(Game.ActorLayer(sprite, 0)) "
          "local ok, e = pcall(function() a.Layers = { Game.ActorLayer(sprite, 1), Game.ActorPose._New() } end) "
          "return a:_GetAt_Layers(0).Tile",
            "0" },
        // _Insert_ finds the existing layer by value; _Remove_ takes only the first equal pose.
        { "local a = Game.Actor() a:_Add_Layers(Game.ActorLayer(sprite, 0)) a:_Add_Layers(Game.ActorLayer(sprite, 1)) "
          "a:_Insert_Layers(Game.ActorLayer(sprite, 1), Game.ActorLayer(sprite, 7)) "
          "return a:_GetAt_Layers(0).Tile .. a:_GetAt_Layers(1).Tile .. a:_GetAt_Layers(2).Tile",
            "071" },
        { "local a = Game.Actor() a.Poses = { Game.ActorPose('w'), Game.ActorPose('w'), Game.ActorPose('r') } "
          "a:_Remove_Poses(Game.ActorPose('w')) return a:_Size_Poses() .. a:_GetBackAt_Poses(0).Name",
            "2r" },
        { "local a = Game.Actor() a:_Add_Poses(Game.ActorPose('w')) a:_SetAt_Poses(0, Game.ActorPose('z', 3)) "
          "a:_SetBackAt_Poses(0, Game.ActorPose('y')) return a:_GetAt_Poses(0).Name .. a.Poses[1].Speed",
            "y1.0" },
        { "local a = Game.Actor() return a:_GetAt_Poses(2).Name .. a:_Size_Poses()", "0",
            "Invalid 'Game.ActorPose' array index: 2, size: 0" },
        // The actor's own members.
        { "local a = Game.Actor() local c = a.TintColor local s = a.TintSpecular "
          "return c.Red .. c.Alpha .. s.Red .. s.Alpha",
            "1.01.00.01.0" },
        { "local a = Game.Actor() a.TintSpecular = Root.ColorHDR(0.5, 0, 0, 1) a.TintColor.Green = 0 "
          "return a.TintSpecular.Red .. a.TintColor.Green",
            "0.50.0" },
        { "local a = Game.Actor() a.BoundingBox = Root.Box(1, 2, 3, 4, 5, 6) return a.BoundingBox.Depth", "6.0" },
        { "local a = Game.Actor() a.Name = 'A' local c = a:_Clone() return c.Name .. tostring(c.TintColor ~= nil) "
          ".. tostring(c ~= a)",
            "Atruetrue" },
        { "hero:PlayPose('walk') local p = hero.Poses[1] return p.Name .. p.Speed .. p.Time .. p.Limit .. p.Duration",
            "walk1.00.000.0" },
        { "hero:PlayPose('walk', 0, 4) return hero.Poses[1].Speed .. hero.Poses[1].Duration .. "
          "hero:GetPoseDuration('walk')",
            "0.52.02.0" },
        { "local ok, e = pcall(function() hero:PlayPose('walk', 1, 0, 0, 0, 0, 7) end) return e",
            "test:1: Function 'Game::Actor::PlayPose' expected 1 to 6 arguments, but 7 was provided." },
        { "local ok, e = pcall(function() hero:PlayPose() end) return e",
            "test:1: Function 'Game::Actor::PlayPose' expected 1 to 6 arguments, but 0 was provided." },
        { "hero:PlayPose('walk') hero:StopPose('run') hero:StopPose('walk') return hero:_Size_Poses()", "0" },
        { "local ok, e = pcall(function() hero:StopPose() end) return e",
            "test:1: Function 'Game::Actor::StopPose' expected 1 argument(s), but 0 was provided." },
        // Attachment points: copies in the sprite's own space (no orientation key: the data's track default); an
        // index nothing carries gives an empty table.
        { "local p = hero:GetAttachmentPositions(1) local o = hero:GetAttachmentOrientations(1) "
          "p[1].X = 50 local again = hero:GetAttachmentPositions(1) "
          "return #p .. #o .. again[1].X .. again[1].Z .. string.format(' %.4f ', o[1].W) .. "
          "#hero:GetAttachmentPositions(0)",
            "111.03.0 0.7071 0" },
        { "local ok, e = pcall(function() hero:GetAttachmentPositions() end) return e",
            "test:1: Function 'Game::Actor::GetAttachmentPositions' expected 1 argument(s), but 0 was provided." },
        { "local ok, e = pcall(function() hero:Draw(3) end) return e", "test:1: " },
        // A view focuses actors only.
        { "local v = Game.View() v.FocusedActor = hero return tostring(v.FocusedActor == hero)", "true" },
        { "local v = Game.View() local ok, e = pcall(function() v.FocusedActor = Game.Object() end) "
          "return tostring(v.FocusedActor == null) .. ' ' .. e",
            "true test:1: Value of type 'Game.Actor' expected; found: " },
    };
    for (const ActorLuaCase& entry : cases) {
        // All rows share one hero. Without this, a pose played by an earlier row would still be
        // Poses[1], or add to the size a later row expects to be 0.
        hero->Poses.clear();
        // Created anew for each row and before its chunk runs, so an error counts only against the
        // row that logged it.
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // Cuts the result to the expected length before comparing; a shorter result simply
        // compares unequal. The message prints the whole text, including what the cut hides.
        EXPECT_EQ(result.substr(0, std::strlen(entry.result)), entry.result) << entry.chunk << "\n" << result;
        if (entry.logged) {
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
        } else {
            // The pcall rows end up here too: an error caught in Lua must reach the script as a
            // message and stay out of the log.
            EXPECT_FALSE(log.Contains(Level::E_Error, "")) << entry.chunk << "\n" << log.Text();
        }
    }
}

// The call repeats on later frames while the sprite loads; the script goes on once the sprite is there.
TEST_F(ActorLua, APoseCallWaitsWhileALayersSpriteLoads)
{
    // The test sets this format's status by hand, so it decides on which frame the sprite stops
    // loading.
    QEN::StrongPtr<Root::RFMemoryFiles> loading = Root::RFMemoryFiles::Func__New();
    loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    // Has to come before Run; with no pending format the pose call would go through at once and
    // nothing would wait.
    sprite->AddFormat(loading);
    QEN::LogCapture log;
    // The second statement is the marker that the script went on: the red tint starts at 1 and
    // changes only after PlayPose has returned.
    Run("hero:PlayPose('walk', 1, 0, 2)\nhero.TintColor.Red = hero:GetPoseDuration('walk') + hero:_Size_Poses()");
    // The checks come before each Frame, so they cover the state right after Run and after the
    // first and second frames.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(hero->Poses.empty());
        EXPECT_EQ(hero->TintColor.Red, 1.0f);
        Frame();
    }
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // The limit of three frames turns a script that never resumes into a failed check below
    // instead of an endless loop.
    for (int frame = 0; frame < 3 && hero->TintColor.Red == 1.0f; ++frame)
        Frame();
    // Exactly one pose shows that the repeated calls did not each add their own. It is an
    // assertion because the next lines read Poses[0].
    ASSERT_EQ(hero->Poses.size(), 1u);
    EXPECT_EQ(hero->Poses[0].Duration, 2.0f);
    // The fourth argument of PlayPose, kept through the wait.
    EXPECT_EQ(hero->Poses[0].Limit, 2);
    // The duration of 2.0 plus one pose, so both were in place when the second statement ran.
    EXPECT_EQ(hero->TintColor.Red, 3.0f);
    EXPECT_FALSE(log.Contains(Level::E_Error, "")) << log.Text();
    // A script that has run to its end must leave no paused context behind in the engine.
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
}

} // namespace
