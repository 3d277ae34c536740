// What is stored of a chat message.
#include "API/OpenAI/AIChatMessage.h"

#include "Base/Serial.h"

namespace OpenAI {

void AIChatMessage::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Role", &Role, String());
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Content", &Content, String());
}

} // namespace OpenAI
