// The raw binary serializers: exact little-endian bytes, round trips, overruns, counts and deep input.
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"

#include "Base/LogCapture.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

using namespace QENTest;
using QEN::LogLevel;

namespace {

// One value of every scalar kind, a String, an enum, both flag sizes and three arrays.
struct Scalars {
    bool flag = false;
    uint8_t byte = 0;
    int16_t small = 0;
    int32_t number = 0;
    int64_t big = 0;
    float single = 0;
    double real = 0;
    String text;
    int32_t kind = 0;
    int32_t options = 0;
    int64_t wideOptions = 0;
    Array<int32_t> ints;
    Array<bool> bools;
    Array<String> texts;

    // One method serves both directions: the serializer passed in decides whether the members are
    // written or filled. The bytes carry no names, so the order of these calls is the layout, and
    // moving a line changes what the expected bytes mean.
    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Flag", &flag, true);
        serial->Serialize("Byte", &byte, uint8_t(1));
        serial->Serialize("Small", &small, int16_t(1));
        serial->Serialize("Number", &number, 1);
        serial->Serialize("Big", &big, int64_t(1));
        serial->Serialize("Single", &single, 1.0f);
        serial->Serialize("Real", &real, 1.0);
        serial->Serialize("Text", &text, String("x"));
        // Enums and flags are stored as plain integers here, not as the names from their tables:
        // kind 2 becomes 02000000, and the wide flags take eight bytes.
        serial->Serialize("Kind", g_kindNames, &kind, 1);
        serial->SerializeFlags("Options", g_optionNames, &options, 1);
        serial->SerializeFlags("WideOptions", g_optionNames, &wideOptions, int64_t(1));
        serial->Serialize("Ints", &ints);
        serial->Serialize("Bools", &bools);
        serial->Serialize("Texts", &texts);
    }
};

// Bytes of the record above from Python's struct module:
// pack('<?BhiqfdI', True, 200, -2, -3, -4, 1.5, -2.25, 6) + 'héllo' + pack('<iiqi', 2, 5, 1 << 40, 2)
// + pack('<ii', 7, -8) + pack('<i3B', 3, 1, 0, 1) + pack('<ii1si', 2, 1, b'a', 0)
const char* const g_scalarBytes = "01c8fefffdfffffffcffffffffffffff0000c03f00000000000002c00600000068c3a96c6c6f02000000"
                                  "0500000000000000000100000200000007000000f8ffffff0300000001000102000000010000006100"
                                  "000000";

// The loop variable is unsigned so that bytes from 0x80 up index the digits correctly: 0xc8 gives
// 12 and 8, hence "c8". A signed char would shift to a negative index.
String Hex(const String& bytes)
{
    static const char digits[] = "0123456789abcdef";
    String text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The inverse of Hex. Digits are taken in pairs, an odd last one is ignored, and std::stoi throws
// on a pair that does not start with a hex digit.
String Bytes(const String& hex)
{
    String bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// A chain of owned links, for nesting.
class Link : public Abstract {
    QEN_OBJECT(Link)

public:
    // Handed to SerializePointer so that a reader can make the next link when the data says there
    // is one.
    static StrongPtr<Abstract> Create() { return QEN::NewPtr<Link>(); }
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        // Writes a count of 1 and then the next link, or a count of 0 at the end of the chain.
        // Serializing a link thus recurses once per link, which is what the nesting limit bounds.
        serial->SerializePointer("Next", &next, StrongPtr<QENTest::TestNode>(), &Create, false);
    }
    // Recurses along the chain, so it must not be called while the links form a cycle.
    int Length() const { return next ? 1 + next->Length() : 1; }
    StrongPtr<Link> next;

protected:
    Link() = default;
};

} // namespace

TEST(SerialBinaryWrite, WritesTheNamelessLittleEndianLayout)
{
    Scalars scalars;
    scalars.flag = true;
    scalars.byte = 200;
    scalars.small = -2;
    scalars.number = -3;
    scalars.big = -4;
    scalars.single = 1.5f;
    scalars.real = -2.25;
    // The accented letter takes two bytes in UTF-8, so five characters are stored with the length
    // 6.
    scalars.text = "h\xc3\xa9llo";
    scalars.kind = 2;
    scalars.options = 5;
    // Bit 40 lies outside 32 bits, so the value survives only if the wide flags are written and
    // read at full width.
    scalars.wideOptions = int64_t(1) << 40;
    scalars.ints = { 7, -8 };
    scalars.bools = { true, false, true };
    scalars.texts = { "a", "" };

    String data;
    QEN::SerialBinaryWrite writer(&data);
    scalars.Serialize(&writer);
    EXPECT_EQ(Hex(data), g_scalarBytes);
    EXPECT_EQ(writer.GetSeek(), static_cast<int32_t>(data.size()));

    Scalars read;
    QEN::SerialBinaryRead reader(&data);
    read.Serialize(&reader);
    // Ending exactly at the end of the data shows that the reader consumed as many bytes as the
    // writer made.
    EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(read.text, scalars.text);
    EXPECT_EQ(read.wideOptions, scalars.wideOptions);
    EXPECT_EQ(read.ints, scalars.ints);
    EXPECT_EQ(read.bools, scalars.bools);
    EXPECT_EQ(read.texts, scalars.texts);
    EXPECT_EQ(read.real, scalars.real);
}

TEST(SerialBinaryWrite, WritesATextAndAnIntAsElevenBytes)
{
    String data;
    QEN::SerialBinaryWrite writer(&data);
    String text = "abc";
    int32_t one = 1;
    writer.Serialize("Text", &text, String());
    writer.Serialize("One", &one, 0);
    // struct.pack('<i3si', 3, b'abc', 1)
    EXPECT_EQ(Hex(data), "0300000061626301000000");

    String empty;
    String emptyData;
    QEN::SerialBinaryWrite emptyWriter(&emptyData);
    // The text equals its default and is still written, as a zero length. Nothing is left out of
    // this layout, so a reader can rely on every member being there.
    emptyWriter.Serialize("Empty", &empty, String());
    EXPECT_EQ(Hex(emptyData), "00000000");
}

TEST(SerialBinaryWrite, FillsAGapBeyondTheEndWithZeros)
{
    String data = "ab";
    QEN::SerialBinaryWrite writer(&data);
    // The two bytes there end at position 2, so positions 2 to 4 are filled with zeros and the
    // value lands at 5 and 6, low byte first: 02, then 01.
    writer.SetSeek(5);
    int16_t value = 0x0102;
    writer.Serialize("Value", &value, int16_t(0));
    EXPECT_EQ(Hex(data),
        "616200000002"
        "01");
    EXPECT_EQ(writer.GetSeek(), 7);
}

TEST(SerialBinaryRead, ReportsAnOverrunAndReadsNothing)
{
    QEN::LogCapture log;
    String data = Bytes("010203");
    QEN::SerialBinaryRead reader(&data);
    int32_t value = 77;
    reader.Serialize("Value", &value, 0);
    // A failed read leaves both the variable and the position alone. The message names the size of
    // the data and the end the read needed, here 3 and 4.
    EXPECT_EQ(value, 77);
    EXPECT_EQ(reader.GetSeek(), 0);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Stream buffer read overrun 3 of 4")) << log.Text();
    // An overrun is logged but does not set the error flag, so a caller that checks only HasError
    // does not learn of it.
    EXPECT_FALSE(reader.HasError());

    // Setting the position also lets the reader report again. The read would end at -8 + 4 = -4,
    // which appears in the message as the unsigned 4294967292, so a negative position fails as an
    // overrun too.
    reader.SetSeek(-8);
    reader.Serialize("Value", &value, 0);
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Stream buffer read overrun 3 of 4294967292")) << log.Text();
}

TEST(SerialBinaryRead, ATextLongerThanTheBytesLeftReadsEmpty)
{
    // 64 MiB claimed, three bytes there: the text is not sized to the claim.
    QEN::LogCapture log;
    // The length is little-endian 0x04000000, or 67108864, which is still an allowed count. With
    // the four length bytes the read would end at 67108868, while the data holds 7.
    String data = Bytes("00000004") + "abc";
    QEN::SerialBinaryRead reader(&data);
    String text = "before";
    reader.Serialize("Text", &text, String());
    // Unlike a number, a text that cannot be read is emptied and does not keep its earlier
    // content.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Stream buffer read overrun 7 of 67108868")) << log.Text();

    // A length that fits still reads its bytes.
    data = Bytes("03000000") + "abc";
    // The reader looks at the same string object, so it sees the new bytes, but it has to be moved
    // back to the start before it reads again.
    reader.SetSeek(0);
    reader.Serialize("Text", &text, String());
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(reader.GetSeek(), 7);
}

TEST(SerialBinaryRead, ADamagedCountOverrunsOnceNotOncePerElement)
{
    // A thousand texts claimed, none there: one message, no text handed on, and later reads fail quietly too.
    QEN::LogCapture log;
    String data = Bytes("e8030000");
    QEN::SerialBinaryRead reader(&data);
    Array<String> texts = { "before" };
    reader.Serialize("Texts", &texts);
    EXPECT_TRUE(texts.empty());
    int32_t value = 77;
    reader.Serialize("Value", &value, 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(log.Count(), 1u) << log.Text();
    // The count takes bytes 0 to 3, and the length of the first text would end at 8.
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Stream buffer read overrun 4 of 8")) << log.Text();

    // Moving the position starts over.
    reader.SetSeek(0);
    reader.Serialize("Value", &value, 0);
    // The same four bytes, e8030000, now read as a plain integer: 0x3e8 is 1000.
    EXPECT_EQ(value, 1000);

    // The texts that are there whole stay, up to the first that is not.
    data = Bytes("e8030000") + Bytes("02000000") + "ab" + Bytes("00000000") + Bytes("05000000") + "cd";
    // The count ends at 4, "ab" at 10, the empty text at 14 and the third length at 18. Its five
    // bytes would end at 23, but the data ends at 20, so two texts remain.
    QEN::SerialBinaryRead partial(&data);
    partial.Serialize("Texts", &texts);
    EXPECT_EQ(texts, (Array<String> { "ab", "" }));
    EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error, "Stream buffer read overrun 20 of 23")) << log.Text();
}

TEST(SerialBinaryRead, ReadsAnyNonZeroByteAsTrue)
{
    String data = Bytes("0002");
    QEN::SerialBinaryRead reader(&data);
    // Both start as the opposite of what is expected, so a read that did nothing would fail.
    bool first = true;
    bool second = false;
    reader.Serialize("First", &first, false);
    reader.Serialize("Second", &second, false);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}

TEST(SerialBinaryRead, RefusesInvalidCounts)
{
    struct Case {
        int32_t stored;
        bool array;
        int32_t expected;
    };
    // Without the array flag a count only says whether a value is present, so just 0 and 1 are
    // valid. With it the bound 0x4000000 is inclusive, and one more is refused. A refused count
    // comes back as 0.
    const Case cases[] = {
        { 1, false, 1 },
        { 2, false, 0 },
        { -1, false, 0 },
        { -1, true, 0 },
        { 0x4000000, true, 0x4000000 },
        { 0x4000001, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QEN::LogCapture log;
        // The bytes are copied as they lie in memory, so the test expects a little-endian machine.
        String data(reinterpret_cast<const char*>(&c.stored), 4);
        QEN::SerialBinaryRead reader(&data);
        int32_t count = 99;
        reader.Begin("Member", &count, c.array, false);
        EXPECT_EQ(count, c.expected);
        if (c.expected != c.stored)
            EXPECT_TRUE(
                log.Contains(QEN::LogLevel::E_Error, "Invalid count value for Member: " + std::to_string(c.stored)))
                << log.Text();
        else
            EXPECT_EQ(log.Count(), 0u) << log.Text();
        reader.End("Member", false);
    }
}

// The bytes a refused count counts are not skipped, so nothing after it can be told apart: the reader stops there, and
// every later value reads as empty without a message of its own.
TEST(SerialBinaryRead, StopsAtACountItRefuses)
{
    struct Case {
        const char* name;
        int32_t stored;
        bool stops;
    };
    const Case cases[] = {
        { "a text within the bound", 3, false },
        { "a text over the bound", 0x4000001, true },
        { "a negative length", -1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String data(reinterpret_cast<const char*>(&c.stored), 4);
        data += "abc";
        // Differs from the 0 that value starts with, so a value that was read can be told from one
        // that was not.
        const int32_t after = 0x01020304;
        data.append(reinterpret_cast<const char*>(&after), 4);
        QEN::LogCapture log;
        QEN::SerialBinaryRead reader(&data);
        String text;
        int32_t value = 0;
        reader.Serialize("Text", &text, String());
        reader.Serialize("Value", &value, 0);
        EXPECT_EQ(reader.Stopped(), c.stops);
        EXPECT_EQ(text, c.stops ? "" : "abc");
        EXPECT_EQ(value, c.stops ? 0 : after);
        EXPECT_EQ(log.Count(), c.stops ? 1u : 0u) << log.Text();
    }
}

TEST(SerialBinaryRead, BoundsArraysByTheirByteSize)
{
    struct Case {
        bool ints;
        int32_t count;
        bool refused;
    };
    // The bound is 64 MiB of elements, not a number of them: 16777216 four-byte ints fill it
    // exactly, as do 67108864 single bytes.
    const Case cases[] = {
        { true, 16777216, false },
        { true, 16777217, true },
        { false, 67108864, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        QEN::LogCapture log;
        String data(reinterpret_cast<const char*>(&c.count), 4);
        QEN::SerialBinaryRead reader(&data);
        Array<int32_t> ints = { 5 };
        Array<uint8_t> bytes = { 5 };
        if (c.ints)
            reader.Serialize("Values", &ints);
        else
            reader.Serialize("Values", &bytes);
        String refusal = "Invalid number of elements for Values: " + std::to_string(c.count);
        EXPECT_EQ(log.Contains(QEN::LogLevel::E_Error, refusal), c.refused) << log.Text();
        if (c.refused) {
            // A refused count leaves the array as it was, with its one element; an accepted count
            // that overruns empties it.
            EXPECT_EQ(ints.size(), 1u);
        } else {
            // Accepted, then the missing elements overrun: the array is sized only by elements that are there.
            EXPECT_TRUE(c.ints ? ints.empty() : bytes.empty());
            // Plain numbers are checked as one piece, so the needed end covers all elements: 4 +
            // 16777216 * 4 = 67108868. An array of texts is checked text by text instead.
            EXPECT_TRUE(log.Contains(QEN::LogLevel::E_Error,
                "Stream buffer read overrun 4 of " + std::to_string(4 + uint64_t(c.count) * (c.ints ? 4 : 1))))
                << log.Text();
        }
    }
    // Elements that are there are read whole.
    String data = Bytes("02000000") + Bytes("0700000009000000");
    QEN::SerialBinaryRead reader(&data);
    Array<int32_t> ints;
    reader.Serialize("Values", &ints);
    EXPECT_EQ(ints, (Array<int32_t> { 7, 9 }));
}

TEST(SerialBinary, RoundTripsEveryMemberKind)
{
    TestTree tree;
    QEN::LogCapture log;
    StrongPtr<Sample> sample = MakeFullSample(tree);
    String data;
    QEN::SerialBinaryWrite writer(&data);
    sample->Serialize(&writer);

    StrongPtr<Sample> read = QEN::NewPtr<Sample>();
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size()));
    // The position shows that all bytes were used, this comparison that they reached the right
    // members, and the empty log that no read was refused on the way.
    ExpectSameSample(*sample, *read);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(SerialBinary, StopsWritingAPointerCycleAtTheNestingLimit)
{
    QEN::LogCapture log;
    StrongPtr<Link> link = QEN::NewPtr<Link>();
    // The link owns itself, so following next never ends and only the nesting limit stops the
    // writer.
    link->next = link;
    String data;
    QEN::SerialBinaryWrite writer(&data);
    link->Serialize(&writer);
    // Breaks the cycle by hand: an object that holds a strong handle to itself is never released.
    link->next.reset();
    EXPECT_TRUE(writer.HasError());
    EXPECT_TRUE(
        log.Contains(QEN::LogLevel::E_Error, "Recursive pointer detected during serialization: 'void' to 'void'"));
    // 25 counts of 1, then the count 0 written at the limit.
    EXPECT_EQ(data.size(), 26u * 4);
    // The depth is back at zero, so hitting the limit still unwinds every level that was entered.
    EXPECT_EQ(writer.GetNestingDepth(), 0);
}

TEST(SerialBinaryRead, RefusesInputNestedBeyondTheLimit)
{
    QEN::LogCapture log;
    // Every level says "one more link": far deeper than any stack could follow.
    const int32_t one = 1;
    String data;
    for (int i = 0; i < 200000; ++i)
        data.append(reinterpret_cast<const char*>(&one), 4);
    StrongPtr<Link> link = QEN::NewPtr<Link>();
    QEN::SerialBinaryRead reader(&data);
    link->Serialize(&reader);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(
        log.Contains(QEN::LogLevel::E_Error, "Recursive pointer detected during serialization: 'void' to 'void'"));
    // The link made here plus the 25 read into it. This matches the writer, which stores 25 counts
    // of 1 before it stops, so both directions share one limit.
    EXPECT_EQ(link->Length(), 26);
    EXPECT_EQ(reader.GetNestingDepth(), 0);
}
