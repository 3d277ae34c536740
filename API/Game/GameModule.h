// Registration of the Game module: its types and its member callers.
#pragma once

#include "Base/Ptr.h"

#include <cstddef>

namespace Root {
class APINode;
} // namespace Root

namespace Game {

class GameState;
struct TypeRow;

void RegisterTypes();
// Generated from the description (the GameGlue library).
void RegisterMembers();

// The module's type table, in the order of the description.
const TypeRow* TypeRows(size_t& count);

// Steps of the member registration that stand between a resource class's Finish and FindURI records.
void RegisterKeybindsURI(const QEN::StrongPtr<Root::APINode>& finish);
void RegisterSpriteURI(const QEN::StrongPtr<Root::APINode>& finish);
void RegisterSceneResourceURI(const QEN::StrongPtr<Root::APINode>& finish);

// Game.State: the game state the App variable "_GameState" holds while the system runs, else none.
QEN::StrongPtr<GameState> State();

} // namespace Game
