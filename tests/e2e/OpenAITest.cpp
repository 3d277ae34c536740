// The OpenAI module's records and results in a project of the real player: the script builds options, messages
// and moderation inputs, sets and reads the two module settings, fills a result by hand and logs what it reads back.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

QenResult RunOpenAIScript(const std::vector<std::string>& rows)
{
    std::string code;
    for (const std::string& row : rows)
        code += row + "\n";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenAI\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
    return RunQen(options);
}

std::string Say(const std::string& text)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, " + text + "))";
}

} // namespace

TEST(OpenAIProject, BuildsRecordsSetsTheSettingsAndReadsAResultFilledByHand)
{
    QenResult run = RunOpenAIScript({
        "local base = OpenAI.AIBaseOptions._New2(100, 0.5)",
        "local options = OpenAI.AICompletionOptions._New2(base, {'END'})",
        "options:_Add_LogitBias(OpenAI.AITokenBias._New2(12, -100))",
        "options.Base.ReasoningEffort = OpenAI.AIModelReasoningEffort.high",
        Say("'Options: ' .. options.Base.MaxTokens .. ' ' .. options.Base.Temperature .. ' ' .. "
            "options.Base.ReasoningEffort .. ' ' .. table.concat(options.Stop, ',') .. ' ' .. "
            "options:_GetAt_LogitBias(0).TokenID .. ' ' .. options.LogProbabilities"),
        "local message = OpenAI.AIChatMessage()",
        "message.Role = 'user' message.Content = 'Hello'",
        Say("'Message: ' .. message.Role .. ': ' .. message.Content"),
        "local input = OpenAI.AIModerationInput._New2('https://example.org/a.png', OpenAI.AIModerationType.image)",
        Say("'Input: ' .. input.Input .. ' ' .. input.Type"),
        Say("'Settings before: [' .. OpenAI.AIKeyOpenAI .. '] [' .. OpenAI.AIUser .. ']'"),
        "OpenAI.AIKeyOpenAI = 'sk-e2e-secret'",
        "OpenAI.AIUser = 'player-7'",
        Say("'Settings: ' .. #OpenAI.AIKeyOpenAI .. ' ' .. OpenAI.AIUser"),
        "local result = OpenAI.AIResult()",
        "local output = OpenAI.AIResultOutput()",
        "output.Role = 'assistant' output.Content = 'Hi there' output.FinishReason = 'stop'",
        "result:_Add_Outputs(output)",
        "result.ID = 'chatcmpl-1' result.PromptTokens = 3 result.CompletionTokens = 2 result.TotalTokens = 5",
        "result.Ready = 1",
        Say("'Result: ' .. result.Ready .. ' ' .. result.ID .. ' ' .. #result.Outputs .. ' ' .. "
            "result:_GetAt_Outputs(0).Role .. ': ' .. result:_GetAt_Outputs(0).Content .. ' ' .. "
            "result.Outputs[1].FinishReason .. ' ' .. result.TotalTokens .. ' [' .. result.Error .. ']'"),
        "local verdict = OpenAI.AIModerationResult()",
        "local object = OpenAI.AIModerationResultObject() object.Flagged = 1",
        "local category = OpenAI.AIModerationResultCategory() category.Name = 'violence' category.Score = 0.5",
        "object:_Add_Categories(category) verdict:_Add_Objects(object)",
        Say("'Verdict: ' .. verdict:_GetAt_Objects(0).Flagged .. ' ' .. "
            "verdict:_GetAt_Objects(0):_GetAt_Categories(0).Name .. ' ' .. verdict.Objects[1].Categories[1].Score"),
    });
    ASSERT_NE(run.exitCode, -1) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    for (const char* line : {
             "App [Info] Options: 100 0.5 2 END 12 5\n",
             "App [Info] Message: user: Hello\n",
             "App [Info] Input: https://example.org/a.png 1\n",
             "App [Info] Settings before: [] []\n",
             "App [Info] Settings: 13 player-7\n",
             "App [Info] Result: 1 chatcmpl-1 1 assistant: Hi there stop 5 []\n",
             "App [Info] Verdict: 1 violence 0.5\n",
         })
        EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
    EXPECT_EQ(run.log.find("[Error]"), std::string::npos) << run.log;
    // The key lives in memory only.
    EXPECT_EQ(run.log.find("sk-e2e-secret"), std::string::npos) << run.log;
}
