// A package part that inflates to the limit of an inflation, read by the real player: the part arrives whole and the
// player's peak memory (read from /proc while it runs) stays near the part's size, not twice it.
#include "e2e/PeakMemory.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

using namespace QENTest;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kInflateLimit = int64_t(1) << 30;

// One zlib stream of that many zero bytes, deflated a piece at a time.
std::string DeflatedZeros(int64_t size)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("deflateInit");
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    int64_t left = size;
    int result = Z_OK;
    do {
        const int64_t piece = std::min<int64_t>(left, int64_t(zeros.size()));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(piece);
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (left > 0);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// Puts the part before the package's entry table and adds a split entry of that one part to the table, which is
// written anew behind it, the package's first four bytes giving its new position.
void AddSplitPart(std::string& package, const std::string& path, const std::string& part)
{
    uint32_t tableOffset = 0;
    std::memcpy(&tableOffset, package.data(), 4);
    const std::string table = TableWithSplitEntry(package, path, tableOffset, part.size());
    package = package.substr(0, tableOffset) + part;
    const uint32_t newOffset = uint32_t(package.size());
    std::memcpy(package.data(), &newOffset, 4);
    package += table;
}

std::string Project(const std::string& start)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Resources><Root.Resource Name=\"Blob\"><Formats><Root.RFPackageEntry/></Formats></Root.Resource>"
           "</Resources><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

struct PartRun {
    QenResult result;
    int64_t peak = 0;
};

PartRun RunWithPart(const std::string& start, const std::string& part)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(start);
    options.editPackage = [&](std::string& package) { AddSplitPart(package, "Blob", part); };
    // What a sanitizer keeps back of freed memory is no memory of the inflation's.
    const char* own = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"]
        = (own && *own ? std::string(own) + ":" : std::string()) + "quarantine_size_mb=8";
    options.timeoutSeconds = 120;
    PeakMemory memory;
    options.started = [&](const std::string& folder) { memory.Watch(folder); };
    PartRun run;
    run.result = RunQen(options);
    run.peak = memory.Wait();
    return run;
}

} // namespace

// A part that inflates to exactly the limit arrives whole; the inflation's block never moves into one twice its size.
TEST(PackageInflate, APartUpToTheLimitTakesAboutItsOwnSize)
{
    const std::string part = DeflatedZeros(kInflateLimit);
    const PartRun baseline = RunWithPart(Say("'not read'") + " Root.Quit()", part);
    EXPECT_EQ(baseline.result.exitCode, 0) << baseline.result.log;
    const PartRun run = RunWithPart("local files = Blob:ConvertFormat(Root.RFMemoryFiles) "
            + Say("'inflated ' .. files.Files[1].Stream.Size") + " Root.Quit()",
        part);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.log;
    EXPECT_EQ(
        MissingInOrder(run.result.log,
            { "App [Info] inflated " + std::to_string(kInflateLimit) + "\n", "Engine [Info] Quitting application.\n" }),
        "")
        << run.result.log;
    EXPECT_GT(run.peak, 0);
    EXPECT_LT(run.peak, baseline.peak + kInflateLimit / 1024 * 5 / 4)
        << "peak resident KiB, " << baseline.peak << " without the read";
}
