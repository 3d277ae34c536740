// The name tables of the Audio module's enumerations, in the module's declaration order.
#include "API/Audio/AudioEnums.h"

namespace Audio {

const QEN::StringArray EnumNames_ResourceAudioSourceState { "Play", "Pause", "Stop" };

} // namespace Audio
