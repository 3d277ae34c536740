// The enumerations of the OpenAI module and their name tables: position i names value i (bit i of a flag set).
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

namespace OpenAI {

enum class Enum_AIModelChat : enum_int {
    E_gpt_3$5_turbo = 0,
    E_gpt_4 = 1,
    E_gpt_4_turbo = 2,
    E_gpt_4o = 3,
    E_gpt_4o_mini = 4,
    E_gpt_4$1 = 5,
    E_gpt_4$1_mini = 6,
    E_gpt_4$1_nano = 7,
    E_gpt_4$5_preview = 8,
    E_o1 = 9,
    E_o1_mini = 10,
    E_o1_pro = 11,
    E_o3_mini = 12,
    E_o4_mini = 13,
};

enum class Enum_AIModelCompletions : enum_int {
    E_text_babbage_002 = 0,
    E_text_davinci_002 = 1,
};

enum class Enum_AIModelEdits : enum_int {
    E_text_davinci_edit_001 = 0,
    E_code_davinci_edit_001 = 1,
};

enum class Enum_AIModelImage : enum_int {
    E_dall_e_2 = 0,
    E_dall_e_3 = 1,
};

enum class Enum_AIModelImageQuality : enum_int {
    E_standard = 0,
    E_hd = 1,
};

enum class Enum_AIModelImageStyle : enum_int {
    E_vivid = 0,
    E_natural = 1,
};

enum class Enum_AIModelReasoningEffort : enum_int {
    E_low = 0,
    E_medium = 1,
    E_high = 2,
};

enum class Enum_AIModerationType : enum_int {
    E_text = 0,
    E_image = 1,
};

extern const QEN::StringArray EnumNames_AIModelChat;
extern const QEN::StringArray EnumNames_AIModelCompletions;
extern const QEN::StringArray EnumNames_AIModelEdits;
extern const QEN::StringArray EnumNames_AIModelImage;
extern const QEN::StringArray EnumNames_AIModelImageQuality;
extern const QEN::StringArray EnumNames_AIModelImageStyle;
extern const QEN::StringArray EnumNames_AIModelReasoningEffort;
extern const QEN::StringArray EnumNames_AIModerationType;

// The text a request sends for a constant of a model or option table: the names spell the service's ids as
// identifiers, so "_" stands for "-" and "$" for "." ("gpt_4$1_mini" is sent as gpt-4.1-mini).
String WireName(const QEN::StringArray& names, enum_int value);

} // namespace OpenAI
