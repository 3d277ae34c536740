// OpenAI::AIBaseOptions: the options every text request takes (the responses request directly, the other two
// inside OpenAI::AICompletionOptions).
#pragma once

#include "API/Root/variant/MapStringVariant.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace OpenAI {

class AIBaseOptions {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    int32_t MaxTokens = 256;
    float Temperature = 1.0f;
    float TopProbability = 1.0f;
    // An OpenAI::Enum_AIModelReasoningEffort value; any number is kept.
    enum_int ReasoningEffort = 1;
    // The JSON schema the reply must follow; empty asks for none. Its entries are never stored.
    Root::MapStringVariant ResponseSchema;

    AIBaseOptions() = default;
    AIBaseOptions(int32_t maxTokens, float temperature, float topProbability, enum_int reasoningEffort,
        const Root::MapStringVariant& responseSchema);

    static AIBaseOptions _New2(int32_t maxTokens = 256, float temperature = 1.0f, float topProbability = 1.0f,
        enum_int reasoningEffort = 1, const Root::MapStringVariant& responseSchema = {})
    {
        return AIBaseOptions(maxTokens, temperature, topProbability, reasoningEffort, responseSchema);
    }

    void Serialize(QEN::Serial* serial);

    // Floats compare as numbers: a NaN member makes the record unequal, even to itself.
    bool operator==(const AIBaseOptions& other) const;
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AIBaseOptions, "class OpenAI::AIBaseOptions")
