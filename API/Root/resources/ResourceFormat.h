// Root::ResourceFormat: one representation of a resource's data, and the prototypes the conversion searches.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/CheckPointer.h"
#include "Base/TypeName.h"
#include "Root/RootEnums.gen.h"

namespace Root {

class APINode;
class Resource;

class ResourceFormat : public QEN::Abstract {
    QEN_OBJECT(ResourceFormat)

public:
    using TypeHandle = QEN::StrongPtr<APINode>;
    using FormatHandle = QEN::StrongPtr<ResourceFormat>;

    QEN::WeakPtr<Root::Resource> Resource;
    Enum_ResourceFormatStatus Status = Enum_ResourceFormatStatus::E_Success;
    QEN::Array<QEN::StrongPtr<Root::Resource>> SubResources;

    // One instance of each creatable format class, in the API's class order; the index breaks ties.
    static inline QEN::Array<FormatHandle> ResourceFormats;

    // The cost share of a step between this format and one of otherType; lower is preferred.
    virtual int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide);
    virtual String Get_FileFilters();
    virtual bool Func_CanImport(const TypeHandle& sourceType) = 0;
    virtual bool Func_CanExport(const TypeHandle& destinationType) = 0;
    // The status this format (import) or the destination (export) gets.
    virtual int32_t Func_Import(const FormatHandle& source) = 0;
    virtual int32_t Func_Export(const FormatHandle& destination) = 0;
    virtual void Func_Initialize() { }
    virtual void Func_Terminate() { }

    void Constructor();
    void PostInit() { QEN::Abstract::PostInit(); }
    void Serialize(QEN::Serial* serial) override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // Work that left this format Pending is done: the resource moves on to its next Pending format.
    void Func_Finish();
    static String Func_FindFileFilters(const TypeHandle& resourceType);

    // The owning resource; a gone resource is a fatal stop.
    Root::Resource* CheckResource() const;
    bool Is(Enum_ResourceFormatStatus status) const { return Status == status; }

    bool operator==(const ResourceFormat& other) const;

protected:
    ResourceFormat() = default;
    ResourceFormat(const ResourceFormat& other) = default;
    ResourceFormat& operator=(const ResourceFormat& other) = default;

    // The type of a format as it declares itself: the instance's own type, not its base class.
    static TypeHandle TypeOf(const FormatHandle& format);
    // The node's type derives from (or is) the type of class T.
    template <class T> static bool TypeIsA(const TypeHandle& type) { return IsTypeA(type, Root::NodeOf(T::sType)); }
    static bool IsTypeA(const TypeHandle& type, const TypeHandle& base);
    // The format as a T; another class is the null-pointer stop for T.
    template <class T> static T* CheckedAs(const FormatHandle& format)
    {
        if (auto* typed = dynamic_cast<T*>(format.Ptr()))
            return typed;
        QEN::ReportNullPointer(&T::sType);
    }
};

// Resource formats report import and export results as these values.
constexpr int32_t FormatFailed = int32_t(Enum_ResourceFormatStatus::E_Failed);
constexpr int32_t FormatSuccess = int32_t(Enum_ResourceFormatStatus::E_Success);
constexpr int32_t FormatPending = int32_t(Enum_ResourceFormatStatus::E_Pending);

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ResourceFormat, "class Root::ResourceFormat")
