// Root::RFInternal: the loaded data object of an object resource, read from and written to one XML document.
#pragma once

#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class ObjectResource;

class RFInternal : public ResourceFormat {
    QEN_OBJECT(RFInternal)

public:
    static QEN::StrongPtr<RFInternal> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    String Get_FileFilters() override;
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    // Reads the document of a file list or memory file and installs its object in the resource.
    int32_t Func_Import(const FormatHandle& source) override;
    // Writes the resource's object as one document into a file list or memory file.
    int32_t Func_Export(const FormatHandle& destination) override;
    // Gives every instance of the object its ID: its index in the resource's IDTable.
    void Func_Initialize() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }

    bool operator==(const RFInternal& other) const { return ResourceFormat::operator==(other); }

    // Brings data stored by older versions up to date; the Game module installs the scene upgrade here.
    using UpgradeFunction = void (*)(QEN::Abstract& object);
    static inline UpgradeFunction sUpgradeSceneData = nullptr;

protected:
    RFInternal() = default;
    RFInternal(const RFInternal& other) = default;

private:
    // The format's resource when it is an object resource.
    ObjectResource* TargetResource() const;
};

// Reads the dynamic member "Object" of a document inside its Begin and End: the stored class is made only when it
// is the expected type or derives from it, or, without an expected type, when it is an engine class the API creates
// (no record, no placeholder). An object of the stored class already in place is read into; a refused class is
// warned about and leaves null.
void ReadStoredObject(
    QEN::Serial& reader, QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& expectedType);

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::RFInternal, "class Root::RFInternal")
