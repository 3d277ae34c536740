// Record files of the editor cache: append scan, look-up and the compressed record data.
#include "API/Root/project/CacheRecord.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/variant/Stream.h"
#include "API/Root/variant/StreamFile.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Digest.h"
#include "Base/Files.h"
#include "Base/HexText.h"
#include "Base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Root {

namespace {

constexpr int64_t g_headerSize = 24;
constexpr size_t g_keyLength = 32;

// Keys name files and fill the two 64-bit header halves, so only 32 hexadecimal digits are taken.
bool IsValidKey(const String& key)
{
    return key.size() == g_keyLength
        && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

uint64_t HashHigh(const String& key)
{
    return QEN::ParseHex(key.substr(0, 16));
}
uint64_t HashLow(const String& key)
{
    return QEN::ParseHex(key.substr(16, 16));
}

String ContentHash(Stream& data)
{
    int64_t size = data.Get_Size();
    const uint8_t* bytes = size > 0 ? data.GetRawData(0, size) : nullptr;
    return QEN::Md5Hex(bytes, bytes ? static_cast<size_t>(size) : 0);
}

// Sets the header-less mode of the zlib calls for exactly one call.
class StrippedZlibHeader {
public:
    StrippedZlibHeader() { Stream::sStripZlibHeader = true; }
    ~StrippedZlibHeader() { Stream::sStripZlibHeader = false; }
};

// The end of the last complete record: where a new one goes, over an unfinished one if there is one.
int64_t AppendPosition(StreamFile& file)
{
    int64_t size = file.Get_Size();
    int64_t position = 0;
    while (position + g_headerSize < size) {
        file.Set_Seek(position + 16);
        int64_t length = file.Func_ReadLong();
        if (length < 0 || length > size - position - g_headerSize)
            break;
        position += g_headerSize + length;
    }
    file.Set_Seek(position);
    return position;
}

} // namespace

String CacheFilePath(const String& key)
{
    uint64_t folded = 0;
    for (size_t offset = 0; offset < key.size(); offset += 3) {
        String group = key.substr(offset, 3);
        if (std::isxdigit(static_cast<unsigned char>(group[0])))
            folded ^= QEN::ParseHex(group);
    }
    return "Editor/Temp/Cache/" + QEN::ToHexString(folded, 0) + ".dat";
}

String WriteCacheRecord(Stream& data, const String& key)
{
    String hash = ContentHash(data);
    String used = key.empty() ? hash : key;
    String lowered = used;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    // A key handed in by a peer must name this content, or the cache would serve other bytes under it.
    if (!IsValidKey(used) || lowered != hash) {
        QEN::LogError("Could not establish cache for: " + used);
        return {};
    }
    // The player's own folder beside its package, not a path a script names: no sandbox applies.
    QEN::CreateFolders(Filesystem::Get_RootPath() + "/Editor/Temp/Cache");
    String relative = CacheFilePath(used);
    String path = Filesystem::Get_RootPath() + "/" + relative;
    FILE* handle = std::fopen(path.c_str(), QEN::PathExists(path) ? "r+b" : "w+b");
    if (!handle) {
        QEN::LogDebug("Could not create cache file '" + relative + "' for: " + key);
        return {};
    }
    StreamFile file(handle);
    int64_t position = AppendPosition(file);
    QEN::LogDebug((position != 0 ? "Continuing cache file '" : "Creating cache file '") + relative + "' for: " + used);
    file.Func_WriteLong(static_cast<int64_t>(HashHigh(used)));
    file.Func_WriteLong(static_cast<int64_t>(HashLow(used)));
    file.Func_WriteLong(-1);
    int64_t start = file.Get_Seek();
    bool compressed = true;
    if (data.Get_Seek() >= data.Get_Size()) {
        // The stream's compressor takes no empty range; this is level-1 deflate of no bytes with its trailer.
        static const uint8_t s_emptyDeflate[] = { 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 };
        file.WriteRawData(s_emptyDeflate, sizeof s_emptyDeflate);
    } else {
        StrippedZlibHeader stripped;
        compressed = data.Func_Compress(file, -1, 1);
    }
    if (!compressed) {
        QEN::LogWarning("Could not write cache file '" + relative + "' for: " + key);
        return {};
    }
    int64_t end = file.Get_Seek();
    file.Set_Seek(start - 8);
    file.Func_WriteLong(end - start);
    return used;
}

bool ReadCacheRecord(Stream& output, const String& key, bool decompress)
{
    if (!IsValidKey(key)) {
        QEN::LogError("Could not search cache for: " + key);
        return false;
    }
    if (SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Client)
        return false;
    String relative = CacheFilePath(key);
    String path = Filesystem::Get_RootPath() + "/" + relative;
    String suffix = "' for: " + key;
    if (!QEN::PathExists(path)) {
        QEN::LogDebug("No cache file '" + relative + suffix);
        return false;
    }
    FILE* handle = std::fopen(path.c_str(), "r+b");
    if (!handle) {
        QEN::LogWarning("Could not access cache file '" + relative + suffix);
        return false;
    }
    StreamFile file(handle);
    int64_t size = file.Get_Size();
    uint64_t high = HashHigh(key), low = HashLow(key);
    int64_t position = 0;
    while (position + g_headerSize < size) {
        file.Set_Seek(position);
        uint64_t recordHigh = static_cast<uint64_t>(file.Func_ReadLong());
        uint64_t recordLow = static_cast<uint64_t>(file.Func_ReadLong());
        int64_t length = file.Func_ReadLong();
        if (recordHigh == high && recordLow == low) {
            if (length < 0)
                break;
            if (!decompress)
                return true;
            StrippedZlibHeader stripped;
            if (!file.Func_Decompress(output, length)) {
                QEN::LogWarning("Could not read cache file '" + relative + suffix);
                return false;
            }
            return true;
        }
        if (length < 0 || length > size - position - g_headerSize) {
            QEN::LogWarning("Corrupt cache table in file '" + relative + suffix);
            return false;
        }
        position += g_headerSize + length;
    }
    QEN::LogDebug("Not found in cache file '" + relative + suffix);
    return false;
}

bool IsCached(const String& key)
{
    StreamMemory scratch;
    return ReadCacheRecord(scratch, key, false);
}

bool ReadCached(Stream& output, const String& key)
{
    return ReadCacheRecord(output, key, true);
}

} // namespace Root
