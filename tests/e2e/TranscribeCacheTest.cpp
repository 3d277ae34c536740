// Expression texts a script makes anew each time, through the real player: once the parse cache is full, thousands
// more distinct texts leave the player's memory where it was.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace QENTest;

TEST(TranscribeCache, DistinctTextsLeaveThePlayersMemoryBounded)
{
    // The resident size from the player's own status file, after 8,000 distinct texts (the cache full by then) and
    // after 8,000 more, each text about 700 bytes of cache entry.
    const std::string code
        = "local function resident() local f = io.open('/proc/self/status') local text = f:read('a') f:close() "
          "return tonumber(text:match('VmRSS:%s*(%d+)')) end\n"
          "local transcribe = Root.Structure.Transcribe\n"
          "local function texts(first, last) for i = first, last do local t = transcribe(3, '(' .. i .. ' + 1) * (' "
          ".. i .. ' + 2) - (' .. i .. ' + 3) / 4') assert(t ~= '') end end\n"
          "texts(1, 8000) collectgarbage() local before = resident()\n"
          "texts(8001, 16000) collectgarbage()\n"
          "error('grew ' .. (resident() - before) .. ' KiB')";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    options.timeoutSeconds = 300;
    // What a sanitized run keeps back of freed memory is no cache of the player's: kept small.
    const char* own = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"]
        = (own && *own ? std::string(own) + ":" : std::string()) + "quarantine_size_mb=8";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    const size_t at = result.log.find(": grew ");
    ASSERT_NE(at, std::string::npos) << result.log;
    const long grown = std::atol(result.log.c_str() + at + 7);
    // Kept without a bound, the 8,000 entries took some 5.5 MiB (8.4 sanitized).
    EXPECT_LT(grown, 3072) << result.log.substr(at, 60);
}
