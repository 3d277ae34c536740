// Root::RFTemporaryFiles: private copies of a resource's files in "Editor/Temp/Data", owned by the format.
#pragma once

#include "API/Root/resources/ResourceFilename.h"
#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class RFFilenames;

class RFTemporaryFiles : public ResourceFormat {
    QEN_OBJECT(RFTemporaryFiles)

public:
    QEN::Array<ResourceFilename> Files;

    static QEN::StrongPtr<RFTemporaryFiles> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~RFTemporaryFiles() override;

    // Deletes the files (unless a file list still names them) and empties Files; a path outside the temporary folder
    // is refused and its file left alone.
    void Func_Clear();

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFTemporaryFiles& other) const
    {
        return ResourceFormat::operator==(other) && Files == other.Files;
    }

protected:
    RFTemporaryFiles() = default;
    // The records only; the duplication of the files is AbstractClone's.
    RFTemporaryFiles(const RFTemporaryFiles& other);

private:
    // Makes this (new) format's own copies of the source's files.
    void Duplicate(const RFTemporaryFiles& source);
    bool IsNamedElsewhere(const String& path) const;
    // The first record's path that lies outside the temporary folder, or empty.
    String OutsidePath() const;
    // Deletes the files inside the temporary folder, logs each one outside it as refused, and empties Files.
    void ClearFiles();

    // File lists that were handed our files by name; their files are theirs as long as they name them.
    QEN::Array<QEN::WeakPtr<RFFilenames>> m_HandedTo;
};

} // namespace Root
