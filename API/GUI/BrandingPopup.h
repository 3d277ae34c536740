// The branding popup of the project's start: the logo with the branding label in a small dark window, shown for five
// seconds of frames before the plug-ins start.
#pragma once

#include "Base/String.h"

namespace GUI {

// The package path of the logo the popup shows; the same picture in SVG is taken when there is no PNG.
inline constexpr const char* kBrandingLogoPath = "Editor/Res/General/logo.png";
// How long the popup stays, in seconds of frames.
inline constexpr double kBrandingPopupSeconds = 5.0;

// Root::Project::sShowBrandingPopup: builds and shows the popup, pumps events and frames until the five seconds are
// used up, then destroys it. Without a started toolkit (a project without the GUI plug-in) nothing is shown.
void ShowBrandingPopup(const String& labelText);

} // namespace GUI
