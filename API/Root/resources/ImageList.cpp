// The image list resource: its stored form, copies and equality.
#include "API/Root/resources/ImageList.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "Base/Serial.h"

namespace Root {

// Builds, stores, copies and compares the image list resource, and refreshes its list and atlas
// formats on request. Func__New and AbstractClone both end with PostInit, after the object has
// been filled. The stored form holds the two packing settings and what Resource stores, while
// Overwrite and equality also take in the format handles.
QEN::StrongPtr<ImageList> ImageList::Func__New()
{
    QEN::StrongPtr<ImageList> resource = QEN::NewPtr<ImageList>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

ImageList::~ImageList()
{
    Destructor();
}

void ImageList::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // The defaults 1 here and 2048 below repeat the member initialisers in the header; a change to
    // one belongs in both places.
    serial->Serialize("Padding", &Padding, int32_t(1));
    serial->Serialize("MaximumDimension", &MaximumDimension, int32_t(2048));
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> ImageList::AbstractClone() const
{
    QEN::StrongPtr<ImageList> copy = QEN::NewPtr<ImageList>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void ImageList::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const ImageList*>(other.Ptr());
    // Resource::Overwrite has already run by now, so a source of another class still passes
    // through that part.
    if (!source || source == this)
        return;
    Padding = source->Padding;
    MaximumDimension = source->MaximumDimension;
    RFImageList = source->RFImageList;
    RFImageAtlas = source->RFImageAtlas;
}

bool ImageList::operator==(const ImageList& other) const
{
    // Handles are locked before they are compared, so an expired handle counts the same as one
    // never set.
    return Resource::Equal(*this, other) && Padding == other.Padding && MaximumDimension == other.MaximumDimension
        && RFImageList.lock() == other.RFImageList.lock() && RFImageAtlas.lock() == other.RFImageAtlas.lock();
}

ImageList::FormatReference ImageList::Get_RFImageList()
{
    return detail::RefreshTypedFormat(*this, RFImageList, "GUI.RFImageList");
}

ImageList::FormatReference ImageList::Get_RFImageAtlas()
{
    return detail::RefreshTypedFormat(*this, RFImageAtlas, "GUI.RFImageAtlas");
}

} // namespace Root
