// Runs a fuzz target over files and folders of inputs without mutating them: how the corpus is replayed
// in builds without libFuzzer. Every target is linked in; the first argument names the one to run.
//   fuzz_replay TARGET INPUT... [--skip NAME]     ("--skip NAME" leaves out an input of that file name)
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::map<std::string, QENFuzz::Entry>& Entries()
{
    static std::map<std::string, QENFuzz::Entry> entries;
    return entries;
}

} // namespace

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
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--skip" && i + 1 < argc) {
            skipped.insert(argv[++i]);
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
    int count = 0;
    for (const fs::path& path : inputs) {
        if (skipped.count(path.filename().string()))
            continue;
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.string().c_str());
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    std::fprintf(stderr, "replay: %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
