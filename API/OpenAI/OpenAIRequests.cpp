// The text and moderation requests: their bodies, the reading of their replies and their completion.
#include "API/OpenAI/OpenAIInternal.h"

#include "API/Networking/RequestResult.h"
#include "API/OpenAI/OpenAIWireName.h"
#include "API/Root/variant/Variant.h"
#include "Base/EnumNames.h"
#include "OpenAI/OpenAIEnums.gen.h"

namespace OpenAI {

namespace {

// Values 9 and up of the chat models (compared unsigned, so a negative value counts too) are reasoning models.
bool IsReasoningModel(enum_int model)
{
    // A model appended after o4_mini is therefore treated as a reasoning model, which changes the
    // members its request carries.
    return uint32_t(model) >= uint32_t(Enum_AIModelChat::E_o1);
}

Root::Variant Text(const String& text)
{
    return Root::Variant(text);
}

// Turns messages into body objects in their given order. The chat request asks for names, the
// responses request does not. An empty name or role is left out, but the content is written even
// when empty.
QEN::Array<Root::MapStringVariant> MessageObjects(const QEN::Array<AIChatMessage>& messages, bool withName)
{
    QEN::Array<Root::MapStringVariant> objects;
    for (const AIChatMessage& message : messages) {
        Root::MapStringVariant object;
        if (withName && !message.Name.empty())
            object.Set("name", Text(message.Name));
        if (!message.Role.empty())
            object.Set("role", Text(message.Role));
        object.Set("content", Text(message.Content));
        objects.push_back(std::move(object));
    }
    return objects;
}

const Root::Variant& VariantAtOrEmpty(const QEN::Array<Root::Variant>& values, int32_t index)
{
    // The empty value is static because the function returns a reference, which must outlive the
    // call. The sign is tested before the cast, as a negative index would otherwise turn into a
    // huge one.
    static const Root::Variant empty;
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : empty;
}

// Text requests share one completion: the error check, the reply read into the result, then Ready.
QEN::StrongPtr<AIResult> SendText(Root::MapStringVariant& body, const String& path, const char* origin, int32_t line)
{
    QEN::StrongPtr<Networking::RequestResult> request = SendRequest(body, path);
    QEN::StrongPtr<AIResult> result = AIResult::Func__New();
    // AwaitReply writes failures through a pointer to this result's error text. The result is held
    // by the callbacks and passed as the object to keep, so the pointer stays valid during the
    // wait.
    AIResult* target = result.Ptr();
    AwaitReply(
        request, origin, line, &target->Error,
        [result, request] {
            Root::MapStringVariant reply;
            // ParseResult runs only on a usable reply. Otherwise the error text is set, the
            // outputs stay empty, and the finish step still sets Ready.
            if (ParseError(result->Error, reply, request))
                ParseResult(result, request, reply);
        },
        [result] { QEN::CheckPointer(result)->Ready = true; }, result);
    return result;
}

} // namespace

// Writes the limit as max_tokens, the name that the completions request keeps; other callers
// rename it afterwards, so this must run before their renaming. The reasoning effort and the
// response schema are left to the callers, because their place in the body differs by endpoint.
void WriteBaseOptions(Root::MapStringVariant& body, const AIBaseOptions& options)
{
    body.Set("temperature", Root::Variant(options.Temperature));
    body.Set("top_p", Root::Variant(options.TopProbability));
    body.Set("max_tokens", Root::Variant(options.MaxTokens));
}

void WriteCompletionOptions(Root::MapStringVariant& body, const AICompletionOptions& options)
{
    WriteBaseOptions(body, options.Base);
    if (!options.Stop.empty())
        body.Set("stop", Root::Variant(options.Stop));
    body.Set("presence_penalty", Root::Variant(options.PresencePenalty));
    body.Set("frequency_penalty", Root::Variant(options.FrequencyPenalty));
    // Values below 1 mean that the option is not sent at all.
    if (options.BestOf >= 1)
        body.Set("best_of", Root::Variant(options.BestOf));
    // The keys are token ids written as text, so id 42 becomes the key "42". With no entries an
    // empty dictionary is still sent.
    Root::MapStringVariant bias;
    for (const AITokenBias& entry : options.LogitBias)
        bias.Set(std::to_string(entry.TokenID), Root::Variant(entry.Probability));
    body.Set("logit_bias", Root::Variant(bias));
}

// The unnamed last parameter is accepted but has no effect on the request.
QEN::StrongPtr<AIResult> RequestChatCompletions(
    enum_int model, const AICompletionOptions& options, const QEN::Array<AIChatMessage>& messages, int32_t)
{
    Root::MapStringVariant body;
    body.Set("model", Text(WireName(EnumNames_AIModelChat, model)));
    // The chat endpoint takes a switch and a separate count: 3 sends logprobs true with
    // top_logprobs 3, while 0 sends logprobs false and no count.
    body.Set("logprobs", Root::Variant(options.LogProbabilities > 0));
    if (options.LogProbabilities > 0)
        body.Set("top_logprobs", Root::Variant(options.LogProbabilities));
    body.Set("messages", Root::Variant(MessageObjects(messages, true)));
    WriteCompletionOptions(body, options);
    if (IsReasoningModel(model)) {
        // Reasoning models take the limit under another name. The value is copied before the old
        // member is erased, and both steps need WriteCompletionOptions to have run first.
        body.Set("max_completion_tokens", body.Get("max_tokens"));
        body.mMap.erase("max_tokens");
        body.Set(
            "reasoning_effort", Text(QEN::EnumNameOf(EnumNames_AIModelReasoningEffort, options.Base.ReasoningEffort)));
    }
    if (options.Base.ResponseSchema.Get_Size() > 0) {
        Root::MapStringVariant format;
        format.Set("type", Text("json_schema"));
        format.Set("schema", Root::Variant(options.Base.ResponseSchema));
        body.Set("response_format", Root::Variant(format));
    }
    return SendText(body, "/v1/chat/completions", "api/openai/openai/method_requestchatcompletions", 44);
}

QEN::StrongPtr<AIResult> RequestCompletions(enum_int model, const AICompletionOptions& options,
    const QEN::Array<String>& prompts, int32_t, const String& suffix, bool echo)
{
    Root::MapStringVariant body;
    body.Set("model", Text(WireName(EnumNames_AIModelCompletions, model)));
    body.Set("prompt", Root::Variant(prompts));
    if (!suffix.empty())
        body.Set("suffix", Text(suffix));
    body.Set("echo", Root::Variant(echo));
    // Here the number itself is sent, zero included, unlike the switch and count of the chat
    // request.
    body.Set("logprobs", Root::Variant(options.LogProbabilities));
    WriteCompletionOptions(body, options);
    return SendText(body, "/v1/completions", "api/openai/openai/method_requestcompletions", 210);
}

// The unnamed string parameter is not used. Only base options are taken, so no stop texts,
// penalties or token biases reach this endpoint.
QEN::StrongPtr<AIResult> RequestResponses(enum_int model, const AIBaseOptions& options, const String&,
    const String& instructions, const QEN::Array<AIChatMessage>& input)
{
    Root::MapStringVariant body;
    body.Set("model", Text(WireName(EnumNames_AIModelChat, model)));
    body.Set("instructions", Text(instructions));
    body.Set("input", Root::Variant(MessageObjects(input, false)));
    WriteBaseOptions(body, options);
    // This endpoint has its own name for the limit, for all models and not just the reasoning
    // ones, so the move stands outside the check below.
    body.Set("max_output_tokens", body.Get("max_tokens"));
    body.mMap.erase("max_tokens");
    if (IsReasoningModel(model)) {
        Root::MapStringVariant reasoning;
        // The effort names hold neither "_" nor "$", so they are sent as they stand in the table,
        // without WireName.
        reasoning.Set("effort", Text(QEN::EnumNameOf(EnumNames_AIModelReasoningEffort, options.ReasoningEffort)));
        body.Set("reasoning", Root::Variant(reasoning));
    }
    // A schema without entries counts as none, and the reply format is then left unset.
    if (options.ResponseSchema.Get_Size() > 0) {
        Root::MapStringVariant format;
        format.Set("name", Text("JSON_Schema"));
        format.Set("type", Text("json_schema"));
        format.Set("schema", Root::Variant(options.ResponseSchema));
        Root::MapStringVariant text;
        text.Set("format", Root::Variant(format));
        body.Set("text", Root::Variant(text));
    }
    return SendText(body, "/v1/responses", "api/openai/openai/method_requestresponses", 44);
}

// One reader serves the chat, completions and responses replies, telling them apart by the members
// that are there. The request itself is not needed, since the caller has already parsed its text.
void ParseResult(const QEN::StrongPtr<AIResult>& result, const QEN::StrongPtr<Networking::RequestResult>&,
    const Root::MapStringVariant& reply)
{
    AIResult& target = *QEN::CheckPointer(result);
    const Root::MapStringVariant usage = reply.Get("usage").Get_SafeDictionary();
    // The endpoints name these counts differently, and the larger value picks the one that was
    // filled in: input_tokens read as 0 and prompt_tokens as 12 give 12.
    target.PromptTokens = std::max(usage.Get("input_tokens").Get_SafeInt(), usage.Get("prompt_tokens").Get_SafeInt());
    target.CompletionTokens
        = std::max(usage.Get("output_tokens").Get_SafeInt(), usage.Get("completion_tokens").Get_SafeInt());
    target.TotalTokens = usage.Get("total_tokens").Get_SafeInt();
    target.ID = reply.Get("id").Get_SafeString();

    QEN::Array<Root::Variant> elements;
    // Chat and completions replies list their results under "choices", responses replies under
    // "output". With neither, the outputs stay empty although the usage and id above are filled.
    if (reply.Exists("choices"))
        elements = reply.Get("choices").Get_SafeArray();
    else if (reply.Exists("output"))
        elements = reply.Get("output").Get_SafeArray();
    for (const Root::Variant& value : elements) {
        const Root::MapStringVariant element = value.Get_SafeDictionary();
        AIResultOutput output;
        output.Index = element.Get("index").Get_SafeInt();
        // The reason a choice ended and the status of a responses element share one field;
        // finish_reason wins when both exist.
        if (element.Exists("finish_reason"))
            output.FinishReason = element.Get("finish_reason").Get_SafeString();
        else if (element.Exists("status"))
            output.FinishReason = element.Get("status").Get_SafeString();
        // The order of these tests decides the shape: direct text is a completions choice and
        // leaves the role unset, "message" is a chat choice, and "content" is a responses element.
        if (element.Exists("text")) {
            output.Content = element.Get("text").Get_SafeString();
        } else if (element.Exists("message")) {
            const Root::MapStringVariant message = element.Get("message").Get_SafeDictionary();
            output.Role = message.Get("role").Get_SafeString();
            output.Content = message.Get("content").Get_SafeString();
        } else if (element.Exists("content")) {
            output.Role = element.Get("role").Get_SafeString();
            for (const Root::Variant& item : element.Get("content").Get_SafeArray())
                output.Content = item.Get_SafeDictionary().Get("text").Get_SafeString();
        }
        if (element.Exists("logprobs")) {
            const Root::MapStringVariant logprobs = element.Get("logprobs").Get_SafeDictionary();
            const QEN::Array<Root::Variant> tokens = logprobs.Get("tokens").Get_SafeArray();
            const QEN::Array<Root::Variant> probabilities = logprobs.Get("token_logprobs").Get_SafeArray();
            const QEN::Array<Root::Variant> tops = logprobs.Get("top_logprobs").Get_SafeArray();
            const QEN::Array<Root::Variant> offsets = logprobs.Get("text_offset").Get_SafeArray();
            // The token list sets the length, and the other lists are matched to it by position.
            // If one is shorter, say two probabilities for three tokens, the third token reads the
            // shared empty value instead of running past the end.
            for (int32_t i = 0; size_t(i) < tokens.size(); ++i) {
                AIResultOutputLogProbability token;
                token.Index = i;
                token.Token = VariantAtOrEmpty(tokens, i).Get_SafeString();
                token.Probability = VariantAtOrEmpty(probabilities, i).Get_SafeFloat();
                token.TextOffset = VariantAtOrEmpty(offsets, i).Get_SafeInt();
                // The alternatives come in the dictionary's order; they are not sorted by
                // probability.
                for (const auto& [name, probability] : VariantAtOrEmpty(tops, i).Get_SafeDictionary().mMap)
                    token.TopProbabilities.push_back({ name, probability.Get_SafeFloat() });
                output.LogProbabilities.push_back(std::move(token));
            }
        }
        QEN::CheckPointer(result)->Outputs.push_back(std::move(output));
    }
}

// Sends all inputs in a single request to one fixed model. It calls AwaitReply itself because
// SendText builds and reads a different result type.
QEN::StrongPtr<AIModerationResult> RequestModeration(const QEN::Array<AIModerationInput>& inputs)
{
    Root::MapStringVariant body;
    body.Set("model", Text("omni-moderation-latest"));
    QEN::Array<Root::MapStringVariant> objects;
    for (const AIModerationInput& input : inputs) {
        Root::MapStringVariant object;
        if (input.Type == enum_int(Enum_AIModerationType::E_text)) {
            object.Set("type", Text("text"));
            object.Set("text", Text(input.Input));
        } else if (input.Type == enum_int(Enum_AIModerationType::E_image)) {
            object.Set("type", Text("image"));
            object.Set("image_url", Text(input.Input));
        }
        // An object is added for each input whatever its type, so the positions match those of the
        // inputs.
        objects.push_back(std::move(object));
    }
    body.Set("input", Root::Variant(objects));
    QEN::StrongPtr<Networking::RequestResult> request = SendRequest(body, "/v1/moderations");
    QEN::StrongPtr<AIModerationResult> result = AIModerationResult::Func__New();
    AwaitReply(
        request, "api/openai/openai/method_requestmoderation", 27, &result->Error,
        [result, request] { ParseModeration(result, request); }, [result] { QEN::CheckPointer(result)->Ready = true; },
        result);
    return result;
}

void ParseModeration(
    const QEN::StrongPtr<AIModerationResult>& result, const QEN::StrongPtr<Networking::RequestResult>& request)
{
    AIModerationResult& target = *QEN::CheckPointer(result);
    Root::MapStringVariant reply;
    // A reply that reports an error leaves the object list empty; its text is in the result by the
    // time Ready is set.
    if (!ParseError(target.Error, reply, request))
        return;
    for (const Root::Variant& value : reply.Get("results").Get_SafeArray()) {
        const Root::MapStringVariant element = value.Get_SafeDictionary();
        AIModerationResultObject object;
        object.Flagged = element.Get("flagged").Get_SafeInt() != 0;
        // The categories define the entries, each starting with a score of 0, which stays if the
        // reply gives no score for that name.
        for (const auto& [name, flagged] : element.Get("categories").Get_SafeDictionary().mMap)
            object.Categories.push_back({ name, flagged.Get_Bool(), 0.0f });
        // Scores arrive in a dictionary of their own and are joined by name. With "a" flagged and
        // scores of 0.9 for "a" and 0.1 for "b", the result is one entry, "a" with 0.9; the score
        // of "b" is dropped.
        for (const auto& [name, score] : element.Get("category_scores").Get_SafeDictionary().mMap) {
            for (AIModerationResultCategory& category : object.Categories) {
                if (category.Name == name) {
                    category.Score = score.Get_Float();
                    break;
                }
            }
        }
        // The object is moved into the list, so its scores have to be filled in before this.
        target.Objects.push_back(std::move(object));
    }
}

} // namespace OpenAI
