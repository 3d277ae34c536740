// The Lua surface of the sprite and hologram classes through the generated glue: linked arrays pointing their
// elements back, borrowed keyframe records, checked setters, count and type errors, and the queries.
#include "SpriteFixture.h"

#include "Base/LogCapture.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"

#include <cstring>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// The inherited SetUp binds the GUI and OpenGL types on top of the Game tree and empties the
// managed hologram list. This happens once per TEST_F, not once per chunk, so cases inside one
// test share the engine and whatever earlier chunks left in it.
class SpriteLua : public SpriteFixture {
protected:
    // The static_cast is unchecked: scripter index 3 has to be the Lua one, or the state read here
    // is undefined behaviour.
    lua_State* State() { return static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState(); }
    String Eval(const String& chunk) { return QENTest::EvalChunk(State(), chunk); }
};

// Stays an aggregate so that an entry can be written as two or three braced values; with two, the
// log expectation falls back to null.
struct Case {
    // An owning string, since several entries build their chunk by appending to the shared
    // prelude.
    String chunk;
    // Compared as a prefix of what the chunk returns, so it must be long enough to tell a right
    // answer from a wrong one.
    const char* result;
    // Null is itself a check: the chunk must then log nothing at error level.
    const char* logged = nullptr;
};

TEST_F(SpriteLua, MembersThroughTheGlue)
{
    // Prelude that builds a chain of one element per level, from d through t, p and s down to k.
    // It holds no return, because Lua allows that only as the last statement and each user appends
    // its own.
    const String data = "local d = Game.SpriteData() local t = Game.SpriteTile() d:_Add_Tiles(t) "
                        "local p = Game.SpritePose() t:_Add_Poses(p) local s = Game.SpriteSequence() "
                        "p:_Add_Sequences(s) local k = Game.SpriteSequenceTrack() s:_Add_Tracks(k) ";
    // Results are concatenated without separators. "21.00" reads as 2 scale keys, first time 1.0,
    // 0 position keys: keys set at 2 and then 1 come back ordered by time. "82" is a refused 100
    // leaving X at 8, then Y set to 2. Links are wrapped in tostring because Lua cannot
    // concatenate booleans, while FlipX and Empty join directly as numbers.
    const Case cases[] = {
        // Linked arrays point their elements back at the owner; assets carry no link.
        { data
                + "return tostring(t.Parent == d) .. tostring(p.Parent == t) .. tostring(s.Parent == p) .. "
                  "tostring(k.Parent == s)",
            "truetruetruetrue" },
        { "local d = Game.SpriteData() local a = Game.SpriteAnimation() d.Animations = { a } "
          "local f = Game.SpriteAnimationFrame() a:_InsertAt_Frames(0, f) "
          "return tostring(a.Parent == d) .. tostring(f.Parent == a) .. f.Index .. a.Index",
            "truetrue00" },
        { "local d = Game.SpriteData() local m = Root.Model() d:_Add_Models(m) local b = Game.ShapeBox() "
          "d:_SetAt_PhysicsShapes(0, b) d:_Add_PhysicsShapes(b) "
          "return tostring(m.ParentInstance == d) .. tostring(b.Parent == d) .. d:_Size_PhysicsShapes()",
            "truetrue1", "Invalid 'Game.Shape' array index: 0, size: 0" },
        { "local d = Game.SpriteData() d:_Add_Assets(Game.SpriteAsset()) d:_Add_Assets(Game.SpriteAsset()) "
          "return d:_Size_Assets() .. d:_GetAt_Assets(1).ImageIndex",
            "2-1" },
        // Keyframe records handed out by a track are borrowed: a setter writes into the array element.
        { "local k = Game.SpriteSequenceTrack() k:_Add_KeysPosition(Game.SpriteSequenceKeyPosition()) "
          "local key = k:_GetAt_KeysPosition(0) key.Time = 5 key.Value = Root.Vector3(1, 2, 3) "
          "return k:_GetAt_KeysPosition(0).Time .. ' ' .. k:_GetAt_KeysPosition(0).Value.Y",
            "5.0 2.0" },
        { "local k = Game.SpriteSequenceTrack() k:_Add_KeysColor(Game.SpriteSequenceKeyColor()) "
          "local key = k:_GetAt_KeysColor(0) k:_Clear_KeysColor() "
          "local ok, e = pcall(function() return key.Time end) return e",
            "test:1: Structure of type 'Game.SpriteSequenceKeyColor' is null." },
        { "local k = Game.SpriteSequenceTrack() local key = Game.SpriteSequenceKey() key.Scale = Root.Vector3(2, 2, 2) "
          "k:SetKeyframe(key, 2) k:SetKeyframe(key, 1) "
          "return k:_Size_KeysScale() .. k:_GetAt_KeysScale(0).Time .. k:_Size_KeysPosition()",
            "21.00" },
        { "local k = Game.SpriteSequenceTrack() local key = Game.SpriteSequenceKey() key.Scale = Root.Vector3(2, 2, 2) "
          "key.Position = Root.Vector3(1, 0, 0) k:SetKeyframe(key, 2, "
          "Root.APINode.FindURI('Game.SpriteSequenceKey.Position')) "
          "return k:_Size_KeysScale() .. k:_Size_KeysPosition()",
            "01" },
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():SetKeyframe(nil, 1) end) return e",
            "test:1: Value of type 'Game.SpriteSequenceKey' expected; found: nil" },
        // Checked setters keep a refused count.
        { "local d = Game.SpriteData() d.TileCountX = 100 d.TileCountY = 2 return d.TileCountX .. d.TileCountY", "82",
            "Tile counts must be between 1 and 64." },
        // Queries.
        { data
                + "s.Orientation = Root.Vector4(0, 0, 0, 1) local r = p:FindClosestSequence(Root.Vector4(0, 0, 0, 1)) "
                  "return tostring(r.Sequence == s) .. r.FlipX .. p.SequenceDurationDisplay .. s.Index .. t.Index",
            "true05.000" },
        { data
                + "k.Shared = 3 local other = Game.SpriteSequence() p:_Add_Sequences(other) "
                  "return #other:GetAllTracks() .. #other:GetAllTracks(1) .. #s:GetAllTracks(true) .. p.Empty .. "
                  "t.Empty",
            "11100" },
        { data + "return tostring(t.PrimaryPose == p) .. tostring(d.Tiles[1] == t)", "truetrue" },
        { "local h = Game.Hologram() local m = h.Parameters:GetHologram() "
          "return m.Name .. ' ' .. h.Parameters.Drawing .. ' ' .. tostring(h.Parameters.CachedHologram == m)",
            "_InstantHologram_9PlaneFlat 29 true" },
        { "local h = Game.Hologram() h.Scale = Root.Vector3(2, 2, 2) local b = h.BoundingBox "
          "return string.format('%.1f %.1f %.1f', b.Width, b.Height, b.Depth)",
            "2.0 2.0 0.0" },
        { "local t = Game.SpriteTile() local b = t.BoundingBox return b.Width .. t.DirectionNotches .. t.DirectionFlip",
            "0.081" },
        // Misuse is the script's error.
        { "local ok, e = pcall(function() Game.SpriteSequenceTrack():SetKeyframe() end) return e",
            "test:1: Function 'Game::SpriteSequenceTrack::SetKeyframe' expected 2 to 3 arguments, but 0 was "
            "provided." },
        { "local ok, e = pcall(function() Game.SpritePose():FindClosestSequence(1, 2) end) return tostring(ok)",
            "false" },
        { "local ok, e = pcall(function() Game.SpriteData():_Add_Tiles(Game.SpritePose()) end) return tostring(ok)",
            "false" },
        { "local ok, e = pcall(function() Game.SpriteTile():_Add_Poses(nil) end) return tostring(ok)", "false" },
        { "local ok, e = pcall(function() Game.SpriteSequence().Tracks = { Game.SpriteTile() } end) "
          "return tostring(ok)",
            "false" },
    };
    for (const Case& entry : cases) {
        // Created before the chunk runs and destroyed with the iteration, so an error logged by
        // one case cannot satisfy or fail the next.
        QEN::LogCapture log;
        const String result = Eval(entry.chunk);
        // A result shorter than the expectation still fails, since substr then yields the whole
        // shorter text. The message prints the full result, including what the prefix comparison
        // ignores.
        EXPECT_EQ(result.substr(0, std::strlen(entry.result)), entry.result) << entry.chunk << "\n" << result;
        if (entry.logged) {
            // A logged error does not stop the chunk: the out-of-range _SetAt_PhysicsShapes on an
            // empty array is logged, and the following add still brings the size to 1. Both the
            // result and the log are therefore checked.
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << entry.chunk << "\n" << log.Text();
        } else {
            // Empty text matches any message, so a single error entry fails the case. This also
            // covers the pcall cases, whose errors must reach the script without being logged.
            EXPECT_FALSE(log.Contains(Level::E_Error, "")) << entry.chunk << "\n" << log.Text();
        }
    }
}

} // namespace
