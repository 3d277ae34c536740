// Root::RFFilenames: a resource's data as a list of files on disk.
#pragma once

#include "API/Root/resources/ResourceFilename.h"
#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class RFFilenames : public ResourceFormat {
    QEN_OBJECT(RFFilenames)

public:
    QEN::Array<ResourceFilename> Files;

    static QEN::StrongPtr<RFFilenames> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    // Every file exists and none is a folder; an empty list exists.
    bool Get_Exists() const;

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // Writes memory files out to the listed paths.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return FormatFailed; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFFilenames& other) const
    {
        return ResourceFormat::operator==(other) && Files == other.Files;
    }

protected:
    RFFilenames() = default;
    RFFilenames(const RFFilenames& other) = default;
};

} // namespace Root
