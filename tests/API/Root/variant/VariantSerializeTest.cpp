// Variant serialization: round trips through XML and binary, values that cannot be stored, damaged records.
#include "VariantFixture.h"

#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

using QEN::LogCapture;
using Root::Enum_LogLevel;
using Root::Variant;

namespace {

// Returns the XML text of a value. Serialize takes a non-const visitor target, so callers pass a
// variant they may modify.
String WriteXML(Variant& value)
{
    QEN::SerialXMLWrite writer;
    value.Serialize(&writer);
    String text;
    writer.Print(text);
    // Drops a closing null character that would otherwise count as part of the text. The empty
    // check has to come first, because back() on an empty string is undefined.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Reads into a variant that already holds 99, so a reader that leaves the old value in place is
// noticed. This matters for int 0: its XML has no ValueInt, and the result must still be 0, not
// 99.
Variant ReadXML(const String& text)
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    Variant value(int32_t(99));
    value.Serialize(&reader);
    return value;
}

// Writes the variant and then a known integer directly behind it. ReadBinary must read the two in
// the same order.
String WriteBinary(Variant& value, int32_t trailer)
{
    String record;
    QEN::SerialBinaryWrite writer(&record);
    value.Serialize(&writer);
    writer.Serialize("Trailer", &trailer, 0);
    return record;
}

// The trailer comes back intact only if the variant consumed exactly its own bytes; one byte too
// many or too few would shift it. The record is taken by value because the reader needs a pointer
// to a string it may modify, and the text "stale" must be replaced by what is read.
Variant ReadBinary(String record, int32_t* trailer)
{
    QEN::SerialBinaryRead reader(&record);
    Variant value("stale");
    value.Serialize(&reader);
    reader.Serialize("Trailer", trailer, 0);
    return value;
}

} // namespace

class VariantSerialize : public VariantTesting::Fixture { };

TEST_F(VariantSerialize, RoundTripsThroughXMLAndBinary)
{
    // Includes the values most easily lost on the way: zero, empty text, an empty string between
    // two others, quotes and angle brackets that XML must escape, and a Long of 2^40 that does not
    // fit 32 bits.
    const struct {
        const char* name;
        Variant value;
    } cases[] = {
        { "int 7", Variant(int32_t(7)) },
        { "int 0", Variant(int32_t(0)) },
        { "bool", Variant(true) },
        { "byte", Variant(uint8_t(200)) },
        { "short", Variant(int16_t(-300)) },
        { "Long", Variant(int64_t(1) << 40) },
        { "float", Variant(0.25f) },
        { "double", Variant(-1.0e-3) },
        { "text", Variant(String("a \"quoted\" <text>")) },
        { "empty text", Variant(String()) },
        { "String array", Variant(QEN::Array<String> { "b", "", "a" }) },
        { "int array", Variant(QEN::Array<int32_t> { 3, -1 }) },
        { "bool array", Variant(QEN::Array<bool> { true, false, true }) },
        { "double array", Variant(QEN::Array<double> { 0.5, 2.0 }) },
        { "empty", Variant() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and Serialize needs a variant it may modify, so a copy is written and
        // the table row stays as the reference.
        Variant written = c.value;
        LogCapture capture;
        const String xml = WriteXML(written);
        EXPECT_EQ(ReadXML(xml), c.value) << xml;
        int32_t trailer = 0;
        const Variant read = ReadBinary(WriteBinary(written, 1234), &trailer);
        EXPECT_EQ(read, c.value);
        // Equality converts between kinds, so it says little about how the value is stored; the
        // flags are therefore compared on their own.
        EXPECT_EQ(read.Flags, c.value.Flags);
        EXPECT_EQ(trailer, 1234);
        EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    }
}

TEST_F(VariantSerialize, XMLLeavesDefaultValuesOut)
{
    Variant zero(int32_t(0));
    const String xml = WriteXML(zero);
    EXPECT_EQ(xml.find("ValueInt"), String::npos) << xml;
    Variant seven(int32_t(7));
    EXPECT_NE(WriteXML(seven).find("ValueInt=\"7\""), String::npos) << WriteXML(seven);
    Variant empty;
    // Searching for the bare prefix "Value" covers all attributes whose names start with it, not
    // just ValueInt.
    EXPECT_EQ(WriteXML(empty).find("Value"), String::npos) << WriteXML(empty);
}

TEST_F(VariantSerialize, DictionariesAreNotStored)
{
    Root::MapStringVariant map;
    map.Set("a", Variant(int32_t(1)));
    Variant dictionary(map);
    // The capture must exist before the write, since the warning is logged while writing.
    LogCapture capture;
    int32_t trailer = 0;
    const String record = WriteBinary(dictionary, 5);
    EXPECT_TRUE(
        LoggedOnly(capture, Enum_LogLevel::E_Warning, "Could not serialize variant of type: Root.MapStringVariant"));
    capture.Clear();
    // The entry "a" is lost, but the type survives: the result is a dictionary of size 0. The
    // trailer shows that the record stays readable behind it.
    const Variant read = ReadBinary(record, &trailer);
    EXPECT_TRUE(read.Get_IsDictionary());
    EXPECT_EQ(read.Get_Dictionary().Get_Size(), 0);
    EXPECT_EQ(trailer, 5);
}

TEST_F(VariantSerialize, NullPointerStoresCountZero)
{
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // variable.
    Variant null { QEN::StrongPtr<QEN::Abstract>() };
    int32_t trailer = 0;
    const Variant read = ReadBinary(WriteBinary(null, 8), &trailer);
    EXPECT_TRUE(read.Get_IsPointer());
    EXPECT_FALSE(read.Get_Pointer());
    EXPECT_EQ(trailer, 8);
}

TEST_F(VariantSerialize, AnUnreadableTypeIsSkippedToTheRecordedEnd)
{
    // The type is switched after construction, so the record carries the name LocalizedString,
    // which the read below can no longer resolve.
    Variant text(String("value"));
    text.Set_Type(Find("LocalizedString"));
    const String record = WriteBinary(text, 77);
    // The type is gone by the time the record is read back.
    Find("LocalizedString")->Name = "Renamed";
    // Renaming is not enough while a cached look-up or the stored node pointer can still lead to
    // the old node, so these are cleared as well before reading.
    QEN::gAPI->ClearCache();
    Find("Root")->ChildNameCache.Clear();
    QEN::gAPI->mLocalizedString = nullptr;
    LogCapture capture;
    int32_t trailer = 0;
    const Variant read = ReadBinary(record, &trailer);
    EXPECT_TRUE(read.Get_IsEmpty());
    // The reader could not interpret the value, yet it continued at the end position stored in the
    // record, so the integer behind it is still 77.
    EXPECT_EQ(trailer, 77);
    bool found = false;
    // Scans the entries instead of using LoggedOnly, so other messages may appear beside the
    // expected one.
    for (const QEN::LogRecord& entry : capture.Entries()) {
        // rfind with position 0 tests for a prefix; the rest of the message is left open.
        if (entry.level == Enum_LogLevel::E_Warning
            && entry.message.rfind("Variant of type 'LocalizedString' could not be streamed properly: ", 0) == 0)
            found = true;
    }
    EXPECT_TRUE(found) << capture.Text();
}
