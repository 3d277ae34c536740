// The CSS import: selectors to selector sets, declarations, variable sections with their property nodes, skipped
// at-rules, parse errors with their lines, and the sources the format reads its text from.
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/script/Script.h"
#include "Base/LogCapture.h"
#include "StylesheetFixture.h"

namespace {

using namespace QENTest;
using Root::ResourceStylesheetRuleSelector;
using Root::Variant;
using SelectorMode = ResourceStylesheetRuleSelector::Enum_SelectorMode;

class StylesheetImport : public StylesheetFixture {
protected:
    // Selector sets of every rule as text: "T:<type uri>", "N:<name>"; sets joined by " | ", rules by " ; ".
    static String Describe(const Root::RFStylesheet& format)
    {
        String text;
        for (const auto& rule : format.Rules) {
            if (!text.empty())
                text += " ; ";
            String sets;
            for (const auto& set : rule.SelectorSets) {
                if (!sets.empty())
                    sets += " | ";
                String selectors;
                for (const auto& selector : set.Selectors) {
                    if (!selectors.empty())
                        selectors += " ";
                    if (selector.Mode == enum_int(SelectorMode::E_Type))
                        selectors += "T:" + (selector.Type ? selector.Type->GetURI() : String("null"));
                    else
                        selectors += "N:" + selector.Text;
                }
                sets += "[" + selectors + "]";
            }
            text += sets;
        }
        return text;
    }
};

TEST_F(StylesheetImport, SelectorsBecomeSetsOfTypeAndNameSelectors)
{
    struct Case {
        const char* css;
        const char* sets;
    } cases[] = {
        { "GUI.Button { }", "[T:GUI.Button]" },
        { "#OK, GUI.Label { }", "[N:OK] | [T:GUI.Label]" },
        { "GUI.Button#OK { }", "[T:GUI.Button N:OK]" },
        { "GUI.Window GUI.Button { }", "[T:GUI.Window T:GUI.Button]" },
        { "GUI.Window > .Button { }", "[T:GUI.Window.Button]" },
        { "GUI.Button:hover { }", "[T:GUI.Button]" },
        { "GUI.Button::before, [x] { }", "[T:GUI.Button] | []" },
        { ":variables { }", "[]" },
        { "GUI.Button { } #A { }", "[T:GUI.Button] ; [N:A]" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.css);
        EXPECT_EQ(Describe(*Parsed(item.css)), item.sets);
    }
}

TEST_F(StylesheetImport, TypePathsResolveThroughTheTree)
{
    StrongPtr<Root::RFStylesheet> format = Parsed("GUI.Button { Width: 10 } Missing.Kind { }");
    ASSERT_EQ(format->Rules.size(), 2u);
    EXPECT_EQ(format->Rules[0].SelectorSets[0].Selectors[0].Type, button);
    ASSERT_EQ(format->Rules[0].Declarations.size(), 1u);
    EXPECT_EQ(format->Rules[0].Declarations[0].Property, QEN::StringArray { "Width" });
    EXPECT_EQ(format->Rules[0].Declarations[0].Value, Variant(10.0));
    // A path that names nothing still gives a node, which resolves once one of that name exists.
    StrongPtr<APINode> missing = format->Rules[1].SelectorSets[0].Selectors[0].Type;
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetURI(), "Missing.Kind");
}

TEST_F(StylesheetImport, VariablesFeedLaterDeclarationsAndMakePropertyNodes)
{
    StrongPtr<Root::RFStylesheet> format
        = Parsed(":variables { Accent: rgb(255, 0, 0); Note: \"hi\"; Mode: wide } GUI.Label { Color: var(Accent) }");
    ASSERT_EQ(format->Rules.size(), 2u);
    EXPECT_EQ(format->Rules[1].Declarations[0].Value, Variant(int32_t(0xFFFF0000)));
    ASSERT_TRUE(format->API);
    // An identifier has no type, so it makes no node.
    ASSERT_EQ(format->API->Children.size(), 2u);
    StrongPtr<APINode> accent = format->API->Children[0];
    EXPECT_EQ(accent->Name, "Accent");
    EXPECT_EQ(accent->NodeType, int32_t(Enum_APINodeType::E_property));
    EXPECT_EQ(accent->Get_Type().lock(), Node("Root.Color"));
    EXPECT_EQ(accent->Default, "{255,0,0}");
    EXPECT_EQ(accent->Flags, 0);
    EXPECT_EQ(accent->GeneratedFlags, int32_t(Root::Enum_APINodeGeneratedFlags::E_user));
    EXPECT_EQ(format->API->Children[1]->Name, "Note");
    EXPECT_EQ(format->API->Children[1]->Default, "\"hi\"");
    EXPECT_EQ(format->API->Children[1]->Get_Type().lock(), stringType);
}

TEST_F(StylesheetImport, SectionsNameTheirVariablesAndNodes)
{
    StrongPtr<Root::RFStylesheet> constants
        = Parsed(":constants { Size: 12 } GUI.Label { Width: var(\"constants.Size\") }");
    EXPECT_TRUE(constants->API->Children.empty());
    EXPECT_EQ(constants->Rules[1].Declarations[0].Value, Variant(12.0));

    StrongPtr<Root::RFStylesheet> editor = Parsed(
        "Editor.ScripterStyles { Background: #202020 } GUI.Label { Color: var(\"Editor.ScripterStyles.Background\") }");
    ASSERT_EQ(editor->API->Children.size(), 1u);
    EXPECT_EQ(editor->API->Children[0]->Name, "ScripterBackground");
    EXPECT_EQ(editor->API->Children[0]->Default, "{32,32,32,255}");
    EXPECT_EQ(editor->Rules[1].Declarations[0].Value, Variant(int32_t(0xFF202020)));
    ASSERT_EQ(editor->Rules[0].SelectorSets[0].Selectors.size(), 1u);
    EXPECT_EQ(editor->Rules[0].SelectorSets[0].Selectors[0].Type->GetURI(), "Editor.ScripterStyles");
}

TEST_F(StylesheetImport, AVariableDefinedLaterIsEmptyWhereItIsRead)
{
    StrongPtr<Root::RFStylesheet> format
        = Parsed("GUI.Label { Width: var(Size) } :variables { Size: 3; Twice: var(Size) }");
    EXPECT_TRUE(format->Rules[0].Declarations[0].Value.IsEmpty());
    EXPECT_EQ(format->Rules[1].Declarations[1].Value, Variant(3.0));
}

TEST_F(StylesheetImport, AtRulesAreSkippedWhole)
{
    StrongPtr<Root::RFStylesheet> format = Parsed(
        "@media print { GUI.Label { Width: 1 } } @import url(x.css); @font-face { src: url(a.ttf) } GUI.Button { }");
    EXPECT_EQ(Describe(*format), "[T:GUI.Button]");
}

TEST_F(StylesheetImport, ParseErrorsAreLoggedWithTheirLinesAndLaterRulesKept)
{
    QEN::LogCapture log;
    StrongPtr<Root::RFStylesheet> format = Parsed("GUI.Button { Width 10 }\n\n#OK { Height: 2 }");
    EXPECT_EQ(Describe(*format), "[T:GUI.Button] ; [N:OK]");
    ASSERT_EQ(log.Count(), 1u) << log.Text();
    const QEN::LogRecord entry = log.Entries()[0];
    EXPECT_EQ(entry.level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(entry.message, "CSS error: expected ':' after property Width\nLine: 1");
}

TEST_F(StylesheetImport, ASecondImportReplacesRulesAndNodes)
{
    StrongPtr<Root::RFStylesheet> format = Parsed(":variables { A: 1 } GUI.Button { }");
    StrongPtr<APINode> first = format->API;
    ASSERT_TRUE(format->ImportText("#B { }"));
    EXPECT_NE(format->API, first);
    EXPECT_TRUE(format->API->Children.empty());
    EXPECT_EQ(Describe(*format), "[N:B]");
}

TEST_F(StylesheetImport, ReadsTheSingleMemoryFileOrTheSourceScript)
{
    StrongPtr<Root::Stylesheet> stylesheet = Root::Stylesheet::Func__New();
    StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
    stylesheet->AddFormat(format);
    StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    EXPECT_TRUE(format->Func_CanImport(Node("Root.RFMemoryFiles")));
    EXPECT_TRUE(format->Func_CanImport(Node("Root.RFInternal")));
    EXPECT_FALSE(format->Func_CanImport(Node("Root.RFFilenames")));
    EXPECT_FALSE(format->Func_CanExport(Node("Root.RFMemoryFiles")));
    EXPECT_EQ(format->Get_FileFilters(), "Cascading Stylesheet Files (*.css)|*.css|");

    // No file, or two files, is no text.
    EXPECT_EQ(format->Func_Import(memory), Root::FormatFailed);
    memory->Files.emplace_back().Stream.Set_Data("#A { }");
    EXPECT_EQ(format->Func_Import(memory), Root::FormatSuccess);
    EXPECT_EQ(Describe(*format), "[N:A]");
    memory->Files.emplace_back().Stream.Set_Data("#B { }");
    EXPECT_EQ(format->Func_Import(memory), Root::FormatFailed);
    EXPECT_EQ(Describe(*format), "[N:A]");
}

TEST_F(StylesheetImport, OnlyStylesheetResourcesImport)
{
    StrongPtr<Root::Resource> plain = Root::Resource::Func__New();
    StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
    plain->AddFormat(format);
    EXPECT_FALSE(format->Func_CanImport(Node("Root.RFMemoryFiles")));
}

TEST_F(StylesheetImport, ConvertsFromMemoryFilesThroughTheResource)
{
    Root::ResourceFormat::ResourceFormats.push_back(Root::RFStylesheet::Func__New());
    Root::ResourceFormat::ResourceFormats.push_back(Root::RFMemoryFiles::Func__New());
    StrongPtr<Root::Stylesheet> stylesheet = Root::Stylesheet::Func__New();
    StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    memory->Files.emplace_back().Stream.Set_Data("GUI.Label { Width: 2 }");
    stylesheet->AddFormat(memory);
    StrongPtr<Root::RFStylesheet> format = stylesheet->ConvertFormatAs<Root::RFStylesheet>();
    ASSERT_TRUE(format);
    EXPECT_EQ(Describe(*format), "[T:GUI.Label]");
}

TEST_F(StylesheetImport, StoredFormRoundTrips)
{
    StrongPtr<Root::RFStylesheet> format = Parsed("GUI.Button#OK { Width: 10; Name: \"x\" }");
    StrongPtr<Root::RFStylesheet> copy = QEN::StaticCast<Root::RFStylesheet>(format->AbstractClone());
    EXPECT_TRUE(*copy == *format);
    EXPECT_EQ(copy->API, format->API);
    StrongPtr<Root::RFStylesheet> other = Parsed("GUI.Button#OK { Width: 11; Name: \"x\" }");
    other->API = format->API;
    EXPECT_FALSE(*other == *format);
    other->Overwrite(format);
    EXPECT_TRUE(*other == *format);
}

TEST_F(StylesheetImport, ReadsTheTextOfTheStylesheetsSourceScript)
{
    Fake<3>::sType = Node("Root.RFInternal");
    StrongPtr<Root::Stylesheet> stylesheet = Root::Stylesheet::Func__New();
    StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
    stylesheet->AddFormat(format);
    StrongPtr<Root::ResourceFormat> internal = QEN::StaticCast<Root::ResourceFormat>(Fake<3>::NewAbstract());
    // Without a script there is no text: an empty stylesheet.
    EXPECT_EQ(format->Func_Import(internal), Root::FormatSuccess);
    EXPECT_TRUE(format->Rules.empty());
    stylesheet->Event_Stylesheet = Root::Script::Func__New();
    stylesheet->Event_Stylesheet->Language = int32_t(Root::Enum_ScriptLanguage::E_CSS);
    stylesheet->Event_Stylesheet->Code = "#Script { Width: 1 }";
    EXPECT_EQ(format->Func_Import(internal), Root::FormatSuccess);
    EXPECT_EQ(Describe(*format), "[N:Script]");
    Fake<3>::sType.reset();
}

TEST_F(StylesheetImport, ACopiedStylesheetOwnsItsOwnScript)
{
    StrongPtr<Root::Stylesheet> stylesheet = Root::Stylesheet::Func__New();
    stylesheet->Name = "Theme";
    stylesheet->Event_Stylesheet = Root::Script::Func__New();
    stylesheet->Event_Stylesheet->Code = "#A { }";
    StrongPtr<Root::Stylesheet> copy = QEN::StaticCast<Root::Stylesheet>(stylesheet->AbstractClone());
    EXPECT_TRUE(*copy == *stylesheet);
    // The clone's deep step copies the events.
    ASSERT_TRUE(copy->Event_Stylesheet);
    EXPECT_NE(copy->Event_Stylesheet, stylesheet->Event_Stylesheet);
    EXPECT_EQ(copy->Event_Stylesheet->Code, "#A { }");
    // The script takes no part in equality.
    copy->Event_Stylesheet->Code = "#B { }";
    EXPECT_TRUE(*copy == *stylesheet);
    // Overwriting shares the source's script.
    copy->Overwrite(stylesheet);
    EXPECT_EQ(copy->Event_Stylesheet, stylesheet->Event_Stylesheet);
}

} // namespace
