// OpenAI::AIChatMessage: one message of a chat conversation; scripts set its members one by one.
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

class AIChatMessage {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // The author's role as the web API names it ("system", "user", ...).
    String Role;
    String Name;
    String Content;

    void Serialize(QEN::Serial* serial);

    bool operator==(const AIChatMessage& other) const
    {
        return Role == other.Role && Name == other.Name && Content == other.Content;
    }
};

} // namespace OpenAI

QEN_READABLE_TYPE_NAME(OpenAI::AIChatMessage, "class OpenAI::AIChatMessage")
