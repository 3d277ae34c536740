// Stylesheet rule records: equality, counted array comparison, element moves and their stored forms.
#include "API/Root/stylesheet/ResourceStylesheetRule.h"
#include "Base/LogCapture.h"
#include "StylesheetFixture.h"
#include "tests/API/Root/values/ValueTestSupport.h"

namespace {

using namespace QENTest;
using Root::ResourceStylesheetRule;
using Root::ResourceStylesheetRuleDeclaration;
using Root::ResourceStylesheetRuleSelector;
using Root::ResourceStylesheetRuleSelectorSet;
using SelectorMode = ResourceStylesheetRuleSelector::Enum_SelectorMode;

class StylesheetRules : public StylesheetFixture { };

ResourceStylesheetRuleSelector Selector(SelectorMode mode, const QEN::StrongPtr<Root::APINode>& type, String text)
{
    ResourceStylesheetRuleSelector selector;
    selector.Mode = enum_int(mode);
    selector.Type = type;
    selector.Text = std::move(text);
    return selector;
}

TEST_F(StylesheetRules, SelectorsCompareModeTypeAndText)
{
    const ResourceStylesheetRuleSelector plain;
    EXPECT_EQ(plain.Mode, enum_int(SelectorMode::E_Type));
    EXPECT_FALSE(plain.Type);
    EXPECT_TRUE(plain == ResourceStylesheetRuleSelector());
    EXPECT_NE(Selector(SelectorMode::E_Type, button, ""), plain);
    EXPECT_EQ(Selector(SelectorMode::E_Type, button, ""), Selector(SelectorMode::E_Type, button, ""));
    EXPECT_NE(Selector(SelectorMode::E_Type, button, ""), Selector(SelectorMode::E_Type, label, ""));
    EXPECT_NE(Selector(SelectorMode::E_Name, nullptr, "OK"), Selector(SelectorMode::E_Name, nullptr, "ok"));
    EXPECT_NE(Selector(SelectorMode::E_Name, nullptr, "OK"), Selector(SelectorMode::E_Tag, nullptr, "OK"));
}

TEST_F(StylesheetRules, DeclarationsCompareTheirPathAndValue)
{
    ResourceStylesheetRuleDeclaration a;
    ResourceStylesheetRuleDeclaration b;
    EXPECT_EQ(a, b);
    a.Property = { "Width" };
    b.Property = { "Width" };
    a.Value = Root::Variant(10.0);
    EXPECT_NE(a, b);
    b.Value = Root::Variant(10.0);
    EXPECT_EQ(a, b);
    b.Property = { "Width", "X" };
    EXPECT_NE(a, b);
}

TEST_F(StylesheetRules, SelectorArraysCompareByCount)
{
    const QEN::Array<ResourceStylesheetRuleSelector> one { Selector(SelectorMode::E_Name, nullptr, "A") };
    const QEN::Array<ResourceStylesheetRuleSelector> two { Selector(SelectorMode::E_Name, nullptr, "A"),
        Selector(SelectorMode::E_Name, nullptr, "B") };
    struct Case {
        const QEN::Array<ResourceStylesheetRuleSelector>* a;
        const QEN::Array<ResourceStylesheetRuleSelector>* b;
        int32_t count;
        bool equal;
    } cases[] = {
        { &one, &one, -1, true },
        { &one, &two, -1, false },
        { &one, &two, 1, true },
        { &one, &two, 2, false },
        { &two, &two, 2, true },
        { &two, &two, 3, false },
        { &one, &two, 0, true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.count);
        EXPECT_EQ(Root::ArrayEquals(*item.a, *item.b, item.count), item.equal);
    }
}

TEST_F(StylesheetRules, MovingASelectorKeepsTheOthersInOrder)
{
    auto names = [](const QEN::Array<ResourceStylesheetRuleSelector>& selectors) {
        String text;
        for (const auto& selector : selectors)
            text += selector.Text;
        return text;
    };
    auto abc = [] {
        return QEN::Array<ResourceStylesheetRuleSelector> { Selector(SelectorMode::E_Name, nullptr, "a"),
            Selector(SelectorMode::E_Name, nullptr, "b"), Selector(SelectorMode::E_Name, nullptr, "c") };
    };
    QEN::Array<ResourceStylesheetRuleSelector> forward = abc();
    QEN::Serial::MoveElement(forward, 0, 2);
    EXPECT_EQ(names(forward), "bca");
    QEN::Array<ResourceStylesheetRuleSelector> backward = abc();
    QEN::Serial::MoveElement(backward, 2, 0);
    EXPECT_EQ(names(backward), "cab");
}

TEST_F(StylesheetRules, AnEmptyRuleIsStoredAsNothing)
{
    const String xml = WrittenXML(ResourceStylesheetRule());
    EXPECT_EQ(xml.find("SelectorSets"), String::npos) << xml;
    EXPECT_EQ(xml.find("Declarations"), String::npos) << xml;
    ResourceStylesheetRule filled;
    filled.Declarations.emplace_back().Property = { "Width" };
    EXPECT_EQ(ReadXML(xml, filled), ResourceStylesheetRule());
}

TEST_F(StylesheetRules, RulesRoundTripWithModesByName)
{
    ResourceStylesheetRule rule;
    ResourceStylesheetRuleSelectorSet& set = rule.SelectorSets.emplace_back();
    set.Selectors.push_back(Selector(SelectorMode::E_Name, nullptr, "OK"));
    set.Selectors.push_back(Selector(SelectorMode::E_Tag, nullptr, "Primary"));
    rule.SelectorSets.emplace_back();
    ResourceStylesheetRuleDeclaration& declaration = rule.Declarations.emplace_back();
    declaration.Property = { "Color", "Red" };
    declaration.Value = Root::Variant(int32_t(200));
    const String xml = WrittenXML(rule);
    EXPECT_NE(xml.find("Mode=\"Tag\""), String::npos) << xml;
    EXPECT_NE(xml.find("Mode=\"Name\""), String::npos) << xml;
    EXPECT_EQ(ReadXML<ResourceStylesheetRule>(xml), rule) << xml;
    EXPECT_EQ(ReadBinary<ResourceStylesheetRule>(WrittenBinary(rule)), rule);
}

TEST_F(StylesheetRules, AStoredTagModeReadsBackAsTwo)
{
    ResourceStylesheetRuleSelectorSet set;
    set.Selectors.push_back(Selector(SelectorMode::E_Tag, nullptr, "x"));
    const ResourceStylesheetRuleSelectorSet read = ReadXML<ResourceStylesheetRuleSelectorSet>(WrittenXML(set));
    ASSERT_EQ(read.Selectors.size(), 1u);
    EXPECT_EQ(read.Selectors[0].Mode, 2);
}

} // namespace
