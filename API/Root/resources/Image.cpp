// The image resource: its stored form, copies and equality.
#include "API/Root/resources/Image.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "Base/Serial.h"

namespace Root {

// Builds, stores, copies and compares a picture resource, and hands out its GUI and texture
// formats. Creation runs Constructor and then PostInit, while a clone runs CloneFrom before
// PostInit instead. The getters refresh the weak format handles held by the image, and
// Func_ManipulateImage passes the GUI format on to the installed sManipulate.
QEN::StrongPtr<Image> Image::Func__New()
{
    QEN::StrongPtr<Image> resource = QEN::NewPtr<Image>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

Image::~Image()
{
    // Called from this class's own destructor, so Width, Height and both format handles still
    // exist while it runs.
    Destructor();
}

void Image::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Width", &Width, int32_t(0));
    serial->Serialize("Height", &Height, int32_t(0));
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Image::AbstractClone() const
{
    QEN::StrongPtr<Image> copy = QEN::NewPtr<Image>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Image::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const Image*>(other.Ptr());
    // A source of another class has gone through Resource::Overwrite only; the members below keep
    // their values.
    if (!source || source == this)
        return;
    Width = source->Width;
    Height = source->Height;
    // Only weak handles are copied, so both images refer to the same format objects until one of
    // them is refreshed or set anew.
    RFImage = source->RFImage;
    RFTexture = source->RFTexture;
}

bool Image::operator==(const Image& other) const
{
    return Resource::Equal(*this, other) && Width == other.Width && Height == other.Height
        && RFImage.lock() == other.RFImage.lock() && RFTexture.lock() == other.RFTexture.lock();
}

Image::FormatReference Image::Get_RFImage()
{
    return detail::RefreshTypedFormat(*this, RFImage, "GUI.RFImage");
}

Image::FormatReference Image::Get_RFTexture()
{
    return RefreshedRFTexture();
}

const Image::FormatReference& Image::RefreshedRFTexture()
{
    return detail::RefreshedTypedFormat(*this, RFTexture, "OpenGL.RFTexture");
}

QEN::StrongPtr<Image> Image::Func_ManipulateImage(ImageParameters& parameters)
{
    // The strong handle keeps the image alive until the call returns.
    QEN::StrongPtr<Resource> self = QEN::StaticCast<Resource>(QEN::Abstract::GetThis().lock());
    QEN::CheckPointer(self);
    QEN::StrongPtr<ResourceFormat> format;
    // An image that is still an unresolved reference is converted by way of its handle, and this
    // method does not store the result in RFImage.
    if (UnresolvedDomain.lock())
        format = detail::ConvertTypedFormat<Image>(APINode::FindExisting("GUI.RFImage"), self, true);
    else
        format = Get_RFImage().lock();
    if (!format) {
        // The GUI module's image format class names the stop; without that module its type is unknown.
        static QEN::WeakPtr<QEN::TypeNode> imageFormatType;
        // Looked up again on each call that finds no format, so a type node registered later is
        // picked up.
        imageFormatType = APINode::FindExisting("GUI.RFImage");
        QEN::ReportNullPointer(&imageFormatType);
    }
    // With no manipulation installed the answer is a null image, even when a format was found.
    return sManipulate ? sManipulate(format, parameters) : QEN::StrongPtr<Image>();
}

} // namespace Root
