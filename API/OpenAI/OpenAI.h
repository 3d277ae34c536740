// The OpenAI module's own members: the two module-wide settings and the five requests.
#pragma once

#include "API/OpenAI/AIBaseOptions.h"
#include "API/OpenAI/AIChatMessage.h"
#include "API/OpenAI/AICompletionOptions.h"
#include "API/OpenAI/AIModerationInput.h"
#include "API/OpenAI/AIModerationResult.h"
#include "API/OpenAI/AIResult.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class Image;
} // namespace Root

namespace OpenAI {

// The API key of every request. It lives only here: it is never stored, logged or put into an error text.
extern String AIKeyOpenAI;
// The end user's identifier, sent with every request while it is not empty.
extern String AIUser;

// Each request returns its result at once; Ready turns 1 on a later frame, with the reply or an Error read in.
// The integer of the two completion requests and the first text of the responses request are accepted and unused.
QEN::StrongPtr<AIResult> RequestChatCompletions(
    enum_int model, const AICompletionOptions& options, const QEN::Array<AIChatMessage>& messages, int32_t choices = 1);
QEN::StrongPtr<AIResult> RequestCompletions(enum_int model, const AICompletionOptions& options,
    const QEN::Array<String>& prompts, int32_t choices = 1, const String& suffix = {}, bool echo = false);
QEN::StrongPtr<AIResult> RequestResponses(enum_int model, const AIBaseOptions& options,
    const String& previousResponseID, const String& instructions, const QEN::Array<AIChatMessage>& input);
// An empty handle when the images or the prompt are refused; the reason is logged.
QEN::StrongPtr<AIResult> RequestImage(enum_int model, enum_int quality, enum_int style, const String& prompt,
    int32_t count = 1, int32_t width = 256, int32_t height = 256, QEN::StrongPtr<Root::Image> basis = nullptr,
    QEN::StrongPtr<Root::Image> mask = nullptr);
QEN::StrongPtr<AIModerationResult> RequestModeration(const QEN::Array<AIModerationInput>& inputs);

} // namespace OpenAI
