// JSON text to variant dictionaries and back.
#include "API/Root/text/Text.h"
#include "Base/Abstract.h"
#include "tests/API/Root/variant/VariantFixture.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

using QEN::LogCapture;
using Root::Enum_LogLevel;
using Root::MapStringVariant;
using Root::Text;
using Root::Variant;

namespace {

class TextJson : public VariantTesting::Fixture {
protected:
    // Compares the stored type, which a getter alone would not show: Get_Double also reads the
    // integer variants in the round-trip test.
    bool IsTyped(const Variant& value, const char* type) { return value.Get_Type() == Find(type); }

    // Python's json module reads each text and writes it back on a line of its own, with sorted keys and no
    // spaces. One run for all texts: starting a process from a sanitized test is slow.
    static std::vector<String> ThroughPython(const std::vector<String>& texts)
    {
        // The texts go in unquoted as elements of one array, so a single malformed text makes the
        // whole load fail and no line comes back for the others either.
        String json = "[";
        for (const String& text : texts)
            json += (json.size() > 1 ? "," : "") + text;
        json += "]";
        char path[] = "/tmp/text-json-XXXXXX";
        // mkstemp writes the chosen name into the array, so path must be writable and holds the
        // real file name from here on.
        const int descriptor = mkstemp(path);
        EXPECT_GE(descriptor, 0);
        EXPECT_EQ(write(descriptor, json.data(), json.size()), ssize_t(json.size()));
        close(descriptor);
        // json.dumps escapes line breaks and non-ASCII characters by default, so each value stays
        // on one line of plain ASCII.
        const String command = String(PYTHON_EXECUTABLE)
            + " -c \"import json,sys; [print(json.dumps(v, sort_keys=True, separators=(',', ':'))) "
              "for v in json.load(open(sys.argv[1]))]\" "
            + path;
        FILE* pipe = popen(command.c_str(), "r");
        String out;
        char buffer[256];
        for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        // pclose waits for Python to end, so the file is removed after its reader is done.
        if (pipe)
            pclose(pipe);
        unlink(path);
        std::vector<String> lines;
        // print ends each value with a line break, so a tail without one is not a complete value
        // and is dropped.
        for (size_t start = 0, end; (end = out.find('\n', start)) != String::npos; start = end + 1)
            lines.push_back(out.substr(start, end - start));
        return lines;
    }
    // at() throws when Python gave no line, which fails the test instead of reading past the end.
    static String ThroughPython(const String& text) { return ThroughPython(std::vector<String> { text }).at(0); }
};

TEST_F(TextJson, ReadsEveryKindOfValue)
{
    LogCapture log;
    const MapStringVariant dictionary
        = Text::Func_ReadJSONDictionary(R"({"a": 1, "b": [true, null, "x"], "c": {"d": 2.5}, "e": false})");
    EXPECT_EQ(dictionary.Get_Size(), 4);

    const Variant a = dictionary.Get("a");
    // JSON has one number type, so even the whole number 1 arrives as a double.
    EXPECT_TRUE(IsTyped(a, "double"));
    EXPECT_EQ(a.Get_Double(), 1.0);

    const Variant b = dictionary.Get("b");
    EXPECT_TRUE(b.Get_IsArray());
    // The elements differ in type, so the array holds variants and each element is unwrapped with
    // Get_Variant before its own type is checked.
    EXPECT_TRUE(IsTyped(b, "Root.Variant"));
    const QEN::Array<Variant> elements = b.Get_Array();
    ASSERT_EQ(elements.size(), 3u);
    const Variant first = elements[0].Get_Variant();
    EXPECT_TRUE(IsTyped(first, "bool"));
    EXPECT_TRUE(first.Get_Bool());
    // A null keeps its place in the array as an empty variant.
    EXPECT_TRUE(elements[1].Get_Variant().Get_IsEmpty());
    const Variant third = elements[2].Get_Variant();
    EXPECT_TRUE(IsTyped(third, "String"));
    EXPECT_EQ(third.Get_String(), "x");

    const Variant c = dictionary.Get("c");
    ASSERT_TRUE(c.Get_IsDictionary());
    const Variant d = c.Get_Dictionary().Get("d");
    EXPECT_TRUE(IsTyped(d, "double"));
    EXPECT_EQ(d.Get_Double(), 2.5);

    EXPECT_TRUE(IsTyped(dictionary.Get("e"), "bool"));
    EXPECT_FALSE(dictionary.Get("e").Get_Bool());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(TextJson, TextsThatAreNoObjectGiveAnEmptyDictionarySilently)
{
    // Besides broken texts, the list has valid JSON whose top level is not an object. The cut-off
    // last text must not leave a partial dictionary.
    for (const char* text : { "", "not json", "[1, 2]", "42", "\"text\"", "null", "{\"a\": " }) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_EQ(Text::Func_ReadJSONDictionary(text).Get_Size(), 0);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
}

TEST_F(TextJson, ARepeatedMemberKeepsItsLastValue)
{
    const MapStringVariant dictionary = Text::Func_ReadJSONDictionary(R"({"k": 1, "k": 2})");
    EXPECT_EQ(dictionary.Get_Size(), 1);
    EXPECT_EQ(dictionary.Get("k").Get_Double(), 2.0);
}

TEST_F(TextJson, WritesNumbersStringsAndBools)
{
    // 1099511627777 is 2^40 + 1, which a double holds exactly in 13 digits. 9007199254740993 is
    // cut to 15 digits and written with an exponent, so Python reads a float and prints ".0". The
    // byte 200 would show as -56 if it were taken as signed.
    const struct {
        const char* name;
        Variant value;
        String json;
    } cases[] = {
        { "int", Variant(int32_t(3)), R"({"v":3})" },
        { "negative short", Variant(int16_t(-7)), R"({"v":-7})" },
        { "byte", Variant(uint8_t(200)), R"({"v":200})" },
        { "long", Variant(int64_t(1099511627777)), R"({"v":1099511627777})" },
        // Past 2^53 the double loses the low bits, and the printer keeps 15 significant digits.
        { "long beyond 2^53", Variant(int64_t(9007199254740993)), R"({"v":9007199254740990.0})" },
        { "float", Variant(0.5f), R"({"v":0.5})" },
        { "double", Variant(-1.25), R"({"v":-1.25})" },
        { "bool", Variant(true), R"({"v":true})" },
        { "text with escapes", Variant(String("a\"b\\c\n\t\xC3\xA9")), R"({"v":"a\"b\\c\n\t\u00e9"})" },
    };
    // All rows are written first so that one Python run can check them together.
    std::vector<String> written;
    LogCapture log;
    for (const auto& c : cases) {
        MapStringVariant dictionary;
        dictionary.Set("v", c.value);
        written.push_back(Text::Func_WriteJSONDictionary(dictionary));
    }
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    const std::vector<String> read = ThroughPython(written);
    // Stops here if lines are missing, since the loop pairs read, cases and written by index.
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(read[i], cases[i].json) << written[i];
    }
}

TEST_F(TextJson, UsesTheFormattedLayout)
{
    MapStringVariant dictionary;
    dictionary.Set("n", Variant(int32_t(3)));
    // Compared as raw text, because the pass through Python would remove the tabs and line breaks
    // under test.
    EXPECT_EQ(Text::Func_WriteJSONDictionary(dictionary), "{\n\t\"n\":\t3\n}");
    EXPECT_EQ(Text::Func_WriteJSONDictionary(MapStringVariant()), "{\n}");
}

TEST_F(TextJson, ValuesWithoutAJSONFormBecomeAnErrorText)
{
    // Reading turns null into an empty variant, but writing an empty variant does not give null
    // back, so a null does not survive a round trip.
    const struct {
        const char* name;
        Variant value;
    } cases[] = {
        { "empty", Variant() },
        { "object", Variant(QEN::NewPtr<QEN::Abstract>()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapStringVariant dictionary;
        dictionary.Set("v", c.value);
        LogCapture log;
        // The member stays, with a string in place of its value, so the output is still valid
        // JSON.
        EXPECT_EQ(Text::Func_WriteJSONDictionary(dictionary), "{\n\t\"v\":\t\"<Error>\"\n}");
        EXPECT_TRUE(LoggedOnly(log, Enum_LogLevel::E_Error, "Could not convert item to JSON."));
    }
}

TEST_F(TextJson, RoundTripTurnsNumbersIntoDoublesAndArraysIntoVariants)
{
    MapStringVariant inner;
    inner.Set("flag", Variant(false));
    MapStringVariant dictionary;
    dictionary.Set("int", Variant(int32_t(42)));
    dictionary.Set("float", Variant(1.5f));
    dictionary.Set("long", Variant(int64_t(1) << 40));
    dictionary.Set("text", Variant(String("hi")));
    dictionary.Set("ints", Variant(QEN::Array<int32_t> { 1, 2, 3 }));
    dictionary.Set("inner", Variant(inner));

    const String json = Text::Func_WriteJSONDictionary(dictionary);
    // Python sorts the keys, so the comparison does not depend on the order in which the
    // dictionary writes them.
    EXPECT_EQ(ThroughPython(json),
        R"({"float":1.5,"inner":{"flag":false},"int":42,"ints":[1,2,3],"long":1099511627776,"text":"hi"})");

    const MapStringVariant back = Text::Func_ReadJSONDictionary(json);
    EXPECT_EQ(back.Get_Size(), 6);
    for (const char* key : { "int", "float", "long" }) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(IsTyped(back.Get(key), "double"));
        // The original int and long are read as doubles too. Both 42 and 2^40 are exact in a
        // double, so plain equality holds.
        EXPECT_EQ(back.Get(key).Get_Double(), dictionary.Get(key).Get_Double());
    }
    EXPECT_TRUE(IsTyped(back.Get("text"), "String"));
    EXPECT_EQ(back.Get("text").Get_String(), "hi");
    const Variant ints = back.Get("ints");
    // The int32 element type is not in the JSON text, so the array comes back as variants holding
    // doubles.
    EXPECT_TRUE(IsTyped(ints, "Root.Variant"));
    ASSERT_EQ(ints.Size(), 3);
    EXPECT_EQ(ints.ElementAt(2).Get_Variant().Get_Double(), 3.0);
    ASSERT_TRUE(back.Get("inner").Get_IsDictionary());
    const Variant flag = back.Get("inner").Get_Dictionary().Get("flag");
    EXPECT_TRUE(IsTyped(flag, "bool"));
    EXPECT_FALSE(flag.Get_Bool());
    // A variant array read from JSON writes back as the same JSON array.
    MapStringVariant again;
    again.Set("ints", ints);
    EXPECT_EQ(ThroughPython(Text::Func_WriteJSONDictionary(again)), R"({"ints":[1,2,3]})");
}

} // namespace
