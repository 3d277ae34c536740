// What every fuzz target shares: a log that turns a fatal stop into an abort the fuzzer sees, and the
// real Root type tree for targets that make engine objects.
#pragma once

#include "Base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace QENFuzz {

// Installs the log core once: entries are dropped (a long run would otherwise keep them all), and a
// Fatal entry aborts, since a fatal stop ends the process with a plain exit code the fuzzer would miss.
void InstallLog();

// Reads API/Root/Root.xml into a fresh API tree and binds the Root classes to it, once per process.
void UseRootTree();

inline String Text(const uint8_t* data, size_t size)
{
    return String(reinterpret_cast<const char*>(data), size);
}

// Classes whose objects the player reads from files: the serializer targets make one of them by index.
extern const char* const kSerializedClasses[];
extern const size_t kSerializedClassCount;

// Splits the input at the first occurrence of a separator byte: the fuzzer keeps both halves mutable.
void Split(const String& input, char separator, String& first, String& second);

} // namespace QENFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace QENFuzz {

// Readers that only take a path read the input from this process's scratch file, rewritten per input.
std::string WriteScratchFile(const uint8_t* data, size_t size);

} // namespace QENFuzz
