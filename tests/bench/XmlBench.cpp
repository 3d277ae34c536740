// Not a test: writing and reading one object with two 100,000-element number arrays as an XML file, in seconds of
// processor time. scripts/bench runs Python's xml.etree on the same file beside it.
// Usage: qen_bench_xml <file> -> prints "<write seconds> <read seconds>"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include "Base/SerialTestObjects.h"

#include <cstdio>
#include <ctime>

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
        std::fprintf(stderr, "usage: qen_bench_xml <file>\n");
        return 2;
    }
    const String path = argv[1];
    QENTest::TestTree tree;
    QEN::StrongPtr<QENTest::Sample> sample = QEN::NewPtr<QENTest::Sample>();
    for (int i = 0; i < 100000; ++i) {
        sample->doubles.push_back(i * 0.25);
        sample->ints.push_back(i * 7 - 3);
    }
    double start = CpuSeconds();
    {
        QEN::SerialXMLWrite writer;
        sample->Serialize(&writer);
        writer.SaveFile(path);
        if (writer.HasError()) {
            std::fprintf(stderr, "%s\n", writer.GetError().c_str());
            return 1;
        }
    }
    const double written = CpuSeconds() - start;
    start = CpuSeconds();
    QEN::StrongPtr<QENTest::Sample> read = QEN::NewPtr<QENTest::Sample>();
    {
        QEN::SerialXMLRead reader(path);
        read->Serialize(&reader);
    }
    const double readBack = CpuSeconds() - start;
    if (read->doubles != sample->doubles || read->ints != sample->ints) {
        std::fprintf(stderr, "the arrays read back differ\n");
        return 1;
    }
    std::printf("%.4f %.4f\n", written, readBack);
    return 0;
}
