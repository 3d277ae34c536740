#pragma once

#include <string>
#include <vector>

namespace Support::Css {

enum class ValueKind {
    Number,
    Percentage,
    // A number with a unit; the unit is in Value::unit.
    Dimension,
    String,
    Identifier,
    Uri,
    // A hash such as #ff8000; the text holds what follows '#'.
    Hash,
    Function,
    // A comma, slash or other delimiter between values or arguments.
    Operator,
    // A bracketed block or anything else with no value form of its own.
    Other,
};

struct Value {
    ValueKind kind = ValueKind::Other;
    double number = 0.0;
    // String contents, identifier, URL, hash digits, operator character, or the function name with its "(".
    std::string text;
    std::string unit;
    // The value as written, e.g. "12px".
    std::string raw;
    // Function arguments, with the separating commas as Operator entries; whitespace is dropped.
    std::vector<Value> arguments;
};

struct Declaration {
    std::string property;
    std::vector<Value> values;
    bool important = false;
    int line = 1;
};

// How a simple selector tests an element.
enum class SelectorMatch {
    Tag,
    Id,
    Class,
    PseudoClass,
    PseudoElement,
    Attribute,
    Universal,
};

// Relation of a simple selector to the one before it in the chain.
enum class Combinator {
    // Same compound (or the first of the chain).
    None,
    Descendant,
    Child,
    NextSibling,
    SubsequentSibling,
};

struct SimpleSelector {
    SelectorMatch match = SelectorMatch::Tag;
    // Tag name, id, class, pseudo name or attribute name.
    std::string value;
    Combinator combinator = Combinator::None;
};

// One comma-separated alternative: its simple selectors from left to right.
struct Selector {
    std::vector<SimpleSelector> chain;
};

enum class RuleKind {
    Style,
    Media,
    Import,
    FontFace,
    Keyframes,
    // Any other at-rule.
    OtherAtRule,
};

struct Rule {
    RuleKind kind = RuleKind::Style;
    // At-rules: the keyword without '@'.
    std::string name;
    std::vector<Selector> selectors;
    std::vector<Declaration> declarations;
    int line = 1;
};

struct ParseError {
    int line = 1;
    std::string message;
};

struct Stylesheet {
    std::vector<Rule> rules;
    std::vector<ParseError> errors;
};

} // namespace Support::Css
