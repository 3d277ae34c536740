// The enumerations of the Audio module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace Audio {

enum class Enum_ResourceAudioSourceState : enum_int {
    E_Play = 0,
    E_Pause = 1,
    E_Stop = 2,
};

extern const QEN::StringArray EnumNames_ResourceAudioSourceState;

} // namespace Audio
