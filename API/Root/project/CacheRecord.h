// The editor cache: file contents kept under their MD5 key in "Editor/Temp/Cache/<x>.dat" record files.
#pragma once

#include "Base/String.h"

namespace QEN {
class Stream;
} // namespace QEN

namespace Root {

using Stream = QEN::Stream;

// A record: hash high (8), hash low (8), data length (8, -1 while being written), then the content
// deflated at level 1 without the two zlib header bytes, Adler-32 trailer included. Little-endian.

// Stores the data (from its position to its end) under the key, which is computed from the whole data
// when empty and must match it when given. The key used, or the empty text on failure.
String WriteCacheRecord(Stream& data, const String& key);
// Finds the first complete record of the key; with decompress its content is written to output.
bool ReadCacheRecord(Stream& output, const String& key, bool decompress);
bool IsCached(const String& key);
bool ReadCached(Stream& output, const String& key);
// The cache file of a key, relative to the app root.
String CacheFilePath(const String& key);

} // namespace Root
