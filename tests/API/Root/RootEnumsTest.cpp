// The Root module's enum name tables: sizes, positions and values of the tables that other code reads.
#include "API/EnumTableCheck.h"
#include "API/Root/project/EditorToolbarTool.h"
#include "API/Root/text/Text.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/EnumNames.h"
#include "Root/RootEnums.gen.h"

#include <gtest/gtest.h>

// Pins the enum name tables to their constants, so that a constant added, removed or moved on one
// side only shows up as a failure. A name's index is the constant's value in a plain enum and its
// bit number in a flags enum. The first test samples sizes and positions, the second covers the
// text conversions including unknown names and bits, and the last hands each listed table to the
// shared CheckEnumTable.
TEST(RootEnums, TablesListTheirConstantsInValueOrder)
{
    // The size notices a name added or removed anywhere, the position one that shifts the names
    // after it. A name inserted before "Warning", for example, would move it from 4 to 5. The
    // table is held by reference, so no case copies it.
    struct Case {
        const char* what;
        const QEN::StringArray& table;
        uint32_t size;
        int32_t position;
        const char* name;
    } cases[] = {
        { "LogLevel", Root::EnumNames_LogLevel, 8, 4, "Warning" },
        { "KeyboardKey _1", Root::EnumNames_KeyboardKey, 116, 28, "_1" },
        { "KeyboardKey _0", Root::EnumNames_KeyboardKey, 116, 37, "_0" },
        { "KeyboardKey Left", Root::EnumNames_KeyboardKey, 116, 109, "Left" },
        { "KeyboardKey Kana", Root::EnumNames_KeyboardKey, 116, 115, "Kana" },
        { "MouseButton Left", Root::EnumNames_MouseButton, 4, 1, "Left" },
        { "APINodeType", Root::EnumNames_APINodeType, 13, 12, "unresolved" },
        { "APINodeFlags", Root::EnumNames_APINodeFlags, 32, 31, "branches" },
        { "APINodeGeneratedFlags", Root::EnumNames_APINodeGeneratedFlags, 28, 20, "registered" },
        { "APINodeEditorFlags", Root::EnumNames_APINodeEditorFlags, 11, 10, "Event_Silent" },
        { "APINodeVisibility", Root::EnumNames_APINodeVisibility, 16, 11, "test_boot" },
        { "BrandingType", Root::EnumNames_BrandingType, 5, 1, "WindowTitles_GameSplash" },
        { "ScriptLanguage", Root::EnumNames_ScriptLanguage, 8, 7, "CPP" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.table.Size(), c.size);
        EXPECT_EQ(c.table[c.position], c.name);
    }
    // Kana is the last of 116 names, so its value must be 115.
    EXPECT_EQ(int32_t(Root::Enum_KeyboardKey::E_Kana), 115);
    // For flags the position is the bit: "registered" stands at 20 in the table above, and 1 << 20
    // is 0x100000. "argument" is bit 27, the last of the 28 names.
    EXPECT_EQ(int32_t(Root::Enum_APINodeGeneratedFlags::E_registered), 0x100000);
    EXPECT_EQ(int32_t(Root::Enum_APINodeGeneratedFlags::E_argument), 0x8000000);
    // Bit 31 is the sign bit of an int32_t, so this constant is compared as unsigned; as a signed
    // number it would be negative.
    EXPECT_EQ(uint32_t(Root::Enum_APINodeFlags::E_branches), 0x80000000u);
}

TEST(RootEnums, CursorPollStateNamesConvertBothWays)
{
    const QEN::StringArray& names = Root::EnumNames_CursorPollState;
    // Position is bit 0 and Tilt bit 2, so the two together give 1 + 4 = 5.
    EXPECT_EQ(QEN::FlagsFromText(names, "Position,Tilt", 0), 5u);
    EXPECT_EQ(QEN::FlagsToText(names, 5), "Position,Tilt");
    // The table has three names, for bits 0 to 2. The 8 is bit 3, which has no name and is left
    // out of the text.
    EXPECT_EQ(QEN::FlagsToText(names, 5 | 8), "Position,Tilt");
    QEN::StringArray unknown;
    // Names are not trimmed: after the comma comes " Tilt" with its space, which matches nothing
    // and is collected in unknown, while Position still counts as 1.
    EXPECT_EQ(QEN::FlagsFromText(names, "Position, Tilt", 0, &unknown), 1u);
    EXPECT_EQ(unknown, (QEN::StringArray { " Tilt" }));
    // The lookup is case-sensitive, and a name it does not find gives the fallback passed as the
    // last argument, here -1.
    EXPECT_EQ(QEN::EnumValueFromName(Root::EnumNames_LogLevel, "warning", -1), -1);
    EXPECT_EQ(QEN::EnumValueFromName(Root::EnumNames_LogLevel, "Warning", -1), 4);
}

TEST(RootEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    using Kind = EnumTableKind;
    // The number is the count of names, which for Flags means bits: the 32 names of APINodeFlags
    // use up a whole 32-bit value. Several tables, such as LogLevel and KeyboardKey, also have
    // their size in the first test, so a new constant there means changing both lists.
    const EnumTableCase cases[] = {
        { "Difficulty", Root::EnumNames_Difficulty, Kind::Enum, 4 },
        { "APINodeType", Root::EnumNames_APINodeType, Kind::Enum, 13 },
        { "APINodeFlags", Root::EnumNames_APINodeFlags, Kind::Flags, 32 },
        { "APINodeNetworkFlags", Root::EnumNames_APINodeNetworkFlags, Kind::Flags, 6 },
        { "APINodeGeneratedFlags", Root::EnumNames_APINodeGeneratedFlags, Kind::Flags, 28 },
        { "APINodeEditorFlags", Root::EnumNames_APINodeEditorFlags, Kind::Flags, 11 },
        { "APINodeVisibility", Root::EnumNames_APINodeVisibility, Kind::Enum, 16 },
        { "Axes", Root::EnumNames_Axes, Kind::Flags, 3 },
        { "StandardOrientation", Root::EnumNames_StandardOrientation, Kind::Enum, 6 },
        { "VariantType", Root::EnumNames_VariantType, Kind::Enum, 2 },
        { "ScriptLanguage", Root::EnumNames_ScriptLanguage, Kind::Enum, 8 },
        { "LogProcess", Root::EnumNames_LogProcess, Kind::Enum, 4 },
        { "LogLevel", Root::EnumNames_LogLevel, Kind::Enum, 8 },
        { "Direction4", Root::EnumNames_Direction4, Kind::Enum, 4 },
        { "MouseButton", Root::EnumNames_MouseButton, Kind::Enum, 4 },
        { "KeyboardKey", Root::EnumNames_KeyboardKey, Kind::Enum, 116 },
        { "ArraySortMethod", Root::EnumNames_ArraySortMethod, Kind::Enum, 4 },
        { "StandardTransitionCurve", Root::EnumNames_StandardTransitionCurve, Kind::Enum, 3 },
        { "StandardRepeatingMethod", Root::EnumNames_StandardRepeatingMethod, Kind::Enum, 3 },
        { "CursorPollState", Root::EnumNames_CursorPollState, Kind::Flags, 3 },
        { "ResourceFormatStatus", Root::EnumNames_ResourceFormatStatus, Kind::Enum, 4 },
        { "PropertyAspect", Root::EnumNames_PropertyAspect, Kind::Enum, 8 },
        { "ObjectResourceMoveAction", Root::EnumNames_ObjectResourceMoveAction, Kind::Enum, 4 },
        { "BlendingMode", Root::EnumNames_BlendingMode, Kind::Enum, 9 },
        { "BrandingType", Root::EnumNames_BrandingType, Kind::Enum, 5 },
        { "BrandingLabel", Root::EnumNames_BrandingLabel, Kind::Enum, 2 },
        { "BrandingAlignment", Root::EnumNames_BrandingAlignment, Kind::Enum, 2 },
        { "BuildOptimization", Root::EnumNames_BuildOptimization, Kind::Enum, 2 },
        { "SystemState", Root::EnumNames_SystemState, Kind::Enum, 4 },
        { "SystemLaunchMode", Root::EnumNames_SystemLaunchMode, Kind::Enum, 5 },
        { "StreamMemoryFlags", Root::EnumNames_StreamMemoryFlags, Kind::Flags, 1 },
        { "Units", Root::Text::EnumNames_Units, Kind::Enum, 13 },
        { "ExpressionWalkFlags", Root::Text::EnumNames_ExpressionWalkFlags, Kind::Flags, 5 },
        { "CompareOperation", Root::StructureEnums::EnumNames_CompareOperation, Kind::Enum, 9 },
        { "SelectorMode", Root::ResourceStylesheetRuleSelectorEnums::EnumNames_SelectorMode, Kind::Enum, 3 },
        { "WindowType", Root::EditorToolbarTool::EnumNames_WindowType, Kind::Enum, 2 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
    // These enums are declared inside other scopes than Root itself, and one value of each is
    // pinned by hand. E_stop_quote is the last of five flags, hence 1 << 4 = 16, while E_Contains
    // is the last of nine plain values, hence 8.
    EXPECT_EQ(Root::Text::EnumNames_Units[8], "Memory_KiB");
    EXPECT_EQ(int32_t(Root::Text::Enum_ExpressionWalkFlags::E_stop_quote), 16);
    EXPECT_EQ(int32_t(Root::StructureEnums::Enum_CompareOperation::E_Contains), 8);
    EXPECT_EQ(int32_t(Root::EditorToolbarTool::Enum_WindowType::E_ToolResources), 1);
}
