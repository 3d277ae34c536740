// OpenAI::AIResult: what a text or image request answers at once and fills when the reply has been read, with its
// parts OpenAI::AIResultOutput, OpenAI::AIResultOutputLogProbability and OpenAI::AIResultTokenProbability.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace Root {
class Image;
} // namespace Root

namespace OpenAI {

class AIResultTokenProbability {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    String Token;
    float Probability = 0.0f;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIResultTokenProbability& other) const
    {
        return Token == other.Token && Probability == other.Probability;
    }
};

class AIResultOutputLogProbability {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    int32_t Index = 0;
    String Token;
    float Probability = 0.0f;
    QEN::Array<AIResultTokenProbability> TopProbabilities;
    int32_t TextOffset = 0;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIResultOutputLogProbability& other) const;
};

class AIResultOutput {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    String Role;
    String Content;
    int32_t Index = 0;
    QEN::Array<AIResultOutputLogProbability> LogProbabilities;
    // The reply's finish reason, or the status of a responses item.
    String FinishReason;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIResultOutput& other) const;
};

class AIResult : public QEN::Abstract {
    QEN_OBJECT(AIResult)

public:
    QEN::Array<AIResultOutput> Outputs;
    String ID;
    int32_t PromptTokens = 0;
    int32_t CompletionTokens = 0;
    int32_t TotalTokens = 0;
    QEN::Array<QEN::StrongPtr<Root::Image>> ResponseImages;
    // Empty unless the request failed; filled together with Ready.
    String Error;
    // Turns true once, when the reply has been handled, successful or not.
    bool Ready = false;

    static QEN::StrongPtr<AIResult> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Images compare as objects: the same handle, or equal images of one type.
    bool operator==(const AIResult& other) const;
    AIResult& operator=(const AIResult& other) = default;

protected:
    AIResult() = default;
    // The images are shared by handle; outputs are copied.
    AIResult(const AIResult& other) = default;
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AIResultTokenProbability, "class OpenAI::AIResultTokenProbability")
QEN_READABLE_TYPE_NAME(OpenAI::AIResultOutputLogProbability, "class OpenAI::AIResultOutputLogProbability")
QEN_READABLE_TYPE_NAME(OpenAI::AIResultOutput, "class OpenAI::AIResultOutput")
QEN_READABLE_TYPE_NAME(OpenAI::AIResult, "class OpenAI::AIResult")
