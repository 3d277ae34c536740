// Root::Resource: a named project item addressed by URI whose data exists in one or more formats.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

namespace Root {

class APINode;
class Instance;
class Project;

class Resource : public QEN::Abstract {
    QEN_OBJECT(Resource)

public:
    using TypeHandle = QEN::StrongPtr<APINode>;
    using FormatHandle = QEN::StrongPtr<ResourceFormat>;
    using FormatArray = QEN::Array<FormatHandle>;

    String Name;
    String Description;
    String FolderPath;
    FormatArray Formats;
    FormatArray MutedFormats;
    FormatArray MutedLinkedFormats;
    FormatArray LinkedFormats;
    bool LinkedEditor = false;
    bool LinkedRuntime = false;
    bool AutoLoad = false;
    QEN::WeakPtr<Root::Project> Project;
    QEN::WeakPtr<Instance> ParentInstance;
    QEN::WeakPtr<Resource> ParentResource;
    int32_t ID = 0;
    QEN::Array<QEN::WeakPtr<APINode>> Intents;
    // Kept beside Intents so that a node that went away is found again by its URI.
    QEN::Array<String> IntentURIs;
    QEN::StrongPtr<QEN::Abstract> Metadata;
    QEN::Array<String> Tags;
    QEN::StrongPtr<APINode> API;
    // Set only on placeholders: the domain in which their URI was not found.
    QEN::WeakPtr<QEN::Abstract> UnresolvedDomain;
    String CachedURI;
    QEN::WeakPtr<APINode> LastFailedFormat;

    static QEN::StrongPtr<Resource> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor();
    virtual void Destructor();
    void PostInit() { QEN::Abstract::PostInit(); }
    ~Resource() override;

    String GetURI() const override;
    // The script-facing name of GetURI, inherited by every resource class.
    String Func_GetURI() const { return GetURI(); }
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    virtual void Func_UpdateAPI(const String& unused, const String& description);
    void CloneFrom(const Resource& source);

    String Get_AppNodeIdentifier() const;
    bool Get_Finished();
    // Asked on every draw of an image: liveness alone, without taking a reference.
    bool Is_Placeholder() const { return UnresolvedDomain.PtrIfAlive() != nullptr; }
    const QEN::Array<QEN::WeakPtr<APINode>>& Get_Intents();
    void Set_Intents(const QEN::Array<QEN::WeakPtr<APINode>>& intents);
    void Func_MuteDataObject(bool mute);

    // The resource of that URI in the domain (a project), else the placeholder kept for the URI.
    static QEN::StrongPtr<Resource> Func_FindURI(
        const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const TypeHandle& type = nullptr);

    // Format list and conversion (ResourceConversion.cpp).
    void AddFormat(const FormatHandle& format);
    FormatHandle Func_ConvertFormat(const TypeHandle& type, bool report = true);
    FormatHandle Func_CreateFormat(const TypeHandle& type, bool replace = false);
    FormatHandle Func_FindFormat(const TypeHandle& type) const;
    void Func_RemoveFormat(const TypeHandle& type);
    void Func_ExpireFormats(const QEN::Array<TypeHandle>& keep);
    void Func_UnexpireFormat(const TypeHandle& type);
    void Func_MuteFormats(const QEN::Array<TypeHandle>& keep);
    void Func_UnmuteFormats();
    void Func_MuteLinkedFormats();
    void Func_UnmuteLinkedFormats();

    // The array operations that put a format into one of the four format lists make this resource its owner.
    void Func__Add_Formats(const FormatHandle& format);
    void Func__InsertAt_Formats(int32_t index, const FormatHandle& format);
    void Func__Insert_Formats(const FormatHandle& existing, const FormatHandle& format);
    void Func__SetAt_Formats(int32_t index, const FormatHandle& format);
    void Func__SetBackAt_Formats(int32_t index, const FormatHandle& format);
    void Func__Add_MutedFormats(const FormatHandle& format);
    void Func__InsertAt_MutedFormats(int32_t index, const FormatHandle& format);
    void Func__Insert_MutedFormats(const FormatHandle& existing, const FormatHandle& format);
    void Func__SetAt_MutedFormats(int32_t index, const FormatHandle& format);
    void Func__SetBackAt_MutedFormats(int32_t index, const FormatHandle& format);
    void Func__Add_MutedLinkedFormats(const FormatHandle& format);
    void Func__InsertAt_MutedLinkedFormats(int32_t index, const FormatHandle& format);
    void Func__Insert_MutedLinkedFormats(const FormatHandle& existing, const FormatHandle& format);
    void Func__SetAt_MutedLinkedFormats(int32_t index, const FormatHandle& format);
    void Func__SetBackAt_MutedLinkedFormats(int32_t index, const FormatHandle& format);
    void Func__Add_LinkedFormats(const FormatHandle& format);
    void Func__InsertAt_LinkedFormats(int32_t index, const FormatHandle& format);
    void Func__Insert_LinkedFormats(const FormatHandle& existing, const FormatHandle& format);
    void Func__SetAt_LinkedFormats(int32_t index, const FormatHandle& format);
    void Func__SetBackAt_LinkedFormats(int32_t index, const FormatHandle& format);
    // The typed forms of FindFormat and ConvertFormat; null when the format is not of class T.
    template <class T> QEN::StrongPtr<T> FindFormatAs() const { return As<T>(Func_FindFormat(Root::NodeOf(T::sType))); }
    template <class T> QEN::StrongPtr<T> ConvertFormatAs(bool report = true)
    {
        return As<T>(Func_ConvertFormat(Root::NodeOf(T::sType), report));
    }

    // "{" formats "} to " the wanted type, as conversion messages describe a resource.
    String DescribeConversionPath(const TypeHandle& wanted) const;

    static bool Equal(const Resource& a, const Resource& b);

    // Takes the entries of the resources that only `going` holds out of Root.SystemInfo.Resources in one pass, as
    // their Destructors would one by one: for a list that is about to be released whole.
    static void Unlist(const QEN::Array<QEN::StrongPtr<Resource>>& going);

protected:
    Resource() = default;
    Resource(const Resource& other) = default;
    Resource& operator=(const Resource& other) = default;

    template <class T> static QEN::StrongPtr<T> As(const FormatHandle& format)
    {
        if (!format || !dynamic_cast<T*>(format.Ptr()))
            return {};
        return QEN::StaticCast<T>(format);
    }

private:
    // Whether the entry in Root.SystemInfo.Resources was taken out as the resource goes: each class's destructor
    // calls Destructor, and a later call has nothing to look for. A copy is listed by its own Constructor, or not.
    struct Unlisted {
        bool value = false;
        Unlisted() = default;
        Unlisted(const Unlisted&) { }
        Unlisted& operator=(const Unlisted&) { return *this; }
    };
    Unlisted m_unlisted;

    enum class FormatList { Add, InsertAt, Insert, SetAt, SetBackAt };
    void PutFormat(FormatArray& list, FormatList operation, int32_t index, const FormatHandle& existing,
        const FormatHandle& format);
    int32_t ConvertResourceFormat(const TypeHandle& wanted, bool report);
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Resource, "class Root::Resource")
