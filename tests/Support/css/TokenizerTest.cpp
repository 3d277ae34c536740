#include "Support/css/Tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

using Support::Css::Token;
using Support::Css::Tokenizer;
using Support::Css::TokenType;

std::string Number(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Describe(const Token& token)
{
    switch (token.type) {
    case TokenType::Ident:
        return "ident:" + token.value;
    case TokenType::Function:
        return "function:" + token.value;
    case TokenType::AtKeyword:
        return "at:" + token.value;
    case TokenType::Hash:
        return (token.isId ? "hash:" : "hash*:") + token.value;
    case TokenType::String:
        return "string:" + token.value;
    case TokenType::BadString:
        return "error:bad-string";
    case TokenType::Url:
        return "url:" + token.value;
    case TokenType::BadUrl:
        return "error:bad-url";
    case TokenType::Delim:
        return "delim:" + token.value;
    case TokenType::Number:
        return "number:" + Number("%g", token.number) + (token.isInteger ? ":int" : "");
    case TokenType::Percentage:
        return "percentage:" + Number("%g", token.number);
    case TokenType::Dimension:
        return "dimension:" + Number("%g", token.number) + ":" + token.unit;
    case TokenType::Whitespace:
        return " ";
    case TokenType::CDO:
        return "<!--";
    case TokenType::CDC:
        return "-->";
    case TokenType::Colon:
        return ":";
    case TokenType::Semicolon:
        return ";";
    case TokenType::Comma:
        return ",";
    case TokenType::LeftBracket:
        return "[";
    case TokenType::RightBracket:
        return "]";
    case TokenType::LeftParenthesis:
        return "(";
    case TokenType::RightParenthesis:
        return ")";
    case TokenType::LeftBrace:
        return "{";
    case TokenType::RightBrace:
        return "}";
    case TokenType::EndOfFile:
        return "";
    }
    return "?";
}

std::string Describe(std::string_view text)
{
    std::string out;
    for (const Token& token : Tokenizer(text).All()) {
        if (token.type == TokenType::EndOfFile)
            break;
        if (!out.empty())
            out += '|';
        out += Describe(token);
    }
    return out;
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

// Expected token lists were produced by an independent CSS tokenizer (Python tinycss2) when the tests were written.
const TokenCase kTokenCases[] = {
    { "GUI.Button { Width: 10 }", "ident:GUI|delim:.|ident:Button| |{| |ident:Width|:| |number:10:int| |}" },
    { "#OK, Label {}", "hash:OK|,| |ident:Label| |{|}" },
    { "a>b+c~d", "ident:a|delim:>|ident:b|delim:+|ident:c|delim:~|ident:d" },
    { "12 12.5 -3 +4 .5 1e3 1E-2 2.5e+1",
        "number:12:int| |number:12.5| |number:-3:int| |number:4:int| |number:0.5| |number:1000| |number:0.01| "
        "|number:25" },
    { "12px 50% 3em -1.5Deg 10e3x",
        "dimension:12:px| |percentage:50| |dimension:3:em| |dimension:-1.5:Deg| |dimension:10000:x" },
    { "\"he said \\\"hi\\\"\" 'single'", "string:he said \"hi\"| |string:single" },
    { "url(Res/logo.png) url( spaced.png ) URL(x)", "url:Res/logo.png| |url:spaced.png| |url:x" },
    { "url(\"quoted.png\")", "function:url|string:quoted.png|)" },
    { "rgb(255, 0, 0)", "function:rgb|number:255:int|,| |number:0:int|,| |number:0:int|)" },
    { "#ff8000 #80ff8000 #1a #-x", "hash:ff8000| |hash*:80ff8000| |hash*:1a| |hash:-x" },
    { "@media print", "at:media| |ident:print" },
    { "/* comment */a/**/b", "ident:a|ident:b" },
    { ":variables :constants ::before", ":|ident:variables| |:|ident:constants| |:|:|ident:before" },
    { "<!-- --> -- -x --y", "<!--| |-->| |ident:--| |ident:-x| |ident:--y" },
    { "\\41 bc \\31 23 a\\.b", "ident:Abc| |ident:123| |ident:a.b" },
    { "[href=\"x\"] (1)", "[|ident:href|delim:=|string:x|]| |(|number:1:int|)" },
    { "font(Arial, 14, bold) var(Accent)",
        "function:font|ident:Arial|,| |number:14:int|,| |ident:bold|)| |function:var|ident:Accent|)" },
    { "!important ; @ # . + -", "delim:!|ident:important| |;| |delim:@| |delim:#| |delim:.| |delim:+| |delim:-" },
    { "caf\xc3\xa9 \xc3\xbc"
      "ber",
        "ident:caf\xc3\xa9| |ident:\xc3\xbc"
        "ber" },
};

TEST(Tokenizer, MatchesReferenceTokens)
{
    for (const TokenCase& item : kTokenCases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(Describe(item.text), item.tokens);
    }
}

TEST(Tokenizer, KeepsRawTextOfNumbers)
{
    auto tokens = Tokenizer("12px 50% -1.5e1 +3").All();
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[0].raw, "12px");
    EXPECT_EQ(tokens[2].raw, "50%");
    EXPECT_EQ(tokens[4].raw, "-1.5e1");
    EXPECT_EQ(tokens[4].number, -15.0);
    EXPECT_EQ(tokens[6].raw, "+3");
}

TEST(Tokenizer, OutOfRangeNumbersClamp)
{
    auto tokens = Tokenizer("1e400 -1e400 1e-400").All();
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[0].number, std::numeric_limits<double>::max());
    EXPECT_EQ(tokens[2].number, -std::numeric_limits<double>::max());
    EXPECT_EQ(tokens[4].number, 0.0);
}

TEST(Tokenizer, CountsLinesAcrossLineEndingsAndComments)
{
    // CR LF, CR and FF each end one line.
    auto tokens = Tokenizer("a\r\nb\rc\fd /* x\ny */ e\n\"s\"").All();
    std::vector<std::pair<std::string, int>> lines;
    for (const Token& token : tokens) {
        if (token.type == TokenType::Ident || token.type == TokenType::String)
            lines.emplace_back(token.value, token.line);
    }
    std::vector<std::pair<std::string, int>> expected { { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 }, { "e", 5 },
        { "s", 6 } };
    EXPECT_EQ(lines, expected);
}

TEST(Tokenizer, NewlineEndsStringAsBadString)
{
    auto tokens = Tokenizer("'abc\nd'").All();
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].type, TokenType::BadString);
    EXPECT_EQ(tokens[1].type, TokenType::Whitespace);
    EXPECT_EQ(tokens[1].line, 1);
    EXPECT_EQ(tokens[2].line, 2);
}

TEST(Tokenizer, QuoteInsideUnquotedUrlGivesBadUrl)
{
    EXPECT_EQ(Describe("url(a\"b) x"), "error:bad-url| |ident:x");
    EXPECT_EQ(Describe("url(a b) x"), "error:bad-url| |ident:x");
}

TEST(Tokenizer, EndOfInputClosesOpenStringAndComment)
{
    EXPECT_EQ(Describe("'open"), "string:open");
    EXPECT_EQ(Describe("a /* open"), "ident:a| ");
}

TEST(Tokenizer, InvalidBytesAndNulBecomeReplacementCharacter)
{
    std::string text("a\0b", 3);
    EXPECT_EQ(Describe(text),
        "ident:a\xef\xbf\xbd"
        "b");
    EXPECT_EQ(Describe("x\xff"), "ident:x\xef\xbf\xbd");
}

} // namespace
