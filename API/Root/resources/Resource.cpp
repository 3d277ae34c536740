// Root::Resource: URIs, application nodes, placeholders, cloning, equality and the stored layout.
#include "API/Root/resources/Resource.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/LinkedArrays.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/StringUtil.h"

#include <algorithm>
#include <unordered_map>

namespace Root {

namespace {

// A resource array is refused above this many elements when read.
constexpr size_t kFormatElementSize = 40;
// Bounds the count that SerializeIntents reads from a stream: 8388608 itself still passes, one
// more or a negative count does not.
constexpr int32_t kMaxIntents = 8388608;

// A name is copied once, into the result: a resource's name may be megabytes.
String ReplaceChar(const String& text, char from, const String& to)
{
    if (text.find(from) == String::npos)
        return text;
    String result;
    // The callers here replace one character by one, so this size is exact; a longer replacement
    // would make the string grow past it.
    result.reserve(text.size());
    for (char c : text) {
        if (c == from)
            result += to;
        else
            result += c;
    }
    return result;
}

// Compares position by position, so the same formats in another order are unequal.
bool FormatArraysEqual(const Resource::FormatArray& a, const Resource::FormatArray& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The same object, or two nulls, match without a type look-up. What gets past this holds
        // at most one null, which the next test turns into a mismatch.
        if (a[i].Ptr() == b[i].Ptr())
            continue;
        if (!a[i] || !b[i])
            return false;
        QEN::StrongPtr<APINode> type = Root::NodeOf(a[i]->GetType());
        // Formats of different types, or of a type without an equality function, count as
        // different even when their contents agree.
        if (!type || type != Root::NodeOf(b[i]->GetType()) || !type->Get_EqualFunction())
            return false;
        if (!type->Get_EqualFunction()(a[i].Ptr(), b[i].Ptr()))
            return false;
    }
    return true;
}

// Fills a list with clones in source order and makes the target their owner. An entry whose clone
// is not a ResourceFormat is dropped, so the result can be shorter than the source. The two lists
// must be distinct, because the target list is emptied before the source is read.
void CloneFormats(Resource& target, Resource::FormatArray& into, const Resource::FormatArray& from)
{
    // After the defaulted copy constructor this list holds handles to the source's own formats.
    // Dropping them keeps the two resources from sharing format objects.
    into.clear();
    for (const Resource::FormatHandle& format : from) {
        QEN::StrongPtr<QEN::Abstract> copy = QEN::CheckPointer(format)->AbstractClone();
        auto* typed = dynamic_cast<ResourceFormat*>(copy.Ptr());
        if (!typed)
            continue;
        Resource::FormatHandle handle = QEN::StaticCast<ResourceFormat>(copy);
        handle->Resource = target.GetThis();
        into.push_back(handle);
    }
}

} // namespace

QEN::StrongPtr<Resource> Resource::Func__New()
{
    QEN::StrongPtr<Resource> resource = QEN::NewPtr<Resource>();
    // The C++ constructor is defaulted, so it is this call that enters the resource in
    // SystemInfo::Resources.
    resource->Constructor();
    resource->PostInit();
    return resource;
}

void Resource::Constructor()
{
    QEN::Abstract::Constructor();
    // Func_FindURI raises this flag while it creates a placeholder, which keeps placeholders out
    // of the list.
    if (!SystemInfo::UnresolvedResource)
        SystemInfo::Resources.push_back(GetThis());
}

void Resource::Destructor()
{
    // Popping from the back fixes the release order: the last format goes first.
    while (!Formats.empty())
        Formats.pop_back();
    // Constructor did not list a placeholder, so the search is spared. Once its domain is gone, a
    // placeholder no longer stops here and the search simply finds no entry for it.
    if (m_unlisted.value || UnresolvedDomain.lock())
        return;
    // In the destructor no handle locks any more, so the entry is matched by its control block.
    QEN::PtrBlock* block = QEN::Abstract::GetThis().Block();
    auto& resources = SystemInfo::Resources;
    auto found = std::find_if(resources.begin(), resources.end(),
        [block](const QEN::WeakPtr<Resource>& entry) { return block && entry.Block() == block; });
    if (found != resources.end())
        resources.erase(found);
    // Set whether or not an entry was found, so the linear search runs at most once for a
    // resource.
    m_unlisted.value = true;
}

void Resource::Unlist(const QEN::Array<QEN::StrongPtr<Resource>>& going)
{
    // Each one's first entry goes, as its Destructor's search would take it; the others keep their order.
    std::unordered_map<const QEN::PtrBlock*, Resource*> pending;
    for (const QEN::StrongPtr<Resource>& resource : going) {
        // A use count of 1 means that the passed list holds the only strong handle. A resource
        // held elsewhere, or standing twice in the list, has a higher count and is left to its own
        // Destructor. The raw pointers in the map stay valid because the list keeps the resources
        // alive during the call.
        if (resource && resource.UseCount() == 1 && !resource->m_unlisted.value && !resource->UnresolvedDomain.lock())
            pending.emplace(resource.Block(), resource.Ptr());
    }
    if (pending.empty())
        return;
    auto& resources = SystemInfo::Resources;
    // Entries that stay are moved down over the gaps. With A, B, C, D and B going, A stays at 0, C
    // moves to 1 and D to 2; kept ends at 3 and the list is cut to that size.
    size_t kept = 0;
    for (size_t i = 0; i < resources.size(); ++i) {
        auto found = pending.find(resources[i].Block());
        // The flag also serves as the mark that this resource's first entry was met: a second
        // entry with the same block fails the test and is kept.
        if (found != pending.end() && !found->second->m_unlisted.value) {
            found->second->m_unlisted.value = true;
            continue;
        }
        if (kept != i)
            resources[kept] = std::move(resources[i]);
        ++kept;
    }
    resources.resize(kept);
    // Resources that had no entry are marked too, so their Destructors skip the search as well.
    for (const auto& [block, resource] : pending)
        resource->m_unlisted.value = true;
}

Resource::~Resource()
{
    Destructor();
}

// Builds the path from the inside out, with a colon after each holder. Folder "Art/2D" and name
// "Hero" give "Art/2D/Hero"; inside an instance "Inst" whose owner is "Scenes/Main" that becomes
// "Scenes/Main:Inst:Art/2D/Hero". ParentResource counts only when there is no live ParentInstance.
String Resource::GetURI() const
{
    // Holder links can be set by scripts, so they can loop: past a depth no file reaches, holders are left out.
    constexpr int32_t maxHolderDepth = 64;
    static thread_local int32_t s_holderDepth = 0;
    String base = FolderPath.empty() ? Name : FolderPath + "/" + Name;
    // The outermost call sees 0, so 64 calls can nest and the 65th returns just its own folder and
    // name.
    if (s_holderDepth >= maxHolderDepth)
        return base;
    // Lowers the count on every way out, exceptions included. A count left raised would cut
    // holders from later URIs on the same thread.
    struct DepthScope {
        DepthScope() { ++s_holderDepth; }
        ~DepthScope() { --s_holderDepth; }
    } scope;
    if (QEN::StrongPtr<Instance> instance = ParentInstance.lock()) {
        base = instance->Name + ":" + base;
        if (QEN::StrongPtr<Resource> owner = instance->Get_OwnerResource())
            base = owner->GetURI() + ":" + base;
    } else if (QEN::StrongPtr<Resource> parent = ParentResource.lock()) {
        base = parent->GetURI() + ":" + base;
    }
    return base;
}

String Resource::Get_AppNodeIdentifier() const
{
    if (FolderPath.empty())
        return ReplaceChar(Name, ' ', "_");
    // Slashes are replaced in the folder alone, spaces in the whole: folder "Art/2D pics" and name
    // "Big Hero" give "Art.2D_pics.Big_Hero".
    return ReplaceChar(ReplaceChar(FolderPath, '/', ".") + "." + Name, ' ', "_");
}

void Resource::Func_UpdateAPI(const String&, const String& description)
{
    if (!API)
        API = APINode::Func__New();
    // Folder "Art/2D" gives "App.Art.2D". Spaces stay, unlike in Get_AppNodeIdentifier.
    String nodeName = "App." + ReplaceChar(FolderPath, '/', ".");
    // An empty folder leaves "App.", which is cut to "App" here.
    if (!nodeName.empty() && nodeName.back() == '.')
        nodeName.pop_back();
    API->Name = nodeName;

    QEN::StrongPtr<APINode> member;
    for (const QEN::StrongPtr<APINode>& child : API->Children) {
        // The child made by an earlier call is known by this flag and not by its name, so a
        // renamed resource updates its node instead of gaining a second one.
        if (child && child->Has(Enum_APINodeGeneratedFlags::E_resource)) {
            member = child;
            break;
        }
    }
    QEN::StrongPtr<APINode> type = Root::NodeOf(GetType());
    QEN::StrongPtr<APINode> objectResourceType = Root::NodeOf(ObjectResource::sType);
    // An object resource whose type lacks the resource flag gets no member, and one left from an
    // earlier call is removed. The API node itself stays, with the name set above.
    if (type && objectResourceType && type->Func_IsA(objectResourceType) && !type->Has(Enum_APINodeFlags::E_resource)) {
        if (member)
            std::erase_if(API->Children, [&](const QEN::StrongPtr<APINode>& child) { return child == member; });
        return;
    }
    if (!member) {
        member = APINode::Func__New();
        member->NodeType = int32_t(Enum_APINodeType::E_property);
        member->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_resource);
        API->Children.push_back(member);
        member->Parent = API;
    }
    // While a description is read the name carries the whole path: folder "Art" and name "Hero"
    // give "Res__Art__Hero" instead of "Hero".
    member->Name = APINode::sReadingDescription ? "Res__" + QEN::ReplaceAll(Get_AppNodeIdentifier(), ".", "__") : Name;
    member->Flags = int32_t(Enum_APINodeFlags::E_pointer) | int32_t(Enum_APINodeFlags::E_transient);
    member->Set_Type(type);
    // An empty description leaves the member's earlier text in place.
    if (!description.empty())
        member->Set_Description("\"" + GetURI() + "\", " + description);
}

bool Resource::Get_Finished()
{
    // One pending format is enough to answer false, and a resource without formats passes. The
    // linked and muted lists are not asked.
    for (const FormatHandle& format : Formats) {
        if (QEN::CheckPointer(format)->Is(Enum_ResourceFormatStatus::E_Pending))
            return false;
    }
    if (auto* object = dynamic_cast<ObjectResource*>(this))
        return object->StylesheetsFinished();
    return true;
}

const QEN::Array<QEN::WeakPtr<APINode>>& Resource::Get_Intents()
{
    // Intents is public and can change without its URIs. This pads the URI list with empty strings
    // or cuts it, so that one index fits both arrays.
    IntentURIs.resize(Intents.size());
    for (size_t i = 0; i < Intents.size(); ++i) {
        // A live link is kept as it is. A dead one is looked up again on each call until its URI
        // resolves, and one without a URI stays dead.
        if (!Intents[i].lock() && !IntentURIs[i].empty())
            Intents[i] = APINode::Func_FindURI(IntentURIs[i]);
    }
    return Intents;
}

void Resource::Set_Intents(const QEN::Array<QEN::WeakPtr<APINode>>& intents)
{
    Intents = intents;
    IntentURIs.clear();
    for (const QEN::WeakPtr<APINode>& intent : Intents) {
        QEN::StrongPtr<APINode> node = intent.lock();
        // A handle that is already dead gets an empty URI, which keeps the arrays in step but
        // means Get_Intents cannot bring that link back.
        IntentURIs.push_back(node ? node->GetURI() : String());
    }
}

void Resource::Func_MuteDataObject(bool mute)
{
    if (auto* object = dynamic_cast<ObjectResource*>(this))
        object->Func_MuteObject(mute);
}

QEN::StrongPtr<Resource> Resource::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const TypeHandle& type)
{
    if (uri.empty())
        return {};
    // The last slash divides the URI: "Art/2D/Hero" gives folder "Art/2D" and name "Hero", while
    // "Hero" alone gives an empty folder.
    const size_t slash = uri.rfind('/');
    const String name = slash == String::npos ? uri : uri.substr(slash + 1);
    const String folder = slash == String::npos ? String() : uri.substr(0, slash);
    // Another kind of domain is not searched: it counts as no domain.
    if (auto* project = dynamic_cast<Root::Project*>(domain.Ptr())) {
        for (const QEN::StrongPtr<Resource>& resource : project->Resources) {
            if (!resource || resource->FolderPath != folder || resource->Name != name)
                continue;
            QEN::StrongPtr<APINode> resourceType = Root::NodeOf(resource->GetType());
            // A match of the wrong type does not end the search, since another resource can have
            // the same folder and name. Without a type the first match is taken.
            if (type && !(resourceType && resourceType->Func_IsA(type)))
                continue;
            return resource;
        }
    }
    if (SystemInfo::Get_AppProject().lock())
        QEN::LogWarning("Missing domain for unresolved resource: " + uri);
    // Placeholders are kept by URI alone, so one found here is returned whatever type was asked
    // for, with the domain of the first miss.
    if (QEN::StrongPtr<QEN::Abstract> existing = SystemInfo::UnresolvedResources.Get(uri)) {
        if (dynamic_cast<Resource*>(existing.Ptr()))
            return QEN::StaticCast<Resource>(existing);
    }
    // Nothing can stand in for a resource of no known type; a script's look-up by URI alone gets no handle instead of
    // stopping the run.
    if (!type)
        return {};
    // Constructor reads this flag, so it must be up during Func_New and down right after; left up,
    // it would keep later resources out of SystemInfo::Resources.
    SystemInfo::UnresolvedResource = true;
    QEN::StrongPtr<QEN::Abstract> made = type->Func_New();
    SystemInfo::UnresolvedResource = false;
    // Nothing is stored under the URI in this case, so a later look-up with a resource type can
    // still make a placeholder.
    if (!made || !dynamic_cast<Resource*>(made.Ptr()))
        return {};
    QEN::StrongPtr<Resource> placeholder = QEN::StaticCast<Resource>(made);
    placeholder->Name = name;
    placeholder->FolderPath = folder;
    // Is_Placeholder reads this link, so it answers true only while the domain given here is
    // alive.
    placeholder->UnresolvedDomain = domain;
    SystemInfo::UnresolvedResources.Set(uri, placeholder);
    return placeholder;
}

QEN::StrongPtr<QEN::Abstract> Resource::AbstractClone() const
{
    // Unlike Func__New this does not call Constructor, which is where a resource gets listed.
    QEN::StrongPtr<Resource> copy = QEN::NewPtr<Resource>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Resource::CloneFrom(const Resource& source)
{
    CloneObject(this, source);
    // Muted formats, the project and the parent instance belong to the source and are not handed
    // on. ParentResource is not reset here.
    MutedFormats.clear();
    MutedLinkedFormats.clear();
    Project.reset();
    ParentInstance.reset();
    CloneFormats(*this, Formats, source.Formats);
    CloneFormats(*this, LinkedFormats, source.LinkedFormats);
}

void Resource::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Resource*>(QEN::CheckPointer(other));
    // Plain assignment makes the lists hold the source's own format objects, where CloneFrom makes
    // new ones. m_unlisted keeps this object's value, because its assignment copies nothing.
    if (source && source != this)
        *this = *source;
}

// Formats are compared by content, but API and Metadata must be the same object. Project and
// IntentURIs are left out, so resources of two projects can be equal.
bool Resource::Equal(const Resource& a, const Resource& b)
{
    return a.Name == b.Name && a.Description == b.Description && a.FolderPath == b.FolderPath
        && FormatArraysEqual(a.Formats, b.Formats) && FormatArraysEqual(a.MutedFormats, b.MutedFormats)
        && FormatArraysEqual(a.MutedLinkedFormats, b.MutedLinkedFormats)
        && FormatArraysEqual(a.LinkedFormats, b.LinkedFormats) && a.LinkedEditor == b.LinkedEditor
        && a.LinkedRuntime == b.LinkedRuntime && a.AutoLoad == b.AutoLoad && a.ID == b.ID && a.Intents == b.Intents
        && a.Tags == b.Tags && a.API.Ptr() == b.API.Ptr() && a.Metadata.Ptr() == b.Metadata.Ptr()
        && a.ParentInstance == b.ParentInstance && a.ParentResource == b.ParentResource
        && a.UnresolvedDomain == b.UnresolvedDomain && a.CachedURI == b.CachedURI
        && a.LastFailedFormat == b.LastFailedFormat && a.MatchEntries(b);
}

// ---- stored layout -----------------------------------------------------------

namespace {

void SerializeIntents(QEN::Serial* serial, Resource& resource)
{
    // Writing goes through Get_Intents, so dead links that resolve by URI are restored before they
    // are stored.
    QEN::Array<QEN::WeakPtr<APINode>> intents = serial->IsWriting() ? resource.Get_Intents() : resource.Intents;
    if (serial->IsSkippingDefaults() && intents.empty())
        return;
    int32_t count = static_cast<int32_t>(intents.size());
    serial->Begin("Intents", &count, true, false);
    bool walk = serial->GetSkipDepth() == 0;
    // A count out of range is logged and no link is read; the resource keeps its present intents,
    // and End still closes what Begin opened.
    if (walk && !serial->IsWriting() && (count < 0 || count > kMaxIntents)) {
        QEN::LogError("Invalid count value for Intents: " + std::to_string(count));
        walk = false;
    }
    if (walk && serial->IsWriting()) {
        // A count the nesting limit cut is stored as empty: no link may follow.
        for (size_t i = 0; i < std::min(intents.size(), size_t(std::max(count, 0))); ++i) {
            serial->SerializeAPINode("Intents", &intents[i], String(), true);
            serial->Next("Intents", static_cast<int32_t>(i), false);
        }
    } else if (walk) {
        // Grown as links are read, not sized by the count: a damaged count must cost neither memory nor time.
        QEN::Array<QEN::WeakPtr<APINode>> read;
        for (int32_t i = 0; i < count; ++i) {
            QEN::WeakPtr<APINode> intent = size_t(i) < intents.size() ? intents[size_t(i)] : QEN::WeakPtr<APINode>();
            // A negative position turns the check below off. Otherwise a count of 5 with data for
            // 2 links ends with those 2.
            const int32_t before = serial->GetSeek();
            serial->SerializeAPINode("Intents", &intent, String(), true);
            // Every link read from bytes moves the position: one that did not ran past the end.
            if (before >= 0 && serial->GetSeek() == before)
                break;
            read.push_back(intent);
            serial->Next("Intents", i, false);
        }
        // Set_Intents rebuilds the URIs from live nodes, so calling it for an unchanged list would
        // lose the URI of a dead link.
        if (read != resource.Intents)
            resource.Set_Intents(read);
    }
    serial->End("Intents", false);
}

template <class T> QEN::WeakPtr<T> ParentAs(QEN::Serial* serial)
{
    return serial->GetParent<T>();
}

} // namespace

void Resource::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Description", &Description, String());
    serial->Serialize("FolderPath", &FolderPath, String());
    for (auto [name, formats] : { std::pair { "Formats", &Formats }, std::pair { "LinkedFormats", &LinkedFormats } }) {
        // The serializer works on Abstract handles, so the list is copied out and rebuilt
        // afterwards, when writing too. Elements that are null or no ResourceFormat are dropped.
        // The muted lists are not stored.
        QEN::Array<QEN::StrongPtr<QEN::Abstract>> local(formats->begin(), formats->end());
        serial->SerializeDynamicChildren(name, &local, Root::NodeOf(ResourceFormat::sType), kFormatElementSize);
        formats->clear();
        for (const QEN::StrongPtr<QEN::Abstract>& element : local) {
            if (dynamic_cast<ResourceFormat*>(element.Ptr()))
                formats->push_back(QEN::StaticCast<ResourceFormat>(element));
        }
    }
    // A Serialize method names its own object with SetThis, as the one above does, so the formats
    // may have changed it; it is set back for the fields that follow.
    serial->SetThis(this);
    serial->Serialize("LinkedEditor", &LinkedEditor, false);
    serial->Serialize("LinkedRuntime", &LinkedRuntime, false);
    serial->Serialize("AutoLoad", &AutoLoad, false);
    // These links come from the objects around the resource in the serializer, not from stored
    // values.
    if (serial->IsParenting()) {
        Project = ParentAs<Root::Project>(serial);
        ParentInstance = ParentAs<Instance>(serial);
        ParentResource = ParentAs<Resource>(serial);
    }
    serial->Serialize("ID", &ID, 0);
    SerializeIntents(serial, *this);
    serial->Serialize("Tags", &Tags);
    serial->SerializePointer(
        "API", &API, Root::NodeOf(APINode::sType),
        []() -> QEN::StrongPtr<QEN::Abstract> { return APINode::Func__New(); }, false);
    // Tests the Project link set above, so it must come after it. The current name can be null,
    // hence the last condition.
    if (serial->IsParenting() && !Project.lock() && Name.empty() && serial->GetCurrentName())
        Name = serial->GetCurrentName();
    // Only reports: the write goes on. A resource directly below a project may be without formats.
    if (serial->IsWriting() && !serial->IsProcessor() && Formats.empty()) {
        QEN::StrongPtr<QEN::Abstract> parent = serial->GetParentObject();
        if (parent && !dynamic_cast<Root::Project*>(parent.Ptr()))
            QEN::LogError("Writing out sub-resource without any data.");
    }
    QEN::Abstract::Serialize(serial);
}

// Common path of the twenty list methods below. Only Insert reads the existing handle, and only
// InsertAt, SetAt and SetBackAt read the index; callers pass an empty handle or 0 for what is not
// used.
void Resource::PutFormat(
    FormatArray& list, FormatList operation, int32_t index, const FormatHandle& existing, const FormatHandle& format)
{
    // Refused before anything is stored: a script's empty handle is an error, not a hole in the list.
    QEN::CheckPointer(format);
    // Sets the owner on the format object itself, so every handle to it sees the change. A list of
    // another resource that holds the same format is not touched.
    auto link = [this](FormatHandle& element) { element->Resource = GetThis(); };
    switch (operation) {
    case FormatList::Add:
        list.push_back(format);
        link(list.back());
        break;
    case FormatList::InsertAt:
        LinkedArrays::InsertAt(list, index, format, link);
        break;
    case FormatList::Insert:
        // The place is found by object identity: a separate format with equal content is no match.
        LinkedArrays::InsertBefore(
            list, existing, format, [](const FormatHandle& a, const FormatHandle& b) { return a.Ptr() == b.Ptr(); },
            link);
        break;
    case FormatList::SetAt:
        LinkedArrays::SetAt(list, index, format, link);
        break;
    case FormatList::SetBackAt:
        LinkedArrays::SetAt(list, LinkedArrays::BackIndex(list, index), format, link);
        break;
    }
}

void Resource::Func__Add_Formats(const FormatHandle& format)
{
    PutFormat(Formats, FormatList::Add, 0, {}, format);
}

void Resource::Func__InsertAt_Formats(int32_t index, const FormatHandle& format)
{
    PutFormat(Formats, FormatList::InsertAt, index, {}, format);
}

void Resource::Func__Insert_Formats(const FormatHandle& existing, const FormatHandle& format)
{
    PutFormat(Formats, FormatList::Insert, 0, existing, format);
}

void Resource::Func__SetAt_Formats(int32_t index, const FormatHandle& format)
{
    PutFormat(Formats, FormatList::SetAt, index, {}, format);
}

void Resource::Func__SetBackAt_Formats(int32_t index, const FormatHandle& format)
{
    PutFormat(Formats, FormatList::SetBackAt, index, {}, format);
}

// Formats put into this list are neither stored by Serialize nor handed on by CloneFrom, though
// Overwrite and Equal do take them in.
void Resource::Func__Add_MutedFormats(const FormatHandle& format)
{
    PutFormat(MutedFormats, FormatList::Add, 0, {}, format);
}

void Resource::Func__InsertAt_MutedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedFormats, FormatList::InsertAt, index, {}, format);
}

void Resource::Func__Insert_MutedFormats(const FormatHandle& existing, const FormatHandle& format)
{
    PutFormat(MutedFormats, FormatList::Insert, 0, existing, format);
}

void Resource::Func__SetAt_MutedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedFormats, FormatList::SetAt, index, {}, format);
}

void Resource::Func__SetBackAt_MutedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedFormats, FormatList::SetBackAt, index, {}, format);
}

// As with MutedFormats, a clone starts with this list empty.
void Resource::Func__Add_MutedLinkedFormats(const FormatHandle& format)
{
    PutFormat(MutedLinkedFormats, FormatList::Add, 0, {}, format);
}

void Resource::Func__InsertAt_MutedLinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedLinkedFormats, FormatList::InsertAt, index, {}, format);
}

void Resource::Func__Insert_MutedLinkedFormats(const FormatHandle& existing, const FormatHandle& format)
{
    PutFormat(MutedLinkedFormats, FormatList::Insert, 0, existing, format);
}

void Resource::Func__SetAt_MutedLinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedLinkedFormats, FormatList::SetAt, index, {}, format);
}

void Resource::Func__SetBackAt_MutedLinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(MutedLinkedFormats, FormatList::SetBackAt, index, {}, format);
}

// Unlike the muted lists, this one is stored and cloned, each clone getting the new resource as
// its owner.
void Resource::Func__Add_LinkedFormats(const FormatHandle& format)
{
    PutFormat(LinkedFormats, FormatList::Add, 0, {}, format);
}

void Resource::Func__InsertAt_LinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(LinkedFormats, FormatList::InsertAt, index, {}, format);
}

void Resource::Func__Insert_LinkedFormats(const FormatHandle& existing, const FormatHandle& format)
{
    PutFormat(LinkedFormats, FormatList::Insert, 0, existing, format);
}

void Resource::Func__SetAt_LinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(LinkedFormats, FormatList::SetAt, index, {}, format);
}

void Resource::Func__SetBackAt_LinkedFormats(int32_t index, const FormatHandle& format)
{
    PutFormat(LinkedFormats, FormatList::SetBackAt, index, {}, format);
}

} // namespace Root
