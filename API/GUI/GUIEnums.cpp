// The name tables of the GUI module's enumerations, in the module's declaration order.
#include "API/GUI/GUIEnums.h"

namespace GUI {

// A flag table is indexed by bit number, not by value: the name at position 0 belongs to 1 << 0,
// which is 1.
const QEN::StringArray EnumNames_FileDialogFlags { "MultipleFiles" };
const QEN::StringArray EnumNames_ColorDialogFlags { "Alpha" };
// Eighteen names for the values 0 to 17. "None" is an ordinary last entry, so a name added after
// it or between others must match the enumeration's numbers.
const QEN::StringArray EnumNames_CursorIcon { "Default", "Arrow", "IBeam", "Wait", "Cross", "UpArrow", "SizeNWSE",
    "SizeNESW", "SizeWE", "SizeNS", "SizeAll", "No", "Hand", "AppStartup", "Help", "Pin", "Person", "None" };
const QEN::StringArray EnumNames_CanvasClearing { "ColorDepth", "Color", "Depth", "None" };
// Eight names for bits 0 to 7: "Top" at position 6 names the value 1 << 6, which is 64.
const QEN::StringArray ControlEnums::EnumNames_ControlAlignment { "ExpandH", "ExpandV", "CenterH", "CenterV", "Left",
    "Right", "Top", "Bottom" };
const QEN::StringArray ControlEnums::EnumNames_ControlTheme { "Default", "System", "Custom" };
const QEN::StringArray ControlEditorDataEnums::EnumNames_ControlEditorStyle { "User", "Grip", "Shadow" };
const QEN::StringArray ListboxEnums::EnumNames_ListboxStyle { "Simple", "MultiSelect", "Checkbox", "Dropdown",
    "DropdownEdit" };
const QEN::StringArray ToggleEnums::EnumNames_ToggleStyle { "Checkbox", "Button" };
const QEN::StringArray ScrollbarEnums::EnumNames_ScrollbarOrientation { "Horizontal", "Vertical" };
const QEN::StringArray SliderEnums::EnumNames_SliderOrientation { "Horizontal", "Vertical" };
const QEN::StringArray ToolbarToolEnums::EnumNames_ToolbarToolStyle { "Button", "Checkbox", "RadioGroup", "Separator" };
// Equal to the toolbar tool's table today, but separate: a change to one does not reach the other.
const QEN::StringArray MenuEnums::EnumNames_MenuStyle { "Button", "Checkbox", "RadioGroup", "Separator" };
const QEN::StringArray CanvasEnums::EnumNames_CanvasRenderer { "System", "GDIPlus", "Direct2D", "OpenGL" };
// Here "Vertical" comes before "Horizontal", the reverse of the scrollbar and slider tables.
const QEN::StringArray ContainerEnums::EnumNames_Style { "Fixed", "Vertical", "Horizontal", "Grid", "FlexGrid" };
const QEN::StringArray WindowEnums::EnumNames_DisplayState { "Normal", "Minimized", "Maximized" };

} // namespace GUI
