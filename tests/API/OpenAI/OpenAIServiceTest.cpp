// The five requests against a local HTTPS stub of the web API (openai_stub.py, a test CA from certs.py): what each
// sends, what the replies fill in, the shared connection, replies that never come or come malformed, and error and
// reply parsing as tables.
#include "OpenAIFixture.h"

#include "API/GUI/RFImage.h"
#include "API/Networking/ChildProcess.h"
#include "API/Networking/ConnectionHTTP.h"
#include "API/Networking/RequestResult.h"
#include "API/OpenAI/OpenAIInternal.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/text/Text.h"
#include "API/Root/variant/Variant.h"
#include "Base/Base64.h"
#include "Base/Files.h"
#include "Engine/FrameTick.h"
#include "TestPaths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <zlib.h>

namespace OpenAITest {

using Root::MapStringVariant;

namespace {

// The chat reply that several tests serve. The first test compares its fields one by one with the
// result; tests that only need some usable reply send it too, even for the plain completions path.
const char* const kChatReply = R"({"id": "chatcmpl-7", "object": "chat.completion",
    "choices": [{"index": 0, "message": {"role": "assistant", "content": "Hello there"}, "finish_reason": "stop"}],
    "usage": {"prompt_tokens": 9, "completion_tokens": 3, "total_tokens": 12}})";

// A PNG of the size, grey, made with zlib; the bytes are what the reply carries in Base64.
String MakePng(uint32_t width, uint32_t height)
{
    // PNG stores its integers with the high byte first. The conversion to char keeps the low eight
    // bits of each shift, so 256 becomes the bytes 0, 0, 1, 0.
    auto be32 = [](uint32_t value) {
        return String { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    };
    // A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
    // CRC covers the type and the data, which is why the two are joined in body first.
    auto chunk = [&](const String& type, const String& data) {
        String body = type + data;
        return be32(uint32_t(data.size())) + body
            + be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // Each row starts with a filter byte, 0 for no filter, followed by one grey byte per pixel. A
    // 4 x 4 picture thus gives 4 rows of 5 bytes, 20 in all, before packing.
    String raw;
    for (uint32_t y = 0; y < height; ++y)
        raw += String(1, '\0') + String(width, char(0x80));
    // compressBound gives the largest size the packed data can have, and compress overwrites size
    // with the length it really used. Without the resize that follows, the unused zero bytes would
    // end up inside the IDAT chunk.
    uLongf size = compressBound(uLong(raw.size()));
    String packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    // After the two sizes come bit depth 8, colour type 0 (grey), and 0 for the compression
    // method, the filter method and no interlacing, which makes the 13 bytes a PNG header must
    // have.
    const String header = be32(width) + be32(height) + String { 8, 0, 0, 0, 0 };
    // The same size gives the same bytes on every call, and tests rely on it: they call MakePng
    // again to get the bytes they expect instead of keeping the first copy.
    return String("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// Quotes a text as a JSON string by letting the dictionary writer do the escaping: the text is
// written under the key "v" and its value is then cut out, quotes included. For the text a"b the
// writer's {"v": "a\"b"} leaves "a\"b".
String JsonQuoted(const String& text)
{
    MapStringVariant holder;
    holder.Set("v", Root::Variant(text));
    const String json = Root::Text::Func_WriteJSONDictionary(holder);
    // The key holds no colon, so the first one is the separator even when the text has colons of
    // its own. Likewise the last quote in the output closes the value, because a quote inside the
    // text comes before it.
    const size_t colon = json.find(':');
    const size_t end = json.rfind('"');
    // The search for the opening quote starts at the colon, which skips the quotes around the key.
    // The 1 added to the length keeps the closing quote.
    return json.substr(json.find('"', colon), end - json.find('"', colon) + 1);
}

// A picture as an image request is given one: an instant image over the PNG's bytes.
QEN::StrongPtr<Root::Image> Picture(uint32_t width, uint32_t height)
{
    return OpenAI::CreateInstantImage({ MakePng(width, height) }, {}, { "image/png" });
}

// Width x height of a PNG file part as the stub records it (hex), read from its header; "" when it is no PNG.
String PngSizeOfHex(const String& hex)
{
    String bytes;
    // Two hex digits make one byte, so "89" becomes 0x89. The bound i + 1 leaves out an odd digit
    // at the end, and stoi throws on a pair that does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    // 24 bytes are the signature (8), the chunk's length (4), its type (4), the width (4) and the
    // height (4). The size is tested first, so the comparison at 12 and the reads up to byte 23
    // stay inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, String("\x89PNG\r\n\x1a\n", 8)) != 0 || bytes.compare(12, 4, "IHDR"))
        return "";
    // Each byte goes through uint8_t before it is widened. Where char is signed, a byte such as
    // 0x80 would otherwise become negative and set all the bits above it.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16)
            | (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // The width lies at offset 16 and the height at 20, right after the IHDR type.
    return std::to_string(be32(16)) + "x" + std::to_string(be32(20));
}

} // namespace

// Surrounds each test with a folder and environment variables of its own, while the certificates
// are shared. A test calls StartStub first, because that sets the port, then makes requests and
// drives them with Pump, since nothing moves without frames. Received then shows what arrived at
// the server, and SentBody joins these steps for tests that look only at the body.
class OpenAIService : public OpenAIFixture {
protected:
    // One test CA and server certificate for the whole suite: making them takes seconds.
    static void SetUpTestSuite()
    {
        OpenAIFixture::SetUpTestSuite();
        char pattern[] = "/tmp/qen-openai-certs-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal. It returns null when the folder cannot be made.
        ASSERT_TRUE(mkdtemp(pattern));
        s_certificates = pattern;
        // The call waits for the script to end, so the certificate files are there before the
        // first test names them. A result other than 0 stops the suite's setup here.
        ASSERT_EQ(std::system(("python3 " + QENTest::SourceFolder() + "/tests/API/Networking/certs.py "
                      + s_certificates.string())
                                  .c_str()),
            0);
    }
    // The folder has to outlive the last test, since every SetUp points the CA variable into it
    // and StartStub passes the server's certificate and key from it.
    static void TearDownTestSuite() { std::filesystem::remove_all(s_certificates); }

    void SetUp() override
    {
        OpenAIFixture::SetUp();
        // Pictures are decoded through the conversion search, which walks the format prototypes.
        Root::MakeFormatPrototypes();
        // The connection's tick runs only for a started engine, as in the player.
        m_engine->mAppStarted = true;
        // A new folder per test keeps the record file apart, so the requests counted in one test
        // cannot include those of another.
        char pattern[] = "/tmp/qen-openai-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_folder = pattern;
        // The code under test takes its server and CA from the environment; the 1 replaces a value
        // already set outside. The port is missing here because it is known only once StartStub
        // has a running stub.
        setenv("QEN_OPENAI_HOST", "localhost", 1);
        setenv("QEN_OPENAI_CA_FILE", (s_certificates / "ca.pem").c_str(), 1);
    }
    void TearDown() override
    {
        // Ticks and waits of this test's objects and engine must not reach the next test.
        Root::SystemInfo::GetTicks().clear();
        Root::SystemInfo::WaitCallbacks.clear();
        // The stub object goes before the folder is deleted, because the stub's record and reply
        // files are in that folder.
        m_stub.reset();
        // The environment belongs to the whole process, so what is left set would reach the next
        // test. The time-out is in the list because single tests set it and do not restore it
        // themselves.
        for (const char* name : { "QEN_OPENAI_HOST", "QEN_OPENAI_PORT", "QEN_OPENAI_CA_FILE", "QEN_OPENAI_TIMEOUT" })
            unsetenv(name);
        std::filesystem::remove_all(m_folder);
        // Empties the global format list again, so the prototypes do not pile up when the next
        // SetUp makes them.
        Root::ResourceFormat::ResourceFormats.clear();
        OpenAIFixture::TearDown();
    }

    // Starts the stub with its replies (path -> JSON reply object text) and points the settings at it.
    void StartStub(const std::map<String, String>& replies)
    {
        // Builds the JSON object by hand. While the table is still the single "{" no comma is
        // written, so an empty map gives "{}". The replies are inserted as they are and must be
        // valid JSON; paths are quoted but not escaped.
        String table = "{";
        for (const auto& [path, reply] : replies)
            table += String(table.size() > 1 ? ", " : "") + "\"" + path + "\": " + reply;
        // The file has to be complete before the process starts, since its name is handed over on
        // the command line.
        QEN::SaveFileBytes((m_folder / "replies.json").string(), table + "}");
        // The arguments are, in order, the server certificate, its key, the file the stub writes
        // requests to and the file it takes its replies from. A second call in one test replaces
        // the stub object.
        m_stub = std::make_unique<NetTest::ChildProcess>(
            std::vector<std::string> { "python3", QENTest::SourceFolder() + "/tests/API/OpenAI/openai_stub.py",
                (s_certificates / "localhost.pem").string(), (s_certificates / "localhost.key").string(),
                (m_folder / "record.jsonl").string(), (m_folder / "replies.json").string() });
        // The stub's first line of output is its port. Waiting for the line's end, not just for
        // some output, rules out reading half a number, such as 43 out of 43210.
        ASSERT_TRUE(m_stub->WaitFor("\n"));
        // atoi stops at the line's end, so turning the number back into text leaves the digits
        // alone. Requests made before this point would not find the stub.
        setenv("QEN_OPENAI_PORT", std::to_string(std::atoi(m_stub->Output().c_str())).c_str(), 1);
    }

    // The body travels as a JSON string inside the reply object, so a JSON body is escaped once
    // more: {"a": 1} becomes {"body": "{\"a\": 1}"}. This also allows bodies that are not JSON.
    static String Reply(const String& body) { return "{\"body\": " + JsonQuoted(body) + "}"; }

    // Runs frames until done or the time is up; whether done.
    bool Pump(const std::function<bool()>& done, double seconds = 20)
    {
        // The steady clock does not jump when the system time is changed, so the limit holds in
        // real seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The frame runs before the check, so at least one frame passes even when the condition
        // already holds. A condition that stays false keeps frames running for the whole time,
        // which tests use to give an unwanted request the chance to show up.
        while (std::chrono::steady_clock::now() < end) {
            QEN::RunFrameTick();
            if (done())
                return true;
        }
        return false;
    }

    // The requests the stub received, in order.
    std::vector<MapStringVariant> Received()
    {
        // The file is read anew on each call, so the list covers all requests since it was
        // created. A missing file means that nothing has arrived yet and gives an empty list.
        // Reading is limited to 0x1000000 bytes, 16 MiB.
        std::vector<MapStringVariant> records;
        const String text = QEN::PathExists((m_folder / "record.jsonl").string())
            ? QEN::ReadFileBytes((m_folder / "record.jsonl").string(), 0, 0x1000000)
            : String();
        size_t start = 0;
        // A record counts once its line is ended, so one still being written is left out rather
        // than read in part. For "A\nB\n" the ends are 1 and 3; start then becomes 4, where no
        // further line end is found.
        for (size_t end = text.find('\n'); end != String::npos; start = end + 1, end = text.find('\n', start))
            records.push_back(Root::Text::Func_ReadJSONDictionary(text.substr(start, end - start)));
        return records;
    }

    // Sends a request with the stub answering every text path with an empty chat reply, and returns what the
    // stub received as JSON.
    MapStringVariant SentBody(const std::function<QEN::StrongPtr<OpenAI::AIResult>()>& request)
    {
        // Counting first lets a test call this many times on one stub: exactly one record must be
        // added, and the last one is the request just made.
        const size_t before = Received().size();
        QEN::StrongPtr<OpenAI::AIResult> result = request();
        // EXPECT is used because the fatal ASSERT macros return without a value and so do not
        // compile in a function that returns one. A null result stops the condition before Pump
        // can use it.
        EXPECT_TRUE(result && Pump([&] { return result->Ready; })) << m_log.Text();
        const std::vector<MapStringVariant> records = Received();
        EXPECT_EQ(records.size(), before + 1);
        // With no record at all an empty dictionary is returned, so the caller's checks fail
        // normally instead of reading the back of an empty vector.
        return records.empty() ? MapStringVariant() : records.back().Get("json").Get_SafeDictionary();
    }

    // Set once per suite and read by each test: ca.pem is what the client trusts, localhost.pem
    // and localhost.key are what the stub presents.
    static inline std::filesystem::path s_certificates;
    // Holds this test's replies.json, which goes to the stub, and record.jsonl, which comes back
    // from it.
    std::filesystem::path m_folder;
    // Null until StartStub runs, so a test that needs no server pays nothing for one.
    std::unique_ptr<NetTest::ChildProcess> m_stub;
};

TEST_F(OpenAIService, AChatCompletionGoesOutWithItsHeadersAndItsReplyFillsTheResult)
{
    StartStub({ { "/v1/chat/completions", Reply(kChatReply) } });
    OpenAI::AIKeyOpenAI = "sk-test-key";
    OpenAI::AIUser = "player-1";
    OpenAI::AIChatMessage message;
    message.Role = "user";
    message.Content = "Hi";
    QEN::StrongPtr<OpenAI::AIResult> result
        = OpenAI::RequestChatCompletions(3, OpenAI::AICompletionOptions(), { message });
    ASSERT_TRUE(result);
    // The call only starts the request. No frame has run yet, so the result is still empty and not
    // ready.
    EXPECT_FALSE(result->Ready);
    ASSERT_TRUE(Pump([&] { return result->Ready; })) << m_log.Text();
    EXPECT_EQ(result->Error, "");
    ASSERT_EQ(result->Outputs.size(), 1u);
    EXPECT_EQ(result->Outputs[0].Role, "assistant");
    EXPECT_EQ(result->Outputs[0].Content, "Hello there");
    EXPECT_EQ(result->Outputs[0].FinishReason, "stop");
    EXPECT_EQ(result->ID, "chatcmpl-7");
    EXPECT_EQ(result->PromptTokens, 9);
    EXPECT_EQ(result->TotalTokens, 12);

    const std::vector<MapStringVariant> records = Received();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Get("method").Get_SafeString(), "POST");
    EXPECT_EQ(records[0].Get("path").Get_SafeString(), "/v1/chat/completions");
    const MapStringVariant headers = records[0].Get("headers").Get_SafeDictionary();
    EXPECT_EQ(headers.Get("accept").Get_SafeString(), "application/json");
    EXPECT_EQ(headers.Get("authorization").Get_SafeString(), "Bearer sk-test-key");
    EXPECT_EQ(headers.Get("content-type").Get_SafeString(), "application/json");
    const MapStringVariant body = records[0].Get("json").Get_SafeDictionary();
    EXPECT_EQ(body.Get("user").Get_SafeString(), "player-1");
    // The model is passed as an index: 3 in the list of chat models stands for this name.
    EXPECT_EQ(body.Get("model").Get_SafeString(), "gpt-4o");
    // The key has to go out in the header and still stay out of the log.
    EXPECT_EQ(m_log.Text().find("sk-test-key"), String::npos) << m_log.Text();
}

TEST_F(OpenAIService, RequestsShareOneConnectionAndEachIsSentOnce)
{
    StartStub({ { "/v1/chat/completions", Reply(kChatReply) }, { "/v1/completions", Reply(kChatReply) } });
    // The first two requests are made before any frame runs, so they wait on the connection
    // together, and the records below must show them in the order in which they were made.
    QEN::StrongPtr<OpenAI::AIResult> first = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    QEN::StrongPtr<OpenAI::AIResult> second = OpenAI::RequestCompletions(0, OpenAI::AICompletionOptions(), { "a" });
    // Keeping this pointer makes the later comparison reliable: while it is held the object cannot
    // be freed, so a new connection could not turn up at the same address.
    QEN::StrongPtr<Networking::ConnectionHTTP> connection = OpenAI::SharedConnection();
    ASSERT_TRUE(Pump([&] { return first->Ready && second->Ready; })) << m_log.Text();
    EXPECT_EQ(OpenAI::SharedConnection().Ptr(), connection.Ptr());
    // Made after the first two have finished, so it shows that the connection stays usable once it
    // has nothing left to do.
    QEN::StrongPtr<OpenAI::AIResult> third = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(Pump([&] { return third->Ready; })) << m_log.Text();
    const std::vector<MapStringVariant> records = Received();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Get("path").Get_SafeString(), "/v1/chat/completions");
    EXPECT_EQ(records[1].Get("path").Get_SafeString(), "/v1/completions");
    // The stub notes on which of its connections a request came in. The value 1 in all three
    // records means that they arrived over the first one.
    for (const MapStringVariant& record : records)
        EXPECT_EQ(record.Get("connection").Get_SafeInt(), 1);
    // No user set: no "user" member; no key set: "Bearer " alone.
    EXPECT_FALSE(records[0].Get("json").Get_SafeDictionary().Exists("user"));
    EXPECT_EQ(records[0].Get("headers").Get_SafeDictionary().Get("authorization").Get_SafeString(), "Bearer ");
}

TEST_F(OpenAIService, TextBodiesFollowTheModelAndTheOptions)
{
    // No replies are listed, so the stub answers each request with its own default; here what was
    // sent is of interest, not what came back.
    StartStub({});
    OpenAI::AICompletionOptions defaults;
    MapStringVariant body = SentBody([&] { return OpenAI::RequestChatCompletions(3, defaults, {}); });
    EXPECT_EQ(body.Get("max_tokens").Get_SafeInt(), 256);
    // Chat model 3 takes its limit as max_tokens; model 12 further down uses max_completion_tokens
    // and also sends the effort.
    EXPECT_FALSE(body.Exists("max_completion_tokens") || body.Exists("reasoning_effort"));
    EXPECT_TRUE(body.Get("logprobs").Get_Bool());
    EXPECT_EQ(body.Get("top_logprobs").Get_SafeInt(), 5);
    EXPECT_FALSE(body.Exists("stop") || body.Exists("best_of") || body.Exists("response_format"));
    // An absent member also reads as a dictionary of size 0, so the next check asks for its
    // existence too: the bias is sent as an empty object, not left out.
    EXPECT_EQ(body.Get("logit_bias").Get_SafeDictionary().Get_Size(), 0);
    EXPECT_TRUE(body.Get("logit_bias").Get_SafeDictionary() == MapStringVariant() && body.Exists("logit_bias"));
    EXPECT_EQ(body.Get("temperature").Get_SafeFloat(), 1.0f);
    EXPECT_EQ(body.Get("presence_penalty").Get_SafeFloat(), 0.0f);

    OpenAI::AICompletionOptions options;
    // Effort 2 is the one sent as "high". These options are used for chat, completions and
    // responses in turn, so the checks show how each request writes the same values.
    options.Base.ReasoningEffort = 2;
    // Zero turns the log probabilities off for chat, where logprobs becomes false and top_logprobs
    // disappears. The completions request sends the same value as the number 0.
    options.LogProbabilities = 0;
    // A set value is sent even when it is 1, whereas the default options above leave best_of out.
    options.BestOf = 1;
    options.Stop = { "END" };
    // Token numbers are the keys here. JSON keys are text, so they arrive as "12" and "-7", the
    // negative one with its sign.
    options.LogitBias = { { 12, -100.0f }, { -7, 2.5f } };
    options.Base.ResponseSchema.Set("type", Root::Variant(String("object")));
    // Role and name stay empty, and empty members are left out: the check further down finds one
    // member in this message, the content.
    OpenAI::AIChatMessage plain;
    plain.Content = "only content";
    OpenAI::AIChatMessage named;
    named.Role = "user";
    named.Name = "ann";
    named.Content = "hi";
    body = SentBody([&] { return OpenAI::RequestChatCompletions(12, options, { plain, named }, 4); });
    EXPECT_EQ(body.Get("model").Get_SafeString(), "o3-mini");
    EXPECT_EQ(body.Get("max_completion_tokens").Get_SafeInt(), 256);
    EXPECT_FALSE(body.Exists("max_tokens") || body.Exists("top_logprobs"));
    EXPECT_EQ(body.Get("reasoning_effort").Get_SafeString(), "high");
    EXPECT_FALSE(body.Get("logprobs").Get_Bool());
    EXPECT_EQ(body.Get("best_of").Get_SafeInt(), 1);
    EXPECT_EQ(body.Get("stop").Get_SafeArray().size(), 1u);
    const MapStringVariant bias = body.Get("logit_bias").Get_SafeDictionary();
    EXPECT_EQ(bias.Get("12").Get_SafeFloat(), -100.0f);
    EXPECT_EQ(bias.Get("-7").Get_SafeFloat(), 2.5f);
    const QEN::Array<Root::Variant> messages = body.Get("messages").Get_SafeArray();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Get_SafeDictionary().Get_Size(), 1);
    EXPECT_EQ(messages[1].Get_SafeDictionary().Get("name").Get_SafeString(), "ann");
    const MapStringVariant format = body.Get("response_format").Get_SafeDictionary();
    EXPECT_EQ(format.Get("type").Get_SafeString(), "json_schema");
    EXPECT_EQ(format.Get("schema").Get_SafeDictionary().Get("type").Get_SafeString(), "object");

    // The fourth argument changes nothing.
    EXPECT_TRUE(SentBody([&] { return OpenAI::RequestChatCompletions(3, defaults, { named }, 1); })
        == SentBody([&] { return OpenAI::RequestChatCompletions(3, defaults, { named }, 9); }));

    // Completions count their models in a list of their own, so index 1 is not chat model 1. The
    // last two arguments are the suffix and the echo.
    body = SentBody([&] { return OpenAI::RequestCompletions(1, options, { "p1", "p2" }, 1, "tail", true); });
    EXPECT_EQ(body.Get("model").Get_SafeString(), "text-davinci-002");
    EXPECT_EQ(body.Get("prompt").Get_SafeArray().size(), 2u);
    EXPECT_EQ(body.Get("suffix").Get_SafeString(), "tail");
    EXPECT_TRUE(body.Get("echo").Get_Bool());
    EXPECT_EQ(body.Get("logprobs").Get_SafeInt(), 0);
    EXPECT_EQ(body.Get("max_tokens").Get_SafeInt(), 256);
    body = SentBody([&] { return OpenAI::RequestCompletions(0, defaults, {}); });
    // The suffix is empty by default and then has no member, unlike the instructions of a
    // responses request below, which are sent even when empty.
    EXPECT_FALSE(body.Exists("suffix"));
    EXPECT_FALSE(body.Get("echo").Get_Bool());

    body = SentBody([&] { return OpenAI::RequestResponses(7, defaults.Base, "ignored", "", { named }); });
    EXPECT_EQ(body.Get("model").Get_SafeString(), "gpt-4.1-nano");
    EXPECT_TRUE(body.Exists("instructions"));
    EXPECT_EQ(body.Get("max_output_tokens").Get_SafeInt(), 256);
    EXPECT_FALSE(body.Exists("max_tokens") || body.Exists("reasoning") || body.Exists("text"));
    // The same message keeps its name in a chat request but loses it in a responses request.
    EXPECT_FALSE(body.Get("input").Get_SafeArray()[0].Get_SafeDictionary().Exists("name"));
    body = SentBody([&] { return OpenAI::RequestResponses(9, options.Base, "", "be brief", {}); });
    // A responses request nests what chat writes flat: the effort lies under "reasoning" and the
    // schema under "text" and "format", where it is also given a fixed name.
    EXPECT_EQ(body.Get("reasoning").Get_SafeDictionary().Get("effort").Get_SafeString(), "high");
    const MapStringVariant textFormat = body.Get("text").Get_SafeDictionary().Get("format").Get_SafeDictionary();
    EXPECT_EQ(textFormat.Get("name").Get_SafeString(), "JSON_Schema");
    EXPECT_EQ(textFormat.Get("type").Get_SafeString(), "json_schema");
}

TEST_F(OpenAIService, ModerationSendsTheInputsInOrderAndReadsTheVerdicts)
{
    // The reply has gaps on purpose. "unlisted" has a score but no category, so two categories are
    // expected and not three, and the second result has no "flagged", which reads as false.
    StartStub(
        { { "/v1/moderations", Reply(R"({"results": [{"flagged": true, "categories": {"violence": true, "hate": false},
            "category_scores": {"violence": 0.75, "hate": 0.125, "unlisted": 0.5}}, {"categories": {}}]})") } });
    OpenAI::AIUser = "u-9";
    // The second value is the kind of input: 0 is text and 1 is an image address. Kind 5 is
    // neither and goes out as an empty object, so the inputs after or before it would keep their
    // positions.
    QEN::StrongPtr<OpenAI::AIModerationResult> result
        = OpenAI::RequestModeration({ { "some text", 0 }, { "https://example.org/a.png", 1 }, { "x", 5 } });
    ASSERT_TRUE(Pump([&] { return result->Ready; })) << m_log.Text();
    ASSERT_EQ(result->Objects.size(), 2u);
    EXPECT_TRUE(result->Objects[0].Flagged);
    EXPECT_FALSE(result->Objects[1].Flagged);
    ASSERT_EQ(result->Objects[0].Categories.size(), 2u);
    // The checks go by name, so they do not depend on the order of the categories. Both scores are
    // sums of powers of two, which a float holds exactly, so comparing for equality is sound.
    for (const OpenAI::AIModerationResultCategory& category : result->Objects[0].Categories) {
        EXPECT_EQ(category.Flagged, category.Name == "violence");
        EXPECT_EQ(category.Score, category.Name == "violence" ? 0.75f : 0.125f);
    }
    const MapStringVariant body = Received().at(0).Get("json").Get_SafeDictionary();
    EXPECT_EQ(body.Get("model").Get_SafeString(), "omni-moderation-latest");
    EXPECT_EQ(body.Get("user").Get_SafeString(), "u-9");
    const QEN::Array<Root::Variant> inputs = body.Get("input").Get_SafeArray();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].Get_SafeDictionary().Get("text").Get_SafeString(), "some text");
    EXPECT_EQ(inputs[1].Get_SafeDictionary().Get("type").Get_SafeString(), "image");
    EXPECT_EQ(inputs[1].Get_SafeDictionary().Get("image_url").Get_SafeString(), "https://example.org/a.png");
    EXPECT_EQ(inputs[2].Get_SafeDictionary().Get_Size(), 0);
}

TEST_F(OpenAIService, AnImageGenerationGivesOneImagePerPicture)
{
    String data;
    // The sizes all differ and one is not square, so pictures in the wrong order or a swapped
    // width and height would be noticed.
    const std::pair<uint32_t, uint32_t> sizes[] = { { 4, 4 }, { 8, 2 }, { 1, 1 } };
    for (const auto& [width, height] : sizes)
        data += String(data.empty() ? "" : ", ") + "{\"b64_json\": \"" + QEN::EncodeBase64(MakePng(width, height))
            + "\"}";
    // A fourth entry that is not Base64 follows the three pictures, to see what one bad entry does
    // to the rest.
    StartStub({ { "/v1/images/generations", Reply("{\"data\": [" + data + ", {\"b64_json\": \"***\"}]}") } });
    // Indexes again: model 1, quality 1 and style 0 are sent as dall-e-3, hd and vivid. The count
    // of 0 is passed on unchanged as "n".
    QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestImage(1, 1, 0, "a cat", 0, 256, 512);
    ASSERT_TRUE(result);
    ASSERT_TRUE(Pump([&] { return result->Ready; })) << m_log.Text();
    EXPECT_EQ(result->Error, "");
    // The bad entry still takes its place, so the images keep the positions they have in the
    // reply. It is logged as a warning and leaves the result's error empty.
    ASSERT_EQ(result->ResponseImages.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        const QEN::StrongPtr<Root::Image>& image = result->ResponseImages[i];
        EXPECT_EQ(image->Name, "_InstantRes_");
        QEN::StrongPtr<Root::RFMemoryFiles> files = image->ConvertFormatAs<Root::RFMemoryFiles>(false);
        ASSERT_TRUE(files);
        ASSERT_EQ(files->Files.size(), 1u);
        EXPECT_EQ(files->Files[0].ContentType, "image/png");
        // The stream must hold the picture's PNG bytes exactly as sent, not a re-encoded copy.
        EXPECT_EQ(files->Files[0].Stream.Get_Data(), MakePng(sizes[i].first, sizes[i].second));
        // Undecoded until asked: then the image format gives the size the picture was made with.
        EXPECT_EQ(image->Width, 0);
        // A second pointer to the same image, so the size that decoding fills in can be read
        // through the first one below.
        QEN::StrongPtr<Root::Image> decoded = image;
        ASSERT_TRUE(GUI::RFImage::Of(decoded));
        EXPECT_EQ(image->Width, int32_t(sizes[i].first));
        EXPECT_EQ(image->Height, int32_t(sizes[i].second));
    }
    EXPECT_EQ(result->ResponseImages[3]->Name, "_InstantRes_");
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Warning, "Could not decode image data in OpenAI reply."))
        << m_log.Text();
    const MapStringVariant body = Received().at(0).Get("json").Get_SafeDictionary();
    EXPECT_EQ(body.Get("size").Get_SafeString(), "256x512");
    EXPECT_EQ(body.Get("n").Get_SafeInt(), 0);
    EXPECT_EQ(body.Get("model").Get_SafeString(), "dall-e-3");
    EXPECT_EQ(body.Get("quality").Get_SafeString(), "hd");
    EXPECT_EQ(body.Get("style").Get_SafeString(), "vivid");
    EXPECT_EQ(body.Get("response_format").Get_SafeString(), "b64_json");
    EXPECT_EQ(body.Get("prompt").Get_SafeString(), "a cat");
}

// A body holding an image goes out as a multipart form: the picture as a file part, the rest (the user too) as
// text fields, and no JSON content type.
TEST_F(OpenAIService, ABodyWithAnImageIsSentAsAForm)
{
    StartStub({ { "/v1/images/variations", Reply(R"({"data": []})") } });
    OpenAI::AIUser = "player-2";
    const String png = MakePng(2, 2);
    MapStringVariant body;
    body.Set("n", Root::Variant(int32_t(2)));
    // The image is stored in the body as an object among plain values. Finding such a value is
    // what turns the request into a form.
    body.Set("image",
        Root::Variant(QEN::StrongPtr<QEN::Abstract>(OpenAI::CreateInstantImage({ png }, {}, { "image/png" }))));
    // This is the layer below RequestImage. It gives back the raw request, so the wait is for
    // Received and not for a result's Ready.
    QEN::StrongPtr<Networking::RequestResult> request = OpenAI::SendRequest(body, "/v1/images/variations");
    ASSERT_TRUE(request);
    ASSERT_TRUE(Pump([&] { return request->Received; })) << m_log.Text();
    const std::vector<MapStringVariant> records = Received();
    ASSERT_EQ(records.size(), 1u);
    // rfind with position 0 can match at the start alone, so 0 means that the header begins with
    // this text. The boundary after it is not compared.
    EXPECT_EQ(records[0]
                  .Get("headers")
                  .Get_SafeDictionary()
                  .Get("content-type")
                  .Get_SafeString()
                  .rfind("multipart/form-data; boundary=", 0),
        0u);
    // Each part is kept as "filename|type|content" under its name. A text field has neither
    // filename nor type, which is why the count reads "||2".
    std::map<String, String> parts;
    for (const Root::Variant& value : records[0].Get("parts").Get_SafeArray()) {
        const MapStringVariant part = value.Get_SafeDictionary();
        parts[part.Get("name").Get_SafeString()] = part.Get("filename").Get_SafeString() + "|"
            + part.Get("content_type").Get_SafeString() + "|" + part.Get("content").Get_SafeString();
    }
    String hex;
    // The byte has to be unsigned: a negative char would be widened to an int and print 0x89 as
    // ffffff89 instead of two digits.
    for (unsigned char c : png) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    EXPECT_EQ(parts["image"], "filename.png|image/png|" + hex);
    EXPECT_EQ(parts["user"], "||player-2");
    EXPECT_EQ(parts["n"], "||2");
    // Counting the parts shows that nothing else was sent. Looking up a name that is missing would
    // have added it to the map, but the checks above would already have failed.
    EXPECT_EQ(parts.size(), 3u);
}

// The pictures are decoded for the checks; each refusal logs its one reason (the first check failing) at Error and
// sends nothing. (An image without any format decodes as the 8 x 8 placeholder picture, which is square.)
TEST_F(OpenAIService, RefusedImageRequestsSendNothing)
{
    StartStub({});
    // The rows pin down the order of the checks. The unreadable basis also has an empty prompt,
    // yet the basis is reported; 6 x 6 with a 2 x 3 mask fails as not square before the sizes are
    // compared; and the missing prompt of an edit comes up only once both pictures are good.
    const struct {
        QEN::StrongPtr<Root::Image> basis;
        QEN::StrongPtr<Root::Image> mask;
        const char* prompt;
        const char* logged;
    } cases[] = {
        { nullptr, nullptr, "", "Missing prompt for image generation." },
        { OpenAI::CreateInstantImage({ "not a picture" }, {}, { "image/png" }), nullptr, "",
            "Invalid image basis provided." },
        { Picture(4, 2), nullptr, "edit", "Invalid image basis provided; must be square image.\n\nCurrently: 4x2" },
        { nullptr, Picture(3, 5), "edit", "Invalid image mask provided; must be square image.\n\nCurrently: 3x5" },
        { Picture(6, 6), Picture(2, 3), "edit",
            "Invalid image mask provided; must be square image.\n\nCurrently: 2x3" },
        { nullptr, Picture(4, 4), "edit", "Image mask provided without image basis." },
        { Picture(512, 512), Picture(256, 256), "edit",
            "Image mask size does not match image basis size.\n\nBasis: 512x512\nMask: 256x256" },
        { Picture(8, 8), Picture(8, 8), "", "Missing prompt for image edit." },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.logged);
        // The log is emptied for each row, so the errors collected below belong to this one call.
        m_log.Clear();
        EXPECT_FALSE(OpenAI::RequestImage(0, 0, 0, item.prompt, 1, 256, 256, item.basis, item.mask));
        std::vector<String> errors;
        // Messages at other levels may appear; at Error there must be exactly one, equal to the
        // row's text.
        for (const QEN::LogRecord& entry : m_log.Entries())
            if (entry.level == Root::Enum_LogLevel::E_Error)
                errors.push_back(entry.message);
        EXPECT_EQ(errors, std::vector<String> { item.logged }) << m_log.Text();
    }
    // Scripts see a refusal as a null object: it equals null but is not nil, so a script that
    // tests for nil would take it for a result.
    EXPECT_EQ(Eval("local r = OpenAI.RequestImage(0, 0, 0, '') return tostring(r ~= nil) .. ' ' .. "
                   "tostring(r == null)"),
        "true true");
    EXPECT_TRUE(Received().empty());
}

// An edit and a variation go out as forms: the pictures as the file parts "image" and "mask" holding PNGs of their
// sizes, the prompt only in the edit, never a style or a quality; the edit's reply gives its pictures.
TEST_F(OpenAIService, EditsAndVariationsSendTheirPicturesAsFormParts)
{
    String data;
    for (const auto& [width, height] : { std::pair(16u, 16u), std::pair(32u, 8u), std::pair(5u, 7u) })
        data += String(data.empty() ? "" : ", ") + "{\"b64_json\": \"" + QEN::EncodeBase64(MakePng(width, height))
            + "\"}";
    StartStub({ { "/v1/images/edits", Reply("{\"data\": [" + data + "]}") },
        { "/v1/images/variations", Reply(R"({"data": []})") } });
    // A basis together with a mask and a prompt makes an edit. Quality 1 and style 1 are passed,
    // yet neither appears among the parts expected below.
    QEN::StrongPtr<OpenAI::AIResult> edit
        = OpenAI::RequestImage(0, 1, 1, "a hat", 2, 256, 512, Picture(16, 16), Picture(16, 16));
    // A basis alone, without a prompt, makes a variation, so the empty prompt that a generation
    // refuses is accepted here.
    QEN::StrongPtr<OpenAI::AIResult> variation = OpenAI::RequestImage(1, 0, 0, "", 3, 64, 64, Picture(24, 24));
    ASSERT_TRUE(edit && variation);
    ASSERT_TRUE(Pump([&] { return edit->Ready && variation->Ready; })) << m_log.Text();
    EXPECT_EQ(edit->Error, "");
    EXPECT_EQ(variation->Error, "");

    // Each record's parts as "name: text" or "name: file|type|size".
    auto partsOf = [](const MapStringVariant& record) {
        // For a file the picture's size is kept instead of its bytes, so the check does not depend
        // on how the PNG was packed.
        std::map<String, String> parts;
        for (const Root::Variant& value : record.Get("parts").Get_SafeArray()) {
            const MapStringVariant part = value.Get_SafeDictionary();
            const String file = part.Get("filename").Get_SafeString();
            parts[part.Get("name").Get_SafeString()] = file.empty()
                ? part.Get("content").Get_SafeString()
                : file + "|" + part.Get("content_type").Get_SafeString() + "|"
                    + PngSizeOfHex(part.Get("content").Get_SafeString());
        }
        return parts;
    };
    const std::vector<MapStringVariant> records = Received();
    ASSERT_EQ(records.size(), 2u);
    // Ordered by path, so the comparison does not rest on which request arrived first.
    std::map<String, std::map<String, String>> byPath;
    for (const MapStringVariant& record : records)
        byPath[record.Get("path").Get_SafeString()] = partsOf(record);
    // Whole maps are compared, so one part too many fails as well as a missing one. That is how
    // the absence of style, quality and, in the variation, the prompt is checked.
    const std::map<String, String> editParts { { "image", "filename.png|image/png|16x16" },
        { "mask", "filename.png|image/png|16x16" }, { "prompt", "a hat" }, { "n", "2" }, { "size", "256x512" },
        { "model", "dall-e-2" }, { "response_format", "b64_json" } };
    EXPECT_EQ(byPath["/v1/images/edits"], editParts);
    const std::map<String, String> variationParts { { "image", "filename.png|image/png|24x24" }, { "n", "3" },
        { "size", "64x64" }, { "model", "dall-e-3" }, { "response_format", "b64_json" } };
    EXPECT_EQ(byPath["/v1/images/variations"], variationParts);

    ASSERT_EQ(edit->ResponseImages.size(), 3u);
    String sizes;
    for (QEN::StrongPtr<Root::Image> image : edit->ResponseImages) {
        EXPECT_EQ(image->Name, "_InstantRes_");
        // Called for its effect: decoding fills in the width and height, which are 0 before.
        GUI::RFImage::Of(image);
        sizes += std::to_string(image->Width) + "x" + std::to_string(image->Height) + " ";
    }
    EXPECT_EQ(sizes, "16x16 32x8 5x7 ");
    EXPECT_TRUE(variation->ResponseImages.empty());
}

// A request the HTTP client refuses (a key that would break the header) is ready at once with its text.
TEST_F(OpenAIService, ARefusedRequestIsReadyAtOnce)
{
    StartStub({});
    // The line break would end the authorization header and start a new one, so the client has to
    // refuse the value instead of sending it.
    OpenAI::AIKeyOpenAI = "sk-broken\r\nX-Injected: 1";
    QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(result);
    // No frame has run, so the refusal must have completed the result inside the call. A caller
    // that waits for Ready therefore needs no special case.
    EXPECT_TRUE(result->Ready);
    EXPECT_EQ(result->Error, "Could not send the request.");
    QEN::StrongPtr<OpenAI::AIModerationResult> moderation = OpenAI::RequestModeration({});
    EXPECT_TRUE(moderation->Ready);
    EXPECT_EQ(moderation->Error, "Could not send the request.");
    // Runs frames for a full second without a goal, so a request sent in spite of the refusal
    // would have time to be recorded.
    Pump([] { return false; }, 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(m_log.Text().find("sk-broken"), String::npos) << m_log.Text();
}

// A request without a whole reply within the time-out is ready with the time-out's text; a reply that comes later is
// read by the connection and dropped, and a request still queued behind the silent one never goes out.
TEST_F(OpenAIService, AReplyThatNeverComesTimesOut)
{
    // The reply here is the JSON string "silent" and not an object, which makes the stub take the
    // request and give no answer.
    StartStub({ { "/v1/chat/completions", "\"silent\"" } });
    setenv("QEN_OPENAI_TIMEOUT", "1", 1);
    // Both use the one shared connection, so the second has to wait behind the first, which gets
    // no answer.
    QEN::StrongPtr<OpenAI::AIResult> first = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    QEN::StrongPtr<OpenAI::AIResult> queued = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(Pump([&] { return first->Ready && queued->Ready; }, 10)) << m_log.Text();
    for (const QEN::StrongPtr<OpenAI::AIResult>& result : { first, queued }) {
        EXPECT_EQ(result->Error, "No reply from the OpenAI service within 1 seconds.");
        EXPECT_TRUE(result->Outputs.empty());
    }
    // The first is still in flight on the connection; the second was taken off before it went out.
    QEN::StrongPtr<Networking::ConnectionHTTP> connection = OpenAI::SharedConnection();
    ASSERT_TRUE(connection);
    // The timed-out first request stays listed, because its reply could still arrive and has to be
    // matched to it, not to a later request.
    ASSERT_EQ(connection->Requests.size(), 1u);
    EXPECT_TRUE(connection->Requests[0]->Sent);
    // One more second of frames: if the second request were still waiting somewhere, it would now
    // reach the stub and raise the count to 2.
    Pump([] { return false; }, 1);
    EXPECT_EQ(Received().size(), 1u);
    // A time-out is told through the result and is not logged as an error.
    EXPECT_EQ(m_log.Text().find("[Error]"), String::npos) << m_log.Text();
}

TEST_F(OpenAIService, AReplyAfterTheTimeOutIsDropped)
{
    // The delay of 3 seconds is longer than the 1 second allowed, so the result is finished before
    // its reply exists.
    StartStub({ { "/v1/chat/completions", "{\"body\": " + JsonQuoted(kChatReply) + ", \"delay\": 3}" } });
    setenv("QEN_OPENAI_TIMEOUT", "1", 1);
    QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(Pump([&] { return result->Ready; }, 10)) << m_log.Text();
    EXPECT_EQ(result->Error, "No reply from the OpenAI service within 1 seconds.");
    QEN::StrongPtr<Networking::ConnectionHTTP> connection = OpenAI::SharedConnection();
    ASSERT_TRUE(connection);
    // The request leaves the list when its late reply has been read, so from here on that reply
    // has had its chance to change the result.
    ASSERT_TRUE(Pump([&] { return connection->Requests.empty(); }, 10)) << "the late reply is read";
    // Checked a second time because the reply has now arrived: the error must stay and no outputs
    // may be added to a result the caller has already seen as ready.
    EXPECT_EQ(result->Error, "No reply from the OpenAI service within 1 seconds.");
    EXPECT_TRUE(result->Outputs.empty());
    // The connection serves the next request as usual.
    setenv("QEN_OPENAI_TIMEOUT", "20", 1);
    // The stub delays this reply by 3 seconds too, so the time-out had to be raised before the
    // request was made.
    QEN::StrongPtr<OpenAI::AIResult> next = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(Pump([&] { return next->Ready; })) << m_log.Text();
    EXPECT_EQ(next->Error, "");
    EXPECT_FALSE(next->Outputs.empty());
    EXPECT_EQ(Received().size(), 2u);
}

TEST_F(OpenAIService, AnUntrustedServerGetsNothingAndTheRequestTimesOut)
{
    StartStub({ { "/v1/chat/completions", Reply(kChatReply) } });
    // The client is told to trust the server's own certificate file in place of the CA that issued
    // it, so checking the server fails.
    setenv("QEN_OPENAI_CA_FILE", (s_certificates / "localhost.pem").c_str(), 1);
    setenv("QEN_OPENAI_TIMEOUT", "2", 1);
    OpenAI::AIKeyOpenAI = "sk-never-logged";
    QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
    ASSERT_TRUE(Pump([&] { return result->Ready; }, 10)) << m_log.Text();
    // The failed handshake does not end the request by itself. It stays unsent until the time-out
    // of 2 seconds ends it.
    EXPECT_EQ(result->Error, "No reply from the OpenAI service within 2 seconds.");
    EXPECT_TRUE(Received().empty());
    EXPECT_NE(m_log.Text().find("[Error]"), String::npos) << "the TLS failure is logged: " << m_log.Text();
    EXPECT_EQ(m_log.Text().find("sk-never-logged"), String::npos) << m_log.Text();
}

// A reply the HTTP client cannot read ends the request at once with the client's cause; the stub keeps the
// connection open, so nothing but the reply's bytes can end it.
TEST_F(OpenAIService, AMalformedReplyFailsTheRequestAtOnceWithItsCause)
{
    // The double backslashes leave \r and \n as JSON escapes in the reply file, and they become
    // real line breaks when the stub reads it. In the second row the chunk size 3 covers "{}}", so
    // "XY" stands where the CR LF should be.
    const struct {
        const char* raw;
        const char* problem;
    } cases[] = {
        { "HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\nzz\\r\\n",
            "a chunk size line is not a hexadecimal number" },
        { "HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n3\\r\\n{}}XY",
            "a chunk does not end with CR LF" },
        { "HTTP/1.1 200 OK\\r\\nContent-Length: ten\\r\\n\\r\\n{}", "its Content-Length is not a length" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        StartStub({ { "/v1/chat/completions", String("{\"raw\": \"") + c.raw + "\"}" } });
        m_log.Clear();
        QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestChatCompletions(0, OpenAI::AICompletionOptions(), {});
        ASSERT_TRUE(Pump([&] { return result->Ready; })) << m_log.Text();
        // The same text is expected in the result and in the log at Error, with the host's name in
        // it.
        const String cause = String("Invalid HTTP response from localhost: ") + c.problem + ".";
        EXPECT_EQ(result->Error, cause);
        EXPECT_TRUE(result->Outputs.empty());
        EXPECT_TRUE(m_log.Contains(QEN::LogLevel::E_Error, cause)) << m_log.Text();
        // The count is 1 in every round because the record file is removed after each one.
        EXPECT_EQ(Received().size(), 1u);
        // Each case has a stub of its own; its new port connects the shared client anew.
        std::filesystem::remove(m_folder / "record.jsonl");
        m_stub.reset();
    }
}

TEST_F(OpenAIService, ErrorRepliesAreJoinedAndOtherBodiesAreInvalid)
{
    // Type, message and code are joined with ": " and missing ones are skipped, so a code alone
    // gives "429". An error of null counts as none. An error that is a bare text or an empty
    // object gives nothing to join, so the whole body is quoted as invalid, as it is for an empty
    // object or a page of HTML.
    const struct {
        const char* body;
        bool usable;
        const char* error;
    } cases[] = {
        { R"({"error": {"type": "invalid_request_error", "message": "Bad thing", "param": null, "code": "x"}})", false,
            "invalid_request_error: Bad thing: x" },
        { R"({"error": null, "id": "a"})", true, "" },
        { R"({"error": {"message": "Only this"}})", false, "Only this" },
        { R"({"error": "bare text"})", false, R"(Invalid response: {"error": "bare text"})" },
        { R"({"error": {}})", false, R"(Invalid response: {"error": {}})" },
        { "{}", false, "Invalid response: {}" },
        { "<html><body>502 Bad Gateway</body></html>", false,
            "Invalid response: <html><body>502 Bad Gateway</body></html>" },
        { "", false, "Invalid response: " },
        { R"({"error": {"code": 429}})", false, "429" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.body);
        // The request is filled in by hand as if a reply had come, so no stub and no frames are
        // needed.
        QEN::StrongPtr<Networking::RequestResult> request = Networking::RequestResult::Func__New();
        request->ResponseText = item.body;
        request->Received = true;
        String error;
        MapStringVariant reply;
        // The return value says whether the reply can be used; the error text is filled in when it
        // cannot and stays empty otherwise.
        EXPECT_EQ(OpenAI::ParseError(error, reply, request), item.usable);
        EXPECT_EQ(error, item.error);
    }
}

// The reply reader recurses once per level of nesting: a reply nested past its limit is an invalid response, one
// nested a little is read.
TEST_F(OpenAIService, AReplyNestedTooDeeplyIsAnInvalidResponse)
{
    // Puts the brackets inside an otherwise ordinary reply, so the nesting is the sole reason for
    // refusing it. Depth 2 gives {"id": "a", "data": [[]]}.
    const auto nested
        = [](size_t depth) { return "{\"id\": \"a\", \"data\": " + String(depth, '[') + String(depth, ']') + "}"; };
    for (const size_t depth : { size_t(100000), size_t(50) }) {
        SCOPED_TRACE(depth);
        QEN::StrongPtr<Networking::RequestResult> request = Networking::RequestResult::Func__New();
        request->ResponseText = nested(depth);
        request->Received = true;
        String error;
        MapStringVariant reply;
        const bool usable = OpenAI::ParseError(error, reply, request);
        // The 1000 merely tells the two depths apart; it is not the reader's limit, which lies
        // somewhere from 50 up to below 100000.
        EXPECT_EQ(usable, depth < 1000);
        // The error must start with this text exactly when the reply is not usable. Only the start
        // is compared, because the refused body follows it.
        EXPECT_EQ(error.rfind("Invalid response: ", 0) == 0, !usable);
    }
}

TEST_F(OpenAIService, AChunkedErrorReplyReachesTheResult)
{
    // The error has to be put together from its chunks and read even though the status is 401. The
    // expected text comes from the body and does not mention the status.
    StartStub({ { "/v1/responses",
        R"({"chunked": true, "status": 401, "body": "{\"error\": {\"type\": \"auth\", \"message\": \"Wrong key\"}}"})" } });
    QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::RequestResponses(0, OpenAI::AIBaseOptions(), "", "", {});
    ASSERT_TRUE(Pump([&] { return result->Ready; })) << m_log.Text();
    EXPECT_EQ(result->Error, "auth: Wrong key");
    EXPECT_TRUE(result->Outputs.empty());
}

TEST_F(OpenAIService, RepliesOfTheThreeShapesAreRead)
{
    struct Case {
        const char* reply;
        // Outputs as "role|content|index|finish|token:probability:offset:tops;..." joined with " / ".
        const char* outputs;
        int32_t promptTokens;
        int32_t completionTokens;
    };
    // In the first row input_tokens 7 wins over prompt_tokens 5, and the short lists are filled up
    // with zeros: "b" has a null probability and "c" has no entry at all. In the second, "choices"
    // is present, so "output" is ignored. In the third the last content part decides, so "one"
    // gives way to "two" and a part without text leaves an empty content. In the last,
    // probabilities without tokens give no entries.
    const Case cases[] = {
        { R"({"id": "c", "choices": [{"index": 1, "text": "ab", "finish_reason": "length",
              "logprobs": {"tokens": ["a", "b", "c"], "token_logprobs": [-0.5, null],
                           "top_logprobs": [{"a": -0.5}], "text_offset": [0, 1]}}],
              "usage": {"prompt_tokens": 5, "input_tokens": 7, "completion_tokens": 2}})",
            "|ab|1|length|a:-0.5:0:1;b:0:1:0;c:0:0:0", 7, 2 },
        { R"({"choices": [{"message": {"role": "assistant", "content": null}}, {"message": {"content": "x"}}],
              "output": [{"content": [{"text": "never"}]}]})",
            "assistant||0|| / |x|0||", 0, 0 },
        { R"({"output": [{"status": "completed", "role": "assistant", "content": [{"text": "one"}, {"text": "two"}]},
              {"type": "reasoning"}, {"role": "assistant", "content": [{"text": "x"}, {"type": "refusal"}]}],
              "usage": {"input_tokens": 7, "output_tokens": 4, "total_tokens": 11}})",
            "assistant|two|0|completed| / ||0|| / assistant||0||", 7, 4 },
        { R"({"choices": [{"index": 0, "text": "t", "logprobs": {"token_logprobs": [1, 2]}}]})", "|t|0||", 0, 0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.reply);
        QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::AIResult::Func__New();
        OpenAI::AIResultOutput earlier;
        earlier.Content = "earlier";
        // An output that is already there shows that parsing appends and does not replace; it must
        // still be first afterwards.
        result->Outputs.push_back(earlier);
        // The reply is handed over already read, so null is passed in place of a request.
        OpenAI::ParseResult(result, nullptr, Root::Text::Func_ReadJSONDictionary(item.reply));
        String outputs;
        // Starts at 1 to leave out the earlier output put in above.
        for (size_t i = 1; i < result->Outputs.size(); ++i) {
            const OpenAI::AIResultOutput& output = result->Outputs[i];
            outputs += String(i > 1 ? " / " : "") + output.Role + "|" + output.Content + "|"
                + std::to_string(output.Index) + "|" + output.FinishReason + "|";
            for (const OpenAI::AIResultOutputLogProbability& token : output.LogProbabilities) {
                char probability[32];
                std::snprintf(probability, sizeof probability, "%g", double(token.Probability));
                // The separator depends on the token's own index, so the expected text also shows
                // that the first token has index 0 and the ones after it do not.
                outputs += String(token.Index ? ";" : "") + token.Token + ":" + probability + ":"
                    + std::to_string(token.TextOffset) + ":" + std::to_string(token.TopProbabilities.size());
            }
        }
        EXPECT_EQ(outputs, item.outputs);
        EXPECT_EQ(result->Outputs[0].Content, "earlier");
        EXPECT_EQ(result->PromptTokens, item.promptTokens);
        EXPECT_EQ(result->CompletionTokens, item.completionTokens);
    }
}

TEST_F(OpenAIService, EntryPointsCheckTheirCountsAndReadTheirArguments)
{
    StartStub({});
    // A chunk that fails gives its error text. Functions with optional arguments report a range
    // such as "3 to 4", the others a single count, and the signature in brackets shows the default
    // values. The last row succeeds and shows that Ready reaches scripts as an integer, not a
    // boolean.
    const struct {
        const char* chunk;
        const char* result;
    } cases[] = {
        { "OpenAI.RequestChatCompletions(0, OpenAI.AICompletionOptions._New())",
            "test:1: Function 'OpenAI::RequestChatCompletions' expected 3 to 4 arguments, but 2 was provided. "
            "(OpenAI.RequestChatCompletions(Model: OpenAI.AIModelChat, Options: OpenAI.AICompletionOptions, Messages: "
            "OpenAI.AIChatMessage[], Choices: int = 1))" },
        { "OpenAI.RequestCompletions(0)",
            "test:1: Function 'OpenAI::RequestCompletions' expected 3 to 6 arguments, but 1 was provided. "
            "(OpenAI.RequestCompletions(Model: OpenAI.AIModelCompletions, Options: OpenAI.AICompletionOptions, "
            "Prompts: String[], Choices: int = 1, Suffix: String = \"\", Echo: bool = false))" },
        { "OpenAI.RequestImage(0, 0, 0, 'p', 1, 2, 3, nil, nil, 10)",
            "test:1: Function 'OpenAI::RequestImage' expected 4 to 9 arguments, but 10 was provided. "
            "(OpenAI.RequestImage(Model: OpenAI.AIModelImage, Quality: OpenAI.AIModelImageQuality, Style: "
            "OpenAI.AIModelImageStyle, Prompt: String, Count: int = 1, Width: int = 256, Height: int = 256, Basis: "
            "Root.Image = null, Mask: Root.Image = null))" },
        { "OpenAI.RequestModeration()",
            "test:1: Function 'OpenAI::RequestModeration' expected 1 argument(s), but 0 was provided. "
            "(OpenAI.RequestModeration(Inputs: OpenAI.AIModerationInput[]))" },
        { "OpenAI.RequestResponses(0, OpenAI.AIBaseOptions(), '', '')",
            "test:1: Function 'OpenAI::RequestResponses' expected 5 argument(s), but 4 was provided. "
            "(OpenAI.RequestResponses(Model: OpenAI.AIModelChat, Options: OpenAI.AIBaseOptions, PreviousResponseID: "
            "String, Instructions: String, Input: OpenAI.AIChatMessage[]))" },
        { "OpenAI.RequestChatCompletions(0, 'x', {})",
            "test:1: Value of type 'OpenAI.AICompletionOptions' expected; found: string" },
        { "return math.type(OpenAI.RequestModeration({}).Ready)", "integer" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(Eval(item.chunk), item.result) << item.chunk;
    EXPECT_EQ(Received().size(), 0u) << "nothing has been sent before a frame";
    // The result is put into the global table so that the later chunk, which is run on its own,
    // can find it again.
    EXPECT_EQ(Eval("local r = OpenAI.RequestCompletions(0, OpenAI.AICompletionOptions._New(), {'p'}, 1, '', true) "
                   "rawset(_G, 'Pending', r) return r.Ready"),
        "0");
    // Each round runs a frame and then asks the script side, where a ready result reads as 1.
    ASSERT_TRUE(Pump([&] { return Eval("return Pending.Ready") == "1"; })) << m_log.Text();
    const std::vector<MapStringVariant> records = Received();
    // The moderation made by the last row of the table waits on the same connection and may be
    // recorded as well. So the count is a lower bound, and the completion is taken from the end of
    // the list.
    ASSERT_GE(records.size(), 1u);
    EXPECT_TRUE(records.back().Get("json").Get_SafeDictionary().Get("echo").Get_Bool()) << "true reads as 1";
}

} // namespace OpenAITest
