// Two-factor enrolment with a QR code through the real player: a project makes a key and its provisioning URL and
// writes the URL's QR image as a PNG file; zbarimg reads the file back, oathtool gives the key's code, and a
// second run given that code validates it.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace QENTest;

namespace {

// Joins the rows with line feeds into the Start function's script and runs it in a fresh player.
// Nothing carries over between two calls, so values such as the key must be read from one run's
// log and written into the next script.
QenResult RunQRScript(const std::vector<std::string>& rows)
{
    std::string code;
    for (const std::string& row : rows)
        code += (code.empty() ? "" : "\n") + row;
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"QRCode\"/><Plugins Plugin=\"TOTP\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    return RunQen(options);
}

// Gives the rest of the first App line that begins with the prefix: "App [Info] Export: 1" with
// the prefix "Export: " gives "1". Without such a line the result is empty. On a last line without
// a line feed, substr cuts the overlong count to the end of the log.
std::string LoggedValue(const std::string& log, const std::string& prefix)
{
    const std::string marker = "App [Info] " + prefix;
    const size_t at = log.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    return log.substr(start, log.find('\n', start) - start);
}

// Trailing line feeds are cut so that a tool's output can be compared directly with the expected
// text. A command that cannot run gives an empty string, as its complaint on stderr is dropped.
std::string Output(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// The number of the 30-second step the clock is in: 59 seconds give step 1 and 60 give step 2.
long TotpStep()
{
    return long(std::time(nullptr) / 30);
}

} // namespace

TEST(QRCode, ProjectWritesTheEnrolmentCodeThatZbarAndOathtoolRead)
{
    QenResult made = RunQRScript(
        { "local key = TOTP.GenerateRandomKey()", "local url = TOTP.GenerateURL('QEN Test', 'alice@example.org', key)",
            "local image = QRCode.GenerateQRCode(url, 330, 330)",
            // The PNG goes where a project may write: its data folder, shared by runs, so named after the key.
            "local path = Root.Filesystem.DataPath .. '/enrol-' .. key:sub(1, 16) .. '.png'",
            "local files = Root.RFFilenames._New()", "local entry = Root.ResourceFilename()", "entry.Path = path",
            "files:_Add_Files(entry)", "local written = image:_GetAt_Formats(0):Export(files)", Say("'Key: ' .. key"),
            Say("'URL: ' .. url"), Say("'PNG: ' .. path"), Say("'Export: ' .. written") });
    ASSERT_NE(made.exitCode, -1) << made.err;
    EXPECT_EQ(made.exitCode, 0) << made.log;
    EXPECT_EQ(made.log.find("[Fatal]"), std::string::npos) << made.log;
    EXPECT_EQ(made.log.find("[Error]"), std::string::npos) << made.log;
    const std::string key = LoggedValue(made.log, "Key: ");
    // The key is used in the URL, the oathtool command and the second script, so a wrong length
    // ends the test here.
    ASSERT_EQ(key.size(), 64u) << made.log;
    const std::string url = LoggedValue(made.log, "URL: ");
    // The space and the @ are percent-encoded, while the colon between issuer and account stays as
    // it is.
    EXPECT_EQ(url, "otpauth://totp/QEN%20Test:alice%40example.org?secret=" + key + "&issuer=QEN%20Test");
    // Root.ResourceFormatStatus.Success
    EXPECT_EQ(LoggedValue(made.log, "Export: "), "1") << made.log;
    std::filesystem::path png = LoggedValue(made.log, "PNG: ");
    // The player ran with made.folder as its working folder, so a relative path counts from there
    // and not from the test's own.
    if (png.is_relative())
        png = std::filesystem::path(made.folder) / png;
    ASSERT_TRUE(std::filesystem::exists(png)) << png << "\n" << made.log;
    EXPECT_EQ(Output("zbarimg --raw -q '" + png.string() + "'"), url);
    std::filesystem::remove(png);

    for (int attempt = 0; attempt < 3; ++attempt) {
        // The step is read before the code is made and again after the validating run. Only if
        // both are equal did all of it happen within one step.
        const long step = TotpStep();
        const std::string code = Output("oathtool --totp -b " + key);
        ASSERT_EQ(code.size(), 6u) << code;
        QenResult checked = RunQRScript(
            { "local r = TOTP.ValidateTOTP('" + key + "', '" + code + "')", Say("'ValidateTOTP returned ' .. r") });
        ASSERT_NE(checked.exitCode, -1) << checked.err;
        EXPECT_EQ(checked.exitCode, 0) << checked.log;
        // A result from a run that began in step 100 and ended in step 101 says nothing about the
        // code, so it is not judged and a new code is tried.
        if (TotpStep() != step)
            continue;
        EXPECT_EQ(LoggedValue(checked.log, "ValidateTOTP returned "), "1") << checked.log;
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}
