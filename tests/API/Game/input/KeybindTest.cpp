// Inputs, key binds, key-binding sets and keybinds resources on the real descriptions: CreateInput's names, the value
// queries, reordering, copies, the stored forms with their limits, the resource's instance walk and the finish that
// has a started set join the game state.
#include "KeybindFixture.h"

#include "API/GUI/GUIModule.h"
#include "API/GUI/Renderer.h"
#include "API/Game/plugin/GamePlugin.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/UnloadedResource.h"
#include "Base/LogCapture.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "TestPaths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// Serializes into a writer and returns the printed text, the counterpart of ReadXML. Both call the
// object's one Serialize method; the type of the stream decides the direction.
String WriteXML(QEN::Abstract& object)
{
    QEN::SerialXMLWrite writer;
    object.Serialize(&writer);
    String text;
    writer.Print(text);
    // Zero characters at the end are cut: they would make equal texts differ, and XML does not
    // allow them in the file one test writes. The empty check comes first because back() needs a
    // character.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Reads into an existing object, so a test can read several texts into the same one and see what
// an absent attribute does.
void ReadXML(QEN::Abstract& object, const String& text)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    object.Serialize(&reader);
}

// Inside this namespace the plain name Keybinds is the fixture, so the resource class has to be
// written as Game::Keybinds.
class Keybinds : public KeybindFixture { };

// ---- Inputs ----

TEST_F(Keybinds, CreateInputReadsKeysActionsAndTheDeviceSuffix)
{
    // The codes expected for one name. Player and Factor have no column because the text cannot
    // set them.
    struct Case {
        const char* text;
        int32_t key, cursor, gamepad, vr, device;
    };
    using K = Root::Enum_KeyboardKey;
    // The part after the last '__' is the device and the rest is the name, matched without regard
    // to case. 'CursorButton1__1__2' therefore gets device 2, but its name 'CursorButton1__1'
    // matches nothing and the codes stay 0. A suffix that is not a number, as in 'GamepadXP__x',
    // counts as device 0. Gamepad buttons follow 80 + n: button 1 is 81 and button 128 is 208.
    const Case cases[] = {
        { "Space", int32_t(K::E_Space), 0, 0, 0, 0 },
        { "SPACE", int32_t(K::E_Space), 0, 0, 0, 0 },
        { "_1", int32_t(K::E__1), 0, 0, 0, 0 },
        { "None", 0, 0, 0, 0, 0 },
        // The keyboard table is searched first.
        { "Left", int32_t(K::E_Left), 0, 0, 0, 0 },
        { "CursorButton1", 0, 7, 0, 0, 0 },
        { "cursorxp", 0, 1, 0, 0, 0 },
        { "GamepadButton1__2", 0, 0, 81, 0, 2 },
        { "gamepadbutton1", 0, 0, 81, 0, 0 },
        { "GamepadButton128", 0, 0, 208, 0, 0 },
        { "GamepadPOV1YN", 0, 0, 20, 0, 0 },
        { "GamepadFSlider2N__-1", 0, 0, 80, 0, -1 },
        { "VRSlider1P", 0, 0, 0, 17, 0 },
        { "vrbutton5__1", 0, 0, 0, 25, 1 },
        // The "__" at position 0 does not split; the last "__" does.
        { "__3", 0, 0, 0, 0, 0 },
        { "CursorButton1__1__2", 0, 0, 0, 0, 2 },
        { "GamepadXP__x", 0, 0, 1, 0, 0 },
        { "Nothing", 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Game::Input input = Game::Input::Func_CreateInput(c.text);
        EXPECT_EQ(input.KeyboardKey, c.key);
        EXPECT_EQ(input.CursorAction, c.cursor);
        EXPECT_EQ(input.GamepadAction, c.gamepad);
        EXPECT_EQ(input.VRAction, c.vr);
        EXPECT_EQ(input.Device, c.device);
        // Whatever the name, the player stays 0 and the factor 1, even if nothing matched.
        EXPECT_EQ(input.Player, 0);
        EXPECT_EQ(input.Factor, 1.0f);
        // An input is valid as soon as one of the four codes is not 0; the device plays no part,
        // so '__3' and 'Nothing' are both invalid.
        EXPECT_EQ(input.Get_Valid(), c.key || c.cursor || c.gamepad || c.vr);
    }
}

TEST_F(Keybinds, InputsCompareAllSevenFields)
{
    // Device and player narrow down a source but name none, so with no code set the input stays
    // invalid.
    Game::Input only;
    only.Device = 3;
    only.Player = 2;
    EXPECT_FALSE(only.Get_Valid());
    const Game::Input space = Key(Root::Enum_KeyboardKey::E_Space);
    Game::Input scaled = space;
    scaled.Factor = 0.5f;
    Game::Input otherPlayer = space;
    otherPlayer.Player = 1;
    EXPECT_TRUE(space == Game::Input::Func_CreateInput("space"));
    EXPECT_TRUE(space != scaled);
    // A NaN is unequal to itself, and the factor is compared as a plain float, so this input does
    // not even equal itself.
    Game::Input nan = space;
    nan.Factor = std::nanf("");
    EXPECT_FALSE(nan == nan);

    // The three inputs share their key and differ in factor or player alone. A search that ignored
    // either field would stop at index 0.
    KeybindPtr keybind = MakeKeybind("k", { space, scaled, otherPlayer });
    EXPECT_EQ(keybind->Func_FindInput(scaled), 1);
    EXPECT_EQ(keybind->Func_FindInput(otherPlayer), 2);
    Game::Input absent = space;
    absent.Device = 1;
    // -1 stands for not found, both in a filled list and in an empty one.
    EXPECT_EQ(keybind->Func_FindInput(absent), -1);
    EXPECT_EQ(MakeKeybind("empty")->Func_FindInput(space), -1);
}

// ---- Key binds ----

TEST_F(Keybinds, ValueQueriesReadTheMergedEntryOrCombineThePlayersEntries)
{
    // A new bind merges its inputs. In that mode the value table has one entry per player, and the
    // player number is the index.
    KeybindPtr keybind = MakeKeybind("k");
    EXPECT_FALSE(keybind->PressHeld);
    EXPECT_TRUE(keybind->ReleaseHeld);
    EXPECT_TRUE(keybind->MergeInputs);
    EXPECT_EQ(keybind->Func_GetValue(0), 0.0f);
    keybind->PlayerValues = { 0.25f, -0.5f };
    EXPECT_EQ(keybind->Func_GetValue(1), -0.5f);
    EXPECT_TRUE(keybind->Func_IsHeld(1));
    // A player outside the table, above or below, reads as 0 and not held; with two entries that
    // is 2, -1 and 7.
    EXPECT_EQ(keybind->Func_GetValue(2), 0.0f);
    EXPECT_EQ(keybind->Func_GetValue(-1), 0.0f);
    EXPECT_FALSE(keybind->Func_IsHeld(7));

    // Unmerged: one entry per input, device slot and player, combined per player. Two slots without gamepads.
    keybind->MergeInputs = false;
    keybind->Inputs.resize(2);
    // Unmerged, the query needs a game state. Without one it yields 0 rather than failing.
    EXPECT_EQ(keybind->Func_GetValue(0), 0.0f) << "no game state";
    QEN::StrongPtr<Game::GameState> state = PublishState();
    // The values of two entries of one player, and the single value they combine to.
    struct Case {
        float first, second, expected;
    };
    // Entries of opposite sign are averaged: (0.8 - 0.4) / 2 = 0.2. Otherwise the one farther from
    // zero wins, so 0.8 and 0.3 give 0.8, and -0.4 and -0.9 give -0.9.
    const Case cases[] = {
        { 0.8f, -0.4f, 0.2f },
        { 0.8f, 0.3f, 0.8f },
        { -0.4f, 0.0f, -0.4f },
        { -0.4f, -0.9f, -0.9f },
        { 0.0f, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // 2 inputs times 2 device slots times 8 players makes 32 entries. Assigning them afresh
        // clears what the previous case wrote.
        keybind->PlayerValues.assign(2 * 2 * 8, 0.0f);
        // Player 3: input 0 on slot 0, input 1 on slot 1; other players' entries do not count.
        keybind->PlayerValues[size_t(Game::Keybind::TableIndex(0, 0, 2, 3))] = c.first;
        // TableIndex takes the input, the slot, the number of slots and the player. The slot count
        // must agree with the one the table was sized for, or the entry lands on another player or
        // input.
        keybind->PlayerValues[size_t(Game::Keybind::TableIndex(1, 1, 2, 3))] = c.second;
        // Player 4 gets a value larger than any in the table of cases, so counting it by mistake
        // would change each result.
        keybind->PlayerValues[size_t(Game::Keybind::TableIndex(1, 1, 2, 4))] = 5.0f;
        EXPECT_FLOAT_EQ(keybind->Func_GetValue(3), c.expected);
        EXPECT_EQ(keybind->Func_IsHeld(3), c.expected != 0.0f);
    }
    // Players run from 0 to 7 in this mode, so 8 is the first number out of range.
    EXPECT_EQ(keybind->Func_GetValue(8), 0.0f);
    // The tables are sized as the evaluation sizes them.
    keybind->PlayerValues.clear();
    // Called for its side effect: the query itself brings both tables to 2 * 2 * 8 = 32 entries
    // when their size does not fit.
    keybind->Func_GetValue(0);
    EXPECT_EQ(keybind->PlayerValues.size(), 32u);
    EXPECT_EQ(keybind->PlayerPresses.size(), 32u);
    keybind->MergeInputs = true;
    // Held means different from 0, and a NaN is different from 0.
    keybind->PlayerValues = { std::nanf("") };
    EXPECT_TRUE(keybind->Func_IsHeld(0));
}

// Directions 1 and -1 swap an element with its neighbour, 2 and -2 take it to the end or the start
// while the others keep their order. An element already at the edge stays put without an error.
TEST_F(Keybinds, MoveInstanceInListRotatesOrSwapsAndRefusesWhatItCannotMove)
{
    const KeybindPtr a = MakeKeybind("a"), b = MakeKeybind("b"), c = MakeKeybind("c");
    const std::map<String, KeybindPtr> byName = { { "a", a }, { "b", b }, { "c", c } };
    struct Case {
        const char* element;
        int32_t direction;
        const char* order;
        const char* logged;
    };
    // Moving a by 2 turns abc into bca, and moving c by -2 gives cab. Moving c by 1 has no
    // neighbour to swap with and leaves abc silently, whereas directions 0 and 4 and an element
    // that is not in the list leave the order alone and log an error.
    const Case cases[] = {
        { "a", 2, "bca", nullptr },
        { "b", 2, "acb", nullptr },
        { "c", -2, "cab", nullptr },
        { "b", -2, "bac", nullptr },
        { "a", 1, "bac", nullptr },
        { "c", 1, "abc", nullptr },
        { "a", -1, "abc", nullptr },
        { "c", -1, "acb", nullptr },
        { "b", 0, "abc", "Invalid array movement." },
        { "b", 4, "abc", "Invalid array movement." },
        { "x", 1, "abc", "Failed assertion: index != INVALID" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(String(entry.element) + " " + std::to_string(entry.direction));
        // The list is rebuilt for each case, so each starts from abc whatever the last one did.
        QEN::Array<KeybindPtr> list = { a, b, c };
        // A name missing from the map, here 'x', becomes a new bind that the list does not
        // contain.
        const KeybindPtr element = byName.count(entry.element) ? byName.at(entry.element) : MakeKeybind("x");
        QEN::LogCapture log;
        Game::Keybind::MoveInstanceInList(list, element, entry.direction);
        String order;
        for (const KeybindPtr& keybind : list)
            order += keybind->Name;
        EXPECT_EQ(order, entry.order);
        if (entry.logged) {
            // Exactly one message is expected, so a refused move must not go on to log a second
            // problem.
            ASSERT_EQ(log.Count(), 1u) << log.Text();
            EXPECT_TRUE(log.Contains(Level::E_Error, entry.logged)) << log.Text();
        } else {
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        }
    }
}

// A clone gets scripts of its own, so editing the clone's code leaves the original's alone.
// Equality takes in the recorded presses but not the scripts.
TEST_F(Keybinds, ClonesOwnTheirEventScriptsAndEqualityIgnoresScripts)
{
    KeybindPtr keybind = MakeKeybind("jump", { Key(Root::Enum_KeyboardKey::E_Space) });
    keybind->Event_Pressed = Root::Script::Func__New();
    keybind->Event_Pressed->Code = "x = 1";
    keybind->Event_Released = Root::Script::Func__New();
    keybind->PlayerPresses = { true, false };
    KeybindPtr copy = Game::CastTo<Game::Keybind>(keybind->AbstractClone());
    ASSERT_TRUE(copy && copy->Event_Pressed && copy->Event_Released);
    EXPECT_NE(copy->Event_Pressed.Ptr(), keybind->Event_Pressed.Ptr());
    EXPECT_NE(copy->Event_Released.Ptr(), keybind->Event_Released.Ptr());
    EXPECT_EQ(copy->Event_Pressed->Code, "x = 1");
    // Event_Held was not set on the original, and cloning must not create a script for it.
    EXPECT_FALSE(copy->Event_Held);
    EXPECT_TRUE(*copy == *keybind);
    // Even a script on one side and none on the other leaves the two equal.
    copy->Event_Pressed = nullptr;
    EXPECT_TRUE(*copy == *keybind);
    // The presses are run-time state, yet one changed flag makes the binds unequal.
    copy->PlayerPresses[1] = true;
    EXPECT_FALSE(*copy == *keybind);
}

TEST_F(Keybinds, OwnerQueriesGoThroughTheOwningSet)
{
    // Without an owner the queries answer null, and the bind does not count as frozen.
    KeybindPtr keybind = MakeKeybind("k");
    EXPECT_FALSE(keybind->Get_OwnerResource());
    EXPECT_EQ(keybind->GetEngine(), nullptr);
    EXPECT_FALSE(keybind->IsFrozen());
    QEN::StrongPtr<Game::Keybinds> resource = Game::Keybinds::Func__New();
    SetPtr set = Game::KeybindsData::Func__New();
    set->Resource = resource;
    set->Engine = m_engine.get();
    // From here the answers come from the set: its resource, its engine and its Frozen flag, which
    // starts out true.
    keybind->OwnerInstance = set;
    EXPECT_EQ(keybind->Get_OwnerResource().Ptr(), resource.Ptr());
    EXPECT_EQ(keybind->GetEngine(), m_engine.get());
    EXPECT_TRUE(keybind->IsFrozen());
    set->Frozen = false;
    EXPECT_FALSE(keybind->IsFrozen());
    // In server mode the bind is frozen although its set is not. The mode is static, so it is put
    // back by hand before the test goes on.
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    EXPECT_TRUE(keybind->IsFrozen());
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    // A set that is gone answers nothing.
    set = nullptr;
    // The bind holds its owner weakly. Dropping the last strong pointer to the set makes the
    // queries answer as if there had never been an owner.
    EXPECT_FALSE(keybind->Get_OwnerResource());
    EXPECT_EQ(keybind->GetEngine(), nullptr);
}

// ---- Sets ----

TEST_F(Keybinds, ASetSwitchedOutsideTheRunningStateOnlyChangesItsFlags)
{
    SetPtr set = Game::KeybindsData::Func__New();
    // A new set is enabled but frozen, and belongs to no resource or engine yet.
    EXPECT_TRUE(set->Frozen && set->Enabled && set->LastEnabled);
    EXPECT_FALSE(set->Resource.lock());
    EXPECT_EQ(set->Engine, nullptr);
    // While the system is paused the setter evaluates no bindings; it just brings Enabled and
    // LastEnabled to the new value together.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Paused;
    set->Set_Enabled(false);
    EXPECT_FALSE(set->Enabled);
    EXPECT_FALSE(set->LastEnabled);
    // The two flags are forced apart so that an early return becomes visible: a setter that went
    // on with an unchanged value would pull LastEnabled back to false.
    set->LastEnabled = true;
    set->Set_Enabled(false);
    EXPECT_TRUE(set->LastEnabled) << "the same value changes nothing";
    // The state is static, so it is restored for the tests that follow.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
}

TEST_F(Keybinds, SetCopiesShareOrCloneTheirBindingsAndCompareThemByValue)
{
    SetPtr set = Game::KeybindsData::Func__New();
    // The null entry checks that copying and comparing cope with a gap in the list and keep its
    // place.
    set->Keybinds = { MakeKeybind("a", { Key(Root::Enum_KeyboardKey::E_A) }), nullptr };
    set->Engine = m_engine.get();
    // Cloning copies the bindings deeply but carries the engine pointer over.
    SetPtr clone = Game::CastTo<Game::KeybindsData>(set->AbstractClone());
    ASSERT_EQ(clone->Keybinds.size(), 2u);
    EXPECT_NE(clone->Keybinds[0].Ptr(), set->Keybinds[0].Ptr());
    EXPECT_FALSE(clone->Keybinds[1]);
    EXPECT_EQ(clone->Engine, m_engine.get());
    EXPECT_TRUE(*clone == *set);
    // The clone owns its binding, so this edit does not reach the original, and the comparison
    // looks into the bindings deeply enough to notice it.
    clone->Keybinds[0]->Inputs[0].Player = 1;
    EXPECT_FALSE(*clone == *set);
    SetPtr copy = Game::KeybindsData::Func__New();
    // Overwrite, unlike a clone, takes over the pointers: both sets now share the same bindings,
    // and a change through one shows in the other.
    copy->Overwrite(set);
    EXPECT_EQ(copy->Keybinds[0].Ptr(), set->Keybinds[0].Ptr());
    copy->Resource = Game::Keybinds::Func__New();
    EXPECT_TRUE(*copy == *set) << "the resource is not compared";
    // Frozen, by contrast, is part of the comparison, as the last check shows.
    copy->Frozen = false;
    EXPECT_FALSE(*copy == *set);
}

// Damages the binding count in a binary stream and checks both sides of the limit: 466033 is
// accepted and 466034 is refused.
TEST_F(Keybinds, AStoredKeybindsCountAboveTheLimitIsRefused)
{
    // The count of an empty set's bindings, found by writing one with a marker count and one without.
    SetPtr empty = Game::KeybindsData::Func__New();
    String bytes;
    {
        QEN::SerialBinaryWrite writer(&bytes);
        empty->Serialize(&writer);
    }
    SetPtr one = Game::KeybindsData::Func__New();
    // The set differs from the empty one by a single unnamed binding, so the streams agree up to
    // the lowest byte of the count, which is 0 in one and 1 in the other.
    one->Keybinds = { MakeKeybind("") };
    String oneBytes;
    {
        QEN::SerialBinaryWrite writer(&oneBytes);
        one->Serialize(&writer);
    }
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == oneBytes[at])
        ++at;
    // Stops the test if no difference was found, since the bytes at that offset are about to be
    // overwritten.
    ASSERT_LT(at, bytes.size());
    ASSERT_EQ(bytes[at], 0) << "the counts are where the two streams first differ";
    for (const auto& [count, refused] : { std::pair { 466034u, true }, std::pair { 466033u, false } }) {
        SCOPED_TRACE(count);
        String damaged = bytes;
        // Writes the count with its lowest byte first. 466034 is 0x71C72 and becomes the bytes 72
        // 1C 07 00.
        for (int i = 0; i < 4; ++i)
            damaged[at + size_t(i)] = char((count >> (8 * i)) & 0xFF);
        SetPtr set = Game::KeybindsData::Func__New();
        // The set holds a binding before the read, which shows whether a refused count leaves the
        // old list in place.
        const KeybindPtr kept = MakeKeybind("kept");
        set->Keybinds = { kept };
        QEN::LogCapture log;
        QEN::SerialBinaryRead reader(&damaged);
        set->Serialize(&reader);
        // For the accepted count nothing but the absence of this message is checked, because the
        // stream does not hold the bindings the count announces.
        EXPECT_EQ(log.Contains(Level::E_Error, "Invalid count value for Keybinds: " + std::to_string(count)), refused)
            << log.Text();
        if (refused) {
            ASSERT_EQ(set->Keybinds.size(), 1u);
            EXPECT_EQ(set->Keybinds[0].Ptr(), kept.Ptr());
        }
    }
}

TEST_F(Keybinds, ReadingADisabledSetWhileRunningSwitchesItThroughTheSetter)
{
    SetPtr set = Game::KeybindsData::Func__New();
    // Enabled goes through the setter, which while running also moves LastEnabled, and the stored
    // LastEnabled is applied afterwards. Here both are false, so the order does not show yet.
    ReadXML(*set, "<Game.KeybindsData Enabled=\"false\" LastEnabled=\"false\"/>");
    EXPECT_FALSE(set->Enabled);
    EXPECT_FALSE(set->LastEnabled);
    // LastEnabled is read as stored after the switch: absent, it is its default.
    ReadXML(*set, "<Game.KeybindsData Enabled=\"true\"/>");
    EXPECT_TRUE(set->Enabled);
    EXPECT_TRUE(set->LastEnabled);
    // Now it does: the setter turns both flags off, then the absent LastEnabled falls back to its
    // default of true, leaving the two flags different.
    ReadXML(*set, "<Game.KeybindsData Enabled=\"false\"/>");
    EXPECT_FALSE(set->Enabled);
    EXPECT_TRUE(set->LastEnabled);
    // With both flags off, neither is at its default when the set is written.
    set->LastEnabled = false;
    // An empty set writes no Keybinds member; Frozen and the engine are not stored.
    set->Frozen = false;
    const String written = WriteXML(*set);
    EXPECT_EQ(written.find("Keybinds"), String::npos) << written;
    EXPECT_EQ(written.find("Frozen"), String::npos) << written;
    EXPECT_NE(written.find("Enabled=\"false\""), String::npos) << written;
}

// ---- The resource ----

TEST_F(Keybinds, TheResourceWalksTheSetThenItsBindings)
{
    QEN::StrongPtr<Game::Keybinds> resource = Game::Keybinds::Func__New();
    // This creates the resource's object, an empty set; the cast relies on it having been done.
    resource->InitializeObject();
    SetPtr set = Game::CastTo<Game::KeybindsData>(resource->Object);
    ASSERT_TRUE(set);
    EXPECT_EQ(resource->Get_Type().lock().Ptr(), Root::NodeOf(Game::KeybindsData::sType).Ptr());
    ASSERT_EQ(resource->Formats.size(), 1u);
    EXPECT_TRUE(Game::CastTo<Root::RFInternal>(resource->Formats[0]));
    const KeybindPtr first = MakeKeybind("first"), second = MakeKeybind("second");
    ASSERT_TRUE(resource->AddInstance(set, first, false));
    ASSERT_TRUE(resource->AddInstance(set, second, false));
    EXPECT_EQ(set->Keybinds.size(), 2u);
    // The same set as a pointer to its base type, because the walk returns instances and the
    // addresses are compared at that type.
    const QEN::StrongPtr<Root::Instance> root = set;
    // Null starts the walk and yields the set, the set yields its first binding, and each binding
    // yields the next. Null after the last one ends the walk, and a binding that is not in the set
    // ends it too.
    EXPECT_EQ(resource->Func_GetNextInstance(set, nullptr).Ptr(), root.Ptr());
    EXPECT_EQ(resource->Func_GetNextInstance(set, set).Ptr(), first.Ptr());
    EXPECT_EQ(resource->Func_GetNextInstance(set, first).Ptr(), second.Ptr());
    EXPECT_FALSE(resource->Func_GetNextInstance(set, second));
    EXPECT_FALSE(resource->Func_GetNextInstance(set, MakeKeybind("foreign")));
    EXPECT_FALSE(resource->Func_GetNextInstance(Game::KeybindsData::Func__New(), Game::KeybindsData::Func__New()));
    SetPtr bare = Game::KeybindsData::Func__New();
    // An empty set has nothing after itself, so the walk ends at once.
    EXPECT_FALSE(resource->Func_GetNextInstance(bare, bare));
    EXPECT_FALSE(resource->Func_GetInstanceParent(set, set));
    EXPECT_EQ(resource->Func_GetInstanceParent(set, first).Ptr(), root.Ptr());
    // The parent of any binding is reported as the set without a look at the list, so a foreign
    // one gets the same answer. The set itself has no parent.
    EXPECT_EQ(resource->Func_GetInstanceParent(set, MakeKeybind("foreign")).Ptr(), root.Ptr());
    {
        QEN::LogCapture log;
        EXPECT_FALSE(resource->Func_GetNextInstance(nullptr, first));
        EXPECT_TRUE(log.Contains(Level::E_Error, "No keybinds specified.")) << log.Text();
    }
    // Moves through the resource's object: Front to the end, Back to the start.
    using Move = Root::Enum_ObjectResourceMoveAction;
    // Reads the list at the moment of the call, so it can be used again after each move.
    auto order = [&] {
        String text;
        for (const KeybindPtr& keybind : set->Keybinds)
            text += keybind->Name + " ";
        return text;
    };
    // The second binding is already last and the first already first, so these two moves change
    // nothing. The third takes the first binding to the end, and Backward then swaps it one place
    // toward the start, restoring the order.
    resource->MoveInstances({ second }, Move::E_Front);
    EXPECT_EQ(order(), "first second ");
    resource->MoveInstances({ first }, Move::E_Back);
    EXPECT_EQ(order(), "first second ");
    resource->MoveInstances({ first }, Move::E_Front);
    EXPECT_EQ(order(), "second first ");
    resource->MoveInstances({ first }, Move::E_Backward);
    EXPECT_EQ(order(), "first second ");
    QEN::LogCapture log;
    // An action outside the known ones and a binding outside the set are both refused with an
    // error, and the order survives both calls.
    resource->MoveInstances({ first }, Move(4));
    resource->MoveInstances({ MakeKeybind("foreign") }, Move::E_Forward);
    EXPECT_EQ(order(), "first second ");
    EXPECT_TRUE(log.Contains(Level::E_Error, "Invalid array movement.")) << log.Text();
    EXPECT_TRUE(log.Contains(Level::E_Error, "Failed assertion: index != INVALID")) << log.Text();
}

TEST_F(Keybinds, TheFixtureReadsWritesBackAsWellFormedXMLAndReadsAgainEqual)
{
    QEN::StrongPtr<Game::Keybinds> resource = Game::Keybinds::Func__New();
    {
        QEN::LogCapture log;
        // The read must not log a warning or an error, so the fixture has to stay free of members
        // the reader would complain about.
        ReadXML(*resource, ReadSource("tests/API/Game/fixtures/Keybinds.xml"));
        EXPECT_FALSE(log.Contains(Level::E_Warning, "")) << log.Text();
        EXPECT_FALSE(log.Contains(Level::E_Error, "")) << log.Text();
    }
    SetPtr set = Game::CastTo<Game::KeybindsData>(resource->Object);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Resource.lock().Ptr(), resource.Ptr()) << "the set read inside the resource names it";
    ASSERT_EQ(set->Keybinds.size(), 2u);
    // References into the set, valid while the set keeps its bindings; the pointers in the list
    // own them.
    const Game::Keybind& move = *set->Keybinds[0];
    EXPECT_EQ(move.Name, "MoveX");
    EXPECT_FALSE(move.MergeInputs);
    EXPECT_FALSE(move.ReleaseHeld);
    ASSERT_EQ(move.Inputs.size(), 4u);
    // The factor of -1 lets the Left key push the value down, which is how one bind serves both
    // directions.
    EXPECT_EQ(move.Inputs[1].KeyboardKey, int32_t(Root::Enum_KeyboardKey::E_Left));
    EXPECT_EQ(move.Inputs[1].Factor, -1.0f);
    // The codes are those CreateInput gives: gamepad 1 is 'GamepadXP', and below, cursor 7 is
    // 'CursorButton1' and VR 17 is 'VRSlider1P'.
    EXPECT_EQ(move.Inputs[2].GamepadAction, 1);
    EXPECT_EQ(move.Inputs[2].Device, -1);
    EXPECT_EQ(move.Inputs[2].Player, 1);
    EXPECT_EQ(move.Inputs[3].GamepadAction, 18);
    const Game::Keybind& jump = *set->Keybinds[1];
    EXPECT_TRUE(jump.PressHeld);
    EXPECT_EQ(jump.Inputs[1].CursorAction, 7);
    EXPECT_EQ(jump.Inputs[2].VRAction, 17);
    ASSERT_TRUE(jump.Event_Pressed);
    EXPECT_EQ(jump.Event_Pressed->Code, "jumped = (jumped or 0) + 1");
    EXPECT_EQ(jump.Tags, QEN::Array<String> { "platform" });

    const String written = WriteXML(*resource);
    const std::filesystem::path path = std::filesystem::path(QENTest::ProgramFolder()) / "keybinds-written.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the next line has it checked.
    std::ofstream(path) << written;
    // Needs xmllint on the search path, as a command that cannot be run also returns something
    // other than 0. The quotes keep a folder name with spaces in one piece.
    EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "'").c_str()), 0) << written;
    QEN::StrongPtr<Game::Keybinds> again = Game::Keybinds::Func__New();
    ReadXML(*again, written);
    SetPtr reread = Game::CastTo<Game::KeybindsData>(again->Object);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(*reread == *set) << written;
    // Equality ignores the event scripts, so comparing the two texts is what shows that they
    // survived the round trip.
    EXPECT_EQ(WriteXML(*again), written);
}

TEST_F(Keybinds, AStartedSetJoinsTheGameStateOnceTheStateExistsForListedResourcesOnly)
{
    QEN::StrongPtr<Game::Keybinds> listed = Game::Keybinds::Func__New();
    ReadXML(*listed, ReadSource("tests/API/Game/fixtures/Keybinds.xml"));
    QEN::StrongPtr<Game::Keybinds> unlisted = Game::Keybinds::Func__New();
    unlisted->InitializeObject();
    // This list decides which resource's set may join the game state; the other resource is
    // started in the same way but left out.
    config->Keybinds = { listed };
    // As the project publishes them: a resource's App variable holds its placeholder until its object runs, and
    // then the running set.
    QEN::InstanceMeta& scope = m_engine->GetScope("App");
    for (const QEN::StrongPtr<Game::Keybinds>& resource : { listed, unlisted }) {
        resource->Name = resource == listed ? "Listed" : "Unlisted";
        QEN::StrongPtr<Root::UnloadedResource> placeholder = Root::UnloadedResource::Func__New();
        placeholder->Resource = QEN::StrongPtr<Root::ObjectResource>(resource);
        // The type node is given along with the pointer, so the variable is typed as an unloaded
        // resource.
        Root::InstanceValue(scope, resource->Get_AppNodeIdentifier())
            = Root::Variant::VariantFromPointer(placeholder, Root::NodeOf(Root::UnloadedResource::sType));
    }

    // Started before the game state: the running copy waits; the template stays frozen.
    listed->Func_Start();
    unlisted->Func_Start();
    SetPtr template_ = Game::CastTo<Game::KeybindsData>(listed->Object);
    EXPECT_TRUE(template_->Frozen);
    // Two resources were started but one callback waits: the unlisted set has nothing to wait for.
    ASSERT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    // A callback that finds no game state stays in the list and tries again at the next tick.
    Root::SystemInfo::Tick();
    EXPECT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u) << "no game state yet";

    QEN::StrongPtr<Game::GameState> state = PublishState();
    // The state exists now, so the same callback adds the set and leaves the list.
    Root::SystemInfo::Tick();
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    ASSERT_EQ(state->KeybindsDatas.size(), 1u);
    SetPtr running = state->KeybindsDatas[0];
    // The running set is a copy with its own bindings. The template keeps its frozen state and can
    // be started again.
    EXPECT_NE(running.Ptr(), template_.Ptr());
    EXPECT_FALSE(running->Frozen);
    EXPECT_EQ(running->Engine, m_engine.get());
    ASSERT_EQ(running->Keybinds.size(), 2u);
    EXPECT_NE(running->Keybinds[0].Ptr(), template_->Keybinds[0].Ptr());
    EXPECT_EQ(running->Keybinds[0]->Inputs, template_->Keybinds[0]->Inputs);
    // The copied bindings must point to the running set, not to the template, since they take
    // their engine and frozen state from their owner.
    EXPECT_EQ(running->Keybinds[1]->OwnerInstance.lock().Ptr(), running.Ptr());
    EXPECT_EQ(running->Keybinds[1]->Get_OwnerResource().Ptr(), listed.Ptr());

    // Finished again: registered at once and only once; an unlisted set is unfrozen but never joins.
    listed->Func_Finish(running);
    // With a game state present no callback is needed, and a set that is already registered is not
    // added a second time.
    listed->Func_Finish(running);
    EXPECT_EQ(state->KeybindsDatas.size(), 1u);
    SetPtr loose = Game::KeybindsData::Func__New();
    unlisted->Func_Finish(loose);
    EXPECT_FALSE(loose->Frozen);
    EXPECT_EQ(loose->Engine, m_engine.get());
    EXPECT_EQ(state->KeybindsDatas.size(), 1u);
    // A script's misuse: no set, or something else published as the game state.
    unlisted->Func_Finish(nullptr);
    listed->Func_Finish(Game::Keybind::Func__New());
    // The variable is now filled, but with a text. The finish must log an error rather than treat
    // it as a game state.
    Root::InstanceValue(m_engine->GetScope("App"), Game::GameState::kVariable) = Root::Variant(String("text"));
    QEN::LogCapture log;
    listed->Func_Finish(Game::KeybindsData::Func__New());
    EXPECT_TRUE(log.Contains(Level::E_Error, "Failed assertion: gamestate")) << log.Text();
    EXPECT_EQ(state->KeybindsDatas.size(), 1u);
}

TEST_F(Keybinds, ThePlugInStartStartsTheListedAndTheAutoLoadedResources)
{
    // The plug-in start runs with the GUI and OpenGL types registered and a renderer active. The
    // renderer is a global, which the last line of the test clears.
    GUI::RegisterTypes();
    OpenGL::RegisterTypes();
    GUI::ActiveRenderer = OpenGL::Renderer::Func__New();
    QEN::InstanceMeta& scope = m_engine->GetScope("App");
    std::map<String, QEN::StrongPtr<Game::Keybinds>> resources;
    // Three resources that differ in how they are to be started: through the configuration,
    // through AutoLoad, or not at all.
    for (const char* name : { "Listed", "Auto", "Idle" }) {
        QEN::StrongPtr<Game::Keybinds> resource = Game::Keybinds::Func__New();
        resource->Name = name;
        resource->InitializeObject();
        QEN::StrongPtr<Root::UnloadedResource> placeholder = Root::UnloadedResource::Func__New();
        placeholder->Resource = QEN::StrongPtr<Root::ObjectResource>(resource);
        Root::InstanceValue(scope, name)
            = Root::Variant::VariantFromPointer(placeholder, Root::NodeOf(Root::UnloadedResource::sType));
        resources[name] = resource;
    }
    resources["Auto"]->AutoLoad = true;
    config->Keybinds = { resources["Listed"] };
    // Tells whether a resource was started. Its variable holds the placeholder until then, and the
    // placeholder is no set, so the cast gives null.
    auto running = [&](const char* name) {
        const Root::Variant& value = Root::InstanceValue(scope, name);
        return value.IsPointer() ? Game::CastTo<Game::KeybindsData>(value.Get_Pointer()) : nullptr;
    };
    {
        // Takes up what the start logs; the messages are not checked.
        QEN::LogCapture log;
        Game::PluginStart(config);
    }
    // The test publishes no game state itself, so finding one shows that the start made it.
    QEN::StrongPtr<Game::GameState> state = Game::GameState::FromAppScope();
    ASSERT_TRUE(state);
    ASSERT_TRUE(running("Listed"));
    ASSERT_TRUE(running("Auto"));
    EXPECT_FALSE(running("Idle")) << "a resource neither listed nor loaded automatically is not started";
    // The automatically loaded set is running and unfrozen, yet it is missing from the state's
    // list: AutoLoad starts a set, and being listed in the configuration is what makes it join.
    EXPECT_FALSE(running("Auto")->Frozen);
    ASSERT_EQ(state->KeybindsDatas.size(), 1u) << "only the listed resource's set is evaluated";
    EXPECT_EQ(state->KeybindsDatas[0].Ptr(), running("Listed").Ptr());
    GUI::ActiveRenderer = nullptr;
}

} // namespace
