// Root::RFCacheFiles: a resource's files as references into the editor cache, exported into memory files.
#pragma once

#include "API/Root/resources/ResourceCacheFile.h"
#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class RFCacheFiles : public ResourceFormat {
    QEN_OBJECT(RFCacheFiles)

public:
    // The files in order; no element is empty (the glue refuses one).
    QEN::Array<QEN::StrongPtr<ResourceCacheFile>> Files;

    static QEN::StrongPtr<RFCacheFiles> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    String Get_FileFilters() override { return String(); }
    bool Func_CanImport(const TypeHandle&) override { return false; }
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle&) override { return FormatFailed; }
    // Fills a memory-file format with the cached contents, in order.
    int32_t Func_Export(const FormatHandle& destination) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Files are compared by their values, in order.
    bool operator==(const RFCacheFiles& other) const;

protected:
    RFCacheFiles() = default;
    RFCacheFiles(const RFCacheFiles& other) = default;
};

} // namespace Root
