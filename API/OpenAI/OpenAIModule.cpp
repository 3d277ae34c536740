// The OpenAI module's single registration table: its records and result classes, each before the types that hold
// it. The member registration is generated from the description.
#include "API/OpenAI/OpenAIModule.h"

#include "API/OpenAI/AIBaseOptions.h"
#include "API/OpenAI/AIChatMessage.h"
#include "API/OpenAI/AICompletionOptions.h"
#include "API/OpenAI/AIModerationInput.h"
#include "API/OpenAI/AIModerationResult.h"
#include "API/OpenAI/AIResult.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

namespace OpenAI {

namespace {

template <class T> void RegisterClass(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
    if (QEN::StrongPtr<Root::APINode> node = T::sType.lock())
        node->Set_NewFunction(&T::NewAbstract);
}

} // namespace

void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    QEN::gAPI->RegisterType<AIBaseOptions>("OpenAI.AIBaseOptions");
    QEN::gAPI->RegisterType<AITokenBias>("OpenAI.AITokenBias");
    QEN::gAPI->RegisterType<AICompletionOptions>("OpenAI.AICompletionOptions");
    QEN::gAPI->RegisterType<AIChatMessage>("OpenAI.AIChatMessage");
    QEN::gAPI->RegisterType<AIResultTokenProbability>("OpenAI.AIResultTokenProbability");
    QEN::gAPI->RegisterType<AIResultOutputLogProbability>("OpenAI.AIResultOutputLogProbability");
    QEN::gAPI->RegisterType<AIResultOutput>("OpenAI.AIResultOutput");
    RegisterClass<AIResult>("OpenAI.AIResult");
    QEN::gAPI->RegisterType<AIModerationInput>("OpenAI.AIModerationInput");
    QEN::gAPI->RegisterType<AIModerationResultCategory>("OpenAI.AIModerationResultCategory");
    QEN::gAPI->RegisterType<AIModerationResultObject>("OpenAI.AIModerationResultObject");
    RegisterClass<AIModerationResult>("OpenAI.AIModerationResult");
}

// RegisterMembers is generated from the description (the OpenAIGlue library).

} // namespace OpenAI
