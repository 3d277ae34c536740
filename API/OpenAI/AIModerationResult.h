// OpenAI::AIModerationResult: what a moderation request answers at once and fills when the reply has been read,
// with its parts OpenAI::AIModerationResultObject (one per input) and OpenAI::AIModerationResultCategory.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace OpenAI {

class AIModerationResultCategory {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    String Name;
    bool Flagged = false;
    float Score = 0.0f;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIModerationResultCategory& other) const
    {
        return Name == other.Name && Flagged == other.Flagged && Score == other.Score;
    }
};

class AIModerationResultObject {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    bool Flagged = false;
    QEN::Array<AIModerationResultCategory> Categories;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIModerationResultObject& other) const
    {
        return Flagged == other.Flagged && Categories == other.Categories;
    }
};

class AIModerationResult : public QEN::Abstract {
    QEN_OBJECT(AIModerationResult)

public:
    QEN::Array<AIModerationResultObject> Objects;
    // Empty unless the request failed; filled together with Ready.
    String Error;
    // Turns true once, when the reply has been handled, successful or not.
    bool Ready = false;

    static QEN::StrongPtr<AIModerationResult> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const AIModerationResult& other) const;
    AIModerationResult& operator=(const AIModerationResult& other) = default;

protected:
    AIModerationResult() = default;
    AIModerationResult(const AIModerationResult& other) = default;
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AIModerationResultCategory, "class OpenAI::AIModerationResultCategory")
QEN_READABLE_TYPE_NAME(OpenAI::AIModerationResultObject, "class OpenAI::AIModerationResultObject")
QEN_READABLE_TYPE_NAME(OpenAI::AIModerationResult, "class OpenAI::AIModerationResult")
