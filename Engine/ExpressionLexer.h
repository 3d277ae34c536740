// The lexer of the C-like expression language: ordered rules over a byte reader, producing a token queue.
#pragma once

#include "API/Root/script/ExpressionVocabulary.h"
#include "Base/String.h"

#include <deque>
#include <memory>
#include <vector>

namespace QEN {

using TokenType = Root::ExpressionTokenType;
using LiteralType = Root::ExpressionLiteralType;
using MessageList = std::vector<String>;

struct Token {
    String lexeme;
    TokenType type = TokenType::Nothing;
};

class CharReader;
class LexerCore;

class ExpressionLexer {
public:
    ExpressionLexer();
    virtual ~ExpressionLexer();
    ExpressionLexer(const ExpressionLexer&) = delete;
    ExpressionLexer& operator=(const ExpressionLexer&) = delete;

    void SetInput(const String& text);
    // Lexes the whole text; true when it was consumed to its end.
    bool Run();

    // The front token, taken off the queue; a default token when none is left.
    Token Next();
    const MessageList& Messages() const { return *m_messages; }

protected:
    virtual void RegisterRules();

private:
    std::shared_ptr<CharReader> m_reader;
    std::shared_ptr<MessageList> m_messages;
    std::shared_ptr<LexerCore> m_core;
};

} // namespace QEN
