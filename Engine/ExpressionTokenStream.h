// The parser's token source: lexes a whole text once, then serves the parser's token tests.
#pragma once

#include "Engine/ExpressionLexer.h"

#include <deque>
#include <memory>

namespace QEN {

class ExpressionTokenStream {
public:
    virtual ~ExpressionTokenStream() = default;

    // A false answer while a message exists keeps the parser from consuming anything after its first message.
    virtual bool IsLiteral(LiteralType type) const;
    // Appends the text's tokens; a failed pass adds one "Lex Error: " message and no token.
    virtual bool Tokenize(const String& text);

    // Records "Unexpected end of input." when no token is left.
    bool HasToken();
    Token Peek();
    Token Pop();
    bool IsOperator(const String& text) const;
    bool IsOperatorIn(const StringArray& texts) const;

    void Clear() { m_tokens.clear(); }
    size_t Size() const { return m_tokens.size(); }
    void SetMessages(std::shared_ptr<MessageList> messages) { m_messages = std::move(messages); }

private:
    bool Blocked() const { return !m_messages->empty() || m_tokens.empty(); }

    std::deque<Token> m_tokens;
    std::shared_ptr<MessageList> m_messages = std::make_shared<MessageList>();
};

} // namespace QEN
