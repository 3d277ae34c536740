/*
 * Runs short stylesheet texts through Parser::Parse and compares the rules, declarations and
 * errors of the returned Stylesheet with written expectations. Selectors are first flattened by
 * Describe into one string, so a case table can state a whole selector list as text. Accepted
 * input has to leave the error list empty. Refused input has to give exactly one error, and the
 * tests also check that the parser recovers and still reads what stands around the bad part. Line
 * numbers count from 1, and several texts hold newlines just to tell one line from another.
 */
#include "Support/css/Parser.h"

#include <gtest/gtest.h>

namespace {

using namespace Support::Css;

// Walks each selector's chain in source order and writes every simple selector as its kind and
// value, with " , " between selectors. "Window > Button" becomes "tag:Window > tag:Button". The
// combinator stored on the first simple selector of a chain is not printed, so no case here can
// check it.
std::string Describe(const std::vector<Selector>& selectors)
{
    std::string out;
    for (const Selector& selector : selectors) {
        if (!out.empty())
            out += " , ";
        bool first = true;
        for (const SimpleSelector& simple : selector.chain) {
            // Both tables are indexed by the enumerators' numeric values, so their order has to
            // follow the enums. An enumerator inserted in the middle would print wrong names, and
            // one added past the end would read outside the array.
            static const char* const kCombinators[] = { "", " ", " > ", " + ", " ~ " };
            static const char* const kMatches[] = { "tag:", "id:", "class:", "pseudo:", "element:", "attr:", "any:" };
            out += first ? "" : (simple.combinator == Combinator::None ? "" : kCombinators[int(simple.combinator)]);
            // A later simple selector without a combinator belongs to the same compound as the one
            // before it: "GUI.Button" gives "tag:GUI/class:Button", while "GUI .Button" would have
            // a space in place of the slash.
            if (!first && simple.combinator == Combinator::None)
                out += '/';
            out += kMatches[int(simple.match)] + simple.value;
            first = false;
        }
    }
    return out;
}

struct SelectorCase {
    // The selector list alone; the test adds the empty block that makes it a complete rule.
    const char* text;
    // What Describe must return. Values come without their markers ("#OK" is "id:OK") and with
    // escapes resolved: in the last case hex 31 is the character 1, the space ends the escape, and
    // 23 follows, which gives the tag 123.
    const char* selectors;
};

// Simple selectors of one compound are joined by '/', combinators are written between compounds.
const SelectorCase kSelectorCases[] = {
    { "GUI.Button", "tag:GUI/class:Button" },
    { "#OK, Label", "id:OK , tag:Label" },
    { "GUI.Button#OK", "tag:GUI/class:Button/id:OK" },
    { "Window Button", "tag:Window tag:Button" },
    { "Window   >Button+ Label ~ Edit", "tag:Window > tag:Button + tag:Label ~ tag:Edit" },
    { "Editor.ScripterStyles", "tag:Editor/class:ScripterStyles" },
    { ".a.b", "class:a/class:b" },
    { ":variables", "pseudo:variables" },
    { "Label:hover::before", "tag:Label/pseudo:hover/element:before" },
    { "a:not(.b)", "tag:a/pseudo:not" },
    { "*.x, [data-v = \"1\"]", "any:*/class:x , attr:data-v" },
    { "\\31 23", "tag:123" },
};

TEST(Parser, SelectorsFollowSourceOrder)
{
    for (const SelectorCase& item : kSelectorCases) {
        SCOPED_TRACE(item.text);
        Stylesheet sheet = Parser::Parse(std::string(item.text) + " {}");
        EXPECT_TRUE(sheet.errors.empty());
        // Guards the reads of rules[0] below. A failed ASSERT leaves the whole test, so the
        // remaining cases are not run then.
        ASSERT_EQ(sheet.rules.size(), 1u);
        EXPECT_EQ(sheet.rules[0].kind, RuleKind::Style);
        EXPECT_EQ(Describe(sheet.rules[0].selectors), item.selectors);
    }
}

TEST(Parser, InvalidSelectorsDropTheRuleWithItsLine)
{
    // One bad selector refuses the whole list: "a," and ", a" both hold a valid a, yet no rule may
    // come of them.
    const char* const kInvalid[]
        = { "#1a", "a,", ", a", "a >", "> a", "a..b", "a > > b", ".", "a!", "a:", "[]", ".a b*c" };
    for (const char* selector : kInvalid) {
        SCOPED_TRACE(selector);
        Stylesheet sheet = Parser::Parse(std::string("\n") + selector + " { A: 1 }\nB { C: 2 }");
        ASSERT_EQ(sheet.rules.size(), 1u);
        EXPECT_EQ(Describe(sheet.rules[0].selectors), "tag:B");
        ASSERT_EQ(sheet.errors.size(), 1u);
        EXPECT_EQ(sheet.errors[0].line, 2);
        EXPECT_EQ(sheet.errors[0].message, "invalid selector");
    }
}

TEST(Parser, DeclarationsKeepFirstValueAndUnit)
{
    Stylesheet sheet = Parser::Parse("GUI.Button { Width: 10; Height: 12px; Scale: 50%; Odd: 3qq !important;\n"
                                     "Name: \"OK\"; Color: red; Back: #80ff8000; Picture: url(Res/logo.png);\n"
                                     "Quoted: url('a b.png') }");
    ASSERT_EQ(sheet.rules.size(), 1u);
    EXPECT_TRUE(sheet.errors.empty());
    const auto& declarations = sheet.rules[0].declarations;
    struct Expected {
        const char* property;
        ValueKind kind;
        // Stays 0 for the kinds that carry no number.
        double number;
        // The content without quotes, '#' or the url() wrapper; raw below keeps the spelling of
        // the source.
        const char* text;
        const char* unit;
        const char* raw;
    };
    const Expected expected[] = {
        { "Width", ValueKind::Number, 10, "", "", "10" },
        { "Height", ValueKind::Dimension, 12, "", "px", "12px" },
        { "Scale", ValueKind::Percentage, 50, "", "", "50%" },
        { "Odd", ValueKind::Dimension, 3, "", "qq", "3qq" },
        { "Name", ValueKind::String, 0, "OK", "", "\"OK\"" },
        { "Color", ValueKind::Identifier, 0, "red", "", "red" },
        { "Back", ValueKind::Hash, 0, "80ff8000", "", "#80ff8000" },
        { "Picture", ValueKind::Uri, 0, "Res/logo.png", "", "url(Res/logo.png)" },
        { "Quoted", ValueKind::Uri, 0, "a b.png", "", "url('a b.png')" },
    };
    // The loop indexes both lists together, so their lengths must agree first.
    ASSERT_EQ(declarations.size(), std::size(expected));
    for (size_t i = 0; i < declarations.size(); ++i) {
        SCOPED_TRACE(expected[i].property);
        EXPECT_EQ(declarations[i].property, expected[i].property);
        ASSERT_EQ(declarations[i].values.size(), 1u);
        const Value& value = declarations[i].values[0];
        EXPECT_EQ(value.kind, expected[i].kind);
        EXPECT_EQ(value.number, expected[i].number);
        EXPECT_EQ(value.text, expected[i].text);
        EXPECT_EQ(value.unit, expected[i].unit);
        EXPECT_EQ(value.raw, expected[i].raw);
    }
    // Entry 3 is Odd: its "!important" sets this flag and appears neither as a second value nor in
    // raw. Entry 2, the declaration before it, must stay unmarked.
    EXPECT_TRUE(declarations[3].important);
    EXPECT_FALSE(declarations[2].important);
    // Name is the first declaration after the first newline of the text.
    EXPECT_EQ(declarations[4].line, 2);
}

TEST(Parser, FunctionArgumentsKeepCommasAsEntries)
{
    Stylesheet sheet = Parser::Parse(":variables { Accent: rgb(255, 0, 0) }\n"
                                     "Label { Color: var(Accent); Font: font(Arial, 14, bold); Plain: rgb(255 0 0);"
                                     " Two: 1px solid }");
    ASSERT_EQ(sheet.rules.size(), 2u);
    EXPECT_TRUE(sheet.errors.empty());
    EXPECT_EQ(Describe(sheet.rules[0].selectors), "pseudo:variables");

    const Value& rgb = sheet.rules[0].declarations[0].values[0];
    EXPECT_EQ(rgb.kind, ValueKind::Function);
    // A function's text keeps its opening parenthesis, so code that looks for a function by name
    // has to compare with "rgb(", not "rgb".
    EXPECT_EQ(rgb.text, "rgb(");
    // Three numbers and two commas: argument n, counted from 0, sits at index 2n, so the last 0 is
    // arguments[4].
    ASSERT_EQ(rgb.arguments.size(), 5u);
    EXPECT_EQ(rgb.arguments[0].number, 255);
    EXPECT_EQ(rgb.arguments[1].kind, ValueKind::Operator);
    EXPECT_EQ(rgb.arguments[1].text, ",");
    EXPECT_EQ(rgb.arguments[4].kind, ValueKind::Number);

    const auto& label = sheet.rules[1].declarations;
    ASSERT_EQ(label.size(), 4u);
    EXPECT_EQ(label[0].values[0].text, "var(");
    ASSERT_EQ(label[0].values[0].arguments.size(), 1u);
    EXPECT_EQ(label[0].values[0].arguments[0].kind, ValueKind::Identifier);
    EXPECT_EQ(label[0].values[0].arguments[0].text, "Accent");
    const Value& font = label[1].values[0];
    ASSERT_EQ(font.arguments.size(), 5u);
    EXPECT_EQ(font.arguments[0].text, "Arial");
    EXPECT_EQ(font.arguments[2].number, 14);
    EXPECT_EQ(font.arguments[4].text, "bold");
    // Separated by spaces alone, the same three numbers give three entries, as white space leaves
    // none.
    EXPECT_EQ(label[2].values[0].arguments.size(), 3u);
    ASSERT_EQ(label[3].values.size(), 2u);
    EXPECT_EQ(label[3].values[1].text, "solid");
}

TEST(Parser, AtRulesAreKeptWithoutTheirContents)
{
    // Each top-level rule starts on a line of its own, so rule i must report line i + 1.
    Stylesheet sheet = Parser::Parse("@import \"a.css\";\n@media print { Label { Width: 1 } }\n"
                                     "@font-face { font-family: x }\n@keyframes k { from { A: 1 } }\n@page :first {}\n"
                                     "Label { Width: 2; @media x { B: 1 } Height: 3 }");
    EXPECT_TRUE(sheet.errors.empty());
    ASSERT_EQ(sheet.rules.size(), 6u);
    const RuleKind kinds[] = { RuleKind::Import, RuleKind::Media, RuleKind::FontFace, RuleKind::Keyframes,
        RuleKind::OtherAtRule, RuleKind::Style };
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.rules[i].kind, kinds[i]);
        EXPECT_EQ(sheet.rules[i].line, int(i) + 1);
    }
    EXPECT_EQ(sheet.rules[1].name, "media");
    // The Label rule inside @media print shows up neither here nor as a rule of the sheet, which
    // the count of six above confirms.
    EXPECT_TRUE(sheet.rules[1].declarations.empty());
    // The nested @media is skipped together with its block, and Height is read after it although
    // no semicolon stands between them.
    ASSERT_EQ(sheet.rules[5].declarations.size(), 2u);
    EXPECT_EQ(sheet.rules[5].declarations[1].property, "Height");
}

TEST(Parser, BadDeclarationsAreReportedAndSkipped)
{
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        { "A {\n  Width 10;\n  Height: 2 }", 2, "expected ':' after property Width" },
        { "A {\n\n  Width: ;\n  Height: 2 }", 3, "missing value for property Width" },
        { "A { 12: 1;\n Height: 2 }", 1, "expected a property name" },
        { "A { Name: 'x\n; Height: 2 }", 1, "unterminated string in property Name" },
        { "A { Pic: url(a b);\n Height: 2 }", 1, "malformed url() in property Pic" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        Stylesheet sheet = Parser::Parse(item.text);
        ASSERT_EQ(sheet.errors.size(), 1u);
        EXPECT_EQ(sheet.errors[0].line, item.line);
        EXPECT_EQ(sheet.errors[0].message, item.message);
        ASSERT_EQ(sheet.rules.size(), 1u);
        ASSERT_EQ(sheet.rules[0].declarations.size(), 1u);
        EXPECT_EQ(sheet.rules[0].declarations[0].property, "Height");
    }
}

TEST(Parser, UnclosedInputIsReportedAtTheEnd)
{
    Stylesheet open = Parser::Parse("A { Width: 1;\nHeight: 2");
    ASSERT_EQ(open.errors.size(), 1u);
    EXPECT_EQ(open.errors[0].line, 2);
    EXPECT_EQ(open.errors[0].message, "unexpected end of input inside a block");
    ASSERT_EQ(open.rules.size(), 1u);
    // Height counts although neither a semicolon nor a brace closes it.
    EXPECT_EQ(open.rules[0].declarations.size(), 2u);

    Stylesheet prelude = Parser::Parse("A { Width: 1 }\n\nB");
    ASSERT_EQ(prelude.errors.size(), 1u);
    EXPECT_EQ(prelude.errors[0].line, 3);
    EXPECT_EQ(prelude.errors[0].message, "unexpected end of input before '{'");
    EXPECT_EQ(prelude.rules.size(), 1u);
}

TEST(Parser, BlocksNestedTooDeeplyDropOnlyTheirRule)
{
    struct NestingCase {
        const char* name;
        std::string text;
        // How many rules must remain. The refused rule is missing from the count, but an at-rule
        // stays: "@media x" and C make 2. Unclosed brackets take the rest of the text with them,
        // so just A is left.
        size_t rules;
    };
    // Repeats open depth times and, if closed is set, close as often: "[", "]" and 3 give
    // "[[[]]]", or "[[[" when not closed.
    const auto nested = [](const char* open, const char* close, size_t depth, bool closed) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += open;
        if (closed) {
            for (size_t i = 0; i < depth; ++i)
                text += close;
        }
        return text;
    };
    const NestingCase cases[] = {
        { "brackets in a value", "A { Width: 1 }\nB { Width: " + nested("[", "]", 200000, true) + " }\nC { Width: 3 }",
            2 },
        { "unclosed brackets", "A { Width: 1 }\nB { Width: " + nested("[", "]", 200000, false), 1 },
        { "parentheses in a selector", "A { Width: 1 }\n" + nested("(", ")", 50000, true) + " { Width: 2 }\nC { }", 2 },
        { "functions", "A { Width: " + nested("f(", ")", 50000, true) + " }\nC { Width: 3 }", 1 },
        { "braces in an at-rule", "@media x " + nested("{", "}", 100000, true) + "\nC { Width: 3 }", 2 },
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stylesheet sheet = Parser::Parse(c.text);
        // One error for the whole nest, not one for each level, and for the unclosed brackets no
        // further error about the end of the input.
        ASSERT_EQ(sheet.errors.size(), 1u);
        EXPECT_EQ(sheet.errors[0].message, "blocks nested too deeply");
        EXPECT_EQ(sheet.rules.size(), c.rules);
    }
    // Nesting well inside the limit is read as before.
    Stylesheet fine = Parser::Parse("A { Width: " + nested("[", "]", 100, true) + " }");
    EXPECT_TRUE(fine.errors.empty());
    EXPECT_EQ(fine.rules.size(), 1u);
}

TEST(Parser, EmptyTextGivesNoRules)
{
    // The comment marks of HTML are passed over at the top level, as CSS syntax has it, so they
    // must not begin a selector.
    Stylesheet sheet = Parser::Parse("  <!-- /* only a comment */ -->  ");
    EXPECT_TRUE(sheet.rules.empty());
    EXPECT_TRUE(sheet.errors.empty());
}

} // namespace
