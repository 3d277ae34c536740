// The GUI module's single registration table; classes are added here as they are built.
#include "API/GUI/GUIModule.h"

namespace GUI {

void RegisterTypes() { }

void RegisterMembers() { }

} // namespace GUI
