// The icons of toolbar tools and menu entries: the image's GUI format, tinted and scaled by the owning bar, and the
// wait for an image that is still loading.
#pragma once

#include "API/Root/resources/ImageParameters.h"
#include "API/Root/values/Color.h"
#include "Base/Ptr.h"

#include <functional>

namespace Toolkit {
class gui_image;
} // namespace Toolkit

namespace Root {
class Image;
} // namespace Root

namespace GUI {

// Asks for the image's GUI format, looking a placeholder up first (the reference then names what it found).
QEN::StrongPtr<Root::Image> PrepareIconImage(QEN::WeakPtr<Root::Image>& reference);

// No blending, the whole image, the bar's tint and its scale on both axes at the system's dots per inch.
Root::ImageParameters IconParameters(const Root::Color& tint, float scale);

// The tinted and scaled copy of a loaded image; null when the image has no GUI format yet.
QEN::StrongPtr<Root::Image> RenderIcon(
    const QEN::StrongPtr<Root::Image>& image, const Root::ImageParameters& parameters);

// The pixels of a rendered copy, which keeps them alive.
Toolkit::gui_image* IconPixels(const QEN::StrongPtr<Root::Image>& rendered);

// Runs the action once the image has finished loading and holds its GUI format: at once when it already has, on a
// later frame tick otherwise. Nothing for an image without formats.
void WhenIconReady(const char* source, int32_t line, const QEN::WeakPtr<Root::Image>& image,
    std::function<void(const QEN::StrongPtr<Root::Image>&)> action);

} // namespace GUI
