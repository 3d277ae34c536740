// The Root module's enum name tables: sizes, positions and values of the tables that other code reads.
#include "API/Root/RootEnums.h"
#include "Base/EnumNames.h"

#include <gtest/gtest.h>

TEST(RootEnums, TablesListTheirConstantsInValueOrder)
{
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
    EXPECT_EQ(int32_t(Root::Enum_KeyboardKey::E_Kana), 115);
    EXPECT_EQ(int32_t(Root::Enum_APINodeGeneratedFlags::E_registered), 0x100000);
    EXPECT_EQ(int32_t(Root::Enum_APINodeGeneratedFlags::E_argument), 0x8000000);
    EXPECT_EQ(uint32_t(Root::Enum_APINodeFlags::E_branches), 0x80000000u);
}

TEST(RootEnums, CursorPollStateNamesConvertBothWays)
{
    const QEN::StringArray& names = Root::EnumNames_CursorPollState;
    EXPECT_EQ(QEN::FlagsFromText(names, "Position,Tilt", 0), 5u);
    EXPECT_EQ(QEN::FlagsToText(names, 5), "Position,Tilt");
    EXPECT_EQ(QEN::FlagsToText(names, 5 | 8), "Position,Tilt");
    QEN::StringArray unknown;
    EXPECT_EQ(QEN::FlagsFromText(names, "Position, Tilt", 0, &unknown), 1u);
    EXPECT_EQ(unknown, (QEN::StringArray { " Tilt" }));
    EXPECT_EQ(QEN::EnumValueFromName(Root::EnumNames_LogLevel, "warning", -1), -1);
    EXPECT_EQ(QEN::EnumValueFromName(Root::EnumNames_LogLevel, "Warning", -1), 4);
}
