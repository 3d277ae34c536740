// A resource whose name is tens of megabytes, started by the real player: the start keeps the records that hold the
// name and no copy of it per use, so its peak memory (read from /proc while it runs) stays a small multiple of the
// name.
#include "e2e/PeakMemory.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

constexpr size_t kLongName = 60'000'000;

// The records a start keeps that hold the whole name: the package's project.xml, the resource's Name and CachedURI,
// its API member node and that node's App clone, the getter and setter nodes spawned for it, the App scope's value
// and the Lua global of that name. Half a name more for what a run holds besides, so one copy more is too many.
constexpr int64_t kRecords = 9;
constexpr int64_t kAllowedKiB = int64_t(kLongName) / 1024 * (2 * kRecords + 1) / 2;

std::string Project(const std::string& name)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Resources><Root.Resource Name=\""
        + name
        + "\"><Formats><Root.RFNull/></Formats></Root.Resource></Resources>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Say("'started'") + " local begun = os.clock() repeat until os.clock() - begun > 0.3 Root.Quit()")
        + "\"/></Children></API></Root>";
}

// The run holds its start's memory a moment before it quits, so that the watch reads its peak before it ends.
struct NameRun {
    QenResult result;
    int64_t peak = 0;
};

NameRun RunWithName(const std::string& name)
{
    QenRunOptions options;
    options.files["project.xml"] = Project(name);
    // What a sanitizer keeps back of freed memory is no memory of the start's.
    const char* own = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"]
        = (own && *own ? std::string(own) + ":" : std::string()) + "quarantine_size_mb=8";
    options.timeoutSeconds = 120;
    PeakMemory memory;
    options.started = [&](const std::string& folder) { memory.Watch(folder); };
    NameRun run;
    run.result = RunQen(options);
    run.peak = memory.Wait();
    return run;
}

} // namespace

TEST(ResourceNameMemory, ALongNameCostsTheRecordsThatHoldItAtStart)
{
    const NameRun baseline = RunWithName("Short");
    EXPECT_EQ(baseline.result.exitCode, 0) << baseline.result.log;
    const NameRun run = RunWithName(std::string(kLongName, 'N'));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.log.substr(0, 4000);
    EXPECT_EQ(MissingInOrder(run.result.log, { "App [Info] started\n", "Engine [Info] Quitting application.\n" }), "")
        << run.result.log.substr(0, 4000);
    EXPECT_EQ(Count(run.result.log, "[Error]"), 0u) << run.result.log.substr(0, 4000);
    EXPECT_GT(baseline.peak, 0);
    EXPECT_LT(run.peak, baseline.peak + kAllowedKiB) << "peak resident KiB, " << baseline.peak << " with a short name";
}
