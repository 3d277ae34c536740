// Not a test: deflating and inflating 50 MB through the stream's zlib, in seconds of processor time. scripts/bench
// runs Python's zlib on the same bytes beside it. Usage: qen_bench_zlib <file> -> "<deflate seconds> <inflate seconds>"
#include "API/Root/variant/Stream.h"
#include "API/Root/variant/StreamMemory.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qen_bench_zlib <file>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const String data = bytes.str();
    Root::StreamMemory input(data);
    Root::StreamMemory packed;
    double start = CpuSeconds();
    if (!input.Func_Compress(packed)) {
        std::fprintf(stderr, "deflate failed\n");
        return 1;
    }
    const double deflated = CpuSeconds() - start;
    Root::StreamMemory source(packed.Get_Data());
    Root::StreamMemory restored;
    start = CpuSeconds();
    if (!source.Func_Decompress(restored)) {
        std::fprintf(stderr, "inflate failed\n");
        return 1;
    }
    const double inflated = CpuSeconds() - start;
    if (!(restored.Get_Data() == data)) {
        std::fprintf(stderr, "inflated bytes differ\n");
        return 1;
    }
    std::printf("%.4f %.4f\n", deflated, inflated);
    return 0;
}
