// Lexing through the parser's token stream: token kinds, lexemes and the lexer's messages.
#include "Engine/ExpressionTokenStream.h"

#include <gtest/gtest.h>

using QEN::ExpressionTokenStream;
using QEN::Token;
using QEN::TokenType;

namespace {

// Keeps what one run of the lexer leaves behind, copied out because the stream itself is gone once
// Lex returns.
struct LexResult {
    bool ok = false;
    std::vector<Token> tokens;
    QEN::MessageList messages;
};

// Runs one text through a stream and message list of its own, so cases cannot affect each other.
// Tokens are popped even after a failed Tokenize, which lets the failure tests check that nothing
// stays in the stream.
LexResult Lex(const std::string& text)
{
    ExpressionTokenStream stream;
    auto messages = std::make_shared<QEN::MessageList>();
    // The list has to be attached before Tokenize, since the messages are read back from it at the
    // end.
    stream.SetMessages(messages);
    LexResult result;
    result.ok = stream.Tokenize(text);
    // Size is asked here instead of HasToken, because HasToken on an empty stream adds "Unexpected
    // end of input." to the messages and would spoil the checks for an empty list.
    while (stream.Size() > 0)
        result.tokens.push_back(stream.Pop());
    result.messages = *messages;
    return result;
}

// Writes each token as kind, colon, lexeme and a space, so an expected string that is not empty
// ends with a space, and no tokens give an empty string.
std::string Describe(const std::vector<Token>& tokens)
{
    std::string text;
    for (const Token& token : tokens)
        text += Root::ExpressionTokenTypeName(token.type) + ":" + token.lexeme + " ";
    return text;
}

struct LexCase {
    const char* input;
    const char* tokens;
};

} // namespace

TEST(ExpressionLexer, CutsTextIntoTheLongestTokens)
{
    // The longest match wins from the left: a+++b gives ++ and then +. A number stops at the first
    // character that does not fit, so 0b102 gives 0b10 and 2. Only a lower-case x opens a
    // hexadecimal number. Known escapes become their character, while \q keeps its backslash. A
    // line comment keeps its slashes, a block comment loses its delimiters.
    const LexCase cases[] = {
        { "a+=b", "Identifier:a Operator:+= Identifier:b " },
        { "x<<=1", "Identifier:x Operator:<<= Integer:1 " },
        { "a+++b", "Identifier:a Operator:++ Operator:+ Identifier:b " },
        { "a->b", "Identifier:a Operator:-> Identifier:b " },
        { "A::B", "Identifier:A Operator::: Identifier:B " },
        { "a<>b", "Identifier:a Operator:<> Identifier:b " },
        { "<<x", "Operator:<< Identifier:x " },
        { "0x1F", "Integer:0x1F " },
        { "0X1F", "Integer:0 Identifier:X1F " },
        { "0b102", "Integer:0b10 Integer:2 " },
        { "1.5", "Float:1.5 " },
        { ".5", "Operator:. Integer:5 " },
        { "1e5", "Integer:1 Identifier:e5 " },
        { "'a'", "SingleQuotedString:a " },
        { "\"it's\"", "DoubleQuotedString:it's " },
        { "\"a\\tb\"", "DoubleQuotedString:a\tb " },
        { "\"a\\qb\"", "DoubleQuotedString:a\\qb " },
        { "\"\\\"\\'\\?\\\\\\a\\b\\f\\n\\r\\v\"", "DoubleQuotedString:\"'?\\\a\b\f\n\r\v " },
        { "// note", "Comment:// note " },
        { "/* x */", "Comment: x  " },
        { "/* a /* b */", "Comment: a /* b  " },
        { "a\r\nb", "Identifier:a Identifier:b " },
        { "a\rb", "Identifier:a Identifier:b " },
        { "_x9 y_", "Identifier:_x9 Identifier:y_ " },
        { "", "" },
        { " \t\n ", "" },
        { "f(x, y);", "Identifier:f Operator:( Identifier:x Operator:, Identifier:y Operator:) Operator:; " },
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.input);
        LexResult result = Lex(c.input);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(Describe(result.tokens), c.tokens);
    }
}

// The pair is not turned into another character: backslash and line feed both stay in the lexeme.
// A line feed without the backslash makes the literal fail.
TEST(ExpressionLexer, ABackslashBeforeALineFeedKeepsTheLiteralGoing)
{
    LexResult result = Lex("\"a\\\nb\"");
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.tokens.size(), 1u);
    EXPECT_EQ(result.tokens[0].lexeme, "a\\\nb");
}

TEST(ExpressionLexer, FailsWithOneLexErrorCarryingTheRuleMessages)
{
    // The text after the prefix is empty where no rule had anything to say, as for $. A prefix
    // such as 0x, or digits and a point, commits the lexer to that kind of number, so 1.+2 fails
    // instead of falling back to an integer and operators.
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        { "a $ b", "Lex Error: " },
        { "#", "Lex Error: " },
        { "\xC3\xA9", "Lex Error: " },
        { "\"abc\nmore\"", "Lex Error: Unexpected end of input, parsing string literal" },
        { "\"a\rb\"", "Lex Error: Unexpected end of input, parsing string literal" },
        { "\"abc", "Lex Error: Unexpected end of input, parsing string literal" },
        { "/* open", "Lex Error: Unexpected end of input inside comments" },
        { "0x", "Lex Error: Malformed hexadecimal number detected." },
        { "0xg", "Lex Error: Malformed hexadecimal number detected." },
        { "0b2", "Lex Error: Malformed binary number detected." },
        { "1.+2", "Lex Error: Malformed floating point number detected." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        LexResult result = Lex(c.input);
        EXPECT_FALSE(result.ok);
        // Holds for "a $ b" too, where a valid token precedes the bad character.
        EXPECT_TRUE(result.tokens.empty());
        EXPECT_EQ(result.messages, QEN::MessageList { c.message });
    }
}

TEST(ExpressionLexer, EveryOperatorOfTheListsIsOneToken)
{
    int32_t count = 0;
    const QEN::StringArray* const* lists = Root::ExpressionOperatorLists(count);
    int total = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (const std::string& op : *lists[i]) {
            SCOPED_TRACE(op);
            // The operands touch the operator, so one that the lexer cut in two would give more
            // than three tokens.
            LexResult result = Lex("a" + op + "b");
            ASSERT_TRUE(result.ok);
            ASSERT_EQ(result.tokens.size(), 3u);
            EXPECT_EQ(result.tokens[1].type, TokenType::Operator);
            EXPECT_EQ(result.tokens[1].lexeme, op);
            ++total;
        }
    }
    // Proves that the loops ran over the full lists; adding an operator to a list means changing
    // this number.
    EXPECT_EQ(total, 47);
}

TEST(ExpressionTokenStream, AnswersLiteralAndOperatorTests)
{
    ExpressionTokenStream stream;
    auto messages = std::make_shared<QEN::MessageList>();
    stream.SetMessages(messages);
    ASSERT_TRUE(stream.Tokenize("'x' true True += 'xy'"));
    EXPECT_TRUE(stream.IsLiteral(QEN::LiteralType::Character));
    stream.Pop();
    EXPECT_TRUE(stream.IsLiteral(QEN::LiteralType::Boolean));
    stream.Pop();
    // The word is matched by case, so True is no boolean literal.
    EXPECT_FALSE(stream.IsLiteral(QEN::LiteralType::Boolean));
    stream.Pop();
    EXPECT_TRUE(stream.IsOperator("+="));
    EXPECT_FALSE(stream.IsOperator("+"));
    EXPECT_TRUE(stream.IsOperatorIn(Root::gAssignmentOperators));
    stream.Pop();
    // A single-quoted string counts as a character only with one character in it; this one has
    // two.
    EXPECT_FALSE(stream.IsLiteral(QEN::LiteralType::Character));
    stream.Pop();
    // Must come before the HasToken call, which is what adds the message checked below.
    EXPECT_TRUE(messages->empty());
    EXPECT_FALSE(stream.HasToken());
    EXPECT_EQ(*messages, QEN::MessageList { "Unexpected end of input." });
    EXPECT_EQ(stream.Pop().type, TokenType::Nothing);
}
