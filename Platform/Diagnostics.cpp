// Diagnostics over POSIX: /proc/self/status, backtrace, the loader's lock-free object lookup, the objects' own symbol
// tables and signal handlers on an alternate stack. What the crash handler reaches uses no heap and no lock.
#include "Platform/Diagnostics.h"

#include "Platform/Sanitizers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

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
// The thread handling a fault (0: none) and the faulting instruction.
std::atomic<long> g_crashThread { 0 };
uintptr_t g_faultAddress = 0;

// Reads one "Name:   value" field of /proc/self/status into the buffer; false when it is missing.
bool ReadStatusField(const char* name, char* value, size_t capacity)
{
    char text[8192];
    const int descriptor = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    size_t size = 0;
    for (ssize_t count;
         size < sizeof(text) - 1 && (count = read(descriptor, text + size, sizeof(text) - 1 - size)) > 0;)
        size += size_t(count);
    close(descriptor);
    text[size] = 0;
    const size_t nameLength = std::strlen(name);
    for (const char* line = text; *line;) {
        const char* next = std::strchr(line, '\n');
        const size_t length = next ? size_t(next - line) : std::strlen(line);
        if (length > nameLength && std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            const size_t valueLength = std::min(length - nameLength - 1, capacity - 1);
            std::memcpy(value, line + nameLength + 1, valueLength);
            value[valueLength] = 0;
            return true;
        }
        if (!next)
            break;
        line = next + 1;
    }
    return false;
}

uint64_t KilobytesOf(const char* field)
{
    uint64_t value = 0;
    while (*field == ' ' || *field == '\t')
        ++field;
    for (; *field >= '0' && *field <= '9'; ++field)
        value = value * 10 + uint64_t(*field - '0');
    return value * 1024;
}

long CurrentThread()
{
    return long(syscall(SYS_gettid));
}

QEN_CRASH_PATH void OnCrashSignal(int signalNumber, siginfo_t* info, void* context)
{
    long expected = 0;
    if (!g_crashThread.compare_exchange_strong(expected, CurrentThread())) {
        // A fault inside the handler itself: what it wrote stays, the process ends.
        if (expected == CurrentThread())
            _exit(1);
        // Another thread reports its own fault and ends the process.
        for (;;)
            pause();
    }
#if defined(__x86_64__)
    g_faultAddress = context ? uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    g_faultAddress = context ? uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.pc) : 0;
#else
    (void)context;
#endif
    const uint32_t code = ExceptionCodeOfSignal(signalNumber, info ? info->si_code : 0);
    if (g_handler)
        g_handler(code);
    // The handler ends the process; should it return, die of the signal as if nobody had caught it.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The full symbol table of an object's file (its dynamic table when the file has none): the player exports only
// what its libraries use, so the loader's table does not name most of its functions.
struct FileSymbols {
    const void* image = nullptr;
    size_t imageSize = 0;
    const ElfW(Sym) * symbols = nullptr;
    size_t count = 0;
    const char* names = nullptr;
    size_t namesSize = 0;
};

bool InFile(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

// Reads exactly `length` bytes at `offset`.
bool ReadAt(int descriptor, void* buffer, size_t length, uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t got = pread(descriptor, bytes, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        length -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

// Maps the file with system calls only, so that the crash handler can map a library it has not seen yet. The
// headers are read rather than mapped: a mapped page read counts in the resident set with its neighbours, and the
// tables' pages are read only by a walk.
FileSymbols MapSymbols(const char* path)
{
    FileSymbols file;
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return file;
    struct stat status { };
    ElfW(Ehdr) header {};
    const size_t size = fstat(descriptor, &status) == 0 && status.st_size > 0 ? size_t(status.st_size) : 0;
    const bool valid = size >= sizeof(ElfW(Ehdr)) && ReadAt(descriptor, &header, sizeof(header), 0)
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
        && header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
        && header.e_shentsize == sizeof(ElfW(Shdr))
        && InFile(header.e_shoff, uint64_t(header.e_shnum) * sizeof(ElfW(Shdr)), size);
    ElfW(Shdr) table {};
    ElfW(Shdr) strings {};
    bool found = false;
    for (const uint32_t type : { uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM) }) {
        for (size_t i = 0; valid && !found && i < header.e_shnum; ++i) {
            if (!ReadAt(descriptor, &table, sizeof(table), header.e_shoff + i * sizeof(ElfW(Shdr))))
                break;
            if (table.sh_type != type || table.sh_entsize != sizeof(ElfW(Sym)) || table.sh_link >= header.e_shnum)
                continue;
            if (!ReadAt(descriptor, &strings, sizeof(strings), header.e_shoff + table.sh_link * sizeof(ElfW(Shdr))))
                break;
            found = InFile(table.sh_offset, table.sh_size, size) && InFile(strings.sh_offset, strings.sh_size, size)
                && table.sh_offset % alignof(ElfW(Sym)) == 0;
        }
        if (found)
            break;
    }
    void* image = found ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : MAP_FAILED;
    close(descriptor);
    if (image == MAP_FAILED)
        return file;
    const auto* bytes = static_cast<const char*>(image);
    file.image = image;
    file.imageSize = size;
    file.symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + table.sh_offset);
    file.count = table.sh_size / sizeof(ElfW(Sym));
    file.names = bytes + strings.sh_offset;
    file.namesSize = strings.sh_size;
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

// Mapped tables stay for later walks. A slot is claimed (1) and then published (2) with atomics alone, so the
// crash handler can read and add slots whatever another thread was doing; a file mapped twice at once only costs a
// slot.
struct SymbolSlot {
    std::atomic<int> state { 0 };
    char path[512] {};
    FileSymbols symbols;
};
constexpr size_t kSymbolSlots = 64;
SymbolSlot g_symbolSlots[kSymbolSlots];

// The file's tables from its slot, mapped into a free slot the first time; null when every slot is taken.
const FileSymbols* SlotSymbols(const char* path)
{
    const size_t pathLength = std::strlen(path);
    for (SymbolSlot& slot : g_symbolSlots) {
        if (slot.state.load(std::memory_order_acquire) == 2 && std::strcmp(slot.path, path) == 0)
            return &slot.symbols;
    }
    if (pathLength >= sizeof(SymbolSlot::path))
        return nullptr;
    for (SymbolSlot& slot : g_symbolSlots) {
        int free = 0;
        if (!slot.state.compare_exchange_strong(free, 1, std::memory_order_acq_rel))
            continue;
        std::memcpy(slot.path, path, pathLength + 1);
        slot.symbols = MapSymbols(path);
        slot.state.store(2, std::memory_order_release);
        return &slot.symbols;
    }
    return nullptr;
}

// Copies the name of the function at the address in the file into `name`; false when the file does not name it.
bool NameFromFile(const char* path, uintptr_t address, char* name, size_t capacity)
{
    const FileSymbols* file = SlotSymbols(path);
    FileSymbols once;
    if (!file) {
        // Every slot taken: mapped for this one name.
        once = MapSymbols(path);
        file = &once;
    }
    const char* found = NameInFile(*file, address);
    if (found) {
        const size_t length = std::min(std::strlen(found), capacity - 1);
        std::memcpy(name, found, length);
        name[length] = 0;
    }
    if (once.image)
        munmap(const_cast<void*>(once.image), once.imageSize);
    return found != nullptr;
}

// Where the code at an address comes from: its object's file name and its function's name as linked, each empty
// when unknown. The loader's lookup here takes no lock.
struct CodeOrigin {
    char module[512] = "";
    char function[FixedText::kCapacity] = "";
};

void FindOrigin(uintptr_t address, CodeOrigin& origin)
{
    dl_find_object found {};
    if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0 || !found.dlfo_link_map)
        return;
    const link_map* object = found.dlfo_link_map;
    char path[PATH_MAX];
    if (object->l_name && *object->l_name) {
        const size_t length = std::min(std::strlen(object->l_name), sizeof(path) - 1);
        std::memcpy(path, object->l_name, length);
        path[length] = 0;
    } else {
        // The program's own entry has no name.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return;
        path[length] = 0;
    }
    const char* slash = std::strrchr(path, '/');
    const char* module = slash ? slash + 1 : path;
    const size_t moduleLength = std::min(std::strlen(module), sizeof(origin.module) - 1);
    std::memcpy(origin.module, module, moduleLength);
    origin.module[moduleLength] = 0;
    NameFromFile(path, address - object->l_addr, origin.function, sizeof(origin.function));
}

// "address (module): function\n", with the walker's texts for what is missing. A frame's address is where its call
// returns to, which for a call that never returns can be the first byte after its function: the byte before it is in
// the calling instruction. The faulting instruction itself is looked up as it is.
void AddFrameLine(
    FixedText& line, void* frame, bool returnAddress, const char* (*rename)(const char*, void*), void* renameContext)
{
    CodeOrigin origin;
    FindOrigin(reinterpret_cast<uintptr_t>(frame) - (returnAddress ? 1 : 0), origin);
    line.AddAddress(reinterpret_cast<uintptr_t>(frame)).Add(" (");
    line.Add(*origin.module ? origin.module : "(module-name not available)").Add("): ");
    if (!*origin.function)
        line.Add("(function-name not available)");
    else
        line.Add(rename ? rename(origin.function, renameContext) : origin.function);
    line.Add("\n");
}

} // namespace

void WriteStandardError(const std::string& text)
{
    WriteRaw(STDERR_FILENO, text.data(), text.size());
}

bool IsDebuggerAttached()
{
    char value[64];
    if (!ReadStatusField("TracerPid", value, sizeof(value)))
        return false;
    return std::strtol(value, nullptr, 10) != 0;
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

void EndProcessNow(int code)
{
    _exit(code);
}

MemoryCounters ReadMemoryCounters()
{
    MemoryCounters counters;
    char resident[64];
    char peak[64];
    if (ReadStatusField("VmRSS", resident, sizeof(resident)) && ReadStatusField("VmHWM", peak, sizeof(peak))) {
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
    const auto demangle = [](const char* symbol, void* buffer) -> const char* {
        int status = 0;
        char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
        if (status != 0 || !demangled)
            return symbol;
        *static_cast<std::string*>(buffer) = demangled;
        std::free(demangled);
        return static_cast<std::string*>(buffer)->c_str();
    };
    for (int i = skipFrames + 1; i < count; ++i) {
        FixedText line;
        std::string demangled;
        AddFrameLine(line, frames[i], true, demangle, &demangled);
        text.append(line.Data(), line.Size());
    }
    return text;
}

void WriteCrashStackTrace(int descriptor)
{
    static void* frames[128];
    const int count = backtrace(frames, 128);
    // The walk starts in the handler: the fault's own frame follows the signal's.
    int first = 1;
    for (int i = 0; i < count && g_faultAddress; ++i) {
        if (reinterpret_cast<uintptr_t>(frames[i]) == g_faultAddress) {
            first = i;
            break;
        }
    }
    for (int i = first; i < count; ++i) {
        FixedText line;
        AddFrameLine(line, frames[i], i != first || !g_faultAddress, nullptr, nullptr);
        WriteRaw(descriptor, line);
    }
}

void LoadUnwinder()
{
    // A walk of no frames links the C library to the unwinder and reads no frame's unwind tables, whose pages would
    // then stay in the resident set.
    void* frame[1];
    backtrace(frame, 0);
}

void InstallCrashHandler(CrashHandler handler)
{
    g_handler = handler;
    if (g_installed)
        return;
    // Not inside a signal handler: loading the unwinder is no async-signal-safe work. The program's own symbol
    // table is mapped now, so that a crash finds it ready; its pages are read only by a walk (a search here read
    // the whole table, half a megabyte, at every start).
    LoadUnwinder();
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0) {
        path[length] = 0;
        SlotSymbols(path);
    }

    stack_t stack {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = OnCrashSignal;
    // A fault inside the handler comes back to it, which then ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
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

FixedText& FixedText::Add(const char* text, size_t length)
{
    const size_t room = kCapacity - m_size;
    const size_t taken = length < room ? length : room;
    std::memcpy(m_data + m_size, text, taken);
    m_size += taken;
    return *this;
}

FixedText& FixedText::Add(const char* text)
{
    return Add(text, std::strlen(text));
}

FixedText& FixedText::AddDecimal(uint64_t value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return Add(digits + sizeof(digits) - count, count);
}

FixedText& FixedText::AddAddress(uintptr_t value)
{
    char digits[2 + 2 * sizeof(uintptr_t)];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value != 0);
    Add("0x", 2);
    return Add(digits + sizeof(digits) - count, count);
}

bool WriteRaw(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

void FlushStreamIfFree(std::FILE* stream)
{
    if (!stream || ftrylockfile(stream) != 0)
        return;
    fflush_unlocked(stream);
    funlockfile(stream);
}

int StreamDescriptor(std::FILE* stream)
{
    return stream ? fileno(stream) : -1;
}

QEN_CRASH_PATH void ExitNow(int code)
{
    _exit(code);
}

} // namespace Platform
