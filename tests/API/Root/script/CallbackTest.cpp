// Callbacks and wait callbacks: binding, calls through a parameter stream, lost callbacks, equality and holds.
#include "tests/API/Root/variant/VariantFixture.h"

#include "API/Root/script/CCallback.h"
#include "API/Root/script/Callback.h"
#include "API/Root/script/WaitCallback.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Engine/Engine.h"

using QEN::LogCapture;
using QEN::StrongPtr;
using Root::Callback;
using Root::Enum_LogLevel;
using Root::StreamMemory;
using Root::WaitCallback;

namespace {

// One recorded call of a native function. The pointers are kept for comparing addresses only; they
// don't keep their objects alive.
struct Call {
    int32_t number = 0;
    String text;
    QEN::Abstract* self = nullptr;
    QEN::Engine* engine = nullptr;
};
// The native callers are free functions without a context argument of their own, so they report
// through globals. SetUp clears these before each test.
std::vector<Call> g_calls;
bool g_answer = false;

// The native stream caller of the hand-made function node: reads an int and a text.
void RecordCall(Root::Stream& parameters, void* self, void* result)
{
    Call call;
    // The reads must follow the order in which SetUp writes the parameters: the int first, then
    // the text.
    call.number = parameters.Func_ReadInt();
    call.text = parameters.Func_ReadString();
    call.self = static_cast<QEN::Abstract*>(self);
    // Notes the engine that is current during the call, which can differ from the one before and
    // after it.
    call.engine = QEN::gEngine;
    g_calls.push_back(call);
    // The result pointer may be null, and then there is nowhere to put an answer.
    if (result)
        *static_cast<bool*>(result) = g_answer;
}

// Reads a single object pointer from the stream and records that as self. The object the function
// is called on is ignored.
void RecordObject(Root::Stream& parameters, void* self, void*)
{
    Call call;
    call.self = parameters.Func_ReadPointer().Ptr();
    (void)self;
    g_calls.push_back(call);
}

} // namespace

// Builds a callable function node, Root.Thing.Hit, and a node for the native callback class, plus
// a parameter stream holding 5 and "five". Tests bind these into callbacks and look at what the
// native callers recorded.
class CallbackCalls : public VariantTesting::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        g_calls.clear();
        g_answer = false;
        m_function = Root::APINode::Func__New();
        m_function->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        m_function->Name = "Hit";
        // Static: an instance member's native caller would run only on an object of its class.
        m_function->Flags = int32_t(Root::Enum_APINodeFlags::E_static);
        m_function->ScripterCaller = &RecordCall;
        // The callback takes this interval over from its function when it is bound; the first test
        // checks for it.
        m_function->TickCallInterval = 0.5f;
        // The parent gives the function its full path, Root.Thing.Hit, which callbacks keep for
        // their messages.
        Find("Root.Thing")->AddChild(m_function);
        m_callbackType = Root::APINode::Func__New();
        m_callbackType->NodeType = int32_t(Root::Enum_APINodeType::E_class);
        m_callbackType->Name = "CCallback";
        m_callbackType->Set_Type(Find("Abstract"));
        m_root->AddChild(m_callbackType);
        // Ties the C++ class to the node just made, so that callback objects made by the tests
        // have a type. TearDown drops it again, since it is static.
        Root::CCallback::sType = m_callbackType;
        m_parameters.Func_WriteInt(5);
        m_parameters.Func_WriteString("five");
    }

    void TearDown() override
    {
        Root::CCallback::sType.reset();
        // One test switches the state to running, and the state decides which binding errors are
        // reported, so it is put back for the next test.
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Fixture::TearDown();
    }

    StrongPtr<Root::APINode> m_function;
    StrongPtr<Root::APINode> m_callbackType;
    StreamMemory m_parameters;
};

TEST_F(CallbackCalls, BoundNativeFunctionIsCalledThroughItsStreamTwiceWithTheSameArguments)
{
    StrongPtr<QEN::Abstract> target = QEN::NewPtr<QEN::Abstract>();
    LogCapture capture;
    Callback callback(m_function, m_parameters, target);
    EXPECT_EQ(capture.Count(), 0u) << capture.Text();
    EXPECT_EQ(callback.DebugFunctionPath, "Root.Thing.Hit");
    EXPECT_EQ(callback.TickCallInterval, 0.5f);
    EXPECT_TRUE(callback.DebugHadThis);
    // The target is an ordinary object, so the callback refers to it without owning it.
    EXPECT_FALSE(callback.ThisStrong);
    EXPECT_TRUE(callback.Get_Valid());
    callback.Func_CallVoid();
    // The second call must see the same arguments, so the first may not leave the stream at its
    // end: a further read would otherwise start after "five".
    callback.Func_CallVoid();
    ASSERT_EQ(g_calls.size(), 2u);
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.number, 5);
        EXPECT_EQ(call.text, "five");
        // The function is static, yet the bound object is still passed on to the native caller.
        EXPECT_EQ(call.self, target.Ptr());
    }
    // The native caller copies this into the result, so the callback must return what the function
    // wrote.
    g_answer = true;
    EXPECT_TRUE(callback.Func_CallBool());
}

TEST_F(CallbackCalls, CallRunsWithTheEngineOfTheBinding)
{
    QEN::Engine* previous = QEN::gEngine;
    // Any distinct address will do as an engine here: it is stored and compared, never used as an
    // engine by this test.
    auto* bound = reinterpret_cast<QEN::Engine*>(&g_answer);
    QEN::gEngine = bound;
    Callback callback(m_function, m_parameters, nullptr);
    // Cleared after the binding, so the engine seen during the call can only come from the
    // callback.
    QEN::gEngine = nullptr;
    callback.Func_CallVoid();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].engine, bound);
    // The callback puts back the engine that was current before the call, here null, and doesn't
    // leave its own behind.
    EXPECT_EQ(QEN::gEngine, nullptr);
    QEN::gEngine = previous;
}

TEST_F(CallbackCalls, ALostCallbackLogsAndDoesNotCall)
{
    StrongPtr<QEN::Abstract> target = QEN::NewPtr<QEN::Abstract>();
    Callback callback(m_function, m_parameters, target);
    // Drops the only strong pointer to the target, which makes the callback lost.
    target = nullptr;
    EXPECT_FALSE(callback.Get_Valid());
    const struct {
        Root::Enum_SystemLaunchMode mode;
        Enum_LogLevel voidLevel;
    } modes[] = { { Root::Enum_SystemLaunchMode::E_Client, Enum_LogLevel::E_Warning },
        { Root::Enum_SystemLaunchMode::E_Server, Enum_LogLevel::E_Verbose } };
    // The launch mode changes only the level of the void call: a warning on a client, verbose on a
    // server. The bool call has an answer to give, so it returns false and logs an error in both
    // modes.
    for (const auto& mode : modes) {
        Root::SystemInfo::LaunchMode = mode.mode;
        LogCapture capture;
        callback.Func_CallVoid();
        EXPECT_TRUE(LoggedOnly(capture, mode.voidLevel, "Lost callback function: Root.Thing.Hit"));
        // Removes the void call's message, since the next check accepts only a single kind of
        // entry.
        capture.Clear();
        EXPECT_FALSE(callback.Func_CallBool());
        EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "Lost callback function: Root.Thing.Hit"));
    }
    EXPECT_TRUE(g_calls.empty());
    // A static binding never loses its object.
    Callback statics(m_function, m_parameters, nullptr);
    // Bound without an object, so there is nothing that could be lost and it counts as valid.
    EXPECT_TRUE(statics.Get_Valid());
}

TEST_F(CallbackCalls, BindingReportsFunctionsItCannotCall)
{
    StrongPtr<Root::APINode> scriptless = Root::APINode::Func__New();
    scriptless->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    scriptless->Name = "Nothing";
    // The node has a name and a path but no native caller, so binding it has nothing to call.
    Find("Root.Thing")->AddChild(scriptless);
    StrongPtr<QEN::Abstract> target = QEN::NewPtr<QEN::Abstract>();
    {
        LogCapture capture;
        Callback editing(scriptless, m_parameters, target);
        EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error,
            "Function callback provided with no Caller function while in incorrect state: Root.Thing.Nothing"));
    }
    // Binding the same node once the system is running gives a different message, so the state is
    // read when the callback is made.
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    {
        LogCapture capture;
        Callback running(scriptless, m_parameters, target);
        EXPECT_TRUE(LoggedOnly(
            capture, Enum_LogLevel::E_Error, "Function callback provided with no way to call it: Root.Thing.Nothing"));
    }
    {
        m_function->Flags = 0; // an instance member
        LogCapture capture;
        Callback noThis(m_function, m_parameters, nullptr);
        EXPECT_TRUE(LoggedOnly(capture, Enum_LogLevel::E_Error, "This required for callback that requires instance."));
        // The missing object is reported at binding time only. Get_Valid still says true, so it
        // can't be used to detect this mistake.
        EXPECT_TRUE(noThis.Get_Valid());
    }
}

TEST_F(CallbackCalls, CallVoidObjectReplacesTheArguments)
{
    m_function->ScripterCaller = &RecordObject;
    Callback callback(m_function, m_parameters, nullptr);
    StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // The stream bound above holds 5 and "five", but the caller reads a pointer first. It gets the
    // object, so the call must pass new parameters in place of the bound ones.
    callback.Func_CallVoidObject(object);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].self, object.Ptr());
}

TEST_F(CallbackCalls, NativeCallbackObjectsAreHeldByTheirCallbacks)
{
    QEN::WeakPtr<QEN::Abstract> watch;
    Callback callback;
    {
        StrongPtr<Root::CCallback> native = Root::CCallback::Func__New();
        watch = native;
        // A native callback object usually has no other owner, so binding one holds it strongly.
        // The watch still finds it after the local pointer is gone.
        callback = Callback(m_function, m_parameters, native);
    }
    EXPECT_TRUE(watch.lock());
    EXPECT_TRUE(callback.Get_Valid());
    QEN::WeakPtr<QEN::Abstract> plainWatch;
    {
        StrongPtr<QEN::Abstract> plain = QEN::NewPtr<QEN::Abstract>();
        plainWatch = plain;
        Callback ordinary(m_function, m_parameters, plain);
        EXPECT_FALSE(ordinary.ThisStrong);
    }
    // The ordinary object is freed at the end of the block, so the binding left no hidden owner
    // behind.
    EXPECT_FALSE(plainWatch.lock());
    StrongPtr<Root::CCallback> made = Root::CCallback::Func__New();
    // The plain class has no behaviour of its own, and its bool call answers false.
    EXPECT_FALSE(made->CallBool());
}

TEST_F(CallbackCalls, EqualityComparesEveryField)
{
    StrongPtr<QEN::Abstract> target = QEN::NewPtr<QEN::Abstract>();
    Callback first(m_function, m_parameters, target);
    Callback second(m_function, m_parameters, target);
    EXPECT_TRUE(first == second);
    // The bound value was 0.5, so this single field is enough to make the two unequal.
    second.TickCallInterval = 0.25f;
    EXPECT_TRUE(first != second);
    // Same function and target, but an empty parameter stream, so the arguments take part in the
    // comparison too.
    Callback third(m_function, StreamMemory(), target);
    EXPECT_FALSE(first == third);
    EXPECT_TRUE(Callback() == Callback());
}

TEST_F(CallbackCalls, WaitCallbacksHoldNativeObjectsAndStoreOnlyTheirInfo)
{
    QEN::WeakPtr<QEN::Abstract> watch;
    WaitCallback wait;
    {
        StrongPtr<Root::CCallback> native = Root::CCallback::Func__New();
        watch = native;
        Callback action(m_function, m_parameters, native);
        // Takes away the action's own hold. From here only the local pointer owns the object, so
        // the wait callback has to take a new hold while it is built, before the block ends.
        action.ThisStrong = nullptr;
        wait = WaitCallback(action, 1.5);
    }
    EXPECT_TRUE(watch.lock()) << "the action's hold keeps the object";
    EXPECT_EQ(wait.Delay, 1.5);
    WaitCallback same = wait;
    // A copy is equal at first; changing the delay from 1.5 to 1.0 is enough to break that.
    EXPECT_TRUE(same == wait);
    same.Delay = 1.0;
    EXPECT_FALSE(same == wait);

    wait.Info = "after the door opens";
    // Set to a non-zero value so that the check after reading means something: it must come back
    // as 0, which shows that the line isn't stored.
    wait.ResetLine = 12;
    String record;
    QEN::SerialBinaryWrite writer(&record);
    wait.Serialize(&writer);
    WaitCallback read;
    QEN::SerialBinaryRead reader(&record);
    read.Serialize(&reader);
    EXPECT_EQ(read.Info, "after the door opens");
    EXPECT_EQ(read.ResetLine, 0);
    // The action isn't stored either, so a wait callback that was read back can't be called until
    // it is given a new one.
    EXPECT_FALSE(read.Action.Get_Valid());

    Callback condition(m_function, m_parameters, nullptr);
    // This form takes a condition in place of a delay, and the delay stays at zero.
    WaitCallback conditional(Callback(), condition);
    EXPECT_EQ(conditional.Delay, 0.0);
    EXPECT_TRUE(conditional.Condition == condition);
}
