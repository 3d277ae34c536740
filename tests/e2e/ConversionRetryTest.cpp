// A resource conversion that failed is not tried again, nor reported again, on the passes after, until its resource
// changes: the player is asked sixty times, as a draw asks on every frame, for the model format of a model
// without formats, of one whose package entry is missing, of one inside a sprite whose entry is missing and of one
// whose file is refused.
// Each failure is logged once, naming the model; the refused model is read once a script gives it the right name.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

// Sixty times the start function asks for each model's format, as a draw does on every frame.
const char* const kStart = "local resources = Root.SystemInfo.Resources\n"
                           "local house\n"
                           "for i = 1, #resources do if resources[i] and resources[i].Name == 'HouseSprite' then "
                           "house = resources[i] end end\n"
                           "house:PrimeObject()\n"
                           "Fixed.AuxPaths = { 'tri.ply' }\n"
                           "for pass = 1, 60 do\n"
                           "  local formats = { Empty.RFModel, Lost.RFModel, house.Object.Models[1].RFModel, "
                           "Fixed.RFModel }\n"
                           "  if pass == 30 then Fixed.AuxPaths = { 'tri.obj' } end\n"
                           "  if pass == 31 then\n"
                           "    local format = Fixed.RFModel\n"
                           "    Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Fixed ' .. "
                           "(format.Status == Root.ResourceFormatStatus.Success and ('meshes ' .. #format.Meshes) or "
                           "'not read')))\n"
                           "  end\n"
                           "end\n"
                           "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, 'Asked 60 times'))\n"
                           "Root.Quit()";

std::string Project()
{
    return "<Root Name=\"Retry\"><Resources>"
           "<Root.Model Name=\"Empty\"/>"
           "<Root.Model Name=\"Lost\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
           "<Root.Model Name=\"Fixed\"><Formats><Root.RFPackageEntry/></Formats></Root.Model>"
           "<Game.Sprite Name=\"HouseSprite\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats><Object>"
           "<Game.SpriteData Name=\"HouseData\"><Models Name=\"House\"><Formats><Root.RFPackageEntry/></Formats>"
           "</Models></Game.SpriteData></Object></Game.Sprite>"
           "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
           "</Plugins><Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kStart) + "\"/></Children></API></Root>";
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

TEST(ConversionRetry, AFailedConversionIsTriedAndLoggedOnceUntilItsResourceChanges)
{
    QenRunOptions options;
    options.files["project.xml"] = Project();
    // The triangle is packed as the refused model's file: read as a PLY file first, it is refused.
    options.files["tri.obj"] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    options.packArguments = { "--split", "Fixed=tri.obj" };
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    // The missing entries are errors, which the exit code reports once the run has gone to its end.
    ASSERT_EQ(result.exitCode, 1) << result.log << result.err;
    ASSERT_NE(result.log.find("App [Info] Asked 60 times\n"), std::string::npos) << result.log << result.err;
    const char* const once[] = {
        "Engine [Warning] Could not convert resource 'Empty' to OpenGL.RFModel.\n",
        "Engine [Error] Could not find package entry: Lost\n",
        "Engine [Warning] Failed to load model: the model's package holds no file for it (Lost)\n",
        "Engine [Warning] Failed resource conversion 'Lost' from Root.RFMemoryFiles to OpenGL.RFModel.\n",
        "Engine [Error] Could not find package entry: HouseSprite:HouseData:House\n",
        ("Engine [Warning] Failed to load model: the model's package holds no file for it "
         "(HouseSprite:HouseData:House)\n"),
        "Engine [Warning] Failed to load model: a PLY file does not begin with a \"ply\" line (Fixed, tri.ply)\n",
        "Engine [Warning] Failed resource conversion 'Fixed' from Root.RFMemoryFiles to OpenGL.RFModel.\n",
    };
    for (const char* line : once)
        EXPECT_EQ(Occurrences(result.log, line), 1u) << line << result.log;
    // Nothing names the placeholder "null" for a file the readers asked for.
    EXPECT_EQ(result.log.find("Could not locate model"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("\"null\""), std::string::npos) << result.log;
    // Given the name of its file, the model is read on the next frame.
    EXPECT_NE(result.log.find("App [Info] Fixed meshes 1\n"), std::string::npos) << result.log;
}
