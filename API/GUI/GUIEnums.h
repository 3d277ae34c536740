// The enumerations of the GUI module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace GUI {

// A scoped enumeration does not convert to a number by itself, so testing or combining its bits
// needs a cast to the integer type.
enum class Enum_FileDialogFlags : enum_int {
    E_MultipleFiles = 1 << 0,
};

enum class Enum_ColorDialogFlags : enum_int {
    E_Alpha = 1 << 0,
};

// The values run from 0 without gaps because each is also a position in the name table; a value
// inserted in the middle shifts those after it and needs its name at the same place.
enum class Enum_CursorIcon : enum_int {
    E_Default = 0,
    E_Arrow = 1,
    E_IBeam = 2,
    E_Wait = 3,
    E_Cross = 4,
    E_UpArrow = 5,
    E_SizeNWSE = 6,
    E_SizeNESW = 7,
    E_SizeWE = 8,
    E_SizeNS = 9,
    E_SizeAll = 10,
    E_No = 11,
    E_Hand = 12,
    E_AppStartup = 13,
    E_Help = 14,
    E_Pin = 15,
    E_Person = 16,
    E_None = 17,
};

// These are choices, not bits: zero clears both colour and depth, and clearing nothing is 3.
enum class Enum_CanvasClearing : enum_int {
    E_ColorDepth = 0,
    E_Color = 1,
    E_Depth = 2,
    E_None = 3,
};

// The extern is needed because a const object at namespace scope is otherwise private to each
// source file.
extern const QEN::StringArray EnumNames_FileDialogFlags;
extern const QEN::StringArray EnumNames_ColorDialogFlags;
extern const QEN::StringArray EnumNames_CursorIcon;
extern const QEN::StringArray EnumNames_CanvasClearing;

// Enumerations declared inside a class. The class takes them into its own scope by deriving from its
// holder (class Control : ..., public ControlEnums), so that GUI::Control::Enum_ControlAlignment names the same type.

struct ControlEnums {
    // The bits combine: E_ExpandH with E_Top is 1 + 64 = 65, whose names stand at positions 0 and
    // 6.
    enum class Enum_ControlAlignment : enum_int {
        E_ExpandH = 1 << 0,
        E_ExpandV = 1 << 1,
        E_CenterH = 1 << 2,
        E_CenterV = 1 << 3,
        E_Left = 1 << 4,
        E_Right = 1 << 5,
        E_Top = 1 << 6,
        E_Bottom = 1 << 7,
    };

    enum class Enum_ControlTheme : enum_int {
        E_Default = 0,
        E_System = 1,
        E_Custom = 2,
    };

    // Declared here and defined once in the source file, under the holder's name rather than that
    // of the class deriving from it.
    static const QEN::StringArray EnumNames_ControlAlignment;
    static const QEN::StringArray EnumNames_ControlTheme;
};

struct ControlEditorDataEnums {
    enum class Enum_ControlEditorStyle : enum_int {
        E_User = 0,
        E_Grip = 1,
        E_Shadow = 2,
    };

    static const QEN::StringArray EnumNames_ControlEditorStyle;
};

struct ListboxEnums {
    // The styles exclude one another: 3 is E_Dropdown, not E_MultiSelect together with E_Checkbox.
    enum class Enum_ListboxStyle : enum_int {
        E_Simple = 0,
        E_MultiSelect = 1,
        E_Checkbox = 2,
        E_Dropdown = 3,
        E_DropdownEdit = 4,
    };

    static const QEN::StringArray EnumNames_ListboxStyle;
};

struct ToggleEnums {
    enum class Enum_ToggleStyle : enum_int {
        E_Checkbox = 0,
        E_Button = 1,
    };

    static const QEN::StringArray EnumNames_ToggleStyle;
};

struct ScrollbarEnums {
    enum class Enum_ScrollbarOrientation : enum_int {
        E_Horizontal = 0,
        E_Vertical = 1,
    };

    static const QEN::StringArray EnumNames_ScrollbarOrientation;
};

struct SliderEnums {
    // A type of its own despite having the scrollbar's names and values; the compiler does not
    // accept one for the other without a cast.
    enum class Enum_SliderOrientation : enum_int {
        E_Horizontal = 0,
        E_Vertical = 1,
    };

    static const QEN::StringArray EnumNames_SliderOrientation;
};

struct ToolbarToolEnums {
    enum class Enum_ToolbarToolStyle : enum_int {
        E_Button = 0,
        E_Checkbox = 1,
        E_RadioGroup = 2,
        E_Separator = 3,
    };

    static const QEN::StringArray EnumNames_ToolbarToolStyle;
};

struct MenuEnums {
    // The same four values as the toolbar tool's style, so a number keeps its meaning when cast
    // between the two as long as both lists stay alike.
    enum class Enum_MenuStyle : enum_int {
        E_Button = 0,
        E_Checkbox = 1,
        E_RadioGroup = 2,
        E_Separator = 3,
    };

    static const QEN::StringArray EnumNames_MenuStyle;
};

struct CanvasEnums {
    enum class Enum_CanvasRenderer : enum_int {
        E_System = 0,
        E_GDIPlus = 1,
        E_Direct2D = 2,
        E_OpenGL = 3,
    };

    static const QEN::StringArray EnumNames_CanvasRenderer;
};

struct ContainerEnums {
    // E_Vertical is 1 and E_Horizontal is 2, whereas a scrollbar or slider has horizontal 0 and
    // vertical 1: orientations must be mapped by name, not by number.
    enum class Enum_Style : enum_int {
        E_Fixed = 0,
        E_Vertical = 1,
        E_Horizontal = 2,
        E_Grid = 3,
        E_FlexGrid = 4,
    };

    static const QEN::StringArray EnumNames_Style;
};

struct WindowEnums {
    // A zero value means the normal state.
    enum class Enum_DisplayState : enum_int {
        E_Normal = 0,
        E_Minimized = 1,
        E_Maximized = 2,
    };

    static const QEN::StringArray EnumNames_DisplayState;
};

} // namespace GUI
