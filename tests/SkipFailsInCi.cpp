// Linked into every test program: in CI (CI=true) a skipped test fails. CI installs every tool a test needs with
// scripts/install-deps, so a test that skips there hides a broken install instead of checking anything. Outside CI a
// skip stays a skip, with the reason GoogleTest prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool InContinuousIntegration()
{
    const char* value = std::getenv("CI");
    return value && (std::string_view(value) == "true" || std::string_view(value) == "1");
}

class SkipFailsInCi : public testing::EmptyTestEventListener {
    // Failures raised here still belong to the test that just ended: GoogleTest releases it after this event.
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const testing::TestResult& result = *test.result();
        if (!result.Skipped())
            return;
        // At the skip's own place, which the report then names.
        for (int i = 0; i < result.total_part_count(); ++i) {
            const testing::TestPartResult& part = result.GetTestPartResult(i);
            if (!part.skipped())
                continue;
            // Copies: the failure is added to the list the part lives in.
            const std::string file = part.file_name() ? part.file_name() : "";
            const std::string reason = *part.message() ? part.message() : "no reason given";
            ADD_FAILURE_AT(file.c_str(), part.line_number())
                << "skipped in CI (CI=true), where scripts/install-deps has installed every tool the tests need: "
                << reason;
        }
    }
};

// Before main: the listener must be in place when the first test runs, whichever main the program has.
[[maybe_unused]] const bool g_installed = [] {
    if (InContinuousIntegration())
        testing::UnitTest::GetInstance()->listeners().Append(new SkipFailsInCi);
    return true;
}();

} // namespace
