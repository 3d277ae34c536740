// The members a stylesheet sets and the override marks the code keeps are one list: an object of every class of the
// modules whose classes keep marks is walked by a recording serializer, and the names it stores marks under are
// exactly the properties flagged "style" that a stylesheet finds on the class, each mark right after its property. A
// stylesheet then sets each such colour, number and enumeration member and leaves every mark as it was. The other
// modules declare no style member and keep no mark.
#include "API/GUI/GUIModule.h"
#include "API/Game/GameModule.h"
#include "API/QRCode/QRCodeModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/project/Project.h"
#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Base/PropertyGetter.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Node = QEN::StrongPtr<APINode>;

// The modules whose classes keep override marks; the tree also holds the descriptions their types name.
const char* const kMarkedModules[] = { "GUI", "QRCode", "Game" };
const char* const kTreeModules[] = { "GUI", "OpenGL", "QRCode", "Audio", "Game" };

String ReadSource(const String& relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What one walk of an object stores at its own level: its members in order, and a mark where one is stored.
class MarkRecorder : public QEN::Serial {
public:
    struct Entry {
        String name;
        bool mark = false; // an override mark, not a member
        bool value = false; // the mark's value
    };
    std::vector<Entry> entries;

    std::set<String> Marks() const
    {
        std::set<String> names;
        for (const Entry& entry : entries) {
            if (entry.mark)
                names.insert(entry.name);
        }
        return names;
    }

    void Serialize(const char* name, QEN::Array<bool>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<double>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<float>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<int64_t>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<int16_t>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<uint8_t>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<int32_t>*) override { Member(name); }
    void Serialize(const char* name, QEN::Array<String>*) override { Member(name); }
    void Serialize(const char* name, const QEN::StringArray&, int32_t*, int32_t) override { Member(name); }
    void Serialize(const char* name, bool*, bool) override { Member(name); }
    void Serialize(const char* name, double*, double) override { Member(name); }
    void Serialize(const char* name, float*, float) override { Member(name); }
    void Serialize(const char* name, int64_t*, int64_t) override { Member(name); }
    void Serialize(const char* name, int32_t*, int32_t) override { Member(name); }
    void Serialize(const char* name, int16_t*, int16_t) override { Member(name); }
    void Serialize(const char* name, uint8_t*, uint8_t) override { Member(name); }
    void Serialize(const char* name, String*, const String&) override { Member(name); }
    void SerializeFlags(const char* name, const QEN::StringArray&, int64_t*, int64_t) override { Member(name); }
    void SerializeFlags(const char* name, const QEN::StringArray&, int32_t*, int32_t) override { Member(name); }
    void SerializeAPINode(const char* name, QEN::WeakPtr<QEN::TypeNode>*, const String&, bool) override
    {
        Member(name);
    }
    void SerializeResource(const char* name, QEN::WeakPtr<QEN::Abstract>*, QEN::StrongPtr<QEN::TypeNode>, const String&,
        bool*, bool) override
    {
        Member(name);
    }
    void SerializeObject(const char* name, QEN::Abstract*) override { Member(name); }
    void SerializeWeak(const char* name, QEN::WeakPtr<QEN::Abstract>*, bool) override { Member(name); }
    void SerializePointer(const char* name, QEN::StrongPtr<QEN::Abstract>*, bool) override { Member(name); }
    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override
    {
        Member(name);
        ++m_level;
        // Nothing below the object's own level is walked: the marks of parts and children are theirs.
        *count = 0;
        Serial::Begin(name, count, array, dynamic);
    }
    void End(const char* name, bool dynamic) override
    {
        --m_level;
        Serial::End(name, dynamic);
    }
    void SerializeOverride(const char* name, bool* mark) override
    {
        if (m_level == 0 && name)
            entries.push_back({ name, true, *mark });
    }

private:
    void Member(const char* name)
    {
        if (m_level == 0 && name)
            entries.push_back({ name, false, false });
    }

    int m_level = 0;
};

// The properties a stylesheet sets on the class: each name of the class and its bases whose nearest declaration, the
// one a stylesheet's look-up finds, is flagged style.
std::set<String> StyleMembersOf(const Node& type)
{
    std::set<String> names;
    std::set<const APINode*> seen;
    for (Node scope = type; scope && seen.insert(scope.Ptr()).second; scope = scope->Get_Type().lock()) {
        for (const Node& child : scope->Children) {
            if (!child->Is(Enum_APINodeType::E_property) || names.count(child->Name))
                continue;
            Node found = type->Func_FindChild({ child->Name }, true);
            if (found && found->Has(Enum_APINodeFlags::E_style))
                names.insert(child->Name);
        }
        if (!scope->Is(Enum_APINodeType::E_class))
            break;
    }
    return names;
}

template <class Visit> void EachClass(const Node& node, Visit&& visit)
{
    for (const Node& child : node->Children) {
        if (!child->Is(Enum_APINodeType::E_class))
            continue;
        visit(child);
        EachClass(child, visit);
    }
}

class StyleMembers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::Dpi = 96;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        for (const char* module : kTreeModules)
            QEN::gAPI->ReadPluginText(ReadSource(String("API/") + module + "/" + module + ".xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        QEN::LogCapture log;
        Root::RegisterTypes();
        GUI::RegisterTypes();
        QRCode::RegisterTypes();
        Game::RegisterTypes();
        // Some classes bind to the running project or to their members' nodes when they are made.
        Root::RegisterMembers();
        GUI::RegisterMembers();
        QRCode::RegisterMembers();
        Game::RegisterMembers();
        s_project = Root::Project::Func__New();
        Root::SystemInfo::Set_AppProject(s_project);
    }
    static void TearDownTestSuite()
    {
        Root::SystemInfo::Set_AppProject(nullptr);
        s_project = nullptr;
        QEN::gAPI.reset();
    }
    static inline QEN::StrongPtr<Root::Project> s_project;

    // Every class of the marked modules that can be made, with its object.
    static std::vector<std::pair<Node, QEN::StrongPtr<QEN::Abstract>>> Objects()
    {
        std::vector<std::pair<Node, QEN::StrongPtr<QEN::Abstract>>> objects;
        for (const char* module : kMarkedModules) {
            EachClass(QEN::gAPI->Find(module), [&](const Node& type) {
                if (type->Get_NewFunction())
                    objects.emplace_back(type, type->Get_NewFunction()());
            });
        }
        return objects;
    }
};

} // namespace

TEST_F(StyleMembers, EveryClassKeepsAMarkForExactlyTheMembersAStylesheetSets)
{
    std::set<const APINode*> covered;
    size_t marks = 0;
    for (const auto& [type, object] : Objects()) {
        SCOPED_TRACE(type->GetURI());
        ASSERT_TRUE(object);
        MarkRecorder recorder;
        object->Serialize(&recorder);
        EXPECT_EQ(recorder.Marks(), StyleMembersOf(type));
        marks += recorder.Marks().size();
        // Each mark follows its property, as the stored form keeps them.
        for (size_t i = 0; i < recorder.entries.size(); ++i) {
            const MarkRecorder::Entry& entry = recorder.entries[i];
            if (!entry.mark)
                continue;
            EXPECT_TRUE(i > 0 && !recorder.entries[i - 1].mark && recorder.entries[i - 1].name == entry.name)
                << entry.name;
            EXPECT_FALSE(entry.value) << entry.name << ": a new object's member comes from no one";
        }
        std::set<const APINode*> seen;
        for (Node scope = type; scope && seen.insert(scope.Ptr()).second; scope = scope->Get_Type().lock())
            covered.insert(scope.Ptr());
    }
    EXPECT_GT(marks, 150u);
    // Each class that declares a style member is walked, itself or through a class made from it.
    for (const char* module : kMarkedModules) {
        EachClass(QEN::gAPI->Find(module), [&](const Node& type) {
            for (const Node& child : type->Children) {
                if (child->Has(Enum_APINodeFlags::E_style))
                    EXPECT_TRUE(covered.count(type.Ptr())) << child->GetURI() << ": no object of its class walked";
            }
        });
    }
}

// The modules without marks: no member of their descriptions is flagged style, and none of their sources keeps a mark.
TEST_F(StyleMembers, TheOtherModulesHaveNoStyleMemberAndNoMark)
{
    const String plugins = ReadSource("API/plugins.xml");
    size_t modules = 0;
    for (size_t at = plugins.find("Name=\""); at != String::npos; at = plugins.find("Name=\"", at + 1)) {
        const String module = plugins.substr(at + 6, plugins.find('"', at + 6) - at - 6);
        if (std::find(std::begin(kMarkedModules), std::end(kMarkedModules), module) != std::end(kMarkedModules))
            continue;
        SCOPED_TRACE(module);
        ++modules;
        const String description = ReadSource("API/" + module + "/" + module + ".xml");
        for (size_t at = description.find(" Flags=\""); at != String::npos;
             at = description.find(" Flags=\"", at + 1)) {
            const size_t start = at + 8;
            const String flags = "," + description.substr(start, description.find('"', start) - start) + ",";
            EXPECT_EQ(flags.find(",style,"), String::npos) << flags;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(QENTest::SourceFolder()) / "API" / std::string(module))) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            EXPECT_EQ(text.str().find("m__Override_"), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(modules, 10u);
}

// A stylesheet sets every colour, number and enumeration style member of every class, and no mark moves.
TEST_F(StyleMembers, AStylesheetSetsEachStyleMemberAndLeavesTheMarks)
{
    const Node color = APINode::FindExisting("Root.Color");
    const Node floatType = APINode::FindExisting("float");
    size_t checked = 0;
    for (const auto& made : Objects()) {
        const Node& type = made.first;
        const QEN::StrongPtr<QEN::Abstract>& object = made.second;
        SCOPED_TRACE(type->GetURI());
        String css = type->GetURI() + " {";
        std::map<String, String> wanted; // member -> what a getter reads afterwards
        for (const String& name : StyleMembersOf(type)) {
            const Node member = type->Func_FindChild({ name }, true);
            const Node valueType = member->Get_Type().lock();
            if (valueType == color) {
                css += " " + name + ": #40ff8000;";
                wanted[name] = "64 255 128 0";
            } else if (valueType == floatType) {
                css += " " + name + ": 2.5;";
                wanted[name] = "2.5";
            } else if (valueType && valueType->Get_IsEnumInt() && !valueType->Children.empty()) {
                // The last constant, by its name.
                int32_t index = -1;
                String constant;
                for (const Node& child : valueType->Children) {
                    if (child->Is(Enum_APINodeType::E_const)) {
                        ++index;
                        constant = child->Name;
                    }
                }
                css += " " + name + ": " + constant + ";";
                wanted[name] = std::to_string(index);
            }
        }
        if (wanted.empty())
            continue;
        QEN::StrongPtr<Root::Stylesheet> sheet = Root::Stylesheet::Func__New();
        QEN::StrongPtr<Root::RFStylesheet> parsed = Root::RFStylesheet::Func__New();
        ASSERT_TRUE(parsed->ImportText(css + " }")) << css;
        sheet->AddFormat(parsed);
        QEN::LogCapture log;
        sheet->Func_Apply(object);
        EXPECT_EQ(log.Text(), "");
        for (const auto& [name, value] : wanted) {
            SCOPED_TRACE(name);
            auto read = [&](const QEN::StringArray& path) {
                QEN::PropertyGetter getter(path, QEN::Array<int32_t>(path.size(), -1));
                object->Serialize(&getter);
                const auto* got = std::any_cast<Root::Variant>(&getter.mVariant);
                return got ? *got : Root::Variant();
            };
            String found;
            if (value.find(' ') != String::npos) {
                for (const char* part : { "Alpha", "Red", "Green", "Blue" })
                    found += (found.empty() ? "" : " ") + std::to_string(read({ name, part }).Get_Int());
            } else if (value == "2.5") {
                found = read({ name }).Get_Float() == 2.5f ? "2.5" : std::to_string(read({ name }).Get_Float());
            } else {
                found = std::to_string(read({ name }).Get_Int());
            }
            EXPECT_EQ(found, value);
            ++checked;
        }
        MarkRecorder recorder;
        object->Serialize(&recorder);
        for (const MarkRecorder::Entry& entry : recorder.entries)
            EXPECT_FALSE(entry.mark && entry.value) << entry.name << ": the stylesheet set the mark";
    }
    EXPECT_GT(checked, 120u);
}
