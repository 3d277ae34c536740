// What is stored of a moderation input.
#include "API/OpenAI/AIModerationInput.h"

#include "Base/Serial.h"
#include "OpenAI/OpenAIEnums.gen.h"

namespace OpenAI {

void AIModerationInput::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Input", &Input, String());
    serial->Serialize("Type", EnumNames_AIModerationType, &Type, 0);
}

} // namespace OpenAI
