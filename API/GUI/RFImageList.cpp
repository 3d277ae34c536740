// The image list format: the stored form (a count, then each image file's bytes with their length) and copies.
#include "API/GUI/RFImageList.h"

#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace GUI {

// Packs an array of images into one memory file and unpacks it again. Import gives each stored
// entry a new image that carries the entry's bytes as its own memory file, undecoded; export asks
// each image for its memory-file form and writes the first file's bytes. Entry order is the array
// order in both directions. AbstractClone gives the copy images of its own, while Overwrite shares
// the source's. A new object needs Constructor and then PostInit, which Func__New runs in that
// order.
QEN::StrongPtr<RFImageList> RFImageList::Func__New()
{
    QEN::StrongPtr<RFImageList> format = QEN::NewPtr<RFImageList>();
    format->Constructor();
    format->PostInit();
    return format;
}

// Resource is a weak link, so a format whose resource is gone can import nothing. Func_CanExport
// asks this same question.
bool RFImageList::Func_CanImport(const TypeHandle& sourceType)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource || !sourceType)
        return false;
    return TypeIsA<Root::ImageList>(Root::NodeOf(resource->GetType())) && TypeIsA<Root::RFMemoryFiles>(sourceType);
}

int32_t RFImageList::Func_Import(const FormatHandle& source)
{
    QEN::CheckPointer(source);
    auto* memory
        = TypeIsA<Root::RFMemoryFiles>(TypeOf(source)) ? dynamic_cast<Root::RFMemoryFiles*>(source.Ptr()) : nullptr;
    // Exactly one file is expected. With none or several the import fails and Images stays as it
    // was.
    if (!memory || memory->Files.size() != 1)
        return Root::FormatFailed;
    Root::StreamMemory stream(memory->Files[0].Stream.Get_Data());
    // An empty file counts as an empty list, settled here before a count is read from it.
    if (stream.Get_Size() == 0) {
        Images.clear();
        return Root::FormatSuccess;
    }
    const int32_t count = stream.Func_ReadInt();
    // The unsigned comparison rejects negative counts too: -1 becomes 4294967295, which is above
    // 1024. A count of exactly 1024 passes.
    if (uint32_t(count) > uint32_t(kMaxImages)) {
        // A damaged count leaves an empty list; the import itself goes on as done.
        QEN::LogError("Invalid imagelist data.");
        Images.clear();
        return Root::FormatSuccess;
    }
    // Filled apart and moved into Images at the end, so an exception halfway leaves the old list
    // whole.
    QEN::Array<QEN::StrongPtr<Root::Image>> images;
    for (int32_t i = 0; i < count; ++i) {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        image->Name = "Images[" + std::to_string(i) + "]";
        image->ParentResource = Resource;
        QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
        Root::ResourceMemoryFile file;
        // Each call takes the next entry from the stream, so the entries must be read in order. An
        // empty one still makes an image, which keeps later indices in place.
        file.Stream.Set_Data(stream.Func_ReadString());
        files->Files.push_back(std::move(file));
        image->AddFormat(files);
        images.push_back(image);
    }
    Images = std::move(images);
    return Root::FormatSuccess;
}

int32_t RFImageList::Func_Export(const FormatHandle& destination)
{
    QEN::CheckPointer(destination);
    auto* memory = TypeIsA<Root::RFMemoryFiles>(TypeOf(destination))
        ? dynamic_cast<Root::RFMemoryFiles*>(destination.Ptr())
        : nullptr;
    if (!memory)
        return Root::FormatFailed;
    // Whatever the destination held is replaced by the single file added at the end.
    memory->Files.clear();
    Root::ResourceMemoryFile file;
    file.ContentType = "binary";
    Root::StreamMemory stream;
    // Every image gets an entry, an empty one when it has no file, so that the count and the entries agree.
    stream.Func_WriteInt(int32_t(Images.size()));
    // The loop variable is a copy of the handle: swapping a placeholder for its resolved image
    // below does not change Images.
    for (QEN::StrongPtr<Root::Image> image : Images) {
        String bytes;
        if (image && image->Is_Placeholder()) {
            // A lookup that finds nothing, another placeholder or a resource that is no image
            // gives null, and the entry is then written empty.
            QEN::StrongPtr<Root::Resource> found
                = Root::Resource::Func_FindURI(image->GetURI(), image->UnresolvedDomain.lock());
            image = found && !found->Is_Placeholder() && dynamic_cast<Root::Image*>(found.Ptr())
                ? QEN::StaticCast<Root::Image>(found)
                : nullptr;
        }
        if (image) {
            QEN::StrongPtr<Root::RFMemoryFiles> files = image->ConvertFormatAs<Root::RFMemoryFiles>(true);
            if (files && !files->Files.empty())
                bytes = files->Files[0].Stream.Get_Data();
        }
        stream.Func_WriteString(bytes);
    }
    file.Stream.Set_Data(stream.Get_Data());
    memory->Files.push_back(std::move(file));
    return Root::FormatSuccess;
}

void RFImageList::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeChildren("Images", &Images, Root::NodeOf(Root::Image::sType), &Root::Image::NewAbstract);
    Root::ResourceFormat::Serialize(serial);
}

// The copy constructor shares the image handles, so each is replaced by a clone; otherwise editing
// an image in the copy would change the original's.
QEN::StrongPtr<QEN::Abstract> RFImageList::AbstractClone() const
{
    QEN::StrongPtr<RFImageList> copy = QEN::NewPtr<RFImageList>(*this);
    for (QEN::StrongPtr<Root::Image>& image : copy->Images)
        image = QEN::StaticCast<Root::Image>(QEN::CheckPointer(image)->AbstractClone());
    CloneObject(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

void RFImageList::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Root::ResourceFormat::Overwrite(other);
    // The base part is overwritten whatever the type of other; Images only when it is an
    // RFImageList. The handles are copied, not the images.
    const auto* source = dynamic_cast<const RFImageList*>(other.Ptr());
    if (source && source != this)
        Images = source->Images;
}

bool RFImageList::operator==(const RFImageList& other) const
{
    if (!Root::ResourceFormat::operator==(other) || Images.size() != other.Images.size())
        return false;
    for (size_t i = 0; i < Images.size(); ++i) {
        const Root::Image* a = Images[i].Ptr();
        const Root::Image* b = other.Images[i].Ptr();
        // The same image on both sides, or null on both, is equal without comparing contents.
        if (a == b)
            continue;
        if (!a || !b || Root::NodeOf(a->GetType()) != Root::NodeOf(b->GetType()) || !(*a == *b))
            return false;
    }
    return true;
}

} // namespace GUI
