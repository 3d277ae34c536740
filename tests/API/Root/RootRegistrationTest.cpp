// The completeness check of the Root registration: after the real start-up registration on the real description,
// every declared member is bound or named with its reason in the exceptions file, and only declared nodes are marked.
#include "API/Root/RootModule.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFCacheFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/system/Timer.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/Variant.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "Base/LogCapture.h"
#include "Base/PropertyGetter.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/GeneratedFlagIndex.h"
#include "Engine/Lua/GlueRecords.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using RegNode = QEN::StrongPtr<APINode>;

String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The exceptions file as the generator reads it: the first word of each line outside comments.
std::map<String, String> ReadExceptions()
{
    std::map<String, String> entries;
    for (String line : QEN::SplitString(ReadSource("API/Root/RootGlueExceptions.txt"), "\n")) {
        const size_t comment = line.find('#');
        if (comment != String::npos)
            line.erase(comment);
        line = QEN::TrimString(line, " \t\r");
        const size_t space = line.find(' ');
        if (!line.empty())
            entries[line.substr(0, space)] = space == String::npos ? String() : line.substr(space + 1);
    }
    return entries;
}

bool Generated(const APINode& node, Enum_APINodeGeneratedFlags flag)
{
    return (uint32_t(node.GeneratedFlags) & uint32_t(flag)) != 0;
}

constexpr uint32_t kHiddenKinds = uint32_t(Enum_APINodeGeneratedFlags::E_getter)
    | uint32_t(Enum_APINodeGeneratedFlags::E_setter) | uint32_t(Enum_APINodeGeneratedFlags::E_callbacker)
    | uint32_t(Enum_APINodeGeneratedFlags::E_sender) | uint32_t(Enum_APINodeGeneratedFlags::E_branches) | 0xFFE00u;

bool IsMember(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_function)
        || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags);
}

// The nodes the registration keeps: the description's members and the branch-list nodes of flow branch kinds.
bool IsDeclaredNode(const APINode& node)
{
    if (!IsMember(node) || node.Name.empty() || (node.IsSecret() && !node.Is(Enum_APINodeType::E_event)))
        return false;
    if ((uint32_t(node.GeneratedFlags) & kHiddenKinds) == 0)
        return true;
    return node.Is(Enum_APINodeType::E_function) && Generated(node, Enum_APINodeGeneratedFlags::E_branches);
}

RegNode HiddenNode(const APINode& property, Enum_APINodeGeneratedFlags kind)
{
    const int index = QEN::GeneratedFlagIndex(uint32_t(kind));
    if (index < 0 || size_t(index) >= property.GeneratedFunctions.size())
        return nullptr;
    return property.GeneratedFunctions[size_t(index)].lock();
}

class RootRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        mModule = QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::ResetGlueRegistrationTotals();
        Root::RegisterMembers();
    }
    void TearDown() override
    {
        mModule = nullptr;
        QEN::gAPI.reset();
    }

    // Calls visit for the module's members and every class member below it.
    template <class Visit> void EachNode(const RegNode& node, Visit&& visit)
    {
        for (const RegNode& child : node->Children) {
            if (!child)
                continue;
            visit(*child);
            if (child->Is(Enum_APINodeType::E_class))
                EachNode(child, visit);
        }
    }

    RegNode mModule;
};

TEST_F(RootRegistration, EveryDeclaredMemberHasItsCallersOrIsAnException)
{
    const std::map<String, String> exceptions = ReadExceptions();
    for (const auto& [uri, reason] : exceptions)
        EXPECT_FALSE(reason.empty()) << uri << ": an exception says why";
    auto excepted = [&](const String& uri) { return exceptions.count(uri) != 0; };
    std::vector<String> missing;
    EachNode(mModule, [&](const APINode& node) {
        if (!IsDeclaredNode(node) || node.IsSecret())
            return;
        const String uri = node.GetURI();
        RegNode owner = node.Parent.lock();
        if (excepted(uri) || (owner && owner->Is(Enum_APINodeType::E_class) && excepted(owner->GetURI())))
            return;
        if (node.Is(Enum_APINodeType::E_property)) {
            if (!node.LuaCaller)
                missing.push_back(uri + " (getter)");
            RegNode setter = HiddenNode(node, Enum_APINodeGeneratedFlags::E_setter);
            const bool setterExcepted = setter && excepted(setter->GetURI());
            if (!node.Has(Enum_APINodeFlags::E_readonly) && !setterExcepted && !node.LuaSetter)
                missing.push_back(uri + " (setter)");
            // The hidden nodes carry the same callers, the setter node its stream setter too. A copy of an inherited
            // property has none of its own: the hidden nodes are the base's.
            if (Generated(node, Enum_APINodeGeneratedFlags::E_spawn)
                || Generated(node, Enum_APINodeGeneratedFlags::E_overrider))
                return;
            RegNode getter = HiddenNode(node, Enum_APINodeGeneratedFlags::E_getter);
            if (getter && getter->LuaCaller != node.LuaCaller)
                missing.push_back(getter->GetURI());
            if (setter && !setterExcepted && !node.Has(Enum_APINodeFlags::E_readonly)
                && (!setter->ScripterCaller || setter->LuaCaller != node.LuaSetter))
                missing.push_back(setter->GetURI());
            // An array property's element operations are members a script calls too. Its "_GetAt_" line stands for
            // the reading operations, its "_Add_" line (or the setter's) for the writing ones.
            RegNode readers = HiddenNode(node, Enum_APINodeGeneratedFlags::E_arrayer_getat);
            RegNode writers = HiddenNode(node, Enum_APINodeGeneratedFlags::E_arrayer_add);
            for (uint32_t kind = uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_add);
                 kind <= uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_size); kind <<= 1) {
                RegNode operation = HiddenNode(node, Enum_APINodeGeneratedFlags(kind));
                if (!operation || operation->LuaCaller || excepted(operation->GetURI()))
                    continue;
                const bool reads = kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getat)
                    || kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_getbackat)
                    || kind == uint32_t(Enum_APINodeGeneratedFlags::E_arrayer_size);
                const RegNode& leading = reads ? readers : writers;
                if ((leading && excepted(leading->GetURI())) || (!reads && setterExcepted))
                    continue;
                missing.push_back(operation->GetURI());
            }
            return;
        }
        if (!node.Is(Enum_APINodeType::E_function))
            return;
        const bool constructor = Generated(node, Enum_APINodeGeneratedFlags::E_constructor);
        if (node.Has(Enum_APINodeFlags::E_intrinsic) || node.Has(Enum_APINodeFlags::E_branches)
            || Generated(node, Enum_APINodeGeneratedFlags::E_branches)
            || Generated(node, Enum_APINodeGeneratedFlags::E_cloner) || (node.Name[0] == '_' && !constructor))
            return;
        if (!node.LuaCaller)
            missing.push_back(uri + " (Lua caller)");
        const bool streamed = constructor || node.Has(Enum_APINodeFlags::E_tick)
            || node.Has(Enum_APINodeFlags::E_callback) || (node.Visibility >= 10 && node.Visibility <= 13)
            || (node.NetworkFlags & 0x3) != 0 || node.Name.rfind("Plugin", 0) == 0;
        if (streamed && !excepted(uri + ":stream") && !node.ScripterCaller)
            missing.push_back(uri + " (stream caller)");
    });
    String list;
    for (const String& uri : missing)
        list += "  " + uri + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " declared member(s) without callers:\n" << list;
}

TEST_F(RootRegistration, OnlyDeclaredNodesAreMarkedRegistered)
{
    constexpr int32_t registered = int32_t(Enum_APINodeGeneratedFlags::E_registered);
    int marked = 0;
    int declared = 0;
    EachNode(mModule, [&](const APINode& node) {
        const bool isMarked = (node.GeneratedFlags & registered) != 0;
        const bool isDeclared = IsDeclaredNode(node);
        marked += isMarked ? 1 : 0;
        declared += isDeclared ? 1 : 0;
        EXPECT_EQ(isMarked, isDeclared) << node.GetURI();
    });
    EXPECT_EQ(marked, declared);
    EXPECT_EQ(QEN::GlueRegistrationTotals().declared, declared);
}

// An engine object's serialization hook runs the object's own Serialize, also through the node of a base class.
TEST_F(RootRegistration, ObjectSerializationHooksRunTheObjectsOwnSerialize)
{
    for (const char* uri : { "Root.Resource", "Root.Image", "Root.RFNull", "Root.Timer", "Root.Project" }) {
        SCOPED_TRACE(uri);
        RegNode type = QEN::gAPI->Find(uri);
        ASSERT_TRUE(type);
        EXPECT_TRUE(type->Get_SerializeFunction());
    }
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    image->Width = 7;
    // The getter hands its value over through the variant access the type registration installs.
    Root::VariantPropertyAccess::Install();
    QEN::PropertyGetter getter({ "Width" }, { -1 });
    getter.mVariant = Root::Variant();
    QEN::CheckPointer(QEN::gAPI->Find("Root.Resource"))->Get_SerializeFunction()(image.Ptr(), &getter);
    const auto* value = std::any_cast<Root::Variant>(&getter.mVariant);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->ToString(), "7");
}

// Arrays stored through their stream setters point their elements back at the owner; a null element is refused
// whole, leaving the array as it was.
TEST_F(RootRegistration, OwnerArraysLinkTheirElementsThroughTheStreamSetters)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::StrongPtr<Root::Resource> resource = Root::Resource::Func__New();
    QEN::StrongPtr<Root::RFNull> format = Root::RFNull::Func__New();
    struct Case {
        const char* setter;
        QEN::Abstract* owner;
        QEN::StrongPtr<QEN::Abstract> element;
        std::function<QEN::Abstract*()> linked;
    } cases[] = {
        { "Root.Project._Set_Resources", project.Ptr(), resource, [&] { return resource->Project.lock().Ptr(); } },
        { "Root.Resource._Set_Formats", resource.Ptr(), format, [&] { return format->Resource.lock().Ptr(); } },
        { "Root.Resource._Set_LinkedFormats", resource.Ptr(), format, [&] { return format->Resource.lock().Ptr(); } },
        { "Root.Resource._Set_MutedFormats", resource.Ptr(), format, [&] { return format->Resource.lock().Ptr(); } },
        { "Root.Resource._Set_MutedLinkedFormats", resource.Ptr(), format,
            [&] { return format->Resource.lock().Ptr(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        RegNode setter = QEN::gAPI->Find(c.setter);
        ASSERT_TRUE(setter && setter->ScripterCaller);
        Root::StreamMemory refused;
        refused.Func_WriteArrayPointer({ c.element, nullptr });
        refused.Set_Seek(0);
        QEN::LogCapture log;
        setter->ScripterCaller(refused, c.owner, nullptr);
        EXPECT_EQ(c.linked(), nullptr);
        const String text = "Parameter stream: Unexpected null pointer of type: "
            + String(c.element == resource ? "Root.Resource" : "Root.ResourceFormat");
        EXPECT_EQ(refused.Get_Error(), text);
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, text)) << log.Text();
        Root::StreamMemory stream;
        stream.Func_WriteArrayPointer({ c.element });
        stream.Set_Seek(0);
        setter->ScripterCaller(stream, c.owner, nullptr);
        EXPECT_EQ(c.linked(), c.owner);
        format->Resource.reset();
    }
    EXPECT_EQ(project->Resources.size(), 1u);
    EXPECT_EQ(resource->Formats.size(), 1u);
}

// The reference registration's totals are 3,633 records, 1,504 declared, 613 stream callers, 3,063 Lua callers and
// 462 Lua setters. The records here store fewer: the glue of a few members is written by hand and stored outside
// them (counted in BoundNodesOfTheWholeTree, which reaches the reference's totals). What the records reach is pinned
// too: a member that goes missing, or one that is added, fails.
constexpr int kStreamCallersReached = 605;
constexpr int kLuaCallersReached = 2954;
constexpr int kLuaSettersReached = 461;

TEST_F(RootRegistration, TotalsOfTheRun)
{
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    std::cout << "Root registration: " << totals.records << " records, " << totals.declared << " declared, "
              << totals.streamCallers << " stream callers, " << totals.luaCallers << " Lua callers, "
              << totals.luaSetters << " Lua setters\n";
    RecordProperty("records", totals.records);
    RecordProperty("declared", totals.declared);
    RecordProperty("streamCallers", totals.streamCallers);
    RecordProperty("luaCallers", totals.luaCallers);
    RecordProperty("luaSetters", totals.luaSetters);
    EXPECT_EQ(totals.records, 3633);
    EXPECT_EQ(totals.declared, 1504);
    EXPECT_EQ(totals.streamCallers, kStreamCallersReached);
    EXPECT_EQ(totals.luaCallers, kLuaCallersReached);
    EXPECT_EQ(totals.luaSetters, kLuaSettersReached);
}

// What a script finds bound after the registration, hand-written glue and generated glue together: the nodes of the
// module's whole tree that carry a stream caller, a Lua caller or a Lua setter. The reference stores 613 stream
// callers, 3,063 Lua callers and 462 Lua setters; five of its Lua callers are second stores into a node already
// served (the callback callers of CCallback's four calls and of Timer.Tick), which a walk of the nodes counts once.
constexpr int kSecondStores = 5;

TEST_F(RootRegistration, BoundNodesOfTheWholeTree)
{
    // The start-up order: the types with the hand-written glue, then the generated members.
    Root::RegisterTypes();
    Root::RegisterMembers();
    int stream = 0;
    int lua = 0;
    int setters = 0;
    std::function<void(const RegNode&)> walk = [&](const RegNode& node) {
        for (const RegNode& child : node->Children) {
            if (!child)
                continue;
            stream += child->ScripterCaller ? 1 : 0;
            lua += child->LuaCaller ? 1 : 0;
            setters += child->LuaSetter ? 1 : 0;
            walk(child);
        }
    };
    walk(mModule);
    EXPECT_EQ(stream, 613);
    EXPECT_EQ(lua, 3063 - kSecondStores);
    EXPECT_EQ(setters, 462);
    // The hand-written members counted above, each bound.
    for (const char* uri : { "Root.LogEntry._New", "Root.LogEntry._New2", "Root.RFPackageEntry._Set_Package",
             "Root._Branches_BranchSwitch", "Root._Branches_BranchOnce", "Root._Branches_BranchTimes",
             "Root._Branches_BranchDifference", "Root._Branches_BranchRange" }) {
        SCOPED_TRACE(uri);
        RegNode node = QEN::gAPI->Find(uri);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->ScripterCaller);
    }
}

// Every array view of a variant has each writing operation bound for scripts once the types are registered.
TEST_F(RootRegistration, VariantArrayViewWritersAreBound)
{
    Root::RegisterTypes();
    Root::RegisterMembers();
    for (const char* view :
        { "Bool", "Byte", "Short", "Int", "Long", "Float", "Double", "String", "Pointer", "Weak" }) {
        for (const char* operation :
            { "Add", "InsertAt", "Insert", "RemoveAt", "Remove", "SetAt", "SetBackAt", "Clear" }) {
            const String uri = String("Root.Variant._") + operation + "_ValueArray" + view;
            SCOPED_TRACE(uri);
            RegNode node = QEN::gAPI->Find(uri);
            ASSERT_TRUE(node);
            EXPECT_TRUE(node->LuaCaller);
        }
    }
}

// A cache format's stream setter takes only its own files: another object arrives as an empty handle (logged), and
// an empty element refuses the whole assignment.
TEST_F(RootRegistration, CacheFilesStreamSetterTakesOnlyFiles)
{
    QEN::StrongPtr<Root::RFCacheFiles> format = Root::RFCacheFiles::Func__New();
    RegNode setter = QEN::gAPI->Find("Root.RFCacheFiles._Set_Files");
    ASSERT_TRUE(setter && setter->ScripterCaller);
    const String empty = "Parameter stream: Unexpected null pointer of type: Root.ResourceCacheFile";
    struct Case {
        const char* name;
        QEN::Array<QEN::StrongPtr<QEN::Abstract>> elements;
        const char* logged;
    } cases[] = {
        { "an empty element", { Root::ResourceCacheFile::Func__New("a", "b"), nullptr }, "" },
        { "another object", { Root::ResourceCacheFile::Func__New("a", "b"), Root::RFNull::Func__New() },
            "Value of type 'Root.ResourceCacheFile' expected; found: Root.RFNull" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root::StreamMemory stream;
        stream.Func_WriteArrayPointer(c.elements);
        stream.Set_Seek(0);
        QEN::LogCapture log;
        setter->ScripterCaller(stream, format.Ptr(), nullptr);
        EXPECT_TRUE(format->Files.empty());
        EXPECT_EQ(stream.Get_Error(), empty);
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, empty)) << log.Text();
        if (*c.logged)
            EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, c.logged)) << log.Text();
    }
    QEN::StrongPtr<Root::ResourceCacheFile> file = Root::ResourceCacheFile::Func__New("text/plain", "aa");
    Root::StreamMemory stream;
    stream.Func_WriteArrayPointer({ file });
    stream.Set_Seek(0);
    setter->ScripterCaller(stream, format.Ptr(), nullptr);
    ASSERT_EQ(format->Files.size(), 1u);
    EXPECT_EQ(format->Files[0], file);
}

// A loose copy made through a class's type node: equal to its source but another object, held by no handle (its weak
// self pointer is empty), changed on its own, and freed through the node's release hook.
template <class T> void CheckLooseCopy(const char* uri, const QEN::StrongPtr<T>& source, void (*change)(T&))
{
    SCOPED_TRACE(uri);
    RegNode node = QEN::gAPI->Find(uri);
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->Get_CopyFunction());
    ASSERT_TRUE(node->Get_ReleaseFunction());
    ASSERT_TRUE(node->Get_EqualFunction());
    auto* copy = static_cast<T*>(node->Get_CopyFunction()(source.Ptr()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.Ptr());
    EXPECT_FALSE(copy->GetThis().lock());
    EXPECT_TRUE(node->Get_EqualFunction()(copy, source.Ptr()));
    change(*copy);
    EXPECT_FALSE(node->Get_EqualFunction()(copy, source.Ptr()));
    node->Get_ReleaseFunction()(copy);
    // Without a source the copy is a default object.
    void* fresh = node->Get_CopyFunction()(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(static_cast<T*>(fresh)->GetThis().lock());
    node->Get_ReleaseFunction()(fresh);
}

TEST_F(RootRegistration, EngineClassesCopyThroughTheirTypeNodeOutsideAnyHandle)
{
    Root::RegisterTypes();
    Root::RegisterMembers();
    QEN::StrongPtr<Root::Timer> timer = Root::Timer::Func__New();
    timer->Ticks = 7;
    CheckLooseCopy<Root::Timer>("Root.Timer", timer, [](Root::Timer& copy) { copy.Ticks = 8; });
    QEN::StrongPtr<Root::RFCacheFiles> format = Root::RFCacheFiles::Func__New();
    format->Files.push_back(Root::ResourceCacheFile::Func__New("text/plain", "aa"));
    CheckLooseCopy<Root::RFCacheFiles>("Root.RFCacheFiles", format,
        [](Root::RFCacheFiles& copy) { copy.Files.push_back(Root::ResourceCacheFile::Func__New("image/png", "bb")); });
    EXPECT_EQ(format->Files.size(), 1u);
    // An abstract type makes no copy and its values are never equal, not even one to itself.
    QEN::StrongPtr<Root::RFNull> null = Root::RFNull::Func__New();
    Root::StreamMemory stream;
    const struct {
        const char* uri;
        const void* value;
    } abstracts[] = { { "Root.ResourceFormat", static_cast<const Root::ResourceFormat*>(null.Ptr()) },
        { "Root.Stream", static_cast<const Root::Stream*>(&stream) }, { "Root.Database", nullptr },
        { "Root.DatabaseResult", nullptr } };
    for (const auto& type : abstracts) {
        SCOPED_TRACE(type.uri);
        RegNode node = QEN::gAPI->Find(type.uri);
        ASSERT_TRUE(node && node->Get_CopyFunction() && node->Get_EqualFunction());
        EXPECT_EQ(node->Get_CopyFunction()(type.value), nullptr);
        EXPECT_EQ(node->Get_CopyFunction()(nullptr), nullptr);
        EXPECT_FALSE(node->Get_EqualFunction()(type.value, type.value));
    }
    // The generic structure copy refuses every class node, so no variant or script is ever handed a loose copy.
    QEN::LogCapture log;
    EXPECT_EQ(QEN::gAPI->Find("Root.Timer")->CopyStructure(timer.Ptr()), nullptr);
    EXPECT_TRUE(log.Contains(
        Root::Enum_LogLevel::E_Warning, "Cannot create copy of class that is not actually a structure: Root.Timer"))
        << log.Text();
}

} // namespace
