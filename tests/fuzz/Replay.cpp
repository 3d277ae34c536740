// Runs a fuzz target over files and folders of inputs: how the corpus is replayed in builds without libFuzzer.
// Every target is linked in; the first argument names the one to run.
//   fuzz_replay TARGET INPUT... [--skip NAME] [--mutate SECONDS COUNT] [--seed SEED]
// "--skip NAME" leaves out an input of that file name. "--mutate" then runs the target on inputs made by small changes
// to the replayed ones, for at most SECONDS of processor time and COUNT inputs, so that a target whose reader changed
// meets more than its corpus. An input that stops the process, or runs longer than 30 s (QEN_FUZZ_INPUT_SECONDS), is
// written to "fuzz-replay-crash-TARGET" first.
#include "FuzzSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::map<std::string, QENFuzz::Entry>& Entries()
{
    static std::map<std::string, QENFuzz::Entry> entries;
    return entries;
}

// The input being run and where it goes if the process stops during it (written from a signal handler).
const std::string* g_current = nullptr;
char g_crashPath[256] = "";

void WriteCurrentInput()
{
    if (!g_current || g_crashPath[0] == '\0')
        return;
    const int file = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return;
    const char* at = g_current->data();
    size_t left = g_current->size();
    while (left > 0) {
        const ssize_t written = write(file, at, left);
        if (written <= 0)
            break;
        at += written;
        left -= size_t(written);
    }
    close(file);
    const char note[] = "replay: the input that stopped the process is in ";
    [[maybe_unused]] ssize_t ignored = write(2, note, sizeof note - 1);
    ignored = write(2, g_crashPath, std::strlen(g_crashPath));
    ignored = write(2, "\n", 1);
}

void OnFatalSignal(int signal)
{
    WriteCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// An input that runs this long is a finding, as a fuzzer's time-out is (set by QEN_FUZZ_INPUT_SECONDS).
unsigned g_inputSeconds = 30;

void OnTimeOut(int)
{
    const char note[] = "replay: an input ran longer than its time limit\n";
    [[maybe_unused]] ssize_t ignored = write(2, note, sizeof note - 1);
    WriteCurrentInput();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void Run(QENFuzz::Entry entry, const std::string& input)
{
    g_current = &input;
    alarm(g_inputSeconds);
    entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    alarm(0);
    g_current = nullptr;
}

// Numbers a text format reads, to put in place of a digit run.
const char* const kNumbers[] = { "0", "-1", "1", "255", "256", "65535", "65536", "2147483647", "2147483648",
    "4294967295", "-2147483648", "9999999999999", "1e308", "nan", "3" };

// One small change, as a mutating fuzzer's: flipped bits, special bytes, inserted, erased, repeated or spliced runs,
// and digit runs replaced by boundary numbers.
std::string Mutate(const std::string& input, const std::vector<std::string>& corpus, std::mt19937& random)
{
    std::string out = input;
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const size_t size = out.size();
        const size_t at = size ? random() % size : 0;
        switch (random() % 8) {
        case 0:
            if (size)
                out[at] = char(out[at] ^ (1 << (random() % 8)));
            break;
        case 1: {
            static const char special[] = { 0, '\xff', '\x7f', '\x80', '\x01', '<', '>', '"', '\n', ' ' };
            if (size)
                out[at] = special[random() % sizeof special];
            break;
        }
        case 2:
            out.insert(at, std::string(1 + random() % 8, char(random())));
            break;
        case 3:
            if (size)
                out.erase(at, 1 + random() % std::min<size_t>(size - at, 64));
            break;
        case 4:
            if (size) {
                const std::string run = out.substr(at, 1 + random() % 32);
                out.insert(random() % (out.size() + 1), run);
            }
            break;
        case 5: {
            const std::string& other = corpus[random() % corpus.size()];
            if (!other.empty()) {
                const size_t from = random() % other.size();
                out = out.substr(0, at) + other.substr(from, 1 + random() % 256);
            }
            break;
        }
        case 6: {
            size_t digit = at;
            while (digit < size && (out[digit] < '0' || out[digit] > '9'))
                ++digit;
            size_t end = digit;
            while (end < size && out[end] >= '0' && out[end] <= '9')
                ++end;
            if (digit < size)
                out.replace(digit, end - digit, kNumbers[random() % std::size(kNumbers)]);
            break;
        }
        default:
            if (size >= 4) {
                const uint32_t values[] = { 0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u };
                const uint32_t value = values[random() % std::size(values)];
                std::memcpy(out.data() + std::min(at, size - 4), &value, 4);
            }
            break;
        }
    }
    return out;
}

double ProcessorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

bool QENFuzz::RegisterEntry(const char* name, Entry entry)
{
    Entries()[name] = entry;
    return true;
}

int main(int argc, char** argv)
{
    const auto found = argc > 1 ? Entries().find(argv[1]) : Entries().end();
    if (found == Entries().end()) {
        std::fprintf(stderr, "usage: %s TARGET INPUT... [--skip NAME]\ntargets:", argv[0]);
        for (const auto& [name, entry] : Entries())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const QENFuzz::Entry entry = found->second;
    std::set<std::string> skipped;
    std::vector<fs::path> inputs;
    double mutateSeconds = 0.0;
    long mutateCount = 0;
    // A fixed seed: every run of a commit meets the same inputs, so a test's verdict is the commit's; "--seed" (or
    // scripts/fuzz) explores others.
    unsigned seed = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--skip" && i + 1 < argc) {
            skipped.insert(argv[++i]);
        } else if (argument == "--mutate" && i + 2 < argc) {
            mutateSeconds = std::atof(argv[i + 1]);
            mutateCount = std::atol(argv[i + 2]);
            i += 2;
        } else if (argument == "--seed" && i + 1 < argc) {
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (fs::is_directory(argument)) {
            for (const fs::directory_entry& item : fs::directory_iterator(argument)) {
                if (item.is_regular_file())
                    inputs.push_back(item.path());
            }
        } else if (fs::is_regular_file(argument)) {
            inputs.push_back(argument);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argument.c_str());
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::snprintf(g_crashPath, sizeof g_crashPath, "fuzz-replay-crash-%s", argv[1]);
    // On a stack of its own: a recursion that ran out of stack still gets its input written.
    static char handlerStack[1 << 16];
    stack_t alternate {};
    alternate.ss_sp = handlerStack;
    alternate.ss_size = sizeof handlerStack;
    sigaltstack(&alternate, nullptr);
    for (int signal : { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL }) {
        struct sigaction action { };
        action.sa_handler = OnFatalSignal;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    if (const char* seconds = std::getenv("QEN_FUZZ_INPUT_SECONDS"))
        g_inputSeconds = unsigned(std::max(1L, std::atol(seconds)));
    std::signal(SIGALRM, OnTimeOut);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(WriteCurrentInput);
    std::vector<std::string> corpus;
    for (const fs::path& path : inputs) {
        if (skipped.count(path.filename().string()))
            continue;
        std::ifstream file(path, std::ios::binary);
        corpus.emplace_back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.string().c_str());
        Run(entry, corpus.back());
    }
    std::fprintf(stderr, "replay: %zu inputs\n", corpus.size());
    if (corpus.empty())
        return 1;
    if (mutateCount > 0) {
        std::fprintf(stderr, "replay: mutating with seed %u\n", seed);
        std::mt19937 random(seed);
        const double start = ProcessorSeconds();
        long made = 0;
        for (; made < mutateCount && ProcessorSeconds() - start < mutateSeconds; ++made) {
            Run(entry, Mutate(corpus[random() % corpus.size()], corpus, random));
        }
        std::fprintf(stderr, "replay: %ld mutated inputs in %.1f s\n", made, ProcessorSeconds() - start);
    }
    g_current = nullptr;
    return 0;
}
