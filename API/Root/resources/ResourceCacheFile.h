// Root::ResourceCacheFile: one file of the cache-file format, a reference into the editor cache by content hash.
#pragma once

#include "Base/Abstract.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace Root {

// An engine object held by handles in its format's file list. It declares no type node of its own: it answers the
// node of QEN::Abstract, and scripts get its objects under that node.
class ResourceCacheFile : public QEN::Abstract {
    template <class QenT, class... QenArgs> friend QEN::StrongPtr<QenT>(QEN::NewPtr)(QenArgs&&...);
    template <class QenT> friend void(QEN::DeletePtr)(QenT*);

public:
    String ContentType;
    // The cache key of the file's content.
    String Hash;

    static QEN::StrongPtr<ResourceCacheFile> Func__New(String contentType = {}, String hash = {});

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const ResourceCacheFile& other) const
    {
        return ContentType == other.ContentType && Hash == other.Hash && MatchEntries(other);
    }

protected:
    ResourceCacheFile() = default;
    ResourceCacheFile(const ResourceCacheFile& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceCacheFile, "class Root::ResourceCacheFile")
