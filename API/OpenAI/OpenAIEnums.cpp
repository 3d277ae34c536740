// The name tables of the OpenAI module's enumerations, in the module's declaration order.
#include "API/OpenAI/OpenAIEnums.h"

#include "Base/EnumNames.h"

namespace OpenAI {

// The place of a name matters beyond this table: "o1" has to stay at value 9, because the request
// code splits chat models from reasoning models at that constant. A name put in the middle shifts
// all later ones away from their constants.
const QEN::StringArray EnumNames_AIModelChat { "gpt_3$5_turbo", "gpt_4", "gpt_4_turbo", "gpt_4o", "gpt_4o_mini",
    "gpt_4$1", "gpt_4$1_mini", "gpt_4$1_nano", "gpt_4$5_preview", "o1", "o1_mini", "o1_pro", "o3_mini", "o4_mini" };
const QEN::StringArray EnumNames_AIModelCompletions { "text_babbage_002", "text_davinci_002" };
const QEN::StringArray EnumNames_AIModelEdits { "text_davinci_edit_001", "code_davinci_edit_001" };
const QEN::StringArray EnumNames_AIModelImage { "dall_e_2", "dall_e_3" };
const QEN::StringArray EnumNames_AIModelImageQuality { "standard", "hd" };
const QEN::StringArray EnumNames_AIModelImageStyle { "vivid", "natural" };
const QEN::StringArray EnumNames_AIModelReasoningEffort { "low", "medium", "high" };
const QEN::StringArray EnumNames_AIModerationType { "text", "image" };

String WireName(const QEN::StringArray& names, enum_int value)
{
    String text = QEN::EnumNameOf(names, value);
    // The swap works on a local copy, one character for one, so the table keeps its identifiers:
    // gpt_3$5_turbo gives gpt-3.5-turbo.
    for (char& c : text) {
        if (c == '_')
            c = '-';
        else if (c == '$')
            c = '.';
    }
    return text;
}

} // namespace OpenAI
