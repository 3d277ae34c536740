#pragma once

#include "Support/css/Stylesheet.h"
#include "Support/css/Token.h"

#include <string_view>
#include <vector>

namespace Support::Css {

// Builds the rule tree of a stylesheet. Faulty rules and declarations are dropped and listed as errors;
// everything else is kept.
class Parser {
public:
    static Stylesheet Parse(std::string_view text);

private:
    explicit Parser(std::vector<Token> tokens);

    const Token& Peek(size_t offset = 0) const;
    const Token& Consume();
    void SkipWhitespace();
    void Error(int line, std::string message);
    void ConsumeRules();
    void ConsumeAtRule();
    void ConsumeQualifiedRule();
    // Consumes one component value and appends its tokens to out. Blocks nested deeper than the limit are
    // skipped whole (without recursion) and mark the rule that holds them as faulty.
    void ConsumeComponent(std::vector<Token>& out, int depth = 0);
    void SkipNestedBlocks();
    void ParseDeclarations(const std::vector<Token>& block, Rule& rule);
    bool ParseDeclaration(const std::vector<Token>& tokens, Declaration& declaration);
    bool ParseSelectors(const std::vector<Token>& prelude, std::vector<Selector>& selectors);
    bool ParseSelector(const std::vector<Token>& tokens, size_t begin, size_t end, Selector& selector);

    std::vector<Token> m_tokens;
    size_t m_position = 0;
    // Set when a component went past the nesting limit; the rule being read is dropped.
    bool m_tooDeep = false;
    Stylesheet m_sheet;
};

} // namespace Support::Css
