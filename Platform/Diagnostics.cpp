// Diagnostics over POSIX: /proc/self/status, backtrace, dladdr, the objects' own symbol tables and signal handlers on
// an alternate stack.
#include "Platform/Diagnostics.h"

#include "Platform/Sanitizers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;

constexpr int kCrashSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };
constexpr int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

// The alternate stack lets the handler run when the fault was a stack overflow. Sanitizer builds
// need far more room than the handler itself, hence the generous size.
alignas(16) char g_alternateStack[1 << 18];
CrashHandler g_handler = nullptr;
struct sigaction g_previous[kCrashSignalCount];
bool g_installed = false;

// Reads one "Name:   value" line of /proc/self/status; false when it is missing.
bool ReadStatusField(const char* name, std::string& value)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t nameLength = std::strlen(name);
    while (std::getline(status, line)) {
        if (line.compare(0, nameLength, name) == 0 && line.size() > nameLength && line[nameLength] == ':') {
            value = line.substr(nameLength + 1);
            return true;
        }
    }
    return false;
}

uint64_t KilobytesOf(const std::string& field)
{
    return std::strtoull(field.c_str(), nullptr, 10) * 1024;
}

void OnCrashSignal(int signalNumber, siginfo_t* info, void*)
{
    const uint32_t code = ExceptionCodeOfSignal(signalNumber, info ? info->si_code : 0);
    if (g_handler)
        g_handler(code);
    // The handler ends the process; should it return, die of the signal as if nobody had caught it.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

std::string FunctionName(const char* symbol)
{
    if (!symbol)
        return "(function-name not available)";
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status != 0 || !demangled)
        return symbol;
    std::string name = demangled;
    std::free(demangled);
    return name;
}

// The full symbol table of an object's file, mapped when a frame first needs it: the player exports only what its
// libraries use, so the loader's table does not name most of its functions. The mapping stays for later dumps.
struct FileSymbols {
    std::string path;
    const ElfW(Sym) * symbols = nullptr;
    size_t count = 0;
    const char* names = nullptr;
    size_t namesSize = 0;
};

constexpr size_t kMostSymbolFiles = 16;
std::mutex g_symbolFilesLock;
std::vector<FileSymbols>* g_symbolFiles = nullptr;

bool InFile(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

FileSymbols MapSymbols(const std::string& path)
{
    FileSymbols file;
    file.path = path;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return file;
    struct stat status { };
    void* image = MAP_FAILED;
    if (fstat(descriptor, &status) == 0 && status.st_size > 0)
        image = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    close(descriptor);
    if (image == MAP_FAILED)
        return file;
    const size_t size = size_t(status.st_size);
    const auto* bytes = static_cast<const char*>(image);
    const auto* header = static_cast<const ElfW(Ehdr)*>(image);
    const bool valid = size >= sizeof(ElfW(Ehdr)) && std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0
        && header->e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
        && header->e_shentsize == sizeof(ElfW(Shdr))
        && InFile(header->e_shoff, uint64_t(header->e_shnum) * sizeof(ElfW(Shdr)), size);
    const auto* sections = valid ? reinterpret_cast<const ElfW(Shdr)*>(bytes + header->e_shoff) : nullptr;
    for (size_t i = 0; sections && i < header->e_shnum; ++i) {
        const ElfW(Shdr)& table = sections[i];
        if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(ElfW(Sym)) || table.sh_link >= header->e_shnum)
            continue;
        const ElfW(Shdr)& strings = sections[table.sh_link];
        if (!InFile(table.sh_offset, table.sh_size, size) || !InFile(strings.sh_offset, strings.sh_size, size)
            || table.sh_offset % alignof(ElfW(Sym)) != 0)
            break;
        file.symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + table.sh_offset);
        file.count = table.sh_size / sizeof(ElfW(Sym));
        file.names = bytes + strings.sh_offset;
        file.namesSize = strings.sh_size;
        return file;
    }
    munmap(image, size);
    return file;
}

// The function whose code holds the address (as linked, before the object's load offset), or null.
const char* NameInFile(const FileSymbols& file, uintptr_t address)
{
    for (size_t i = 0; i < file.count; ++i) {
        const ElfW(Sym)& symbol = file.symbols[i];
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || address < symbol.st_value
            || address - symbol.st_value >= symbol.st_size || symbol.st_name >= file.namesSize)
            continue;
        const char* name = file.names + symbol.st_name;
        if (std::memchr(name, 0, file.namesSize - symbol.st_name))
            return name;
    }
    return nullptr;
}

// A name from the file of the object holding the address, for a function its dynamic table does not list.
std::string NameFromSymbolTable(void* address)
{
    Dl_info info {};
    link_map* object = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 || !object)
        return {};
    // The program's own entry has no name.
    const std::string path = object->l_name && *object->l_name ? object->l_name : "/proc/self/exe";
    std::lock_guard<std::mutex> lock(g_symbolFilesLock);
    if (!g_symbolFiles)
        g_symbolFiles = new std::vector<FileSymbols>();
    const FileSymbols* file = nullptr;
    for (const FileSymbols& known : *g_symbolFiles) {
        if (known.path == path)
            file = &known;
    }
    if (!file) {
        if (g_symbolFiles->size() >= kMostSymbolFiles)
            return {};
        g_symbolFiles->push_back(MapSymbols(path));
        file = &g_symbolFiles->back();
    }
    const char* name = NameInFile(*file, reinterpret_cast<uintptr_t>(address) - object->l_addr);
    return name ? name : std::string();
}

std::string ModuleName(const char* path)
{
    if (!path || !*path)
        return "(module-name not available)";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

void WriteStandardError(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

bool IsDebuggerAttached()
{
    std::string value;
    if (!ReadStatusField("TracerPid", value))
        return false;
    return std::strtol(value.c_str(), nullptr, 10) != 0;
}

void DebugBreak()
{
    raise(SIGTRAP);
}

bool IsBelowNormalPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 && nice > 0;
}

void QuickExit(int code)
{
    std::quick_exit(code);
}

void EndProcess(int code)
{
#ifdef QEN_ADDRESS_SANITIZER
    std::exit(code);
#else
    std::fflush(nullptr);
    _exit(code);
#endif
}

MemoryCounters ReadMemoryCounters()
{
    MemoryCounters counters;
    std::string resident;
    std::string peak;
    if (ReadStatusField("VmRSS", resident) && ReadStatusField("VmHWM", peak)) {
        counters.valid = true;
        counters.residentBytes = KilobytesOf(resident);
        counters.peakResidentBytes = KilobytesOf(peak);
    }
    return counters;
}

std::string StackTraceText(int skipFrames)
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    std::string text;
    for (int i = skipFrames + 1; i < count; ++i) {
        // A frame's address is where its call returns to, which for a call that never returns can be the first byte
        // after its function: the byte before it is in the calling instruction.
        void* call = static_cast<char*>(frames[i]) - 1;
        Dl_info info {};
        const bool found = dladdr(call, &info) != 0;
        char address[32];
        std::snprintf(address, sizeof(address), "%p", frames[i]);
        text += address;
        text += " (";
        text += ModuleName(found ? info.dli_fname : nullptr);
        text += "): ";
        const std::string fromFile = found && !info.dli_sname ? NameFromSymbolTable(call) : std::string();
        text += FunctionName(fromFile.empty() ? (found ? info.dli_sname : nullptr) : fromFile.c_str());
        text += "\n";
    }
    return text;
}

void LoadUnwinder()
{
    void* frame[1];
    backtrace(frame, 1);
}

void InstallCrashHandler(CrashHandler handler)
{
    g_handler = handler;
    if (g_installed)
        return;
    // Not inside a signal handler: loading the unwinder is no async-signal-safe work.
    LoadUnwinder();

    stack_t stack {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void RemoveCrashHandler()
{
    if (!g_installed)
        return;
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    g_handler = nullptr;
}

uint32_t ExceptionCodeOfSignal(int signalNumber, int signalCode)
{
    switch (signalNumber) {
    case SIGSEGV:
        return kAccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kIntegerDivideByZero;
        case FPE_INTOVF:
            return kIntegerOverflow;
        case FPE_FLTDIV:
            return kFloatDivideByZero;
        case FPE_FLTOVF:
            return kFloatOverflow;
        case FPE_FLTUND:
            return kFloatUnderflow;
        case FPE_FLTRES:
            return kFloatInexactResult;
        case FPE_FLTSUB:
            return kArrayBoundsExceeded;
        default:
            return kFloatInvalidOperation;
        }
    default:
        return kAccessViolation;
    }
}

} // namespace Platform
