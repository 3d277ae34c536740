// The expression parser: postfix items of the accepted forms and the exact messages of the refused ones.
#include "Engine/ExpressionParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the output as type:text pairs with one space between them and none at the end, in the
// order the parser wrote them.
std::string Items(const QEN::ExpressionParser& parser)
{
    std::string text;
    for (const QEN::ExpressionItem& item : parser.Output()) {
        if (!text.empty())
            text += " ";
        text += Root::ExpressionElementTypeName(item.type) + ":" + item.text;
    }
    return text;
}

} // namespace

TEST(ExpressionParser, WritesItemsInPostfixOrder)
{
    // Operands come before their operator, so a + b * c writes a, b, c, then * and +. A call
    // writes its callee, a sentinel, the arguments and the closing item; the sentinel marks where
    // the arguments begin, even when there are none. Commas and grouping parentheses write
    // nothing. The right side of an assignment takes in the rest of a comma list: a = 1, b = 2 is
    // read as a = (1, b = 2), hence both = items at the end. Dots group from the left, but a->b.c
    // applies the dot first.
    const struct {
        const char* input;
        const char* items;
    } cases[] = {
        { "a + b * c", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c OPERATOR_ARITHMETIC:* OPERATOR_ARITHMETIC:+" },
        { "f(x, y)", "IDENTIFIER:f META_ARGUMENTS_SENTINEL:( IDENTIFIER:x IDENTIFIER:y OPERATOR_FUNCTION_CALL:)" },
        { "f()", "IDENTIFIER:f META_ARGUMENTS_SENTINEL:( OPERATOR_FUNCTION_CALL:)" },
        { "obj.list[i].size()",
            "IDENTIFIER:obj IDENTIFIER:list OPERATOR_MEMBER:. IDENTIFIER:i OPERATOR_INDEX:[] IDENTIFIER:size "
            "OPERATOR_MEMBER:. META_ARGUMENTS_SENTINEL:( OPERATOR_FUNCTION_CALL:)" },
        { "x += -1", "IDENTIFIER:x LITERAL_INTEGER:1 OPERATOR_PREFIX_UNARY:- OPERATOR_ASSIGNMENT_EX:+=" },
        { "c ? a : b", "IDENTIFIER:c IDENTIFIER:a IDENTIFIER:b OPERATOR_TERNARY:?:" },
        { "!done && n++ < 10",
            "IDENTIFIER:done OPERATOR_PREFIX_UNARY:! IDENTIFIER:n OPERATOR_SUFFIX_UNARY:++ LITERAL_INTEGER:10 "
            "OPERATOR_RELATIONAL:< OPERATOR_LOGICAL:&&" },
        { "p->q", "IDENTIFIER:p IDENTIFIER:q OPERATOR_MEMBER:->" },
        { "a | b | c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_LOGICAL:| IDENTIFIER:c OPERATOR_LOGICAL:|" },
        { "a && b && c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_LOGICAL:&& IDENTIFIER:c OPERATOR_LOGICAL:&&" },
        { "a - b - c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_ARITHMETIC:- IDENTIFIER:c OPERATOR_ARITHMETIC:-" },
        { "a = b = c", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c OPERATOR_ASSIGNMENT:= OPERATOR_ASSIGNMENT:=" },
        { "x -= 1", "IDENTIFIER:x LITERAL_INTEGER:1 OPERATOR_ASSIGNMENT_EX:-=" },
        { "x <<= 1", "IDENTIFIER:x LITERAL_INTEGER:1 OPERATOR_ASSIGNMENT_EX:<<=" },
        { "a = b, c", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c OPERATOR_ASSIGNMENT:=" },
        { "a, b", "IDENTIFIER:a IDENTIFIER:b" },
        { "a = 1, b = 2",
            "IDENTIFIER:a LITERAL_INTEGER:1 IDENTIFIER:b LITERAL_INTEGER:2 OPERATOR_ASSIGNMENT:= "
            "OPERATOR_ASSIGNMENT:=" },
        { "a, b += c, d", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c IDENTIFIER:d OPERATOR_ASSIGNMENT_EX:+=" },
        { "f(a = b, c)",
            "IDENTIFIER:f META_ARGUMENTS_SENTINEL:( IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c OPERATOR_ASSIGNMENT:= "
            "OPERATOR_FUNCTION_CALL:)" },
        { "a ? b : c ? d : e",
            "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c IDENTIFIER:d IDENTIFIER:e OPERATOR_TERNARY:?: "
            "OPERATOR_TERNARY:?:" },
        { "'a'", "LITERAL_CHARACTER:a" },
        { "\"t\\n\"", "LITERAL_STRING:t\n" },
        { "0x1F + 1.5", "LITERAL_INTEGER:0x1F LITERAL_FLOAT:1.5 OPERATOR_ARITHMETIC:+" },
        { "true || false", "LITERAL_BOOL:true LITERAL_BOOL:false OPERATOR_LOGICAL:||" },
        { "True", "IDENTIFIER:True" },
        { "a.b.c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_MEMBER:. IDENTIFIER:c OPERATOR_MEMBER:." },
        { "-a.b", "IDENTIFIER:a IDENTIFIER:b OPERATOR_MEMBER:. OPERATOR_PREFIX_UNARY:-" },
        { "- - x", "IDENTIFIER:x OPERATOR_PREFIX_UNARY:- OPERATOR_PREFIX_UNARY:-" },
        { "a->b.c", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c OPERATOR_MEMBER:. OPERATOR_MEMBER:->" },
        { "f(a)(b)",
            "IDENTIFIER:f META_ARGUMENTS_SENTINEL:( IDENTIFIER:a OPERATOR_FUNCTION_CALL:) "
            "META_ARGUMENTS_SENTINEL:( IDENTIFIER:b OPERATOR_FUNCTION_CALL:)" },
        { "T{1, 2}",
            "IDENTIFIER:T META_ARGUMENTS_SENTINEL:{ LITERAL_INTEGER:1 LITERAL_INTEGER:2 OPERATOR_FUNCTION_CALL:}" },
        { "{1, 2}", "LITERAL_INTEGER:1 LITERAL_INTEGER:2" },
        { "a[1, 2]", "IDENTIFIER:a LITERAL_INTEGER:1 LITERAL_INTEGER:2 OPERATOR_INDEX:[]" },
        { "A::B::C", "IDENTIFIER:A IDENTIFIER:B OPERATOR_SCOPE::: IDENTIFIER:C OPERATOR_SCOPE:::" },
        { "(a + b) * c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_ARITHMETIC:+ IDENTIFIER:c OPERATOR_ARITHMETIC:*" },
        { "a & b ^ c | d << 2 >= e == f",
            "IDENTIFIER:a IDENTIFIER:b OPERATOR_LOGICAL:& IDENTIFIER:c OPERATOR_LOGICAL:^ IDENTIFIER:d "
            "LITERAL_INTEGER:2 OPERATOR_LOGICAL:<< IDENTIFIER:e OPERATOR_RELATIONAL:>= IDENTIFIER:f "
            "OPERATOR_RELATIONAL:== OPERATOR_LOGICAL:|" },
        { "a % b / c", "IDENTIFIER:a IDENTIFIER:b OPERATOR_ARITHMETIC:% IDENTIFIER:c OPERATOR_ARITHMETIC:/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A new parser for each case, so that neither items nor messages carry over from the one
        // before.
        QEN::ExpressionParser parser;
        EXPECT_TRUE(parser.Parse(c.input)) << parser.JoinedMessages();
        EXPECT_EQ(Items(parser), c.items);
    }
}

TEST(ExpressionParser, StopsAtTheFirstProblemWithItsMessages)
{
    // Messages stand in the order they arise, the inner problem before the enclosing one: "("
    // first lacks an operand, then its closing parenthesis. "Expecting operator." is the complaint
    // about tokens left over after a complete or failed expression, so "a.1" has it and "a." does
    // not. The operators ^, ==, < and << do not chain, which leaves the second one over, unlike |
    // and && in the test above. Comments are tokens too and are not skipped: one after an
    // expression is left over, one before it is no operand.
    const struct {
        const char* input;
        QEN::MessageList messages;
    } cases[] = {
        { "", { "Unexpected end of input." } },
        { "   ", { "Unexpected end of input." } },
        { "a +", { "Unexpected end of input." } },
        { "(", { "Unexpected end of input.", "Missing right parenthesis" } },
        { "f(", { "Unexpected end of input." } },
        { "f(a", { "Expecting close parenthesis" } },
        { "T{a", { "Expecting close parenthesis" } },
        { "a b", { "Expecting operator." } },
        { "(a b)", { "Missing right parenthesis", "Expecting operator." } },
        { "{a b}", { "Missing right curly parenthesis", "Expecting operator." } },
        { "a ^ b ^ c", { "Expecting operator." } },
        { "a == b == c", { "Expecting operator." } },
        { "a < b < c", { "Expecting operator." } },
        { "a << b << c", { "Expecting operator." } },
        { "a <> b", { "Expecting operator." } },
        { "a; b", { "Expecting operator." } },
        { "$", { "Lex Error: " } },
        { "'ab'", { "Identifier expected.", "Expecting operator." } },
        { "a.", { "Identifier expected." } },
        { "a.1", { "Identifier expected.", "Expecting operator." } },
        { "A::", { "Identifier expected." } },
        { ")", { "Identifier expected.", "Expecting operator." } },
        { "a ? b", { "Ternary operator expecting \":\"" } },
        { "a ? : c", { "Identifier expected.", "Ternary operator expecting \":\"", "Expecting operator." } },
        { "a[1", { "Index operation expecting \"]\"" } },
        { "a[", { "Unexpected end of input.", "Index operation expecting \"]\"" } },
        { "a // note", { "Expecting operator." } },
        { "/* c */ a", { "Identifier expected.", "Expecting operator." } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QEN::ExpressionParser parser;
        EXPECT_FALSE(parser.Parse(c.input));
        // Compares the whole list, so an extra, missing or reordered message fails as well.
        EXPECT_EQ(parser.Messages(), c.messages);
    }
}

// Input nested past the limit fails with one message, however it nests; nesting well inside the limit parses.
TEST(ExpressionParser, RefusesInputNestedTooDeeply)
{
    // Builds the nested texts by repetition; a count of two and "f(" give "f(f(".
    const auto repeat = [](const std::string& part, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += part;
        return text;
    };
    // Each row nests through a different construct, since each could recurse along its own path in
    // the parser. The deep texts lie far beyond the limit, the fine ones hold 50 to 150
    // repetitions. An empty fine text means that the row has no accepted form.
    const struct {
        const char* name;
        std::string deep;
        std::string fine;
    } cases[] = {
        { "parentheses", repeat("(", 30000) + "a" + repeat(")", 30000), repeat("(", 100) + "a" + repeat(")", 100) },
        { "unclosed parentheses", repeat("(", 30000) + "a", "" },
        { "braces", "T" + repeat("{", 20000) + "a" + repeat("}", 20000),
            "T" + repeat("{", 50) + "a" + repeat("}", 50) },
        { "calls", repeat("f(", 20000) + "a" + repeat(")", 20000), repeat("f(", 100) + "a" + repeat(")", 100) },
        { "indexes", repeat("a[", 20000) + "1" + repeat("]", 20000), repeat("a[", 100) + "1" + repeat("]", 100) },
        { "prefix operators", repeat("!", 50000) + "a", repeat("-", 150) + "a" },
        { "assignments", repeat("a = ", 30000) + "1", repeat("a = ", 100) + "1" },
        { "conditionals", repeat("a ? b : ", 30000) + "c", repeat("a ? b : ", 100) + "c" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::ExpressionParser deep;
        EXPECT_FALSE(deep.Parse(c.deep));
        // One message in all, although thousands of levels are open when the parser gives up. Even
        // the unclosed parentheses add no "Missing right parenthesis" on the way out.
        EXPECT_EQ(deep.Messages(), QEN::MessageList { "Expression nested too deeply." });
        // Needed because an empty text does not parse, so the check below would fail for the
        // unclosed row.
        if (c.fine.empty())
            continue;
        QEN::ExpressionParser fine;
        EXPECT_TRUE(fine.Parse(c.fine)) << fine.JoinedMessages();
    }
}

// Lists are not nested: a call, a brace list or a comma list of many items parses whatever its length, while an item
// nested past the limit inside a long list is still refused.
TEST(ExpressionParser, LongFlatListsAreNotNesting)
{
    // Writes numbered items between the two brackets: "f(", 3 and ")" give "f(a0, a1, a2)". With a
    // count of zero only the brackets remain.
    const auto list = [](const std::string& open, size_t count, const std::string& close) {
        std::string text = open;
        for (size_t i = 0; i < count; ++i)
            text += (i ? ", a" : "a") + std::to_string(i);
        return text + close;
    };
    // The expected size is the number of arguments plus three for a call or brace list: callee,
    // sentinel and closing item. A bare comma list adds nothing. The nested calls come to 2 * 303
    // + 3 = 609. In the last row the 150 parentheses write no items, so the group counts as the
    // single item b.
    const struct {
        const char* name;
        std::string text;
        size_t items;
    } cases[] = {
        { "a call of 1000 arguments", list("f(", 1000, ")"), 1003 },
        { "a brace list of 5000 items", list("T{", 5000, "}"), 5003 },
        { "a comma list of 20000 items", list("", 20000, ""), 20000 },
        { "nested calls of 300 arguments each", "g(" + list("f(", 300, ")") + ", " + list("f(", 300, ")") + ")", 609 },
        { "a call holding a group of 150 parentheses",
            list("f(", 400, ", " + std::string(150, '(') + "b" + std::string(150, ')') + ")"), 1 + 1 + 400 + 1 + 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::ExpressionParser parser;
        EXPECT_TRUE(parser.Parse(c.text)) << parser.JoinedMessages();
        EXPECT_EQ(parser.Output().size(), c.items);
    }
    // The same shape as the last row with 250 parentheses instead of 150. The list is equally
    // long, so it is the depth of the group that gets it refused.
    QEN::ExpressionParser deep;
    EXPECT_FALSE(deep.Parse(list("f(", 400, ", " + std::string(250, '(') + "b" + std::string(250, ')') + ")")));
    EXPECT_EQ(deep.Messages(), QEN::MessageList { "Expression nested too deeply." });
}

// Walks the shared operator list instead of a copy, so an operator added there is covered here
// without a change.
TEST(ExpressionParser, AssignmentsOfTheVocabularyGetTheirElementTypes)
{
    for (const std::string& op : Root::gAssignmentOperators) {
        SCOPED_TRACE(op);
        QEN::ExpressionParser parser;
        ASSERT_TRUE(parser.Parse("a " + op + " b"));
        // Stops the test before back() is called on an output that might be empty. The three items
        // are a, b and the operator, which comes last in postfix order.
        ASSERT_EQ(parser.Output().size(), 3u);
        EXPECT_EQ(parser.Output().back().text, op);
        // Plain = has a type of its own; every other operator of the list, such as +=, gets the
        // extended one.
        EXPECT_EQ(parser.Output().back().type,
            op == "=" ? QEN::ExpressionItemType::OPERATOR_ASSIGNMENT : QEN::ExpressionItemType::OPERATOR_ASSIGNMENT_EX);
    }
}
