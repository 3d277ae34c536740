// The enumerations of the Game module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace Game {

// Defines the values behind the module's input, physics, rendering, light and hologram choices,
// and declares the name table that goes with each enumeration. Two kinds stand side by side: plain
// enumerations count up from 0 and hold one choice, while flag sets give each enumerator a bit of
// its own and can be combined. Values and tables are tied by position only, so a change here needs
// the same change in the table's definition. Those at namespace level belong to the module as a
// whole; the holder structs at the end carry the ones that classes inherit.
enum class Enum_GamepadAction : enum_int {
    E_None = 0,
    E_XP = 1,
    E_XN = 2,
    E_YP = 3,
    E_YN = 4,
    E_ZP = 5,
    E_ZN = 6,
    E_RXP = 7,
    E_RXN = 8,
    E_RYP = 9,
    E_RYN = 10,
    E_RZP = 11,
    E_RZN = 12,
    E_Slider1P = 13,
    E_Slider1N = 14,
    E_Slider2P = 15,
    E_Slider2N = 16,
    // From 1 to 80 each pair takes an odd value for the P name and the next even value for the N
    // name, as with 17 and 18 here.
    E_POV1XP = 17,
    E_POV1XN = 18,
    E_POV1YP = 19,
    E_POV1YN = 20,
    E_POV2XP = 21,
    E_POV2XN = 22,
    E_POV2YP = 23,
    E_POV2YN = 24,
    E_POV3XP = 25,
    E_POV3XN = 26,
    E_POV3YP = 27,
    E_POV3YN = 28,
    E_POV4XP = 29,
    E_POV4XN = 30,
    E_POV4YP = 31,
    E_POV4YN = 32,
    // From here the first sixteen names repeat with a letter in front and a fixed offset: 32 for
    // V, 48 for A and 64 for F. So E_XP, 1, has the partners E_VXP at 33, E_AXP at 49 and E_FXP at
    // 65.
    E_VXP = 33,
    E_VXN = 34,
    E_VYP = 35,
    E_VYN = 36,
    E_VZP = 37,
    E_VZN = 38,
    E_VRXP = 39,
    E_VRXN = 40,
    E_VRYP = 41,
    E_VRYN = 42,
    E_VRZP = 43,
    E_VRZN = 44,
    E_VSlider1P = 45,
    E_VSlider1N = 46,
    E_VSlider2P = 47,
    E_VSlider2N = 48,
    E_AXP = 49,
    E_AXN = 50,
    E_AYP = 51,
    E_AYN = 52,
    E_AZP = 53,
    E_AZN = 54,
    E_ARXP = 55,
    E_ARXN = 56,
    E_ARYP = 57,
    E_ARYN = 58,
    E_ARZP = 59,
    E_ARZN = 60,
    E_ASlider1P = 61,
    E_ASlider1N = 62,
    E_ASlider2P = 63,
    E_ASlider2N = 64,
    E_FXP = 65,
    E_FXN = 66,
    E_FYP = 67,
    E_FYN = 68,
    E_FZP = 69,
    E_FZN = 70,
    E_FRXP = 71,
    E_FRXN = 72,
    E_FRYP = 73,
    E_FRYN = 74,
    E_FRZP = 75,
    E_FRZN = 76,
    E_FSlider1P = 77,
    E_FSlider1N = 78,
    E_FSlider2P = 79,
    E_FSlider2N = 80,
    // Button n has the value 80 + n, up to 208 for E_Button128. A name inserted before this line
    // would shift the whole run.
    E_Button1 = 81,
    E_Button2 = 82,
    E_Button3 = 83,
    E_Button4 = 84,
    E_Button5 = 85,
    E_Button6 = 86,
    E_Button7 = 87,
    E_Button8 = 88,
    E_Button9 = 89,
    E_Button10 = 90,
    E_Button11 = 91,
    E_Button12 = 92,
    E_Button13 = 93,
    E_Button14 = 94,
    E_Button15 = 95,
    E_Button16 = 96,
    E_Button17 = 97,
    E_Button18 = 98,
    E_Button19 = 99,
    E_Button20 = 100,
    E_Button21 = 101,
    E_Button22 = 102,
    E_Button23 = 103,
    E_Button24 = 104,
    E_Button25 = 105,
    E_Button26 = 106,
    E_Button27 = 107,
    E_Button28 = 108,
    E_Button29 = 109,
    E_Button30 = 110,
    E_Button31 = 111,
    E_Button32 = 112,
    E_Button33 = 113,
    E_Button34 = 114,
    E_Button35 = 115,
    E_Button36 = 116,
    E_Button37 = 117,
    E_Button38 = 118,
    E_Button39 = 119,
    E_Button40 = 120,
    E_Button41 = 121,
    E_Button42 = 122,
    E_Button43 = 123,
    E_Button44 = 124,
    E_Button45 = 125,
    E_Button46 = 126,
    E_Button47 = 127,
    E_Button48 = 128,
    E_Button49 = 129,
    E_Button50 = 130,
    E_Button51 = 131,
    E_Button52 = 132,
    E_Button53 = 133,
    E_Button54 = 134,
    E_Button55 = 135,
    E_Button56 = 136,
    E_Button57 = 137,
    E_Button58 = 138,
    E_Button59 = 139,
    E_Button60 = 140,
    E_Button61 = 141,
    E_Button62 = 142,
    E_Button63 = 143,
    E_Button64 = 144,
    E_Button65 = 145,
    E_Button66 = 146,
    E_Button67 = 147,
    E_Button68 = 148,
    E_Button69 = 149,
    E_Button70 = 150,
    E_Button71 = 151,
    E_Button72 = 152,
    E_Button73 = 153,
    E_Button74 = 154,
    E_Button75 = 155,
    E_Button76 = 156,
    E_Button77 = 157,
    E_Button78 = 158,
    E_Button79 = 159,
    E_Button80 = 160,
    E_Button81 = 161,
    E_Button82 = 162,
    E_Button83 = 163,
    E_Button84 = 164,
    E_Button85 = 165,
    E_Button86 = 166,
    E_Button87 = 167,
    E_Button88 = 168,
    E_Button89 = 169,
    E_Button90 = 170,
    E_Button91 = 171,
    E_Button92 = 172,
    E_Button93 = 173,
    E_Button94 = 174,
    E_Button95 = 175,
    E_Button96 = 176,
    E_Button97 = 177,
    E_Button98 = 178,
    E_Button99 = 179,
    E_Button100 = 180,
    E_Button101 = 181,
    E_Button102 = 182,
    E_Button103 = 183,
    E_Button104 = 184,
    E_Button105 = 185,
    E_Button106 = 186,
    E_Button107 = 187,
    E_Button108 = 188,
    E_Button109 = 189,
    E_Button110 = 190,
    E_Button111 = 191,
    E_Button112 = 192,
    E_Button113 = 193,
    E_Button114 = 194,
    E_Button115 = 195,
    E_Button116 = 196,
    E_Button117 = 197,
    E_Button118 = 198,
    E_Button119 = 199,
    E_Button120 = 200,
    E_Button121 = 201,
    E_Button122 = 202,
    E_Button123 = 203,
    E_Button124 = 204,
    E_Button125 = 205,
    E_Button126 = 206,
    E_Button127 = 207,
    E_Button128 = 208,
};

// Values 0 to 12 agree with Enum_GamepadAction, but the later ones do not: 13 is E_POV1XP here and
// E_Slider1P there. A number from one enumeration must not be read as the other.
enum class Enum_VRAction : enum_int {
    E_None = 0,
    E_XP = 1,
    E_XN = 2,
    E_YP = 3,
    E_YN = 4,
    E_ZP = 5,
    E_ZN = 6,
    E_RXP = 7,
    E_RXN = 8,
    E_RYP = 9,
    E_RYN = 10,
    E_RZP = 11,
    E_RZN = 12,
    E_POV1XP = 13,
    E_POV1XN = 14,
    E_POV1YP = 15,
    E_POV1YN = 16,
    E_Slider1P = 17,
    E_Slider1N = 18,
    E_Slider2P = 19,
    E_Slider2N = 20,
    // Here button n is 20 + n.
    E_Button1 = 21,
    E_Button2 = 22,
    E_Button3 = 23,
    E_Button4 = 24,
    E_Button5 = 25,
};

// Agrees with the gamepad and VR actions only from 0 to 6. Value 7 is E_Button1 here but E_RXP in
// those two, so button n is 6 + n.
enum class Enum_CursorAction : enum_int {
    E_None = 0,
    E_XP = 1,
    E_XN = 2,
    E_YP = 3,
    E_YN = 4,
    E_ZP = 5,
    E_ZN = 6,
    E_Button1 = 7,
    E_Button2 = 8,
    E_Button3 = 9,
    E_Button4 = 10,
    E_Button5 = 11,
    E_Button6 = 12,
    E_Button7 = 13,
    E_Button8 = 14,
};

enum class Enum_PhysicsType : enum_int {
    E_Disabled = 0,
    E_Static = 1,
    E_Controlled = 2,
    E_Dynamic = 3,
};

// A flag set: several entries fit in one value, for instance E_Position and E_Velocity as 1 + 8 =
// 9. Being a scoped enumeration, it has no built-in | operator, so combining needs casts or
// overloaded operators. The highest bit is 21, so a value with all flags set is 4194303.
enum class Enum_PhysicsQueued : enum_int {
    E_Position = 1 << 0,
    E_Scale = 1 << 1,
    E_Orientation = 1 << 2,
    E_Velocity = 1 << 3,
    E_AngularVelocity = 1 << 4,
    E_Move = 1 << 5,
    E_PhysicsType = 1 << 6,
    E_PhysicsDensity = 1 << 7,
    E_PhysicsFriction = 1 << 8,
    E_PhysicsRestitution = 1 << 9,
    E_PhysicsVelocityDamping = 1 << 10,
    E_PhysicsRotationDamping = 1 << 11,
    E_PhysicsInertiaMultiplier = 1 << 12,
    E_PhysicsSolid = 1 << 13,
    E_PhysicsRotate = 1 << 14,
    E_PhysicsTranslate = 1 << 15,
    // Distinct from E_Orientation, bit 2; setting one does not set the other.
    E_PhysicsOrientation = 1 << 16,
    E_PhysicsSweep = 1 << 17,
    E_PhysicsSleep = 1 << 18,
    E_PhysicsMaximumVelocity = 1 << 19,
    E_PhysicsMaximumRotation = 1 << 20,
    E_PhysicsGravityFactor = 1 << 21,
};

// Also a flag set, although it is short: 0 means neither and 3 means both.
enum class Enum_SpriteSequenceShared : enum_int {
    E_AllPoses = 1 << 0,
    E_AllOrientations = 1 << 1,
};

enum class Enum_RenderGroupSorting : enum_int {
    E_None = 0,
    E_Group = 1,
    E_NeighborGroup = 2,
    E_Neighbor = 3,
};

// E_Orthogonal is 0, so a zero-initialised value of this type means that projection.
enum class Enum_CameraProjection : enum_int {
    E_Orthogonal = 0,
    E_Perspective = 1,
};

// A namespace-level const is local to its source file by default in C++. The definitions link with
// these names because their source file includes this extern declaration first. Code that runs
// while another file's static objects are being initialised cannot count on the tables being
// filled yet.
extern const QEN::StringArray EnumNames_GamepadAction;
extern const QEN::StringArray EnumNames_VRAction;
extern const QEN::StringArray EnumNames_CursorAction;
extern const QEN::StringArray EnumNames_PhysicsType;
// Index this table by bit number: E_Move is 32, but its name is at position 5. Using the value
// itself would run past the end of the 22 names from E_Velocity's neighbours upwards, as 32 does.
extern const QEN::StringArray EnumNames_PhysicsQueued;
extern const QEN::StringArray EnumNames_SpriteSequenceShared;
extern const QEN::StringArray EnumNames_RenderGroupSorting;
extern const QEN::StringArray EnumNames_CameraProjection;

// Enumerations declared inside a class. The class takes them into its own scope by deriving from its
// holder (class Light : ..., public LightEnums), so that Game::Light::Enum_LightStyle names the same type.

struct LightEnums {
    enum class Enum_LightStyle : enum_int {
        E_Point = 0,
        E_Directional = 1,
        E_Spot = 2,
    };

    enum class Enum_ShadowingMode : enum_int {
        E_Disabled = 0,
        E_ShadowMap = 1,
    };

    // Only declared here and defined once in the source file; the classes deriving from this
    // holder reach the same table through their own names.
    static const QEN::StringArray EnumNames_LightStyle;
    static const QEN::StringArray EnumNames_ShadowingMode;
};

struct HologramParametersEnums {
    enum class Enum_HologramType : enum_int {
        E_Custom = 0,
        E_PlaneFlat = 1,
        E_PlaneTall = 2,
        E_PlaneBent = 3,
        E_PatchStretched = 4,
        E_PatchTiled = 5,
        E_Box = 6,
        E_Sphere = 7,
        E_Cone = 8,
    };

    enum class Enum_RenderingMode : enum_int {
        E_Default = 0,
        E_Billboard = 1,
        E_FacingX = 2,
        E_FacingY = 3,
        E_FacingZ = 4,
        E_Overlay = 5,
    };

    enum class Enum_ColoringMode : enum_int {
        E_Normal = 0,
        E_Additive = 1,
    };

    // Three exclusive values, not flags: E_Both is 2 and shares no bit with E_Inside, so testing
    // it with a mask of 1 gives 0. Code that wants the inside has to compare with both E_Inside
    // and E_Both.
    enum class Enum_SidingMode : enum_int {
        E_Outside = 0,
        E_Inside = 1,
        E_Both = 2,
    };

    // Flags that combine freely: E_Tinted with E_Lit is 1 + 4 = 5.
    enum class Enum_DrawingFlags : enum_int {
        E_Tinted = 1 << 0,
        E_Smooth = 1 << 1,
        E_Lit = 1 << 2,
        E_Depth = 1 << 3,
        E_Shadow = 1 << 4,
    };

    // The values from 2 up are the ones with MipMap in their names; inserting an entry among the
    // first two would move that border.
    enum class Enum_FilteringMode : enum_int {
        E_Block = 0,
        E_Bilinear = 1,
        E_BlockMipMap = 2,
        E_LinearMipMap = 3,
        E_BilinearMipMap = 4,
        E_TrilinearMipMap = 5,
    };

    static const QEN::StringArray EnumNames_HologramType;
    static const QEN::StringArray EnumNames_RenderingMode;
    static const QEN::StringArray EnumNames_ColoringMode;
    static const QEN::StringArray EnumNames_SidingMode;
    // The one table of this holder that is read by bit number; the others are read by value.
    static const QEN::StringArray EnumNames_DrawingFlags;
    static const QEN::StringArray EnumNames_FilteringMode;
};

} // namespace Game
