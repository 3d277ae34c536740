// The parser's token source over a fresh lexer per text.
#include "Engine/ExpressionTokenStream.h"

namespace QEN {

// The queue is filled only after the lexer's run succeeded, so a failed text leaves no partial
// tokens; the lexer's messages are joined into one entry.
bool ExpressionTokenStream::Tokenize(const String& text)
{
    ExpressionLexer lexer;
    lexer.SetInput(text);
    if (!lexer.Run()) {
        String message = "Lex Error: ";
        for (const String& part : lexer.Messages())
            message += part;
        m_messages->push_back(message);
        return false;
    }
    for (;;) {
        Token token = lexer.Next();
        // The end token is not queued, so Size reaches zero exactly when the parser has used up
        // the text.
        if (token.type == TokenType::Nothing || token.type == TokenType::End)
            break;
        m_tokens.push_back(std::move(token));
    }
    return true;
}

bool ExpressionTokenStream::IsLiteral(LiteralType type) const
{
    if (Blocked())
        return false;
    const Token& front = m_tokens.front();
    switch (type) {
    case LiteralType::Character:
        // A single-quoted text of another size matches no literal case here, so Primary ends in
        // "Identifier expected."
        return front.type == TokenType::SingleQuotedString && front.lexeme.size() == 1;
    case LiteralType::String:
        return front.type == TokenType::DoubleQuotedString;
    case LiteralType::Integer:
        return front.type == TokenType::Integer;
    case LiteralType::Float:
        return front.type == TokenType::Float;
    case LiteralType::Boolean:
        return front.type == TokenType::Identifier && (front.lexeme == "true" || front.lexeme == "false");
    }
    return false;
}

// Call this only where a token is required: unlike the const tests it adds a message on an empty
// queue. After an earlier message it answers false and adds none.
bool ExpressionTokenStream::HasToken()
{
    if (!m_messages->empty())
        return false;
    if (!m_tokens.empty())
        return true;
    m_messages->push_back("Unexpected end of input.");
    return false;
}

Token ExpressionTokenStream::Peek()
{
    return HasToken() ? m_tokens.front() : Token();
}

Token ExpressionTokenStream::Pop()
{
    if (!HasToken())
        return Token();
    Token token = std::move(m_tokens.front());
    m_tokens.pop_front();
    return token;
}

// Records nothing at the end of input, so the parser can look for an optional operator after a
// complete expression.
bool ExpressionTokenStream::IsOperator(const String& text) const
{
    if (Blocked())
        return false;
    return m_tokens.front().type == TokenType::Operator && m_tokens.front().lexeme == text;
}

bool ExpressionTokenStream::IsOperatorIn(const StringArray& texts) const
{
    for (const String& text : texts) {
        if (IsOperator(text))
            return true;
    }
    return false;
}

} // namespace QEN
