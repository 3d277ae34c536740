// The GUI module's enum name tables: every table both ways, and the values its classes store by name.
#include "EnumTableCheck.h"
#include "GUI/GUIEnums.gen.h"
#include "tests/API/Root/values/ValueTestSupport.h"

using Kind = EnumTableKind;

TEST(GUIEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    const EnumTableCase cases[] = {
        { "FileDialogFlags", GUI::EnumNames_FileDialogFlags, Kind::Flags, 1 },
        { "ColorDialogFlags", GUI::EnumNames_ColorDialogFlags, Kind::Flags, 1 },
        { "CursorIcon", GUI::EnumNames_CursorIcon, Kind::Enum, 18 },
        { "CanvasClearing", GUI::EnumNames_CanvasClearing, Kind::Enum, 4 },
        { "ControlAlignment", GUI::ControlEnums::EnumNames_ControlAlignment, Kind::Flags, 8 },
        { "ControlTheme", GUI::ControlEnums::EnumNames_ControlTheme, Kind::Enum, 3 },
        { "ControlEditorStyle", GUI::ControlEditorDataEnums::EnumNames_ControlEditorStyle, Kind::Enum, 3 },
        { "ListboxStyle", GUI::ListboxEnums::EnumNames_ListboxStyle, Kind::Enum, 5 },
        { "ToggleStyle", GUI::ToggleEnums::EnumNames_ToggleStyle, Kind::Enum, 2 },
        { "ScrollbarOrientation", GUI::ScrollbarEnums::EnumNames_ScrollbarOrientation, Kind::Enum, 2 },
        { "SliderOrientation", GUI::SliderEnums::EnumNames_SliderOrientation, Kind::Enum, 2 },
        { "ToolbarToolStyle", GUI::ToolbarToolEnums::EnumNames_ToolbarToolStyle, Kind::Enum, 4 },
        { "MenuStyle", GUI::MenuEnums::EnumNames_MenuStyle, Kind::Enum, 4 },
        { "CanvasRenderer", GUI::CanvasEnums::EnumNames_CanvasRenderer, Kind::Enum, 4 },
        { "Style", GUI::ContainerEnums::EnumNames_Style, Kind::Enum, 5 },
        { "DisplayState", GUI::WindowEnums::EnumNames_DisplayState, Kind::Enum, 3 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
}

TEST(GUIEnums, CursorIconKeepsNoAndNoneApart)
{
    const QEN::StringArray& names = GUI::EnumNames_CursorIcon;
    EXPECT_EQ(names[0], "Default");
    EXPECT_EQ(names[int32_t(GUI::Enum_CursorIcon::E_No)], "No");
    EXPECT_EQ(int32_t(GUI::Enum_CursorIcon::E_No), 11);
    EXPECT_EQ(int32_t(GUI::Enum_CursorIcon::E_None), 17);
    EXPECT_EQ(QEN::EnumValueFromName(names, "None", -1), 17);
}

TEST(GUIEnums, AlignmentIsWrittenAsJoinedNamesAndReadBack)
{
    using Alignment = GUI::ControlEnums::Enum_ControlAlignment;
    const int32_t bits = int32_t(Alignment::E_ExpandH) | int32_t(Alignment::E_CenterV);
    EnumMember member { &GUI::ControlEnums::EnumNames_ControlAlignment, Kind::Flags, bits };
    const String xml = WrittenXML(member);
    EXPECT_NE(xml.find("Value=\"ExpandH,CenterV\""), String::npos) << xml;
    EnumMember read { member.table, Kind::Flags, 0xff };
    EXPECT_EQ(ReadXML(xml, read).value, bits);
}

TEST(GUIEnums, DisplayStateIsWrittenByName)
{
    EnumMember member { &GUI::WindowEnums::EnumNames_DisplayState, Kind::Enum,
        int32_t(GUI::WindowEnums::Enum_DisplayState::E_Minimized) };
    const String xml = WrittenXML(member);
    EXPECT_NE(xml.find("Value=\"Minimized\""), String::npos) << xml;
    EXPECT_EQ(ReadXML(xml, EnumMember { member.table, Kind::Enum, 0 }).value, 1);
}
