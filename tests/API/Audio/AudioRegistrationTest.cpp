// The generated Audio registration with the module's hand part: every kept member marked, the callers stored, the
// tick callbacks, and the module tick listed once before any plug-in starts.
#include "API/Audio/AudioModule.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "AudioTestSupport.h"
#include "Engine/GeneratedFlagIndex.h"
#include "Engine/Lua/GlueRecords.h"

#include <iostream>

using namespace AudioTest;

namespace {

using AudioNode = QEN::StrongPtr<Root::APINode>;

constexpr int32_t kAudioRegistered = int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);

AudioNode FindAudioNode(const char* uri)
{
    return QEN::gAPI->Find(uri);
}

} // namespace

TEST_F(AudioApi, RegistrationMarksTheKeptMembersAndStoresTheirCallers)
{
    struct Case {
        const char* uri;
        bool stream;
        bool lua;
        bool setter;
    } cases[] = {
        { "Audio.PluginStart", true, true, false },
        { "Audio.PluginStop", true, true, false },
        { "Audio.PluginEnd", true, true, false },
        { "Audio.ResourceAudioSourceState", false, false, false },
        { "Audio.RFAudio._Copy", false, false, false },
        { "Audio.RFAudio.Audios", false, true, true },
        { "Audio.RFAudio.Tick", true, true, false },
        { "Audio.RFAudio._New", true, true, false },
        { "Audio.RFAudio._Clone", false, true, false },
        { "Audio.RFAudio.CanImport", false, true, false },
        { "Audio.RFAudio.Terminate", false, true, false },
        { "Audio.Tick", true, true, false },
        { "Audio.ListenerPosition", false, true, true },
        { "Audio.ListenerOrientation", false, true, true },
        { "Audio.Play", false, true, false },
        { "Audio.Pause", false, true, false },
        { "Audio.Resume", false, true, false },
        { "Audio.Stop", false, true, false },
        { "Audio.GetSeek", false, true, false },
        { "Audio.Seek", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const AudioNode node = FindAudioNode(c.uri);
        ASSERT_TRUE(node);
        EXPECT_NE(node->GeneratedFlags & kAudioRegistered, 0);
        EXPECT_EQ(bool(node->ScripterCaller), c.stream);
        EXPECT_EQ(bool(node->LuaCaller), c.lua);
        EXPECT_EQ(bool(node->LuaSetter), c.setter);
    }
    // Hidden nodes are bound without the mark; a "_Set_" node holds the stream setter and the member's Lua setter.
    for (const char* uri :
        { "Audio._Set_ListenerPosition", "Audio._Set_ListenerOrientation", "Audio.RFAudio._Set_Audios" }) {
        SCOPED_TRACE(uri);
        const AudioNode node = FindAudioNode(uri);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GeneratedFlags & kAudioRegistered, 0);
        EXPECT_TRUE(node->ScripterCaller);
        EXPECT_TRUE(node->LuaCaller);
    }
    EXPECT_EQ(
        FindAudioNode("Audio._Set_ListenerPosition")->LuaCaller, FindAudioNode("Audio.ListenerPosition")->LuaSetter);
    for (const char* uri :
        { "Audio._Get_ListenerOrientation", "Audio.RFAudio._Clear_Audios", "Audio.RFAudio._GetAt_Audios" }) {
        SCOPED_TRACE(uri);
        const AudioNode node = FindAudioNode(uri);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GeneratedFlags & kAudioRegistered, 0);
        EXPECT_TRUE(node->LuaCaller);
    }
}

TEST_F(AudioApi, RegistrationTotalsAndTheModuleTickListedOnce)
{
    // The tick is listed as its node is bound: a second registration starts from an empty list.
    Root::SystemInfo::GetTicks().clear();
    QEN::ResetGlueRegistrationTotals();
    Audio::RegisterMembers();
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    std::cout << "Audio registration: " << totals.records << " records, " << totals.declared << " declared, "
              << totals.streamCallers << " stream callers, " << totals.luaCallers << " Lua callers, "
              << totals.luaSetters << " Lua setters\n";
    // 46 look-ups, 26 kept; 9 stream callers: the three plug-in hooks, the two ticks, the creator and the three
    // setters.
    EXPECT_EQ(totals.records, 46);
    EXPECT_EQ(totals.declared, 26);
    EXPECT_EQ(totals.streamCallers, 9);
    EXPECT_EQ(totals.luaSetters, 3);
    const AudioNode tick = FindAudioNode("Audio.Tick");
    int listed = 0;
    for (const Root::Callback& entry : Root::SystemInfo::GetTicks())
        listed += entry.Function.lock() == tick ? 1 : 0;
    EXPECT_EQ(listed, 1);
}
