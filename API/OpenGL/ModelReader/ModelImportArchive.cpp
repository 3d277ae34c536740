// Zip archives the model import reads itself before Assimp gets them: every entry inflated within bounds and checked
// against its size and CRC, the COLLADA document of a zipped COLLADA file chosen as the COLLADA reader chooses it and
// checked like a plain one, and the archive written again, stored, with that document and the other files only.
#include "API/OpenGL/ModelReader/ModelImportChecks.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

// Named, not anonymous: the unity build puts this file beside others with helpers of their own.
namespace ModelImportArchiveDetail {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kEndBytes = 22;
// More entries than any model archive holds; each name within a path's length.
constexpr uint32_t kEntryLimit = 4096;
constexpr size_t kNameLimit = 4096;
// The UTF-8 flag of an entry's name, kept when the archive is written again.
constexpr uint16_t kUtf8Flag = 0x0800;

uint32_t Read16(std::string_view bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

uint32_t Read32(std::string_view bytes, size_t at)
{
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

void Put16(String& out, uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(String& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t Crc(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t at = 0;
    // zlib takes lengths of its own integer type: long entries go in pieces.
    while (at < bytes.size()) {
        const size_t piece = std::min<size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(piece));
        at += piece;
    }
    return uint32_t(crc);
}

// Inflates raw deflate data into exactly size bytes; false when it holds more or less, or is no deflate data.
bool Inflate(std::string_view compressed, size_t size, String& out)
{
    out.assign(size, '\0');
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(size);
    // One more byte of room than the entry says: a stream that fills it holds more than its size.
    char spare = 0;
    int result = inflate(&stream, Z_FINISH);
    if (result == Z_BUF_ERROR && stream.avail_out == 0) {
        stream.next_out = reinterpret_cast<Bytef*>(&spare);
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
    }
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole;
}

struct Entry {
    String name;
    uint16_t flags = 0;
    String bytes;
};

// The end record, found from the back within the longest comment a zip may have.
String FindEnd(std::string_view bytes, size_t& end)
{
    if (bytes.size() < kEndBytes)
        return "a zip archive is too short for its directory";
    const size_t lowest = bytes.size() > kEndBytes + 0xFFFF ? bytes.size() - kEndBytes - 0xFFFF : 0;
    for (size_t at = bytes.size() - kEndBytes + 1; at-- > lowest;) {
        if (Read32(bytes, at) == kEndSignature && at + kEndBytes + Read16(bytes, at + 20) == bytes.size()) {
            end = at;
            return {};
        }
    }
    return "a zip archive has no directory";
}

String ReadEntry(
    std::string_view bytes, size_t central, size_t directoryEnd, Entry& entry, size_t& next, uint64_t& total)
{
    if (central + kCentralHeaderBytes > directoryEnd || Read32(bytes, central) != kCentralSignature)
        return "a zip archive's directory is damaged";
    const uint32_t flags = Read16(bytes, central + 8);
    const uint32_t method = Read16(bytes, central + 10);
    const uint32_t crc = Read32(bytes, central + 16);
    const uint32_t compressedSize = Read32(bytes, central + 20);
    const uint32_t size = Read32(bytes, central + 24);
    const size_t nameLength = Read16(bytes, central + 28);
    const size_t extraLength = Read16(bytes, central + 30);
    const size_t commentLength = Read16(bytes, central + 32);
    const uint32_t local = Read32(bytes, central + 42);
    next = central + kCentralHeaderBytes + nameLength + extraLength + commentLength;
    if (next > directoryEnd || nameLength == 0 || nameLength > kNameLimit)
        return "a zip archive's directory is damaged";
    if (compressedSize == 0xFFFFFFFFu || size == 0xFFFFFFFFu || local == 0xFFFFFFFFu)
        return "a zip archive has an entry too large for the import";
    if (flags & 1)
        return "a zip archive has an encrypted entry";
    if (method != 0 && method != 8)
        return "a zip archive has an entry of an unknown compression method";
    total += size;
    if (int64_t(size) > kModelFileByteLimit || total > uint64_t(kModelFileByteLimit))
        return "a zip archive holds more than " + std::to_string(kModelFileByteLimit) + " bytes";
    entry.name.assign(bytes.data() + central + kCentralHeaderBytes, nameLength);
    entry.flags = uint16_t(flags & kUtf8Flag);
    // The data follows the local header, whose name and extra field may differ in length from the directory's.
    if (uint64_t(local) + kLocalHeaderBytes > central || Read32(bytes, local) != kLocalSignature)
        return "a zip archive's entry does not begin where its directory says";
    const uint64_t data = uint64_t(local) + kLocalHeaderBytes + Read16(bytes, local + 26) + Read16(bytes, local + 28);
    if (data + compressedSize > central)
        return "a zip archive's entry reaches past its place";
    const std::string_view stored = bytes.substr(size_t(data), compressedSize);
    if (method == 0) {
        if (compressedSize != size)
            return "a zip archive's stored entry has two sizes";
        entry.bytes.assign(stored);
    } else if (!Inflate(stored, size, entry.bytes)) {
        return "a zip archive's entry does not inflate to its size";
    }
    if (Crc(entry.bytes) != crc)
        return "a zip archive's entry fails its CRC";
    return {};
}

String ReadArchive(std::string_view bytes, std::vector<Entry>& entries)
{
    size_t end = 0;
    String fault = FindEnd(bytes, end);
    if (!fault.empty())
        return fault;
    const uint32_t disk = Read16(bytes, end + 4);
    const uint32_t directoryDisk = Read16(bytes, end + 6);
    const uint32_t onDisk = Read16(bytes, end + 8);
    const uint32_t count = Read16(bytes, end + 10);
    const uint32_t directorySize = Read32(bytes, end + 12);
    const uint32_t directoryOffset = Read32(bytes, end + 16);
    if (disk != 0 || directoryDisk != 0 || onDisk != count)
        return "a zip archive spans several disks";
    if (count == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu)
        return "a zip archive has an entry too large for the import";
    if (count > kEntryLimit)
        return "a zip archive has more than " + std::to_string(kEntryLimit) + " entries";
    if (uint64_t(directoryOffset) + directorySize > end)
        return "a zip archive's directory is damaged";
    size_t central = directoryOffset;
    uint64_t total = 0;
    for (uint32_t index = 0; index < count; ++index) {
        Entry& entry = entries.emplace_back();
        size_t next = 0;
        fault = ReadEntry(bytes, central, size_t(directoryOffset) + directorySize, entry, next, total);
        if (!fault.empty())
            return fault;
        central = next;
    }
    return {};
}

String WriteStored(const std::vector<const Entry*>& entries)
{
    String out;
    String directory;
    for (const Entry* entry : entries) {
        const auto offset = uint32_t(out.size());
        const uint32_t crc = Crc(entry->bytes);
        const auto size = uint32_t(entry->bytes.size());
        const auto nameLength = uint32_t(entry->name.size());
        Put32(out, kLocalSignature);
        Put16(out, 20);
        Put16(out, entry->flags);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameLength);
        Put16(out, 0);
        out += entry->name;
        out += entry->bytes;
        Put32(directory, kCentralSignature);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, entry->flags);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put32(directory, 0);
        Put32(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += entry->name;
    }
    const auto directoryOffset = uint32_t(out.size());
    out += directory;
    Put32(out, kEndSignature);
    Put32(out, 0);
    Put16(out, uint32_t(entries.size()));
    Put16(out, uint32_t(entries.size()));
    Put32(out, uint32_t(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// An entry's name as the COLLADA reader looks it up: back slashes as slashes, without the dots and slashes it begins
// with ("/manifest.xml" and "../manifest.xml" are its manifest too).
String PlainName(String name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    name.erase(0, std::min(name.find_first_not_of("./"), name.size()));
    return name;
}

bool IsDocumentName(const String& name)
{
    const size_t dot = name.rfind('.');
    if (dot == String::npos || name.size() - dot != 4)
        return false;
    String extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return extension == "dae";
}

// The manifest's document name, %-escapes decoded; false when the manifest names none.
bool ManifestDocument(const String& manifest, String& name)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(manifest.data(), manifest.size()) != tinyxml2::XML_SUCCESS || !document.RootElement())
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    // The root itself, or the first element of that name below it, depth first (bounded like the document check).
    std::vector<std::pair<const tinyxml2::XMLElement*, int>> pending { { root, 0 } };
    const tinyxml2::XMLElement* found = nullptr;
    while (!pending.empty() && !found) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (std::strcmp(element->Name(), "dae_root") == 0) {
            found = element;
            break;
        }
        if (depth >= 256)
            continue;
        std::vector<const tinyxml2::XMLElement*> children;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement())
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    if (!found || !found->GetText())
        return false;
    const String text = found->GetText();
    name.clear();
    for (size_t at = 0; at < text.size(); ++at) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'  ? c - 'a' + 10
                : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                        : -1;
        };
        if (text[at] == '%' && at + 2 < text.size() && hex(text[at + 1]) >= 0 && hex(text[at + 2]) >= 0) {
            name += char(hex(text[at + 1]) * 16 + hex(text[at + 2]));
            at += 2;
        } else {
            name += text[at];
        }
    }
    return !name.empty();
}

} // namespace ModelImportArchiveDetail

using namespace ModelImportArchiveDetail;

String CheckZippedCollada(std::string_view bytes, String& rebuilt)
{
    rebuilt.clear();
    std::vector<Entry> entries;
    String fault = ReadArchive(bytes, entries);
    if (!fault.empty())
        return fault;
    const Entry* manifest = nullptr;
    const Entry* firstDocument = nullptr;
    for (const Entry& entry : entries) {
        const String name = PlainName(entry.name);
        if (name == "manifest.xml" && !manifest)
            manifest = &entry;
        if (IsDocumentName(name) && (!firstDocument || name < PlainName(firstDocument->name)))
            firstDocument = &entry;
    }
    // Another kind of zipped model: its reader gets it as it is.
    if (!manifest && !firstDocument)
        return {};
    const Entry* document = firstDocument;
    if (manifest) {
        String named;
        if (!ManifestDocument(manifest->bytes, named))
            return "a zipped COLLADA file's manifest names no document";
        named = PlainName(named);
        document = nullptr;
        for (const Entry& entry : entries)
            if (PlainName(entry.name) == named && !document)
                document = &entry;
        if (!document)
            return "a zipped COLLADA file's manifest names a document it does not hold";
    }
    fault = CheckColladaFile(document->bytes);
    if (!fault.empty())
        return fault;
    // The reader finds the one document without a manifest, by its extension: a document the manifest named otherwise
    // gets it, in its own folder, so that the paths of its pictures still lead to them.
    if (!IsDocumentName(PlainName(document->name)))
        entries[size_t(document - entries.data())].name += ".dae";
    // The other files (its pictures) stay as they were named; no manifest stays, a second one by another spelling
    // neither, since it would name a document that was never checked.
    std::vector<const Entry*> kept { document };
    for (const Entry& entry : entries) {
        const String name = PlainName(entry.name);
        if (&entry != document && name != "manifest.xml" && !IsDocumentName(name))
            kept.push_back(&entry);
    }
    rebuilt = WriteStored(kept);
    return {};
}

} // namespace OpenGL
