// A Lua 5.3 source read into tokens and a tree of statements: where each statement begins and ends, the blocks it
// holds, and the lines that no token or comment crosses.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>
#include <vector>

namespace QEN {

enum class LuaTokenKind : uint8_t {
    Name,
    Number,
    String,
    Symbol,
    // Keywords, in Lua's order.
    And,
    Break,
    Do,
    Else,
    Elseif,
    End,
    False,
    For,
    Function,
    Goto,
    If,
    In,
    Local,
    Nil,
    Not,
    Or,
    Repeat,
    Return,
    Then,
    True,
    Until,
    While,
    EndOfSource,
};

struct LuaToken {
    LuaTokenKind kind = LuaTokenKind::EndOfSource;
    // The symbol's text for a Symbol ("==", "(", "..."), empty otherwise.
    char symbol[4] = {};
    // Byte offsets in the source and the 0-based lines of its first and last byte.
    uint32_t begin = 0;
    uint32_t end = 0;
    int32_t line = 0;
    int32_t lastLine = 0;

    bool Is(const char* text) const;
};

enum class LuaStatementKind : uint8_t {
    Empty,
    Expression,
    Local,
    LocalFunction,
    Function,
    Do,
    While,
    Repeat,
    If,
    For,
    Return,
    Break,
    Goto,
    Label,
};

struct LuaStatement {
    LuaStatementKind kind = LuaStatementKind::Empty;
    // The statement's first and last token.
    int32_t first = 0;
    int32_t last = 0;
    // The blocks it holds, in source order (an if's branches, a loop's or a function's body).
    std::vector<int32_t> blocks;
    // Keyword tokens that shape it: an if's if/elseif/else keywords with each branch's "then" (-1 for else), then its
    // end; a while's "do" and end; a repeat's until; a return's last expression token (-1 without one).
    std::vector<int32_t> marks;
    // A local's or local function's names; a goto's or label's name.
    std::vector<String> names;
};

struct LuaBlock {
    std::vector<int32_t> statements;
    // The statement that holds the block, -1 for the source's own block.
    int32_t owner = -1;
    // A function's body: a return, break or goto inside belongs to that function.
    bool function = false;
    // A loop's body: a break inside ends that loop.
    bool loop = false;
};

// Reads the whole source; an error stops the reading there, with the statements read so far in the tree.
class LuaSource {
public:
    explicit LuaSource(const StringArray& lines);

    const String& Text() const { return m_text; }
    int32_t LineCount() const { return m_lineCount; }
    const std::vector<LuaToken>& Tokens() const { return m_tokens; }
    const std::vector<LuaStatement>& Statements() const { return m_statements; }
    const std::vector<LuaBlock>& Blocks() const { return m_blocks; }
    // The source's own block is block 0.
    const LuaBlock& Top() const { return m_blocks.front(); }
    // The byte offset where each line starts.
    uint32_t LineStart(int32_t line) const { return m_lineStarts[size_t(line)]; }
    // No token and no comment goes on from line - 1 into the line.
    bool Cuttable(int32_t line) const { return line <= 0 || line >= m_lineCount || !m_crossed[size_t(line)]; }
    // The first and last token on the line (-1 when none begins or ends there).
    int32_t FirstTokenOn(int32_t line) const { return m_firstOnLine[size_t(line)]; }
    int32_t LastTokenOn(int32_t line) const { return m_lastOnLine[size_t(line)]; }
    // Where a comment that runs to the end of the line begins on it, or -1.
    int32_t TrailingCommentStart(int32_t line) const { return m_trailingComment[size_t(line)]; }

    bool Failed() const { return m_failed; }
    // The line of the token the reading stopped at, and why.
    int32_t ErrorLine() const { return m_errorLine; }
    const String& ErrorText() const { return m_errorText; }
    // The top-level statement the error lies in began at this line (the line count when there is none).
    int32_t ErrorStatementLine() const { return m_errorStatementLine; }

    int32_t FirstLine(const LuaStatement& statement) const { return m_tokens[size_t(statement.first)].line; }
    int32_t LastLine(const LuaStatement& statement) const { return m_tokens[size_t(statement.last)].lastLine; }

private:
    friend class LuaSourceReader;

    String m_text;
    int32_t m_lineCount = 0;
    std::vector<uint32_t> m_lineStarts;
    std::vector<bool> m_crossed;
    std::vector<int32_t> m_firstOnLine;
    std::vector<int32_t> m_lastOnLine;
    std::vector<int32_t> m_trailingComment;
    std::vector<LuaToken> m_tokens;
    std::vector<LuaStatement> m_statements;
    std::vector<LuaBlock> m_blocks;
    bool m_failed = false;
    int32_t m_errorLine = 0;
    String m_errorText;
    int32_t m_errorStatementLine = 0;
};

} // namespace QEN
