// The fixed vocabulary of the C-like expression language: token, element and literal kinds and the operator lists.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>

namespace Root {

enum class ExpressionTokenType : int32_t {
    Nothing = 0,
    Error,
    End,
    Identifier,
    DoubleQuotedString,
    SingleQuotedString,
    Integer,
    Float,
    Boolean,
    Operator,
    Comment,
};

enum class ExpressionElementType : int32_t {
    IDENTIFIER = 0,
    LITERAL_CHARACTER,
    LITERAL_STRING,
    LITERAL_INTEGER,
    LITERAL_FLOAT,
    LITERAL_BOOL,
    OPERATOR_PREFIX_UNARY,
    OPERATOR_SUFFIX_UNARY,
    OPERATOR_ASSIGNMENT,
    OPERATOR_ASSIGNMENT_EX,
    OPERATOR_TERNARY,
    OPERATOR_LOGICAL,
    OPERATOR_RELATIONAL,
    OPERATOR_ARITHMETIC,
    OPERATOR_MEMBER,
    OPERATOR_SCOPE,
    OPERATOR_TYPECAST,
    OPERATOR_FUNCTION_CALL,
    OPERATOR_INDEX,
    META_EXPRESSION_SEPARATOR,
    META_ARGUMENTS_SENTINEL,
    META_TEMPORARY,
    NOTHING,
};

enum class ExpressionLiteralType : int32_t {
    Character = 0,
    String,
    Integer,
    Float,
    Boolean,
};

// Names as the self-describing enums cut them out of their declarations; "" outside the enum.
String ExpressionTokenTypeName(ExpressionTokenType type);
String ExpressionElementTypeName(ExpressionElementType type);
String ExpressionLiteralTypeName(ExpressionLiteralType type);
// The joined writable text of the token types: "Nothing = 0,Error,...,Comment,".
String ExpressionTokenTypeDeclarations();

// A token's text form: "Token type = " + type name + ", lexeme = " + lexeme.
String ExpressionTokenText(ExpressionTokenType type, const String& lexeme);

// The operator lists, in the order the lexer inserts them into its operator tree. No operator is in two
// lists, and every proper prefix of an operator is itself an operator: the greedy walk relies on it.
extern const QEN::StringArray gDivisionOperators;
extern const QEN::StringArray gPrefixOperators;
extern const QEN::StringArray gAssignmentOperators;
extern const QEN::StringArray gComparisonOperators;
extern const QEN::StringArray gBitwiseOperators;
extern const QEN::StringArray gBracketOperators;
extern const QEN::StringArray gAccessOperators;
// Built with the others; neither the lexer nor the parser reads it.
extern const QEN::StringArray gPreprocessorOperators;

// The seven lexer lists above, in insertion order.
const QEN::StringArray* const* ExpressionOperatorLists(int32_t& count);

} // namespace Root
