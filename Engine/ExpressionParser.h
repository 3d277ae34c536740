// The parser of the C-like expression language: recursive descent to a postfix list of items.
#pragma once

#include "Engine/ExpressionTokenStream.h"

#include <deque>
#include <memory>

namespace QEN {

using ExpressionItemType = Root::ExpressionElementType;

struct ExpressionItem {
    String text;
    ExpressionItemType type = ExpressionItemType::NOTHING;

    bool operator==(const ExpressionItem& other) const = default;
};

class ExpressionParser {
public:
    ExpressionParser();
    virtual ~ExpressionParser() = default;

    // A parser is made for one expression: its messages only ever grow.
    virtual bool Parse(const String& text);

    const MessageList& Messages() const { return *m_messages; }
    const std::deque<ExpressionItem>& Output() const { return m_output; }
    // The messages in their order, joined with nothing between them.
    String JoinedMessages() const;

protected:
    virtual bool Tokenize(const String& text);
    virtual bool ParseTokens();
    virtual void CreateTokenStream();

private:
    bool Failed() const { return !m_messages->empty(); }
    // Past the nesting limit the one message says it all: the levels on the way out add none.
    void Message(const char* text)
    {
        if (!m_tooDeep)
            m_messages->push_back(text);
    }
    void Emit(String text, ExpressionItemType type) { m_output.push_back({ std::move(text), type }); }

    void Expression();
    void Conditional();
    // One two-operand level: its operand routine, its operators, whether they repeat, the item type.
    void BinaryLevel(int level);
    void PrefixUnary();
    bool PostfixStep();
    bool ArgumentList(const char* open, const char* close);
    void Primary();
    void Group(const char* close, const char* message);
    String ReadIdentifier();
    // Counts a level of the descent; false (with the message given once) past the nesting limit.
    bool Descend();

    // How deep the routines that nest (groups, arguments, indexes, prefixes, assignments) are now.
    int m_depth = 0;
    bool m_tooDeep = false;

    std::shared_ptr<MessageList> m_messages;
    std::shared_ptr<ExpressionTokenStream> m_tokens;
    std::deque<ExpressionItem> m_output;
};

} // namespace QEN
