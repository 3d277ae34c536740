// The network-files format: its files from local memory or temporary files, fetching their bytes into such files
// (from the editor cache or the creator), its ids on the connection, and its stored form.
#include "API/Networking/RFNetworkFiles.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Root/project/CacheRecord.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Digest.h"
#include "Base/FailCheck.h"
#include "Base/Files.h"
#include "Base/Serial.h"

#include <algorithm>
#include <cctype>

namespace Networking {

using Root::Enum_LogLevel;

namespace {

bool VerboseConversions()
{
    return Root::gSystemLogOptions.LogNetworkingVerbose || Root::gSystemLogOptions.LogResourceConversions;
}

// Accepts exactly 32 hexadecimal digits in either case, the text form of an MD5 digest, so an
// empty string or one with path characters does not reach the cache. The unsigned char parameter
// matters because std::isxdigit is undefined for negative values.
bool IsCacheKey(const String& hash)
{
    return hash.size() == 32
        && std::all_of(hash.begin(), hash.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool ClientMode()
{
    return Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client;
}

String Bytes(int64_t count)
{
    return Root::Text::Func_FormatUnits(count, Root::Text::Enum_Units::E_Memory_Auto1000);
}

// The memory files are sized from the declared sizes before a byte arrives: the list, the files of one transfer and
// those of all transfers being received must stay within their limits.
bool MemoryFitsLimits(const QEN::Array<ResourceNetworkFile>& files, const String& uri)
{
    // Unknown sizes (-1) and sizes outside the per-file limit add nothing: 100, -1 and 50 sum to
    // 150. Func_Export deals with the skipped ones itself when it walks the list.
    int64_t total = 0;
    for (const ResourceNetworkFile& file : files)
        if (file.Size > 0 && file.Size <= RFNetworkFiles::kMaxMemoryFile)
            total += file.Size;
    const int64_t limit = TransferLimit();
    if (total > limit) {
        QEN::LogError("Resource too large to receive into memory (" + Bytes(total) + "): " + uri);
        return false;
    }
    // Transfers under way share the same limit. With a limit of 100 and 60 pending, a resource of
    // 50 passes the first test and fails this one, since 110 is over; a sum equal to the limit
    // passes.
    const int64_t pending = PendingMemoryBytes();
    if (pending + total > limit) {
        QEN::LogError("Resources being received would pass the memory limit (" + Bytes(pending + total) + "): " + uri);
        return false;
    }
    return true;
}

// Gives an empty string once the resource is gone, so log messages can still be built.
String ResourceURI(const QEN::WeakPtr<Root::Resource>& resource)
{
    QEN::StrongPtr<Root::Resource> locked = resource.lock();
    return locked ? locked->GetURI() : String();
}

} // namespace

// The three cache functions share this gate: outside client mode, or with a malformed key, they
// return false before the cache is touched.
bool HasCacheRecord(const String& hash)
{
    return ClientMode() && IsCacheKey(hash) && Root::IsCached(hash);
}

bool LoadCacheRecord(const String& hash, Root::Stream& output)
{
    return ClientMode() && IsCacheKey(hash) && Root::ReadCached(output, hash);
}

// Data is stored only when its MD5 digest equals the key it is offered under, so bytes that were
// damaged or belong to another file are not entered as this record.
bool WriteCacheRecord(Root::Stream& data, const String& hash)
{
    if (!ClientMode() || !IsCacheKey(hash))
        return false;
    const int64_t size = data.Get_Size();
    // Null is legitimate for empty data, which is hashed as zero bytes. Null with a positive size
    // means the bytes could not be had and is refused below.
    const uint8_t* bytes = size > 0 ? data.GetRawData(0, size) : nullptr;
    // Lowered for the comparison with the computed digest and for the record's name, so the same
    // key in upper or lower case ends up as one record.
    String lowered = hash;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    if (size > 0 && !bytes)
        return false;
    if (QEN::Md5Hex(bytes, bytes ? size_t(size) : 0) != lowered)
        return false;
    // The caller may have left the stream anywhere; the record has to be written from its first
    // byte.
    data.Set_Seek(0);
    return !Root::WriteCacheRecord(data, lowered).empty();
}

QEN::StrongPtr<RFNetworkFiles> RFNetworkFiles::Func__New()
{
    QEN::StrongPtr<RFNetworkFiles> format = QEN::NewPtr<RFNetworkFiles>();
    format->Constructor();
    format->PostInit();
    return format;
}

// Memory files rank 1000 above the inherited priority, while temporary files, which can be
// converted as well, keep the inherited one.
int32_t RFNetworkFiles::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    const int32_t base = ResourceFormat::Func_GetPriority(otherType, otherSide);
    return TypeIsA<Root::RFMemoryFiles>(otherType) ? base + 1000 : base;
}

bool RFNetworkFiles::Func_CanImport(const TypeHandle& sourceType)
{
    return TypeIsA<Root::RFMemoryFiles>(sourceType) || TypeIsA<Root::RFTemporaryFiles>(sourceType);
}

// Import and export handle the same two formats, so one test serves both directions.
bool RFNetworkFiles::Func_CanExport(const TypeHandle& destinationType)
{
    return Func_CanImport(destinationType);
}

// Builds the list that describes the files, one record each with name, content type, hash and
// size; the bytes stay in the source. An earlier list is replaced, and a source of another type
// fails with the list untouched.
int32_t RFNetworkFiles::Func_Import(const FormatHandle& source)
{
    const TypeHandle sourceType = TypeOf(source);
    if (TypeIsA<Root::RFMemoryFiles>(sourceType)) {
        Files.clear();
        for (Root::ResourceMemoryFile& file : CheckedAs<Root::RFMemoryFiles>(source)->Files) {
            ResourceNetworkFile& record = Files.emplace_back();
            // The directory part is dropped, so the list does not carry local paths to the other
            // side.
            record.Path = Root::Filesystem::Func_GetFilenameAndExtension(file.Path);
            record.ContentType = file.ContentType;
            // Memory files are hashed here from their bytes, whereas the temporary-files branch
            // below takes over the hash its source already holds.
            record.Hash = QEN::Md5Hex(file.Stream.Get_Data());
            record.Size = int64_t(file.Stream.Get_Data().size());
        }
        return Root::FormatSuccess;
    }
    if (TypeIsA<Root::RFTemporaryFiles>(sourceType)) {
        Files.clear();
        for (const Root::ResourceFilename& file : CheckedAs<Root::RFTemporaryFiles>(source)->Files) {
            ResourceNetworkFile& record = Files.emplace_back();
            record.Path = Root::Filesystem::Func_GetFilenameAndExtension(file.Path);
            record.ContentType = file.ContentType;
            record.Hash = file.Hash;
            record.Size = file.Get_Size();
        }
        return Root::FormatSuccess;
    }
    return Root::FormatFailed;
}

// Prepares the destination's files and returns Success when nothing is left to fetch, Pending when
// the bytes will arrive later, and Failed otherwise. Files come from the cache when all are there;
// if not, the whole resource is queued on the connection and, where needed, requested.
int32_t RFNetworkFiles::Func_Export(const FormatHandle& destination)
{
    Root::ResourceFormat* target = QEN::CheckPointer(destination);
    const QEN::StrongPtr<Root::Resource> resource = target->Resource.lock();
    ConnectionRPC* connection = QEN::CheckPointer(Connection);
    // When a transfer for the destination's resource is already queued, the answer is Pending at
    // once, with the destination left alone and no second request sent.
    for (const PendingResource& pending : connection->PendingResourcesReceive) {
        QEN::StrongPtr<RFNetworkFiles> format = pending.RFNetworkFiles.lock();
        if (format && format->Resource.lock() == resource)
            return Root::FormatPending;
    }
    const String uri = ResourceURI(Resource);
    const TypeHandle targetType = TypeOf(destination);
    const bool memory = TypeIsA<Root::RFMemoryFiles>(targetType);
    const bool temporary = !memory && TypeIsA<Root::RFTemporaryFiles>(targetType);
    if (!memory && !temporary)
        return Root::FormatFailed;

    // The whole resource comes from the cache or is requested whole: a record that fails to load starts it over.
    bool cached = ClientMode();
    PendingResource pending;
    int64_t total = 0;
    bool sizeUnknown = false;
    // Runs at most twice: a second round follows a failed cache load, which clears cached, and
    // nothing sets cached again.
    for (bool again = true; again;) {
        again = false;
        if (cached) {
            for (const ResourceNetworkFile& file : Files) {
                if (!HasCacheRecord(file.Hash)) {
                    cached = false;
                    break;
                }
            }
            // An empty list has no missing record, but it does not count as cached either; its
            // total of 0 gives Success further down.
            cached = cached && !Files.empty();
        }
        if (VerboseConversions())
            QEN::LogDebug((cached ? "Retrieving resource from cache: " : "Requesting resource: ") + uri);
        // Reset in each round, as are the destination's files, so nothing from an abandoned cache
        // attempt is carried into the request.
        pending = PendingResource();
        pending.RFNetworkFiles = QEN::StaticCast<RFNetworkFiles>(GetThis().lock());
        total = 0;
        sizeUnknown = false;
        // Must come before the streams are sized below. Files loaded from the cache and temporary
        // files are not held to this limit.
        if (memory && !cached && !MemoryFitsLimits(Files, uri))
            return Root::FormatFailed;
        if (memory) {
            Root::RFMemoryFiles* files = CheckedAs<Root::RFMemoryFiles>(destination);
            files->Files.clear();
            for (const ResourceNetworkFile& file : Files) {
                Root::ResourceMemoryFile& local = files->Files.emplace_back();
                local.Path = file.Path;
                local.ContentType = file.ContentType;
                if (cached) {
                    if (!LoadCacheRecord(file.Hash, local.Stream)) {
                        QEN::LogWarning("Could not read from cache: " + file.Hash);
                        cached = false;
                        again = true;
                        break;
                    }
                } else if (file.Size == -1) {
                    // A size of -1 means not known yet: the stream starts empty, and the flag
                    // keeps the resource pending and holds back the explicit request.
                    local.Stream.Set_Data(String());
                    sizeUnknown = true;
                } else if (file.Size < -1 || file.Size > kMaxMemoryFile) {
                    // A size below -1 comes only from a faulty list: refused like one too large, bytes unsized.
                    QEN::LogError("File too large to store into memory ("
                        + Root::Text::Func_FormatUnits(file.Size, Root::Text::Enum_Units::E_Memory_Auto1000)
                        + "): " + uri);
                    return Root::FormatFailed;
                } else {
                    local.Stream.Set_Size(file.Size);
                }
                // The -1 is added too, so sizes 1 and -1 sum to 0. In this branch sizeUnknown
                // keeps such a sum from passing for a resource with nothing to fetch.
                total += file.Size;
            }
            pending.RFMemoryFiles = QEN::StaticCast<Root::RFMemoryFiles>(destination);
        } else {
            Root::RFTemporaryFiles* files = CheckedAs<Root::RFTemporaryFiles>(destination);
            files->Func_Clear();
            for (const ResourceNetworkFile& file : Files) {
                Root::ResourceFilename& local = files->Files.emplace_back();
                // The file on disk gets a fresh temporary name; the name in the received list is
                // not used for it.
                local.Path = Root::Filesystem::Func_TemporaryFilename(".dat");
                local.ContentType = file.ContentType;
                local.Hash = file.Hash;
                // The name is the player's own, under its root: not a path for the scripts' sandbox.
                if (!local.Stream.Open(Root::Filesystem::Get_RootPath() + "/" + local.Path, true)) {
                    QEN::LogError("Could not open for write the created temporary file.");
                    return Root::FormatFailed;
                }
                if (cached) {
                    // Closed before the result is tested, so the handle is released on failure as
                    // well. Without the cache the stream stays open for the bytes still to come.
                    const bool loaded = LoadCacheRecord(file.Hash, local.Stream);
                    local.Func_Close();
                    if (!loaded) {
                        QEN::LogWarning("Could not transfer from cache: " + file.Hash);
                        cached = false;
                        again = true;
                        break;
                    }
                }
                total += file.Size;
            }
            pending.RFTemporaryFiles = QEN::StaticCast<Root::RFTemporaryFiles>(destination);
        }
    }

    if ((total == 0 && !sizeUnknown) || cached)
        return Root::FormatSuccess;
    if (Creator) {
        QEN::LogError("Incorrectly requesting resource that we ourselves created: " + uri);
        return Root::FormatFailed;
    }
    if (VerboseConversions())
        QEN::LogDebug("Pending resource receive MID#" + std::to_string(ManagedID));
    // Queued before the request goes out, so the record is in place when the answer arrives and a
    // repeated export finds it at the top of this function.
    connection->PendingResourcesReceive.push_back(pending);
    const QEN::StrongPtr<Root::Resource> owner = Resource.lock();
    // A resource with a living parent instance is left pending without a request of its own, and
    // so is one with an unknown size. If the resource itself is gone it counts as having no
    // parent.
    const bool parented = owner && owner->ParentInstance.lock();
    if (!sizeUnknown && !parented) {
        if (VerboseConversions())
            QEN::LogDebug("Explicit resource request MID#" + std::to_string(ManagedID));
        ConnectionRPC::Func__Send_NetResourceRequest(Connection, ManagedID);
    }
    return Root::FormatPending;
}

// Settles which connection the format belongs to, then enters its resource in that connection's
// list and assigns the ids. The connection is the one already set, else that of the message being
// dispatched, else that of the object resource being primed.
void RFNetworkFiles::Func_Initialize()
{
    const QEN::StrongPtr<ConnectionRPC>& received = ConnectionRPC::ReceivedMessageConnection;
    if (received) {
        if (!Connection)
            Connection = received;
        else if (Connection != received) {
            // A script can start a format of its own connection while another one's message is dispatched.
            QEN::FailCheck("m_Connection == ConnectionRPC::Get_ReceivedMessageConnection()");
            return;
        }
    }
    if (!Connection) {
        if (QEN::StrongPtr<Root::ObjectResource> priming = Root::ObjectResource::PrimingResource.lock()) {
            if (QEN::StrongPtr<RFNetworkFiles> format = priming->FindFormatAs<RFNetworkFiles>())
                Connection = format->Connection;
        }
    }
    // A script or a project file can make the format outside any connection: nothing to enter it in.
    if (!Connection) {
        QEN::FailCheck("m_Connection");
        return;
    }
    // The resource's position in this list becomes its LocalID, so the index is taken right after
    // the append.
    Connection->ManagedResources.push_back(Resource);
    const int32_t index = int32_t(Connection->ManagedResources.size()) - 1;
    // A format received from the other side keeps the ManagedID it came with and gains a local
    // index: ManagedID 7 entered at index 3 has LocalID 3. A format that is not managed yet
    // becomes the creator, and index 7 then gives it 7 for both ids.
    if (Managed && (LocalID == -1 || Creator)) {
        LocalID = index;
    } else {
        Managed = true;
        Creator = true;
        ManagedID = index;
        LocalID = index;
    }
}

// Withdraws the transfers that still refer to this format, in both directions. The resource's
// entry in ManagedResources stays, so the indices handed out to other resources remain valid.
void RFNetworkFiles::Func_Terminate()
{
    if (!Connection || !Resource.lock())
        return;
    const String uri = ResourceURI(Resource);
    // Removes at most one record per list, the first one that belongs to this format.
    auto cancel = [&](QEN::Array<PendingResource>& records, const char* message) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].RFNetworkFiles.lock().Ptr() != this)
                continue;
            if (Root::gSystemLogOptions.LogNetworkingVerbose)
                QEN::LogDebug(message + uri);
            // Copied out so that the search compares against a value that does not lie in the list
            // being changed. The erase shifts the records behind it, which is why the function
            // returns instead of looping on.
            const PendingResource record = records[i];
            auto equal = std::find(records.begin(), records.end(), record);
            records.erase(equal);
            return;
        }
    };
    cancel(Connection->PendingResourcesReceive, "Cancelling receiving resource: ");
    cancel(Connection->PendingResourcesSend, "Cancelling sending resource: ");
}

// Writing goes through the serializer's own array handling. Reading is done by hand so that the
// count can be checked and a damaged list can end early.
void RFNetworkFiles::SerializeFiles(QEN::Serial* serial)
{
    if (serial->IsWriting() || serial->IsPropertyPath()) {
        serial->SerializeConnection("Files", &Files);
        return;
    }
    int32_t count = int32_t(Files.size());
    serial->Begin("Files", &count, true, false);
    // When the serializer is skipping this part, no records are read and Files keeps its contents.
    // End is still called below, to match Begin.
    bool walk = serial->GetSkipDepth() == 0;
    // A refused count leaves the present list as it is; a count of 0 is valid and empties it.
    if (walk && (count < 0 || count > kMaxFiles)) {
        QEN::LogError("Invalid count value for Files: " + std::to_string(count));
        walk = false;
    }
    if (walk) {
        // Grown as records are read, not sized by the count: a damaged count costs neither memory nor time.
        QEN::Array<ResourceNetworkFile> read;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t before = serial->GetSeek();
            ResourceNetworkFile& record = read.emplace_back();
            record.Serialize(serial);
            // The record that failed is dropped and those before it are kept: an error in the
            // third of five leaves two.
            if (serial->HasError()) {
                read.pop_back();
                break;
            }
            // A record read from bytes moves the position: one that did not ran past the end.
            if (before >= 0 && serial->GetSeek() == before) {
                read.pop_back();
                break;
            }
            serial->Next("Files", i, false);
        }
        // Replaced in one step after the loop, so Files does not hold a half-read record at any
        // time.
        Files = std::move(read);
    }
    serial->End("Files", false);
}

// Files, ManagedID, Managed and then the base class: a binary stream has to be read in the order
// it was written, so this order is part of the stored form. Connection, LocalID and Creator are
// not stored, since they hold for one side alone and Func_Initialize settles them.
void RFNetworkFiles::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    SerializeFiles(serial);
    serial->Serialize("ManagedID", &ManagedID, int32_t(-1));
    serial->Serialize("Managed", &Managed, false);
    // The format is meant for binary streams only; a project file or a script can still put it into text, which
    // then reads and writes its plain fields.
    if (ClientMode()) {
        // A client may read the format from text and reports a failed check for writing it; in
        // other modes both directions are reported.
        if (serial->IsTextBased() && serial->IsWriting())
            QEN::FailCheck("!(serial->IsTextBased() && serial->IsWriting())");
    } else if (serial->IsTextBased()) {
        QEN::FailCheck("!serial->IsTextBased()");
    }
    ResourceFormat::Serialize(serial);
}

// A source that is null or of another type changes nothing beyond the base class part. Otherwise
// the ids and the connection are taken over as they are, without a new entry in ManagedResources.
void RFNetworkFiles::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFNetworkFiles*>(other.Ptr());
    if (!source)
        return;
    // Guards the list against being assigned to itself.
    if (source != this)
        Files = source->Files;
    Connection = source->Connection;
    ManagedID = source->ManagedID;
    Managed = source->Managed;
    LocalID = source->LocalID;
    Creator = source->Creator;
}

bool RFNetworkFiles::operator==(const RFNetworkFiles& other) const
{
    // Two formats without a connection match here, two with different pointers match if the
    // connections compare equal, and one null against one set does not match. The null tests come
    // before the dereference.
    const bool sameConnection
        = Connection == other.Connection || (Connection && other.Connection && *Connection == *other.Connection);
    return ResourceFormat::operator==(other) && Files == other.Files && sameConnection && ManagedID == other.ManagedID
        && Managed == other.Managed && LocalID == other.LocalID && Creator == other.Creator;
}

} // namespace Networking
