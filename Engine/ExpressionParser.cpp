// The expression parser: one routine per precedence level, items appended in postfix order.
#include "Engine/ExpressionParser.h"

#include <iterator>
#include <vector>

namespace QEN {

namespace {

// One row of the precedence table that BinaryLevel walks by index. A level with repeats false
// takes at most one operator, so in "a == b == c" no level takes the second "==" and ParseTokens
// reports "Expecting operator."; "a - b - c" repeats and groups to the left.
struct BinaryLevelInfo {
    StringArray operators;
    bool repeats;
    ExpressionItemType type;
};

// From the loosest binding to the tightest; the operand of the last level is the prefix unary.
const BinaryLevelInfo g_levels[] = {
    { { "||" }, true, ExpressionItemType::OPERATOR_LOGICAL },
    { { "&&" }, true, ExpressionItemType::OPERATOR_LOGICAL },
    { { "|" }, true, ExpressionItemType::OPERATOR_LOGICAL },
    { { "^" }, false, ExpressionItemType::OPERATOR_LOGICAL },
    { { "&" }, true, ExpressionItemType::OPERATOR_LOGICAL },
    { { "==", "!=" }, false, ExpressionItemType::OPERATOR_RELATIONAL },
    { { "<", "<=", ">", ">=" }, false, ExpressionItemType::OPERATOR_RELATIONAL },
    { { "<<", ">>" }, false, ExpressionItemType::OPERATOR_LOGICAL },
    { { "+", "-" }, true, ExpressionItemType::OPERATOR_ARITHMETIC },
    { { "*", "/", "%" }, true, ExpressionItemType::OPERATOR_ARITHMETIC },
    { { ".", "->" }, true, ExpressionItemType::OPERATOR_MEMBER },
};
constexpr int g_levelCount = int(std::size(g_levels));

// Each level of nesting costs the routines of every precedence level on the stack.
constexpr int kMaxNesting = 200;

// Leaves a level of the descent on every way out.
class DepthScope {
public:
    // Must be constructed before Descend is called: Descend raises the count even when it refuses,
    // and the single decrement in the destructor balances it in both cases.
    explicit DepthScope(int& depth)
        : m_depth(depth)
    {
    }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& m_depth;
};

} // namespace

ExpressionParser::ExpressionParser()
    : m_messages(std::make_shared<MessageList>())
{
}

bool ExpressionParser::Parse(const String& text)
{
    // Made on first use: in the constructor, the virtual CreateTokenStream could not reach an
    // override.
    if (!m_tokens)
        CreateTokenStream();
    Tokenize(text);
    return ParseTokens();
}

bool ExpressionParser::Tokenize(const String& text)
{
    // Parser and stream share one message list, so a message from either makes Failed true here
    // and blocks the token tests there.
    m_tokens->SetMessages(m_messages);
    m_tokens->Clear();
    // A lexing failure shows as its message and an empty queue, so ParseTokens fails.
    m_tokens->Tokenize(text);
    return true;
}

bool ExpressionParser::ParseTokens()
{
    m_output.clear();
    Expression();
    // Size ignores messages, so a failure that leaves tokens behind adds this message too, unless
    // the nesting limit was hit: "(a b" gives "Missing right parenthesis" and then "Expecting
    // operator."
    if (m_tokens->Size() > 0)
        Message("Expecting operator.");
    // The output is a whole postfix list only when this is true; after a failure the routines may
    // still append items on their way out.
    return m_messages->empty();
}

void ExpressionParser::CreateTokenStream()
{
    m_tokens = std::make_shared<ExpressionTokenStream>();
}

String ExpressionParser::JoinedMessages() const
{
    String joined;
    for (const String& message : *m_messages)
        joined += message;
    return joined;
}

bool ExpressionParser::Descend()
{
    // The outermost Expression takes level 1, so 199 nested parentheses pass and the 200th reaches
    // 201 and fails.
    if (++m_depth <= kMaxNesting)
        return true;
    if (!Failed())
        Message("Expression nested too deeply.");
    // Set after the message, since Message stays silent once this flag is true.
    m_tooDeep = true;
    return false;
}

// Operands are appended as they are read, while the assignment operators are held back until the
// list ends: "a = b, c += d" comes out as a b c d += =.
void ExpressionParser::Expression()
{
    if (Failed())
        return;
    const DepthScope scope(m_depth);
    if (!Descend())
        return;
    // The right side of an assignment and the items after a comma are again expressions, each holding the rest of
    // the list: the assignments group to the right and end the list in reverse order. A comma list is not nested,
    // so only the assignments count as levels here.
    std::vector<Token> assignments;
    const int depth = m_depth;
    for (;;) {
        Conditional();
        if (m_tokens->IsOperatorIn(Root::gAssignmentOperators)) {
            assignments.push_back(m_tokens->Pop());
            if (Failed() || !Descend())
                break;
            continue;
        }
        if (!m_tokens->IsOperator(","))
            break;
        m_tokens->Pop();
        if (Failed())
            break;
    }
    // Each assignment raised m_depth without a scope of its own; this drops those levels, leaving
    // the one that scope removes.
    m_depth = depth;
    for (auto assignment = assignments.rbegin(); assignment != assignments.rend(); ++assignment)
        Emit(assignment->lexeme,
            assignment->lexeme.size() == 1 ? ExpressionItemType::OPERATOR_ASSIGNMENT
                                           : ExpressionItemType::OPERATOR_ASSIGNMENT_EX);
}

// "a ? b : c" becomes a b c ?:. The middle part is a full Expression and may hold commas and
// assignments; the last is a Conditional, so "a ? b : c ? d : e" groups to the right as a b c d e
// ?: ?:.
void ExpressionParser::Conditional()
{
    if (Failed())
        return;
    BinaryLevel(0);
    if (!m_tokens->IsOperator("?"))
        return;
    m_tokens->Pop();
    Expression();
    if (!m_tokens->IsOperator(":")) {
        Message("Ternary operator expecting \":\"");
        return;
    }
    m_tokens->Pop();
    const DepthScope scope(m_depth);
    if (!Descend())
        return;
    Conditional();
    Emit("?:", ExpressionItemType::OPERATOR_TERNARY);
}

// The operand of a level is the next tighter level, down to PrefixUnary after the last table row.
// An operator is appended after its right operand, so "1 + 2 * 3" gives 1 2 3 * +.
void ExpressionParser::BinaryLevel(int level)
{
    if (Failed())
        return;
    auto operand = [this, level] {
        if (level + 1 < g_levelCount)
            BinaryLevel(level + 1);
        else
            PrefixUnary();
    };
    const BinaryLevelInfo& info = g_levels[level];
    operand();
    while (m_tokens->IsOperatorIn(info.operators)) {
        const Token op = m_tokens->Pop();
        operand();
        Emit(op.lexeme, info.type);
        if (!info.repeats)
            break;
    }
}

void ExpressionParser::PrefixUnary()
{
    if (Failed())
        return;
    // Peek records "Unexpected end of input." when no token is left, which is how an empty text or
    // "a +" fails; the operator tests alone would stay silent.
    const Token front = m_tokens->Peek();
    if (Failed())
        return;
    if (m_tokens->IsOperatorIn(Root::gPrefixOperators)) {
        m_tokens->Pop();
        const DepthScope scope(m_depth);
        if (!Descend())
            return;
        PrefixUnary();
        Emit(front.lexeme, ExpressionItemType::OPERATOR_PREFIX_UNARY);
        return;
    }
    Primary();
    while (PostfixStep()) { }
}

// Takes one suffix of the operand already appended: "a[i].b" gives a i [] b . in two steps. False
// means that no suffix follows or that a message was recorded; both end the caller's loop.
bool ExpressionParser::PostfixStep()
{
    if (m_tokens->IsOperator("[")) {
        m_tokens->Pop();
        Expression();
        if (!m_tokens->IsOperator("]")) {
            Message("Index operation expecting \"]\"");
            return false;
        }
        m_tokens->Pop();
        Emit("[]", ExpressionItemType::OPERATOR_INDEX);
        return true;
    }
    if (m_tokens->IsOperator("("))
        return ArgumentList("(", ")");
    if (m_tokens->IsOperator("{"))
        return ArgumentList("{", "}");
    if (m_tokens->IsOperator(".")) {
        m_tokens->Pop();
        if (Failed())
            return false;
        Emit(ReadIdentifier(), ExpressionItemType::IDENTIFIER);
        if (Failed())
            return false;
        Emit(".", ExpressionItemType::OPERATOR_MEMBER);
        return true;
    }
    if (m_tokens->IsOperator("++") || m_tokens->IsOperator("--")) {
        Emit(m_tokens->Pop().lexeme, ExpressionItemType::OPERATOR_SUFFIX_UNARY);
        return true;
    }
    return false;
}

// The sentinel marks where the arguments begin, as the call item carries no count: "f(a, b)" gives
// f ( a b ), and "f()" gives f ( ).
bool ExpressionParser::ArgumentList(const char* open, const char* close)
{
    m_tokens->Pop();
    Emit(open, ExpressionItemType::META_ARGUMENTS_SENTINEL);
    if (!m_tokens->IsOperator(close)) {
        // The expression routine takes the comma list itself; the commas append nothing.
        Expression();
        if (Failed())
            return false;
    }
    if (!m_tokens->IsOperator(close)) {
        Message("Expecting close parenthesis");
        return false;
    }
    m_tokens->Pop();
    Emit(close, ExpressionItemType::OPERATOR_FUNCTION_CALL);
    return true;
}

void ExpressionParser::Primary()
{
    static const struct {
        LiteralType literal;
        ExpressionItemType item;
    } literals[] = {
        { LiteralType::Character, ExpressionItemType::LITERAL_CHARACTER },
        { LiteralType::String, ExpressionItemType::LITERAL_STRING },
        { LiteralType::Integer, ExpressionItemType::LITERAL_INTEGER },
        { LiteralType::Float, ExpressionItemType::LITERAL_FLOAT },
        { LiteralType::Boolean, ExpressionItemType::LITERAL_BOOL },
    };
    // Tested before identifiers because true and false arrive as identifier tokens and would
    // otherwise be read as names.
    for (const auto& literal : literals) {
        if (m_tokens->IsLiteral(literal.literal)) {
            Emit(m_tokens->Pop().lexeme, literal.item);
            return;
        }
    }
    if (m_tokens->IsOperator("(")) {
        Group(")", "Missing right parenthesis");
        return;
    }
    if (m_tokens->IsOperator("{")) {
        Group("}", "Missing right curly parenthesis");
        return;
    }
    Emit(ReadIdentifier(), ExpressionItemType::IDENTIFIER);
    // Scopes group to the left: "a::b::c" gives a b :: c ::.
    while (m_tokens->IsOperator("::")) {
        m_tokens->Pop();
        Emit(ReadIdentifier(), ExpressionItemType::IDENTIFIER);
        Emit("::", ExpressionItemType::OPERATOR_SCOPE);
    }
}

// The brackets append nothing, since postfix order already holds the grouping: "(a + b) * c" gives
// a b + c *.
void ExpressionParser::Group(const char* close, const char* message)
{
    m_tokens->Pop();
    Expression();
    if (m_tokens->IsOperator(close))
        m_tokens->Pop();
    else
        Message(message);
}

String ExpressionParser::ReadIdentifier()
{
    // The size test keeps Peek from recording the end of input, so "a." reports "Identifier
    // expected." instead.
    if (!Failed() && m_tokens->Size() > 0) {
        const Token front = m_tokens->Peek();
        if (front.type == TokenType::Identifier)
            return m_tokens->Pop().lexeme;
    }
    if (!Failed())
        Message("Identifier expected.");
    return String();
}

} // namespace QEN
