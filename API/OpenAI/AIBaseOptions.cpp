// The base options record: construction, comparison and what is stored of it.
#include "API/OpenAI/AIBaseOptions.h"

#include "Base/Serial.h"
#include "OpenAI/OpenAIEnums.gen.h"

namespace OpenAI {

AIBaseOptions::AIBaseOptions(int32_t maxTokens, float temperature, float topProbability, enum_int reasoningEffort,
    const Root::MapStringVariant& responseSchema)
    : MaxTokens(maxTokens)
    , Temperature(temperature)
    , TopProbability(topProbability)
    , ReasoningEffort(reasoningEffort)
    , ResponseSchema(responseSchema)
{
}

void AIBaseOptions::Serialize(QEN::Serial* serial)
{
    static const Root::MapStringVariant noSchema;
    serial->Serialize("MaxTokens", &MaxTokens, 256);
    serial->Serialize("Temperature", &Temperature, 1.0f);
    serial->Serialize("TopProbability", &TopProbability, 1.0f);
    serial->Serialize("ReasoningEffort", EnumNames_AIModelReasoningEffort, &ReasoningEffort, 1);
    // The map stores no entries: only an absent member changes it (back to empty).
    serial->SerializeMember("ResponseSchema", &ResponseSchema, &noSchema);
}

bool AIBaseOptions::operator==(const AIBaseOptions& other) const
{
    return MaxTokens == other.MaxTokens && Temperature == other.Temperature && TopProbability == other.TopProbability
        && ReasoningEffort == other.ReasoningEffort && ResponseSchema == other.ResponseSchema;
}

} // namespace OpenAI
