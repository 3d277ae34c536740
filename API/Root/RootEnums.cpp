// The name tables of the Root module's enumerations, in the module's declaration order.
#include "API/Root/RootEnums.h"

namespace Root {

const QEN::StringArray EnumNames_Difficulty { "beginner", "intermediate", "advanced", "incomplete" };
const QEN::StringArray EnumNames_APINodeType { "root", "node", "namespace", "type", "class", "property", "function",
    "event", "arg", "enum", "flags", "const", "unresolved" };
const QEN::StringArray EnumNames_APINodeFlags { "intrinsic", "editor", "struct", "customtype", "domain", "customserial",
    "resource", "forward", "pointer", "weak", "cpointer", "array", "static", "readonly", "virtual", "pure", "impure",
    "poly", "parent", "nonequal", "transient", "scripted", "simplearray", "transparent", "dynamic", "connection",
    "style", "override", "tick", "callback", "container", "branches" };
const QEN::StringArray EnumNames_APINodeNetworkFlags { "server", "client", "ordered", "guaranteed", "object",
    "redundant" };
const QEN::StringArray EnumNames_APINodeGeneratedFlags { "constructor", "cloner", "spawn", "callbacker", "sender",
    "overrider", "branches", "setter", "getter", "arrayer_add", "arrayer_insertat", "arrayer_insert",
    "arrayer_removeat", "arrayer_remove", "arrayer_getat", "arrayer_getbackat", "arrayer_setat", "arrayer_setbackat",
    "arrayer_clear", "arrayer_size", "registered", "scripted", "user", "instance", "resource", "primary", "local",
    "argument" };
const QEN::StringArray EnumNames_APINodeEditorFlags { "Resource_Project", "Property_AutoSelect", "Property_Array_Fixed",
    "Property_String_Multiline", "Property_String_Theme", "Property_String_FontFamily", "Property_String_RenderGroup",
    "Property_Color_Alpha", "Property_Float_Time", "Event_Quiet", "Event_Silent" };
const QEN::StringArray EnumNames_APINodeVisibility { "normal", "design", "runtime", "readonly", "writeonly", "nested",
    "debugging", "tester", "moderator", "administrator", "test", "test_boot", "test_slow", "test_continuous", "hidden",
    "secret" };
const QEN::StringArray EnumNames_Axes { "X", "Y", "Z" };
const QEN::StringArray EnumNames_StandardOrientation { "XP", "XN", "YP", "YN", "ZP", "ZN" };
const QEN::StringArray EnumNames_VariantType { "CPointer", "Various" };
const QEN::StringArray EnumNames_ScriptLanguage { "None", "Flow", "Expression", "Lua", "CSS", "GLSL", "Internal",
    "CPP" };
const QEN::StringArray EnumNames_LogProcess { "Engine", "Plugin", "App", "Relay" };
const QEN::StringArray EnumNames_LogLevel { "Debug", "Trace", "Verbose", "Info", "Warning", "Error", "Fatal",
    "Internal" };
const QEN::StringArray EnumNames_Direction4 { "Left", "Up", "Right", "Down" };
const QEN::StringArray EnumNames_MouseButton { "None", "Left", "Right", "Middle" };
const QEN::StringArray EnumNames_KeyboardKey { "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Grave", "_1", "_2", "_3", "_4", "_5", "_6", "_7",
    "_8", "_9", "_0", "Minus", "Equal", "RightBracket", "LeftBracket", "BackSlash", "Semicolon", "Quote", "Comma",
    "Period", "Slash", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15",
    "F16", "F17", "F18", "F19", "F20", "Return", "Tab", "Space", "Backspace", "Delete", "Escape", "Command", "Shift",
    "CapsLock", "Alt", "Control", "RightShift", "RightAlt", "RightControl", "Function", "NumpadDivide", "NumpadEnter",
    "NumpadMinus", "NumpadEquals", "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6",
    "Numpad7", "Numpad8", "Numpad9", "NumpadDecimal", "NumpadMultiply", "NumpadPlus", "NumpadClear", "Underline",
    "NumpadComma", "NumLock", "Insert", "Home", "PageUp", "PageDown", "End", "Left", "Right", "Up", "Down", "Yen",
    "Eisu", "Kana" };
const QEN::StringArray EnumNames_ArraySortMethod { "Default", "Numerical", "AlphabeticalSensitive",
    "AlphabeticalInsensitive" };
const QEN::StringArray EnumNames_StandardTransitionCurve { "Linear", "StepStart", "StepEnd" };
const QEN::StringArray EnumNames_StandardRepeatingMethod { "Loop", "Once", "Oscillate" };
const QEN::StringArray EnumNames_CursorPollState { "Position", "Buttons", "Tilt" };
const QEN::StringArray EnumNames_ResourceFormatStatus { "Failed", "Success", "Pending", "Expired" };
const QEN::StringArray EnumNames_PropertyAspect { "Value", "DynamicType", "Script", "Reset", "Create", "Remove",
    "Insert", "Move" };
const QEN::StringArray EnumNames_ObjectResourceMoveAction { "Front", "Forward", "Backward", "Back" };
const QEN::StringArray EnumNames_BlendingMode { "Normal", "Additive", "Multiplicative", "Screen", "Overlay",
    "Difference", "Burn", "Dodge", "MaskAbsolute" };
const QEN::StringArray EnumNames_BrandingType { "PopupSplash", "WindowTitles_GameSplash", "WindowLabels", "GameSplash",
    "NoBranding" };
const QEN::StringArray EnumNames_BrandingLabel { "MadeWith", "PoweredBy" };
const QEN::StringArray EnumNames_BrandingAlignment { "Center", "BottomRight" };
const QEN::StringArray EnumNames_BuildOptimization { "Faster", "Smaller" };
const QEN::StringArray EnumNames_SystemState { "Editing", "Running", "Paused", "Hybrid" };
const QEN::StringArray EnumNames_SystemLaunchMode { "Client", "Server", "Master", "Slave", "Process" };
const QEN::StringArray StructureEnums::EnumNames_CompareOperation { "Equal", "NotEqual", "LessThan", "GreaterThan",
    "LessEqual", "GreaterEqual", "StartsWith", "EndsWith", "Contains" };
const QEN::StringArray ResourceStylesheetRuleSelectorEnums::EnumNames_SelectorMode { "Type", "Name", "Tag" };

} // namespace Root
