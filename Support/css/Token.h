#pragma once

#include <string>

namespace Support::Css {

enum class TokenType {
    Ident,
    Function,
    AtKeyword,
    Hash,
    String,
    BadString,
    Url,
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,
    Whitespace,
    CDO,
    CDC,
    Colon,
    Semicolon,
    Comma,
    LeftBracket,
    RightBracket,
    LeftParenthesis,
    RightParenthesis,
    LeftBrace,
    RightBrace,
    EndOfFile,
};

struct Token {
    TokenType type = TokenType::EndOfFile;
    // Name, string contents, url, hash name (without '#'), delim character or function name (without '(').
    std::string value;
    // Unit of a dimension, as written after escapes are resolved.
    std::string unit;
    double number = 0.0;
    // Number tokens: written without '.' or exponent. Hash tokens: the name would be a valid identifier.
    bool isInteger = false;
    bool isId = false;
    // Source text of the token, e.g. "12px" or "50%".
    std::string raw;
    int line = 1;
};

} // namespace Support::Css
