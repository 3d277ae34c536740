// The GUI module's steps of Root.TestSerial: property paths through menu bars, menus and a label's font.
#pragma once

namespace GUI {

// Installs the steps; the GUI registration calls it once its classes are bound.
void InstallSerialSelfTestSteps();

} // namespace GUI
