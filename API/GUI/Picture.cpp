// Pictures: the static image widget, the image shown at its own size (vector pictures at the control's size), and
// the wait for an image still loading.
#include "API/GUI/Picture.h"

#include "API/GUI/ResourceImageParametersMetadata.h"

#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Engine/Engine.h"
#include "Toolkit/EventHandler.h"
#include "Toolkit/StaticImage.h"

namespace GUI {

namespace {

const char* const kImageSource = "api/gui/gui/picture/property_image";

Toolkit::gui_staticimage* StaticImage(Toolkit::gui_widget* widget)
{
    return dynamic_cast<Toolkit::gui_staticimage*>(widget);
}

// The resource behind a handle, a placeholder resolved first (the handle then refers to the resource found).
QEN::StrongPtr<Root::Image> Resolve(QEN::WeakPtr<Root::Image>& handle)
{
    QEN::StrongPtr<Root::Image> image = handle.lock();
    if (!image || !image->Is_Placeholder())
        return image;
    QEN::StrongPtr<Root::Resource> found
        = Root::Resource::Func_FindURI(image->GetURI(), image->UnresolvedDomain.lock());
    if (!found || found->Is_Placeholder() || !dynamic_cast<Root::Image*>(found.Ptr()))
        return image;
    image = QEN::StaticCast<Root::Image>(found);
    handle = image;
    return image;
}

} // namespace

// Resizes show vector pictures again at the new size; the event goes on to other handlers.
class PictureEventHandler : public Toolkit::gui_event_handler {
public:
    void on_size(Toolkit::gui_size_event&, void* data) override
    {
        auto* self = static_cast<QEN::WeakPtr<Control>*>(data);
        QEN::StrongPtr<Control> control = self ? self->lock() : nullptr;
        if (auto* picture = dynamic_cast<Picture*>(control.Ptr()))
            picture->Set_Image(QEN::WeakPtr<Root::Image>(picture->Image));
    }
};

namespace {

PictureEventHandler& PictureHandler()
{
    static PictureEventHandler handler;
    return handler;
}

} // namespace

bool WhenResourceFormatReady(const String& file, int32_t line, const QEN::StrongPtr<Root::APINode>& type,
    QEN::WeakPtr<Root::Image>& handle, bool convert, std::function<void()> callback)
{
    QEN::StrongPtr<Root::Image> image = Resolve(handle);
    if (!image || !type)
        return false;
    image->Func_ConvertFormat(type, convert);
    if (image->Formats.empty())
        return false;
    if (image->Get_Finished()) {
        if (!image->Func_FindFormat(type))
            return false;
        callback();
        return true;
    }
    if (!QEN::gEngine)
        return false;
    // Only weak handles wait: neither the image nor the callback's owner is kept alive by the wait.
    QEN::WeakPtr<Root::Image> waiting = handle;
    QEN::WeakPtr<Root::APINode> formatType = type;
    auto condition = [waiting, formatType, convert]() mutable {
        QEN::StrongPtr<Root::Image> current = Resolve(waiting);
        QEN::StrongPtr<Root::APINode> wanted = formatType.lock();
        // A released image ends the wait; its action then finds nothing to do.
        if (!current || !wanted)
            return true;
        current->Func_ConvertFormat(wanted, convert);
        return current->Get_Finished();
    };
    auto action = [waiting, formatType, callback]() mutable {
        QEN::StrongPtr<Root::Image> current = Resolve(waiting);
        QEN::StrongPtr<Root::APINode> wanted = formatType.lock();
        if (current && wanted && current->Func_FindFormat(wanted))
            callback();
    };
    QEN::gEngine->AddWaitCallback(file, line, std::move(condition), std::move(action));
    return true;
}

QEN::StrongPtr<Picture> Picture::Func__New()
{
    QEN::StrongPtr<Picture> picture = QEN::NewPtr<Picture>();
    picture->Constructor();
    picture->PostInit();
    return picture;
}

Picture::Picture(const Picture& other)
    : Control(other)
    , Image(other.Image)
{
}

Picture& Picture::operator=(const Picture& other)
{
    Control::operator=(other);
    Image = other.Image;
    return *this;
}

Picture::~Picture()
{
    // The widget may outlive the picture until the next tick; it must not keep pointing at the raster.
    if (Toolkit::gui_staticimage* widget = StaticImage(Handle))
        widget->set_image(nullptr);
}

void Picture::Func_Create()
{
    if (ReplaceWidget())
        return;
    AdoptWidget(new Toolkit::gui_staticimage(nullptr, 0), 0);
    CreateBase();
    if (Handle)
        Handle->connect(&PictureHandler(), &mEventSelf, false, true);
    Set_Image(QEN::WeakPtr<Root::Image>(Image));
}

void Picture::Set_Image(const QEN::WeakPtr<Root::Image>& image)
{
    Image = image;
    if (Handle)
        Show(nullptr, nullptr);
    QEN::WeakPtr<Picture> self = GetThis();
    WhenResourceFormatReady(kImageSource, 15, Root::NodeOf(RFImage::sType), Image, true, [self] {
        if (QEN::StrongPtr<Picture> picture = self.lock())
            picture->Apply();
    });
}

void Picture::Show(const QEN::StrongPtr<Root::Image>& image, const RFImage::Raster& raster)
{
    if (Toolkit::gui_staticimage* widget = StaticImage(Handle))
        widget->set_image(raster.get());
    m_shownImage = raster ? image : nullptr;
    m_shownRaster = raster;
}

void Picture::Apply()
{
    if (!Handle)
        return;
    QEN::StrongPtr<Root::Image> image = Resolve(Image);
    QEN::StrongPtr<RFImage> format = image ? RFImage::Of(image) : nullptr;
    if (!format) {
        Show(nullptr, nullptr);
        return;
    }
    // An image resource's import parameters prepare it; a derived image's metadata only records how it was made.
    Root::ImageParameters parameters;
    const auto* imported = dynamic_cast<const ResourceImageParametersMetadata*>(image->Metadata.Ptr());
    if (imported && !dynamic_cast<Root::Image*>(image->ParentResource.lock().Ptr()))
        parameters = imported->Parameters;
    if (format->VectorImage) {
        const Root::Vector2 size = Get_Size().ScaleDpi();
        const Root::Vector2 imageSize = image->Get_Size();
        if (imageSize.X > 0.0f && imageSize.Y > 0.0f)
            parameters.Scale
                = Root::Vector2(parameters.Scale.X * size.X / imageSize.X, parameters.Scale.Y * size.Y / imageSize.Y);
    }
    QEN::StrongPtr<Root::Image> shown = format->Func_ManipulateImage(parameters);
    QEN::StrongPtr<RFImage> shownFormat = shown ? RFImage::Of(shown) : nullptr;
    Show(shown, shownFormat ? shownFormat->RasterImage : nullptr);
}

void Picture::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::WeakPtr<QEN::Abstract> stored = Image.lock();
    serial->SerializeResource("Image", &stored, Root::NodeOf(Root::Image::sType), String(), nullptr, false);
    if (!serial->IsWriting()) {
        QEN::StrongPtr<QEN::Abstract> read = stored.lock();
        auto* image = dynamic_cast<Root::Image*>(read.Ptr());
        QEN::WeakPtr<Root::Image> value = image ? QEN::StaticCast<Root::Image>(read) : nullptr;
        if (value.lock() != Image.lock())
            Set_Image(value);
    }
    Control::Serialize(serial);
}

void Picture::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Picture*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

} // namespace GUI
