// Faults of the kinds the sanitized build exists to catch, one per argument, compiled with the product code's flags:
// test_sanitizer_probe.py checks that each is still reported at the optimisation level the product code builds at.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Values the optimiser cannot see through, so that no fault is folded away at compile time.
volatile int g_opaque = 1;
int Opaque(int value)
{
    return value * g_opaque;
}

int g_globals[4];

// Where pointers escape to, as in code that keeps them: the optimiser must assume they are used.
void* volatile g_escaped = nullptr;

struct Shape {
    virtual ~Shape() = default;
    virtual int Sides() const { return 0; }
};
struct Square : Shape {
    int Sides() const override { return 4; }
};
struct Other {
    virtual ~Other() = default;
    virtual int Count() const { return 1; }
};

// No fixed underlying type: its valid values are those of its enumerators' range.
enum Colour { Red, Green };

int HeapUseAfterFree()
{
    int* values = new int[8]();
    delete[] values;
    return values[Opaque(2)];
}

int HeapOverflow()
{
    std::vector<int> values(8);
    return values.data()[Opaque(8)];
}

int StackOverflow()
{
    int values[8] = {};
    // Through a pointer: an index into the array itself is the bounds check's report, not the address checker's.
    int* first = values;
    return first[Opaque(8)];
}

int GlobalOverflow()
{
    int* first = g_globals;
    return first[Opaque(4)];
}

int UseAfterScope()
{
    {
        int local = Opaque(7);
        g_escaped = &local;
    }
    return *static_cast<int*>(g_escaped);
}

int DoubleFree()
{
    g_escaped = std::malloc(16);
    std::free(g_escaped);
    std::free(g_escaped);
    return 0;
}

int Leak()
{
    // On a thread that ends: no stack or register of a live thread can still hold the lost block's address.
    std::thread([] {
        g_escaped = std::malloc(64);
        std::memset(g_escaped, Opaque(1), 64);
    }).join();
    g_escaped = nullptr;
    return 0;
}

int SignedOverflow()
{
    return INT_MAX - 1 + Opaque(2);
}

int ShiftTooFar()
{
    return 1 << Opaque(40);
}

int DivideByZero()
{
    return 10 / Opaque(0);
}

int NullMember()
{
    Square* square = Opaque(0) ? new Square : nullptr;
    return square->Sides();
}

int WrongDynamicType()
{
    std::unique_ptr<Other> other = std::make_unique<Other>();
    Shape* shape = reinterpret_cast<Shape*>(other.get() + Opaque(0));
    return static_cast<Square*>(shape)->Sides();
}

int InvalidEnum()
{
    const int raw = Opaque(7);
    Colour colour;
    std::memcpy(&colour, &raw, sizeof colour);
    return colour == Green ? 1 : 2;
}

int Misaligned()
{
    alignas(8) char bytes[16] = {};
    int* value = reinterpret_cast<int*>(bytes + Opaque(1));
    return *value;
}

struct Probe {
    const char* name;
    int (*run)();
};

const Probe kProbes[] = {
    { "heap-use-after-free", HeapUseAfterFree },
    { "heap-buffer-overflow", HeapOverflow },
    { "stack-buffer-overflow", StackOverflow },
    { "global-buffer-overflow", GlobalOverflow },
    { "stack-use-after-scope", UseAfterScope },
    { "double-free", DoubleFree },
    { "leak", Leak },
    { "signed-overflow", SignedOverflow },
    { "shift", ShiftTooFar },
    { "divide-by-zero", DivideByZero },
    { "null-member", NullMember },
    { "dynamic-type", WrongDynamicType },
    { "invalid-enum", InvalidEnum },
    { "misaligned", Misaligned },
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        for (const Probe& probe : kProbes)
            std::printf("%s\n", probe.name);
        return 0;
    }
    for (const Probe& probe : kProbes) {
        if (std::string(argv[1]) == probe.name) {
            const int result = probe.run();
            std::printf("no report (%d)\n", result);
            return 0;
        }
    }
    std::fprintf(stderr, "unknown probe %s\n", argv[1]);
    return 2;
}
