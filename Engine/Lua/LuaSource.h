// The tokens of a Lua 5.3 text: what each is and where it lies. A chunk takes the names its text holds from them, so
// that a run binds as upvalues only the variables its text can name.
#pragma once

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
};

struct LuaToken {
    LuaTokenKind kind = LuaTokenKind::Symbol;
    // Byte offsets in the text.
    uint32_t begin = 0;
    uint32_t end = 0;
};

// Reads the whole text; an error (a string or comment left open, a symbol Lua has not) stops the reading there, with
// the tokens read so far.
class LuaSource {
public:
    explicit LuaSource(const String& text);

    const String& Text() const { return m_text; }
    const std::vector<LuaToken>& Tokens() const { return m_tokens; }
    String TextOf(const LuaToken& token) const { return m_text.substr(token.begin, token.end - token.begin); }
    bool Failed() const { return m_failed; }

private:
    String m_text;
    std::vector<LuaToken> m_tokens;
    bool m_failed = false;
};

} // namespace QEN
