// What every fuzz target shares: a log that turns a fatal stop into an abort the fuzzer sees, and the
// real Root type tree for targets that make engine objects.
#pragma once

#include "Base/String.h"

#include "Base/Array.h"
#include "Base/Ptr.h"

#include <functional>

namespace QEN {
class Abstract;
class StreamMemory;
} // namespace QEN

namespace Root {
using StreamMemory = QEN::StreamMemory;
} // namespace Root

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace QENFuzz {

// Installs the log core once: entries are dropped (a long run would otherwise keep them all), and a
// Fatal entry aborts, since a fatal stop ends the process with a plain exit code the fuzzer would miss.
void InstallLog();

// Reads API/Root/Root.xml into a fresh API tree and binds the Root classes to it, once per process.
void UseRootTree();

// A module read and bound after Root, as the start-up does: its description (relative to the source folder) and its
// registration functions.
struct ModuleBinding {
    const char* description;
    void (*registerTypes)();
    void (*registerMembers)();
};
// UseRootTree with these modules as well, in this order; once per process (the first call's modules stay).
void UseModuleTree(std::initializer_list<ModuleBinding> modules);
// A source file's text, the path relative to the source folder.
String ReadSourceFile(const char* relative);

inline String Text(const uint8_t* data, size_t size)
{
    return String(reinterpret_cast<const char*>(data), size);
}

// Classes whose objects the player reads from files: the serializer targets make one of them by index.
extern const char* const kSerializedClasses[];
extern const size_t kSerializedClassCount;

// How an object read is stored again: objects from text in both forms, objects from bytes in bytes only (the binary
// reader may hand on millions of empty elements that a damaged count asked for, bounded but slow to write as text).
enum class StoreAgain { XmlAndBinary, Binary };
void Store(QEN::Abstract& object, StoreAgain how);

// Objects read earlier stay alive, as a caller holding them would keep them.
using Kept = QEN::Array<QEN::StrongPtr<QEN::Abstract>>;
using StreamStep = std::function<void(size_t kind, Root::StreamMemory& stream, Kept& kept)>;
// The parameter-stream targets' walk: the first byte chooses pointer swizzling, then up to 64 steps while bytes are
// left, each of the kind the next byte of the stream chooses (modulo kinds).
void WalkStreamSteps(const uint8_t* data, size_t size, size_t kinds, const StreamStep& step);

// Splits the input at the first occurrence of a separator byte: the fuzzer keeps both halves mutable.
void Split(const String& input, char separator, String& first, String& second);

} // namespace QENFuzz

#ifdef QEN_FUZZ_NAME
// The replay program links every target: there each entry point is named after its target and registers
// under that name, so that one program replays any corpus.
#define QEN_FUZZ_JOIN2(a, b) a##b
#define QEN_FUZZ_JOIN(a, b) QEN_FUZZ_JOIN2(a, b)
#define QEN_FUZZ_TEXT2(a) #a
#define QEN_FUZZ_TEXT(a) QEN_FUZZ_TEXT2(a)
#define LLVMFuzzerTestOneInput QEN_FUZZ_JOIN(QENFuzzEntry_, QEN_FUZZ_NAME)
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace QENFuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Adds a target to the replay program's table; true, so that it can initialise a static.
bool RegisterEntry(const char* name, Entry entry);

} // namespace QENFuzz

#ifdef QEN_FUZZ_NAME
namespace {
[[maybe_unused]] const bool g_fuzzEntryRegistered
    = QENFuzz::RegisterEntry(QEN_FUZZ_TEXT(QEN_FUZZ_NAME), &LLVMFuzzerTestOneInput);
} // namespace
#endif

namespace QENFuzz {

// Readers that only take a path read the input from this process's scratch file, rewritten per input.
std::string WriteScratchFile(const uint8_t* data, size_t size);

} // namespace QENFuzz
