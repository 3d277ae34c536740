// Root::RFPackageEntry: a resource's data as an entry of the application package, one zlib stream per file.
#pragma once

#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class Package;

class RFPackageEntry : public ResourceFormat {
    QEN_OBJECT(RFPackageEntry)

public:
    QEN::WeakPtr<Root::Package> Package;

    static QEN::StrongPtr<RFPackageEntry> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    // Packs memory files at the end of the package file and appends their entry.
    int32_t Func_Import(const FormatHandle& source) override;
    // Unpacks the entry named by the resource's URI into memory files.
    int32_t Func_Export(const FormatHandle& destination) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFPackageEntry& other) const
    {
        return ResourceFormat::operator==(other) && Package == other.Package;
    }

protected:
    RFPackageEntry() = default;
    RFPackageEntry(const RFPackageEntry& other) = default;

private:
    // Borrows the package of the resource that holds this format's resource when it has none; false (and an Error
    // naming the resource) when no holder has one.
    bool FindPackage();
};

} // namespace Root
