// The Game module's enum name tables: every table both ways, the long input tables, and stored flag sets.
#include "EnumTableCheck.h"
#include "Game/GameEnums.gen.h"
#include "tests/API/Root/values/ValueTestSupport.h"

using Kind = EnumTableKind;

TEST(GameEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    const EnumTableCase cases[] = {
        { "GamepadAction", Game::EnumNames_GamepadAction, Kind::Enum, 209 },
        { "VRAction", Game::EnumNames_VRAction, Kind::Enum, 26 },
        { "CursorAction", Game::EnumNames_CursorAction, Kind::Enum, 15 },
        { "PhysicsType", Game::EnumNames_PhysicsType, Kind::Enum, 4 },
        { "PhysicsQueued", Game::EnumNames_PhysicsQueued, Kind::Flags, 22 },
        { "SpriteSequenceShared", Game::EnumNames_SpriteSequenceShared, Kind::Flags, 2 },
        { "RenderGroupSorting", Game::EnumNames_RenderGroupSorting, Kind::Enum, 4 },
        { "CameraProjection", Game::EnumNames_CameraProjection, Kind::Enum, 2 },
        { "LightStyle", Game::LightEnums::EnumNames_LightStyle, Kind::Enum, 3 },
        { "ShadowingMode", Game::LightEnums::EnumNames_ShadowingMode, Kind::Enum, 2 },
        { "HologramType", Game::HologramParametersEnums::EnumNames_HologramType, Kind::Enum, 9 },
        { "RenderingMode", Game::HologramParametersEnums::EnumNames_RenderingMode, Kind::Enum, 6 },
        { "ColoringMode", Game::HologramParametersEnums::EnumNames_ColoringMode, Kind::Enum, 2 },
        { "SidingMode", Game::HologramParametersEnums::EnumNames_SidingMode, Kind::Enum, 3 },
        { "DrawingFlags", Game::HologramParametersEnums::EnumNames_DrawingFlags, Kind::Flags, 5 },
        { "FilteringMode", Game::HologramParametersEnums::EnumNames_FilteringMode, Kind::Enum, 6 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
}

TEST(GameEnums, InputTablesPlaceAxesHatsSlidersAndButtons)
{
    struct Case {
        const QEN::StringArray& table;
        int32_t position;
        const char* name;
    } cases[] = {
        { Game::EnumNames_GamepadAction, 0, "None" },
        { Game::EnumNames_GamepadAction, 13, "Slider1P" },
        { Game::EnumNames_GamepadAction, 16, "Slider2N" },
        { Game::EnumNames_GamepadAction, 17, "POV1XP" },
        { Game::EnumNames_GamepadAction, 32, "POV4YN" },
        { Game::EnumNames_GamepadAction, 33, "VXP" },
        { Game::EnumNames_GamepadAction, 48, "VSlider2N" },
        { Game::EnumNames_GamepadAction, 49, "AXP" },
        { Game::EnumNames_GamepadAction, 64, "ASlider2N" },
        { Game::EnumNames_GamepadAction, 65, "FXP" },
        { Game::EnumNames_GamepadAction, 80, "FSlider2N" },
        { Game::EnumNames_GamepadAction, 81, "Button1" },
        { Game::EnumNames_GamepadAction, 208, "Button128" },
        { Game::EnumNames_VRAction, 13, "POV1XP" },
        { Game::EnumNames_VRAction, 17, "Slider1P" },
        { Game::EnumNames_VRAction, 25, "Button5" },
        { Game::EnumNames_CursorAction, 14, "Button8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QEN::EnumNameOf(c.table, c.position), c.name);
    }
    EXPECT_EQ(int32_t(Game::Enum_GamepadAction::E_Button128), 208);
}

TEST(GameEnums, PhysicsQueuedValuesAreSingleBits)
{
    EXPECT_EQ(int32_t(Game::Enum_PhysicsQueued::E_PhysicsDensity), 0x80);
    EXPECT_EQ(int32_t(Game::Enum_PhysicsQueued::E_PhysicsGravityFactor), 1 << 21);
}

TEST(GameEnums, HologramDrawingDefaultIsNotWritten)
{
    using Drawing = Game::HologramParametersEnums::Enum_DrawingFlags;
    const int32_t standard
        = int32_t(Drawing::E_Tinted) | int32_t(Drawing::E_Lit) | int32_t(Drawing::E_Depth) | int32_t(Drawing::E_Shadow);
    ASSERT_EQ(standard, 29);
    const QEN::StringArray* table = &Game::HologramParametersEnums::EnumNames_DrawingFlags;
    EXPECT_EQ(WrittenXML(EnumMember { table, Kind::Flags, 29, 29 }).find("Value="), String::npos);
    const String tinted = WrittenXML(EnumMember { table, Kind::Flags, 1, 29 });
    EXPECT_NE(tinted.find("Value=\"Tinted\""), String::npos) << tinted;
    EXPECT_EQ(ReadXML(tinted, EnumMember { table, Kind::Flags, 0, 29 }).value, 1);
}
