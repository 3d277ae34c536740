// The OpenAI records and result classes: defaults, member-wise equality, deep copies, clones and what they store
// with the real XML writer and reader (checked by xmllint) and the property-path serializers.
#include "OpenAIFixture.h"

#include "API/OpenAI/AIBaseOptions.h"
#include "API/OpenAI/AIChatMessage.h"
#include "API/OpenAI/AICompletionOptions.h"
#include "API/OpenAI/AIModerationInput.h"
#include "API/OpenAI/AIModerationResult.h"
#include "API/OpenAI/AIResult.h"
#include "API/Root/resources/Image.h"
#include "API/Root/variant/Variant.h"
#include "Base/PropertyChanger.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "OpenAI/OpenAIEnums.gen.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace OpenAITest {

using OpenAI::AIBaseOptions;
using OpenAI::AICompletionOptions;
using OpenAI::AIModerationResult;
using OpenAI::AIResult;
using OpenAI::AIResultOutput;

namespace {

// NaN compares unequal even to itself, which lets a test tell a member-wise float comparison from
// a comparison of bytes or addresses.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The XML writer's text for a record or object, without the printer's closing zero.
template <class T> String WriteXML(T& value)
{
    QEN::SerialXMLWrite writer;
    value.Serialize(&writer);
    String text;
    writer.Print(text);
    // Without this the exact comparison with an empty document in DefaultsAreNotWritten would
    // fail, and xmllint would be given a zero byte, which XML does not allow.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Reads into an object that already exists, so whatever it held before is part of the test:
// members set beforehand show whether reading replaces or resets them. The text has to be parsed
// before Serialize walks the members.
template <class T> void ReadXML(const String& text, T& value)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    value.Serialize(&reader);
}

// xmllint's verdict on the text: well-formed or not.
bool WellFormed(const String& text)
{
    // mkstemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/openai-xml-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0)
        return false;
    // A short write counts as a failure, since xmllint would otherwise judge a cut-off document.
    const bool written = write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    close(descriptor);
    // The file is closed by now, and xmllint is started only after a full write. If xmllint is not
    // installed, the shell returns a non-zero status and the text counts as not well-formed.
    const bool ok = written && std::system(("xmllint --noout " + String(path)).c_str()) == 0;
    // Runs whatever the verdict was, so a failing test leaves no file behind.
    std::remove(path);
    return ok;
}

// Fills one element at each of the nested levels, output, token and top token, so that equality,
// copies and XML have to reach the deepest one. The probabilities -0.25f and -1.5f are exact in
// binary, which keeps a round trip through text from changing them.
AIResultOutput MakeOutput(const String& content, int32_t index)
{
    AIResultOutput output;
    output.Role = "assistant";
    output.Content = content;
    output.Index = index;
    output.FinishReason = "stop";
    OpenAI::AIResultOutputLogProbability token;
    token.Index = 1;
    token.Token = "Hi";
    token.Probability = -0.25f;
    token.TextOffset = 3;
    token.TopProbabilities.push_back({ "Hey", -1.5f });
    output.LogProbabilities.push_back(token);
    return output;
}

// A reader that reports a huge element count for one array and a text for every text member.
class HugeCountReader : public QEN::Serial {
public:
    // The flag makes the objects' Serialize methods treat this serializer as a source of values.
    HugeCountReader() { m_reading = true; }
    // Claims three million elements for "Outputs" and none for any other array, without holding
    // any data. The two counters let the test check that each opened scope is closed, including
    // that of the refused array.
    void Begin(const char* name, int32_t* count, bool, bool) override
    {
        ++opened;
        *count = String(name) == "Outputs" ? 3000000 : 0;
    }
    void End(const char*, bool) override { ++closed; }
    // Gives every text member the same value, so a text member that comes after the refused array
    // shows whether the walk reached it.
    void Serialize(const char*, String* value, const String&) override { *value = "read"; }
    int opened = 0;
    int closed = 0;
};

} // namespace

class OpenAIRecords : public OpenAIFixture { };

TEST_F(OpenAIRecords, DefaultsAreTheTablesValues)
{
    const AIBaseOptions base;
    EXPECT_EQ(base, AIBaseOptions(256, 1.0f, 1.0f, 1, {}));
    // The effort is stored as an index into the table of names: the default 1 selects "medium",
    // and 2 selects "high", which the XML test below relies on.
    EXPECT_EQ(OpenAI::EnumNames_AIModelReasoningEffort[base.ReasoningEffort], "medium");
    const AICompletionOptions options;
    EXPECT_EQ(options.LogProbabilities, 5);
    EXPECT_EQ(options.BestOf, 0);
    EXPECT_TRUE(options.Stop.empty() && options.LogitBias.empty());
    EXPECT_EQ(options.Base, base);
    StrongPtr<AIResult> result = AIResult::Func__New();
    EXPECT_FALSE(result->Ready);
    EXPECT_TRUE(result->Error.empty() && result->Outputs.empty() && result->ResponseImages.empty());
    EXPECT_EQ(result->PromptTokens + result->CompletionTokens + result->TotalTokens, 0);
    StrongPtr<AIModerationResult> moderation = AIModerationResult::Func__New();
    EXPECT_FALSE(moderation->Ready);
    EXPECT_TRUE(moderation->Objects.empty() && moderation->Error.empty());
    EXPECT_EQ(OpenAI::AIModerationInput().Type, 0);
}

TEST_F(OpenAIRecords, EqualityIsMemberWiseAndNaNIsNeverEqual)
{
    AIBaseOptions nan;
    // One NaN member is enough to make the whole record unequal to itself, so equality of these
    // records can't be used to detect that nothing changed.
    nan.Temperature = kNaN;
    EXPECT_NE(nan, nan);
    EXPECT_NE(nan, AIBaseOptions());
    OpenAI::AIModerationResultCategory category { "hate", false, kNaN };
    EXPECT_NE(category, category);
    OpenAI::AIChatMessage a;
    a.Role = "user";
    a.Content = "hi";
    OpenAI::AIChatMessage b = a;
    EXPECT_EQ(a, b);
    b.Name = "bob";
    EXPECT_NE(a, b);
    AIResultOutput first = MakeOutput("x", 0);
    AIResultOutput second = first;
    second.FinishReason = "length";
    EXPECT_NE(first, second);
    // Undoes the changed FinishReason first, so that the token three levels down is the only
    // difference left for the next check.
    second = first;
    second.LogProbabilities[0].TopProbabilities[0].Token = "Hello";
    EXPECT_NE(first, second);
    // Zero and minus zero differ in their bits but are equal as floats, so comparing the records'
    // memory would give the wrong answer here.
    OpenAI::AITokenBias zero { 1, 0.0f };
    EXPECT_EQ(zero, (OpenAI::AITokenBias { 1, -0.0f }));
}

TEST_F(OpenAIRecords, CopiesShareNothingWithTheirSource)
{
    AICompletionOptions source;
    source.Stop = { "END" };
    source.LogitBias = { { 12, -100.0f } };
    source.Base.ResponseSchema.Set("type", Root::Variant(String("object")));
    AICompletionOptions copy = source;
    copy.Stop.push_back("STOP");
    copy.LogitBias[0].Probability = 5.0f;
    // The map needs its own check beside the arrays: if the copy shared its entries, this Set
    // would turn the source's "object" into "array" as well.
    copy.Base.ResponseSchema.Set("type", Root::Variant(String("array")));
    EXPECT_EQ(source.Stop.size(), 1u);
    EXPECT_EQ(source.LogitBias[0].Probability, -100.0f);
    EXPECT_EQ(source.Base.ResponseSchema.Get("type").Get_String(), "object");
    // Self-assignment must keep the element; an assignment that cleared its target first would
    // lose it.
    copy.LogitBias = copy.LogitBias;
    EXPECT_EQ(copy.LogitBias.size(), 1u);
}

TEST_F(OpenAIRecords, ClonesShareImagesAndCopyOutputs)
{
    StrongPtr<AIResult> source = AIResult::Func__New();
    StrongPtr<Root::Image> image = Root::Image::Func__New();
    source->ResponseImages = { image, image };
    source->Outputs.push_back(MakeOutput("one", 0));
    source->ID = "resp_1";
    StrongPtr<AIResult> clone = QEN::StaticCast<AIResult>(source->AbstractClone());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Ptr(), source.Ptr());
    // The object's handle to itself must lead to the clone. Copying that handle along with the
    // other members would make the clone answer with its source.
    EXPECT_EQ(clone->GetThis().lock().Ptr(), clone.Ptr());
    EXPECT_EQ(*clone, *source);
    // The image is the same object in both results, while the outputs below are separate: adding
    // one to the clone leaves the source with its single output.
    EXPECT_EQ(clone->ResponseImages[0].Ptr(), image.Ptr());
    clone->Outputs.push_back(MakeOutput("two", 1));
    EXPECT_EQ(source->Outputs.size(), 1u);
    EXPECT_NE(*clone, *source);

    // Equal results with the same image handles compare equal; one image fewer does not.
    StrongPtr<AIResult> same = AIResult::Func__New();
    // Overwrite copies into an object that already exists, where AbstractClone makes a new one.
    // Both have to carry over the same members.
    same->Overwrite(source);
    EXPECT_EQ(*same, *source);
    same->ResponseImages.pop_back();
    EXPECT_NE(*same, *source);

    StrongPtr<AIModerationResult> moderation = AIModerationResult::Func__New();
    moderation->Objects.push_back({ true, { { "violence", true, 0.9f } } });
    moderation->Error = "none";
    moderation->Ready = true;
    StrongPtr<AIModerationResult> target = AIModerationResult::Func__New();
    target->Overwrite(moderation);
    EXPECT_EQ(*target, *moderation);
    EXPECT_TRUE(target->Ready);
    StrongPtr<AIModerationResult> copy = QEN::StaticCast<AIModerationResult>(moderation->AbstractClone());
    // Clears an array inside an array element, which shows that the clone's copy goes below the
    // top level.
    copy->Objects[0].Categories.clear();
    EXPECT_EQ(moderation->Objects[0].Categories.size(), 1u);
}

TEST_F(OpenAIRecords, DefaultsAreNotWritten)
{
    AICompletionOptions options;
    const String text = WriteXML(options);
    EXPECT_TRUE(WellFormed(text)) << text;
    // A nested record whose members all have their defaults is left out entirely, not written as
    // an empty element.
    EXPECT_EQ(text.find("Base"), String::npos) << text;
    EXPECT_EQ(text.find("LogitBias"), String::npos) << text;
    StrongPtr<AIResult> result = AIResult::Func__New();
    const String empty = WriteXML(*result);
    EXPECT_TRUE(WellFormed(empty)) << empty;
    // Compares the exact text, so a member of AIResult that began to write its default would fail
    // here even though the document stayed well-formed.
    EXPECT_EQ(empty, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
}

TEST_F(OpenAIRecords, NestedRecordsAndArraysComeBackEqual)
{
    AICompletionOptions options;
    options.Base = AIBaseOptions(100, 0.5f, 0.25f, 2, {});
    // The angle brackets and the ampersand have to be escaped on writing and restored on reading;
    // written raw, they would break the document.
    options.Stop = { "END", "<stop & go>" };
    options.PresencePenalty = 0.5f;
    options.BestOf = 3;
    options.LogitBias = { { 12, -100.0f }, { -7, 2.5f } };
    options.LogProbabilities = 2;
    const String text = WriteXML(options);
    EXPECT_TRUE(WellFormed(text)) << text;
    EXPECT_NE(text.find("high"), String::npos) << "the effort is stored by name: " << text;
    AICompletionOptions read;
    // Differs from the default as well as from the stored 100, so equality below proves that the
    // value was read and not merely left in place.
    read.Base.MaxTokens = 1;
    ReadXML(text, read);
    EXPECT_EQ(read, options);

    StrongPtr<AIResult> result = AIResult::Func__New();
    result->Outputs = { MakeOutput("one", 0), MakeOutput("two", 1) };
    result->ID = "chatcmpl-1";
    result->PromptTokens = 3;
    result->TotalTokens = 9;
    result->Error = "a: b";
    result->Ready = true;
    const String resultText = WriteXML(*result);
    EXPECT_TRUE(WellFormed(resultText)) << resultText;
    StrongPtr<AIResult> back = AIResult::Func__New();
    ReadXML(resultText, *back);
    EXPECT_EQ(*back, *result);

    StrongPtr<AIModerationResult> moderation = AIModerationResult::Func__New();
    // The second object has no categories. It must come back as an element of its own, or the
    // array would shrink from two to one.
    moderation->Objects = { { true, { { "hate", false, 0.125f }, { "violence", true, 0.75f } } }, { false, {} } };
    const String moderationText = WriteXML(*moderation);
    EXPECT_TRUE(WellFormed(moderationText)) << moderationText;
    StrongPtr<AIModerationResult> moderationBack = AIModerationResult::Func__New();
    ReadXML(moderationText, *moderationBack);
    EXPECT_EQ(*moderationBack, *moderation);
}

TEST_F(OpenAIRecords, TheSchemaIsNotStoredAndAnAbsentMemberResets)
{
    AIBaseOptions options(300, 0.5f, 1.0f, 0, {});
    options.ResponseSchema.Set("type", Root::Variant(String("object")));
    const String text = WriteXML(options);
    EXPECT_TRUE(WellFormed(text)) << text;
    AIBaseOptions read;
    ReadXML(text, read);
    // The new record starts with an empty map, so this shows that the text carried no entry for
    // it, while the other members did arrive.
    EXPECT_EQ(read.ResponseSchema.Get_Size(), 0);
    EXPECT_EQ(read.MaxTokens, 300);
    EXPECT_EQ(read.Temperature, 0.5f);
    EXPECT_EQ(read.ReasoningEffort, 0);

    // A document without the member empties the map; one without "Base" puts the default options back.
    read.ResponseSchema.Set("stale", Root::Variant(String("x")));
    ReadXML("<?xml version=\"1.0\"?>\n<Root/>\n", read);
    EXPECT_EQ(read.ResponseSchema.Get_Size(), 0);
    AICompletionOptions completion;
    completion.Base.MaxTokens = 9;
    // BestOf is present and is read as 2. Base is absent, so its MaxTokens goes from 9 back to the
    // default 256: reading replaces the whole object and does not merge into it.
    ReadXML("<?xml version=\"1.0\"?>\n<Root BestOf=\"2\"/>\n", completion);
    EXPECT_EQ(completion.Base, AIBaseOptions());
    EXPECT_EQ(completion.BestOf, 2);
}

TEST_F(OpenAIRecords, PropertyPathsRemoveAndMoveOutputs)
{
    StrongPtr<AIResult> result = AIResult::Func__New();
    result->Outputs = { MakeOutput("a", 0), MakeOutput("b", 1), MakeOutput("c", 2) };
    // Joins the contents into one string, so the order and the number of outputs are compared at
    // once. It captures by reference and therefore shows the array as it is at each call.
    auto contents = [&] {
        String text;
        for (const AIResultOutput& output : result->Outputs)
            text += output.Content;
        return text;
    };
    {
        // The changer works by being passed through the object's own Serialize, like the XML
        // classes, and mAspects has to be set before that. The pair { 0, 2 } takes the element at
        // 0 and puts it at 2: "abc" becomes "bca".
        QEN::PropertyChanger changer({ "Outputs" }, { -1 }, Root::Variant(QEN::Array<int32_t> { 0, 2 }));
        changer.mAspects = QEN::SerialPropertyPath::Move;
        result->Serialize(&changer);
        EXPECT_TRUE(changer.IsArrayChanged());
    }
    EXPECT_EQ(contents(), "bca");
    {
        // For a removal the value is a single index. Index 1 of "bca" is "c", which leaves "ba".
        QEN::PropertyChanger changer({ "Outputs" }, { -1 }, Root::Variant(int32_t(1)));
        changer.mAspects = QEN::SerialPropertyPath::Remove;
        result->Serialize(&changer);
        EXPECT_TRUE(changer.IsArrayChanged());
    }
    EXPECT_EQ(contents(), "ba");
    {
        // The pair that worked on three outputs is out of range for two, whose last index is 1.
        // The move is refused as a whole: an Error is logged, the array is not reported as
        // changed, and the order stays "ba".
        QEN::PropertyChanger changer({ "Outputs" }, { -1 }, Root::Variant(QEN::Array<int32_t> { 0, 2 }));
        changer.mAspects = QEN::SerialPropertyPath::Move;
        result->Serialize(&changer);
        EXPECT_FALSE(changer.IsArrayChanged());
    }
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, "Invalid move values for Outputs: 0, 2")) << m_log.Text();
    EXPECT_EQ(contents(), "ba");
}

TEST_F(OpenAIRecords, AHugeCountIsRefusedAndTheWalkGoesOn)
{
    StrongPtr<AIResult> result = AIResult::Func__New();
    // The existing output makes the refusal visible: the array must keep it, neither cleared nor
    // resized to the claimed count.
    result->Outputs = { MakeOutput("kept", 0) };
    HugeCountReader reader;
    result->Serialize(&reader);
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, "Invalid count value for Outputs: 3000000"))
        << m_log.Text();
    ASSERT_EQ(result->Outputs.size(), 1u);
    EXPECT_EQ(result->Outputs[0].Content, "kept");
    // ID got its text from the reader, so the members outside the refused array were still
    // visited.
    EXPECT_EQ(result->ID, "read");
    EXPECT_EQ(reader.opened, reader.closed);
    EXPECT_FALSE(reader.GetParentObject()) << "the serializer's parent object is put back";
    EXPECT_EQ(reader.GetThis().Ptr(), result.Ptr());
}

} // namespace OpenAITest
