// The completion options and token-bias records: construction, comparison and what is stored of them.
#include "API/OpenAI/AICompletionOptions.h"

#include "Base/Serial.h"

namespace OpenAI {

void AITokenBias::Serialize(QEN::Serial* serial)
{
    // These defaults repeat the initialisers in the header, and the two must stay in step.
    serial->Serialize("TokenID", &TokenID, 0);
    serial->Serialize("Probability", &Probability, 0.0f);
}

// Values are taken as given, with no range check; the defaults for omitted arguments come from
// _New2.
AICompletionOptions::AICompletionOptions(const AIBaseOptions& base, const QEN::Array<String>& stop,
    float presencePenalty, float frequencyPenalty, int32_t bestOf, const QEN::Array<AITokenBias>& logitBias,
    int32_t logProbabilities)
    : Base(base)
    , Stop(stop)
    , PresencePenalty(presencePenalty)
    , FrequencyPenalty(frequencyPenalty)
    , BestOf(bestOf)
    , LogitBias(logitBias)
    , LogProbabilities(logProbabilities)
{
}

void AICompletionOptions::Serialize(QEN::Serial* serial)
{
    // One default-built record, made on the first call and kept, serves as the default for Base,
    // for example MaxTokens 256 and ReasoningEffort 1.
    static const AIBaseOptions defaultBase;
    serial->SerializeMember("Base", &Base, &defaultBase);
    serial->Serialize("Stop", &Stop);
    serial->Serialize("PresencePenalty", &PresencePenalty, 0.0f);
    serial->Serialize("FrequencyPenalty", &FrequencyPenalty, 0.0f);
    serial->Serialize("BestOf", &BestOf, 0);
    serial->SerializeConnection("LogitBias", &LogitBias);
    // The default is 5, unlike the zeros above, and must match the member initialiser in the
    // header.
    serial->Serialize("LogProbabilities", &LogProbabilities, 5);
}

bool AICompletionOptions::operator==(const AICompletionOptions& other) const
{
    // Base brings its own comparison, so reasoning effort and reply schema count too; a NaN
    // penalty makes a record unequal even to itself.
    return Base == other.Base && Stop == other.Stop && PresencePenalty == other.PresencePenalty
        && FrequencyPenalty == other.FrequencyPenalty && BestOf == other.BestOf && LogitBias == other.LogitBias
        && LogProbabilities == other.LogProbabilities;
}

} // namespace OpenAI
