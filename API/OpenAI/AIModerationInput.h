// OpenAI::AIModerationInput: one item for a moderation request to judge, a text or an image's URL.
#pragma once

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

class AIModerationInput {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    String Input;
    // An OpenAI::Enum_AIModerationType value; any number is kept.
    enum_int Type = 0;

    AIModerationInput() = default;
    AIModerationInput(const String& input, enum_int type)
        : Input(input)
        , Type(type)
    {
    }

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIModerationInput& other) const { return Input == other.Input && Type == other.Type; }
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AIModerationInput, "class OpenAI::AIModerationInput")
