// GUI members a script gets wrong, through the real player under the test display: a callback maker called with the
// wrong count names itself and the count, and an image export to a refused path reports failure. Each case runs
// under pcall and the run goes on to its end.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace QENTest;

namespace {

std::string GuiProject(const std::string& code)
{
    return "<Root Name=\"GuiErrors\"><Resources></Resources><Plugins Plugin=\"Root\"><Config>"
           "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"><Config>"
           "<GUI.Config/></Config></Plugins>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// Each case logs "Case <name>: <ok> <first result or message>".
std::string CaseRunner(const std::string& cases)
{
    return "local cases = { " + cases
        + " } "
          "for _, case in ipairs(cases) do "
          "  local ok, result = pcall(case[2]) "
          "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
          "    'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(result))) "
          "end "
          "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Cases done'))";
}

std::string CaseLine(const std::string& log, const std::string& name)
{
    const std::string key = "Case " + name + ": ";
    const size_t at = log.find(key);
    if (at == std::string::npos)
        return "<missing>";
    const size_t end = log.find('\n', at);
    return log.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

void RequireDisplay()
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "the GUI end-to-end tests run under the test display";
}

} // namespace

TEST(GuiScriptErrors, RendererTickChecksItsCountBeforeItsObject)
{
    RequireDisplay();
    char pattern[] = "/tmp/qen-e2e-tick-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    // The call without an object is an Error, whose box the project answers with OK so that the run goes on.
    std::ofstream(folder / "answers.txt") << "ok\n";
    QenRunOptions options = GuiRunOptions();
    options.environment["QEN_DIALOG_ANSWERS"] = (folder / "answers.txt").string();
    options.files["project.xml"] = GuiProject(
        CaseRunner("{ 'none', function() return GUI.Renderer.Tick() end }, "
                   "{ 'two', function() local r = GUI.Renderer() return r.Tick(r, 1) end }, "
                   "{ 'three', function() local r = GUI.Renderer() return GUI.Renderer.Tick(r, 1, 2) end }, "
                   "{ 'not an object', function() return GUI.Renderer.Tick(5) end }, "
                   "{ 'made', function() local r = GUI.Renderer() return r:Tick() ~= nil end }, "));
    const QenResult result = RunQen(options);
    std::filesystem::remove_all(folder);
    // The Error was logged, so the player ends with 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Cases done"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Engine [Error] Function expected instance: GUI.Renderer.Tick\n"), std::string::npos)
        << result.log;
    const struct {
        const char* name;
        const char* ok;
        const char* text; // the result, or the error's text after its position
    } rows[] = {
        { "none", "false", "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 0 was provided." },
        { "two", "false", "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 2 was provided." },
        { "three", "false", "Function 'GUI::Renderer::_Callback_Tick' expected 1 argument(s), but 3 was provided." },
        // The right count with no object of the class: the instance check names the member in the log, and the
        // call gives nothing.
        { "not an object", "true", "nil" },
        { "made", "true", "true" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = CaseLine(result.log, row.name);
        EXPECT_EQ(line.substr(0, line.find(' ')), row.ok) << line;
        EXPECT_NE(line.find(row.text), std::string::npos) << line;
    }
}

TEST(GuiScriptErrors, ImageExportToARefusedPathReportsFailure)
{
    RequireDisplay();
    char pattern[] = "/tmp/qen-e2e-refused-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path outside(pattern);
    const std::string exportTo = "function(path) "
                                 "  local image = Root.Image() local format = image.RFImage "
                                 "  format:Import(Root.RFNull()) "
                                 "  local files = Root.RFFilenames._New() local entry = Root.ResourceFilename() "
                                 "  entry.Path = path files:_Add_Files(entry) "
                                 "  return format:Export(files) "
                                 "end";
    // The refusal is an Error, whose box the project answers with OK so that the run goes on.
    std::ofstream(outside / "answers.txt") << "ok\n";
    QenRunOptions options = GuiRunOptions();
    options.environment["QEN_DIALOG_ANSWERS"] = (outside / "answers.txt").string();
    options.files["project.xml"] = GuiProject("local exportTo = " + exportTo + " "
        + CaseRunner("{ 'refused', function() return exportTo('" + (outside / "out.png").string()
            + "') end }, "
              "{ 'data', function() return exportTo(Root.Filesystem.DataPath .. '/qen-e2e-export.png') end }, "
              "{ 'where', function() return Root.Filesystem.DataPath end }, "
              "{ 'list nil', function() return GUI.RFImageList._New():Export(nil) end }, "));
    const QenResult result = RunQen(options);
    const bool written = std::filesystem::exists(outside / "out.png");
    std::filesystem::remove_all(outside);
    // An Error was logged, so the player ends with 1.
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("Cases done"), std::string::npos) << result.log;
    // The resource format status: 1 success, 0 failure.
    EXPECT_EQ(CaseLine(result.log, "refused"), "true 0") << result.log;
    EXPECT_NE(result.log.find("Unsafe file access outside of data root: " + (outside / "out.png").string()),
        std::string::npos)
        << result.log;
    EXPECT_FALSE(written);
    EXPECT_EQ(CaseLine(result.log, "data"), "true 1") << result.log;
    // An image list exported to nothing: a Lua error naming the expected class, not a stop.
    const std::string listNil = CaseLine(result.log, "list nil");
    EXPECT_EQ(listNil.rfind("false ", 0), 0u) << listNil;
    EXPECT_NE(listNil.find("Root.ResourceFormat"), std::string::npos) << listNil;
    const std::string where = CaseLine(result.log, "where");
    ASSERT_EQ(where.rfind("true /", 0), 0u) << where;
    const std::filesystem::path inData = std::filesystem::path(where.substr(5)) / "qen-e2e-export.png";
    EXPECT_TRUE(std::filesystem::exists(inData)) << inData;
    std::filesystem::remove(inData);
}
