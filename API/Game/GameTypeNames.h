// Names of the Game types for the checked arrays' messages: an array of handles names the class it points to, an
// array of values its type ("Game::ActorLayer"). The classes need only be declared here, so every Game class header
// and the glue can include it before the class exists.
#pragma once

#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/Model.h"
#include "Base/TypeName.h"

namespace Game {
// Declarations only: the classes stay incomplete here, so nothing in this header may need their
// size, members or base classes. They stand inside namespace Game because the rows below name them
// as Game::Input and so on; a class declared at global scope would be another type, and its row
// would find no match. Each declaration has one row, in the same order, so a new class needs a
// line in both lists.
class Input;
class Keybind;
class KeybindsData;
class Keybinds;
class GameCursor;
class ConfigCanvas;
class GameCanvas;
class GameState;
class HologramParameters;
class ResourceHologramParametersMetadata;
class Shape;
class ShapeCapsule;
class ShapeBox;
// Held by value in the array that Physics::Func_GetShapes returns, so its row names the element
// type itself.
class PhysicsShape;
class Physics;
class SpriteSequenceKey;
// SpriteSequenceTrack keeps its four kinds of key by value in four separate arrays, so each kind
// has a name of its own: a message that gave only the base class could not tell KeysPosition from
// KeysColor.
class SpriteSequenceKeyPosition;
class SpriteSequenceKeyScale;
class SpriteSequenceKeyOrientation;
class SpriteSequenceKeyColor;
class SpriteSequenceTrack;
class SpriteSequenceResult;
class SpriteSequence;
class SpritePose;
class SpriteTile;
class SpriteAnimationFrame;
class SpriteAnimation;
class SpriteAsset;
class SpriteData;
class Sprite;
class SceneResource;
class PhysicsForce;
// Scene's contact and registration queues hold weak handles to this class; their messages name the
// class pointed to, not the handle.
class Object;
class Light;
class Scene;
class ActorLayer;
class ActorPose;
class Actor;
class Hologram;
class Tilepatch;
class Label;
class Speaker;
class Camera;
class View;
class Location;
class RenderGroup;
class Config;
} // namespace Game

// The rows stand after the namespace is closed, so each type is written with its full name. The
// text is a literal of its own, "class " followed by the same qualified name: renaming a class
// makes the first argument fail to compile but leaves the text as it was, so change both together.
QEN_READABLE_TYPE_NAME(Game::Input, "class Game::Input")
QEN_READABLE_TYPE_NAME(Game::Keybind, "class Game::Keybind")
QEN_READABLE_TYPE_NAME(Game::KeybindsData, "class Game::KeybindsData")
QEN_READABLE_TYPE_NAME(Game::Keybinds, "class Game::Keybinds")
QEN_READABLE_TYPE_NAME(Game::GameCursor, "class Game::GameCursor")
QEN_READABLE_TYPE_NAME(Game::ConfigCanvas, "class Game::ConfigCanvas")
QEN_READABLE_TYPE_NAME(Game::GameCanvas, "class Game::GameCanvas")
QEN_READABLE_TYPE_NAME(Game::GameState, "class Game::GameState")
QEN_READABLE_TYPE_NAME(Game::HologramParameters, "class Game::HologramParameters")
QEN_READABLE_TYPE_NAME(Game::ResourceHologramParametersMetadata, "class Game::ResourceHologramParametersMetadata")
QEN_READABLE_TYPE_NAME(Game::Shape, "class Game::Shape")
QEN_READABLE_TYPE_NAME(Game::ShapeCapsule, "class Game::ShapeCapsule")
QEN_READABLE_TYPE_NAME(Game::ShapeBox, "class Game::ShapeBox")
QEN_READABLE_TYPE_NAME(Game::PhysicsShape, "class Game::PhysicsShape")
QEN_READABLE_TYPE_NAME(Game::Physics, "class Game::Physics")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceKey, "class Game::SpriteSequenceKey")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceKeyPosition, "class Game::SpriteSequenceKeyPosition")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceKeyScale, "class Game::SpriteSequenceKeyScale")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceKeyOrientation, "class Game::SpriteSequenceKeyOrientation")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceKeyColor, "class Game::SpriteSequenceKeyColor")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceTrack, "class Game::SpriteSequenceTrack")
QEN_READABLE_TYPE_NAME(Game::SpriteSequenceResult, "class Game::SpriteSequenceResult")
QEN_READABLE_TYPE_NAME(Game::SpriteSequence, "class Game::SpriteSequence")
QEN_READABLE_TYPE_NAME(Game::SpritePose, "class Game::SpritePose")
QEN_READABLE_TYPE_NAME(Game::SpriteTile, "class Game::SpriteTile")
QEN_READABLE_TYPE_NAME(Game::SpriteAnimationFrame, "class Game::SpriteAnimationFrame")
QEN_READABLE_TYPE_NAME(Game::SpriteAnimation, "class Game::SpriteAnimation")
QEN_READABLE_TYPE_NAME(Game::SpriteAsset, "class Game::SpriteAsset")
QEN_READABLE_TYPE_NAME(Game::SpriteData, "class Game::SpriteData")
QEN_READABLE_TYPE_NAME(Game::Sprite, "class Game::Sprite")
QEN_READABLE_TYPE_NAME(Game::SceneResource, "class Game::SceneResource")
QEN_READABLE_TYPE_NAME(Game::PhysicsForce, "class Game::PhysicsForce")
QEN_READABLE_TYPE_NAME(Game::Object, "class Game::Object")
QEN_READABLE_TYPE_NAME(Game::Light, "class Game::Light")
QEN_READABLE_TYPE_NAME(Game::Scene, "class Game::Scene")
QEN_READABLE_TYPE_NAME(Game::ActorLayer, "class Game::ActorLayer")
QEN_READABLE_TYPE_NAME(Game::ActorPose, "class Game::ActorPose")
QEN_READABLE_TYPE_NAME(Game::Actor, "class Game::Actor")
QEN_READABLE_TYPE_NAME(Game::Hologram, "class Game::Hologram")
QEN_READABLE_TYPE_NAME(Game::Tilepatch, "class Game::Tilepatch")
QEN_READABLE_TYPE_NAME(Game::Label, "class Game::Label")
QEN_READABLE_TYPE_NAME(Game::Speaker, "class Game::Speaker")
QEN_READABLE_TYPE_NAME(Game::Camera, "class Game::Camera")
QEN_READABLE_TYPE_NAME(Game::View, "class Game::View")
QEN_READABLE_TYPE_NAME(Game::Location, "class Game::Location")
QEN_READABLE_TYPE_NAME(Game::RenderGroup, "class Game::RenderGroup")
QEN_READABLE_TYPE_NAME(Game::Config, "class Game::Config")
