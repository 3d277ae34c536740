// Pictures a project packs that claim more than their file holds, or that a library's reader would read past: the
// player refuses each with the conversion's warning and goes on. A PNG whose text chunk claims 2 GB is refused before
// anything is allocated for it (the run's peak memory stays within 64 MiB of a run that shows a small picture), and
// an XPM that makes FreeImage's reader read past its buffer never reaches that reader (under the sanitizers a read
// past the buffer would end the run with the sanitizer's report).
#include "e2e/Display.h"
#include "e2e/PeakMemory.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

std::string Project()
{
    return "<Root Name=\"Pictures\"><Resources><Root.Image Name=\"Badge\"><Formats><Root.RFPackageEntry/></Formats>"
           "</Root.Image></Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
           "</Config></Plugins><Plugins Plugin=\"GUI\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" "
           "Name=\"Start\"><Script Code=\""
        + XmlAttribute("local ok, failure = pcall(function()\n  local _ = Badge.RFImage\n  "
            + Say("'Badge ' .. Badge.Width .. ' x ' .. Badge.Height") + "\nend)\nif not ok then "
            + Say("'Badge failed'") + " end\nRoot.Quit()")
        + "\"/></Children></API></Root>";
}

struct PictureRun {
    QenResult result;
    int64_t peakKiB = 0;
};

PictureRun RunWithPicture(const std::string& picture)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    options.files["badge"] = picture;
    options.packArguments = { "--split", "Badge=badge" };
    PeakMemory peak;
    options.started = [&peak](const std::string& folder) { peak.Watch(folder); };
    PictureRun run;
    run.result = RunQen(options);
    run.peakKiB = peak.Wait();
    return run;
}

} // namespace

TEST(ImageBounds, APictureThatClaimsTooMuchOrThatALibraryMisreadsIsRefusedAndTheRunGoesOn)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    const PictureRun small = RunWithPicture(RgbPng(16, 16, [](int x, int y) { return uint32_t(x * 16 + y); }));
    ASSERT_EQ(small.result.exitCode, 0) << small.result.log << small.result.err;
    ASSERT_NE(small.result.log.find("App [Info] Badge 16 x 16"), std::string::npos) << small.result.log;
    ASSERT_GT(small.peakKiB, 0);

    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        { "a PNG whose text chunk claims 2 GB",
            ReadFileBytes(SourcePath("tests/fuzz/corpus/image/png-text-chunk-length-past-the-end.png")) },
        { "a PNG of 8192 x 8192 from one row's data",
            ReadFileBytes(SourcePath("tests/Toolkit/data/images/pixels-past-the-data.png")) },
        { "a BMP of 8192 x 8192 holding one row",
            ReadFileBytes(SourcePath("tests/Toolkit/data/images/rows-past-the-end.bmp")) },
        { "an XPM that FreeImage reads past",
            ReadFileBytes(SourcePath("tests/fuzz/corpus/gui_image/xpm-heap-overread-in-freeimage")) },
        { "another such XPM",
            ReadFileBytes(SourcePath("tests/fuzz/corpus/gui_image/xpm-heap-overread-in-freeimage-2")) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.file.empty());
        const PictureRun run = RunWithPicture(row.file);
        const std::string& log = run.result.log;
        // The conversion's warning makes the exit code 1; a sanitizer's report would end the run otherwise.
        EXPECT_EQ(run.result.exitCode, 1) << log << run.result.err;
        EXPECT_EQ(MissingInOrder(log,
                      { "Engine [Warning] Failed resource conversion 'Badge' from Root.RFMemoryFiles to GUI.RFImage.",
                          "App [Info] Badge 0 x 0", "Engine [Info] Quitting application." }),
            "")
            << log;
        EXPECT_EQ(run.result.err.find("AddressSanitizer"), std::string::npos) << run.result.err;
        EXPECT_LT(run.peakKiB - small.peakKiB, 64 * 1024) << "peak " << run.peakKiB << " KiB against " << small.peakKiB;
    }
}
