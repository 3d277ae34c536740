// The composite values of Stream: objects, resources, URIs and arrays of them.
#include "Base/Stream.h"

#include "Base/Abstract.h"
#include "Base/CheckPointer.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialHooks.h"
#include "Base/SerialStreamRead.h"
#include "Base/SerialStreamWrite.h"
#include "Base/StreamHooks.h"
#include "Base/StreamInternal.h"
#include "Base/TypeNode.h"

namespace QEN {

using namespace detail;

namespace {

// The node type of a name the API tree does not know.
constexpr int32_t UnresolvedNodeType = 12;

} // namespace

// ===== Objects =====

void Stream::Func_WriteObject(const QEN::StrongPtr<QEN::Abstract>& object)
{
    // A null object is just an empty string with no body after it. Func_ReadObject stops at an
    // empty URI, so the two must change together.
    if (!object) {
        Func_WriteString(String());
        return;
    }
    QEN::StrongPtr<QEN::TypeNode> type = object->GetType(false).lock();
    QEN::CheckPointer(type);
    const QEN::ObjectModelHooks& objectHooks = QEN::GetObjectModelHooks();
    Func_WriteString(objectHooks.TypeURI ? objectHooks.TypeURI(type) : String());

    // The body follows the URI directly, with no length written here, so the reader finds its end
    // only by running the matching Serialize.
    QEN::SerialStreamWrite writer(this);
    object->Serialize(&writer);
    // An error already set on the stream is kept, so Error names the earliest failure rather than
    // the latest.
    if (writer.HasError() && Error.empty())
        Error = writer.GetError();
}

QEN::StrongPtr<QEN::Abstract> Stream::Func_ReadObject()
{
    String uri = Func_ReadString();
    if (uri.empty())
        return nullptr;
    const QEN::SerialHooks& hooks = QEN::GetSerialHooks();
    // Locked once and held for the whole call, so the type lookup and the body are read against
    // the same domain; it may be null.
    QEN::StrongPtr<QEN::Abstract> domain = Domain.lock();
    QEN::StrongPtr<QEN::TypeNode> type = hooks.FindURI ? hooks.FindURI(uri, domain) : nullptr;
    // The condition groups as (type && hooks.New), so the hook is called only with a type that was
    // found.
    QEN::StrongPtr<QEN::Abstract> instance = type && hooks.New ? hooks.New(type) : nullptr;
    // A type named by the data that cannot be made is bad input, not a broken invariant: the creation
    // has said why, and the caller gets nothing.
    if (!instance) {
        if (!type)
            QEN::LogWarning("Cannot create instance of class: " + uri);
        return nullptr;
    }

    QEN::SerialStreamRead reader(this);
    // Must come before Serialize, which does the reading of the body.
    reader.SetDomain(domain);
    instance->Serialize(&reader);
    if (reader.HasError() && Error.empty())
        Error = reader.GetError();
    // The instance is returned even when the reader reported an error, so a caller has to look at
    // Error to tell a partly read object from a complete one.
    return instance;
}

// ===== Resources and URIs =====

void Stream::Func_WriteResource(const QEN::StrongPtr<QEN::Abstract>& resource)
{
    QEN::CheckPointer(resource);
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    // Without the hook the identifier is -1, which keeps the value's place in the stream.
    Func_WriteInt(hooks.ResourceID ? hooks.ResourceID(resource) : -1);
    LastResource = resource;
}

QEN::StrongPtr<QEN::Abstract> Stream::Func_ReadResource()
{
    // Read before the domain is checked, so the position moves past the identifier even when the
    // result is null and the next value still starts in the right place.
    int32_t id = Func_ReadInt();
    QEN::StrongPtr<QEN::Abstract> project = Domain.lock();
    if (!project) {
        LastResource.reset();
        QEN::LogWarning("Could not locate resource without stream domain.");
        return nullptr;
    }
    const QEN::StreamHooks& hooks = QEN::GetStreamHooks();
    QEN::StrongPtr<QEN::Abstract> found;
    if (hooks.ProjectResources && hooks.ResourceID) {
        // A linear search in which the first match wins. Reading 10 resources from a project of
        // 1000 can ask for up to 10000 identifiers.
        for (const QEN::StrongPtr<QEN::Abstract>& resource : hooks.ProjectResources(project)) {
            QEN::CheckPointer(resource);
            if (hooks.ResourceID(resource) == id) {
                found = resource;
                break;
            }
        }
    }
    if (!found)
        QEN::LogWarning("Could not locate received resource identifier: " + std::to_string(id));
    // Also assigned when nothing was found, so LastResource never keeps a resource from an earlier
    // read.
    LastResource = found;
    return found;
}

void Stream::Func_WriteURI(const QEN::StrongPtr<QEN::Abstract>& object)
{
    // Null has no encoding here, unlike in Func_WriteObject: the object is dereferenced for its
    // URI.
    Func_WriteString(QEN::CheckPointer(object)->GetURI());
    LastResource = object;
}

QEN::StrongPtr<QEN::Abstract> Stream::Func_ReadURI(const QEN::StrongPtr<QEN::TypeNode>& type)
{
    // Taken off the stream before the type is judged, so a refused type still leaves the position
    // behind the string.
    String uri = Func_ReadString();
    const QEN::SerialHooks& hooks = QEN::GetSerialHooks();
    // If the NodeType hook is absent, only a null type is refused. This return leaves LastResource
    // untouched.
    if (!type || (hooks.NodeType && hooks.NodeType(type) == UnresolvedNodeType)) {
        QEN::LogError("Invalid type to read URI.");
        return nullptr;
    }
    // The stream holds only the URI text; the type comes from the caller and narrows the lookup
    // within the domain, if one is still alive.
    QEN::StrongPtr<QEN::Abstract> found = hooks.CallFindURI ? hooks.CallFindURI(type, uri, Domain.lock()) : nullptr;
    LastResource = found;
    return found;
}

// ===== Arrays of them: a count, then each element in its own encoding =====

QEN::Array<QEN::StrongPtr<QEN::Abstract>> Stream::Func_ReadArrayObject()
{
    return ReadElements<QEN::StrongPtr<QEN::Abstract>>([this] { return Func_ReadObject(); });
}

QEN::Array<QEN::StrongPtr<QEN::Abstract>> Stream::Func_ReadArrayPointer()
{
    // Func_ReadPointer is virtual, so the encoding of each element is the concrete stream's own,
    // as with StreamMemory.
    return ReadElements<QEN::StrongPtr<QEN::Abstract>>([this] { return Func_ReadPointer(); });
}

QEN::Array<QEN::StrongPtr<QEN::Abstract>> Stream::Func_ReadArrayResource()
{
    // Each element sets LastResource, so afterwards it reflects the last one read.
    return ReadElements<QEN::StrongPtr<QEN::Abstract>>([this] { return Func_ReadResource(); });
}

QEN::Array<QEN::StrongPtr<QEN::Abstract>> Stream::Func_ReadArrayURI(const QEN::StrongPtr<QEN::TypeNode>& type)
{
    // One type serves all the elements, since the data names none.
    return ReadElements<QEN::StrongPtr<QEN::Abstract>>([this, &type] { return Func_ReadURI(type); });
}

void Stream::Func_WriteArrayObject(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects)
{
    // Elements may differ in type or be null, as each carries its own URI or an empty string.
    WriteElements(objects, [this](const QEN::StrongPtr<QEN::Abstract>& object) { Func_WriteObject(object); });
}

void Stream::Func_WriteArrayPointer(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects)
{
    WriteElements(objects, [this](const QEN::StrongPtr<QEN::Abstract>& object) { Func_WritePointer(object); });
}

void Stream::Func_WriteArrayResource(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& resources)
{
    WriteElements(resources, [this](const QEN::StrongPtr<QEN::Abstract>& resource) { Func_WriteResource(resource); });
}

void Stream::Func_WriteArrayURI(const QEN::Array<QEN::StrongPtr<QEN::Abstract>>& objects)
{
    WriteElements(objects, [this](const QEN::StrongPtr<QEN::Abstract>& object) { Func_WriteURI(object); });
}

} // namespace QEN
