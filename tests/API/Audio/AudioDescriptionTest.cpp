// The Audio description spawned as start-up spawns it: the member nodes the registration keeps, the hidden nodes it
// looks up, the stream callers and Lua setters it stores, and the ticks that must run every frame.
#include "API/Root/tree/APINode.h"
#include "AudioTestSupport.h"
#include "Engine/GeneratedFlagIndex.h"

#include <set>

using namespace AudioTest;

namespace {

using Node = QEN::StrongPtr<Root::APINode>;

// Accessors, callbacks, senders, branch lists and array operations are not declared members.
constexpr uint32_t kAudioUndeclaredKinds = 0x100 | 0x80 | 0x8 | 0x10 | 0x40 | 0xFFE00;
constexpr uint32_t kAudioReadonly = 0x2000;
constexpr uint32_t kAudioArray = 0x800;
constexpr uint32_t kAudioTick = 0x10000000;
constexpr uint32_t kAudioCallback = 0x20000000;

bool IsDeclaredMember(const Root::APINode& node)
{
    const int32_t kind = node.NodeType;
    const bool memberKind = kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10;
    return memberKind && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & kAudioUndeclaredKinds) == 0;
}

Node GeneratedOf(const Root::APINode& property, uint32_t kind)
{
    return property.GeneratedFunctions[QEN::GeneratedFlagIndex(kind)].lock();
}

// The hidden nodes of a property in the registration's look-up order: a "_Set_" node twice.
void AddHiddenOf(const Root::APINode& property, std::vector<Node>& hidden, int& setters)
{
    // Copies of the base's virtual members (the format methods) keep the base's accessors.
    if (uint32_t(property.GeneratedFlags) & (0x4 | 0x20))
        return;
    hidden.push_back(GeneratedOf(property, 0x100));
    if (uint32_t(property.Flags) & kAudioReadonly)
        return;
    ++setters;
    hidden.push_back(GeneratedOf(property, 0x80));
    hidden.push_back(GeneratedOf(property, 0x80));
    if ((uint32_t(property.Flags) & kAudioArray) == 0)
        return;
    for (uint32_t kind :
        { 0x4000u, 0x8000u, 0x80000u, 0x200u, 0x400u, 0x800u, 0x1000u, 0x2000u, 0x10000u, 0x20000u, 0x40000u })
        hidden.push_back(GeneratedOf(property, kind));
}

} // namespace

TEST_F(AudioApi, DescriptionSpawnsExactlyTheRegisteredNodes)
{
    ASSERT_TRUE(m_module);
    std::vector<Node> declared;
    std::vector<Node> hidden;
    int setters = 0;
    auto visit = [&](const Node& member) {
        if (!IsDeclaredMember(*member))
            return;
        declared.push_back(member);
        if (member->NodeType == 5)
            AddHiddenOf(*member, hidden, setters);
    };
    for (const Node& child : m_module->Children) {
        if (child->NodeType == 4) {
            for (const Node& member : child->Children)
                visit(member);
        } else {
            visit(child);
        }
    }
    std::vector<std::string> names;
    for (const Node& node : declared)
        names.push_back(node->GetURI());
    EXPECT_EQ(names,
        (std::vector<std::string> { "Audio.PluginStart", "Audio.PluginStop", "Audio.PluginEnd",
            "Audio.ResourceAudioSourceState", "Audio.RFAudio._Copy", "Audio.RFAudio.Audios", "Audio.RFAudio.Tick",
            "Audio.RFAudio._New", "Audio.RFAudio._Clone", "Audio.RFAudio.GetPriority", "Audio.RFAudio.FileFilters",
            "Audio.RFAudio.CanImport", "Audio.RFAudio.CanExport", "Audio.RFAudio.Import", "Audio.RFAudio.Export",
            "Audio.RFAudio.Initialize", "Audio.RFAudio.Terminate", "Audio.Tick", "Audio.ListenerPosition",
            "Audio.ListenerOrientation", "Audio.Play", "Audio.Pause", "Audio.Resume", "Audio.Stop", "Audio.GetSeek",
            "Audio.Seek" }));
    std::set<std::string> hiddenNames;
    for (const Node& node : hidden) {
        ASSERT_TRUE(node);
        hiddenNames.insert(node->GetURI());
    }
    // 26 kept handles and 17 hidden nodes, three of them looked up twice.
    EXPECT_EQ(declared.size(), 26u);
    EXPECT_EQ(hiddenNames.size(), 17u);
    EXPECT_EQ(declared.size() + hidden.size(), 46u);
    EXPECT_EQ(setters, 3);
    for (const char* uri : { "Audio._Get_ListenerPosition", "Audio._Set_ListenerOrientation",
             "Audio.RFAudio._Set_Audios", "Audio.RFAudio._SetBackAt_Audios", "Audio.RFAudio._Clear_Audios" })
        EXPECT_EQ(hiddenNames.count(uri), 1u) << uri;

    // Stream callers: the three plug-in hooks, the two ticks, the creator and the three setters.
    int callers = setters;
    for (const Node& node : declared) {
        const uint32_t flags = uint32_t(node->Flags);
        if (node->Name.rfind("Plugin", 0) == 0 || (flags & kAudioTick) || (uint32_t(node->GeneratedFlags) & 0x1))
            ++callers;
    }
    EXPECT_EQ(callers, 9);
}

TEST_F(AudioApi, BothTicksRunEveryFrameAndHandOutCallbacks)
{
    for (const char* uri : { "Audio.Tick", "Audio.RFAudio.Tick" }) {
        SCOPED_TRACE(uri);
        Node tick = QEN::gAPI->Find(uri);
        ASSERT_TRUE(tick);
        EXPECT_NE(uint32_t(tick->Flags) & kAudioTick, 0u);
        EXPECT_EQ(tick->TickCallInterval, 0.0f);
    }
    // The plug-in start hands out a callback too: its node is a callback member.
    const Node start = QEN::gAPI->Find("Audio.PluginStart");
    ASSERT_TRUE(start);
    EXPECT_NE(uint32_t(start->Flags) & kAudioCallback, 0u);
    const Node play = QEN::gAPI->Find("Audio.Play");
    ASSERT_TRUE(play);
    ASSERT_EQ(play->Children.size(), 9u);
    EXPECT_EQ(play->Children[3]->Default, "true");
    EXPECT_EQ(play->Children[5]->Default, "{0, 0, 0}");
    // The format methods are the base's virtual members copied into the class, no longer pure.
    const Node canImport = QEN::gAPI->Find("Audio.RFAudio.CanImport");
    ASSERT_TRUE(canImport);
    EXPECT_NE(uint32_t(canImport->GeneratedFlags) & 0x4u, 0u);
    EXPECT_EQ(uint32_t(canImport->Flags) & 0x8000u, 0u);
}
