// Two-factor enrolment through the real player: a project makes a key and its provisioning URL, oathtool computes
// the key's current code, and a second run of a project given that code validates it.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

using namespace QENTest;

namespace {

QenResult RunTotpScript(const std::vector<std::string>& rows)
{
    std::string code;
    for (const std::string& row : rows)
        code += (code.empty() ? "" : "&#10;") + row;
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"TOTP\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + code + "\"/></Children></API></Root>";
    return RunQen(options);
}

// The rest of the log line that starts with the App's Info prefix and the given text.
std::string LoggedValue(const std::string& log, const std::string& prefix)
{
    const std::string marker = "App [Info] " + prefix;
    const size_t at = log.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    return log.substr(start, log.find('\n', start) - start);
}

std::string OathtoolCode(const std::string& key)
{
    std::string output;
    FILE* pipe = popen(("oathtool --totp -b " + key + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

long TotpStep()
{
    return long(std::time(nullptr) / 30);
}

} // namespace

TEST(Totp, ProjectEnrolsAKeyAndValidatesTheCodeOathtoolGives)
{
    QenResult made = RunTotpScript({ "local key = TOTP.GenerateRandomKey()",
        "local url = TOTP.GenerateURL('QEN Test', 'alice@example.org', key)", Say("'Key: ' .. key"),
        Say("'URL: ' .. url"), "local caught = table.pack(pcall(TOTP.GenerateTOTP, string.lower(key)))",
        Say("'Lower-case key: ' .. tostring(caught[1]) .. ' ' .. caught[2]") });
    ASSERT_NE(made.exitCode, -1) << made.err;
    EXPECT_EQ(made.exitCode, 0) << made.log;
    // The caught decoding error is the script's business: the player logs no error of its own.
    EXPECT_EQ(made.log.find("[Fatal]"), std::string::npos) << made.log;
    EXPECT_EQ(made.log.find("[Error]"), std::string::npos) << made.log;
    const std::string key = LoggedValue(made.log, "Key: ");
    ASSERT_EQ(key.size(), 64u) << made.log;
    ASSERT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"), std::string::npos) << key;
    EXPECT_EQ(LoggedValue(made.log, "URL: "),
        "otpauth://totp/QEN%20Test:alice%40example.org?secret=" + key + "&issuer=QEN%20Test");
    // The decoder names the key's first letter; digits have no lower case.
    const char firstLetter = key[key.find_first_not_of("234567")];
    EXPECT_EQ(LoggedValue(made.log, "Lower-case key: "),
        "false not a base32 character: " + std::string(1, char(firstLetter | 0x20)))
        << made.log;

    // The second run must fall into the step of the code; a boundary in between is retried with a new code.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long step = TotpStep();
        const std::string code = OathtoolCode(key);
        ASSERT_EQ(code.size(), 6u) << code;
        QenResult checked = RunTotpScript(
            { "local r = TOTP.ValidateTOTP('" + key + "', '" + code + "')", Say("'ValidateTOTP returned ' .. r"),
                "local again = TOTP.ValidateTOTP('" + key + "', '" + code + "')", Say("'Again: ' .. again") });
        ASSERT_NE(checked.exitCode, -1) << checked.err;
        EXPECT_EQ(checked.exitCode, 0) << checked.log;
        if (TotpStep() != step)
            continue;
        EXPECT_EQ(LoggedValue(checked.log, "ValidateTOTP returned "), "1") << checked.log;
        EXPECT_EQ(LoggedValue(checked.log, "Again: "), "0") << "a code is accepted once";
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}
