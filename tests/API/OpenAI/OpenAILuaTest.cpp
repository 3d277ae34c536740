// The OpenAI members through the real registration and Lua engine: constructors, getters and setters with their
// conversions, the array operations with their messages, borrowed references and the module settings.
#include "OpenAIFixture.h"

#include "API/OpenAI/OpenAI.h"

namespace OpenAITest {

namespace {

// Each row pairs a Lua chunk with the exact text it must produce, be it a result or an error
// message, and may name a line that must reach the log. RunCases evaluates the rows of a test in
// order against one engine, so module settings made by one row are still there for the next, while
// a chunk's locals are not. The expected messages spell out parameter names, types and defaults,
// so changing a signature in the description or the wording of a message means changing the rows
// here.
struct LuaCase {
    const char* chunk;
    const char* result;
    // A log line the chunk must leave at Error, when any.
    const char* logged = nullptr;
};

} // namespace

class OpenAILua : public OpenAIFixture {
protected:
    // Uses EXPECT checks, so a failing row doesn't stop those after it; the chunk's text in the
    // trace tells which row failed.
    void RunCases(std::initializer_list<LuaCase> cases)
    {
        for (const LuaCase& item : cases) {
            SCOPED_TRACE(item.chunk);
            // Without this an error logged by an earlier row could satisfy a later row's check.
            m_log.Clear();
            // Eval returns a script error as text, so chunks meant to fail are compared in the
            // same way as those that succeed.
            EXPECT_EQ(Eval(item.chunk), item.result);
            if (item.logged) {
                EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error, item.logged)) << m_log.Text();
            }
        }
    }
};

TEST_F(OpenAILua, ConstructorsTakeTheirRangesAndDefaults)
{
    // In the first row two separate objects with equal members compare equal. Where parameters
    // have defaults the count message gives a range (0 to 5, or 1 to 7 when Base is required),
    // otherwise a single number. "integer00" is the type of Ready, its value 0, an output count of
    // 0 and an empty Error.
    RunCases({
        { "local a, b = OpenAI.AIBaseOptions._New2(), OpenAI.AIBaseOptions._New() "
          "return a.MaxTokens .. ',' .. a.Temperature .. ',' .. a.TopProbability .. ',' .. a.ReasoningEffort .. ',' "
          ".. a.ResponseSchema.Size .. ',' .. tostring(a == b)",
            "256,1.0,1.0,1,0,true" },
        { "local a = OpenAI.AIBaseOptions._New2(100, 0.5) "
          "return a.MaxTokens .. ',' .. a.Temperature .. ',' .. a.TopProbability .. ',' .. a.ReasoningEffort",
            "100,0.5,1.0,1" },
        { "return OpenAI.AIBaseOptions._New2(1, 2, 3, 4, Root.MapStringVariant(), 6)",
            "test:1: Function 'OpenAI::AIBaseOptions::_New2' expected 0 to 5 arguments, but 6 was provided. "
            "(OpenAI.AIBaseOptions(MaxTokens: int = 256, Temperature: float = 1.0, TopProbability: float = 1.0, "
            "ReasoningEffort: OpenAI.AIModelReasoningEffort = medium, ResponseSchema: Root.MapStringVariant = {}))" },
        { "return OpenAI.AICompletionOptions._New2()",
            "test:1: Function 'OpenAI::AICompletionOptions::_New2' expected 1 to 7 arguments, but 0 was provided. "
            "(OpenAI.AICompletionOptions(Base: OpenAI.AIBaseOptions, Stop: String[] = {}, PresencePenalty: float = "
            "0.0, FrequencyPenalty: float = 0.0, BestOf: int = 0, LogitBias: OpenAI.AITokenBias[] = {}, "
            "LogProbabilities: int = 5)) (OpenAI.AICompletionOptions._New() gives the default value)" },
        { "return OpenAI.AICompletionOptions._New2('x')",
            "test:1: Value of type 'OpenAI.AIBaseOptions' expected; found: string" },
        { "local c = OpenAI.AICompletionOptions._New2(OpenAI.AIBaseOptions._New2(7)) return c.Base.MaxTokens .. ',' "
          ".. c.LogProbabilities .. ',' .. c.BestOf .. ',' .. c.PresencePenalty .. ',' .. #c.Stop .. ',' .. "
          "#c.LogitBias",
            "7,5,0,0.0,0,0" },
        { "local c = OpenAI.AICompletionOptions._New2(OpenAI.AIBaseOptions(), {'a', 'b'}, 0.5, 0.25, 2, "
          "{OpenAI.AITokenBias._New2(12, -100)}, 3) return table.concat(c.Stop, '|') .. ',' .. c.FrequencyPenalty "
          ".. ',' .. c.BestOf .. ',' .. c.LogitBias[1].TokenID .. ',' .. c.LogitBias[1].Probability .. ',' .. "
          "c.LogProbabilities",
            "a|b,0.25,2,12,-100.0,3" },
        { "return OpenAI.AITokenBias._New2(1, 2, 3)",
            "test:1: Function 'OpenAI::AITokenBias::_New2' expected 2 argument(s), but 3 was provided. "
            "(OpenAI.AITokenBias(TokenID: int, Probability: float))" },
        { "return OpenAI.AIModerationInput._New2('t', 7).Type", "7" },
        { "local r = OpenAI.AIResult() return math.type(r.Ready) .. r.Ready .. #r.Outputs .. r.Error", "integer00" },
        { "return OpenAI.AIModerationResult._New().Ready", "0" },
    });
}

// Numbers are converted rather than refused: 4294967297 is 2^32 + 1 and keeps its low 32 bits,
// giving 1; 3.0 becomes 3, but 3.7 becomes 0 instead of being cut to 3. ReasoningEffort keeps a 9
// as given. Temperature is held in single precision, so 0.1 reads back as 0.10000000149011612 and
// no longer equals Lua's 0.1.
TEST_F(OpenAILua, SettersConvertAndNameTheProperty)
{
    // math.type gives nil for a value that isn't a number, so the plain "12" shows that Role
    // turned the number into a string. Flagged reads back as 0 or 1, not as a boolean: 2 and true
    // both give 1. In the last row Stop reads as a separate Lua table, so t keeps its length of 1
    // after the add, and writing t[1] leaves the member alone.
    RunCases({
        { "local o = OpenAI.AIBaseOptions() o.MaxTokens = 4294967297 return o.MaxTokens", "1" },
        { "local o = OpenAI.AIBaseOptions() o.MaxTokens = 3.0 return o.MaxTokens", "3" },
        { "local o = OpenAI.AIBaseOptions() o.MaxTokens = 3.7 return o.MaxTokens", "0" },
        { "local o = OpenAI.AIBaseOptions() o.ReasoningEffort = 9 return o.ReasoningEffort", "9" },
        { "local o = OpenAI.AIBaseOptions() o.Temperature = 0.1 "
          "return string.format('%.17g', o.Temperature) .. tostring(o.Temperature == 0.1)",
            "0.10000000149011612false" },
        { "local m = OpenAI.AIChatMessage() m.Role = 12 return math.type(m.Role) or m.Role", "12" },
        { "local c = OpenAI.AIModerationResultCategory() c.Flagged = 2 local a = c.Flagged c.Flagged = true "
          "return a .. c.Flagged",
            "11" },
        { "local c = OpenAI.AIModerationResultCategory() c.Flagged = 1 c.Flagged = false return c.Flagged", "0" },
        { "local o = OpenAI.AIBaseOptions() o:_Set_MaxTokens(1, 2)",
            "test:1: Setter function 'OpenAI::AIBaseOptions::MaxTokens' expected 1 argument, but 2 was provided. "
            "(OpenAI.AIBaseOptions.MaxTokens: int)" },
        { "local o = OpenAI.AIBaseOptions() o:_Set_MaxTokens(5) return o.MaxTokens", "5" },
        { "local o = OpenAI.AIBaseOptions() o:_Set_MaxTokens()",
            "test:1: Setter function 'OpenAI::AIBaseOptions::MaxTokens' expected 1 argument, but 0 was provided. "
            "(OpenAI.AIBaseOptions.MaxTokens: int)" },
        // Records are copied in; a wrong type is refused and the member keeps its value.
        { "local c, b = OpenAI.AICompletionOptions._New(), OpenAI.AIBaseOptions._New2(7) c.Base = b b.MaxTokens = 8 "
          "return c.Base.MaxTokens",
            "7" },
        { "local c = OpenAI.AICompletionOptions._New() c.Base.MaxTokens = 9 "
          "local ok, e = pcall(function() c.Base = 5 end) return e .. '|' .. c.Base.MaxTokens",
            "test:1: Value of type 'OpenAI.AIBaseOptions' expected; found: number|9" },
        { "local o, m = OpenAI.AIBaseOptions(), Root.MapStringVariant() m:Set('type', Root.Variant('object')) "
          "o.ResponseSchema = m m:Set('x', Root.Variant('y')) return o.ResponseSchema.Size .. "
          "o.ResponseSchema:Get('type').String",
            "1object" },
        { "local o = OpenAI.AIBaseOptions() local ok, e = pcall(function() o.ResponseSchema = "
          "OpenAI.AIChatMessage() end) return e",
            "test:1: Value of type 'Root.MapStringVariant' expected; found: OpenAI.AIChatMessage" },
        // A borrowed member writes through to its owner.
        { "local c = OpenAI.AICompletionOptions._New() local b = c.Base b.Temperature = 0.5 return c.Base.Temperature",
            "0.5" },
        { "local c = OpenAI.AICompletionOptions._New() c.Stop = {'a', 'b'} c.Stop = {'c'} local t = c.Stop "
          "c:_Add_Stop('z') t[1] = 'q' return #t .. table.concat(c.Stop, '|')",
            "1c|z" },
    });
}

TEST_F(OpenAILua, ModuleSettingsAreSetBothWays)
{
    // The first row needs both settings empty, so it must stay ahead of the rows that assign them;
    // the fixture's TearDown clears them for the next test.
    RunCases({
        { "return OpenAI.AIKeyOpenAI == '' and OpenAI.AIUser == ''", "true" },
        { "OpenAI.AIKeyOpenAI = 'sk-test' OpenAI.AIUser = 'player-1' return OpenAI.AIKeyOpenAI .. OpenAI.AIUser",
            "sk-testplayer-1" },
        { "OpenAI._Set_AIKeyOpenAI('sk-2') return OpenAI._Get_AIKeyOpenAI()", "sk-2" },
        { "OpenAI._Set_AIKeyOpenAI('a', 'b')",
            "test:1: Setter function 'OpenAI::AIKeyOpenAI' expected 1 argument, but 2 was provided. "
            "(OpenAI.AIKeyOpenAI: String)" },
    });
    // The scripts write the C++ variables themselves. The refused two-argument call left the third
    // row's key in place, and the user still holds the second row's value.
    EXPECT_EQ(OpenAI::AIKeyOpenAI, "sk-2");
    EXPECT_EQ(OpenAI::AIUser, "player-1");
}

// A bad position is logged and the script carries on, while a missing argument raises a script
// error and ends the chunk.
TEST_F(OpenAILua, ArrayOperationsReportBadPositionsAndGoOn)
{
    // Positions count from 0. Inserting at 5 into two elements logs and appends; 2.5 counts as 0,
    // so 'y' lands first. _GetBackAt(0) on an empty array asks for 0 - 1 = -1 and yields a default
    // element. 0/0 is NaN, which doesn't equal itself, so that removal finds nothing. _Insert_Stop
    // puts 'x' next to the first 'a', ignores 'y' because 'ABC' isn't there, and _Remove_Stop then
    // drops just the first 'a'. Records are added by copy: clearing obj leaves the stored one with
    // its category.
    RunCases({
        { "local c = OpenAI.AICompletionOptions._New() c.Stop = {'a', 'b'} c:_InsertAt_Stop(5, 'x') "
          "return table.concat(c.Stop, '|')",
            "a|b|x", "Invalid 'String' array insert index: 5, size: 2" },
        { "local c = OpenAI.AICompletionOptions._New() c.Stop = {'a', 'b'} c:_InsertAt_Stop(0, 'x') "
          "c:_InsertAt_Stop(2.5, 'y') return table.concat(c.Stop, '|')",
            "y|x|a|b" },
        { "local c = OpenAI.AICompletionOptions._New() return c:_GetBackAt_LogitBias(0).TokenID", "0",
            "Invalid 'OpenAI.AITokenBias' array index: -1, size: 0" },
        { "local c = OpenAI.AICompletionOptions._New() c.LogitBias = {OpenAI.AITokenBias._New2(1, 0/0)} "
          "c:_Remove_LogitBias(OpenAI.AITokenBias._New2(1, 0/0)) return c:_Size_LogitBias()",
            "1" },
        { "local c = OpenAI.AICompletionOptions._New() c.Stop = {'a', 'b', 'a'} c:_Insert_Stop('a', 'x') "
          "c:_Insert_Stop('ABC', 'y') c:_Remove_Stop('a') return table.concat(c.Stop, '|')",
            "x|b|a" },
        { "local c = OpenAI.AICompletionOptions._New() c:_Add_Stop()",
            "test:1: Function 'OpenAI::AICompletionOptions::_Add_Stop' expected 1 argument(s), but 0 was provided. "
            "(OpenAI.AICompletionOptions._Add_Stop(Value: String))" },
        { "local c = OpenAI.AICompletionOptions._New() c:_SetAt_LogitBias(0)",
            "test:1: Function 'OpenAI::AICompletionOptions::_SetAt_LogitBias' expected 2 argument(s), but 1 was "
            "provided. (OpenAI.AICompletionOptions._SetAt_LogitBias(Index: int, Value: OpenAI.AITokenBias))" },
        { "local r = OpenAI.AIResult() r:_RemoveAt_Outputs(0) return #r.Outputs", "0",
            "Invalid 'OpenAI.AIResultOutput' array remove index: 0, size: 0" },
        { "local r = OpenAI.AIResult() local o = OpenAI.AIResultOutput() o.Content = 'given' "
          "r:_Add_Outputs(OpenAI.AIResultOutput()) r:_SetAt_Outputs(7, o) return #r.Outputs .. "
          "r:_GetAt_Outputs(0).Content",
            "1", "Invalid 'OpenAI.AIResultOutput' array index: 7, size: 1" },
        { "local m = OpenAI.AIModerationResultObject() local c = OpenAI.AIModerationResultCategory() c.Name = 'hate' "
          "local o = OpenAI.AIModerationResult() local obj = OpenAI.AIModerationResultObject() obj:_Add_Categories(c) "
          "o:_Add_Objects(obj) obj:_Clear_Categories() return #o:_GetAt_Objects(0).Categories .. "
          "o:_GetAt_Objects(0):_GetAt_Categories(0).Name",
            "1hate" },
        { "local m = OpenAI.AIModerationResultObject() m:_GetAt_Categories()",
            "test:1: Function 'OpenAI::AIModerationResultObject::_GetAt_Categories' expected 1 argument(s), but 0 "
            "was provided. (OpenAI.AIModerationResultObject._GetAt_Categories(Index: int))" },
    });
}

TEST_F(OpenAILua, ImagesAreSharedByHandleAndRemovedByIdentity)
{
    // Removing a newly made image takes nothing out, so the count stays 3; removing one drops only
    // its first entry, leaving 2 with two in front. _Clone gives the copy its own Outputs (0
    // against 1) but the same image, so the later rename shows through it.
    RunCases({
        { "local r = OpenAI.AIResult() local one, two = Root.Image(), Root.Image() two.Name = 'two' "
          "r.ResponseImages = {one, two, one} r:_Remove_ResponseImages(Root.Image()) local before = #r.ResponseImages "
          "r:_Remove_ResponseImages(one) return before .. #r.ResponseImages .. r:_GetAt_ResponseImages(0).Name",
            "32two" },
        { "local r = OpenAI.AIResult() local i = Root.Image() i.Name = 'shared' r:_Add_ResponseImages(i) "
          "local c = r:_Clone() c:_Add_Outputs(OpenAI.AIResultOutput()) i.Name = 'renamed' "
          "return #r.Outputs .. #c.Outputs .. c.ResponseImages[1].Name",
            "01renamed" },
    });
}

// A record element kept by a script after its array changed is refused, never read from freed memory.
TEST_F(OpenAILua, ABorrowedElementOutlivingItsArrayIsRefused)
{
    // The element is borrowed by both routes, _GetAt_Outputs counting from 0 and the Lua table
    // from 1, and reading and writing are both refused once the array is cleared or replaced. In
    // the last row both positions are out of range, and the text written to the first result must
    // not turn up in the second.
    RunCases({
        { "local r = OpenAI.AIResult() r:_Add_Outputs(OpenAI.AIResultOutput()) local o = r:_GetAt_Outputs(0) "
          "r:_Clear_Outputs() return o.Content",
            "test:1: Structure of type 'OpenAI.AIResultOutput' is null." },
        { "local r = OpenAI.AIResult() r:_Add_Outputs(OpenAI.AIResultOutput()) local o = r.Outputs[1] "
          "r.Outputs = {} o.Content = 'x'",
            "test:1: Structure of type 'OpenAI.AIResultOutput' is null." },
        // The spare element of a bad read starts from the default every time.
        { "local r = OpenAI.AIResult() local d = r:_GetAt_Outputs(3) d.Content = 'kept?' "
          "return '[' .. r:_GetAt_Outputs(4).Content .. ']'",
            "[]" },
    });
}

} // namespace OpenAITest
