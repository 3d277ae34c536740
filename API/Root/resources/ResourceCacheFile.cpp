// The cache file reference: its creator, copy and stored form.
#include "API/Root/resources/ResourceCacheFile.h"

#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Root {

// Creates, stores and overwrites a reference that holds a content type and a hash, not the file's
// bytes. Creation sets both strings before PostInit runs, and Serialize puts them ahead of the
// base part.
QEN::StrongPtr<ResourceCacheFile> ResourceCacheFile::Func__New(String contentType, String hash)
{
    QEN::StrongPtr<ResourceCacheFile> file = QEN::NewPtr<ResourceCacheFile>();
    file->ContentType = std::move(contentType);
    file->Hash = std::move(hash);
    file->PostInit();
    return file;
}

void ResourceCacheFile::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("ContentType", &ContentType, String());
    serial->Serialize("Hash", &Hash, String());
    QEN::Abstract::Serialize(serial);
}

void ResourceCacheFile::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const QEN::Abstract* source = QEN::CheckPointer(other);
    if (source == this)
        return;
    // The base part is taken from a source of any class; the two strings follow only from another
    // ResourceCacheFile.
    QEN::Abstract::operator=(*source);
    if (const auto* file = dynamic_cast<const ResourceCacheFile*>(source)) {
        ContentType = file->ContentType;
        Hash = file->Hash;
    }
}

} // namespace Root
