// The model resource: its stored form, copies and equality.
#include "API/Root/resources/Model.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "API/Root/tree/APINodeInternal.h"
#include "API/Root/variant/LinkedArrays.h"
#include "Base/Serial.h"

#include <algorithm>

namespace Root {

namespace {

// Position by position the same image, or two images of one type that its comparison finds equal.
bool ImagesEqual(const QEN::Array<QEN::StrongPtr<Image>>& a, const QEN::Array<QEN::StrongPtr<Image>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!detail::ObjectsEqual(a[i], b[i]))
            return false;
    }
    return true;
}

// An image put into a model belongs to it; a null one breaks the model's invariant.
const QEN::StrongPtr<Image>& Adopt(Model& model, const QEN::StrongPtr<Image>& image)
{
    QEN::CheckPointer(image)->ParentResource = QEN::StaticCast<Resource>(model.QEN::Abstract::GetThis().lock());
    return image;
}

} // namespace

QEN::StrongPtr<Model> Model::Func__New()
{
    QEN::StrongPtr<Model> resource = QEN::NewPtr<Model>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

Model::~Model()
{
    Destructor();
}

void Model::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("AuxPaths", &AuxPaths);
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Model::AbstractClone() const
{
    QEN::StrongPtr<Model> copy = QEN::NewPtr<Model>(*this);
    copy->CloneFrom(*this);
    // The clone shares the images themselves, whatever the deep copy made of them.
    copy->AuxImages.assign(AuxImages.begin(), AuxImages.end());
    copy->PostInit();
    return copy;
}

void Model::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const Model*>(other.Ptr());
    if (!source || source == this)
        return;
    AuxPaths = source->AuxPaths;
    AuxImages = source->AuxImages;
    RFModel = source->RFModel;
}

bool Model::operator==(const Model& other) const
{
    return Resource::Equal(*this, other) && AuxPaths == other.AuxPaths && ImagesEqual(AuxImages, other.AuxImages)
        && RFModel.lock() == other.RFModel.lock();
}

Model::FormatReference Model::Get_RFModel()
{
    return RefreshedRFModel();
}

uint64_t Model::ConversionDigest() const
{
    uint64_t digest = 1469598103934665603u;
    auto mix = [&digest](uint64_t value) { digest = (digest ^ value) * 1099511628211u; };
    for (const FormatHandle& format : Formats) {
        mix(uint64_t(uintptr_t(format.Ptr())));
        mix(format ? uint64_t(format->Status) : 0);
    }
    for (const String& path : AuxPaths) {
        mix(path.size());
        for (unsigned char c : path)
            mix(c);
    }
    for (const QEN::StrongPtr<Image>& image : AuxImages)
        mix(uint64_t(uintptr_t(image.Ptr())));
    return digest;
}

const Model::FormatReference& Model::RefreshedRFModel()
{
    const ResourceFormat* format = RFModel.PtrIfAlive();
    if (format && format->Is(Enum_ResourceFormatStatus::E_Success))
        return RFModel;
    if (ConversionFailed && FailedConversionDigest == ConversionDigest())
        return RFModel;
    detail::RefreshedTypedFormat(*this, RFModel, "OpenGL.RFModel");
    format = RFModel.PtrIfAlive();
    // A placeholder may yet be found, and a pending format yet arrive: neither is a failure.
    const bool pending = std::any_of(Formats.begin(), Formats.end(),
        [](const FormatHandle& held) { return held && held->Is(Enum_ResourceFormatStatus::E_Pending); });
    ConversionFailed = !(format && format->Is(Enum_ResourceFormatStatus::E_Success)) && !Is_Placeholder() && !pending;
    if (ConversionFailed)
        FailedConversionDigest = ConversionDigest();
    return RFModel;
}

// Each way checks the images before it places any, so that a null one stops the call with nothing stored.
void Model::Set_AuxImages(const QEN::Array<QEN::StrongPtr<Image>>& images)
{
    for (const QEN::StrongPtr<Image>& image : images)
        QEN::CheckPointer(image);
    for (const QEN::StrongPtr<Image>& image : images)
        Adopt(*this, image);
    AuxImages = images;
}

void Model::Func__Add_AuxImages(const QEN::StrongPtr<Image>& image)
{
    QEN::CheckPointer(image);
    AuxImages.push_back(image);
    Adopt(*this, AuxImages.back());
}

// The image is adopted where it landed: a bad insert index appends it, and a bad set index stores nothing, so no
// image outside the array takes the model as its parent.
void Model::Func__InsertAt_AuxImages(int32_t index, const QEN::StrongPtr<Image>& image)
{
    QEN::CheckPointer(image);
    LinkedArrays::InsertAt(
        AuxImages, index, image, [this](const QEN::StrongPtr<Image>& element) { Adopt(*this, element); });
}

void Model::Func__SetAt_AuxImages(int32_t index, const QEN::StrongPtr<Image>& image)
{
    QEN::CheckPointer(image);
    LinkedArrays::SetAt(
        AuxImages, index, image, [this](const QEN::StrongPtr<Image>& element) { Adopt(*this, element); });
}

} // namespace Root
