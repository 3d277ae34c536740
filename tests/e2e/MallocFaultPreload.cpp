// Preloaded into the player by the crash tests: the allocator's entry points behind one lock, as the C library's
// allocator holds its arena's lock, and a fault raised inside the allocation of a size the tests choose. With
// QEN_TEST_FAULT_HOLDS_LOCK=1 the fault comes while the lock is held, so that any later allocation, the crash
// handler's own included, waits forever. A sanitized player keeps its own allocator: there the sanitizer's
// allocation hooks do the same.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Allocations of this many bytes and up to 4 KiB more fault.
constexpr size_t kFaultingSize = 0x0BAD0000;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
bool g_holdsLock = true;

[[gnu::noinline]] void FaultIfAsked(size_t size)
{
    if (size < kFaultingSize || size >= kFaultingSize + 4096)
        return;
    if (!g_holdsLock)
        pthread_mutex_unlock(&g_lock);
    *static_cast<volatile int*>(nullptr) = 1;
}

struct Held {
    Held() { pthread_mutex_lock(&g_lock); }
    ~Held() { pthread_mutex_unlock(&g_lock); }
};

void OnSanitizerMalloc(const volatile void*, size_t size)
{
    pthread_mutex_lock(&g_lock);
    FaultIfAsked(size);
    pthread_mutex_unlock(&g_lock);
}

void OnSanitizerFree(const volatile void*)
{
    Held held;
}

void Lock()
{
    pthread_mutex_lock(&g_lock);
}

void Unlock()
{
    pthread_mutex_unlock(&g_lock);
}

[[gnu::constructor]] void Install()
{
    // A child forked while another thread allocates starts with the lock free.
    pthread_atfork(Lock, Unlock, Unlock);
    const char* holds = std::getenv("QEN_TEST_FAULT_HOLDS_LOCK");
    g_holdsLock = !holds || std::strcmp(holds, "0") != 0;
    using Hooks = int (*)(void (*)(const volatile void*, size_t), void (*)(const volatile void*));
    if (auto install = reinterpret_cast<Hooks>(dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks")))
        install(OnSanitizerMalloc, OnSanitizerFree);
}

} // namespace

extern "C" {

void* malloc(size_t size)
{
    Held held;
    FaultIfAsked(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    Held held;
    FaultIfAsked(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    Held held;
    FaultIfAsked(size);
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    Held held;
    __libc_free(pointer);
}

} // extern "C"
