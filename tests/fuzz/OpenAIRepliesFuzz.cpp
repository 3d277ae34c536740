// The OpenAI module's walk of a reply body after its JSON parse: the first byte chooses the request the reply
// answers (text or chat result, images, moderation); the rest is the body as the HTTP client received it.
#include "ModuleFuzzTree.h"

#include "API/Networking/RequestResult.h"
#include "API/OpenAI/AIModerationResult.h"
#include "API/OpenAI/AIResult.h"
#include "API/OpenAI/OpenAIInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseAllModulesTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    QEN::StrongPtr<Networking::RequestResult> request = Networking::RequestResult::Func__New();
    request->ResponseText = QENFuzz::Text(data + 1, size - 1);
    request->Sent = true;
    request->Received = true;
    switch (data[0] % 3) {
    case 0: {
        QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::AIResult::Func__New();
        Root::MapStringVariant reply;
        if (OpenAI::ParseError(result->Error, reply, request))
            OpenAI::ParseResult(result, request, reply);
        QENFuzz::Store(*result, QENFuzz::StoreAgain::XmlAndBinary);
        break;
    }
    case 1: {
        QEN::StrongPtr<OpenAI::AIResult> result = OpenAI::AIResult::Func__New();
        OpenAI::ParseImages(result, request);
        QENFuzz::Store(*result, QENFuzz::StoreAgain::Binary);
        break;
    }
    default: {
        QEN::StrongPtr<OpenAI::AIModerationResult> result = OpenAI::AIModerationResult::Func__New();
        OpenAI::ParseModeration(result, request);
        QENFuzz::Store(*result, QENFuzz::StoreAgain::XmlAndBinary);
        break;
    }
    }
    Root::SystemInfo::UnresolvedResources.Clear();
    return 0;
}
