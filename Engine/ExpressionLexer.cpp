// The expression lexer: the byte reader, the six rules, the operator tree and the lexing pass.
#include "Engine/ExpressionLexer.h"

#include <utility>

namespace QEN {

// ---- Reader ----

class CharReader {
public:
    explicit CharReader(String text)
        : m_text(std::move(text))
    {
    }

    char Peek() const { return m_offset < m_text.size() ? m_text[m_offset] : '\0'; }
    bool AtEnd() const { return m_offset >= m_text.size(); }

    // Every line break looks like a single line feed to the rules once the reader has moved.
    bool Advance()
    {
        if (AtEnd())
            return false;
        ++m_offset;
        if (m_offset < m_text.size() && m_text[m_offset] == '\r') {
            if (m_offset + 1 < m_text.size() && m_text[m_offset + 1] == '\n')
                ++m_offset;
            else
                m_text[m_offset] = '\n';
        }
        return true;
    }

    void SavePosition() { m_saved.push_back(m_offset); }
    void RestorePosition()
    {
        if (m_saved.empty())
            return;
        m_offset = m_saved.back();
        m_saved.pop_back();
    }
    void DropPosition()
    {
        if (!m_saved.empty())
            m_saved.pop_back();
    }

    void SkipWhitespace()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')
            Advance();
    }

private:
    String m_text;
    size_t m_offset = 0;
    std::vector<size_t> m_saved;
};

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

enum class RuleResult { NoMatch, Token, Message };

// ---- Rules ----

class LexerRule {
public:
    virtual ~LexerRule() = default;
    virtual RuleResult Match(std::deque<Token>& tokens) = 0;
    virtual Token MakeToken(const String&) { return Token(); }

    std::shared_ptr<CharReader> reader;
    std::shared_ptr<MessageList> messages;

protected:
    // The reader is left after the text on success and where it was otherwise.
    bool MatchText(const char* text)
    {
        CharReader& in = *reader;
        if (in.Peek() != text[0])
            return false;
        in.SavePosition();
        in.Advance();
        for (const char* c = text + 1; *c; ++c) {
            if (in.Peek() != *c) {
                in.RestorePosition();
                return false;
            }
            in.Advance();
        }
        in.DropPosition();
        return true;
    }

    RuleResult Fail(const char* message)
    {
        messages->push_back(message);
        return RuleResult::Message;
    }
};

class LineCommentRule : public LexerRule {
public:
    RuleResult Match(std::deque<Token>& tokens) override
    {
        if (!MatchText("//"))
            return RuleResult::NoMatch;
        String content;
        while (!reader->AtEnd() && reader->Peek() != '\n') {
            content += reader->Peek();
            reader->Advance();
        }
        tokens.push_back(MakeToken("//" + content));
        return RuleResult::Token;
    }
    Token MakeToken(const String& lexeme) override { return Token { lexeme, TokenType::Comment }; }
};

class BlockCommentRule : public LexerRule {
public:
    RuleResult Match(std::deque<Token>& tokens) override
    {
        if (!MatchText("/*"))
            return RuleResult::NoMatch;
        String content;
        while (!reader->AtEnd()) {
            if (MatchText("*/")) {
                tokens.push_back(MakeToken(content));
                return RuleResult::Token;
            }
            content += reader->Peek();
            reader->Advance();
        }
        return Fail("Unexpected end of input inside comments");
    }
    Token MakeToken(const String& lexeme) override { return Token { lexeme, TokenType::Comment }; }
};

class StringRule : public LexerRule {
public:
    RuleResult Match(std::deque<Token>& tokens) override
    {
        CharReader& in = *reader;
        if (in.Peek() != '"' && in.Peek() != '\'')
            return RuleResult::NoMatch;
        m_quote = in.Peek();
        in.Advance();
        String content;
        for (;;) {
            const char current = in.Peek();
            if (current == '\n')
                return Fail("Unexpected end of input, parsing string literal");
            if (current == m_quote) {
                in.Advance();
                tokens.push_back(MakeToken(content));
                return RuleResult::Token;
            }
            char taken = current;
            if (current == '\\') {
                in.Advance();
                taken = Escaped(in.Peek(), content);
            }
            if (!in.Advance())
                return Fail("Unexpected end of input, parsing string literal");
            content += taken;
        }
    }
    Token MakeToken(const String& lexeme) override
    {
        return Token { lexeme, m_quote == '"' ? TokenType::DoubleQuotedString : TokenType::SingleQuotedString };
    }

private:
    // An escape outside the table keeps its backslash.
    static char Escaped(char c, String& content)
    {
        switch (c) {
        case '"':
        case '\'':
        case '?':
        case '\\':
            return c;
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        default:
            content += '\\';
            return c;
        }
    }

    char m_quote = '"';
};

class IdentifierRule : public LexerRule {
public:
    RuleResult Match(std::deque<Token>& tokens) override
    {
        CharReader& in = *reader;
        if (!IsLetter(in.Peek()) && in.Peek() != '_')
            return RuleResult::NoMatch;
        String lexeme;
        while (IsLetter(in.Peek()) || IsDigit(in.Peek()) || in.Peek() == '_') {
            lexeme += in.Peek();
            in.Advance();
        }
        tokens.push_back(MakeToken(lexeme));
        return RuleResult::Token;
    }
    Token MakeToken(const String& lexeme) override { return Token { lexeme, TokenType::Identifier }; }
};

class NumberRule : public LexerRule {
public:
    RuleResult Match(std::deque<Token>& tokens) override
    {
        CharReader& in = *reader;
        if (!IsDigit(in.Peek()))
            return RuleResult::NoMatch;
        String lexeme(1, in.Peek());
        in.Advance();
        if (lexeme == "0" && in.Peek() == 'x')
            return Prefixed(tokens, lexeme, IsHexDigit, "Malformed hexadecimal number detected.");
        if (lexeme == "0" && in.Peek() == 'b')
            return Prefixed(
                tokens, lexeme, [](char c) { return c == '0' || c == '1'; }, "Malformed binary number detected.");
        Collect(lexeme, IsDigit);
        if (in.Peek() == '.') {
            lexeme += '.';
            in.Advance();
            if (!IsDigit(in.Peek()))
                return Fail("Malformed floating point number detected.");
            Collect(lexeme, IsDigit);
        }
        tokens.push_back(MakeToken(lexeme));
        return RuleResult::Token;
    }
    Token MakeToken(const String& lexeme) override
    {
        return Token { lexeme, lexeme.find('.') != String::npos ? TokenType::Float : TokenType::Integer };
    }

private:
    template <class Test> void Collect(String& lexeme, Test test)
    {
        while (test(reader->Peek())) {
            lexeme += reader->Peek();
            reader->Advance();
        }
    }

    template <class Test> RuleResult Prefixed(std::deque<Token>& tokens, String& lexeme, Test test, const char* message)
    {
        lexeme += reader->Peek();
        reader->Advance();
        if (!test(reader->Peek()))
            return Fail(message);
        Collect(lexeme, test);
        tokens.push_back(MakeToken(lexeme));
        return RuleResult::Token;
    }
};

struct OperatorTrie {
    char byte = 0;
    bool terminal = false;
    std::vector<std::shared_ptr<OperatorTrie>> children;

    OperatorTrie* Child(char c) const
    {
        for (const auto& child : children) {
            if (child->byte == c)
                return child.get();
        }
        return nullptr;
    }

    void Insert(const String& text)
    {
        OperatorTrie* node = this;
        for (char c : text) {
            OperatorTrie* next = node->Child(c);
            if (!next) {
                node->children.push_back(std::make_shared<OperatorTrie>());
                next = node->children.back().get();
                next->byte = c;
            }
            node = next;
        }
        node->terminal = true;
    }
};

std::shared_ptr<OperatorTrie> BuildOperatorTrie()
{
    auto root = std::make_shared<OperatorTrie>();
    int32_t count = 0;
    const QEN::StringArray* const* lists = Root::ExpressionOperatorLists(count);
    for (int32_t i = 0; i < count; ++i) {
        for (const String& text : *lists[i])
            root->Insert(text);
    }
    return root;
}

// Longest match: every proper prefix of an operator is an operator, so the greedy walk ends on one.
class OperatorRule : public LexerRule {
public:
    explicit OperatorRule(std::shared_ptr<OperatorTrie> trie)
        : m_trie(std::move(trie))
    {
    }

    RuleResult Match(std::deque<Token>& tokens) override
    {
        CharReader& in = *reader;
        const OperatorTrie* node = m_trie->Child(in.Peek());
        if (!node)
            return RuleResult::NoMatch;
        String lexeme(1, in.Peek());
        in.SavePosition();
        in.Advance();
        while (const OperatorTrie* next = node->Child(in.Peek())) {
            lexeme += in.Peek();
            node = next;
            in.Advance();
        }
        if (!node->terminal) {
            in.RestorePosition();
            return RuleResult::NoMatch;
        }
        in.DropPosition();
        tokens.push_back(MakeToken(lexeme));
        return RuleResult::Token;
    }
    Token MakeToken(const String& lexeme) override { return Token { lexeme, TokenType::Operator }; }

private:
    std::shared_ptr<OperatorTrie> m_trie;
};

} // namespace

// ---- Core ----

class LexerCore {
public:
    void AddRule(std::shared_ptr<LexerRule> rule)
    {
        rule->reader = reader;
        rule->messages = messages;
        rules.push_back(std::move(rule));
    }

    Token Next()
    {
        if (tokens.empty())
            return Token();
        Token token = std::move(tokens.front());
        tokens.pop_front();
        return token;
    }

    std::shared_ptr<MessageList> messages;
    std::shared_ptr<CharReader> reader;
    std::vector<std::shared_ptr<LexerRule>> rules;
    std::deque<Token> tokens;
};

ExpressionLexer::ExpressionLexer()
    : m_messages(std::make_shared<MessageList>())
    , m_core(std::make_shared<LexerCore>())
{
    m_core->messages = m_messages;
}

ExpressionLexer::~ExpressionLexer() = default;

void ExpressionLexer::SetInput(const String& text)
{
    m_reader = std::make_shared<CharReader>(text);
    m_core->reader = m_reader;
    m_core->messages = m_messages;
    if (m_core->rules.empty())
        RegisterRules();
}

void ExpressionLexer::RegisterRules()
{
    // The order decides which rule wins at a position: "//" starts a comment, not two operators.
    m_core->AddRule(std::make_shared<LineCommentRule>());
    m_core->AddRule(std::make_shared<BlockCommentRule>());
    m_core->AddRule(std::make_shared<StringRule>());
    m_core->AddRule(std::make_shared<IdentifierRule>());
    m_core->AddRule(std::make_shared<NumberRule>());
    // The operator lists are constant: one trie serves every lexer, which only reads it.
    static const std::shared_ptr<OperatorTrie> operators = BuildOperatorTrie();
    m_core->AddRule(std::make_shared<OperatorRule>(operators));
}

bool ExpressionLexer::Run()
{
    if (!m_reader)
        return false;
    CharReader& in = *m_reader;
    while (!in.AtEnd()) {
        in.SkipWhitespace();
        if (in.AtEnd())
            break;
        RuleResult result = RuleResult::NoMatch;
        for (const auto& rule : m_core->rules) {
            result = rule->Match(m_core->tokens);
            if (result != RuleResult::NoMatch)
                break;
        }
        // A rule that recorded a message ends the pass as a failure, so its message always reaches the
        // caller (also when the bad number or comment ran to the end of the text).
        if (result != RuleResult::Token)
            return false;
    }
    in.SkipWhitespace();
    return in.AtEnd();
}

Token ExpressionLexer::Next()
{
    return m_core->Next();
}

} // namespace QEN
