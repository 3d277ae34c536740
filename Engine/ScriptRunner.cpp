// The row runner: each row of a ResumableProgram runs as its own cached chunk; between rows a run can pause.
#include "Engine/ScriptRunner.h"

#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/LuaInternal.h"
#include "Engine/LuaScripter.h"
#include "Engine/ScriptContext.h"
#include "Engine/ScriptRewriter.h"
#include "Engine/Scripter.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace QEN {

namespace {

using Root::Enum_LogLevel;

constexpr int kRunnerLua = 3;

// Thrown by the panic handler through the Lua frames (Lua is built as C++) back into RunRow.
struct PanicReturn { };

struct ProgramRow {
    const String& text;
    LineKind kind;
    const RowShape* shape = nullptr;
    const StringArray& names;
};

struct PanicGuard {
    bool armed = false;
};

PanicGuard g_guard;

bool RunnerQuitting()
{
    return gEngine && gEngine->mQuitting;
}

String Trimmed(const String& text)
{
    String trimmed = TrimLeadingWhitespace(text);
    TrimTrailingWhitespace(trimmed);
    return trimmed;
}

String NodeSuffix(const ScriptContext& context)
{
    return context.mNode ? ":" + context.mNode->GetURI() : String();
}

[[gnu::noinline]] void WriteTrace(const ScriptContext& context, const String& text)
{
    const String trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed == "end"
        || (trimmed.size() >= 4 && trimmed.rfind("::", 0) == 0 && trimmed.compare(trimmed.size() - 2, 2, "::") == 0))
        return;
    LogDebug("Lua [" + std::to_string(context.Depth()) + NodeSuffix(context) + "] line "
        + std::to_string(context.mLine + 1) + ": " + text);
}

void TraceRow(const ScriptContext& context, const String& text, RowForm form)
{
    if (!Root::gSystemLogOptions.LogScriptExecution)
        return;
    // A local row shows its line, without the return of its names the rewriter added.
    if (form == RowForm::E_local)
        WriteTrace(context, text.substr(0, text.rfind("\nreturn ")));
    else
        WriteTrace(context, text);
}

// True when the text holds the program's rows joined by line breaks.
bool SameRows(const ResumableProgram& program, const char* text, size_t length)
{
    size_t at = 0;
    for (size_t i = 0; i < program.mLines.size(); ++i) {
        const String& line = program.mLines[i];
        if (i > 0) {
            if (at >= length || text[at] != '\n')
                return false;
            ++at;
        }
        if (length - at < line.size() || line.compare(0, line.size(), text + at, line.size()) != 0)
            return false;
        at += line.size();
    }
    return at == length;
}

// The program's compiled rows by row number, so that a row run again is not looked up by its text: a table in
// the registry per program (checked against the program's text and the text cache it was filled from), kept on
// the stack right above the text cache while the run lasts (Base() is the first slot above it). The table of a kept
// program is marked once its text was found current: such a program neither changes nor goes while the state lives,
// so no other program's table can be found under its address, and its text is not compared again.
class RowFunctions {
public:
    static constexpr lua_Integer kTextSlot = 0;
    static constexpr lua_Integer kCacheSlot = -1;

    RowFunctions(lua_State* state, int cache, const ResumableProgram& program, bool kept)
        : m_state(state)
    {
        static const char key = 0;
        if (lua_rawgetp(state, LUA_REGISTRYINDEX, &key) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -1);
            lua_rawsetp(state, LUA_REGISTRYINDEX, &key);
        }
        bool current = false;
        if (lua_rawgetp(state, -1, &program) == LUA_TTABLE) {
            lua_rawgeti(state, -1, kCacheSlot);
            current = lua_rawequal(state, -1, cache);
            lua_pop(state, 1);
            const bool marked = current && kept && lua_rawgetp(state, -1, &kKeptMark) != LUA_TNIL;
            if (current && kept)
                lua_pop(state, 1);
            if (current && !marked) {
                lua_rawgeti(state, -1, kTextSlot);
                size_t length = 0;
                const char* text = lua_tolstring(state, -1, &length);
                current = text && SameRows(program, text, length);
                lua_pop(state, 1);
                if (current && kept)
                    Mark(state);
            }
        }
        if (!current) {
            lua_pop(state, 1);
            lua_newtable(state);
            const String text = JoinStrings(program.mLines, "\n");
            lua_pushlstring(state, text.data(), text.size());
            lua_rawseti(state, -2, kTextSlot);
            lua_pushvalue(state, cache);
            lua_rawseti(state, -2, kCacheSlot);
            if (kept)
                Mark(state);
            lua_pushvalue(state, -1);
            lua_rawsetp(state, -3, &program);
        }
        lua_remove(state, -2);
        m_index = lua_gettop(state);
    }
    // Whatever the run left above the table moves down into its place.
    ~RowFunctions() { lua_remove(m_state, m_index); }
    RowFunctions(const RowFunctions&) = delete;
    RowFunctions& operator=(const RowFunctions&) = delete;

    // The stack height the rows run from.
    int Base() const { return m_index; }

private:
    // The mark's key is no number: the table's negative numbers hold what the rows' tests learned.
    static constexpr char kKeptMark = 0;

    static void Mark(lua_State* state)
    {
        lua_pushboolean(state, 1);
        lua_rawsetp(state, -2, &kKeptMark);
    }

    lua_State* m_state;
    int m_index = 0;
};

// A chunk is a vararg function, and calling one costs more than calling a function of no parameters: the row's
// chunk on top is replaced by a function of the same text with none. The row keeps its own chunk when its text
// uses the chunk's varargs. Only a text that compiles on its own gets here, so the function's body is exactly it.
void PlainRowFunction(lua_State* state, const String& text)
{
    const String wrapped = "return function() " + text + "\nend";
    if (luaL_loadbuffer(state, wrapped.data(), wrapped.size(), text.c_str()) != LUA_OK) {
        lua_pop(state, 1);
        return;
    }
    if (lua_pcall(state, 0, 1, 0) != LUA_OK || lua_type(state, -1) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        return;
    }
    lua_replace(state, -2);
}

// Compiles the row's chunk into the text cache (at stack index cache) on first use and keeps it in the program's
// table of row functions (at rows), leaving it on the stack. A failure raises its message.
[[gnu::noinline]] void LoadRow(lua_State* state, int cache, int rows, const String& text, int32_t row)
{
    lua_pushlstring(state, text.data(), text.size());
    if (lua_rawget(state, cache) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        lua_pushlstring(state, text.data(), text.size());
        // The chunk is named after its text, as a string chunk is; the error report cuts the name off.
        if (luaL_loadbuffer(state, text.data(), text.size(), text.c_str()) != LUA_OK)
            lua_error(state);
        PlainRowFunction(state, text);
        lua_rawset(state, cache);
        lua_pushlstring(state, text.data(), text.size());
        lua_rawget(state, cache);
    }
    lua_pushvalue(state, -1);
    lua_rawseti(state, rows, lua_Integer(row) + 1);
}

// Pushes the row's function, compiled once per program row. A failure raises its message.
void PushRow(lua_State* state, int cache, int rows, const String& text, int32_t row)
{
    if (lua_rawgeti(state, rows, lua_Integer(row) + 1) != LUA_TFUNCTION) {
        lua_pop(state, 1);
        LoadRow(state, cache, rows, text, row);
    }
}

// ---- Tests that compare integers, and steps that add one ----
// A test row whose condition compares two operands, each a global's name or an integer numeral, decides without
// running when every name's global is an integer the globals table holds itself: Lua reads such a value without a
// metamethod and compares two integers without calling anything, so the answer is the row's own. A statement row
// "n = n + 5" (or "- 5") steps the same way when the global is such an integer: Lua adds two integers with
// wrap-around, and a key the table holds already takes its new value without a metamethod. Such a step is an E_add
// whose first operand is the name and whose second is the signed integer.
struct NumberTest {
    enum Kind : uint8_t { E_unknown, E_runs, E_numbers };
    enum Op : uint8_t { E_lt, E_le, E_gt, E_ge, E_eq, E_ne, E_add };
    // No initializers: a run's slots set as many as the program has rows, not all that could be.
    Kind kind;
    Op op;
    bool name[2];
    lua_Integer constant[2];

    bool Holds(lua_Integer a, lua_Integer b) const
    {
        switch (op) {
        case E_lt:
            return a < b;
        case E_le:
            return a <= b;
        case E_gt:
            return a > b;
        case E_ge:
            return a >= b;
        case E_eq:
            return a == b;
        case E_ne:
            return a != b;
        case E_add:
            break;
        }
        return false;
    }
};

constexpr const char* kTestEnd = " then return 1 else return 0 end";

bool IsNameByte(char c, bool first)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (!first && c >= '0' && c <= '9');
}

bool IsLuaKeyword(const String& word)
{
    static constexpr const char* kKeywords[]
        = { "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if", "in", "local",
              "nil", "not", "or", "repeat", "return", "then", "true", "until", "while" };
    for (const char* keyword : kKeywords)
        if (word == keyword)
            return true;
    return false;
}

void SkipBlanks(const String& text, size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

// Reads one operand at text[at] into the test (a name is pushed as a string, for the globals' look-up; a numeral is
// kept as its integer and pushes nil); false when it is neither a name nor a decimal integer numeral Lua reads as an
// integer.
bool ReadOperand(lua_State* state, const String& text, size_t& at, NumberTest& test, int operand)
{
    const size_t start = at;
    if (at < text.size() && IsNameByte(text[at], true)) {
        while (at < text.size() && IsNameByte(text[at], false))
            ++at;
        const String word = text.substr(start, at - start);
        if (IsLuaKeyword(word))
            return false;
        lua_pushlstring(state, word.data(), word.size());
        test.name[operand] = true;
        return true;
    }
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    // A numeral goes on as far as Lua's reader takes it: a fraction, an exponent or hex digits make it no decimal
    // integer, and such a test runs.
    if (at == start || at - start > 18 || (at < text.size() && (IsNameByte(text[at], false) || text[at] == '.')))
        return false;
    const String numeral = text.substr(start, at - start);
    if (lua_stringtonumber(state, numeral.c_str()) == 0)
        return false;
    int isInteger = 0;
    test.constant[operand] = lua_tointegerx(state, -1, &isInteger);
    lua_pop(state, 1);
    if (!isInteger)
        return false;
    lua_pushnil(state);
    test.name[operand] = false;
    return true;
}

// Reads a test row of the form "if <a> <comparison> <b> then return 1 else return 0 end" into the test, leaving its
// two operands on the stack; false (and nothing left) for any other text.
bool ParseNumberTest(lua_State* state, const String& text, NumberTest& test)
{
    const size_t suffix = std::char_traits<char>::length(kTestEnd);
    if (text.size() <= 3 + suffix || text.compare(0, 3, "if ") != 0
        || text.compare(text.size() - suffix, suffix, kTestEnd) != 0)
        return false;
    const String condition = text.substr(3, text.size() - 3 - suffix);
    const auto blanks = [&](size_t& at) { SkipBlanks(condition, at); };
    size_t at = 0;
    blanks(at);
    if (!ReadOperand(state, condition, at, test, 0))
        return false;
    blanks(at);
    static constexpr std::pair<const char*, NumberTest::Op> kOps[]
        = { { "<=", NumberTest::E_le }, { ">=", NumberTest::E_ge }, { "==", NumberTest::E_eq },
              { "~=", NumberTest::E_ne }, { "<", NumberTest::E_lt }, { ">", NumberTest::E_gt } };
    bool found = false;
    for (const auto& [symbol, op] : kOps) {
        const size_t length = std::char_traits<char>::length(symbol);
        if (condition.compare(at, length, symbol) == 0) {
            test.op = op;
            at += length;
            found = true;
            break;
        }
    }
    // "<<", "<=="... are other operators or no Lua at all.
    if (!found || (at < condition.size() && (condition[at] == '<' || condition[at] == '>' || condition[at] == '='))) {
        lua_pop(state, 1);
        return false;
    }
    blanks(at);
    if (!ReadOperand(state, condition, at, test, 1)) {
        lua_pop(state, 1);
        return false;
    }
    blanks(at);
    if (at != condition.size()) {
        lua_pop(state, 2);
        return false;
    }
    return true;
}

// Reads a statement row of the form "<name> = <name> + <integer>" (or "-"), the same name twice, into the step,
// leaving the name and a nil on the stack; false (and nothing left) for any other text.
bool ParseNumberStep(lua_State* state, const String& text, NumberTest& test)
{
    const auto blanks = [&](size_t& at) { SkipBlanks(text, at); };
    const auto name = [&](size_t& at) {
        const size_t start = at;
        if (at < text.size() && IsNameByte(text[at], true))
            while (at < text.size() && IsNameByte(text[at], false))
                ++at;
        return std::string_view(text).substr(start, at - start);
    };
    size_t at = 0;
    blanks(at);
    const std::string_view target = name(at);
    blanks(at);
    // "==" would make the row an expression, which does not compile as a statement anyway.
    // _ENV names the row's environment itself, no global.
    if (target.empty() || target == "_ENV" || IsLuaKeyword(String(target)) || at + 1 >= text.size() || text[at] != '='
        || text[at + 1] == '=')
        return false;
    ++at;
    blanks(at);
    if (name(at) != target)
        return false;
    blanks(at);
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return false;
    const bool subtracts = text[at] == '-';
    ++at;
    // "n = n --1" is a comment, "n = n - -1" a negation: both run as written.
    blanks(at);
    if (!ReadOperand(state, text, at, test, 1))
        return false;
    if (test.name[1]) {
        lua_pop(state, 1);
        return false;
    }
    blanks(at);
    if (at != text.size()) {
        lua_pop(state, 1);
        return false;
    }
    // A numeral of at most 18 digits: its negation is an integer too.
    if (subtracts)
        test.constant[1] = -test.constant[1];
    test.op = NumberTest::E_add;
    test.name[0] = true;
    lua_pushlstring(state, target.data(), target.size());
    lua_insert(state, -2);
    return true;
}

// The functions of a program's first rows, in stack slots right above the table of row functions while a run lasts:
// a row run again in the same run is pushed from its slot, without a table read.
class RowSlots {
public:
    static constexpr int32_t kMost = 1024;

    // Takes the slots above the stack's top (the table of row functions); none when the stack cannot grow.
    RowSlots(lua_State* state, int32_t rowCount)
        : m_first(lua_gettop(state) + 1)
        , m_count(std::min(rowCount, kMost))
    {
        if (!lua_checkstack(state, 3 * m_count + 2 + LUA_MINSTACK))
            m_count = 0;
        lua_settop(state, m_first + 3 * m_count + 1);
        std::fill_n(m_filled, m_count, false);
        std::fill_n(m_ready, m_count, StepKind::E_none);
        std::fill_n(
            m_tests, m_count, NumberTest { NumberTest::E_unknown, NumberTest::E_lt, { false, false }, { 0, 0 } });
    }

    // The stack height the rows run from.
    int Base() const { return m_first + 3 * m_count + 1; }

    // A statement, test or local row that ran once in this run, with its function in its slot or its test learned:
    // it runs again without the general path's look-ups.
    enum class StepKind : uint8_t { E_none, E_statement, E_test, E_local };

    // How the row runs again, E_none while it still takes the general path.
    StepKind Ready(int32_t row) const { return row < m_count ? m_ready[row] : StepKind::E_none; }

    // Called after a plain row ran through the general path.
    void MarkReady(int32_t row, LineKind kind)
    {
        if (row >= m_count)
            return;
        const bool test = kind == LineKind::E_if || kind == LineKind::E_while || kind == LineKind::E_until;
        if (test ? m_tests[row].kind == NumberTest::E_unknown : kind != LineKind::E_statement || !m_filled[row])
            return;
        m_ready[row] = test ? StepKind::E_test : StepKind::E_statement;
    }

    // Called after a local row declared its names through the general path: they are variables of the run from now
    // on, and declaring them again only sets their values.
    void MarkLocalReady(int32_t row)
    {
        if (row < m_count && m_filled[row])
            m_ready[row] = StepKind::E_local;
    }

    // Runs a ready local row and declares its names again, unless the row paused or the run is quitting. The names
    // are fetched on the first such run: a row that runs once in a run needs none.
    [[gnu::noinline]] void RunLocalAgain(lua_State* state, const ScriptContext& context, int rows,
        const ResumableProgram& program, const RowShape& shape, int32_t row, int base)
    {
        PushReady(state, row);
        lua_call(state, 0, LUA_MULTRET);
        if (RunnerQuitting() || context.mPause)
            return;
        if (!m_namesKept) [[unlikely]] {
            PushRowNames(state, rows, program);
            lua_replace(state, NamesSlot());
            if (lua_isnil(state, GlobalsSlot())) {
                lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
                lua_replace(state, GlobalsSlot());
            }
            m_namesKept = true;
        }
        DeclareAgain(state, shape, base);
    }

    // A ready local row left its values above base: each of its names, a variable of the run already, takes its value
    // (a nil for a name the globals do not hold leaves it out, as the first declaration does).
    void DeclareAgain(lua_State* state, const RowShape& shape, int base) const
    {
        lua_settop(state, base + shape.nameCount);
        for (int32_t i = 0; i < shape.nameCount; ++i) {
            const int value = base + 1 + i;
            lua_rawgeti(state, NamesSlot(), lua_Integer(shape.firstName) + i + 1);
            if (lua_isnil(state, value)) {
                lua_pushvalue(state, -1);
                const bool present = lua_rawget(state, GlobalsSlot()) != LUA_TNIL;
                lua_pop(state, 1);
                if (!present) {
                    lua_pop(state, 1);
                    continue;
                }
            }
            lua_pushvalue(state, value);
            lua_rawset(state, GlobalsSlot());
        }
        lua_settop(state, base);
    }

    // The function of a ready statement row, or of a test row after its first run, onto the stack.
    void PushReady(lua_State* state, int32_t row) const { lua_pushvalue(state, m_first + row); }

    // A test row that compares numbers decides here: 1 or 0, or -1 when the row must run (see NumberTest).
    int DecideTest(lua_State* state, int cache, int rows, const String& text, int32_t row)
    {
        if (row >= m_count)
            return -1;
        if (m_tests[row].kind == NumberTest::E_unknown) [[unlikely]]
            LearnTest(state, cache, rows, text, row);
        return DecideLearned(state, row);
    }

    // The same for a test read on its first run.
    [[gnu::always_inline]] int DecideLearned(lua_State* state, int32_t row)
    {
        const NumberTest& test = m_tests[row];
        if (test.kind != NumberTest::E_numbers || test.op == NumberTest::E_add)
            return -1;
        lua_Integer values[2] = { test.constant[0], test.constant[1] };
        int read = 0;
        for (int i = 0; i < 2; ++i) {
            if (!test.name[i])
                continue;
            lua_pushvalue(state, OperandSlot(row, i));
            ++read;
            // A float that is an integer compares as that integer; any other float runs the row.
            int isInteger = 0;
            if (lua_rawget(state, GlobalsSlot()) == LUA_TNUMBER)
                values[i] = lua_tointegerx(state, -1, &isInteger);
            if (!isInteger) {
                lua_pop(state, read);
                return -1;
            }
        }
        lua_pop(state, read);
        return test.Holds(values[0], values[1]) ? 1 : 0;
    }

    // A ready statement row that steps an integer global steps it here: true when it did, false when the row must
    // run (see NumberTest).
    [[gnu::always_inline]] bool StepLearned(lua_State* state, int cache, int rows, const String& text, int32_t row)
    {
        NumberTest& step = m_tests[row];
        if (step.kind == NumberTest::E_unknown) [[unlikely]]
            LearnTest(state, cache, rows, text, row, true);
        if (step.kind != NumberTest::E_numbers || step.op != NumberTest::E_add)
            return false;
        const int name = OperandSlot(row, 0);
        lua_pushvalue(state, name);
        // A float stays a float: only an integer takes the integer sum.
        const bool integer = lua_rawget(state, GlobalsSlot()) == LUA_TNUMBER && lua_isinteger(state, -1);
        const lua_Integer value = integer ? lua_tointeger(state, -1) : 0;
        lua_pop(state, 1);
        if (!integer)
            return false;
        lua_pushvalue(state, name);
        lua_pushinteger(state, lua_Integer(lua_Unsigned(value) + lua_Unsigned(step.constant[1])));
        lua_rawset(state, GlobalsSlot());
        return true;
    }

    // Pushes the row's function, false for a row without text (nothing to run). A failure to compile it raises its
    // message.
    bool Push(lua_State* state, int cache, int rows, const String& text, int32_t row)
    {
        if (row < m_count && m_filled[row]) [[likely]] {
            lua_pushvalue(state, m_first + row);
            return true;
        }
        return PushFirst(state, cache, rows, text, row);
    }

private:
    // A row without a slot, or the first run of a row with one.
    [[gnu::noinline]] bool PushFirst(lua_State* state, int cache, int rows, const String& text, int32_t row)
    {
        if (text.empty())
            return false;
        PushRow(state, cache, rows, text, row);
        if (row < m_count) {
            lua_pushvalue(state, -1);
            lua_replace(state, m_first + row);
            m_filled[row] = true;
        }
        return true;
    }

    int OperandSlot(int32_t row, int operand) const { return m_first + m_count + 2 * row + operand; }
    int GlobalsSlot() const { return m_first + 3 * m_count; }
    int NamesSlot() const { return m_first + 3 * m_count + 1; }

    // The program's row names as Lua strings, made once per program and kept in its table of row functions.
    static void PushRowNames(lua_State* state, int rows, const ResumableProgram& program)
    {
        static const char key = 0;
        if (lua_rawgetp(state, rows, &key) == LUA_TTABLE)
            return;
        lua_pop(state, 1);
        lua_createtable(state, int(std::min<size_t>(program.mRowNames.size(), 1 << 20)), 0);
        for (size_t i = 0; i < program.mRowNames.size(); ++i) {
            LuaPushString(state, program.mRowNames[i]);
            lua_rawseti(state, -2, lua_Integer(i) + 1);
        }
        lua_pushvalue(state, -1);
        lua_rawsetp(state, rows, &key);
    }

    // Reads the test's condition (or the statement's step) on its first run and keeps what it found in the table of
    // row functions (false for a row that runs, else its comparison and its two operands, each a name or an integer);
    // a later run reads it from there. The row is compiled first, so a row that does not compile fails as it would
    // when it runs.
    [[gnu::noinline]] void LearnTest(
        lua_State* state, int cache, int rows, const String& text, int32_t row, bool statement = false)
    {
        NumberTest& test = m_tests[row];
        test.kind = NumberTest::E_runs;
        const lua_Integer key = -(lua_Integer(row) + 2);
        const int kept = lua_rawgeti(state, rows, key);
        if (kept == LUA_TBOOLEAN) {
            lua_pop(state, 1);
            return;
        }
        if (kept == LUA_TTABLE) {
            lua_rawgeti(state, -1, 1);
            test.op = NumberTest::Op(lua_tointeger(state, -1));
            lua_pop(state, 1);
            for (int i = 0; i < 2; ++i) {
                lua_rawgeti(state, -1 - i, 2 + i);
                test.name[i] = lua_type(state, -1) == LUA_TSTRING;
                if (!test.name[i]) {
                    test.constant[i] = lua_tointeger(state, -1);
                    lua_pop(state, 1);
                    lua_pushnil(state);
                }
            }
            lua_remove(state, -3);
            UseOperands(state, row);
            return;
        }
        lua_pop(state, 1);
        if (!Push(state, cache, rows, text, row))
            return;
        // The row reads its names from the globals when its environment is the globals table.
        lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        const char* upvalue = lua_getupvalue(state, -2, 1);
        const bool globals = upvalue && String(upvalue) == "_ENV" && lua_rawequal(state, -1, -2);
        lua_pop(state, upvalue ? 2 : 1);
        lua_pop(state, 1);
        if (!globals || !(statement ? ParseNumberStep(state, text, test) : ParseNumberTest(state, text, test))) {
            lua_pushboolean(state, 0);
            lua_rawseti(state, rows, key);
            return;
        }
        lua_createtable(state, 3, 0);
        lua_pushinteger(state, lua_Integer(test.op));
        lua_rawseti(state, -2, 1);
        for (int i = 0; i < 2; ++i) {
            if (test.name[i])
                lua_pushvalue(state, -3 + i);
            else
                lua_pushinteger(state, test.constant[i]);
            lua_rawseti(state, -2, 2 + i);
        }
        lua_rawseti(state, rows, key);
        UseOperands(state, row);
    }

    // The test's two operands on top (names, nil for numerals) go into its slots.
    void UseOperands(lua_State* state, int32_t row)
    {
        if (lua_isnil(state, GlobalsSlot())) {
            lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
            lua_replace(state, GlobalsSlot());
        }
        for (int i = 1; i >= 0; --i)
            lua_replace(state, OperandSlot(row, i));
        m_tests[row].kind = NumberTest::E_numbers;
    }

    int m_first;
    int32_t m_count;
    // Whether the names slot holds the program's row names (and the globals slot the globals).
    bool m_namesKept = false;
    bool m_filled[kMost];
    StepKind m_ready[kMost];
    NumberTest m_tests[kMost];
};

// A statement's values are dropped and a test's first value decides, as Lua takes them; only a return row's values
// are the run's.
int ResultsTaken(LineKind kind)
{
    if (kind == LineKind::E_statement)
        return 0;
    return kind == LineKind::E_return ? LUA_MULTRET : 1;
}

int ReadTestValue(lua_State* state)
{
    lua_pushnumber(state, LuaReadNumber(state, 1));
    return 1;
}

// Reads and pops the top value as a number; 0 is false and NaN true. A value the number reader refuses
// (an object or a function) fails the row: the reader's message is raised.
bool PopTestValue(lua_State* state, int cache)
{
    // A test row returns the integer 1 or 0: that reading needs no conversion. Then any number (or numeric
    // text). The row functions below the results are no number, so a test that left nothing gets here only
    // through the check below.
    int isNumber = 0;
    const lua_Integer integer = lua_tointegerx(state, -1, &isNumber);
    if (isNumber) {
        lua_pop(state, 1);
        return integer != 0;
    }
    double value = lua_tonumberx(state, -1, &isNumber);
    if (isNumber) {
        lua_pop(state, 1);
        return value != 0.0;
    }
    // A test whose delayed function delivered nothing decides as 0, and the cache below stays.
    if (lua_gettop(state) <= cache)
        return false;
    lua_pushcfunction(state, ReadTestValue);
    lua_insert(state, -2);
    if (lua_pcall(state, 1, 1, 0) != LUA_OK)
        lua_error(state);
    value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value != 0.0;
}

// The names a statement row assigns to ("a, b = f()" gives a and b), empty unless each is a local of the context.
StringArray AssignedLocals(const ScriptContext& context, const String& text)
{
    const size_t equals = text.find('=');
    if (equals == String::npos)
        return {};
    StringArray names = SplitString(text.substr(0, equals), ",");
    for (String& name : names) {
        name = Trimmed(name);
        if (name.empty() || (!context.FindLocal(name) && FindStringIndex(context.mScriptLocals, name) < 0))
            return {};
    }
    return names;
}

// A finished delayed call hands its value to the row that made it; the row itself does not run again. The child
// goes right after, so a record it returned is handed over as a copy.
void Deliver(lua_State* state, ScriptContext& context, const ProgramRow& row, ScriptContext& child)
{
    if (row.kind != LineKind::E_statement) {
        LuaPushValueCopy(state, child.mReturn);
        return;
    }
    if (row.shape && row.shape->form == RowForm::E_local) {
        // The line declares its names with the value, as Lua assigns one value to a list of names.
        for (int32_t i = 0; i < row.shape->nameCount; ++i) {
            if (i == 0)
                LuaPushValueCopy(state, child.mReturn);
            else
                lua_pushnil(state);
            LuaDeclareRunLocal(state, context, row.names[size_t(row.shape->firstName + i)], -1);
            lua_pop(state, 1);
        }
        return;
    }
    const StringArray names = AssignedLocals(context, row.text);
    if (names.empty()) {
        LogWarning("Ignoring return value of delayed function: " + NodeSuffix(child));
        return;
    }
    // As Lua assigns one value to a list of names: the first takes it, the others nil.
    Engine* engine = context.mEngine ? context.mEngine : gEngine;
    for (size_t i = 0; i < names.size(); ++i) {
        const String& name = names[i];
        if (FindStringIndex(context.mScriptLocals, name) >= 0) {
            // A `local` of the script lives as a Lua value.
            if (i == 0)
                LuaPushValueCopy(state, child.mReturn);
            else
                lua_pushnil(state);
            LuaDeclareRunLocal(state, context, name, -1);
            lua_pop(state, 1);
            continue;
        }
        Root::Variant& local = context.Local(name);
        local = i == 0 ? child.mReturn : Root::Variant();
        if (engine)
            engine->GetScripter(kRunnerLua).DefineVariable(name, false, local, true);
    }
}

enum class Resumed { RunRow, Continue, Paused, Failed };

// Resumes the paused call of the current row, innermost first.
[[gnu::noinline]] Resumed ResumeChild(lua_State* state, ScriptContext& context, const ProgramRow& row)
{
    ScriptContext* child = context.mChildContext;
    if (!child) {
        context.mResuming = false;
        return Resumed::RunRow;
    }
    if (context.mRunRowAgain) {
        // The row's own call resumes the child when the row runs again.
        context.mRunRowAgain = false;
        context.mResuming = false;
        return Resumed::RunRow;
    }
    Engine* engine = child->mEngine ? child->mEngine : gEngine;
    if (engine)
        engine->RunScript(child->mScript, *child);
    if (child->mFailed)
        return Resumed::Failed;
    if (child->mPause) {
        context.mPause = true;
        return Resumed::Paused;
    }
    if (!child->mWaited) {
        if (child->mChildContext)
            child->mChildContext->mParentContext = nullptr;
        if (!child->mReturn.IsEmpty())
            Deliver(state, context, row, *child);
        std::unique_ptr<ScriptContext> finished(child);
        context.mChildContext = nullptr;
    }
    context.mResuming = false;
    return Resumed::Continue;
}

// ---- Gathered chunks: rows that run as coroutines ----

// What a pause yields: no script can make a light userdata of this address.
const char kPauseYield = 0;
// The registry's list of idle chunk threads.
const char kThreadPool = 0;
constexpr lua_Integer kMostIdleThreads = 8;

// The registry's set of the threads chunks run in, with weak keys.
const char kChunkThreads = 0;

// Adds the thread on top of the stack to the set.
void MarkChunkThread(lua_State* state)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kChunkThreads) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kChunkThreads);
    }
    lua_pushvalue(state, -2);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

// Pushes a thread to run a new chunk in: an idle one, or a new one.
lua_State* PushChunkThread(lua_State* state)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kThreadPool) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &kThreadPool);
    }
    const lua_Integer idle = lua_Integer(lua_rawlen(state, -1));
    if (idle > 0) {
        lua_rawgeti(state, -1, idle);
        lua_pushnil(state);
        lua_rawseti(state, -3, idle);
    } else {
        lua_newthread(state);
        MarkChunkThread(state);
    }
    lua_remove(state, -2);
    return lua_tothread(state, -1);
}

// A thread whose chunk returned may start another function; one that failed or still waits is left to the collector.
void GiveBackChunkThread(lua_State* state, lua_State* thread)
{
    if (lua_status(thread) != LUA_OK || lua_gettop(thread) != 0)
        return;
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kThreadPool);
    const lua_Integer idle = lua_Integer(lua_rawlen(state, -1));
    if (idle < kMostIdleThreads) {
        lua_pushthread(thread);
        lua_xmove(thread, state, 1);
        lua_rawseti(state, -2, idle + 1);
    }
    lua_pop(state, 1);
}

lua_State* SuspendedChunk(lua_State* state, const ScriptContext& context, int32_t row)
{
    const LuaLocalValues* kept = context.mChunkThread.get();
    if (!kept || context.mChunkRow != row || kept->m_state != state || !kept->m_stateAlive.lock())
        return nullptr;
    lua_rawgeti(state, LUA_REGISTRYINDEX, kept->m_reference);
    lua_State* thread = lua_tothread(state, -1);
    lua_pop(state, 1);
    return thread && lua_status(thread) == LUA_YIELD ? thread : nullptr;
}

struct ChunkRun {
    ScriptContext& context;
    const ResumableProgram& program;
    const RowShape& shape;
    int32_t row;
};

// Counts a chunk of the context as running for as long as it lives.
struct InChunk {
    explicit InChunk(ScriptContext& context)
        : m_context(context)
    {
        ++m_context.mInChunk;
    }
    ~InChunk() { --m_context.mInChunk; }
    InChunk(const InChunk&) = delete;
    InChunk& operator=(const InChunk&) = delete;
    ScriptContext& m_context;
};

// Resumes the chunk's thread with the arguments on top of the main stack and takes what it left: the row to go on
// at (the program's line count when the run ends; its results are then above base), or -1 when it paused. A failure
// raises its message on the main stack.
int32_t ResumeChunk(lua_State* state, lua_State* thread, const ChunkRun& run, int arguments, int base)
{
    ScriptContext& context = run.context;
    lua_xmove(state, thread, arguments);
    int status = LUA_OK;
    {
        const InChunk running(context);
        status = lua_resume(thread, state, arguments);
    }
    const int results = lua_gettop(thread);
    if (status == LUA_YIELD) {
        if (context.mPause && LuaIsPauseYield(thread, results)) {
            lua_settop(thread, 0);
            return -1;
        }
        lua_settop(thread, 0);
        context.mChunkThread.reset();
        context.mChunkRow = -1;
        luaL_error(state, "attempt to yield from outside a coroutine");
    }
    if (status != LUA_OK) {
        context.mChunkThread.reset();
        context.mChunkRow = -1;
        // A pause raised where the chunk could not be suspended runs the whole row again.
        if (context.mPause || RunnerQuitting()) {
            lua_settop(thread, 0);
            return -1;
        }
        lua_xmove(thread, state, 1);
        lua_error(state);
    }
    lua_xmove(thread, state, results);
    if (context.mChunkThread.use_count() == 1) {
        LuaScripter* scripter = LuaScripter::Of(state);
        if (!scripter)
            GiveBackChunkThread(state, thread);
        else if (state == scripter->GetState() && lua_status(thread) == LUA_OK && lua_gettop(thread) == 0
            && scripter->IdleChunkThreads().size() < size_t(kMostIdleThreads))
            scripter->IdleChunkThreads().push_back(std::move(context.mChunkThread));
    }
    context.mChunkThread.reset();
    context.mChunkRow = -1;
    const int32_t count = run.program.LineCount();
    if (results == 0)
        return run.program.mNextLines[size_t(run.row)];
    const lua_Integer number = lua_tointeger(state, base + 1);
    if (number < 1 || number > run.shape.exitCount) {
        lua_settop(state, base);
        return run.program.mNextLines[size_t(run.row)];
    }
    const RowExit& exit = run.program.mExits[size_t(run.shape.firstExit + number - 1)];
    for (int32_t i = 0; i < exit.nameCount; ++i) {
        const int index = base + 2 + i;
        if (index <= lua_gettop(state))
            LuaDeclareRunLocal(state, context, run.program.mRowNames[size_t(exit.firstName + i)], index);
        else {
            lua_pushnil(state);
            LuaDeclareRunLocal(state, context, run.program.mRowNames[size_t(exit.firstName + i)], -1);
            lua_pop(state, 1);
        }
    }
    if (exit.target == RowExit::kReturn) {
        // The program ends with the values after the exit's number.
        lua_remove(state, base + 1);
        return count;
    }
    lua_settop(state, base);
    return exit.target;
}

// Runs the row's function (on top of the main stack) as a new chunk.
int32_t StartChunk(lua_State* state, const ChunkRun& run, int base)
{
    LuaScripter* scripter = LuaScripter::Of(state);
    lua_State* thread = nullptr;
    // The context keeps the thread from the start: the copies of a pause made inside (a called function waiting) go on
    // in it.
    // Only the main thread's chunks share the pool: a kept thread is looked for again under the state it started in.
    if (scripter && state == scripter->GetState() && !scripter->IdleChunkThreads().empty()) {
        run.context.mChunkThread = std::move(scripter->IdleChunkThreads().back());
        scripter->IdleChunkThreads().pop_back();
        lua_rawgeti(state, LUA_REGISTRYINDEX, run.context.mChunkThread->m_reference);
        thread = lua_tothread(state, -1);
    } else {
        thread = PushChunkThread(state);
        lua_pushvalue(state, -1);
        const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
        run.context.mChunkThread = std::make_shared<LuaLocalValues>(
            state, scripter ? scripter->StateAlive() : std::weak_ptr<const bool>(), reference);
    }
    run.context.mChunkRow = run.row;
    lua_pop(state, 1);
    lua_xmove(state, thread, 1);
    return ResumeChunk(state, thread, run, 0, base);
}

// The values a finished call hands to the chunk that waited for it, as the call gives them (see EndCall).
int PushCallResults(lua_State* state, ScriptContext& child)
{
    const Root::APINode* origin = child.mNode.Ptr();
    if (!origin || child.mWaited)
        return 0;
    return LuaPushCallResult(state, *origin, child);
}

// Goes on with the suspended chunk of the row: the call it waited for first, when there is one. mLine becomes where
// the program goes on; -1 in next means the chunk paused again.
Resumed ResumeChunkRow(lua_State* state, const ChunkRun& run, lua_State* thread, int base, int32_t& next)
{
    ScriptContext& context = run.context;
    int arguments = 0;
    if (ScriptContext* child = context.mChildContext) {
        Engine* engine = child->mEngine ? child->mEngine : gEngine;
        if (engine)
            engine->RunScript(child->mScript, *child);
        if (child->mFailed)
            return Resumed::Failed;
        if (child->mPause) {
            context.mPause = true;
            return Resumed::Paused;
        }
        if (!child->mWaited) {
            if (child->mChildContext)
                child->mChildContext->mParentContext = nullptr;
            arguments = PushCallResults(state, *child);
            std::unique_ptr<ScriptContext> finished(child);
            context.mChildContext = nullptr;
        }
    }
    context.mResuming = false;
    next = ResumeChunk(state, thread, run, arguments, base);
    return Resumed::Continue;
}

} // namespace

bool LuaPanicGuardArmed()
{
    return g_guard.armed;
}

void LuaPanicReturn()
{
    throw PanicReturn {};
}

namespace {

// One run of a program's rows inside a single protected call.
struct RowsRun {
    ScriptContext& context;
    const ResumableProgram& program;
    // The answer of a run that ends without a row failing.
    bool result = true;
    // The row that runs or ran last: a failure is its failure.
    int32_t row = 0;
};

// A resumed call failed: the row fails with the engine's text, which the caller does not log again.
int FailResumedCall(lua_State* state, RowsRun& run, const String& text, int base)
{
    run.context.mFailed = true;
    run.context.mError = text;
    lua_settop(state, base);
    lua_pushliteral(state, "Error in called function.");
    run.result = false;
    return 1;
}

// A local row left its values above base: each of its names becomes a run variable with its value.
void DeclareRowLocals(
    lua_State* state, ScriptContext& context, const ResumableProgram& program, const RowShape& shape, int base)
{
    lua_settop(state, base + shape.nameCount);
    for (int32_t i = 0; i < shape.nameCount; ++i)
        LuaDeclareRunLocal(state, context, program.mRowNames[size_t(shape.firstName + i)], base + 1 + i);
    lua_settop(state, base);
}

// A run stopped after a row that is no return row (a pause, or the player quitting): the row's values are no result
// of the run, which goes on by running the row again or by taking the call's value.
int Stopped(lua_State* state, int base)
{
    lua_settop(state, base);
    return 0;
}

// Runs the rows from the context's line, with the run at 1, the text cache at 2 and the row functions at 3. A failing
// row raises; every other stop returns what the run left above the row slots.
int RunRows(lua_State* state)
{
    auto& run = *static_cast<RowsRun*>(lua_touserdata(state, 1));
    constexpr int cache = 2;
    constexpr int rows = 3;
    ScriptContext& context = run.context;
    const ResumableProgram& program = run.program;
    const int32_t count = program.LineCount();
    RowSlots slots(state, count);
    const int base = slots.Base();
    // The program stays as it is while it runs (a nested run only adds programs), so its rows are read in place.
    const String* const texts = program.mLines.data();
    const int32_t* const kinds = program.mKinds.data();
    // Successors that pass over empty rows, where the program has them.
    const bool passOver = program.mNextRunLines.size() == program.mLines.size()
        && program.mElseRunLines.size() == program.mLines.size();
    const int32_t* const nextLines = passOver ? program.mNextRunLines.data() : program.mNextLines.data();
    const int32_t* const elseLines = passOver ? program.mElseRunLines.data() : program.mElseLines.data();
    const RowShape* const shapes = program.mShapes.size() == program.mLines.size() ? program.mShapes.data() : nullptr;
    while (context.mLine < count) {
        const int32_t line = context.mLine;
        run.row = line;
        // A row that ran once in this run goes round here while nothing else is asked of it.
        if (const RowSlots::StepKind step = slots.Ready(line); step != RowSlots::StepKind::E_none && !context.mResuming
            && !Root::gSystemLogOptions.LogScriptExecution) [[likely]] {
            context.mRowCall = 0;
            if (step != RowSlots::StepKind::E_test) {
                if (step == RowSlots::StepKind::E_statement) [[likely]] {
                    if (!slots.StepLearned(state, cache, rows, texts[line], line)) {
                        slots.PushReady(state, line);
                        lua_call(state, 0, 0);
                    }
                } else {
                    slots.RunLocalAgain(state, context, rows, program, shapes[line], line, base);
                }
                if (RunnerQuitting() || context.mPause) [[unlikely]]
                    return Stopped(state, base);
                if (!context.mRowResults.empty()) [[unlikely]]
                    context.mRowResults.clear();
                context.mLine = nextLines[line];
                continue;
            }
            // A test decided without running changes nothing the checks after a row look at.
            int decided = slots.DecideLearned(state, line);
            if (decided < 0) {
                if (slots.Push(state, cache, rows, texts[line], line))
                    lua_call(state, 0, 1);
                if (RunnerQuitting() || context.mPause) [[unlikely]]
                    return Stopped(state, base);
                if (!context.mRowResults.empty()) [[unlikely]]
                    context.mRowResults.clear();
                decided = PopTestValue(state, base) ? 1 : 0;
            }
            context.mLine = decided != 0 ? nextLines[line] : elseLines[line];
            continue;
        }
        const String& text = texts[line];
        const auto kind = static_cast<LineKind>(kinds[line]);
        const RowShape* shape = shapes ? &shapes[line] : nullptr;
        const RowForm form = shape ? shape->form : RowForm::E_plain;
        bool ran = true;
        if (context.mResuming) [[unlikely]] {
            if (form == RowForm::E_gathered) {
                if (lua_State* thread = SuspendedChunk(state, context, line)) {
                    int32_t next = -1;
                    const Resumed resumed
                        = ResumeChunkRow(state, ChunkRun { context, program, *shape, line }, thread, base, next);
                    if (resumed == Resumed::Failed)
                        return FailResumedCall(state, run, text, base);
                    if (resumed == Resumed::Paused || next < 0 || RunnerQuitting() || context.mPause)
                        return lua_gettop(state) - base;
                    context.mLine = next;
                    if (next >= count)
                        return lua_gettop(state) - base;
                    continue;
                }
            }
            const Resumed resumed = ResumeChild(state, context, ProgramRow { text, kind, shape, program.mRowNames });
            if (resumed == Resumed::Failed)
                return FailResumedCall(state, run, text, base);
            ran = resumed == Resumed::RunRow;
        }
        int decided = -1;
        if (ran) {
            TraceRow(context, text, form);
            context.mRowCall = 0;
            if (form == RowForm::E_plain) [[likely]] {
                if (kind != LineKind::E_statement && kind != LineKind::E_return)
                    decided = slots.DecideTest(state, cache, rows, text, line);
                if (decided < 0 && slots.Push(state, cache, rows, text, line))
                    lua_call(state, 0, ResultsTaken(kind));
            } else if (form == RowForm::E_local) {
                slots.Push(state, cache, rows, text, line);
                lua_call(state, 0, LUA_MULTRET);
                if (!RunnerQuitting() && !context.mPause) {
                    DeclareRowLocals(state, context, program, *shape, base);
                    if (kind == LineKind::E_statement)
                        slots.MarkLocalReady(line);
                }
            } else {
                slots.Push(state, cache, rows, text, line);
                const int32_t next = StartChunk(state, ChunkRun { context, program, *shape, line }, base);
                if (next < 0 || RunnerQuitting() || context.mPause)
                    return lua_gettop(state) - base;
                context.mLine = next;
                if (next >= count)
                    return lua_gettop(state) - base;
                continue;
            }
        }
        if (RunnerQuitting() || context.mPause)
            return kind == LineKind::E_return ? lua_gettop(state) - base : Stopped(state, base);
        if (!context.mRowResults.empty()) [[unlikely]]
            context.mRowResults.clear();
        if (ran && form == RowForm::E_plain)
            slots.MarkReady(line, kind);
        switch (kind) {
        case LineKind::E_if:
        case LineKind::E_while:
        case LineKind::E_until:
            context.mLine
                = (decided >= 0 ? decided != 0 : PopTestValue(state, base)) ? nextLines[line] : elseLines[line];
            break;
        case LineKind::E_return:
            context.mLine = count;
            return lua_gettop(state) - base;
        default:
            context.mLine = nextLines[line];
            break;
        }
    }
    return lua_gettop(state) - base;
}

} // namespace

bool RunResumableProgram(lua_State* state, ScriptContext& context, const ResumableProgram& program, bool kept)
{
    const int32_t count = program.LineCount();
    if (context.mLine < 0 || context.mLine >= count) {
        LogError("Invalid script line number");
        return false;
    }
    const RowFunctions rows(state, lua_gettop(state), program, kept);
    const int base = rows.Base();
    RowsRun run { context, program };
    // The rows run in one protected call: a failing row ends it, and the run ends there.
    const bool outerArmed = g_guard.armed;
    g_guard.armed = true;
    int status = LUA_OK;
    try {
        lua_pushcfunction(state, RunRows);
        lua_pushlightuserdata(state, &run);
        lua_pushvalue(state, base - 1);
        lua_pushvalue(state, base);
        status = lua_pcall(state, 3, LUA_MULTRET, 0);
    } catch (const PanicReturn&) {
        lua_settop(state, base);
        lua_pushliteral(state, "Fatal Lua error.");
        status = LUA_ERRRUN;
    }
    // A nested run restores the guard of the run that called it.
    g_guard.armed = outerArmed;
    if (status == LUA_OK)
        return run.result;
    // A row that paused by raising (a resource loading on demand) leaves its message, no result.
    if (RunnerQuitting() || context.mPause) {
        lua_settop(state, base);
        return true;
    }
    context.mFailed = true;
    context.mError = program.mLines[static_cast<size_t>(run.row)];
    return true;
}

// ---- Pauses inside a gathered chunk ----

bool LuaIsChunkThread(lua_State* state)
{
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kChunkThreads) != LUA_TTABLE) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushthread(state);
    const bool chunk = lua_rawget(state, -2) != LUA_TNIL;
    lua_pop(state, 2);
    return chunk;
}

bool LuaIsPauseYield(lua_State* state, int results)
{
    return results == 1 && lua_type(state, -1) == LUA_TLIGHTUSERDATA && lua_touserdata(state, -1) == &kPauseYield;
}

void LuaYieldPause(lua_State* state, int (*again)(lua_State*, int, intptr_t), intptr_t context)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kPauseYield));
    // Lua is built as C++: the yield unwinds the C++ frames between here and the C function Lua called.
    lua_yieldk(state, 1, lua_KContext(context), again);
    std::abort();
}

namespace {

bool CanSuspend(const ScriptContext& context, lua_State* state)
{
    return context.mInChunk > 0 && state && lua_isyieldable(state);
}

int WaitAgain(lua_State* state, int, lua_KContext packed)
{
    auto again = reinterpret_cast<bool (*)(ScriptContext&)>(packed);
    ScriptContext* context = LuaRunningContext(state);
    if (context && again(*context)) {
        context->mPause = true;
        LuaSuspendForWait(*context, again);
    }
    return 0;
}

int CallAgain(lua_State* state, int, lua_KContext packed)
{
    return reinterpret_cast<lua_CFunction>(packed)(state);
}

} // namespace

void LuaSuspendForWait(ScriptContext& context, bool (*again)(ScriptContext&))
{
    if (context.mInChunk <= 0)
        return;
    lua_State* state = LuaGuardScope::Current();
    if (!state)
        return;
    if (!lua_isyieldable(state))
        LuaRaisePause(state);
    LuaYieldPause(state, WaitAgain, reinterpret_cast<intptr_t>(again));
}

void LuaSuspendToCallAgain(lua_State* state, ScriptContext& context)
{
    if (!CanSuspend(context, state))
        return;
    lua_Debug frame;
    if (!lua_getstack(state, 0, &frame) || !lua_getinfo(state, "f", &frame))
        return;
    const lua_CFunction function = lua_tocfunction(state, -1);
    lua_pop(state, 1);
    if (function)
        LuaYieldPause(state, CallAgain, reinterpret_cast<intptr_t>(function));
}

void LuaSuspendForCall(lua_State* state, ScriptContext& context)
{
    if (context.mInChunk <= 0)
        return;
    if (!lua_isyieldable(state))
        LuaRaisePause(state);
    // No continuation: the values the resume hands over are the call's results.
    LuaYieldPause(state, nullptr, 0);
}

} // namespace QEN
