// The enumerations of the Root module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "API/Root/values/GeometryEnums.h"
#include "Base/Array.h"
#include "Base/Log.h"
#include "Base/String.h"

namespace Root {

enum class Enum_Difficulty : enum_int {
    E_beginner = 0,
    E_intermediate = 1,
    E_advanced = 2,
    E_incomplete = 3,
};

enum class Enum_APINodeType : enum_int {
    E_root = 0,
    E_node = 1,
    E_namespace = 2,
    E_type = 3,
    E_class = 4,
    E_property = 5,
    E_function = 6,
    E_event = 7,
    E_arg = 8,
    E_enum = 9,
    E_flags = 10,
    E_const = 11,
    E_unresolved = 12,
};

enum class Enum_APINodeFlags : enum_int {
    E_intrinsic = 1 << 0,
    E_editor = 1 << 1,
    E_struct = 1 << 2,
    E_customtype = 1 << 3,
    E_domain = 1 << 4,
    E_customserial = 1 << 5,
    E_resource = 1 << 6,
    E_forward = 1 << 7,
    E_pointer = 1 << 8,
    E_weak = 1 << 9,
    E_cpointer = 1 << 10,
    E_array = 1 << 11,
    E_static = 1 << 12,
    E_readonly = 1 << 13,
    E_virtual = 1 << 14,
    E_pure = 1 << 15,
    E_impure = 1 << 16,
    E_poly = 1 << 17,
    E_parent = 1 << 18,
    E_nonequal = 1 << 19,
    E_transient = 1 << 20,
    E_scripted = 1 << 21,
    E_simplearray = 1 << 22,
    E_transparent = 1 << 23,
    E_dynamic = 1 << 24,
    E_connection = 1 << 25,
    E_style = 1 << 26,
    E_override = 1 << 27,
    E_tick = 1 << 28,
    E_callback = 1 << 29,
    E_container = 1 << 30,
    E_branches = static_cast<enum_int>(0x80000000u),
};

enum class Enum_APINodeNetworkFlags : enum_int {
    E_server = 1 << 0,
    E_client = 1 << 1,
    E_ordered = 1 << 2,
    E_guaranteed = 1 << 3,
    E_object = 1 << 4,
    E_redundant = 1 << 5,
};

enum class Enum_APINodeGeneratedFlags : enum_int {
    E_constructor = 1 << 0,
    E_cloner = 1 << 1,
    E_spawn = 1 << 2,
    E_callbacker = 1 << 3,
    E_sender = 1 << 4,
    E_overrider = 1 << 5,
    E_branches = 1 << 6,
    E_setter = 1 << 7,
    E_getter = 1 << 8,
    E_arrayer_add = 1 << 9,
    E_arrayer_insertat = 1 << 10,
    E_arrayer_insert = 1 << 11,
    E_arrayer_removeat = 1 << 12,
    E_arrayer_remove = 1 << 13,
    E_arrayer_getat = 1 << 14,
    E_arrayer_getbackat = 1 << 15,
    E_arrayer_setat = 1 << 16,
    E_arrayer_setbackat = 1 << 17,
    E_arrayer_clear = 1 << 18,
    E_arrayer_size = 1 << 19,
    E_registered = 1 << 20,
    E_scripted = 1 << 21,
    E_user = 1 << 22,
    E_instance = 1 << 23,
    E_resource = 1 << 24,
    E_primary = 1 << 25,
    E_local = 1 << 26,
    E_argument = 1 << 27,
};

enum class Enum_APINodeEditorFlags : enum_int {
    E_Resource_Project = 1 << 0,
    E_Property_AutoSelect = 1 << 1,
    E_Property_Array_Fixed = 1 << 2,
    E_Property_String_Multiline = 1 << 3,
    E_Property_String_Theme = 1 << 4,
    E_Property_String_FontFamily = 1 << 5,
    E_Property_String_RenderGroup = 1 << 6,
    E_Property_Color_Alpha = 1 << 7,
    E_Property_Float_Time = 1 << 8,
    E_Event_Quiet = 1 << 9,
    E_Event_Silent = 1 << 10,
};

enum class Enum_APINodeVisibility : enum_int {
    E_normal = 0,
    E_design = 1,
    E_runtime = 2,
    E_readonly = 3,
    E_writeonly = 4,
    E_nested = 5,
    E_debugging = 6,
    E_tester = 7,
    E_moderator = 8,
    E_administrator = 9,
    E_test = 10,
    E_test_boot = 11,
    E_test_slow = 12,
    E_test_continuous = 13,
    E_hidden = 14,
    E_secret = 15,
};

enum class Enum_VariantType : enum_int {
    E_CPointer = 0,
    E_Various = 1,
};

enum class Enum_ScriptLanguage : enum_int {
    E_None = 0,
    E_Flow = 1,
    E_Expression = 2,
    E_Lua = 3,
    E_CSS = 4,
    E_GLSL = 5,
    E_Internal = 6,
    E_CPP = 7,
};

enum class Enum_Direction4 : enum_int {
    E_Left = 0,
    E_Up = 1,
    E_Right = 2,
    E_Down = 3,
};

enum class Enum_MouseButton : enum_int {
    E_None = 0,
    E_Left = 1,
    E_Right = 2,
    E_Middle = 3,
};

enum class Enum_KeyboardKey : enum_int {
    E_None = 0,
    E_A = 1,
    E_B = 2,
    E_C = 3,
    E_D = 4,
    E_E = 5,
    E_F = 6,
    E_G = 7,
    E_H = 8,
    E_I = 9,
    E_J = 10,
    E_K = 11,
    E_L = 12,
    E_M = 13,
    E_N = 14,
    E_O = 15,
    E_P = 16,
    E_Q = 17,
    E_R = 18,
    E_S = 19,
    E_T = 20,
    E_U = 21,
    E_V = 22,
    E_W = 23,
    E_X = 24,
    E_Y = 25,
    E_Z = 26,
    E_Grave = 27,
    E__1 = 28,
    E__2 = 29,
    E__3 = 30,
    E__4 = 31,
    E__5 = 32,
    E__6 = 33,
    E__7 = 34,
    E__8 = 35,
    E__9 = 36,
    E__0 = 37,
    E_Minus = 38,
    E_Equal = 39,
    E_RightBracket = 40,
    E_LeftBracket = 41,
    E_BackSlash = 42,
    E_Semicolon = 43,
    E_Quote = 44,
    E_Comma = 45,
    E_Period = 46,
    E_Slash = 47,
    E_F1 = 48,
    E_F2 = 49,
    E_F3 = 50,
    E_F4 = 51,
    E_F5 = 52,
    E_F6 = 53,
    E_F7 = 54,
    E_F8 = 55,
    E_F9 = 56,
    E_F10 = 57,
    E_F11 = 58,
    E_F12 = 59,
    E_F13 = 60,
    E_F14 = 61,
    E_F15 = 62,
    E_F16 = 63,
    E_F17 = 64,
    E_F18 = 65,
    E_F19 = 66,
    E_F20 = 67,
    E_Return = 68,
    E_Tab = 69,
    E_Space = 70,
    E_Backspace = 71,
    E_Delete = 72,
    E_Escape = 73,
    E_Command = 74,
    E_Shift = 75,
    E_CapsLock = 76,
    E_Alt = 77,
    E_Control = 78,
    E_RightShift = 79,
    E_RightAlt = 80,
    E_RightControl = 81,
    E_Function = 82,
    E_NumpadDivide = 83,
    E_NumpadEnter = 84,
    E_NumpadMinus = 85,
    E_NumpadEquals = 86,
    E_Numpad0 = 87,
    E_Numpad1 = 88,
    E_Numpad2 = 89,
    E_Numpad3 = 90,
    E_Numpad4 = 91,
    E_Numpad5 = 92,
    E_Numpad6 = 93,
    E_Numpad7 = 94,
    E_Numpad8 = 95,
    E_Numpad9 = 96,
    E_NumpadDecimal = 97,
    E_NumpadMultiply = 98,
    E_NumpadPlus = 99,
    E_NumpadClear = 100,
    E_Underline = 101,
    E_NumpadComma = 102,
    E_NumLock = 103,
    E_Insert = 104,
    E_Home = 105,
    E_PageUp = 106,
    E_PageDown = 107,
    E_End = 108,
    E_Left = 109,
    E_Right = 110,
    E_Up = 111,
    E_Down = 112,
    E_Yen = 113,
    E_Eisu = 114,
    E_Kana = 115,
};

enum class Enum_ArraySortMethod : enum_int {
    E_Default = 0,
    E_Numerical = 1,
    E_AlphabeticalSensitive = 2,
    E_AlphabeticalInsensitive = 3,
};

enum class Enum_StandardTransitionCurve : enum_int {
    E_Linear = 0,
    E_StepStart = 1,
    E_StepEnd = 2,
};

enum class Enum_StandardRepeatingMethod : enum_int {
    E_Loop = 0,
    E_Once = 1,
    E_Oscillate = 2,
};

enum class Enum_CursorPollState : enum_int {
    E_Position = 1 << 0,
    E_Buttons = 1 << 1,
    E_Tilt = 1 << 2,
};

enum class Enum_ResourceFormatStatus : enum_int {
    E_Failed = 0,
    E_Success = 1,
    E_Pending = 2,
    E_Expired = 3,
};

enum class Enum_PropertyAspect : enum_int {
    E_Value = 0,
    E_DynamicType = 1,
    E_Script = 2,
    E_Reset = 3,
    E_Create = 4,
    E_Remove = 5,
    E_Insert = 6,
    E_Move = 7,
};

enum class Enum_ObjectResourceMoveAction : enum_int {
    E_Front = 0,
    E_Forward = 1,
    E_Backward = 2,
    E_Back = 3,
};

enum class Enum_BlendingMode : enum_int {
    E_Normal = 0,
    E_Additive = 1,
    E_Multiplicative = 2,
    E_Screen = 3,
    E_Overlay = 4,
    E_Difference = 5,
    E_Burn = 6,
    E_Dodge = 7,
    E_MaskAbsolute = 8,
};

enum class Enum_BrandingType : enum_int {
    E_PopupSplash = 0,
    E_WindowTitles_GameSplash = 1,
    E_WindowLabels = 2,
    E_GameSplash = 3,
    E_NoBranding = 4,
};

enum class Enum_BrandingLabel : enum_int {
    E_MadeWith = 0,
    E_PoweredBy = 1,
};

enum class Enum_BrandingAlignment : enum_int {
    E_Center = 0,
    E_BottomRight = 1,
};

enum class Enum_BuildOptimization : enum_int {
    E_Faster = 0,
    E_Smaller = 1,
};

enum class Enum_SystemState : enum_int {
    E_Editing = 0,
    E_Running = 1,
    E_Paused = 2,
    E_Hybrid = 3,
};

enum class Enum_SystemLaunchMode : enum_int {
    E_Client = 0,
    E_Server = 1,
    E_Master = 2,
    E_Slave = 3,
    E_Process = 4,
};

extern const QEN::StringArray EnumNames_Difficulty;
extern const QEN::StringArray EnumNames_APINodeType;
extern const QEN::StringArray EnumNames_APINodeFlags;
extern const QEN::StringArray EnumNames_APINodeNetworkFlags;
extern const QEN::StringArray EnumNames_APINodeGeneratedFlags;
extern const QEN::StringArray EnumNames_APINodeEditorFlags;
extern const QEN::StringArray EnumNames_APINodeVisibility;
extern const QEN::StringArray EnumNames_Axes;
extern const QEN::StringArray EnumNames_StandardOrientation;
extern const QEN::StringArray EnumNames_VariantType;
extern const QEN::StringArray EnumNames_ScriptLanguage;
extern const QEN::StringArray EnumNames_LogProcess;
extern const QEN::StringArray EnumNames_LogLevel;
extern const QEN::StringArray EnumNames_Direction4;
extern const QEN::StringArray EnumNames_MouseButton;
extern const QEN::StringArray EnumNames_KeyboardKey;
extern const QEN::StringArray EnumNames_ArraySortMethod;
extern const QEN::StringArray EnumNames_StandardTransitionCurve;
extern const QEN::StringArray EnumNames_StandardRepeatingMethod;
extern const QEN::StringArray EnumNames_CursorPollState;
extern const QEN::StringArray EnumNames_ResourceFormatStatus;
extern const QEN::StringArray EnumNames_PropertyAspect;
extern const QEN::StringArray EnumNames_ObjectResourceMoveAction;
extern const QEN::StringArray EnumNames_BlendingMode;
extern const QEN::StringArray EnumNames_BrandingType;
extern const QEN::StringArray EnumNames_BrandingLabel;
extern const QEN::StringArray EnumNames_BrandingAlignment;
extern const QEN::StringArray EnumNames_BuildOptimization;
extern const QEN::StringArray EnumNames_SystemState;
extern const QEN::StringArray EnumNames_SystemLaunchMode;

// Enumerations declared inside classes that are not built yet. The class takes them into its own scope by deriving
// from its holder (class Structure : public StructureEnums), so that Root::Structure::Enum_CompareOperation names the
// same type.

struct StructureEnums {
    enum class Enum_CompareOperation : enum_int {
        E_Equal = 0,
        E_NotEqual = 1,
        E_LessThan = 2,
        E_GreaterThan = 3,
        E_LessEqual = 4,
        E_GreaterEqual = 5,
        E_StartsWith = 6,
        E_EndsWith = 7,
        E_Contains = 8,
    };

    static const QEN::StringArray EnumNames_CompareOperation;
};

struct ResourceStylesheetRuleSelectorEnums {
    enum class Enum_SelectorMode : enum_int {
        E_Type = 0,
        E_Name = 1,
        E_Tag = 2,
    };

    static const QEN::StringArray EnumNames_SelectorMode;
};

} // namespace Root
