// The OpenAI module in a project of the real player: the script builds options, messages and moderation inputs,
// sets and reads the two module settings and fills a result by hand; and it sends a chat completion and an image
// generation to a local HTTPS stub of the web API (openai_stub.py) and logs the replies once both are ready.
#include "API/Networking/ChildProcess.h"
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace QENTest;

namespace {

// Joins the rows with line ends into one Lua chunk that becomes the project's Start function, so a
// local declared in one row is visible in the rows after it. The code sits inside a double-quoted
// attribute, which is why it goes through XmlAttribute first.
QenResult RunOpenAIScript(const std::vector<std::string>& rows)
{
    std::string code;
    for (const std::string& row : rows)
        code += row + "\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenAI\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    return RunQen(options);
}

} // namespace

TEST(OpenAIProject, BuildsRecordsSetsTheSettingsAndReadsAResultFilledByHand)
{
    // The rows build on each other, so their order matters. _GetAt_ calls count from 0 while the
    // Lua lists count from 1: _GetAt_Outputs(0) and Outputs[1] name the same output.
    // ReasoningEffort is set through options.Base after the base was handed over, and read back
    // the same way. The key setting is logged only by its length, 13, so that the last check can
    // demand that its text appears nowhere in the log.
    QenResult run = RunOpenAIScript({
        "local base = OpenAI.AIBaseOptions._New2(100, 0.5)",
        "local options = OpenAI.AICompletionOptions._New2(base, {'END'})",
        "options:_Add_LogitBias(OpenAI.AITokenBias._New2(12, -100))",
        "options.Base.ReasoningEffort = OpenAI.AIModelReasoningEffort.high",
        Say("'Options: ' .. options.Base.MaxTokens .. ' ' .. options.Base.Temperature .. ' ' .. "
            "options.Base.ReasoningEffort .. ' ' .. table.concat(options.Stop, ',') .. ' ' .. "
            "options:_GetAt_LogitBias(0).TokenID .. ' ' .. options.LogProbabilities"),
        "local message = OpenAI.AIChatMessage()",
        "message.Role = 'user' message.Content = 'Hello'",
        Say("'Message: ' .. message.Role .. ': ' .. message.Content"),
        "local input = OpenAI.AIModerationInput._New2('https://example.org/a.png', OpenAI.AIModerationType.image)",
        Say("'Input: ' .. input.Input .. ' ' .. input.Type"),
        Say("'Settings before: [' .. OpenAI.AIKeyOpenAI .. '] [' .. OpenAI.AIUser .. ']'"),
        "OpenAI.AIKeyOpenAI = 'sk-e2e-secret'",
        "OpenAI.AIUser = 'player-7'",
        Say("'Settings: ' .. #OpenAI.AIKeyOpenAI .. ' ' .. OpenAI.AIUser"),
        "local result = OpenAI.AIResult()",
        "local output = OpenAI.AIResultOutput()",
        "output.Role = 'assistant' output.Content = 'Hi there' output.FinishReason = 'stop'",
        "result:_Add_Outputs(output)",
        "result.ID = 'chatcmpl-1' result.PromptTokens = 3 result.CompletionTokens = 2 result.TotalTokens = 5",
        "result.Ready = 1",
        Say("'Result: ' .. result.Ready .. ' ' .. result.ID .. ' ' .. #result.Outputs .. ' ' .. "
            "result:_GetAt_Outputs(0).Role .. ': ' .. result:_GetAt_Outputs(0).Content .. ' ' .. "
            "result.Outputs[1].FinishReason .. ' ' .. result.TotalTokens .. ' [' .. result.Error .. ']'"),
        "local verdict = OpenAI.AIModerationResult()",
        "local object = OpenAI.AIModerationResultObject() object.Flagged = 1",
        "local category = OpenAI.AIModerationResultCategory() category.Name = 'violence' category.Score = 0.5",
        "object:_Add_Categories(category) verdict:_Add_Objects(object)",
        Say("'Verdict: ' .. verdict:_GetAt_Objects(0).Flagged .. ' ' .. "
            "verdict:_GetAt_Objects(0):_GetAt_Categories(0).Name .. ' ' .. verdict.Objects[1].Categories[1].Score"),
    });
    // An assertion, not an expectation: at -1 the test stops here and shows the player's error
    // output instead of a row of missing log lines.
    ASSERT_NE(run.exitCode, -1) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    // Each expected line carries its line end, so a longer value cannot pass for a shorter one:
    // 0.55 would not match the verdict's 0.5. In the options line, 2 is what the effort "high"
    // reads as, and the closing 5 is LogProbabilities, which the script leaves at its default.
    for (const char* line : {
             "App [Info] Options: 100 0.5 2 END 12 5\n",
             "App [Info] Message: user: Hello\n",
             "App [Info] Input: https://example.org/a.png 1\n",
             "App [Info] Settings before: [] []\n",
             "App [Info] Settings: 13 player-7\n",
             "App [Info] Result: 1 chatcmpl-1 1 assistant: Hi there stop 5 []\n",
             "App [Info] Verdict: 1 violence 0.5\n",
         })
        EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
    EXPECT_EQ(run.log.find("[Error]"), std::string::npos) << run.log;
    // The key lives in memory only.
    EXPECT_EQ(run.log.find("sk-e2e-secret"), std::string::npos) << run.log;
}

namespace {

// A 3 x 2 PNG in Base64 (written by PIL), the picture the stub returns.
const char* const kPictureBase64
    = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAFUlEQVR4nGPkOiHHwMDAwMDAxAADABEIAPSNR5i4AAAAAElFTkSuQmCC";

// Start sends both requests; the done question logs each result once it is ready (the picture decoded through its
// GUI image format for its size) and ends the run when both are, or once the frames have added up to the limit
// (seconds of tick intervals), logging what is still waiting.
std::string RequestProject(int limit)
{
    // Both request calls hand back a result object at once, whose Ready turns 1 later. The results
    // go into globals because PluginDone is a separate function and could not see locals of Start.
    const std::string start = "OpenAI.AIKeyOpenAI = 'sk-e2e-never-logged' "
                              "local message = OpenAI.AIChatMessage() message.Role = 'user' message.Content = 'Hello?' "
                              "rawset(_G, 'Chat', OpenAI.RequestChatCompletions(OpenAI.AIModelChat.gpt_4o, "
                              "OpenAI.AICompletionOptions._New(), "
                              "{message})) "
                              "rawset(_G, 'Picture', OpenAI.RequestImage(OpenAI.AIModelImage.dall_e_2, 0, 0, 'a dot')) "
                              "rawset(_G, 'Elapsed', 0) rawset(_G, 'Logged', 0)";
    // An opened call with two parentheses left unclosed: each use appends the message expression
    // and then "))". Text added without them would break the whole script.
    const std::string log = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";
    // Logged is set before any line is written, so each result is reported once, the chat line
    // ahead of the image line. Outputs and images are read only when Error is empty. The call that
    // logs the results also returns true, since its last line compares Logged with 1. The limit
    // counts only while nothing is logged: at limit 10, the first frame whose sum exceeds 10
    // writes the "Still waiting" line and ends the run.
    const std::string done = "local t = rawget(_G, 'Elapsed') + Root.SystemInfo.TickInterval rawset(_G, 'Elapsed', t) "
                             "local chat, picture = rawget(_G, 'Chat'), rawget(_G, 'Picture') "
                             "if chat.Ready == 1 and picture.Ready == 1 and rawget(_G, 'Logged') == 0 then "
                             "  rawset(_G, 'Logged', 1) "
                             "  if chat.Error ~= '' then "
        + log + "'Chat error: ' .. chat.Error)) else " + log
        + "'Chat reply: ' .. chat:_GetAt_Outputs(0).Content)) end "
          "  if picture.Error ~= '' then "
        + log + "'Image error: ' .. picture.Error)) else " + log
        + "'Images: ' .. #picture.ResponseImages .. ' ' .. picture:_GetAt_ResponseImages(0).Name)) "
          "    local image = picture:_GetAt_ResponseImages(0) "
          "    local decoded = image.RFImage "
        + log
        + "'Decoded: ' .. image.Width .. ' x ' .. image.Height)) "
          "  end "
          "end "
          "if rawget(_G, 'Logged') == 0 and t > "
        + std::to_string(limit) + " then " + log
        + "'Still waiting: ' .. chat.Ready .. ' ' .. picture.Ready .. ' [' .. chat.Error .. picture.Error .. ']')) "
          "return true end "
          "return rawget(_G, 'Logged') == 1";
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/><Plugins Plugin=\"OpenAI\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// Gives each test a folder with certificates and default replies, and points the player at
// localhost through environment variables. A test then starts its stub if it wants one, sets the
// port, and only then calls Run, because the settings must be in the environment before the player
// starts.
class OpenAIRequestRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array;
        // afterwards it holds the folder's real path.
        char pattern[] = "/tmp/qen-e2e-openai-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_folder = pattern;
        // The certificates must exist before a test body starts its stub with localhost.pem and
        // localhost.key. A fatal failure here makes GoogleTest skip the body, though TearDown
        // still runs.
        ASSERT_EQ(
            std::system(
                ("python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py " + m_folder.string()).c_str()),
            0);
        // Maps each request path to its reply. A body is JSON text stored as a string inside JSON,
        // so its quotes are escaped once for the file and again for C++. The picture needs no
        // escaping, as Base64 has neither quotes nor backslashes.
        const std::string replies
            = std::string("{\"/v1/chat/completions\": {\"body\": \"{\\\"choices\\\": [{\\\"message\\\": "
                          "{\\\"role\\\": \\\"assistant\\\", \\\"content\\\": \\\"Hi from the stub\\\"}}]}\"}, "
                          "\"/v1/images/generations\": {\"body\": \"{\\\"data\\\": [{\\\"b64_json\\\": \\\"")
            + kPictureBase64 + "\\\"}]}\"}}";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a stub is started. A test that wants other replies opens the same file again, which
        // truncates it.
        std::ofstream(m_folder / "replies.json") << replies;
        setenv("QEN_OPENAI_HOST", "localhost", 1);
        setenv("QEN_OPENAI_CA_FILE", (m_folder / "ca.pem").c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole test process, so a time-out of 2 seconds left
        // behind would also govern a later test. Unsetting a name that was not set does no harm,
        // so the list covers tests that set only some of them.
        for (const char* name : { "QEN_OPENAI_HOST", "QEN_OPENAI_PORT", "QEN_OPENAI_CA_FILE", "QEN_OPENAI_TIMEOUT" })
            unsetenv(name);
        // The stub is a local of the test body, so it has already been destroyed when its folder
        // goes.
        std::filesystem::remove_all(m_folder);
    }

    // The limit is in seconds and reaches the project's done question. The default of 10 suits
    // replies that come at once; tests about failing requests pass 100, so that a run ended by the
    // limit is easy to tell from one ended by the failures.
    QenResult Run(int limit = 10)
    {
        QenRunOptions options;
        options.files["project.xml"] = RequestProject(limit);
        options.files["API/plugins.xml"]
            = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/><Plugin Name=\"Networking\"/>"
              "<Plugin Name=\"OpenAI\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
        options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
        return RunQen(options);
    }

    // The stub's record, one line per request, so the tests count line ends to learn how many
    // requests went out. Read it after Run has returned.
    std::string Recorded() { return ReadFileBytes(m_folder / "record.jsonl"); }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(OpenAIRequestRun, AChatCompletionAndAnImageGenerationAnswerThroughTheStub)
{
    NetTest::ChildProcess stub({ "python3", QENTest::SourceFolder() + "/tests/API/OpenAI/openai_stub.py",
        (m_folder / "localhost.pem").string(), (m_folder / "localhost.key").string(),
        (m_folder / "record.jsonl").string(), (m_folder / "replies.json").string() });
    // The stub's output begins with its port. Waiting for the line end makes sure the number is
    // whole: "43127" read too early could come out as 431.
    ASSERT_TRUE(stub.WaitFor("\n"));
    setenv("QEN_OPENAI_PORT", std::to_string(std::atoi(stub.Output().c_str())).c_str(), 1);
    QenResult result = Run();
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] Chat reply: Hi from the stub\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] Images: 1 _InstantRes_\n"), std::string::npos) << result.log;
    // 3 x 2 is the size of kPictureBase64, so this line needs the Base64 text and the PNG inside
    // it both to be decoded.
    EXPECT_NE(result.log.find("App [Info] Decoded: 3 x 2\n"), std::string::npos) << result.log;
    const std::string record = Recorded();
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2) << record;
    EXPECT_NE(record.find("\"path\": \"/v1/chat/completions\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"path\": \"/v1/images/generations\""), std::string::npos) << record;
    // The key must reach the service as a bearer token, yet the loop below must not find it in any
    // of the run's log files on disk.
    EXPECT_NE(record.find("Bearer sk-e2e-never-logged"), std::string::npos) << record;
    for (const std::string& name : result.logFiles)
        EXPECT_EQ(ReadFileBytes(std::filesystem::path(result.folder) / "Logs" / name).find("sk-e2e-never-logged"),
            std::string::npos)
            << name;
}

// A service that takes the requests and never answers: past the time-out both results are ready with its text (the
// image request, queued behind the chat one, never went out), and the run ends through them, long before its own
// limit.
TEST_F(OpenAIRequestRun, RepliesThatNeverComeTimeOutAndTheRunEnds)
{
    // Replaces the replies SetUp wrote, and must come before the stub starts. The plain string
    // "silent" stands where a reply object would be.
    std::ofstream(m_folder / "replies.json")
        << R"({"/v1/chat/completions": "silent", "/v1/images/generations": "silent"})";
    NetTest::ChildProcess stub({ "python3", QENTest::SourceFolder() + "/tests/API/OpenAI/openai_stub.py",
        (m_folder / "localhost.pem").string(), (m_folder / "localhost.key").string(),
        (m_folder / "record.jsonl").string(), (m_folder / "replies.json").string() });
    ASSERT_TRUE(stub.WaitFor("\n"));
    setenv("QEN_OPENAI_PORT", std::to_string(std::atoi(stub.Output().c_str())).c_str(), 1);
    // The same 2 appears in the expected error texts below; change them together.
    setenv("QEN_OPENAI_TIMEOUT", "2", 1);
    QenResult result = Run(100);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // Both requests fail, yet the exit code stays 0: the time-outs are reported through the
    // results' Error text.
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(result.log.find("Still waiting"), std::string::npos) << result.log;
    for (const char* line : { "App [Info] Chat error: No reply from the OpenAI service within 2 seconds.\n",
             "App [Info] Image error: No reply from the OpenAI service within 2 seconds.\n" })
        EXPECT_NE(result.log.find(line), std::string::npos) << result.log;
    const std::string record = Recorded();
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << record;
    EXPECT_NE(record.find("\"path\": \"/v1/chat/completions\""), std::string::npos) << record;
}

// With no service at all the client's refused connects are logged as warnings (which make the player's exit code
// 1) and retried; the requests end with the time-out's text.
TEST_F(OpenAIRequestRun, WithoutAServiceBothRequestsTimeOut)
{
    // No stub is started in this test, so connects to this port are expected to be refused.
    setenv("QEN_OPENAI_PORT", "9", 1);
    setenv("QEN_OPENAI_TIMEOUT", "2", 1);
    QenResult result = Run(100);
    ASSERT_NE(result.exitCode, -1) << result.err;
    // Only fatal entries are ruled out and the exit code is not compared with 0, because the
    // refused connects log warnings.
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Still waiting"), std::string::npos) << result.log;
    for (const char* line : { "App [Info] Chat error: No reply from the OpenAI service within 2 seconds.\n",
             "App [Info] Image error: No reply from the OpenAI service within 2 seconds.\n" })
        EXPECT_NE(result.log.find(line), std::string::npos) << result.log;
}

// A reply the HTTP client cannot read ends its request at once with the client's cause; the stub keeps each
// connection open after its broken reply, so the run ends only through the two failures (its own limit is far).
TEST_F(OpenAIRequestRun, BrokenRepliesFailBothRequestsAtOnceWithTheirCause)
{
    // Raw replies go out as written, headers included. The first announces chunks and gives "zz"
    // as a chunk size, which is not hexadecimal; the second gives "many" as its Content-Length.
    // The raw literals keep \r\n as JSON escapes, which become line ends when the file is parsed.
    std::ofstream(m_folder / "replies.json")
        << R"({"/v1/chat/completions": {"raw": "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},)"
           R"( "/v1/images/generations": {"raw": "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n{}"}})";
    NetTest::ChildProcess stub({ "python3", QENTest::SourceFolder() + "/tests/API/OpenAI/openai_stub.py",
        (m_folder / "localhost.pem").string(), (m_folder / "localhost.key").string(),
        (m_folder / "record.jsonl").string(), (m_folder / "replies.json").string() });
    ASSERT_TRUE(stub.WaitFor("\n"));
    setenv("QEN_OPENAI_PORT", std::to_string(std::atoi(stub.Output().c_str())).c_str(), 1);
    QenResult result = Run(100);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.log.find("Still waiting"), std::string::npos) << result.log;
    // An empty string means every line was found in this order. Both engine errors come before the
    // script's lines, since the script logs nothing until both results are ready.
    EXPECT_EQ(MissingInOrder(result.log,
                  { "Engine [Error] Invalid HTTP response from localhost: a chunk size line is not a hexadecimal "
                    "number.\n",
                      "Engine [Error] Invalid HTTP response from localhost: its Content-Length is not a length.\n",
                      "App [Info] Chat error: Invalid HTTP response from localhost: a chunk size line is not a "
                      "hexadecimal number.\n",
                      "App [Info] Image error: Invalid HTTP response from localhost: its Content-Length is not a "
                      "length.\n" }),
        "")
        << result.log;
    const std::string record = Recorded();
    // Two requests, against one in the silent case: the failed chat request no longer holds up the
    // image request queued behind it.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2) << record;
}
