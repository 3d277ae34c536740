// Scripted members of script-defined classes in live mode, on the real Lua engine: the getter script gives
// the value that is written, the setter script takes the value that is read, and a script that waits is
// waited for while the event pump drives the frames.
#include "Engine/LuaTestApi.h"
#include "Engine/ResumableTestSupport.h"

#include "API/Root/project/Project.h"
#include "API/Root/script/InstanceSerialize.h"
#include "API/Root/script/MemberState.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/values/Time.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "Base/InstanceMeta.h"
#include "Base/ObjectModelHooks.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/FrameTick.h"

#include <lua.h>

namespace {

using QEN::StrongPtr;
using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Root::Variant;

constexpr uint32_t kUser = static_cast<uint32_t>(Root::Enum_APINodeGeneratedFlags::E_user);
constexpr uint32_t kScripted = static_cast<uint32_t>(Enum_APINodeFlags::E_scripted);

using ResumableTest::kFrame;
using ResumableTest::ManualClock;

// Time stands still unless a test adds to it, so a script's delay ends after a fixed number of
// frames, however slow the machine is.
ManualClock g_clock;
// Counts the passes of the event pump, which tells whether a caller really waited. SetUp sets it
// back to zero.
int g_pumps = 0;

// The window event pump as the toolkit's would drive it: each pass runs one frame.
void PumpOneFrame()
{
    // The clock moves before the tick, so the tick already sees the new time. At 50 ms a frame,
    // delay(0.1) is over in the second pass.
    ++g_pumps;
    g_clock.now += kFrame;
    QEN::RunFrameTick();
}

// The pump hook is a plain function without arguments, so it reaches the engine of the current
// test through this pointer, which SetUp fills.
QEN::Engine* g_quitting = nullptr;

// A pump during which the application is closed.
void QuitOnPump()
{
    ++g_pumps;
    g_quitting->mQuitting = true;
}

// Puts a class Hero with a scripted Health and an unscripted Plain on a real Lua engine, with a
// manual clock and a running project. The global state it replaces is kept in members and put back
// by TearDown.
class InstanceSerializeLive : public LuaTest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        // Taken before InstallObjectModel replaces the hooks; afterwards the earlier ones could no
        // longer be read.
        m_previousHooks = QEN::GetObjectModelHooks();
        Root::InstallObjectModel();
        // Property paths hold their values as variants, as the Root registration arranges.
        Root::VariantPropertyAccess::Install();
        m_previousClock = ResumableTest::StartDelayTicks(State(), g_clock);
        g_pumps = 0;
        g_quitting = m_engine.get();

        hero = Add(Node("Test"), "Hero", Enum_APINodeType::E_class, 0, nullptr);
        hero->GeneratedFlags = int32_t(kUser);
        health = Add(hero, "Health", Enum_APINodeType::E_property, kScripted, Node("Root.int"));
        // The two scripts change the value in ways that can be told apart: a stored 12 is read as
        // 13, and a 4 that is set is stored as 40.
        health->Set_GetterScript(Script("return Health + 1"));
        health->Set_SetterScript(Script("Health = Value * 10"));
        // Not scripted: its setter is for scripts that assign it, not for reading and writing.
        plain = Add(hero, "Plain", Enum_APINodeType::E_property, 0, Node("Root.int"));
        plain->Set_SetterScript(Script("Plain = 999"));
        m_engine->RegisterType(hero);
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        // A test leaves live mode by taking this project away again.
        Root::SystemInfo::Set_AppProject(m_project);
    }
    void TearDown() override
    {
        // These globals outlive the fixture. A pump or project left behind would change how the
        // next test waits and which mode it runs in.
        QEN::gPumpEvents = nullptr;
        Root::SystemInfo::Set_AppProject(nullptr);
        Root::SystemInfo::WaitCallbacks.clear();
        QEN::SetTickClock(m_previousClock);
        QEN::GetFrameTickState() = QEN::FrameTickState();
        QEN::SetObjectModelHooks(m_previousHooks);
        LuaFixture::TearDown();
    }

    static StrongPtr<APINode> Add(const StrongPtr<APINode>& owner, const String& name, Enum_APINodeType type,
        uint32_t flags, const StrongPtr<APINode>& typeRef)
    {
        StrongPtr<APINode> node = APINode::Func__New();
        node->Name = name;
        node->NodeType = int32_t(type);
        node->Flags = int32_t(flags);
        // The mark for a member declared by the user; the serializer's walk passes over members
        // without it.
        node->GeneratedFlags = int32_t(kUser);
        node->Set_Type(typeRef);
        owner->AddChild(node);
        return node;
    }

    static StrongPtr<Root::Script> Script(const String& code)
    {
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = code;
        return script;
    }

    // Builds an instance by hand: metadata first, then its type, then the initial member states,
    // and last the values. These go straight into the store, so Hero(12, 5) holds 12 and the
    // setter script is not run.
    StrongPtr<QEN::Abstract> Hero(int32_t healthValue, int32_t plainValue)
    {
        StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(hero);
        Root::InitMemberStates(object, *object->mMeta, hero, false, nullptr);
        Value(object, "Health") = Variant(healthValue);
        Value(object, "Plain") = Variant(plainValue);
        return object;
    }

    static void BindScript(const StrongPtr<QEN::Abstract>& object, const String& member, const String& code)
    {
        // The path is one name with the index -1, which means the member itself and not an element
        // of it.
        object->mMeta->mPropertyScripts[QEN::PropertyPath { { member }, { -1 } }] = Script(code);
    }

    // Gives the stored value itself, past the getter and setter scripts, so tests can tell what a
    // script did from what is kept.
    static Variant& Value(const StrongPtr<QEN::Abstract>& object, const String& name)
    {
        return Root::InstanceValue(*object->mMeta, name);
    }

    static String XMLText(QEN::Abstract& object)
    {
        QEN::SerialXMLWrite writer;
        object.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    }

    static void ReadXML(const String& text, QEN::Abstract& into)
    {
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        into.Serialize(&reader);
    }

    StrongPtr<APINode> hero, health, plain;
    StrongPtr<Root::Project> m_project = QEN::NewPtr<Root::Project>();

private:
    QEN::ObjectModelHooks m_previousHooks;
    QEN::TickClock* m_previousClock = nullptr;
};

} // namespace

// Runs the same write and read with and without a running project. Live, the getter turns the
// stored 12 into 13 and the setter turns the 4 that is read into 40; otherwise 12 and 4 go through
// as they are.
TEST_F(InstanceSerializeLive, ScriptedMembersGoThroughTheirScriptsOnlyInLiveMode)
{
    struct Case {
        const char* name;
        bool live;
        const char* written;
        int32_t read;
    };
    // Stored 12, read back from Health="4".
    const Case cases[] = {
        { "live", true, "Health=\"13\"", 40 },
        { "no running project", false, "Health=\"12\"", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root::SystemInfo::Set_AppProject(c.live ? m_project : nullptr);
        StrongPtr<QEN::Abstract> stored = Hero(12, 5);
        const String text = XMLText(*stored);
        EXPECT_NE(text.find(c.written), String::npos) << text;
        // Plain has a setter script too, but not the E_scripted flag. That it is written as 5 and
        // read as 6, not 999, shows that the flag decides.
        EXPECT_NE(text.find("Plain=\"5\""), String::npos) << text;
        EXPECT_EQ(Value(stored, "Health").Get_Int(), 12) << "the getter leaves the stored value alone";

        StrongPtr<QEN::Abstract> read = Hero(0, 0);
        ReadXML("<Root Health=\"4\" Plain=\"6\"/>", *read);
        EXPECT_EQ(Value(read, "Health").Get_Int(), c.read);
        EXPECT_EQ(Value(read, "Plain").Get_Int(), 6);
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// The incoming 4 equals the value already held, so the setter is left out; had it run, Health
// would be 40.
TEST_F(InstanceSerializeLive, AnUnchangedValueReadInLiveModeDoesNotRunTheSetter)
{
    // Written outside live mode, so that the data holds the raw 4 and not the getter's 5.
    Root::SystemInfo::Set_AppProject(nullptr);
    StrongPtr<QEN::Abstract> stored = Hero(4, 0);
    String data;
    QEN::SerialBinaryWrite writer(&data);
    stored->Serialize(&writer);

    Root::SystemInfo::Set_AppProject(m_project);
    StrongPtr<QEN::Abstract> read = Hero(4, 0);
    QEN::SerialBinaryRead reader(&data);
    read->Serialize(&reader);
    EXPECT_EQ(Value(read, "Health").Get_Int(), 4);
    // The reader must get past the member even if it does not assign it, so the data is used up to
    // its end.
    EXPECT_EQ(reader.GetSeek(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(InstanceSerializeLive, APausedSetterIsWaitedForWhileTheEventPumpRunsFrames)
{
    health->Set_SetterScript(Script("delay(0.1)\nHealth = Value * 10"));
    QEN::gPumpEvents = &PumpOneFrame;
    StrongPtr<QEN::Abstract> read = Hero(0, 0);
    // Returns only when the setter has finished: the reader pumps events, each pass runs a frame,
    // and the delay runs out meanwhile.
    ReadXML("<Root Health=\"4\"/>", *read);
    EXPECT_EQ(Value(read, "Health").Get_Int(), 40);
    EXPECT_GE(g_pumps, 2) << "0.1 s takes two frames of 50 ms";
    EXPECT_EQ(QEN::gEngine, m_engine.get());
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    // The mark that keeps a setter from entering itself has to go after a run that paused, just as
    // after a straight one.
    EXPECT_TRUE(read->mMeta->mScriptGuard.empty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Three pauses of one frame each lie before the return, so a waiter that took the first resumption
// for the end would have no value. With n at 3 the result is 12 + 3 = 15.
TEST_F(InstanceSerializeLive, AGetterThatPausesAgainAndAgainGivesItsFinalValue)
{
    health->Set_GetterScript(Script("local n = 0\nwhile n < 3 do\n  n = n + 1\n  delay(0.05)\nend\nreturn Health + n"));
    QEN::gPumpEvents = &PumpOneFrame;
    StrongPtr<QEN::Abstract> stored = Hero(12, 0);
    const String text = XMLText(*stored);
    EXPECT_NE(text.find("Health=\"15\""), String::npos) << text << m_log.Text();
    EXPECT_GE(g_pumps, 3);
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Without a pump the reader cannot bring about the frame it waits for, so it logs an error and
// goes on. The stored 7 stays until the paused run is resumed by later frames.
TEST_F(InstanceSerializeLive, AReaderStopsWaitingForAPausedSetterThatNothingResumes)
{
    // No event pump: no frame comes while the reader waits.
    health->Set_SetterScript(Script("delay(0.1)\nHealth = Value * 10"));
    StrongPtr<QEN::Abstract> read = Hero(7, 0);
    ReadXML("<Root Health=\"4\"/>", *read);
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error,
        "Script Test.Hero.Health paused with nothing to resume it while its caller waits."))
        << m_log.Text();
    EXPECT_EQ(m_log.Count(), 1u) << m_log.Text();
    EXPECT_EQ(Value(read, "Health").Get_Int(), 7);
    // The reader gives the mark back when it stops waiting, although the run itself is still
    // paused.
    EXPECT_TRUE(read->mMeta->mScriptGuard.empty());

    // The run is not lost: the main loop's frames finish it.
    for (int frame = 0; frame < 3; ++frame) {
        // Three frames make 150 ms, enough for the delay of 100 ms. The resumed run still has the
        // 4 it was given and stores 40.
        g_clock.now += kFrame;
        QEN::RunFrameTick();
    }
    EXPECT_EQ(Value(read, "Health").Get_Int(), 40);
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    // Still the one error from before: the late finish logs nothing more.
    EXPECT_EQ(m_log.Count(), 1u) << m_log.Text();
}

TEST_F(InstanceSerializeLive, AGetterThatNothingResumesGivesNoValueAndAnError)
{
    health->Set_GetterScript(Script("delay(0.1)\nreturn 99"));
    StrongPtr<QEN::Abstract> stored = Hero(12, 0);
    const Variant value = Root::GetMemberValue(*stored->mMeta, stored.Ptr(), health);
    // The caller gets an empty value, neither the stored 12 nor the 99 the script would have
    // returned later.
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error,
        "Script Test.Hero.Health paused with nothing to resume it while its caller waits."))
        << m_log.Text();
    EXPECT_TRUE(stored->mMeta->mScriptGuard.empty());
}

TEST_F(InstanceSerializeLive, AReaderStopsWaitingWhenTheEngineQuits)
{
    health->Set_SetterScript(Script("delay(0.1)\nHealth = Value * 10"));
    QEN::gPumpEvents = &QuitOnPump;
    StrongPtr<QEN::Abstract> read = Hero(7, 0);
    ReadXML("<Root Health=\"4\"/>", *read);
    // One pass is enough: the wait ends once the engine is quitting, even though a pump is
    // installed.
    EXPECT_EQ(g_pumps, 1);
    EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Error,
        "Script Test.Hero.Health paused with nothing to resume it while its caller waits."))
        << m_log.Text();
    // Taken back before the fixture tears down, so the engine is not left in its quitting state.
    g_quitting->mQuitting = false;
}

// Each bound script's result is assigned as if from outside: Health takes 3 through its setter and
// stores 30, while Plain, not flagged as scripted, stores 6 + 4 = 10 directly.
TEST_F(InstanceSerializeLive, PropertyScriptsAssignTheirResultsThroughTheMembers)
{
    StrongPtr<QEN::Abstract> object = Hero(0, 6);
    // A scripted member takes the result through its setter script.
    BindScript(object, "Health", "return 3");
    BindScript(object, "Plain", "return Plain + 4");
    BindScript(object, "Missing", "return 1");
    Root::ApplyPropertyScripts(*object, nullptr);
    EXPECT_EQ(Value(object, "Health").Get_Int(), 30);
    EXPECT_EQ(Value(object, "Plain").Get_Int(), 10);
    EXPECT_FALSE(object->mMeta->mValues.contains("Missing")) << "a path that does not resolve is left alone";
    // The scripts stay bound after they have been applied, the one without a target included.
    EXPECT_EQ(object->mMeta->mPropertyScripts.size(), 3u);
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

TEST_F(InstanceSerializeLive, PropertyScriptsRunInTheGivenContextAndAreWaitedFor)
{
    QEN::gPumpEvents = &PumpOneFrame;
    StrongPtr<QEN::Abstract> object = Hero(0, 0);
    BindScript(object, "Plain", "delay(0.1)\nreturn 8");
    QEN::ScriptContext context = QEN::ScriptContext::Create(m_engine.get());
    // The caller's context is used for the run and can be looked at afterwards, which the check of
    // the local below relies on.
    Root::ApplyPropertyScripts(*object, &context);
    EXPECT_EQ(Value(object, "Plain").Get_Int(), 8);
    EXPECT_GE(g_pumps, 2);
    const Variant* self = context.FindLocal("this");
    ASSERT_TRUE(self);
    // The context names the object by a weak handle, so keeping the context does not keep the
    // object alive.
    EXPECT_EQ(self->Get_Weak().lock(), object);
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// The getter calls a scripted method that itself pauses twice, so two scripts are suspended at
// once. The method has to give 111 before the getter can add the stored 12 to make 123.
TEST_F(InstanceSerializeLive, AGetterWhoseCallPausesTwiceIsWaitedForThroughTheWholeChain)
{
    StrongPtr<APINode> scripted = Node("Test.Widget.Scripted");
    scripted->Set_Script(Script("delay(0.05)\ndelay(0.05)\nreturn A + B + this.Count"));
    health->Set_GetterScript(Script("local w = Test.Widget(100)\nlocal x = w:Scripted(1)\nreturn x + Health"));
    QEN::gPumpEvents = &PumpOneFrame;
    StrongPtr<QEN::Abstract> stored = Hero(12, 0);
    const Variant value = Root::GetMemberValue(*stored->mMeta, stored.Ptr(), health);
    EXPECT_EQ(value.Get_Int(), 123) << m_log.Text();
    EXPECT_GE(g_pumps, 2);
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    // The method belongs to a class this test did not make, so its script is removed again.
    scripted->Set_Script({});
}
