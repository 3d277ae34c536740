// The expression vocabulary, built during static initialization.
#include "API/Root/script/ExpressionVocabulary.h"

#include "Base/EnumNames.h"

#include <iterator>

namespace Root {

namespace {

// Holds the names and operators of the expression language as constant tables. Each enum has a
// declaration array and a value array of equal length, from which a function-local table is built;
// the name functions look an enum value up there and turn a missing name into empty text. The
// operator lists are separate arrays, handed out together in a fixed order.
const char* const g_tokenTypeDeclarations[] = { "Nothing = 0", "Error", "End", "Identifier", "DoubleQuotedString",
    "SingleQuotedString", "Integer", "Float", "Boolean", "Operator", "Comment" };
// Paired with the declarations by position, and its length alone gives the entry count, so both
// arrays must grow together: 11 names, 11 values.
const int32_t g_tokenTypeValues[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

// The order must follow ExpressionElementType, since lookups pass the enum's number:
// OPERATOR_TERNARY is the eleventh entry and has value 10.
const char* const g_elementTypeDeclarations[] = { "IDENTIFIER", "LITERAL_CHARACTER", "LITERAL_STRING",
    "LITERAL_INTEGER", "LITERAL_FLOAT", "LITERAL_BOOL", "OPERATOR_PREFIX_UNARY", "OPERATOR_SUFFIX_UNARY",
    "OPERATOR_ASSIGNMENT", "OPERATOR_ASSIGNMENT_EX", "OPERATOR_TERNARY", "OPERATOR_LOGICAL", "OPERATOR_RELATIONAL",
    "OPERATOR_ARITHMETIC", "OPERATOR_MEMBER", "OPERATOR_SCOPE", "OPERATOR_TYPECAST", "OPERATOR_FUNCTION_CALL",
    "OPERATOR_INDEX", "META_EXPRESSION_SEPARATOR", "META_ARGUMENTS_SENTINEL", "META_TEMPORARY", "NOTHING" };
const int32_t g_elementTypeValues[]
    = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 };

const char* const g_literalTypeDeclarations[] = { "Character", "String", "Integer", "Float", "Boolean" };
const int32_t g_literalTypeValues[] = { 0, 1, 2, 3, 4 };

QEN::SelfDescribingEnum& TokenTypes()
{
    // Built on the first call, so a static initializer in another file can ask for a name before
    // this file's own initializers have run.
    static QEN::SelfDescribingEnum names(
        g_tokenTypeDeclarations, g_tokenTypeValues, int32_t(std::size(g_tokenTypeValues)));
    names.Initialize();
    return names;
}

QEN::SelfDescribingEnum& ElementTypes()
{
    static QEN::SelfDescribingEnum names(
        g_elementTypeDeclarations, g_elementTypeValues, int32_t(std::size(g_elementTypeValues)));
    names.Initialize();
    return names;
}

QEN::SelfDescribingEnum& LiteralTypes()
{
    static QEN::SelfDescribingEnum names(
        g_literalTypeDeclarations, g_literalTypeValues, int32_t(std::size(g_literalTypeValues)));
    names.Initialize();
    return names;
}

String NameOrEmpty(const char* name)
{
    return name ? String(name) : String();
}

// The names exist before main, as the other enum tables do.
[[maybe_unused]] const bool g_namesReady = (TokenTypes(), ElementTypes(), LiteralTypes(), true);

} // namespace

const QEN::StringArray gDivisionOperators { "/", "%" };
// Symbols that also serve as binary operators, such as "-", "*" and "&", stand only here, because
// no operator may be in two lists.
const QEN::StringArray gPrefixOperators { "++", "--", "+", "-", "*", "&", "!", "~" };
// The longer entries lean on other lists: "<<=" is reached through "<" among the comparisons and
// "<<" among the bitwise operators.
const QEN::StringArray gAssignmentOperators { "=", "+=", "-=", "%=", "*=", "/=", "|=", "&=", "^=", "<<=", ">>=" };
const QEN::StringArray gComparisonOperators { "<", ">", "!=", "<>", "==", "<=", ">=", "&&", "||" };
const QEN::StringArray gBitwiseOperators { "|", "<<", ">>", "^" };
const QEN::StringArray gBracketOperators { "(", ")", "{", "}", "[", "]", ";", "," };
const QEN::StringArray gAccessOperators { "?", ".", "->", ":", "::" };
const QEN::StringArray gPreprocessorOperators { "#", "##" };

String ExpressionTokenTypeName(ExpressionTokenType type)
{
    return NameOrEmpty(TokenTypes().NameOf(int32_t(type)));
}

String ExpressionElementTypeName(ExpressionElementType type)
{
    return NameOrEmpty(ElementTypes().NameOf(int32_t(type)));
}

String ExpressionLiteralTypeName(ExpressionLiteralType type)
{
    return NameOrEmpty(LiteralTypes().NameOf(int32_t(type)));
}

String ExpressionTokenTypeDeclarations()
{
    String text;
    // Joins the raw declarations, so the first keeps its "= 0" and a comma also follows the last.
    for (const char* declaration : g_tokenTypeDeclarations)
        text += String(declaration) + ",";
    return text;
}

String ExpressionTokenText(ExpressionTokenType type, const String& lexeme)
{
    return "Token type = " + ExpressionTokenTypeName(type) + ", lexeme = " + lexeme;
}

const QEN::StringArray* const* ExpressionOperatorLists(int32_t& count)
{
    // Static storage keeps the returned array valid for the whole run; the caller must not free
    // it.
    static const QEN::StringArray* const lists[] = { &gDivisionOperators, &gPrefixOperators, &gAssignmentOperators,
        &gComparisonOperators, &gBitwiseOperators, &gBracketOperators, &gAccessOperators };
    count = int32_t(std::size(lists));
    return lists;
}

} // namespace Root
