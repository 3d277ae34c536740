// Root::RFMemoryFiles: a resource's data as a list of files held in memory, the common currency of conversions.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/resources/ResourceMemoryFile.h"

namespace Root {

class RFMemoryFiles : public ResourceFormat {
    QEN_OBJECT(RFMemoryFiles)

public:
    QEN::Array<ResourceMemoryFile> Files;

    static QEN::StrongPtr<RFMemoryFiles> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // Loads the files of a file list (plain or temporary) into memory.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return FormatFailed; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFMemoryFiles& other) const
    {
        return ResourceFormat::operator==(other) && Files == other.Files;
    }

protected:
    RFMemoryFiles() = default;
    RFMemoryFiles(const RFMemoryFiles& other) = default;
};

} // namespace Root
