// The GUI registration on the real descriptions: exactly the kept nodes are marked, every hidden node is looked up,
// each declared member is bound or named with its reason, and a description that lacks a class stops the start-up.
#include "API/GUI/Button.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/Notebook.h"
#include "API/GUI/Picture.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/system/Timer.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/GeneratedFlagIndex.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/LuaScripter.h"
#include "GUI/GUIHandles.gen.h"
#include "LuaEval.h"
#include "LuaKind.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using GUINode = QEN::StrongPtr<APINode>;

constexpr int32_t kGUIRegistered = int32_t(Enum_APINodeGeneratedFlags::E_registered);

String ReadGUISource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<String, String> ReadGUIExceptions()
{
    std::map<String, String> entries;
    for (String line : QEN::SplitString(ReadGUISource("API/GUI/GUIGlueExceptions.txt"), "\n")) {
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

// A kept node: a described member, enum or event, a creation or copy node, or a copy of an inherited member.
bool IsKept(const APINode& node)
{
    constexpr uint32_t hidden = uint32_t(Enum_APINodeGeneratedFlags::E_getter)
        | uint32_t(Enum_APINodeGeneratedFlags::E_setter) | uint32_t(Enum_APINodeGeneratedFlags::E_callbacker)
        | uint32_t(Enum_APINodeGeneratedFlags::E_sender) | uint32_t(Enum_APINodeGeneratedFlags::E_branches) | 0xFFE00u;
    const bool member = node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_function)
        || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags);
    return member && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & hidden) == 0;
}

// Reads the two descriptions the start-up reads for a GUI project, the GUI one possibly changed.
GUINode BuildGUITree(const String& guiText)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadGUISource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    GUINode module = QEN::gAPI->ReadPluginText(guiText);
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    return module;
}

class GUIRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        mModule = BuildGUITree(ReadGUISource("API/GUI/GUI.xml"));
        QEN::ResetGlueRegistrationTotals();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
    }
    void TearDown() override
    {
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        mModule = nullptr;
        QEN::gAPI.reset();
    }

    template <class Visit> void EachNode(const GUINode& node, Visit&& visit)
    {
        for (const GUINode& child : node->Children) {
            visit(*child);
            if (child->Is(Enum_APINodeType::E_class))
                EachNode(child, visit);
        }
    }

    GUINode mModule;
};

TEST_F(GUIRegistration, ExactlyTheKeptNodesAreMarked)
{
    int marked = 0;
    EachNode(mModule, [&](const APINode& node) {
        const bool isMarked = (node.GeneratedFlags & kGUIRegistered) != 0;
        marked += isMarked ? 1 : 0;
        EXPECT_EQ(isMarked, IsKept(node)) << node.GetURI();
    });
    EXPECT_EQ(marked, 611);
    const QEN::GlueTotals& totals = QEN::GlueRegistrationTotals();
    EXPECT_EQ(totals.declared, 611);
    // Every look-up of the tables is made, with or without a caller to store.
    EXPECT_EQ(totals.records, 1683);
}

TEST_F(GUIRegistration, HiddenNodesFollowTheirProperties)
{
    struct Case {
        const char* uri;
        bool exists;
        bool marked;
    };
    const Case cases[] = {
        { "GUI.Window.Caption", true, true },
        { "GUI.Window._Get_Caption", true, false },
        { "GUI.Window._Set_Caption", true, false },
        { "GUI.Window.Closed", true, true },
        { "GUI.Control._Branch_Visible", true, false },
        { "GUI.Control._Get_Visible", false, false },
        { "GUI.Control._Copy", true, true },
        { "GUI.Control.ControlAlignment", true, true },
        { "GUI.Picture.Font", true, true },
        { "GUI.Picture._Get_Font", false, false },
        { "GUI.Picture._Set_TextColor", false, false },
        { "GUI.Button.ConcreteTheme", true, true },
        { "GUI.Button._Get_ConcreteTheme", false, false },
        { "GUI.RFFont.FileFilters", true, true },
        { "GUI.RFFont._Get_FileFilters", false, false },
        { "GUI.Clipboard._New", false, false },
        { "GUI.GraphicListboxItem._New2", true, true },
        { "GUI.GraphicListboxItem._Clone", false, false },
        { "GUI.RenderContext._New2", true, true },
        { "GUI.GraphicListbox._Add_SelectedRecursiveKeys", false, false },
        { "GUI._Clear_Windows", true, false },
        { "GUI._Add_FontFamilies", false, false },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.uri);
        GUINode node = QEN::gAPI->Find(item.uri);
        ASSERT_EQ(bool(node), item.exists);
        if (node) {
            EXPECT_EQ((node->GeneratedFlags & kGUIRegistered) != 0, item.marked);
        }
    }
    // Events, enums and copy nodes keep no caller.
    for (const char* uri : { "GUI.Window.Closed", "GUI.Control._Copy", "GUI.Canvas.CanvasRenderer" }) {
        GUINode node = QEN::gAPI->Find(uri);
        EXPECT_FALSE(node->ScripterCaller || node->LuaCaller || node->LuaSetter) << uri;
    }
}

// The completeness rule: a declared member without its callers is named in the exceptions, or its class is.
TEST_F(GUIRegistration, EveryDeclaredMemberIsBoundOrExcepted)
{
    const std::map<String, String> exceptions = ReadGUIExceptions();
    for (const auto& [uri, reason] : exceptions) {
        EXPECT_FALSE(reason.empty()) << uri;
        EXPECT_TRUE(QEN::gAPI->Find(uri)) << uri << ": names no node";
    }
    std::vector<String> missing;
    EachNode(mModule, [&](const APINode& node) {
        if (!IsKept(node) || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
            || node.Is(Enum_APINodeType::E_flags) || node.Name == "_Copy")
            return;
        const String uri = node.GetURI();
        GUINode owner = node.Parent.lock();
        if (exceptions.count(uri) || (owner->Is(Enum_APINodeType::E_class) && exceptions.count(owner->GetURI())))
            return;
        if (!node.LuaCaller)
            missing.push_back(uri);
    });
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST_F(GUIRegistration, TheTickIsBoundAndRegistered)
{
    GUINode tick = QEN::gAPI->Find("GUI.Tick");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick, GUI::g_function_GUI_Tick);
    EXPECT_TRUE(tick->ScripterCaller);
    EXPECT_TRUE(tick->LuaCaller);
    int registered = 0;
    for (const Root::Callback& entry : Root::SystemInfo::GetTicks())
        registered += entry.Function.lock() == tick ? 1 : 0;
    EXPECT_EQ(registered, 1);
    const Root::Callback callback = GUI::Func__Callback_Tick();
    EXPECT_EQ(callback.Function.lock(), tick);
    EXPECT_FALSE(callback.This.lock());
}

// The window resource's URI look-up goes into its type node; without a bound type the registration reports it and
// goes on.
TEST_F(GUIRegistration, TheWindowResourceFindsItsURIOrTheMissingTypeIsReported)
{
    GUINode type = Root::NodeOf(GUI::WindowResource::sType);
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->Get_FindURI());
    const QEN::WeakPtr<QEN::TypeNode> kept = GUI::WindowResource::sType;
    GUI::WindowResource::sType.reset();
    {
        QEN::LogCapture log;
        GUI::RegisterWindowResourceURI(nullptr);
        EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Type is not registered.")) << log.Text();
    }
    GUI::WindowResource::sType = kept;
}

// Every class with a creator copies through its type node as a loose object: equal to its source, held by no handle,
// freed through the node's release hook.
TEST_F(GUIRegistration, ClassesCopyThroughTheirTypeNodeOutsideAnyHandle)
{
    int classes = 0;
    EachNode(mModule, [&](const APINode& node) {
        if (!node.Is(Enum_APINodeType::E_class) || !node.Get_NewFunction())
            return;
        ++classes;
        EXPECT_TRUE(node.Get_CopyFunction() && node.Get_ReleaseFunction()) << node.GetURI();
    });
    EXPECT_EQ(classes, 31);
    QEN::StrongPtr<GUI::Button> button = GUI::Button::Func__New();
    button->Text = "OK";
    GUINode node = QEN::gAPI->Find("GUI.Button");
    ASSERT_TRUE(node && node->Get_CopyFunction() && node->Get_EqualFunction());
    auto* copy = static_cast<GUI::Button*>(node->Get_CopyFunction()(button.Ptr()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, button.Ptr());
    EXPECT_FALSE(copy->GetThis().lock());
    EXPECT_TRUE(node->Get_EqualFunction()(copy, button.Ptr()));
    copy->Text = "Cancel";
    EXPECT_FALSE(node->Get_EqualFunction()(copy, button.Ptr()));
    EXPECT_EQ(button->Text, "OK");
    node->Get_ReleaseFunction()(copy);
}

// A class node the description lacks: reported once by the type registration; the member registration names the class
// and its first member with the description they belong in, leaves them unbound and binds the classes after it.
TEST(GUIRegistrationGaps, AMissingClassIsReportedAndTheClassesAfterItAreBound)
{
    String text = ReadGUISource("API/GUI/GUI.xml");
    const size_t start = text.find("    <class Name=\"Popup\"");
    ASSERT_NE(start, String::npos);
    const String closing = "    </class>\n";
    text.erase(start, text.find(closing, start) + closing.size() - start);
    BuildGUITree(text);
    {
        QEN::LogCapture log;
        GUI::RegisterTypes();
        int reported = 0;
        for (const QEN::LogRecord& entry : log.Entries())
            reported += entry.message == "Could not register type." && entry.level == Root::Enum_LogLevel::E_Error;
        EXPECT_EQ(reported, 1) << log.Text();
        EXPECT_EQ(log.Count(), 1u) << log.Text();
    }
    QEN::LogCapture log;
    GUI::RegisterMembers();
    const std::vector<QEN::LogRecord> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u) << log.Text();
    EXPECT_EQ(entries[0].level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(entries[0].message, "API/GUI.xml does not describe GUI.Popup that the player binds: left unbound.");
    EXPECT_EQ(entries[1].level, Root::Enum_LogLevel::E_Error);
    EXPECT_EQ(entries[1].message.rfind("API/GUI.xml does not describe GUI.Popup.", 0), 0u) << entries[1].message;
    EXPECT_TRUE(QEN::gAPI->Find("GUI.Window.Caption")->LuaCaller);
    QEN::gAPI.reset();
}

// Scripts on the Root and GUI trees, both registered as the start-up registers them.
class GUILua : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        mModule = BuildGUITree(ReadGUISource("API/GUI/GUI.xml"));
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::gEngine = nullptr;
        m_engine.reset();
        mModule = nullptr;
        QEN::Abstract::sType.reset();
        QEN::gAPI.reset();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return QENTest::EvalChunk(state, chunk);
    }

    struct ChunkCase {
        const char* chunk;
        const char* result;
    };
    // Each chunk's result (or its error text).
    void ExpectResults(std::initializer_list<ChunkCase> cases)
    {
        for (const ChunkCase& item : cases) {
            SCOPED_TRACE(item.chunk);
            EXPECT_EQ(Eval(item.chunk), item.result);
        }
    }

    GUINode mModule;
    std::unique_ptr<QEN::Engine> m_engine;
};

// The tick's maker hands back a callback of the module's tick instead of running it, whatever it is given.
TEST_F(GUILua, TheTickMakerReturnsACallbackAndChecksNothing)
{
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        { "return " QEN_LUA_KIND "(GUI.Tick())", "Class__NewCPtr__Root__Callback" },
        { "return GUI.Tick().Function.Name", "Tick" },
        { "return GUI.Tick(1, 2, 3).Function.Name", "Tick" },
        { "return GUI.Tick().Valid", "1" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
}

// A hidden node's Lua caller is its property's own function, so its messages name the property.
TEST_F(GUILua, HiddenNodesShareTheirPropertysFunctions)
{
    struct Case {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        { "local t = Root.Timer() t.Limit = 7 return t:_Get_Limit()", "7" },
        { "local t = Root.Timer() t:_Set_Limit(9) return t.Limit", "9" },
        { "local t = Root.Timer() t:_Set_Limit()",
            "test:1: Setter function 'Root::Timer::Limit' expected 1 argument, but 0 was provided. (Root.Timer.Limit: "
            "int)" },
        { "local t = Root.Timer() t:_Set_Limit(1, 2)",
            "test:1: Setter function 'Root::Timer::Limit' expected 1 argument, but 2 was provided. (Root.Timer.Limit: "
            "int)" },
        // A Lua boolean counts as 1 or 0 where a bool is read.
        { "local t = Root.Timer() t.Started = true return t:_Branch_Started()", "1" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
}

// A GUI setter takes from its parameter stream only what fits its parameter: a handle of another class arrives as
// null, and an array count below zero or beyond the bytes left reads as no elements, with the stream's error set.
TEST_F(GUILua, SetterStreamsGiveNothingThatDoesNotFitTheParameter)
{
    QEN::LogCapture log;
    QEN::StrongPtr<GUI::Picture> picture = GUI::Picture::Func__New();
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    picture->Image = image;
    {
        // The stream keeps weak references: the timer must outlive the call.
        const QEN::StrongPtr<Root::Timer> timer = Root::Timer::Func__New();
        Root::StreamMemory parameters;
        parameters.Func_WritePointer(timer);
        parameters.Set_Seek(0);
        QEN::gAPI->Find("GUI.Picture._Set_Image")->Func_Call(parameters, picture);
    }
    EXPECT_FALSE(picture->Image.lock()) << "the timer is no image";
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Value of type 'Root.Image' expected; found: Root.Timer"))
        << log.Text();

    struct Case {
        int32_t count;
        int tabsWritten;
    };
    const Case cases[] = { { -1, 0 }, { -2147483647 - 1, 0 }, { 2147483647, 1 }, { 1000000, 2 } };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.count);
        QEN::StrongPtr<GUI::Notebook> notebook = GUI::Notebook::Func__New();
        notebook->Func__Add_Tabs(GUI::NotebookTab());
        Root::StreamMemory parameters;
        parameters.Func_WriteInt(item.count);
        for (int i = 0; i < item.tabsWritten; ++i)
            parameters.Func_WriteString("tab");
        parameters.Set_Seek(0);
        QEN::gAPI->Find("GUI.Notebook._Set_Tabs")->Func_Call(parameters, notebook);
        EXPECT_TRUE(notebook->Tabs.empty()) << "the setter got an empty array";
        EXPECT_EQ(
            parameters.Get_Error(), "Array count out of range in parameter stream: " + std::to_string(item.count));
    }
}

// A Lua boolean counts as 1 or 0 where a GUI setter reads a bool or an integer.
TEST_F(GUILua, LuaBooleansSetBoolAndIntegerPropertiesAsOneOrZero)
{
    ExpectResults({
        { "local p = GUI.Picture() p.Enabled = false return p.Enabled", "0" },
        { "local p = GUI.Picture() p.Enabled = false p.Enabled = true return p.Enabled", "1" },
        { "local p = GUI.Picture() p.Border = true return p.Border", "1" },
        { "local p = GUI.Picture() p.Border = 5 p.Border = false return p.Border", "0" },
        { "local n = GUI.Notebook() n.TabDirection = true return n.TabDirection", "1" },
    });
}

// Borrowed GUI records go through the shared guard: a field changed through the script changes the object, a field
// keeps its object alive, and an element kept after its array dropped it is null.
TEST_F(GUILua, BorrowedGUIRecordsAreCheckedAndKeepTheirOwners)
{
    ExpectResults({
        { "local g = GUI.GraphicListbox() local c = g.ArrowColor c.Red = 9 return g.ArrowColor.Red", "9" },
        { "local g = GUI.GraphicListbox() local a, b = g.ArrowColor, g.ArrowColor a.Green = 4 return b.Green", "4" },
        { "local i = GUI.GraphicListboxItem._New() local s = i.Size s.X = 5 return i.Size.X", "5.0" },
        { "local c = (function() local g = GUI.GraphicListbox() g.ArrowColor.Blue = 7 return g.ArrowColor end)() "
          "collectgarbage() collectgarbage() return c.Blue",
            "7" },
        { "local n = GUI.Notebook() n:_Add_Tabs(GUI.NotebookTab()) n.Tabs[1].Text = 'one' return n.Tabs[1].Text",
            "one" },
        { "local n = GUI.Notebook() n:_Add_Tabs(GUI.NotebookTab()) local t = n.Tabs[1] n:_Clear_Tabs() return t.Text",
            "test:1: Structure of type 'GUI.NotebookTab' is null." },
    });
}

} // namespace
