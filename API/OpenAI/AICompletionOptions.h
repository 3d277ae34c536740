// OpenAI::AICompletionOptions: the options of the chat-completions and completions requests, with its per-token
// bias entries OpenAI::AITokenBias.
#pragma once

#include "API/OpenAI/AIBaseOptions.h"
#include "Base/Array.h"

namespace OpenAI {

// Pairs one token with a bias number; the completion options carry a list of these in LogitBias.
class AITokenBias {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    int32_t TokenID = 0;
    float Probability = 0.0f;

    // Declared explicitly because the two-argument constructor below suppresses the implicit one.
    AITokenBias() = default;
    AITokenBias(int32_t tokenID, float probability)
        : TokenID(tokenID)
        , Probability(probability)
    {
    }

    void Serialize(QEN::Serial* serial);

    bool operator==(const AITokenBias& other) const
    {
        // The floats must match exactly, and an entry with a NaN is unequal even to itself.
        return TokenID == other.TokenID && Probability == other.Probability;
    }
};

// Holds the shared options as a member instead of deriving from them, so code that needs an
// AIBaseOptions is handed Base.
class AICompletionOptions {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    AIBaseOptions Base;
    QEN::Array<String> Stop;
    float PresencePenalty = 0.0f;
    float FrequencyPenalty = 0.0f;
    // Only a value above 0 is sent.
    int32_t BestOf = 0;
    QEN::Array<AITokenBias> LogitBias;
    // The 5 is repeated as the default in _New2 and in Serialize; change all three together.
    int32_t LogProbabilities = 5;

    AICompletionOptions() = default;
    AICompletionOptions(const AIBaseOptions& base, const QEN::Array<String>& stop, float presencePenalty,
        float frequencyPenalty, int32_t bestOf, const QEN::Array<AITokenBias>& logitBias, int32_t logProbabilities);

    // Only base is required. For example, _New2(base, {}, 0.5f) yields a presence penalty of 0.5,
    // no stop texts, a frequency penalty of 0, BestOf 0, an empty bias list and LogProbabilities
    // 5.
    static AICompletionOptions _New2(const AIBaseOptions& base, const QEN::Array<String>& stop = {},
        float presencePenalty = 0.0f, float frequencyPenalty = 0.0f, int32_t bestOf = 0,
        const QEN::Array<AITokenBias>& logitBias = {}, int32_t logProbabilities = 5)
    {
        return AICompletionOptions(base, stop, presencePenalty, frequencyPenalty, bestOf, logitBias, logProbabilities);
    }

    void Serialize(QEN::Serial* serial);

    bool operator==(const AICompletionOptions& other) const;
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AITokenBias, "class OpenAI::AITokenBias")
QEN_READABLE_TYPE_NAME(OpenAI::AICompletionOptions, "class OpenAI::AICompletionOptions")
