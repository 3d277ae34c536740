// The collection between frames through the real player: a project that makes garbage in every frame keeps its Lua
// memory bounded over thousands of frames, and the finalizers of what it dropped run while it goes on.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& type = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\"" + (type.empty() ? "" : " Type=\"" + type + "\"")
        + "><Script Code=\"" + XmlAttribute(code) + "\"/></Children>";
}

// The figure the log gives after the text, or -1.
double Figure(const std::string& log, const std::string& before)
{
    const size_t at = log.rfind(before);
    return at == std::string::npos ? -1.0 : std::stod(log.substr(at + before.size()));
}

} // namespace

// Each frame, PluginDone makes about 30 KB of tables, keeps the last eight frames' and drops the rest, and drops a
// table with a finalizer. The Lua memory of the late frames stays within twice its high point of the early ones, though
// the frames allocate many times that, and most finalizers have run before the last frame.
TEST(FrameCollection, MemoryStaysBoundedWhileEveryFrameMakesGarbage)
{
    const int frames = 3000;
    const std::string done = "return (function()\n"
                             "local S = rawget(_G, 'S')\n"
                             "if not S then S = { frame = 0, ring = {}, finalized = 0, early = 0, late = 0 } "
                             "rawset(_G, 'S', S) end\n"
                             "S.frame = S.frame + 1\n"
                             "local batch = {}\n"
                             "for i = 1, 250 do batch[i] = { i, i + 1, i + 2, i + 3 } end\n"
                             "S.ring[S.frame % 8] = batch\n"
                             "setmetatable({}, { __gc = function() S.finalized = S.finalized + 1 end })\n"
                             "local kb = collectgarbage('count')\n"
                             "if S.frame > 100 and S.frame <= 600 then S.early = math.max(S.early, kb) end\n"
                             "if S.frame > 1000 then S.late = math.max(S.late, kb) end\n"
                             "if S.frame < "
        + std::to_string(frames) + " then return false end\n"
        + Say("string.format('early %.0f late %.0f finalized %d', S.early, S.late, S.finalized)")
        + "\nreturn true\nend)()";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + Function("PluginDone", done, "bool") + "</API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.timeoutSeconds = 240;
    const QenResult result = RunQen(options);
    ASSERT_EQ(result.exitCode, 0) << result.log;
    const double early = Figure(result.log, "early ");
    const double late = Figure(result.log, "late ");
    const double finalized = Figure(result.log, "finalized ");
    ASSERT_GT(early, 0.0) << result.log;
    // 250 tables of four numbers are above 20 KB a frame: the frames after the early ones allocate over 40 MB.
    EXPECT_GT(20.0 * (frames - 1000), 10.0 * early);
    EXPECT_LT(late, 2.0 * early) << result.log;
    EXPECT_GT(finalized, frames / 2.0) << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 0u) << result.log;
}
