// The library probes of the run step.
#include "Engine/RunStep.h"

#include <gtest/gtest.h>

TEST(RunStep, ProbesPassForTheInstalledLibraries)
{
    QEN::CheckLibrary(QEN::kFreeImageLibrary, QEN::kFreeImageProbe);
    QEN::CheckLibrary(QEN::kOpenALLibrary, QEN::kOpenALProbe);
}

TEST(RunStepDeathTest, MissingLibraryOrExportIsAFatalStop)
{
    struct Case {
        const char* library;
        const char* probe;
    };
    const Case cases[] = {
        { "libqen-absent.so.1", nullptr },
        { QEN::kOpenALLibrary, "alNoSuchExport" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.library);
        EXPECT_EXIT(QEN::CheckLibrary(item.library, item.probe), testing::ExitedWithCode(1),
            std::string("Engine \\[Fatal\\] ") + item.library
                + " could not be found! Please make sure to extract all files if this was downloaded.");
    }
}
