// The TOTP module's functions: keys from the system's random source, codes against oathtool, validation that
// accepts a code once, and provisioning URLs parsed by Python's urllib.
#include "API/TOTP/TOTP.h"
#include "API/Root/values/Math.h"
#include "API/TOTP/OneTimePassword.h"
#include "API/TOTP/TOTPInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

namespace {

// The 32 symbols stand for 5 bits each. The terminating zero is part of the array, but
// find_first_not_of reads it as a C string and stops there.
constexpr char g_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Runs the command through the shell and returns what it printed, without trailing newlines. Error
// output is mixed in, so a tool that is not installed shows its message in the failed comparison.
// The exit status is not looked at, and a pipe that cannot be opened gives an empty string.
String ToolOutput(const String& command)
{
    String output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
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

// Restores the zeros an integer code loses: 5924 becomes "005924", the form oathtool prints.
String SixDigits(int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06d", code);
    return text;
}

// A fresh key and a time at which its code has a leading zero.
struct LeadingZeroCode {
    String key;
    uint64_t time = 0;
    int32_t code = 0;
};

// Tries one time step after another until the code has fewer than six digits. About one code in
// ten does, so the loop has no limit and usually ends after some ten steps. The key is new on each
// call, so no code of it has been accepted before.
LeadingZeroCode FindLeadingZeroCode()
{
    LeadingZeroCode found { TOTP::GenerateRandomKey() };
    for (found.time = 1700000000;; found.time += TOTP::detail::kTimeStep) {
        found.code = TOTP::detail::GenerateTOTPAt(found.key, found.time);
        if (found.code < 100000)
            return found;
    }
}

} // namespace

TEST(TOTPModule, KeysAre64DistinctCharactersOfTheBase32Alphabet)
{
    std::set<String> keys;
    for (int i = 0; i < 1000; ++i) {
        const String key = TOTP::GenerateRandomKey();
        // 64 characters of 5 bits are 320 bits, the 40 bytes decoded below. 40 is a multiple of 5,
        // so the text needs no padding characters.
        ASSERT_EQ(key.size(), 64u);
        ASSERT_EQ(key.find_first_not_of(g_alphabet), String::npos) << key;
        keys.insert(key);
    }
    // The set drops duplicates, so a size of 1000 means no key was made twice.
    EXPECT_EQ(keys.size(), 1000u);
    EXPECT_EQ(TOTP::FromBase32(*keys.begin()).size(), 40u);
    // Every character of the alphabet turns up in the first place of some key.
    std::set<char> first;
    for (const String& key : keys)
        first.insert(key[0]);
    // With even odds a given character is missing from 1000 first places with a chance of
    // (31/32)^1000, about 2 in 10^14, so a failure here points at the generator and not at bad
    // luck.
    EXPECT_EQ(first.size(), 32u);
}

// Draws eight numbers from a seed, then the same eight with key generation in the middle. If
// making keys took even one number from the shared generator, the last four would be shifted and
// differ.
TEST(TOTPModule, KeysLeaveTheEnginesSharedGeneratorAlone)
{
    auto draw = [](int count) {
        std::vector<int64_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(Root::Math::RandomLong(0, 1 << 30));
        return values;
    };
    Root::Math::ResetRandomEngine(1234);
    const std::vector<int64_t> plain = draw(8);
    Root::Math::ResetRandomEngine(1234);
    std::vector<int64_t> interleaved = draw(4);
    for (int i = 0; i < 5; ++i)
        TOTP::GenerateRandomKey();
    const std::vector<int64_t> rest = draw(4);
    interleaved.insert(interleaved.end(), rest.begin(), rest.end());
    EXPECT_EQ(interleaved, plain);
}

TEST(TOTPModule, CurrentCodeEqualsOathtoolsAndIsAcceptedOnce)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A new key for each attempt: a code accepted in an attempt that is then discarded cannot
        // spoil the next one.
        const String key = TOTP::GenerateRandomKey();
        const uint64_t step = TOTP::UnixSecondsNow() / TOTP::detail::kTimeStep;
        const int32_t ours = TOTP::GenerateTOTP(key);
        const String theirs = ToolOutput("oathtool --totp -b " + key);
        // Written the way a user types it: a space after the third digit.
        const bool accepted = TOTP::ValidateTOTP(key, theirs.substr(0, 3) + " " + theirs.substr(3));
        // The same code without the space: it is refused for its value, so writing it differently
        // does not make it new.
        const bool again = TOTP::ValidateTOTP(key, theirs);
        // oathtool reads the clock itself, so the results count only if the whole attempt stayed
        // within one step.
        if (TOTP::UnixSecondsNow() / TOTP::detail::kTimeStep != step)
            continue;
        EXPECT_EQ(SixDigits(ours), theirs);
        EXPECT_GE(ours, 0);
        EXPECT_LE(ours, 999999);
        EXPECT_TRUE(accepted);
        EXPECT_FALSE(again) << "a code is accepted only once";
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}

TEST(TOTPModule, CodesAreIntegersWhateverTheirLeadingZeros)
{
    // The same code in four spellings. For 5924 they are "005924", "005 924", "5924" and "
    // +005924"; validation compares numbers, so each must be accepted.
    const struct {
        const char* name;
        String (*write)(int32_t code);
    } forms[] = {
        { "six digits", [](int32_t code) { return SixDigits(code); } },
        { "spaced", [](int32_t code) { return SixDigits(code).insert(3, " "); } },
        { "without zeros", [](int32_t code) { return std::to_string(code); } },
        { "leading blank and sign", [](int32_t code) { return " +" + SixDigits(code); } },
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // Searched anew for each form, because a code accepted in one spelling would be refused in
        // the next.
        const LeadingZeroCode found = FindLeadingZeroCode();
        EXPECT_TRUE(TOTP::detail::ValidateTOTPAt(found.key, form.write(found.code), found.time));
    }
}

TEST(TOTPModule, ValidationTakesOnlyTheCurrentStepAndNeverTheSameCodeTwice)
{
    const String key = TOTP::GenerateRandomKey();
    // A multiple of 30, so it is the first second of a step, and now + 1 further down is still in
    // that step.
    const uint64_t now = 1800000000;
    const uint64_t step = TOTP::detail::kTimeStep;
    auto codeAt = [&](uint64_t time) { return std::to_string(TOTP::detail::GenerateTOTPAt(key, time)); };

    // The order of these checks matters. The two wrong codes come first and must leave no trace,
    // otherwise the right code after them would be refused.
    EXPECT_FALSE(TOTP::detail::ValidateTOTPAt(key, codeAt(now - step), now)) << "the previous step's code";
    EXPECT_FALSE(TOTP::detail::ValidateTOTPAt(key, codeAt(now + step), now)) << "the next step's code";
    EXPECT_TRUE(TOTP::detail::ValidateTOTPAt(key, codeAt(now), now));
    EXPECT_FALSE(TOTP::detail::ValidateTOTPAt(key, codeAt(now), now + 1)) << "the same code again";
    // This code is correct for the time given with it. It is refused because a later step of this
    // key has already been accepted.
    EXPECT_FALSE(TOTP::detail::ValidateTOTPAt(key, codeAt(now - step), now - step)) << "an earlier step afterwards";
    EXPECT_TRUE(TOTP::detail::ValidateTOTPAt(key, codeAt(now + step), now + step)) << "the next step's own code";
    // Another key has its own memory.
    const String other = TOTP::GenerateRandomKey();
    EXPECT_TRUE(TOTP::detail::ValidateTOTPAt(other, std::to_string(TOTP::detail::GenerateTOTPAt(other, now)), now));
}

TEST(TOTPModule, MemoryOfAcceptedCodesIsBounded)
{
    const String first = TOTP::GenerateRandomKey();
    const uint64_t now = 1900000000;
    const String code = std::to_string(TOTP::detail::GenerateTOTPAt(first, now));
    ASSERT_TRUE(TOTP::detail::ValidateTOTPAt(first, code, now));
    ASSERT_FALSE(TOTP::detail::ValidateTOTPAt(first, code, now));
    // With the first key this makes one more accepted key than the memory holds, so exactly the
    // oldest has to go. The times are all the same, so age here means order of acceptance.
    for (size_t i = 0; i < TOTP::detail::kAcceptedKeysKept; ++i) {
        const String key = TOTP::GenerateRandomKey();
        ASSERT_TRUE(TOTP::detail::ValidateTOTPAt(key, std::to_string(TOTP::detail::GenerateTOTPAt(key, now)), now));
    }
    // The oldest key was forgotten to make room.
    EXPECT_TRUE(TOTP::detail::ValidateTOTPAt(first, code, now));
}

TEST(TOTPModule, CodeTextsReadLikeTheCLibrarysDecimalConversion)
{
    // Blanks are skipped anywhere, also between digits, while any other character ends the number:
    // "12ab34" is 12. Values outside 32 bits stop at the nearest limit, including the 24 nines,
    // which would not fit 64 bits either.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        { "", 0 },
        { "abc", 0 },
        { "123 456", 123456 },
        { " 1 2 3", 123 },
        { "\t42", 42 },
        { "-17", -17 },
        { "+0081804", 81804 },
        { "12ab34", 12 },
        { "99999999999", std::numeric_limits<int32_t>::max() },
        { "-99999999999", std::numeric_limits<int32_t>::min() },
        { "999999999999999999999999", std::numeric_limits<int32_t>::max() },
    };
    for (const auto& item : cases)
        EXPECT_EQ(TOTP::detail::CodeValue(item.text), item.value) << "'" << item.text << "'";
}

TEST(TOTPModule, EmptyKeyGivesTheCodeOfTheEmptySecret)
{
    // Second 59 lies in the second 30-second step, 59 / 30 = 1, hence counter 1 on the right.
    EXPECT_EQ(TOTP::detail::GenerateTOTPAt("", 59), TOTP::Hotp({}, 1, 6, &TOTP::HmacSha1));
}

TEST(TOTPModule, PlainTextsGiveTheUnencodedUrl)
{
    EXPECT_EQ(TOTP::GenerateURL("QEN", "alice", "JBFHX9CSUMMI2IFV"),
        "otpauth://totp/QEN:alice?secret=JBFHX9CSUMMI2IFV&issuer=QEN");
    // The hyphen, dot, underscore and tilde are the punctuation marks that URLs may carry
    // unescaped, so they must come through unchanged in both the label and the query.
    EXPECT_EQ(TOTP::GenerateURL("a-b.c_d~", "Z9", "K"), "otpauth://totp/a-b.c_d~:Z9?secret=K&issuer=a-b.c_d~");
}

// Python's parser reads back exactly the texts that went in: one label "issuer:account", one secret, one issuer.
TEST(TOTPModule, UrlsParseBackToTheirTextsWhateverTheyHold)
{
    const struct {
        const char* issuer;
        const char* account;
    } cases[] = {
        { "QEN Test", "alice@example.org" },
        { "Evil&secret=AAAAAAAA", "bob?issuer=x#frag" },
        { "100% sure", "a:b:c" },
        { "Ünïcode 日本", "name+tag@example.org" },
        { "", "" },
        { "tab\tand\nnewline", "slash/and\\back" },
    };
    const String key = TOTP::GenerateRandomKey();
    // The label is split at ":" before it is decoded, so a colon inside a text must arrive escaped
    // or "a:b:c" would yield more than two parts. Latin-1 maps each byte to one character and
    // back, which returns the query's bytes unchanged even where they are UTF-8. Blank values are
    // kept because an empty issuer would otherwise vanish from the result.
    const char* script
        = "import sys, urllib.parse as p\n"
          "for line in open(sys.argv[1]):\n"
          "    u = p.urlsplit(line.rstrip('\\n'))\n"
          "    label = u.path[1:].split(':')\n"
          "    q = p.parse_qs(u.query, keep_blank_values=True, strict_parsing=False, encoding='latin-1')\n"
          "    values = [p.unquote_to_bytes(label[0]), p.unquote_to_bytes(label[1]),\n"
          "              q['secret'][0].encode('latin-1'), q['issuer'][0].encode('latin-1')]\n"
          "    print(u.scheme, u.netloc, len(label), len(q), len(q['secret']), len(q['issuer']),\n"
          "          repr(u.fragment), ' '.join(v.hex() or '-' for v in values))\n";
    // The script and the URLs go into a folder of this test's own, removed when the test ends.
    String pattern = ::testing::TempDir() + "/qen-totp-XXXXXX";
    // mkdtemp replaces the X characters in place, so the folder's path can be taken from pattern
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder(pattern);
    // A destructor does the removal so that it also happens when an ASSERT below returns early. It
    // uses the error-code form of remove_all, so a folder that cannot be removed raises no
    // exception there.
    const struct Cleanup {
        std::filesystem::path path;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup { folder };
    const String scriptPath = (folder / "totp_url_check.py").string();
    const String urlsPath = (folder / "totp_urls.txt").string();
    FILE* file = std::fopen(scriptPath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(script, file);
    std::fclose(file);
    file = std::fopen(urlsPath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (const auto& item : cases)
        std::fprintf(file, "%s\n", TOTP::GenerateURL(item.issuer, item.account, key).c_str());
    // Closing writes out the buffered lines; Python must not start before that.
    std::fclose(file);

    const String output = ToolOutput("python3 " + scriptPath + " " + urlsPath);
    // Matches the script's output, where an empty text is printed as "-" so that the line keeps
    // its number of fields.
    auto hex = [](const String& text) {
        const String value = TOTP::ToHex(TOTP::ByteString(text.begin(), text.end()));
        return value.empty() ? String("-") : value;
    };
    String expected;
    for (const auto& item : cases) {
        // The fixed part reads: scheme, host, two label parts, two query names, one secret, one
        // issuer, no fragment. An "&secret=" let through from an issuer would turn the count of
        // secrets into 2, and an unescaped "#" would fill the fragment.
        expected += (expected.empty() ? "" : "\n") + String("otpauth totp 2 2 1 1 '' ") + hex(item.issuer) + " "
            + hex(item.account) + " " + hex(key) + " " + hex(item.issuer);
    }
    EXPECT_EQ(output, expected);
}
