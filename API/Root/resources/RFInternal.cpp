// Root::RFInternal: import and export of an object resource's data object as XML, and its ID table.
#include "API/Root/resources/RFInternal.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

namespace Root {

namespace {

// ReadObject and WriteObject must agree on this name. Changing it makes documents that are already
// stored unreadable.
constexpr const char* kObjectMember = "Object";
// Given to records that the export creates itself. A record supplied by the caller keeps its own
// content type.
constexpr const char* kContentType = "text/xml";

// Accepts null, so error messages can be built from a type that did not resolve.
String URIOf(const QEN::StrongPtr<APINode>& node)
{
    return node ? node->GetURI() : String("void");
}

// Looks the base up by name and gives false when it is not registered, so a check against
// "Game.Scene" simply fails where no such node exists.
bool IsA(const QEN::StrongPtr<APINode>& type, const char* base)
{
    QEN::StrongPtr<APINode> baseNode = APINode::FindExisting(base);
    return type && baseNode && type->Func_IsA(baseNode);
}

// Data that names no type of its own may only make engine objects the API can create: a registered or
// script-defined class, not a plain record and not a placeholder.
bool IsCreatableDataType(const QEN::StrongPtr<APINode>& type)
{
    QEN::StrongPtr<APINode> abstractType = Root::NodeOf(QEN::Abstract::sType);
    if (!type || !type->Get_IsClass() || type->Get_IsStructure() || !abstractType || !type->Func_IsA(abstractType))
        return false;
    // A class defined by a script may have no creation function, so the user flag is accepted in
    // its place.
    return type->Get_NewFunction() || type->Has(Enum_APINodeGeneratedFlags::E_user);
}

// Reads the member "Object" of the document: a class the resource's type does not allow is never created.
QEN::StrongPtr<QEN::Abstract> ReadObject(QEN::SerialXMLRead& reader, const QEN::StrongPtr<APINode>& expectedType)
{
    QEN::StrongPtr<QEN::Abstract> object;
    // Starts at one expected value. The reader can set it to 0 when the member is absent; the
    // object then stays null, which Func_Import reports as a failure.
    int32_t count = 1;
    reader.Begin(kObjectMember, &count, false, true);
    if (reader.GetSkipDepth() == 0 && count != 0)
        ReadStoredObject(reader, object, expectedType);
    // Called on the skipped path as well, since every Begin needs its End.
    reader.End(kObjectMember, true);
    return object;
}

// Takes the handle by value because the serializer wants a changeable one; the resource's own
// handle is not touched. A null object writes the member with a count of 0 and no content.
void WriteObject(QEN::SerialXMLWrite& writer, QEN::StrongPtr<QEN::Abstract> object)
{
    int32_t count = object ? 1 : 0;
    writer.Begin(kObjectMember, &count, false, true);
    if (writer.GetSkipDepth() == 0 && count != 0)
        writer.SerializeDynamic(kObjectMember, &object, Root::NodeOf(QEN::Abstract::sType), String());
    writer.End(kObjectMember, true);
}

// The resource's one file record; a list of another length is refused silently.
template <class F> auto* SingleRecord(F* format)
{
    return format && format->Files.size() == 1 ? &format->Files.front() : nullptr;
}

} // namespace

// Reads the stored type before anything is created, so a refused type never gets an object. The
// creatable check applies only when the resource has no type yet; otherwise the expected type is
// handed to the serializer as the limit.
void ReadStoredObject(
    QEN::Serial& reader, QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& expectedType)
{
    QEN::WeakPtr<APINode> stored;
    reader.SerializeAPINode(&stored);
    QEN::StrongPtr<APINode> storedType = stored.lock();
    if (!expectedType && storedType && !IsCreatableDataType(storedType)) {
        QEN::LogWarning("Refused to create data object of type '" + URIOf(storedType) + "'.");
        // Empties the handle, so the caller sees a refusal the same way as missing data.
        object.reset();
        return;
    }
    reader.SerializeDynamic(
        kObjectMember, &object, expectedType ? expectedType : Root::NodeOf(QEN::Abstract::sType), String());
}

// Constructor and PostInit run in this order on each new format, so create one through here and
// not with NewPtr alone.
QEN::StrongPtr<RFInternal> RFInternal::Func__New()
{
    QEN::StrongPtr<RFInternal> format = QEN::NewPtr<RFInternal>();
    format->Constructor();
    format->PostInit();
    return format;
}

// Null when the owner is gone or is not an object resource, and the operations of this format then
// decline. The raw pointer does not keep the resource alive.
ObjectResource* RFInternal::TargetResource() const
{
    return dynamic_cast<ObjectResource*>(Resource.lock().Ptr());
}

// Lifts this format above the base ranking: a base priority of 5 becomes 1005.
int32_t RFInternal::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    return ResourceFormat::Func_GetPriority(otherType, otherSide) + 1000;
}

String RFInternal::Get_FileFilters()
{
    // A label and its pattern, each closed by a bar, so that filters of several formats can be
    // joined. Other resources offer none.
    return TargetResource() ? "Data (*.xml)|*.xml|" : String();
}

// The answer depends on the owner as well as on the source type: outside an object resource no
// source is accepted.
bool RFInternal::Func_CanImport(const TypeHandle& sourceType)
{
    if (!TargetResource())
        return false;
    return TypeIsA<RFMemoryFiles>(sourceType) || TypeIsA<RFFilenames>(sourceType)
        || TypeIsA<RFTemporaryFiles>(sourceType);
}

// The same three formats serve in both directions, so a type added to the import check must also
// get a branch in Func_Export.
bool RFInternal::Func_CanExport(const TypeHandle& destinationType)
{
    return Func_CanImport(destinationType);
}

// Parses the single record, creates the object, checks its class, upgrades it and only then places
// it on the resource. A failure up to that point leaves the previous Object and type in place; a
// failed validation afterwards leaves Object null.
int32_t RFInternal::Func_Import(const FormatHandle& source)
{
    ObjectResource* target = TargetResource();
    if (!target)
        return FormatFailed;
    // A strong handle keeps the resource alive while reading, which can run code of the objects
    // being created.
    QEN::StrongPtr<ObjectResource> resource = QEN::StaticCast<ObjectResource>(Resource.lock());
    QEN::SerialXMLRead reader;
    reader.SetDomain(QEN::StrongPtr<QEN::Abstract>(resource->Project.lock()));
    const TypeHandle sourceType = TypeOf(source);
    String sourceName;
    if (TypeIsA<RFFilenames>(sourceType) || TypeIsA<RFTemporaryFiles>(sourceType)) {
        // Both list types hold ResourceFilename records, so one path serves them. An empty list or
        // one with two files gives null and the import fails.
        ResourceFilename* record = TypeIsA<RFFilenames>(sourceType)
            ? SingleRecord(dynamic_cast<RFFilenames*>(source.Ptr()))
            : SingleRecord(dynamic_cast<RFTemporaryFiles*>(source.Ptr()));
        if (!record)
            return FormatFailed;
        sourceName = record->Get_AbsolutePath();
        reader.LoadFile(sourceName);
    } else if (TypeIsA<RFMemoryFiles>(sourceType)) {
        ResourceMemoryFile* record = SingleRecord(dynamic_cast<RFMemoryFiles*>(source.Ptr()));
        if (!record)
            return FormatFailed;
        // Stands in for a path in the error message below.
        sourceName = "memory";
        reader.Parse(record->Stream.Get_Data());
    } else {
        return FormatFailed;
    }
    // Checked before PrimingResource is set, so this return has nothing to restore.
    if (reader.HasError()) {
        QEN::LogError("XML Error - " + reader.GetError());
        return FormatFailed;
    }

    // A prime that starts while this one reads keeps its own slot; the outer value comes back afterwards.
    const QEN::WeakPtr<ObjectResource> outerPriming = ObjectResource::PrimingResource;
    // Marks which resource is being read for as long as ReadObject runs.
    ObjectResource::PrimingResource = resource;
    // Importing now would fill Object while another one is parked, and unmuting could not put the
    // parked one back.
    if (resource->MutedObject)
        QEN::FailAssertion("!resource->Get_MutedObject()");
    reader.SetThis(QEN::StrongPtr<QEN::Abstract>(resource));
    // Null for a resource that has no type yet. The data then decides the type, and the end of
    // this method records it.
    QEN::StrongPtr<APINode> expectedType = resource->Get_Type().lock();
    QEN::StrongPtr<QEN::Abstract> object = ReadObject(reader, expectedType);
    // Restored straight after the read and before the checks, so none of the returns below can
    // leave the slot pointing here.
    ObjectResource::PrimingResource = outerPriming;

    if (!object) {
        QEN::LogError("Could not serialize object resource: '" + resource->GetURI() + "' from '" + sourceName + "'.");
        return FormatFailed;
    }
    QEN::StrongPtr<APINode> objectType = Root::NodeOf(object->GetType(false));
    // The class must match exactly: with "Game.Scene" expected, an object of a class derived from
    // it is refused too.
    if (expectedType && objectType != expectedType) {
        QEN::LogError("Serialized data object as a '" + URIOf(objectType) + "' instead of as an expected '"
            + URIOf(expectedType) + "'.");
        return FormatFailed;
    }
    // An optional hook. It runs before validation, so the instances are checked in their upgraded
    // form.
    if (sUpgradeSceneData && IsA(objectType, "Game.Scene"))
        sUpgradeSceneData(*object);
    // Assigned before validation because Func_ValidateInstances takes no object and works on the
    // resource. The failure path below takes it back.
    resource->Object = object;
    if (!IsA(Root::NodeOf(resource->GetType(false)), "Root.Module")) {
        QEN::Array<String> problems = resource->Func_ValidateInstances();
        if (!problems.empty()) {
            // The launch mode only sets how loudly the problem is logged; the import fails in
            // every mode.
            const bool client = SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Client
                || SystemInfo::LaunchMode == Enum_SystemLaunchMode::E_Process;
            QEN::LogAt(client ? Enum_LogLevel::E_Warning : Enum_LogLevel::E_Verbose,
                "Could not load resource due to an invalid base type with the following instances (or their "
                "children) in "
                    + resource->GetURI() + ":\n" + Text::Func_Join(problems, "\n"));
            resource->Object.reset();
            return FormatFailed;
        }
    }
    // Comes last, so a failed import does not change the resource's type.
    resource->Set_Type(objectType);
    return FormatSuccess;
}

// Writes the object as XML into exactly one record. File and memory lists may come empty, in which
// case a record is added, or with one record, which is reused; a temporary list is always started
// afresh.
int32_t RFInternal::Func_Export(const FormatHandle& destination)
{
    ObjectResource* target = TargetResource();
    if (!target) {
        // The owner is fetched again only for the message, which names "void" if it no longer
        // exists.
        QEN::StrongPtr<Root::Resource> owner = Resource.lock();
        QEN::LogError("Invalid resource to have its internal format saved to a file: "
            + URIOf(owner ? Root::NodeOf(owner->GetType(false)) : nullptr));
        return FormatFailed;
    }
    const TypeHandle destinationType = TypeOf(destination);
    // A resource with the URI "Game.Intro" gets "Temp/Game.Intro.xml".
    const String tempPath = "Temp/" + target->GetURI() + ".xml";
    if (TypeIsA<RFFilenames>(destinationType)) {
        auto* files = CheckedAs<RFFilenames>(destination);
        if (files->Files.empty()) {
            QEN::LogWarning("Writing to a temporary XML file.");
            files->Files.emplace_back();
            files->Files.back().Path = tempPath;
            files->Files.back().ContentType = kContentType;
        }
        // The branch above has already filled an empty list, so passing this test means there is
        // exactly one record.
        if (files->Files.size() > 1) {
            QEN::LogError("Attempting to write XML to multiple files.");
            return FormatFailed;
        }
        // The contents are about to change, so the hash of the earlier ones is dropped. It stays
        // empty even if the write fails.
        files->Files.front().Hash.clear();
        // The "Temp/" folders of a new record do not exist yet; the file could never be written without them.
        const String directory = Filesystem::Func_GetDirectory(files->Files.front().Path);
        // A bare file name has no directory part and needs no folder.
        if (!directory.empty() && !Filesystem::Func_IsDirectory(directory))
            Filesystem::Func_CreateDirectory(directory);
        return Filesystem::Func_FileWriteXMLObject(files->Files.front().Path, target->Object, true) ? FormatSuccess
                                                                                                    : FormatFailed;
    }
    if (TypeIsA<RFTemporaryFiles>(destinationType)) {
        auto* files = CheckedAs<RFTemporaryFiles>(destination);
        // Clearing first makes the record added below the only one, so front() and back() mean the
        // same record.
        files->Func_Clear();
        const String name = Filesystem::Func_TemporaryFilename(".dat");
        files->Files.emplace_back();
        files->Files.back().Path = name;
        files->Files.back().ContentType = kContentType;
        ResourceFilename& record = files->Files.front();
        record.Hash.clear();
        if (!Filesystem::Func_FileWriteXMLObject(record.Path, target->Object, true))
            return FormatFailed;
        // The file has to be written in full before this stream is opened on it.
        if (!record.Stream.Open(record.Get_AbsolutePath(), false)) {
            QEN::LogError("Could not open created temporary XML file.");
            return FormatFailed;
        }
        return FormatSuccess;
    }
    // Nothing is written to disk here: the path given to a new record is just its name.
    if (TypeIsA<RFMemoryFiles>(destinationType)) {
        auto* files = CheckedAs<RFMemoryFiles>(destination);
        if (files->Files.empty()) {
            files->Files.emplace_back();
            files->Files.back().Path = tempPath;
            files->Files.back().ContentType = kContentType;
        }
        if (files->Files.size() > 1) {
            QEN::LogError("Attempting to write XML to multiple memory files.");
            return FormatFailed;
        }
        QEN::SerialXMLWrite writer;
        // Uses the same layout that ReadObject expects, so the text can be imported again.
        WriteObject(writer, target->Object);
        String text;
        writer.Print(text);
        // Tested before Set_Data, so a failed write leaves the record's earlier contents alone.
        if (writer.HasError()) {
            QEN::LogError("Failed to write to memory XML: " + writer.GetError());
            return FormatFailed;
        }
        files->Files.front().Stream.Set_Data(text);
        return FormatSuccess;
    }
    return FormatFailed;
}

// Numbers the object's instances in walking order and keeps IDTable[x->ID] == x. With three
// instances the IDs are 0, 1 and 2.
void RFInternal::Func_Initialize()
{
    ObjectResource* target = TargetResource();
    if (!target)
        return;
    if (!target->IDTable.empty()) {
        QEN::LogWarning("Data ID table already initialized.");
        // Old entries would shift the new IDs, which must start at 0. If there is no object, the
        // table stays empty.
        target->IDTable.clear();
    }
    if (!target->Object)
        return;
    for (ObjectResource::InstanceHandle x = target->Func_GetNextInstance(target->Object, nullptr); x;
         x = target->Func_GetNextInstance(target->Object, x)) {
        target->IDTable.push_back(x);
        // Taken after the push, so the first instance sees a size of 1 and gets ID 0.
        x->ID = int32_t(target->IDTable.size()) - 1;
    }
}

// Stores only the base format's members. The object's data travels through Func_Import and
// Func_Export instead.
void RFInternal::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    ResourceFormat::Serialize(serial);
}

} // namespace Root
