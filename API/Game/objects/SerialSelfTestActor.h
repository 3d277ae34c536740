// The Game module's step of Root.TestSerial: a property path through an actor's layer to its weakly held sprite.
#pragma once

namespace Game {

// Installs the step; the Game registration calls it once its classes are bound.
void InstallSerialSelfTestSteps();

} // namespace Game
