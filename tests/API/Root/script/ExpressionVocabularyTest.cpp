// The expression vocabulary: enum names, the token text form and the operator lists' invariants.
#include "API/Root/script/ExpressionVocabulary.h"

#include <gtest/gtest.h>

#include <set>

TEST(ExpressionVocabulary, NamesTheKindsInDeclarationOrder)
{
    // The declaration text keeps a comma after the last name too, and only the first name carries
    // its number.
    EXPECT_EQ(Root::ExpressionTokenTypeDeclarations(),
        "Nothing = 0,Error,End,Identifier,DoubleQuotedString,SingleQuotedString,Integer,Float,Boolean,Operator,"
        "Comment,");
    EXPECT_EQ(Root::ExpressionTokenTypeName(Root::ExpressionTokenType::Nothing), "Nothing");
    EXPECT_EQ(Root::ExpressionTokenTypeName(Root::ExpressionTokenType::Comment), "Comment");
    // Eleven names take the values 0 to 10, so 11 is the first value past the end and must give an
    // empty name.
    EXPECT_EQ(Root::ExpressionTokenTypeName(Root::ExpressionTokenType(11)), "");
    EXPECT_EQ(
        Root::ExpressionElementTypeName(Root::ExpressionElementType::OPERATOR_PREFIX_UNARY), "OPERATOR_PREFIX_UNARY");
    EXPECT_EQ(int(Root::ExpressionElementType::OPERATOR_TERNARY), 10);
    EXPECT_EQ(Root::ExpressionElementTypeName(Root::ExpressionElementType::NOTHING), "NOTHING");
    EXPECT_EQ(int(Root::ExpressionElementType::NOTHING), 22);
    EXPECT_EQ(Root::ExpressionLiteralTypeName(Root::ExpressionLiteralType::Boolean), "Boolean");
}

TEST(ExpressionVocabulary, TokenTextFormJoinsTypeAndLexeme)
{
    EXPECT_EQ(
        Root::ExpressionTokenText(Root::ExpressionTokenType::Operator, "+="), "Token type = Operator, lexeme = +=");
}

TEST(ExpressionVocabulary, OperatorsAreUniqueAndPrefixClosed)
{
    int32_t count = 0;
    const QEN::StringArray* const* lists = Root::ExpressionOperatorLists(count);
    // Asserted rather than expected, since lists[6] below is only in range with seven lists.
    ASSERT_EQ(count, 7);
    EXPECT_EQ(lists[0], &Root::gDivisionOperators);
    EXPECT_EQ(lists[6], &Root::gAccessOperators);
    std::set<std::string> all;
    size_t entries = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (const std::string& op : *lists[i]) {
            all.insert(op);
            ++entries;
        }
    }
    // The set drops duplicates, so the sizes agree only if no operator occurs twice, within one
    // list or across two.
    EXPECT_EQ(entries, all.size());
    EXPECT_EQ(all.size(), 47u);
    for (const std::string& op : all) {
        // An operator of n characters has its prefixes of 1 to n - 1 characters looked up: "##"
        // needs "#". This lets a match grow by one character at a time without passing through a
        // text that is no operator.
        for (size_t length = 1; length < op.size(); ++length)
            EXPECT_TRUE(all.count(op.substr(0, length))) << op;
    }
    EXPECT_EQ(Root::gPreprocessorOperators, (QEN::StringArray { "#", "##" }));
}
