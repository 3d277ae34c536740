// Resource transfer over an RPC connection: serving a request, sending one chunk per step while the TCP send buffer
// is empty, receiving the sizes and the chunks into memory or temporary files, and preparing a resource for use
// at the other end.
#include "API/Networking/ConnectionRPC.h"

#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkLimits.h"
#include "API/Networking/RFNetworkFiles.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFTemporaryFiles.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/FailCheck.h"
#include "Base/SerialVisitor.h"
#include "Engine/ApiBuilder.h"

#include <algorithm>

namespace Networking {

using detail::Verbose;
using Root::Enum_LogLevel;

namespace {

// The API name SendResourceChunk looks up to send a chunk. That method writes the arguments by
// hand, so a change to the parameters of Func_NetResourceChunk has to be made in both places.
constexpr const char* kChunkFunction = "Networking.ConnectionRPC.NetResourceChunk";

bool VerboseConversions()
{
    return Verbose() || Root::gSystemLogOptions.LogResourceConversions;
}

// Gives an empty string for a null format or one whose resource is gone, so the log lines can call
// it without checking first.
String URIOf(const QEN::StrongPtr<RFNetworkFiles>& format)
{
    QEN::StrongPtr<Root::Resource> resource = format ? format->Resource.lock() : nullptr;
    return resource ? resource->GetURI() : String();
}

// The resources an object resource's object refers to without holding them as its own: each resource reference
// the visitor reports with its flag clear.
QEN::Array<QEN::StrongPtr<Root::Resource>> SubResourcesOf(const QEN::StrongPtr<Root::Resource>& resource)
{
    QEN::Array<QEN::StrongPtr<Root::Resource>> found;
    // Any other kind of resource gives null here and an empty list. Func_NetResourceRequest then
    // serves the formats it already has, without a rebuild.
    auto* objectResource = dynamic_cast<Root::ObjectResource*>(resource.Ptr());
    if (!objectResource || !objectResource->Get_Object())
        return found;
    QEN::SerialVisitor visitor(Root::NodeOf(Root::Resource::sType),
        [&](QEN::SerialVisitor*, const QEN::StrongPtr<QEN::Abstract>&, const char*, int32_t,
            QEN::StrongPtr<QEN::Abstract>& target, bool& flag, bool reference) {
            if (reference && !flag)
                if (auto* sub = dynamic_cast<Root::Resource*>(target.Ptr()))
                    found.push_back(QEN::StrongPtr<Root::Resource>(QEN::StaticCast<Root::Resource>(target)));
            return true;
        });
    // The strong pointer keeps the object alive while Serialize drives the callback above, which
    // fills the list as references are reported.
    QEN::StrongPtr<QEN::Abstract> object = objectResource->Get_Object();
    object->Serialize(&visitor);
    return found;
}

// The first record of the list whose network-files format has the managed id.
PendingResource* FindByManagedID(QEN::Array<PendingResource>& records, int32_t managedID)
{
    // The result points into the array itself, so it holds only until a record is added or erased.
    // A record whose format is gone is passed over, which means a record returned from here had a
    // live format.
    for (PendingResource& record : records) {
        QEN::StrongPtr<RFNetworkFiles> format = record.RFNetworkFiles.lock();
        if (format && format->ManagedID == managedID)
            return &record;
    }
    return nullptr;
}

void RemoveFirstEqual(QEN::Array<PendingResource>& records, const PendingResource& record)
{
    // Callers pass an element of this same list. The copy keeps the value to compare with
    // independent of the elements that move when one is erased.
    const PendingResource copy = record;
    auto found = std::find(records.begin(), records.end(), copy);
    if (found != records.end())
        records.erase(found);
}

} // namespace

// ---- Preparing -------------------------------------------------------------------------------------

void ConnectionRPC::Func_PrepareResource(const QEN::StrongPtr<Root::Resource>& resource, bool prepare)
{
    Root::Resource* target = QEN::CheckPointer(resource);
    // Undoes both mutings made at the end of this method, so the resource can be used through its
    // other formats and its data object again.
    if (!prepare) {
        target->Func_UnmuteFormats();
        target->Func_MuteDataObject(false);
        return;
    }
    if (!target->Formats.empty()) {
        // The new format binds itself to the connection named while it is made.
        const QEN::StrongPtr<ConnectionRPC> previous = ReceivedMessageConnection;
        // Preparing may happen while a message of another connection is being dispatched. The
        // member is borrowed for the conversion alone and put back right after, so the rest of
        // that dispatch still sees its own connection.
        ReceivedMessageConnection = QEN::StaticCast<ConnectionRPC>(GetThis().lock());
        target->ConvertFormatAs<RFNetworkFiles>();
        ReceivedMessageConnection = previous;
    }
    target->Func_MuteFormats({ Root::NodeOf(RFNetworkFiles::sType) });
    target->Func_MuteDataObject(true);
}

// ---- The creating side -----------------------------------------------------------------------------

void ConnectionRPC::Func_NetResourceRequest(int32_t managedID)
{
    // The request is served from the lists of the connection that delivered it, and the answer
    // goes back over that same one.
    ConnectionRPC& connection = *QEN::CheckPointer(ReceivedMessageConnection);
    QEN::StrongPtr<Root::Resource> resource;
    // The id is an index into ManagedResources. A negative id, one past the end and an entry whose
    // resource has been released all leave the pointer null and end in the error below.
    if (managedID >= 0 && size_t(managedID) < connection.ManagedResources.size())
        resource = connection.ManagedResources[size_t(managedID)].lock();
    if (!resource) {
        QEN::LogError("Requested resource ID is invalid.");
        return;
    }
    QEN::StrongPtr<RFNetworkFiles> format = resource->ConvertFormatAs<RFNetworkFiles>();
    // Only the side that created a resource serves it; a resource this side merely received is
    // refused.
    if (!format || !format->Creator) {
        QEN::LogError("Requested resource ID references a resource we have not created.");
        return;
    }
    if (VerboseConversions())
        QEN::LogDebug("Having resource requested MID#" + std::to_string(managedID) + ": " + resource->GetURI());

    // A resource whose object refers to others is rebuilt for the occasion, and its new sizes announced.
    const QEN::Array<QEN::StrongPtr<Root::Resource>> subResources = SubResourcesOf(resource);
    if (!subResources.empty()) {
        // The order matters: the old formats expire, the memory files are made, and the network
        // files are asked for last. The id and the sizes announced below then come from the same
        // rebuild.
        resource->Func_ExpireFormats({ Root::NodeOf(Root::RFInternal::sType) });
        QEN::StrongPtr<Root::RFMemoryFiles> memory = resource->ConvertFormatAs<Root::RFMemoryFiles>();
        if (!memory) {
            QEN::LogWarning("Requested resource did not have transmittable data.");
            return;
        }
        // One size per memory file, in file order. The receiver matches them by position and
        // refuses a list of another length.
        QEN::Array<int64_t> sizes;
        for (Root::ResourceMemoryFile& file : memory->Files)
            sizes.push_back(file.Stream.Get_Size());
        // Replaces the format found at the top, since the rebuild may have brought another one
        // with another id. The record queued below has to carry the id that was announced.
        format = resource->ConvertFormatAs<RFNetworkFiles>();
        if (!format)
            return;
        if (VerboseConversions())
            QEN::LogDebug("New resource MID#" + std::to_string(format->ManagedID));
        // Sent before the record is queued, so the sizes go out ahead of the first chunk. The
        // receiver sizes its buffers and resets its progress from them, and checks the chunks that
        // follow against them.
        Func__Send_NetResourceSize(ReceivedMessageConnection, format->ManagedID, sizes);
    }

    // A newer request replaces an older transfer of the same resource.
    for (const PendingResource& record : connection.PendingResourcesSend) {
        // The resources are compared, not the formats, because the rebuild above may have given
        // the same resource a new format.
        QEN::StrongPtr<RFNetworkFiles> sending = record.RFNetworkFiles.lock();
        if (sending && sending->Resource.lock() == resource) {
            if (Root::gSystemLogOptions.LogResourceConversions)
                QEN::LogDebug("Cancelling sending resource: " + resource->GetURI());
            // The erase invalidates the iterators of this loop and the reference to the record, so
            // the loop has to end right after it.
            RemoveFirstEqual(connection.PendingResourcesSend, record);
            break;
        }
    }

    QEN::StrongPtr<Root::RFMemoryFiles> memory = resource->FindFormatAs<Root::RFMemoryFiles>();
    QEN::StrongPtr<Root::RFTemporaryFiles> temporary = resource->FindFormatAs<Root::RFTemporaryFiles>();
    bool send = true;
    if (!memory && !temporary) {
        if (Verbose())
            QEN::LogDebug("Resource requested without having file/memory representation: " + resource->GetURI());
        send = false;
    } else if (!memory) {
        // Temporary files are looked at only when there are no memory files. One closed stream is
        // enough to refuse the whole resource, as its chunks could not be read later.
        for (const Root::ResourceFilename& file : temporary->Files) {
            if (!file.Stream.IsOpen()) {
                if (Verbose())
                    QEN::LogDebug(
                        "Resource requested has invalid temporary file representation: " + resource->GetURI());
                send = false;
            }
        }
    }
    if (send && memory) {
        // A script can give a file any hash: such a resource is not served.
        for (const ResourceNetworkFile& file : format->Files) {
            if (!Root::Text::Func_ValidateFilename(file.Hash)) {
                QEN::FailCheck("Root::Text::Func_ValidateFilename(file.Get_Hash())");
                send = false;
                break;
            }
        }
    }
    if (send) {
        // The record refers to its formats weakly, so a queued transfer does not keep them alive
        // and SendResourceChunk locks them again for each chunk. Temporary files are entered only
        // without memory files: a transfer keeps the source it began with and does not change over
        // halfway.
        PendingResource record;
        record.RFNetworkFiles = format;
        record.RFMemoryFiles = memory;
        if (!memory)
            record.RFTemporaryFiles = temporary;
        // A new number for each transfer lets the receiver tell a restart from a continuation. If
        // version 4 was cut off at offset 2000, version 5 begins at file 0, offset 0, and the
        // receiver starts over with it.
        record.CurrentVersion = ++LastResourceVersion;
        connection.PendingResourcesSend.push_back(record);
    }
    // Done whether or not a record was queued: a refusal through the send flag passes here too.
    for (const QEN::StrongPtr<Root::Resource>& sub : subResources)
        sub->Func_UnmuteFormats();
}

// Sends at most one chunk per call, from the record at the front of the queue. The loop goes round
// again only when that record had to be dropped, so one dead entry does not cost the others their
// turn.
void ConnectionRPC::SendResourceChunk()
{
    // The difference is what the socket has not taken yet. With 5000 bytes in the buffer and an
    // offset of 4000, 1000 still wait and nothing is added; at an offset of 5000 the next chunk
    // may go. A large resource therefore does not pile up in the send buffer.
    while (!PendingResourcesSend.empty() && ConnectionTCP
        && ConnectionTCP->BufferSend.Get_Size() - int64_t(ConnectionTCP->BufferSendOffset) <= 0) {
        // A reference into the queue: once the front is erased it must not be used, which is why
        // each erase below is followed by a continue or by the end of the call.
        PendingResource& record = PendingResourcesSend.front();
        QEN::StrongPtr<RFNetworkFiles> format = record.RFNetworkFiles.lock();
        if (!format || format->Is(Root::Enum_ResourceFormatStatus::E_Expired)) {
            QEN::LogWarning("Resource requested has became irrelevant.");
            PendingResourcesSend.erase(PendingResourcesSend.begin());
            continue;
        }
        const String uri = URIOf(format);
        QEN::StrongPtr<Root::RFMemoryFiles> memory = record.RFMemoryFiles.lock();
        QEN::StrongPtr<Root::RFTemporaryFiles> temporary = record.RFTemporaryFiles.lock();
        const size_t index = size_t(record.CurrentFile);
        // The source file of the chunk: its total size, and where its bytes come from.
        int64_t total = 0;
        String path;
        Root::ResourceMemoryFile* memoryFile = nullptr;
        Root::ResourceFilename* temporaryFile = nullptr;
        // A record that started with memory files and has lost them does not fall through to
        // temporary files, because none were entered for it. It ends as an invalid entry and is
        // dropped.
        if (memory && index < memory->Files.size()) {
            memoryFile = &memory->Files[index];
            total = int64_t(memoryFile->Stream.Get_Data().size());
            path = memoryFile->Path;
        } else if (!memory && temporary && index < temporary->Files.size()) {
            temporaryFile = &temporary->Files[index];
            if (!temporaryFile->Stream.IsOpen()) {
                // Nothing can be read from it: the record goes, so the queue moves on.
                QEN::LogError("Missing file handle.");
                PendingResourcesSend.erase(PendingResourcesSend.begin());
                continue;
            }
            total = temporaryFile->Stream.Get_Size();
            path = temporaryFile->Path;
        } else {
            QEN::LogError("Invalid pending entry.");
            PendingResourcesSend.erase(PendingResourcesSend.begin());
            continue;
        }
        int64_t length = 0;
        if (total == 0) {
            // Sent all the same: the receiver completes the file with the empty chunk.
            QEN::LogWarning("Resource has no data to send: " + uri);
        } else {
            // The last chunk of a file is the shorter one: if kChunkSize were 1000, a file of 2500
            // bytes would go out as 1000, 1000 and 500.
            length = std::min<int64_t>(kChunkSize, total - record.CurrentOffset);
            // The offset returns to zero as soon as a file is done, so this is met only when the
            // file has become shorter since its previous chunk.
            if (length < 1) {
                QEN::LogError("Sent too much data for resource: " + uri + " [" + std::to_string(record.CurrentOffset)
                    + ", expected: " + std::to_string(total) + "]");
                PendingResourcesSend.erase(PendingResourcesSend.begin());
                continue;
            }
        }
        Root::StreamMemory arguments;
        arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));
        // The values follow the parameters of Func_NetResourceChunk: id, version, file, offset,
        // then the byte array as its count and its bytes. The count is written for an empty chunk
        // as well, which then ends there.
        arguments.Func_WriteInt(format->ManagedID);
        arguments.Func_WriteInt(record.CurrentVersion);
        arguments.Func_WriteInt(record.CurrentFile);
        arguments.Func_WriteLong(record.CurrentOffset);
        arguments.Func_WriteInt(int32_t(length));
        const uint8_t* bytes = nullptr;
        if (length > 0 && memoryFile) {
            bytes = reinterpret_cast<const uint8_t*>(memoryFile->Stream.Get_Data().data()) + record.CurrentOffset;
        } else if (length > 0) {
            // The position is set for each chunk, so the read does not depend on where the stream
            // was left between two calls.
            temporaryFile->Stream.Set_Seek(record.CurrentOffset);
            bytes = temporaryFile->Stream.ReadRawData(length);
        }
        if (VerboseConversions())
            QEN::LogDebug("Sending chunk " + std::to_string(record.CurrentOffset) + "-"
                + std::to_string(record.CurrentOffset + length) + " of " + std::to_string(total) + " from " + path + ":"
                + std::to_string(reinterpret_cast<uintptr_t>(bytes)));
        if (length > 0) {
            // Nothing has gone out for this chunk yet, as the arguments are still local. Dropping
            // the record here leaves no half-written call in the send buffer.
            if (!bytes) {
                QEN::LogError("Missing file handle.");
                PendingResourcesSend.erase(PendingResourcesSend.begin());
                continue;
            }
            arguments.WriteRawData(bytes, length);
        }
        Func_SendRPC(QEN::gAPI ? QEN::gAPI->Find(kChunkFunction) : nullptr, arguments, Root::StreamMemory());
        record.CurrentOffset += length;
        // An empty file passes this test at once, with 0 >= 0, and so takes one empty chunk. With
        // files of 0 and 700 bytes and a kChunkSize of at least 700, the first call sends the
        // empty chunk, the second the 700 bytes, and CurrentFile reaches 2, which ends the
        // transfer.
        if (record.CurrentOffset >= total) {
            ++record.CurrentFile;
            record.CurrentOffset = 0;
            if (size_t(record.CurrentFile) >= format->Files.size())
                PendingResourcesSend.erase(PendingResourcesSend.begin());
        }
        // One chunk is out. The next waits for another call that finds the send buffer empty,
        // which leaves room for other calls in between.
        return;
    }
}

// ---- The receiving side ----------------------------------------------------------------------------

void ConnectionRPC::Func_NetResourceSize(int32_t managedID, const QEN::Array<int64_t>& sizes)
{
    ConnectionRPC& connection = *QEN::CheckPointer(ReceivedMessageConnection);
    PendingResource* record = FindByManagedID(connection.PendingResourcesReceive, managedID);
    if (!record)
        return;
    // Not null here, since FindByManagedID returns only records whose format could be locked.
    QEN::StrongPtr<RFNetworkFiles> format = record->RFNetworkFiles.lock();
    QEN::StrongPtr<Root::RFMemoryFiles> memory = record->RFMemoryFiles.lock();
    QEN::StrongPtr<Root::RFTemporaryFiles> temporary = record->RFTemporaryFiles.lock();
    // Every list must match the network files too: a short one would leave files without a size.
    const size_t count = sizes.size();
    if (memory) {
        if (count != memory->Files.size() || count != format->Files.size()) {
            QEN::LogError("Received incorrect number of memory file sizes.");
            return;
        }
        // The new sizes replace this record's own in the totals the limit holds.
        int64_t total = 0;
        // Only sizes that may really be allocated count towards the total. A size of -500 beside
        // one of 800 gives 800, not 300, so a bad entry cannot make room for others.
        for (int64_t size : sizes)
            if (size > 0 && size <= RFNetworkFiles::kMaxMemoryFile)
                total += size;
        const int64_t limit = TransferLimit();
        const int64_t others = PendingMemoryBytes(record);
        // The check comes before anything is changed, so a refused announcement leaves the sizes
        // and progress of the record as they were. With a limit of 100 and 60 held by others, a
        // total of 50 is refused and logged as 110; a total of 120 is too large by itself and
        // logged as 120.
        if (total > limit || others + total > limit) {
            QEN::LogError("Received sizes would pass the memory limit ("
                + Root::Text::Func_FormatUnits(
                    total > limit ? total : others + total, Root::Text::Enum_Units::E_Memory_Auto1000)
                + "): " + URIOf(format));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            if (sizes[i] < 0 || sizes[i] > RFNetworkFiles::kMaxMemoryFile) {
                QEN::LogError("Size too large to store into memory ("
                    + Root::Text::Func_FormatUnits(sizes[i], Root::Text::Enum_Units::E_Memory_Auto1000)
                    + "): " + URIOf(format));
                // Leaves this file and the ones after it with the stream size they had, while the
                // loop further down still enters the announced sizes. The test against the
                // stream's own data in Func_NetResourceChunk covers that difference.
                break;
            }
            // The stream gets its full size now because chunks are written into it at their
            // offsets and refused beyond its end.
            memory->Files[i].Stream.Set_Size(sizes[i]);
        }
    } else if (temporary) {
        if (count != temporary->Files.size() || count != format->Files.size()) {
            QEN::LogError("Received incorrect number of temporary file sizes.");
            return;
        }
    } else if (count != format->Files.size()) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // This is the size Func_NetResourceChunk measures a file against, both to refuse surplus
        // bytes and to know when the file is complete.
        format->Files[i].Size = sizes[i];
        format->Files[i].Rebuilt = true;
    }
    // The sizes are those of a rebuilt resource, whose next version starts at its beginning.
    if (record->CurrentFile != 0 || record->CurrentOffset != 0) {
        record->CurrentFile = 0;
        record->CurrentOffset = 0;
        // Temporary files are written wherever their stream stands, so they have to be rewound
        // with the counters. Memory files need no rewind, since each write seeks to its offset
        // first.
        if (temporary && !memory)
            for (Root::ResourceFilename& file : temporary->Files)
                file.Stream.Set_Seek(0);
    }
}

// Takes a chunk only at the position the record expects next, or at the very start of a transfer.
// Bytes are stored first and the counters moved after, so a chunk that is refused or cannot be
// written leaves the counters pointing at the place still to be filled.
void ConnectionRPC::Func_NetResourceChunk(
    int32_t managedID, int32_t version, int32_t file, int64_t offset, const QEN::Array<uint8_t>& data)
{
    ConnectionRPC& connection = *QEN::CheckPointer(ReceivedMessageConnection);
    PendingResource* record = FindByManagedID(connection.PendingResourcesReceive, managedID);
    if (!record) {
        QEN::LogWarning("Received data for unknown resource MID#" + std::to_string(managedID));
        return;
    }
    QEN::StrongPtr<RFNetworkFiles> format = record->RFNetworkFiles.lock();
    QEN::StrongPtr<Root::RFMemoryFiles> memory = record->RFMemoryFiles.lock();
    // Left null when there are memory files, so at most one of the two is set from here on,
    // matching the choice made on the sending side.
    QEN::StrongPtr<Root::RFTemporaryFiles> temporary = memory ? nullptr : record->RFTemporaryFiles.lock();
    const String uri = URIOf(format);
    if (version == record->CurrentVersion && file == record->CurrentFile && offset == record->CurrentOffset) {
        // In sequence.
    } else if (file == 0 && offset == 0) {
        if (temporary)
            for (Root::ResourceFilename& local : temporary->Files)
                local.Stream.Set_Seek(0);
        // A chunk for file 0, offset 0 starts the transfer over under the version it carries,
        // wherever the record stood. With version 3 expected at 0:2000, version 4 at 0:0 is taken
        // as a restart, while version 4 at 0:1000 is an error.
        record->CurrentVersion = version;
        record->CurrentFile = 0;
        record->CurrentOffset = 0;
    } else if (version == record->CurrentVersion || record->CurrentFile != 0 || record->CurrentOffset != 0) {
        QEN::LogError("Received data with incorrect offset for resource: " + uri + " [" + std::to_string(file) + ":"
            + std::to_string(offset) + ", expected: " + std::to_string(record->CurrentFile) + ":"
            + std::to_string(record->CurrentOffset) + "]");
        return;
    } else {
        // Reached only while the record stands at its start and the chunk carries another version
        // and a later position. It belongs to a transfer the record is not following, so it is
        // dropped without an error.
        QEN::LogVerbose("Ditching outdated data for resource: " + uri + " [" + std::to_string(file) + ":"
            + std::to_string(offset) + "]");
        return;
    }
    const size_t index = size_t(record->CurrentFile);
    const int64_t length = int64_t(data.size());
    // An index past the end gets size 0 here and is refused by the test below, before the files
    // are accessed.
    const int64_t size = index < format->Files.size() ? format->Files[index].Size : 0;
    // A memory file that was left unsized takes no bytes beyond its own.
    const bool outside = memory
        && (index >= memory->Files.size()
            || record->CurrentOffset + length > int64_t(memory->Files[index].Stream.Get_Data().size()));
    // With a size of 2500 and 2000 bytes already in, 500 are left, so a chunk of 600 is refused
    // whole and not cut. An empty chunk for an empty file passes, because 0 is not less than 0;
    // for a negative size even an empty chunk is refused.
    if (index >= format->Files.size() || size - record->CurrentOffset < length || outside) {
        QEN::LogError("Received too much data for resource: " + uri + " ["
            + std::to_string(record->CurrentOffset + length) + ", expected: " + std::to_string(size) + "]");
        return;
    }
    if (memory && length > 0) {
        Root::StreamMemory& stream = memory->Files[index].Stream;
        stream.Set_Seek(record->CurrentOffset);
        stream.WriteRawData(data.data(), length);
    } else if (temporary && index < temporary->Files.size() && length > 0) {
        Root::StreamFile& stream = temporary->Files[index].Stream;
        // The success of the write is read from how far the position moved: from 2000 to 2300 for
        // a chunk of 500 means that 200 bytes are missing.
        const int64_t before = stream.Get_Seek();
        stream.WriteRawData(data.data(), length);
        if (!stream.IsOpen() || stream.Get_Seek() - before < length) {
            QEN::LogError("Could not write to temporary file.");
            // Takes back a partial write, so that the position in the file agrees again with
            // CurrentOffset, which has not moved.
            if (stream.IsOpen())
                stream.Set_Seek(before);
            return;
        }
    }
    record->CurrentOffset += length;
    if (record->CurrentOffset < size)
        return;
    // A chunk does not span two files: the next one is expected at offset 0 of the following file.
    // Every file needs a chunk of its own to get past this point, including an empty one.
    ++record->CurrentFile;
    record->CurrentOffset = 0;
    if (size_t(record->CurrentFile) < format->Files.size())
        return;

    // Complete: cached (Client mode), the files closed, the waiting conversion finished, the record gone.
    const bool client = Root::SystemInfo::LaunchMode == Root::Enum_SystemLaunchMode::E_Client;
    if (memory) {
        // Outside Client mode the loop does not run at all. A cache record that cannot be written
        // is only logged, as the received data is complete without it.
        for (size_t i = 0; client && i < memory->Files.size() && i < format->Files.size(); ++i) {
            const String& hash = format->Files[i].Hash;
            if (!hash.empty() && !WriteCacheRecord(memory->Files[i].Stream, hash))
                QEN::LogDebug("Could not write cache for resource: " + uri);
        }
    } else if (temporary) {
        for (size_t i = 0; i < temporary->Files.size(); ++i) {
            Root::ResourceFilename& local = temporary->Files[i];
            if (client && i < format->Files.size() && !format->Files[i].Hash.empty()) {
                // Receiving left the stream at its end, so it is rewound for the cache to get the
                // file from its first byte.
                local.Stream.Set_Seek(0);
                if (!WriteCacheRecord(local.Stream, format->Files[i].Hash))
                    QEN::LogDebug("Could not write cache for resource: " + uri);
            }
            // Closed in every launch mode, but after the cache record, which is written from this
            // open stream.
            local.Func_Close();
        }
    }
    Root::ResourceFormat* target = memory ? static_cast<Root::ResourceFormat*>(memory.Ptr())
                                          : static_cast<Root::ResourceFormat*>(temporary.Ptr());
    if (!target)
        QEN::ReportNullPointer(&Root::ResourceFormat::sType);
    // The record pointer must not be used past this call. The format itself stays alive through
    // the strong pointer held above, and the log line below needs only the id and the URI taken
    // earlier.
    target->Func_Finish();
    if (Verbose())
        QEN::LogDebug("Received resource (MID#" + std::to_string(managedID) + "): " + uri);
    // Finishing may have run code that changed the list: the record is found again.
    if (PendingResource* done = FindByManagedID(connection.PendingResourcesReceive, managedID))
        RemoveFirstEqual(connection.PendingResourcesReceive, *done);
}

} // namespace Networking
