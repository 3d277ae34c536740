// The Audio module's enum name table.
#include "Audio/AudioEnums.gen.h"
#include "EnumTableCheck.h"

// Runs the shared table check on the source state names and pins E_Stop to its number.
TEST(AudioEnums, SourceStateConvertsNamesAndValuesBothWays)
{
    CheckEnumTable({ "ResourceAudioSourceState", Audio::EnumNames_ResourceAudioSourceState, EnumTableKind::Enum, 3 });
    EXPECT_EQ(int32_t(Audio::Enum_ResourceAudioSourceState::E_Stop), 2);
}
