// Script misuse of the Networking and Audio members in the real player: wrong argument counts, wrong types and foreign
// objects each raise a Lua error with its text that the script can catch, and the run goes on to exit 0.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace QENTest;

namespace {

// Each case runs under pcall; the log gets "Case <name>: <ok> <message>".
std::string MisuseProject()
{
    // The adjacent literals join into a single line of Lua, so a piece needs its trailing space to
    // stay apart from the next, and a "--" comment would swallow the rest of the script. Both
    // values from pcall go through tostring because concatenating a boolean or nil would itself
    // raise an error, outside the pcall, and end the loop early.
    const std::string start
        = "local raw = Networking.ConnectionRaw() "
          "local http = Networking.ConnectionHTTP() "
          "local none = Root.MapStringVariant() "
          "local cases = { "
          "  { 'play none', function() Audio.Play() end }, "
          "  { 'play ten', function() Audio.Play(nil, 1, 1, true, 0, Root.Vector3._New(), false, 0, 0, 0) end }, "
          "  { 'seek one', function() Audio.Seek(nil) end }, "
          "  { 'play foreign', function() Audio.Play(raw) end }, "
          "  { 'listener number', function() Audio.ListenerPosition = 5 end }, "
          "  { 'connect none', function() raw:Connect() end }, "
          "  { 'request numbers', function() http:SendRequest('GET', '/', 5, 5, 5) end }, "
          "  { 'request four', function() http:SendRequest('GET', '/', none, none) end }, "
          "  { 'message foreign', function() raw:SendMessage(1, http, Root.StreamMemory._New()) end }, "
          "} "
          "for _, case in ipairs(cases) do "
          "  local ok, message = pcall(case[2]) "
          "  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
          "    'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(message))) "
          "end";
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"Audio\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

// The case names are the link between the script and the table below: a case added to one needs
// its twin, spelled the same, in the other.
TEST(ModuleMisuse, WrongCallsOfNetworkingAndAudioMembersRaiseCatchableErrors)
{
    // mkdtemp writes the generated name over the X's, so this has to be a writable array, and the
    // path is built from it only afterwards.
    char pattern[] = "/tmp/qen-e2e-misuse-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    // No sound card: OpenAL Soft writes to a file.
    std::ofstream(folder / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << (folder / "out.wav").string() << "\n";
    // Set before the run, once the temporary stream above has closed and so flushed the file, and
    // unset right after it so that later tests in this process do not inherit a path to a deleted
    // folder.
    setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
    QenRunOptions options;
    options.files["project.xml"] = MisuseProject();
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"Audio\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    QenResult result = RunQen(options);
    unsetenv("ALSOFT_CONF");
    // Removed ahead of the checks, since a failing ASSERT in the loop returns from the test at
    // once; the checks need only what result holds.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.exitCode, 0) << result.err << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // Counts leave out the object before the colon: raw:Connect() is reported as 0 arguments.
    // Texts ending in "found: " stop before the name of the offending type, which is left
    // unchecked.
    const struct {
        const char* name;
        const char* message; // the error's text
    } cases[] = {
        { "play none", "Function 'Audio::Play' expected 1 to 9 arguments, but 0 was provided." },
        { "play ten", "Function 'Audio::Play' expected 1 to 9 arguments, but 10 was provided." },
        { "seek one", "Function 'Audio::Seek' expected 2 argument(s), but 1 was provided." },
        { "play foreign", "Value of type 'Root.Audio' expected; found: " },
        { "listener number", "Value of type 'Root.Vector3' expected; found: number" },
        { "connect none",
            "Function 'Networking::ConnectionRaw::Connect' expected 3 to 5 arguments, but 0 was provided." },
        { "request numbers", "Value of type 'Root.MapStringVariant' expected; found: number" },
        { "request four",
            "Function 'Networking::ConnectionHTTP::SendRequest' expected 5 argument(s), but 4 was provided." },
        { "message foreign", "Value of type 'Root.Stream' expected; found: " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With "false" in the prefix, a call that wrongly succeeds logs "true" and is not found.
        const std::string prefix = std::string("App [Info] Case ") + c.name + ": false ";
        const size_t at = result.log.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.log;
        // The rest of the log line: for "play none" the prefix has 33 characters, so a match at
        // 100 with its newline at 200 gives the 67 characters from 133.
        const std::string message
            = result.log.substr(at + prefix.size(), result.log.find('\n', at) - at - prefix.size());
        // A substring match, so text before or after the expected message does not matter.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}
