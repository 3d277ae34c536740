// The OpenAI module's enum name tables and the ids that requests send for them.
#include "API/OpenAI/OpenAIWireName.h"
#include "EnumTableCheck.h"
#include "OpenAI/OpenAIEnums.gen.h"

using Kind = EnumTableKind;

// Checks the generated enum tables in two steps: CheckEnumTable takes each listed table for the
// name and value conversions, and the second test compares WireName's output for chosen values
// with the exact id text.
TEST(OpenAIEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    const EnumTableCase cases[] = {
        { "AIModelChat", OpenAI::EnumNames_AIModelChat, Kind::Enum, 14 },
        { "AIModelCompletions", OpenAI::EnumNames_AIModelCompletions, Kind::Enum, 2 },
        { "AIModelEdits", OpenAI::EnumNames_AIModelEdits, Kind::Enum, 2 },
        { "AIModelImage", OpenAI::EnumNames_AIModelImage, Kind::Enum, 2 },
        { "AIModelImageQuality", OpenAI::EnumNames_AIModelImageQuality, Kind::Enum, 2 },
        { "AIModelImageStyle", OpenAI::EnumNames_AIModelImageStyle, Kind::Enum, 2 },
        { "AIModelReasoningEffort", OpenAI::EnumNames_AIModelReasoningEffort, Kind::Enum, 3 },
        { "AIModerationType", OpenAI::EnumNames_AIModerationType, Kind::Enum, 2 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
}

// Ids contain dots and hyphens, which a C++ enumerator can't, so the expected text is written out
// by hand instead of being derived from the enum.
TEST(OpenAIEnums, WireNamesSpellTheServiceIds)
{
    // The table is held by reference, so rows sharing a table don't copy it.
    struct Case {
        const QEN::StringArray& table;
        int32_t value;
        const char* id;
    } cases[] = {
        { OpenAI::EnumNames_AIModelChat, 0, "gpt-3.5-turbo" },
        { OpenAI::EnumNames_AIModelChat, 3, "gpt-4o" },
        { OpenAI::EnumNames_AIModelChat, 5, "gpt-4.1" },
        { OpenAI::EnumNames_AIModelChat, 6, "gpt-4.1-mini" },
        { OpenAI::EnumNames_AIModelChat, 8, "gpt-4.5-preview" },
        { OpenAI::EnumNames_AIModelChat, 9, "o1" },
        { OpenAI::EnumNames_AIModelChat, 13, "o4-mini" },
        { OpenAI::EnumNames_AIModelImage, 1, "dall-e-3" },
        { OpenAI::EnumNames_AIModelCompletions, 0, "text-babbage-002" },
        { OpenAI::EnumNames_AIModelImageQuality, 1, "hd" },
        { OpenAI::EnumNames_AIModelReasoningEffort, 1, "medium" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(OpenAI::WireName(c.table, c.value), c.id);
    }
    // The rows above use bare integers; this ties 0, expected to give "gpt-3.5-turbo", to its
    // enumerator.
    EXPECT_EQ(int32_t(OpenAI::Enum_AIModelChat::E_gpt_3$5_turbo), 0);
}
