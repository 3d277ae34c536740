// A stylesheet's source is its script, transcribed into CSS before the import: CSS text is imported as written, and a
// script in another language is imported as its transcription, never as its code.
#include "API/Root/resources/RFInternal.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptNode.h"
#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "Engine/Engine.h"
#include "tests/API/Root/project/ProjectFixture.h"

using namespace QENTest;

namespace {

class StylesheetSource : public ProjectFixture {
protected:
    void SetUp() override
    {
        SetUpWith("; Root members", &Root::RegisterMembers);
        Root::MakeFormatPrototypes();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        stylesheet = Root::Stylesheet::Func__New();
        format = Root::RFStylesheet::Func__New();
        stylesheet->AddFormat(format);
        internal = Root::RFInternal::Func__New();
    }

    void TearDown() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        ProjectFixture::TearDown();
    }

    // The names of the rules' name selectors, in order.
    String Names() const
    {
        String names;
        for (const auto& rule : format->Rules) {
            for (const auto& set : rule.SelectorSets) {
                for (const auto& selector : set.Selectors)
                    names += (names.empty() ? "" : " ") + selector.Text;
            }
        }
        return names;
    }

    StrongPtr<Root::Script> Source(Root::Enum_ScriptLanguage language, const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Language = int32_t(language);
        script->Code = code;
        stylesheet->Event_Stylesheet = script;
        return script;
    }

    StrongPtr<Root::Stylesheet> stylesheet;
    StrongPtr<Root::RFStylesheet> format;
    StrongPtr<Root::RFInternal> internal;
};

} // namespace

TEST_F(StylesheetSource, CSSTextIsImportedAsWritten)
{
    Source(Root::Enum_ScriptLanguage::E_CSS, "#Title { Width: 1 } #Body { Width: 2 }");
    EXPECT_EQ(format->Func_Import(internal), Root::FormatSuccess);
    EXPECT_EQ(Names(), "Title Body") << m_log.Text();
}

TEST_F(StylesheetSource, AFlowSourceIsImportedAsItsTranscriptionNotItsCode)
{
    // A graph with only its start node transcribes to no text; the code left in the script is not the source.
    StrongPtr<Root::Script> script = Source(Root::Enum_ScriptLanguage::E_Flow, "#Stale { Width: 1 }");
    script->Func_Clear();
    ASSERT_TRUE(script->RootNode);
    EXPECT_EQ(format->Func_Import(internal), Root::FormatSuccess);
    EXPECT_EQ(Names(), "") << m_log.Text();
    // Transcribing needed an engine; the one made for it is gone again.
    EXPECT_EQ(QEN::gEngine, nullptr);
}
