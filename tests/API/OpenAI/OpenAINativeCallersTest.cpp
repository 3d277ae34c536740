// The stream callers of the OpenAI nodes, given parameter streams the test writes: every setter kind, the second
// constructors, and record arrays whose stream is damaged.
#include "OpenAIFixture.h"

#include "API/OpenAI/AIBaseOptions.h"
#include "API/OpenAI/AICompletionOptions.h"
#include "API/OpenAI/AIModerationInput.h"
#include "API/OpenAI/AIResult.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "Base/SerialStreamWrite.h"

namespace OpenAITest {

namespace {

// The record is taken by value because Serialize is one non-const method for reading and writing,
// and the tests pass temporaries. The bytes land in the order in which the record serializes its
// members, with no count in front, so an array of records needs its count written separately.
template <class T> void WriteRecord(Root::StreamMemory& stream, T record)
{
    QEN::SerialStreamWrite writer(&stream);
    record.Serialize(&writer);
}

// The stream rewound for reading, as the node call does.
Root::StreamMemory& Rewound(Root::StreamMemory& stream)
{
    // Writing leaves the position behind the last byte, so a reader starting there would find none
    // of the written values.
    stream.Set_Seek(0);
    return stream;
}

} // namespace

class OpenAINativeCallers : public OpenAIFixture {
protected:
    // Calls the node's stream caller directly with an untyped self. The compiler can't check the
    // pair, so self must be the address of the type named in the URI: &options.Base for an
    // AIBaseOptions setter, &options for an AICompletionOptions one.
    void CallSetter(const char* uri, Root::StreamMemory& stream, void* self)
    {
        StrongPtr<Root::APINode> node = Node(uri);
        // A failed ASSERT returns from this helper only. The calling test runs on, and its own
        // expectations then see the unchanged value.
        ASSERT_TRUE(node && node->ScripterCaller) << uri;
        node->ScripterCaller(Rewound(stream), self, nullptr);
    }
    // CallPointer hands back an untyped object, which the unique_ptr owns and deletes as T, so T
    // must be the type named in the URI. The stream goes in as written, since the node call does
    // its own rewinding.
    template <class T> std::unique_ptr<T> Construct(const char* uri, Root::StreamMemory& stream)
    {
        return std::unique_ptr<T>(static_cast<T*>(Node(uri)->CallPointer(stream, nullptr)));
    }
};

TEST_F(OpenAINativeCallers, SettersReadTheirValueFromTheStream)
{
    OpenAI::AICompletionOptions options;
    Root::StreamMemory maxTokens;
    maxTokens.Func_WriteInt(77);
    CallSetter("OpenAI.AIBaseOptions._Set_MaxTokens", maxTokens, &options.Base);
    Root::StreamMemory temperature;
    temperature.Func_WriteFloat(0.25f);
    CallSetter("OpenAI.AIBaseOptions._Set_Temperature", temperature, &options.Base);
    Root::StreamMemory effort;
    effort.Func_WriteInt(2);
    CallSetter("OpenAI.AIBaseOptions._Set_ReasoningEffort", effort, &options.Base);
    // The values 77, 0.25f and 2 come from the three streams. The third argument, 1.0f, is the
    // default, so this also shows that no setter touched a neighbouring member.
    EXPECT_EQ(options.Base, OpenAI::AIBaseOptions(77, 0.25f, 1.0f, 2, {}));

    // No map entries travel through a stream: the schema is emptied whatever the stream holds.
    options.Base.ResponseSchema.Set("type", Root::Variant(String("object")));
    Root::StreamMemory schema;
    schema.Func_WriteString("ignored");
    CallSetter("OpenAI.AIBaseOptions._Set_ResponseSchema", schema, &options.Base);
    EXPECT_EQ(options.Base.ResponseSchema.Get_Size(), 0);

    // A record-valued member is read whole from one stream, so 77, 0.25f and 2 from the earlier
    // setters must all be gone afterwards.
    Root::StreamMemory base;
    WriteRecord(base, OpenAI::AIBaseOptions(5, 0.5f, 0.75f, 0, {}));
    CallSetter("OpenAI.AICompletionOptions._Set_Base", base, &options);
    EXPECT_EQ(options.Base, OpenAI::AIBaseOptions(5, 0.5f, 0.75f, 0, {}));

    Root::StreamMemory stop;
    // The empty second string must survive as an element of its own, leaving an array of two.
    stop.Func_WriteArrayString({ "END", "" });
    CallSetter("OpenAI.AICompletionOptions._Set_Stop", stop, &options);
    EXPECT_EQ(options.Stop, (QEN::Array<String> { "END", "" }));

    Root::StreamMemory bias;
    // A record array is an int count followed by the records back to back. Each AITokenBias takes
    // 8 bytes, an int and a float, so this stream holds 4 + 2 * 8 = 20 bytes.
    bias.Func_WriteInt(2);
    WriteRecord(bias, OpenAI::AITokenBias(12, -100.0f));
    WriteRecord(bias, OpenAI::AITokenBias(-7, 2.5f));
    CallSetter("OpenAI.AICompletionOptions._Set_LogitBias", bias, &options);
    EXPECT_EQ(options.LogitBias, (QEN::Array<OpenAI::AITokenBias> { { 12, -100.0f }, { -7, 2.5f } }));
    EXPECT_TRUE(bias.Get_Error().empty());

    StrongPtr<OpenAI::AIResult> result = OpenAI::AIResult::Func__New();
    Root::StreamMemory ready;
    ready.Func_WriteBool(true);
    // AIResult is held by a StrongPtr, so its setters go through Func_Call with the handle instead
    // of through CallSetter's raw pointer.
    Node("OpenAI.AIResult._Set_Ready")->Func_Call(ready, result);
    EXPECT_TRUE(result->Ready);
    Root::StreamMemory error;
    error.Func_WriteString("failed");
    Node("OpenAI.AIResult._Set_Error")->Func_Call(error, result);
    EXPECT_EQ(result->Error, "failed");

    Root::StreamMemory key;
    key.Func_WriteString("sk-stream");
    // The key belongs to the module and not to an object, hence the null self.
    Node("OpenAI._Set_AIKeyOpenAI")->Func_Call(key, nullptr);
    EXPECT_EQ(OpenAI::AIKeyOpenAI, "sk-stream");
}

TEST_F(OpenAINativeCallers, SecondConstructorsReadEveryValue)
{
    Root::StreamMemory base;
    // The values must be written in the order of the constructor's parameters. Nothing is written
    // for the fifth one, the schema map, and the expected record has an empty map there.
    base.Func_WriteInt(100);
    base.Func_WriteFloat(0.5f);
    base.Func_WriteFloat(0.25f);
    base.Func_WriteInt(2);
    auto options = Construct<OpenAI::AIBaseOptions>("OpenAI.AIBaseOptions._New2", base);
    ASSERT_TRUE(options);
    EXPECT_EQ(*options, OpenAI::AIBaseOptions(100, 0.5f, 0.25f, 2, {}));

    Root::StreamMemory completion;
    WriteRecord(completion, OpenAI::AIBaseOptions(9, 1.0f, 1.0f, 1, {}));
    completion.Func_WriteArrayString({ "a" });
    completion.Func_WriteFloat(0.5f);
    completion.Func_WriteFloat(0.0f);
    completion.Func_WriteInt(3);
    // This 1 is the count of the bias array and belongs to the record on the next line. The 3
    // before it and the 7 after the record are plain int arguments.
    completion.Func_WriteInt(1);
    WriteRecord(completion, OpenAI::AITokenBias(4, 1.0f));
    completion.Func_WriteInt(7);
    auto made = Construct<OpenAI::AICompletionOptions>("OpenAI.AICompletionOptions._New2", completion);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made,
        OpenAI::AICompletionOptions(
            OpenAI::AIBaseOptions(9, 1.0f, 1.0f, 1, {}), { "a" }, 0.5f, 0.0f, 3, { { 4, 1.0f } }, 7));

    Root::StreamMemory input;
    input.Func_WriteString("https://example.org/a.png");
    input.Func_WriteInt(1);
    auto moderation = Construct<OpenAI::AIModerationInput>("OpenAI.AIModerationInput._New2", input);
    ASSERT_TRUE(moderation);
    EXPECT_EQ(*moderation, OpenAI::AIModerationInput("https://example.org/a.png", 1));

    Root::StreamMemory token;
    token.Func_WriteInt(-3);
    token.Func_WriteFloat(1.5f);
    auto bias = Construct<OpenAI::AITokenBias>("OpenAI.AITokenBias._New2", token);
    ASSERT_TRUE(bias);
    EXPECT_EQ(*bias, OpenAI::AITokenBias(-3, 1.5f));

    // The plain constructor takes no values, so an empty stream is enough.
    Root::StreamMemory none;
    auto plain = Construct<OpenAI::AIChatMessage>("OpenAI.AIChatMessage._New", none);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, OpenAI::AIChatMessage());
}

TEST_F(OpenAINativeCallers, DamagedRecordArraysSetTheStreamsError)
{
    // The last element ends early: all three come back and the overrun is reported.
    Root::StreamMemory truncated;
    // The count promises three records, but only two whole ones and a lone int follow: 4 + 8 + 8 +
    // 4 = 24 bytes. Reading the third record's float would end at byte 28, which gives the "24 of
    // 28" in the log.
    truncated.Func_WriteInt(3);
    WriteRecord(truncated, OpenAI::AITokenBias(1, 1.0f));
    WriteRecord(truncated, OpenAI::AITokenBias(2, 2.0f));
    truncated.Func_WriteInt(3);
    OpenAI::AICompletionOptions options;
    CallSetter("OpenAI.AICompletionOptions._Set_LogitBias", truncated, &options);
    ASSERT_EQ(options.LogitBias.size(), 3u);
    EXPECT_EQ(options.LogitBias[1], OpenAI::AITokenBias(2, 2.0f));
    EXPECT_EQ(options.LogitBias[2].TokenID, 3);
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, "Stream buffer read overrun 24 of 28")) << m_log.Text();

    // A count below zero or beyond the bytes left reads as an empty array and allocates nothing.
    for (int32_t count : { -1, 1000000, 0x7fffffff }) {
        SCOPED_TRACE(count);
        Root::StreamMemory stream;
        stream.Func_WriteInt(count);
        WriteRecord(stream, OpenAI::AITokenBias(1, 1.0f));
        // Starts each round with one element, so that an empty array afterwards is the setter's
        // doing and not left over from the round before.
        options.LogitBias = { { 9, 9.0f } };
        CallSetter("OpenAI.AICompletionOptions._Set_LogitBias", stream, &options);
        EXPECT_TRUE(options.LogitBias.empty());
        EXPECT_FALSE(stream.Get_Error().empty());
    }

    Root::StreamMemory empty;
    empty.Func_WriteInt(0);
    // The extra 42 is there to be left alone. A position of 4 afterwards means that only the count
    // was consumed.
    empty.Func_WriteInt(42);
    StrongPtr<OpenAI::AIResult> result = OpenAI::AIResult::Func__New();
    result->Outputs.resize(2);
    Node("OpenAI.AIResult._Set_Outputs")->Func_Call(empty, result);
    EXPECT_TRUE(result->Outputs.empty());
    EXPECT_EQ(empty.Get_Seek(), 4) << "nothing is read after a zero count";
    EXPECT_TRUE(empty.Get_Error().empty());
}

} // namespace OpenAITest
