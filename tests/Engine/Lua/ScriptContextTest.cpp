// Contexts kept between the runs of one handler: every run sees what a fresh context from Create gives it.
#include "Engine/LuaTestApi.h"
#include "Engine/ResumableTestSupport.h"

#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/script/Script.h"
#include "Engine/Lua/ScriptContext.h"

#include <functional>

namespace LuaTest {

namespace {

using QEN::StrongPtr;

// The owner and the objects listed after it.
class FormResource : public Root::ObjectResource {
    QEN_OBJECT(FormResource)
public:
    QEN::Array<StrongPtr<Root::Instance>> objects;

    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& current) override
    {
        if (!current)
            return QEN::StaticCast<Root::Instance>(root);
        size_t next = 0;
        if (current.Ptr() != root.Ptr()) {
            while (next < objects.size() && objects[next].Ptr() != current.Ptr())
                ++next;
            ++next;
        }
        return next < objects.size() ? objects[next] : nullptr;
    }
};

StrongPtr<Root::Instance> FormObject(const String& name)
{
    StrongPtr<Root::Instance> instance = Root::Instance::Func__New();
    instance->Name = name;
    return instance;
}

// What a run left that the next one could see, read from its context after the run.
struct RunOutcome {
    String value;
    bool failed = false;
    String error;
    String ownLocals;

    bool operator==(const RunOutcome&) const = default;
};

RunOutcome ObserveRun(const QEN::ScriptContext& context)
{
    RunOutcome outcome { context.Returned().ToString(), context.mFailed, context.Error(), "" };
    for (const char* name : { "this", "owner", "Step", "Area", "OK", "y", "Typed" }) {
        if (context.FindOwnLocal(name))
            outcome.ownLocals += String(name) + " ";
    }
    return outcome;
}

} // namespace

using KeptContext = LuaFixture;

// Each script runs three times in a kept context and, as the oracle, three times in fresh ones; the handler's locals
// change with the step. The outcomes agree run by run, and the plain scripts state theirs too.
TEST_F(KeptContext, EachRunSeesWhatAFreshContextGives)
{
    Root::Instance::sType = Node("Test.Widget");
    StrongPtr<FormResource> resource = QEN::NewPtr<FormResource>();
    resource->Name = "Forms";
    resource->objects = { FormObject("OK") };
    StrongPtr<Root::Instance> owner = FormObject("Main");
    StrongPtr<Root::Instance> self = FormObject("Canvas");
    struct Case {
        const char* name;
        const char* code;
        const char* values[3];
    };
    const Case cases[] = {
        { "the handler's locals", "return Step", { "0", "1", "2" } },
        { "this and owner", "return tostring(this ~= nil) .. tostring(owner ~= nil)",
            { "truetrue", "truetrue", "truetrue" } },
        { "a written local lasts one run", "if Step == 0 then Area = 'changed' end return Area",
            { "changed", "area1", "area2" } },
        { "a script's local starts empty", "local y = (rawget(_G, 'y') or 0) + Step\nreturn y", { "0", "1", "2" } },
        { "an error stays with its run", "if Step == 0 then error('boom') end\nreturn 'ok'", { "", "ok", "ok" } },
        { "a named object every run", "return tostring(OK ~= nil)", { "true", "true", "true" } },
        { "a named object in one run", "if Step == 1 then return tostring(OK ~= nil) end\nreturn 'no'",
            { "no", "true", "no" } },
    };
    QEN::KeptScriptContext kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = c.code;
        for (int32_t step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            const auto setLocals = [step](QEN::ScriptContext& run) {
                run.Local("Step") = Root::Variant(step);
                run.Local("Area") = Root::Variant(String("area") + std::to_string(step));
            };
            QEN::ScriptContext fresh = QEN::ScriptContext::Create(
                m_engine.get(), nullptr, self, nullptr, script, StrongPtr<QEN::Abstract>(owner), resource);
            setLocals(fresh);
            m_engine->RunScript(script, fresh);
            const RunOutcome expected = ObserveRun(fresh);

            std::unique_ptr<QEN::ScriptContext> run = kept.Begin(
                m_engine.get(), nullptr, self, nullptr, script, StrongPtr<QEN::Abstract>(owner), resource, setLocals);
            ASSERT_NE(run, nullptr);
            m_engine->RunScript(script, *run);
            const RunOutcome seen = ObserveRun(*run);
            kept.End(std::move(run));

            EXPECT_EQ(seen.value, expected.value);
            EXPECT_EQ(seen.failed, expected.failed);
            EXPECT_EQ(seen.error, expected.error);
            EXPECT_EQ(seen.ownLocals, expected.ownLocals);
            EXPECT_EQ(seen.value, c.values[step]) << m_log.Text();
            EXPECT_EQ(seen.failed, String(c.values[step]).empty());
        }
    }
    Root::Instance::sType.reset();
}

// The kept context is the one handed out again while runs leave its locals as they found them, and a fresh one takes
// its place when a run added a local; a run begun while the kept one runs gets none.
TEST_F(KeptContext, ServesAgainUnlessARunChangedItsLocals)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return Step";
    const auto setLocals = [](QEN::ScriptContext& run) { run.Local("Step") = Root::Variant(int32_t(4)); };
    QEN::KeptScriptContext kept;
    std::unique_ptr<QEN::ScriptContext> first
        = kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals), nullptr);
    m_engine->RunScript(script, *first);
    EXPECT_EQ(first->Returned().ToString(), "4");
    const QEN::ScriptContext* address = first.get();
    kept.End(std::move(first));

    std::unique_ptr<QEN::ScriptContext> second
        = kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals);
    EXPECT_EQ(second.get(), address);
    // A local the run adds (as a named object bound on first use does) is not among a fresh context's.
    second->Local("Typed") = Root::Variant(int32_t(1));
    kept.End(std::move(second));
    std::unique_ptr<QEN::ScriptContext> third
        = kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->FindOwnLocal("Typed"), nullptr);
    ASSERT_NE(third->FindOwnLocal("Step"), nullptr);
    EXPECT_TRUE(third->Returned().IsEmpty());
    kept.End(std::move(third));
    // A local the last run started with and this one does not set is not among a fresh context's either.
    const auto setTwo = [](QEN::ScriptContext& run) {
        run.Local("Step") = Root::Variant(int32_t(5));
        run.Local("Typed") = Root::Variant(int32_t(6));
    };
    kept.End(kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setTwo));
    std::unique_ptr<QEN::ScriptContext> fourth
        = kept.Begin(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->FindOwnLocal("Typed"), nullptr);
    ASSERT_NE(fourth->FindOwnLocal("Step"), nullptr);
    EXPECT_EQ(fourth->FindOwnLocal("Step")->ToString(), "4");
    kept.End(std::move(fourth));
    // Without an engine there is nothing to keep: the caller makes its own.
    EXPECT_EQ(kept.Begin(nullptr, nullptr, nullptr, nullptr, script, nullptr, nullptr, setLocals), nullptr);
}

// An event's run takes a pooled context: the one the last run left goes back to the pool and serves the next, which
// finds its locals as a fresh context's, without the last run's names, in as many buckets, walked in the same order.
TEST_F(KeptContext, APooledContextServesTheNextRunWithTheLocalsOfAFreshOne)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "return Step";
    const auto names = [](const QEN::ScriptContext& context) {
        std::vector<String> walked;
        for (const auto& entry : context.mLocals.mValues)
            walked.push_back(entry.first);
        return walked;
    };
    // A run of many locals (which grows the table), one of none, and one of a few.
    for (const int32_t count : { 40, 0, 3, 40 }) {
        SCOPED_TRACE(count);
        const QEN::ScriptContext* left = nullptr;
        {
            QEN::EventRunContext last(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr);
            for (int32_t index = 0; index < 40; ++index)
                last->Local("Last" + std::to_string(index)) = Root::Variant(index);
            m_engine->RunScript(script, *last);
            left = &*last;
        }
        QEN::EventRunContext next(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr);
        ASSERT_EQ(&*next, left);
        EXPECT_EQ(next->FindOwnLocal("Last3"), nullptr);
        QEN::ScriptContext fresh
            = QEN::ScriptContext::Create(m_engine.get(), nullptr, nullptr, nullptr, script, nullptr);
        for (QEN::ScriptContext* context : { &*next, &fresh }) {
            for (int32_t index = 0; index < count; ++index)
                context->Local("Step" + std::to_string(index)) = Root::Variant(index);
        }
        EXPECT_EQ(next->mLocals.mValues.size(), fresh.mLocals.mValues.size());
        EXPECT_EQ(next->mLocals.mValues.bucket_count(), fresh.mLocals.mValues.bucket_count());
        EXPECT_EQ(names(*next), names(fresh));
    }
}

// A paused run waits in a copy of its context. The copy leaves out "this" as its binding left it, a weak value of the
// run's object, and has it wait outside its locals again: asked for, it is the same value. Any other value of "this",
// and every other local, the copy holds as the run left them.
TEST_F(KeptContext, APausedCopyHasThisWaitAsBeforeItsBinding)
{
    Root::Instance::sType = Node("Test.Widget");
    StrongPtr<Root::Instance> self = FormObject("Canvas");
    StrongPtr<Root::Instance> other = FormObject("Other");
    struct Case {
        const char* name;
        std::function<void(QEN::ScriptContext&)> set;
        bool waits;
        QEN::Abstract* object;
    };
    const Case cases[] = {
        { "bound as it waited", [](QEN::ScriptContext& run) { run.Local("this"); }, true, self.Ptr() },
        { "never bound", [](QEN::ScriptContext&) {}, true, self.Ptr() },
        { "another object", [&](QEN::ScriptContext& run) { run.Local("this").Set_Weak(other); }, false, other.Ptr() },
        { "a written value", [](QEN::ScriptContext& run) { run.Local("this") = Root::Variant(int32_t(5)); }, false,
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::ScriptContext run = QEN::ScriptContext::Create(m_engine.get(), nullptr, self);
        run.Local("Step") = Root::Variant(int32_t(3));
        c.set(run);
        const bool bound = run.mLocals.mValues.count("this") != 0;
        const Root::Variant before = bound ? *run.FindOwnLocal("this") : Root::Variant();
        std::unique_ptr<QEN::ScriptContext> copy = run.CopyAlone();
        EXPECT_EQ(copy->mThisWaits, c.waits);
        EXPECT_EQ(copy->mLocals.mValues.count("this") == 0, c.waits);
        ASSERT_NE(copy->FindOwnLocal("Step"), nullptr);
        EXPECT_EQ(copy->FindOwnLocal("Step")->ToString(), "3");
        const Root::Variant* after = copy->FindOwnLocal("this");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Get_ValueWeak().lock().Ptr(), c.object);
        if (bound) {
            EXPECT_EQ(after->Flags, before.Flags);
            EXPECT_EQ(after->Type, before.Type);
            EXPECT_TRUE(*after == before);
        }
        // A copy of the copy, its "this" bound again, leaves it out once more.
        EXPECT_EQ(copy->CopyAlone()->mLocals.mValues.count("this") == 0, c.waits);
    }
    Root::Instance::sType.reset();
}

// A paused copy also keeps one local that holds an object's own value (a named object as its binding left it, or such a
// value the run stored) outside its locals, holding the object: asked for, it is the same entry again. Other values
// stay entries; a copy that runs a script from its start (a chained event's) holds the entry among its locals, and a
// copy of the paused copy keeps it waiting.
TEST_F(KeptContext, APausedCopyKeepsAnObjectLocalOutsideItsLocals)
{
    Root::Instance::sType = Node("Test.Widget");
    StrongPtr<FormResource> resource = QEN::NewPtr<FormResource>();
    resource->Name = "Forms";
    resource->objects = { FormObject("OK") };
    StrongPtr<Root::Instance> owner = FormObject("Main");
    StrongPtr<Root::Instance> self = FormObject("Canvas");
    struct Case {
        const char* name;
        // Sets the local "Area" (or binds "OK"); the object it holds, if any, is made for the case alone.
        std::function<void(QEN::ScriptContext&, const StrongPtr<QEN::Abstract>&)> set;
        const char* local;
        bool waits;
    };
    const Case cases[] = {
        { "a named object as bound", [](QEN::ScriptContext& run, const auto&) { run.FindLocal("OK"); }, "OK", true },
        { "an object's value",
            [](QEN::ScriptContext& run, const auto& held) { run.Local("Area") = Root::Variant(held); }, "Area", true },
        { "a weak value", [](QEN::ScriptContext& run, const auto& held) { run.Local("Area").Set_Weak(held); }, "Area",
            false },
        { "a number", [](QEN::ScriptContext& run, const auto&) { run.Local("Area") = Root::Variant(int32_t(4)); },
            "Area", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongPtr<QEN::Abstract> held = FormObject("Held");
        const QEN::WeakPtr<QEN::Abstract> heldWeak = held;
        std::unique_ptr<QEN::ScriptContext> copy;
        Root::Variant before;
        {
            QEN::ScriptContext run = QEN::ScriptContext::Create(
                m_engine.get(), nullptr, self, nullptr, nullptr, StrongPtr<QEN::Abstract>(owner), resource);
            run.Local("Step") = Root::Variant(int32_t(3));
            c.set(run, held);
            ASSERT_NE(run.FindOwnLocal(c.local), nullptr);
            before = *run.FindOwnLocal(c.local);
            copy = run.CopyAlone();
        }
        EXPECT_EQ(copy->mLocals.mValues.count(c.local) == 0, c.waits);
        EXPECT_EQ(copy->DeferredLocal(c.local), c.waits);
        // The waiting local holds its object as the entry did.
        held = nullptr;
        before = Root::Variant();
        EXPECT_EQ(heldWeak.PtrIfAlive() != nullptr, c.waits && String(c.local) == "Area");
        // A copy of the waiting copy keeps it waiting; one that runs a script from its start holds the entry.
        std::unique_ptr<QEN::ScriptContext> again = copy->CopyAlone();
        EXPECT_EQ(again->mLocals.mValues.count(c.local) == 0, c.waits);
        QEN::ScriptContext chained(*again);
        EXPECT_EQ(chained.mLocals.mValues.count(c.local), 1u);
        EXPECT_EQ(again->mLocals.mValues.count(c.local) == 0, c.waits);
        for (QEN::ScriptContext* asked : { copy.get(), again.get(), &chained }) {
            const Root::Variant* after = asked->FindOwnLocal(c.local);
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(asked->mLocals.mValues.count(c.local), 1u);
            EXPECT_FALSE(asked->DeferredLocal(c.local));
            ASSERT_NE(asked->FindOwnLocal("Step"), nullptr);
            EXPECT_EQ(asked->FindOwnLocal("Step")->ToString(), "3");
            const Root::Variant* first = copy->FindOwnLocal(c.local);
            EXPECT_EQ(after->Flags, first->Flags);
            EXPECT_EQ(after->Type, first->Type);
            EXPECT_EQ(after->TypeURI, first->TypeURI);
            EXPECT_TRUE(after->IsSameValue(*first));
        }
    }
    // The entry asked for is the one the run held: the same object, flags and type node.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongPtr<QEN::Abstract> held = FormObject("Held");
        QEN::ScriptContext run = QEN::ScriptContext::Create(
            m_engine.get(), nullptr, self, nullptr, nullptr, StrongPtr<QEN::Abstract>(owner), resource);
        c.set(run, held);
        const Root::Variant before = *run.FindOwnLocal(c.local);
        std::unique_ptr<QEN::ScriptContext> copy = run.CopyAlone();
        const Root::Variant* after = copy->FindOwnLocal(c.local);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Flags, before.Flags);
        EXPECT_EQ(after->Type, before.Type);
        EXPECT_TRUE(after->IsSameValue(before));
        EXPECT_TRUE(*after == before);
    }
    // Of two such locals one waits; both are asked for as they were.
    {
        StrongPtr<QEN::Abstract> held = FormObject("Held");
        QEN::ScriptContext run = QEN::ScriptContext::Create(
            m_engine.get(), nullptr, self, nullptr, nullptr, StrongPtr<QEN::Abstract>(owner), resource);
        run.FindLocal("OK");
        run.Local("Area") = Root::Variant(held);
        std::unique_ptr<QEN::ScriptContext> copy = run.CopyAlone();
        EXPECT_EQ(copy->mLocals.mValues.size(), 1u);
        for (const char* name : { "OK", "Area" }) {
            ASSERT_NE(copy->FindOwnLocal(name), nullptr);
            EXPECT_TRUE(copy->FindOwnLocal(name)->IsSameValue(*run.FindOwnLocal(name)));
        }
    }
    Root::Instance::sType.reset();
}

// A paused run reads a named object on its resume as before its pause, as its function's upvalue and through a chunk
// it loads, which looks the name up in the run's locals; its copy kept the object outside its locals while it waited.
TEST_F(KeptContext, APausedRunReadsANamedObjectAsBeforeItsPause)
{
    Root::Instance::sType = Node("Test.Widget");
    ResumableTest::InstallHelpers(State());
    StrongPtr<FormResource> resource = QEN::NewPtr<FormResource>();
    resource->Name = "Forms";
    resource->objects = { FormObject("OK") };
    StrongPtr<Root::Instance> owner = FormObject("Main");
    StrongPtr<Root::Instance> self = FormObject("Canvas");
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "local before = tostring(OK)\nreport(before)\nhold()\nreport(tostring(OK) == before)\n"
                   "report(tostring(load('return OK')()) == before)\nreport(load('return OK')() ~= nil)";
    QEN::ScriptContext run = QEN::ScriptContext::Create(
        m_engine.get(), nullptr, self, nullptr, script, StrongPtr<QEN::Abstract>(owner), resource);
    m_engine->RunScript(script, run);
    ASSERT_FALSE(run.mFailed) << m_log.Text();
    EXPECT_TRUE(run.mPause);
    ASSERT_EQ(m_engine->mPausedContexts.size(), 1u);
    const QEN::ScriptContext* paused = *m_engine->mPausedContexts.begin();
    EXPECT_EQ(paused->mLocals.mValues.count("OK"), 0u);
    EXPECT_TRUE(paused->DeferredLocal("OK"));
    ResumableTest::ResumeAll();
    const std::vector<String>& reports = ResumableTest::Reports();
    ASSERT_EQ(reports.size(), 4u) << m_log.Text();
    EXPECT_NE(reports[0], "nil");
    EXPECT_EQ(reports[1], "true");
    EXPECT_EQ(reports[2], "true");
    EXPECT_EQ(reports[3], "true");
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    Root::Instance::sType.reset();
}

// A run that pauses reads "this" on its resume as before it, as its function's upvalue and through a chunk it loads,
// which looks the name up in the run's locals.
TEST_F(KeptContext, APausedRunReadsThisAsBeforeItsPause)
{
    Root::Instance::sType = Node("Test.Widget");
    ResumableTest::InstallHelpers(State());
    StrongPtr<Root::Instance> self = FormObject("Canvas");
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "local before = tostring(this)\nreport(before)\nhold()\nreport(tostring(this) == before)\n"
                   "report(tostring(load('return this')()) == before)\nreport(load('return this')() ~= nil)";
    QEN::ScriptContext run = QEN::ScriptContext::Create(m_engine.get(), nullptr, self, nullptr, script);
    m_engine->RunScript(script, run);
    ASSERT_FALSE(run.mFailed) << m_log.Text();
    EXPECT_TRUE(run.mPause);
    ResumableTest::ResumeAll();
    const std::vector<String>& reports = ResumableTest::Reports();
    ASSERT_EQ(reports.size(), 4u) << m_log.Text();
    EXPECT_NE(reports[0], "nil");
    EXPECT_EQ(reports[1], "true");
    EXPECT_EQ(reports[2], "true");
    EXPECT_EQ(reports[3], "true");
    EXPECT_TRUE(m_engine->mPausedContexts.empty());
    Root::Instance::sType.reset();
}

// The members few runs set (the return value, the error, the globals a run hides, a wait's test) read as unset until
// one is set, each clears alone, and a paused copy keeps the hidden globals' names and the wait's test but not the
// run's outcome.
TEST(ScriptContextRare, SetClearedAndCopiedEachAlone)
{
    static const auto never = [](const StrongPtr<QEN::Abstract>&) { return false; };
    QEN::ScriptContext context;
    EXPECT_TRUE(context.Returned().IsEmpty());
    EXPECT_TRUE(context.Error().empty());
    EXPECT_FALSE(context.HidesGlobals());
    EXPECT_TRUE(context.Ready());
    EXPECT_FALSE(context.PluginProject());

    StrongPtr<Root::Instance> subject = Root::Instance::Func__New();
    context.SetReturn(Root::Variant(int32_t(7)));
    context.SetError("failed");
    context.EditHiddenGlobals().push_back({ "score", 3 });
    context.SetReady(never, subject);
    EXPECT_EQ(context.Returned().Get_Int(), 7);
    EXPECT_EQ(context.Error(), "failed");
    EXPECT_FALSE(context.Ready());

    std::unique_ptr<QEN::ScriptContext> copy = context.CopyAlone();
    EXPECT_TRUE(copy->Returned().IsEmpty());
    EXPECT_TRUE(copy->Error().empty());
    ASSERT_TRUE(copy->HidesGlobals());
    EXPECT_EQ(copy->HiddenGlobals()[0].name, "score");
    EXPECT_EQ(copy->HiddenGlobals()[0].reference, -2);
    EXPECT_FALSE(copy->Ready());

    context.ClearReturn();
    EXPECT_EQ(context.Returned().Get_Int(), 0);
    EXPECT_EQ(context.Error(), "failed");
    context.ClearError();
    EXPECT_TRUE(context.Error().empty());
    EXPECT_EQ(context.HiddenGlobals()[0].reference, 3);
    context.ClearReady();
    EXPECT_TRUE(context.Ready());
    // A number without its type is still a value returned: clearing the error or the wait keeps it.
    context.SetReturn(Root::Variant(int32_t(8)));
    context.ClearError();
    context.ClearReady();
    EXPECT_EQ(context.Returned().Get_Int(), 8);
    context.ReleaseRun();
    EXPECT_TRUE(context.Returned().IsEmpty());
    EXPECT_FALSE(context.HidesGlobals());

    // A wait on something gone has ended.
    subject = nullptr;
    EXPECT_TRUE(copy->Ready());
}

} // namespace LuaTest
