// Reading Lua 5.3 source: a lexer over the whole text and a statement reader that skips over expressions.
#include "Engine/Lua/LuaSource.h"

#include <cstring>

namespace QEN {

namespace {

// Lua's own bound on nested syntax levels: deeper source does not compile anyway, and the reader recurses.
constexpr int kMostSourceLevels = 200;

struct SourceReadError {
    int32_t token;
    const char* text;
};

bool IsSourceSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsSourceNameStart(char c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSourceDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSourceHexDigit(char c)
{
    return IsSourceDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct SourceKeyword {
    const char* text;
    LuaTokenKind kind;
};

constexpr SourceKeyword kSourceKeywords[] = {
    { "and", LuaTokenKind::And },
    { "break", LuaTokenKind::Break },
    { "do", LuaTokenKind::Do },
    { "else", LuaTokenKind::Else },
    { "elseif", LuaTokenKind::Elseif },
    { "end", LuaTokenKind::End },
    { "false", LuaTokenKind::False },
    { "for", LuaTokenKind::For },
    { "function", LuaTokenKind::Function },
    { "goto", LuaTokenKind::Goto },
    { "if", LuaTokenKind::If },
    { "in", LuaTokenKind::In },
    { "local", LuaTokenKind::Local },
    { "nil", LuaTokenKind::Nil },
    { "not", LuaTokenKind::Not },
    { "or", LuaTokenKind::Or },
    { "repeat", LuaTokenKind::Repeat },
    { "return", LuaTokenKind::Return },
    { "then", LuaTokenKind::Then },
    { "true", LuaTokenKind::True },
    { "until", LuaTokenKind::Until },
    { "while", LuaTokenKind::While },
};

constexpr const char* kSourceSymbols[] = { "...", "..", "==", "~=", "<=", ">=", "//", "::", "<<", ">>", "+", "-", "*",
    "/", "%", "^", "#", "&", "~", "|", "<", ">", "=", "(", ")", "{", "}", "[", "]", ";", ":", ",", "." };

constexpr const char* kSourceBinaryOperators[]
    = { "+", "-", "*", "/", "//", "%", "^", "..", "==", "~=", "<", "<=", ">", ">=", "&", "|", "~", "<<", ">>" };

} // namespace

bool LuaToken::Is(const char* text) const
{
    return kind == LuaTokenKind::Symbol && std::strcmp(symbol, text) == 0;
}

// The lexer and the statement reader; both walk the text once, the reader recursing at most kMostSourceLevels deep.
class LuaSourceReader {
public:
    explicit LuaSourceReader(LuaSource& source)
        : m_source(source)
        , m_text(source.m_text)
    {
    }

    void Read()
    {
        if (!Lex()) {
            m_source.m_blocks.emplace_back();
            return;
        }
        try {
            ReadTop();
        } catch (const SourceReadError& error) {
            Fail(error.token, error.text);
        }
    }

private:
    // ---- Lexer ----

    // Opening long bracket at position: its level, or -1.
    int LongBracketLevel(size_t at) const
    {
        if (at >= m_text.size() || m_text[at] != '[')
            return -1;
        size_t next = at + 1;
        int level = 0;
        while (next < m_text.size() && m_text[next] == '=') {
            ++level;
            ++next;
        }
        return next < m_text.size() && m_text[next] == '[' ? level : -1;
    }

    // Past the closing bracket of the level, or npos when it never closes.
    size_t LongBracketEnd(size_t at, int level)
    {
        size_t position = at + size_t(level) + 2;
        while (position < m_text.size()) {
            const char c = m_text[position];
            if (c == '\n')
                ++m_line;
            if (c == ']') {
                size_t next = position + 1;
                int count = 0;
                while (next < m_text.size() && m_text[next] == '=') {
                    ++count;
                    ++next;
                }
                if (count == level && next < m_text.size() && m_text[next] == ']')
                    return next + 1;
                position = next;
                continue;
            }
            ++position;
        }
        return String::npos;
    }

    void Mark(int32_t firstLine, int32_t lastLine)
    {
        for (int32_t line = firstLine + 1; line <= lastLine && line < m_source.m_lineCount; ++line)
            m_source.m_crossed[size_t(line)] = true;
    }

    bool LexFail(const char* text)
    {
        m_source.m_failed = true;
        m_source.m_errorLine = m_line;
        m_source.m_errorText = text;
        m_source.m_errorStatementLine = 0;
        return false;
    }

    bool Lex()
    {
        auto& tokens = m_source.m_tokens;
        size_t position = 0;
        const size_t size = m_text.size();
        while (position < size) {
            const char c = m_text[position];
            if (c == '\n') {
                ++m_line;
                ++position;
                continue;
            }
            if (IsSourceSpace(c)) {
                ++position;
                continue;
            }
            const int32_t line = m_line;
            if (c == '-' && position + 1 < size && m_text[position + 1] == '-') {
                const int level = LongBracketLevel(position + 2);
                if (level >= 0) {
                    const size_t end = LongBracketEnd(position + 2, level);
                    if (end == String::npos)
                        return LexFail("unfinished long comment");
                    Mark(line, m_line);
                    position = end;
                    continue;
                }
                const size_t end = std::min(m_text.find('\n', position), size);
                m_source.m_trailingComment[size_t(line)] = int32_t(position - m_source.m_lineStarts[size_t(line)]);
                position = end;
                continue;
            }
            LuaToken token;
            token.begin = uint32_t(position);
            token.line = line;
            if (IsSourceNameStart(c)) {
                size_t end = position + 1;
                while (end < size && (IsSourceNameStart(m_text[end]) || IsSourceDigit(m_text[end])))
                    ++end;
                token.kind = LuaTokenKind::Name;
                for (const SourceKeyword& keyword : kSourceKeywords) {
                    if (std::strlen(keyword.text) == end - position
                        && m_text.compare(position, end - position, keyword.text) == 0)
                        token.kind = keyword.kind;
                }
                position = end;
            } else if (IsSourceDigit(c) || (c == '.' && position + 1 < size && IsSourceDigit(m_text[position + 1]))) {
                const char* exponent = "Ee";
                size_t end = position + 1;
                if (c == '0' && end < size && (m_text[end] == 'x' || m_text[end] == 'X')) {
                    exponent = "Pp";
                    ++end;
                }
                while (end < size) {
                    const char d = m_text[end];
                    if (d == exponent[0] || d == exponent[1]) {
                        ++end;
                        if (end < size && (m_text[end] == '+' || m_text[end] == '-'))
                            ++end;
                    } else if (IsSourceHexDigit(d) || d == '.') {
                        ++end;
                    } else {
                        break;
                    }
                }
                token.kind = LuaTokenKind::Number;
                position = end;
            } else if (c == '"' || c == '\'') {
                size_t end = position + 1;
                for (;;) {
                    if (end >= size || m_text[end] == '\n')
                        return LexFail("unfinished string");
                    const char d = m_text[end];
                    if (d == c) {
                        ++end;
                        break;
                    }
                    if (d == '\\' && end + 1 < size) {
                        const char e = m_text[end + 1];
                        end += 2;
                        if (e == '\n') {
                            ++m_line;
                        } else if (e == 'z') {
                            while (end < size && IsSourceSpace(m_text[end])) {
                                if (m_text[end] == '\n')
                                    ++m_line;
                                ++end;
                            }
                        }
                        continue;
                    }
                    ++end;
                }
                token.kind = LuaTokenKind::String;
                position = end;
            } else if (const int level = LongBracketLevel(position); level >= 0) {
                const size_t end = LongBracketEnd(position, level);
                if (end == String::npos)
                    return LexFail("unfinished long string");
                token.kind = LuaTokenKind::String;
                position = end;
            } else {
                const char* found = nullptr;
                for (const char* symbol : kSourceSymbols) {
                    const size_t length = std::strlen(symbol);
                    if (m_text.compare(position, length, symbol) == 0) {
                        found = symbol;
                        break;
                    }
                }
                if (!found)
                    return LexFail("unexpected symbol");
                token.kind = LuaTokenKind::Symbol;
                std::strncpy(token.symbol, found, sizeof token.symbol - 1);
                position += std::strlen(found);
            }
            token.end = uint32_t(position);
            token.lastLine = m_line;
            Mark(token.line, token.lastLine);
            tokens.push_back(token);
        }
        LuaToken end;
        end.begin = end.end = uint32_t(size);
        end.line = end.lastLine = std::max(m_source.m_lineCount - 1, 0);
        tokens.push_back(end);
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            const LuaToken& token = tokens[i];
            if (m_source.m_firstOnLine[size_t(token.line)] < 0)
                m_source.m_firstOnLine[size_t(token.line)] = int32_t(i);
            m_source.m_lastOnLine[size_t(token.lastLine)] = int32_t(i);
        }
        return true;
    }

    // ---- Statement reader ----

    const LuaToken& Current() const { return m_source.m_tokens[m_position]; }
    LuaTokenKind Kind() const { return Current().kind; }
    bool At(const char* symbol) const { return Current().Is(symbol); }
    int32_t Here() const { return int32_t(m_position); }
    void Next()
    {
        if (Kind() != LuaTokenKind::EndOfSource)
            ++m_position;
    }
    [[noreturn]] void Error(const char* text) const { throw SourceReadError { Here(), text }; }
    void Expect(const char* symbol, const char* text)
    {
        if (!At(symbol))
            Error(text);
        Next();
    }
    void Expect(LuaTokenKind kind, const char* text)
    {
        if (Kind() != kind)
            Error(text);
        Next();
    }
    String NameText() const
    {
        const LuaToken& token = Current();
        return m_text.substr(token.begin, token.end - token.begin);
    }

    // Counts one syntax level for as long as it lives.
    struct Level {
        explicit Level(LuaSourceReader& reader)
            : m_reader(reader)
        {
            if (++m_reader.m_levels > kMostSourceLevels)
                m_reader.Error("chunk has too many syntax levels");
        }
        ~Level() { --m_reader.m_levels; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        LuaSourceReader& m_reader;
    };

    void Fail(int32_t token, const char* text)
    {
        m_source.m_failed = true;
        m_source.m_errorLine = m_source.m_tokens[size_t(token)].line;
        m_source.m_errorText = text;
        m_source.m_errorStatementLine = m_topStatementLine;
    }

    bool BlockFollows() const
    {
        const LuaTokenKind kind = Kind();
        return kind == LuaTokenKind::Else || kind == LuaTokenKind::Elseif || kind == LuaTokenKind::End
            || kind == LuaTokenKind::Until || kind == LuaTokenKind::EndOfSource;
    }

    void ReadTop()
    {
        m_source.m_blocks.emplace_back();
        for (;;) {
            m_topStatementLine = Current().line;
            if (Kind() == LuaTokenKind::EndOfSource)
                return;
            if (BlockFollows()) {
                // A closer without its opener: the reader stops here.
                m_topStatementLine = Current().line;
                Error("'<eof>' expected");
            }
            const int32_t statement = ReadStatement();
            m_source.m_blocks[0].statements.push_back(statement);
        }
    }

    int32_t ReadBlock(int32_t owner, bool function, bool loop)
    {
        const Level level(*this);
        const int32_t index = int32_t(m_source.m_blocks.size());
        m_source.m_blocks.emplace_back();
        m_source.m_blocks.back().owner = owner;
        m_source.m_blocks.back().function = function;
        m_source.m_blocks.back().loop = loop;
        std::vector<int32_t> statements;
        while (!BlockFollows())
            statements.push_back(ReadStatement());
        m_source.m_blocks[size_t(index)].statements = std::move(statements);
        return index;
    }

    int32_t NewStatement(LuaStatementKind kind)
    {
        LuaStatement statement;
        statement.kind = kind;
        statement.first = Here();
        m_source.m_statements.push_back(statement);
        return int32_t(m_source.m_statements.size() - 1);
    }

    LuaStatement& StatementAt(int32_t index) { return m_source.m_statements[size_t(index)]; }

    int32_t ReadStatement()
    {
        const Level level(*this);
        switch (Kind()) {
        case LuaTokenKind::Symbol:
            if (At(";")) {
                const int32_t index = NewStatement(LuaStatementKind::Empty);
                Next();
                return Finish(index);
            }
            if (At("::")) {
                const int32_t index = NewStatement(LuaStatementKind::Label);
                Next();
                if (Kind() != LuaTokenKind::Name)
                    Error("<name> expected");
                StatementAt(index).names.push_back(NameText());
                Next();
                Expect("::", "'::' expected");
                return Finish(index);
            }
            break;
        case LuaTokenKind::If:
            return ReadIf();
        case LuaTokenKind::While: {
            const int32_t index = NewStatement(LuaStatementKind::While);
            Next();
            ReadExpression();
            StatementAt(index).marks.push_back(Here());
            Expect(LuaTokenKind::Do, "'do' expected");
            const int32_t body = ReadBlock(index, false, true);
            StatementAt(index).blocks.push_back(body);
            StatementAt(index).marks.push_back(Here());
            Expect(LuaTokenKind::End, "'end' expected");
            return Finish(index);
        }
        case LuaTokenKind::Do: {
            const int32_t index = NewStatement(LuaStatementKind::Do);
            Next();
            const int32_t body = ReadBlock(index, false, false);
            StatementAt(index).blocks.push_back(body);
            Expect(LuaTokenKind::End, "'end' expected");
            return Finish(index);
        }
        case LuaTokenKind::For:
            return ReadFor();
        case LuaTokenKind::Repeat: {
            const int32_t index = NewStatement(LuaStatementKind::Repeat);
            Next();
            const int32_t body = ReadBlock(index, false, true);
            StatementAt(index).blocks.push_back(body);
            StatementAt(index).marks.push_back(Here());
            Expect(LuaTokenKind::Until, "'until' expected");
            ReadExpression();
            return Finish(index);
        }
        case LuaTokenKind::Function: {
            const int32_t index = NewStatement(LuaStatementKind::Function);
            Next();
            Expect(LuaTokenKind::Name, "<name> expected");
            while (At(".")) {
                Next();
                Expect(LuaTokenKind::Name, "<name> expected");
            }
            if (At(":")) {
                Next();
                Expect(LuaTokenKind::Name, "<name> expected");
            }
            ReadFunctionBody(index);
            return Finish(index);
        }
        case LuaTokenKind::Local:
            return ReadLocal();
        case LuaTokenKind::Return: {
            const int32_t index = NewStatement(LuaStatementKind::Return);
            Next();
            int32_t lastValue = -1;
            // As Lua reads it: the values, wherever they begin, unless the block ends or a semicolon follows.
            if (!BlockFollows() && !At(";")) {
                ReadExpressionList();
                lastValue = Here() - 1;
            }
            StatementAt(index).marks.push_back(lastValue);
            if (At(";"))
                Next();
            return Finish(index);
        }
        case LuaTokenKind::Break: {
            const int32_t index = NewStatement(LuaStatementKind::Break);
            Next();
            return Finish(index);
        }
        case LuaTokenKind::Goto: {
            const int32_t index = NewStatement(LuaStatementKind::Goto);
            Next();
            if (Kind() != LuaTokenKind::Name)
                Error("<name> expected");
            StatementAt(index).names.push_back(NameText());
            Next();
            return Finish(index);
        }
        default:
            break;
        }
        const int32_t index = NewStatement(LuaStatementKind::Expression);
        const bool call = ReadSuffixedExpression();
        if (At("=") || At(",")) {
            while (At(",")) {
                Next();
                ReadSuffixedExpression();
            }
            Expect("=", "'=' expected");
            ReadExpressionList();
        } else if (!call) {
            Error("syntax error");
        }
        return Finish(index);
    }

    int32_t Finish(int32_t index)
    {
        StatementAt(index).last = Here() - 1;
        return index;
    }

    int32_t ReadIf()
    {
        const int32_t index = NewStatement(LuaStatementKind::If);
        do {
            StatementAt(index).marks.push_back(Here());
            Next();
            ReadExpression();
            StatementAt(index).marks.push_back(Here());
            Expect(LuaTokenKind::Then, "'then' expected");
            const int32_t branch = ReadBlock(index, false, false);
            StatementAt(index).blocks.push_back(branch);
        } while (Kind() == LuaTokenKind::Elseif);
        if (Kind() == LuaTokenKind::Else) {
            StatementAt(index).marks.push_back(Here());
            StatementAt(index).marks.push_back(-1);
            Next();
            const int32_t branch = ReadBlock(index, false, false);
            StatementAt(index).blocks.push_back(branch);
        }
        StatementAt(index).marks.push_back(Here());
        Expect(LuaTokenKind::End, "'end' expected");
        return Finish(index);
    }

    int32_t ReadFor()
    {
        const int32_t index = NewStatement(LuaStatementKind::For);
        Next();
        Expect(LuaTokenKind::Name, "<name> expected");
        if (At("=")) {
            Next();
            ReadExpression();
            Expect(",", "',' expected");
            ReadExpression();
            if (At(",")) {
                Next();
                ReadExpression();
            }
        } else {
            while (At(",")) {
                Next();
                Expect(LuaTokenKind::Name, "<name> expected");
            }
            Expect(LuaTokenKind::In, "'=' or 'in' expected");
            ReadExpressionList();
        }
        StatementAt(index).marks.push_back(Here());
        Expect(LuaTokenKind::Do, "'do' expected");
        const int32_t body = ReadBlock(index, false, true);
        StatementAt(index).blocks.push_back(body);
        StatementAt(index).marks.push_back(Here());
        Expect(LuaTokenKind::End, "'end' expected");
        return Finish(index);
    }

    int32_t ReadLocal()
    {
        const int32_t start = Here();
        Next();
        if (Kind() == LuaTokenKind::Function) {
            const int32_t index = NewStatement(LuaStatementKind::LocalFunction);
            StatementAt(index).first = start;
            Next();
            if (Kind() != LuaTokenKind::Name)
                Error("<name> expected");
            StatementAt(index).names.push_back(NameText());
            Next();
            ReadFunctionBody(index);
            return Finish(index);
        }
        const int32_t index = NewStatement(LuaStatementKind::Local);
        StatementAt(index).first = start;
        for (;;) {
            if (Kind() != LuaTokenKind::Name)
                Error("<name> expected");
            StatementAt(index).names.push_back(NameText());
            Next();
            if (!At(","))
                break;
            Next();
        }
        if (At("=")) {
            Next();
            ReadExpressionList();
        }
        return Finish(index);
    }

    void ReadFunctionBody(int32_t owner)
    {
        const Level level(*this);
        Expect("(", "'(' expected");
        if (!At(")")) {
            for (;;) {
                if (At("...")) {
                    Next();
                    break;
                }
                Expect(LuaTokenKind::Name, "<name> expected");
                if (!At(","))
                    break;
                Next();
            }
        }
        Expect(")", "')' expected");
        const int32_t body = ReadBlock(owner, true, false);
        if (owner >= 0)
            StatementAt(owner).blocks.push_back(body);
        Expect(LuaTokenKind::End, "'end' expected");
    }

    void ReadExpressionList()
    {
        ReadExpression();
        while (At(",")) {
            Next();
            ReadExpression();
        }
    }

    bool AtBinaryOperator() const
    {
        const LuaTokenKind kind = Kind();
        if (kind == LuaTokenKind::And || kind == LuaTokenKind::Or)
            return true;
        if (kind != LuaTokenKind::Symbol)
            return false;
        for (const char* op : kSourceBinaryOperators)
            if (At(op))
                return true;
        return false;
    }

    // Operators bind as they may: the reader only needs where an expression ends, so a chain of operands is one loop.
    void ReadExpression()
    {
        const Level level(*this);
        for (;;) {
            while (Kind() == LuaTokenKind::Not || At("-") || At("#") || At("~"))
                Next();
            ReadSimpleExpression();
            if (!AtBinaryOperator())
                return;
            Next();
        }
    }

    void ReadSimpleExpression()
    {
        switch (Kind()) {
        case LuaTokenKind::Number:
        case LuaTokenKind::String:
        case LuaTokenKind::Nil:
        case LuaTokenKind::True:
        case LuaTokenKind::False:
            Next();
            return;
        case LuaTokenKind::Function:
            Next();
            ReadFunctionBody(-1);
            return;
        default:
            break;
        }
        if (At("...")) {
            Next();
            return;
        }
        if (At("{")) {
            ReadTable();
            return;
        }
        ReadSuffixedExpression();
    }

    void ReadTable()
    {
        const Level level(*this);
        Expect("{", "'{' expected");
        while (!At("}")) {
            if (At("[")) {
                Next();
                ReadExpression();
                Expect("]", "']' expected");
                Expect("=", "'=' expected");
                ReadExpression();
            } else if (Kind() == LuaTokenKind::Name && m_source.m_tokens[m_position + 1].Is("=")) {
                Next();
                Next();
                ReadExpression();
            } else {
                ReadExpression();
            }
            if (At(",") || At(";"))
                Next();
            else if (!At("}"))
                Error("'}' expected");
        }
        Next();
    }

    void ReadArguments()
    {
        if (Kind() == LuaTokenKind::String) {
            Next();
        } else if (At("{")) {
            ReadTable();
        } else {
            Expect("(", "function arguments expected");
            if (!At(")"))
                ReadExpressionList();
            Expect(")", "')' expected");
        }
    }

    // True when it ended in a call.
    bool ReadSuffixedExpression()
    {
        const Level level(*this);
        if (Kind() == LuaTokenKind::Name) {
            Next();
        } else if (At("(")) {
            Next();
            ReadExpression();
            Expect(")", "')' expected");
        } else {
            Error("unexpected symbol");
        }
        bool call = false;
        for (;;) {
            if (At(".")) {
                Next();
                Expect(LuaTokenKind::Name, "<name> expected");
                call = false;
            } else if (At("[")) {
                Next();
                ReadExpression();
                Expect("]", "']' expected");
                call = false;
            } else if (At(":")) {
                Next();
                Expect(LuaTokenKind::Name, "<name> expected");
                ReadArguments();
                call = true;
            } else if (At("(") || At("{") || Kind() == LuaTokenKind::String) {
                ReadArguments();
                call = true;
            } else {
                return call;
            }
        }
    }

    LuaSource& m_source;
    const String& m_text;
    int32_t m_line = 0;
    size_t m_position = 0;
    int m_levels = 0;
    int32_t m_topStatementLine = 0;
};

LuaSource::LuaSource(const StringArray& lines)
{
    m_lineCount = int32_t(lines.size());
    uint32_t start = 0;
    for (const String& line : lines) {
        m_lineStarts.push_back(start);
        start += uint32_t(line.size() + 1);
    }
    m_text.reserve(start);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_text += '\n';
        m_text += lines[i];
    }
    const size_t count = std::max<size_t>(lines.size(), 1);
    m_crossed.assign(count, false);
    m_firstOnLine.assign(count, -1);
    m_lastOnLine.assign(count, -1);
    m_trailingComment.assign(count, -1);
    if (m_lineStarts.empty())
        m_lineStarts.push_back(0);
    LuaSourceReader(*this).Read();
}

} // namespace QEN
