// The name tables of the Game module's enumerations, in the module's declaration order.
#include "API/Game/GameEnums.h"

namespace Game {

// Holds the text names of the module's enumerations, with each enumerator found by its position
// alone. For plain enumerations the position is the value, and for flag sets it is the number of
// the bit. A name must therefore be added, removed or moved together with its enumerator in the
// header. A lost comma also breaks a table without a compile error, since C++ joins neighbouring
// string literals and every later name moves down by one. In this first table "Button1" stands at
// position 81 and "Button128" at 208, the last of 209 entries.
const QEN::StringArray EnumNames_GamepadAction { "None", "XP", "XN", "YP", "YN", "ZP", "ZN", "RXP", "RXN", "RYP", "RYN",
    "RZP", "RZN", "Slider1P", "Slider1N", "Slider2P", "Slider2N", "POV1XP", "POV1XN", "POV1YP", "POV1YN", "POV2XP",
    "POV2XN", "POV2YP", "POV2YN", "POV3XP", "POV3XN", "POV3YP", "POV3YN", "POV4XP", "POV4XN", "POV4YP", "POV4YN", "VXP",
    "VXN", "VYP", "VYN", "VZP", "VZN", "VRXP", "VRXN", "VRYP", "VRYN", "VRZP", "VRZN", "VSlider1P", "VSlider1N",
    "VSlider2P", "VSlider2N", "AXP", "AXN", "AYP", "AYN", "AZP", "AZN", "ARXP", "ARXN", "ARYP", "ARYN", "ARZP", "ARZN",
    "ASlider1P", "ASlider1N", "ASlider2P", "ASlider2N", "FXP", "FXN", "FYP", "FYN", "FZP", "FZN", "FRXP", "FRXN",
    "FRYP", "FRYN", "FRZP", "FRZN", "FSlider1P", "FSlider1N", "FSlider2P", "FSlider2N", "Button1", "Button2", "Button3",
    "Button4", "Button5", "Button6", "Button7", "Button8", "Button9", "Button10", "Button11", "Button12", "Button13",
    "Button14", "Button15", "Button16", "Button17", "Button18", "Button19", "Button20", "Button21", "Button22",
    "Button23", "Button24", "Button25", "Button26", "Button27", "Button28", "Button29", "Button30", "Button31",
    "Button32", "Button33", "Button34", "Button35", "Button36", "Button37", "Button38", "Button39", "Button40",
    "Button41", "Button42", "Button43", "Button44", "Button45", "Button46", "Button47", "Button48", "Button49",
    "Button50", "Button51", "Button52", "Button53", "Button54", "Button55", "Button56", "Button57", "Button58",
    "Button59", "Button60", "Button61", "Button62", "Button63", "Button64", "Button65", "Button66", "Button67",
    "Button68", "Button69", "Button70", "Button71", "Button72", "Button73", "Button74", "Button75", "Button76",
    "Button77", "Button78", "Button79", "Button80", "Button81", "Button82", "Button83", "Button84", "Button85",
    "Button86", "Button87", "Button88", "Button89", "Button90", "Button91", "Button92", "Button93", "Button94",
    "Button95", "Button96", "Button97", "Button98", "Button99", "Button100", "Button101", "Button102", "Button103",
    "Button104", "Button105", "Button106", "Button107", "Button108", "Button109", "Button110", "Button111", "Button112",
    "Button113", "Button114", "Button115", "Button116", "Button117", "Button118", "Button119", "Button120", "Button121",
    "Button122", "Button123", "Button124", "Button125", "Button126", "Button127", "Button128" };
// The POV names come before the sliders here, the reverse of the gamepad table: position 13 is
// "POV1XP" here and "Slider1P" there. Copying a stretch from one table to the other would misname
// values.
const QEN::StringArray EnumNames_VRAction { "None", "XP", "XN", "YP", "YN", "ZP", "ZN", "RXP", "RXN", "RYP", "RYN",
    "RZP", "RZN", "POV1XP", "POV1XN", "POV1YP", "POV1YN", "Slider1P", "Slider1N", "Slider2P", "Slider2N", "Button1",
    "Button2", "Button3", "Button4", "Button5" };
// There are no RX, RY or RZ names, so the buttons follow "ZN" directly: "Button1" is at 7 and
// "Button8" at 14.
const QEN::StringArray EnumNames_CursorAction { "None", "XP", "XN", "YP", "YN", "ZP", "ZN", "Button1", "Button2",
    "Button3", "Button4", "Button5", "Button6", "Button7", "Button8" };
const QEN::StringArray EnumNames_PhysicsType { "Disabled", "Static", "Controlled", "Dynamic" };
// A flag table, read by bit number and not by value: E_PhysicsType is 1 << 6, or 64, and its name
// is at position 6. "Orientation" at 2 and "PhysicsOrientation" at 16 are separate flags.
const QEN::StringArray EnumNames_PhysicsQueued { "Position", "Scale", "Orientation", "Velocity", "AngularVelocity",
    "Move", "PhysicsType", "PhysicsDensity", "PhysicsFriction", "PhysicsRestitution", "PhysicsVelocityDamping",
    "PhysicsRotationDamping", "PhysicsInertiaMultiplier", "PhysicsSolid", "PhysicsRotate", "PhysicsTranslate",
    "PhysicsOrientation", "PhysicsSweep", "PhysicsSleep", "PhysicsMaximumVelocity", "PhysicsMaximumRotation",
    "PhysicsGravityFactor" };
// Neither the empty set nor both flags together has a name; a combined value has to be taken apart
// bit by bit.
const QEN::StringArray EnumNames_SpriteSequenceShared { "AllPoses", "AllOrientations" };
const QEN::StringArray EnumNames_RenderGroupSorting { "None", "Group", "NeighborGroup", "Neighbor" };
const QEN::StringArray EnumNames_CameraProjection { "Orthogonal", "Perspective" };
// The tables from here on are static members of the holder structs, so a class that derives from a
// holder shares this one table and has no copy of its own.
const QEN::StringArray LightEnums::EnumNames_LightStyle { "Point", "Directional", "Spot" };
const QEN::StringArray LightEnums::EnumNames_ShadowingMode { "Disabled", "ShadowMap" };
const QEN::StringArray HologramParametersEnums::EnumNames_HologramType { "Custom", "PlaneFlat", "PlaneTall",
    "PlaneBent", "PatchStretched", "PatchTiled", "Box", "Sphere", "Cone" };
const QEN::StringArray HologramParametersEnums::EnumNames_RenderingMode { "Default", "Billboard", "FacingX", "FacingY",
    "FacingZ", "Overlay" };
const QEN::StringArray HologramParametersEnums::EnumNames_ColoringMode { "Normal", "Additive" };
const QEN::StringArray HologramParametersEnums::EnumNames_SidingMode { "Outside", "Inside", "Both" };
// Positions are bit numbers again: the value 5 is 1 + 4, bits 0 and 2, and so reads as "Tinted"
// and "Lit".
const QEN::StringArray HologramParametersEnums::EnumNames_DrawingFlags { "Tinted", "Smooth", "Lit", "Depth", "Shadow" };
const QEN::StringArray HologramParametersEnums::EnumNames_FilteringMode { "Block", "Bilinear", "BlockMipMap",
    "LinearMipMap", "BilinearMipMap", "TrilinearMipMap" };

} // namespace Game
