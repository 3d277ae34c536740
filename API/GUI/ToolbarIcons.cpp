// Icon preparation shared by toolbars and menu bars.
#include "API/GUI/ToolbarIcons.h"

#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Vector2.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

namespace GUI {

namespace {

// Takes an image reference to pixels the toolkit can draw. PrepareIconImage settles which image is
// meant and requests its GUI format, RenderIcon makes the tinted, scaled copy, and IconPixels
// borrows a pointer from that copy, so callers must hold the copy while the pointer is in use.
// WhenIconReady repeats the preparation while an image loads.
QEN::StrongPtr<Root::APINode> GuiImageType()
{
    // Classes have no generated handle: the type is found by name.
    return QEN::gAPI ? QEN::gAPI->Find("GUI.RFImage") : nullptr;
}

} // namespace

QEN::StrongPtr<Root::Image> PrepareIconImage(QEN::WeakPtr<Root::Image>& reference)
{
    QEN::StrongPtr<Root::Image> image = reference.lock();
    if (!image)
        return nullptr;
    if (QEN::StrongPtr<QEN::Abstract> domain = image->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::Resource> found = Root::Resource::Func_FindURI(image->GetURI(), domain);
        // A lookup that finds nothing, or something other than an image, leaves the placeholder in
        // use. The dynamic_cast is what makes the StaticCast valid.
        if (dynamic_cast<Root::Image*>(found.Ptr()))
            image = QEN::StaticCast<Root::Image>(found);
        reference = image;
    }
    if (QEN::StrongPtr<Root::APINode> type = GuiImageType())
        image->Func_ConvertFormat(type, true);
    return image;
}

Root::ImageParameters IconParameters(const Root::Color& tint, float scale)
{
    Root::ImageParameters parameters;
    parameters.BlendingImageMode = 0;
    parameters.Crop = Root::Rect { 0.0f, 0.0f, 1.0f, 1.0f };
    parameters.TintColor = tint;
    parameters.Scale = Root::Vector2 { scale, scale }.ScaleDpi();
    return parameters;
}

QEN::StrongPtr<Root::Image> RenderIcon(
    const QEN::StrongPtr<Root::Image>& image, const Root::ImageParameters& parameters)
{
    if (!image)
        return nullptr;
    QEN::StrongPtr<Root::Image> source = image;
    QEN::StrongPtr<RFImage> format = RFImage::Of(source);
    if (!format)
        return nullptr;
    QEN::StrongPtr<Root::Image> rendered = format->Func_ManipulateImage(parameters);
    // A result without the GUI format would give IconPixels nothing to return, so it counts as no
    // icon.
    if (!rendered || !RFImage::Of(rendered))
        return nullptr;
    return rendered;
}

Toolkit::gui_image* IconPixels(const QEN::StrongPtr<Root::Image>& rendered)
{
    if (!rendered)
        return nullptr;
    QEN::StrongPtr<Root::Image> image = rendered;
    QEN::StrongPtr<RFImage> format = RFImage::Of(image);
    return format ? format->RasterImage.get() : nullptr;
}

void WhenIconReady(const char* source, int32_t line, const QEN::WeakPtr<Root::Image>& image,
    std::function<void(const QEN::StrongPtr<Root::Image>&)> action)
{
    // A local copy, so a placeholder resolved here does not change the caller's reference.
    QEN::WeakPtr<Root::Image> reference = image;
    QEN::StrongPtr<Root::Image> current = PrepareIconImage(reference);
    if (!current || current->Formats.empty())
        return;
    QEN::StrongPtr<Root::APINode> type = GuiImageType();
    if (current->Get_Finished()) {
        // Finished does not imply that the GUI format exists; without it the action is not run.
        if (type && current->Func_FindFormat(type))
            action(current);
        return;
    }
    if (!QEN::gEngine)
        return;
    QEN::gEngine->AddWaitCallback(
        source, line,
        [reference]() mutable {
            QEN::StrongPtr<Root::Image> waited = PrepareIconImage(reference);
            // A vanished image ends the wait as well, otherwise the condition could never come
            // true. The second callback then finds no image and does nothing.
            return !waited || waited->Get_Finished();
        },
        [reference, type, action] {
            QEN::StrongPtr<Root::Image> waited = reference.lock();
            if (waited && type && waited->Func_FindFormat(type))
                action(waited);
        });
}

} // namespace GUI
