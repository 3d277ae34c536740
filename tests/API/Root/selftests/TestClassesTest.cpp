// The self-tests' classes (defaults, equality by target, stored form, clone, overwrite), the property-path steps
// of Root.TestSerial on them, and the branch functions' labels through their stream and Lua callers.
#include "API/Root/log/Log.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/script/Script.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/selftests/TestClassesChild.h"
#include "API/Root/selftests/TestSerialObject.h"
#include "API/Root/variant/StreamMemory.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "tests/API/Root/project/ProjectFixture.h"

#include <vector>

using namespace QENTest;
using Root::TestClassesChild;
using Root::TestClassesParent;
using Root::TestSerialObject;

namespace {

// Exercises small serializable classes and the functions around them from three sides: direct
// calls in C++, a round trip through XML text, and Lua scripts whose result comes back as the last
// entry of Root::Log::Entries. WithProp and WithArray build the object graphs that are compared,
// and WriteXML and ReadXML carry objects to text and back through the same Serialize method. The
// steps of the serialization self-test share one state object, so they have to run in their given
// order. The branch functions are called twice per case, first with arguments from a stream and
// then from a script, and both ways have to give the same labels.
class TestClasses : public ProjectFixture {
protected:
    void SetUp() override { SetUpWith("; Root members", &Root::RegisterMembers); }
    void TearDown() override
    {
        // The static outlives the fixture, so a type left in it would still be there for the next
        // test. It is cleared before the base class tears down the rest.
        QEN::Abstract::sType.reset();
        ProjectFixture::TearDown();
    }

    // The direction lies in the serial object, not in the called method: Serialize with a writer
    // collects the fields, and Print then turns them into text.
    static String WriteXML(QEN::Abstract& object)
    {
        QEN::SerialXMLWrite writer;
        object.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    }

    // Reads into a newly made T, so the text has to come from an object of that same class.
    template <class T> static StrongPtr<T> ReadXML(const String& text)
    {
        StrongPtr<T> object = T::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        // A non-fatal check, since the fatal ASSERT macros return without a value and cannot stand
        // in a function that returns one. After a parse error the reading therefore still goes on.
        EXPECT_FALSE(reader.HasError()) << reader.GetError();
        object->Serialize(&reader);
        return object;
    }
};

using Serial = StrongPtr<TestSerialObject>;

// A null prop gives the same as a new object. Nested calls build a chain: WithProp(WithProp(x))
// has a target whose own Prop is x.
Serial WithProp(const Serial& prop)
{
    Serial object = TestSerialObject::Func__New();
    object->Set_Prop(prop);
    return object;
}

// Keeps the order and adds nulls as elements of their own, so { element, nullptr } gives an array
// of size 2.
Serial WithArray(std::vector<Serial> elements)
{
    Serial object = TestSerialObject::Func__New();
    for (const Serial& element : elements)
        object->Func__Add_Array(element);
    return object;
}

} // namespace

TEST_F(TestClasses, NewObjectsHaveTheirDefaultsAndTypes)
{
    StrongPtr<TestClassesChild> child = TestClassesChild::Func__New();
    EXPECT_EQ(child->Get_PropA(), "A");
    EXPECT_EQ(child->Get_PropB(), "B");
    EXPECT_EQ(TestClassesParent::Func__New()->Get_PropA(), "A");
    Serial serial = TestSerialObject::Func__New();
    EXPECT_FALSE(serial->Get_Prop());
    EXPECT_EQ(serial->Func__Size_Array(), 0);
    EXPECT_EQ(Root::NodeOf(child->GetType()), Find("Root.TestClassesChild"));
    EXPECT_EQ(Root::NodeOf(serial->GetType()), Find("Root.TestSerialObject"));
    // Scripts make them by their class names.
    ASSERT_TRUE(Find("Root.TestClassesChild")->Get_NewFunction());
    // The first call fetches the function and the second runs it. The temporary handle lives until
    // the end of the expression, which is long enough for the cast to look at the object.
    EXPECT_TRUE(dynamic_cast<TestClassesChild*>(Find("Root.TestClassesChild")->Get_NewFunction()().Ptr()));
}

TEST_F(TestClasses, EqualityComparesFieldsAndHandleTargets)
{
    struct Case {
        const char* what;
        bool equal;
        // A plain function pointer, so the lambdas capture nothing and build their objects when
        // the case runs, inside its trace, not when the table is set up.
        bool (*compare)();
    };
    const Case cases[] = {
        { "two new parents", true, [] { return *TestClassesParent::Func__New() == *TestClassesParent::Func__New(); } },
        { "a parent with another PropA", false,
            [] {
                auto changed = TestClassesParent::Func__New();
                changed->Set_PropA("X");
                return *TestClassesParent::Func__New() == *changed;
            } },
        { "two new children", true, [] { return *TestClassesChild::Func__New() == *TestClassesChild::Func__New(); } },
        { "a child with another PropA", false,
            [] {
                // PropA is a field the parent class has as well, so comparing children has to take
                // in more than the child's own PropB.
                auto changed = TestClassesChild::Func__New();
                changed->Set_PropA("X");
                return *TestClassesChild::Func__New() == *changed;
            } },
        { "a child with another PropB", false,
            [] {
                auto changed = TestClassesChild::Func__New();
                changed->Set_PropB("X");
                return *TestClassesChild::Func__New() == *changed;
            } },
        { "null Prop and null Prop", true, [] { return *WithProp(nullptr) == *WithProp(nullptr); } },
        { "a set Prop and a null one", false,
            [] { return *WithProp(TestSerialObject::Func__New()) == *WithProp(nullptr); } },
        { "different but equal targets", true,
            [] { return *WithProp(TestSerialObject::Func__New()) == *WithProp(TestSerialObject::Func__New()); } },
        { "targets that differ", false,
            [] {
                // Both Props are set here. The difference lies one level deeper: the left target
                // has a null Prop and the right one a set Prop, so the comparison has to follow
                // the handles all the way down.
                return *WithProp(TestSerialObject::Func__New()) == *WithProp(WithProp(TestSerialObject::Func__New()));
            } },
        { "an array and its prefix", false,
            [] {
                // The same element goes into both arrays, so the sizes 2 and 1 alone make them
                // differ, even though the extra element is null.
                Serial element = TestSerialObject::Func__New();
                return *WithArray({ element, nullptr }) == *WithArray({ element });
            } },
        { "arrays of equal elements and nulls", true,
            [] {
                // The two first elements are separate objects, equal by their fields and not by
                // their handles.
                return *WithArray({ TestSerialObject::Func__New(), nullptr })
                    == *WithArray({ TestSerialObject::Func__New(), nullptr });
            } },
        { "a null element and a set one", false,
            [] { return *WithArray({ nullptr }) == *WithArray({ TestSerialObject::Func__New() }); } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(item.compare(), item.equal);
    }
}

TEST_F(TestClasses, StoredFormSkipsDefaultsAndWritesTheChildsOwnFieldFirst)
{
    StrongPtr<TestClassesChild> child = TestClassesChild::Func__New();
    const String defaults = WriteXML(*child);
    EXPECT_EQ(defaults.find("PropA"), String::npos) << defaults;
    EXPECT_EQ(defaults.find("PropB"), String::npos) << defaults;
    child->Set_PropA("x");
    child->Set_PropB("y");
    const String text = WriteXML(*child);
    // Both names must be found before their places are compared. npos is the largest value, so a
    // missing PropA would let the order check below pass.
    ASSERT_NE(text.find("PropB"), String::npos) << text;
    ASSERT_NE(text.find("PropA"), String::npos) << text;
    EXPECT_LT(text.find("PropB"), text.find("PropA")) << text;
    StrongPtr<TestClassesChild> back = ReadXML<TestClassesChild>(text);
    EXPECT_EQ(back->Get_PropA(), "x");
    EXPECT_EQ(back->Get_PropB(), "y");
}

TEST_F(TestClasses, OwnedHandlesRoundTripThroughTheStoredForm)
{
    // The graph covers nesting and nulls together: element 0 has a Prop of its own, element 1 is
    // null, and element 2 is a plain object.
    Serial inner = WithProp(TestSerialObject::Func__New());
    Serial object = WithArray({ inner, nullptr, TestSerialObject::Func__New() });
    object->Set_Prop(TestSerialObject::Func__New());
    Serial back = ReadXML<TestSerialObject>(WriteXML(*object));
    // Fatal, because elements 0 and 1 are read just below.
    ASSERT_EQ(back->Func__Size_Array(), 3);
    EXPECT_TRUE(back->Get_Prop());
    EXPECT_TRUE(back->Func__GetAt_Array(0)->Get_Prop());
    EXPECT_FALSE(back->Func__GetAt_Array(1));
    EXPECT_TRUE(*back == *object);
    // Reading makes new objects: the result equals the original by its fields, but its handles
    // point elsewhere.
    EXPECT_NE(back->Func__GetAt_Array(0), inner);
}

TEST_F(TestClasses, CloneAndOverwriteCopyTheFields)
{
    StrongPtr<TestClassesChild> child = TestClassesChild::Func__New();
    child->Set_PropA("p");
    child->Set_PropB("q");
    StrongPtr<QEN::Abstract> copy = child->AbstractClone();
    // A raw pointer into the object that copy owns, so copy has to stay in scope while clone is
    // used.
    auto* clone = dynamic_cast<TestClassesChild*>(copy.Ptr());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone, child.Ptr());
    EXPECT_TRUE(*clone == *child);

    StrongPtr<TestClassesChild> target = TestClassesChild::Func__New();
    target->Overwrite(child);
    EXPECT_EQ(target->Get_PropA(), "p");
    EXPECT_EQ(target->Get_PropB(), "q");
    // A source of another class is no source: nothing changes.
    target->Overwrite(TestClassesParent::Func__New());
    EXPECT_EQ(target->Get_PropA(), "p");

    // One object serves both as Prop and as array element, so a single handle shows for both
    // members whether the target was shared or duplicated.
    Serial shared = TestSerialObject::Func__New();
    Serial source = WithArray({ shared });
    source->Set_Prop(shared);
    StrongPtr<QEN::Abstract> serialCopy = source->AbstractClone();
    auto* serialClone = dynamic_cast<TestSerialObject*>(serialCopy.Ptr());
    ASSERT_TRUE(serialClone);
    // The copy shares the handles' targets.
    EXPECT_EQ(serialClone->Get_Prop(), shared);
    EXPECT_EQ(serialClone->Func__GetAt_Array(0), shared);

    Serial overwritten = TestSerialObject::Func__New();
    overwritten->Overwrite(source);
    EXPECT_EQ(overwritten->Get_Prop(), shared);
    ASSERT_EQ(overwritten->Func__Size_Array(), 1);
    // The array is a copy of the source's handles, not the same array.
    source->Func__Add_Array(nullptr);
    EXPECT_EQ(overwritten->Func__Size_Array(), 1);
}

TEST_F(TestClasses, ScriptsReachTheMembers)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "local a = Root.TestSerialObject() local b = Root.TestSerialObject() a.Prop = b a:_Add_Array(b) "
                   "a:_Add_Array(null) local c = Root.TestClassesChild() c.PropA = 'z' "
                   "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
                   "tostring(a.Prop == b) .. ' ' .. a:_Size_Array() .. ' ' .. c.PropA .. c.PropB))";
    QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
    context.mEngine->RunScript(script, context);
    context.ReleaseEngine();
    // Fatal, because calling back() on an empty container is undefined. The captured log is
    // printed to show why the script added no entry.
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    // "true" says that Prop gives back the same object b, 2 counts b and the null, "z" is the
    // PropA just set and "B" is the untouched default of PropB.
    EXPECT_EQ(Root::Log::Entries.back().Message, "true 2 zB") << m_log.Text();
}

// Root.TestSerial's own steps on fresh objects: every check of every step holds, in order.
TEST_F(TestClasses, SerialStepsHoldOnFreshObjects)
{
    // One state object goes through all the steps. A later step may build on what an earlier one
    // left, so neither the order nor the object may change between them.
    Root::detail::SerialSelfTest test = Root::detail::MakeSerialSelfTest();
    std::span<const Root::detail::SerialSelfTestStep> steps = Root::detail::OwnSerialSelfTestSteps();
    ASSERT_EQ(steps.size(), 9u);
    for (const Root::detail::SerialSelfTestStep& step : steps) {
        SCOPED_TRACE("step " + std::to_string(step.number));
        step.run(test);
        // The rows are checked right after their own step, before the next one changes the state.
        for (const Root::SelfTestRow<Root::detail::SerialSelfTest>& row : step.rows) {
            SCOPED_TRACE(row.message);
            // rfind with position 0 can match only at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(String(row.message).rfind("Failed assertion: ", 0), 0u);
            EXPECT_TRUE(row.holds(test));
        }
        // What each step leaves behind, read independently of its rows.
        switch (step.number) {
        case 5:
            EXPECT_EQ(test.variant.Get_Int(), 4);
            break;
        case 6:
            // The type of element 0, not element 0 itself.
            EXPECT_NE(test.variant.Get_Pointer(), StrongPtr<QEN::Abstract>(test.testObjectB));
            EXPECT_EQ(test.variant.Get_Pointer(), StrongPtr<QEN::Abstract>(Find("Root.TestSerialObject")));
            break;
        case 7:
            // Step 7 leaves four elements: testObjectB at 0, a different object at 2 and a null at
            // 3. The size check is fatal because those indices are read next.
            ASSERT_EQ(test.testObjectA->Func__Size_Array(), 4);
            EXPECT_EQ(test.testObjectA->Func__GetAt_Array(0), test.testObjectB);
            EXPECT_TRUE(test.testObjectA->Func__GetAt_Array(2));
            EXPECT_NE(test.testObjectA->Func__GetAt_Array(2), test.testObjectB);
            EXPECT_FALSE(test.testObjectA->Func__GetAt_Array(3));
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
}

// Without the GUI and Game modules their steps are skipped and the test passes on Root's own.
TEST_F(TestClasses, SerialTestPassesWithoutTheHigherModules)
{
    // The count of two messages below rests on both modules being absent, so this is checked first
    // and ends the test if it fails.
    ASSERT_FALSE(Root::detail::MakeModuleSerialSteps(Root::SerialSelfTestModule::GUI));
    ASSERT_FALSE(Root::detail::MakeModuleSerialSteps(Root::SerialSelfTestModule::Game));
    Root::Func_TestSerial();
    // Only the two skipped modules are named, at Verbose.
    EXPECT_EQ(m_log.Count(), 2u) << m_log.Text();
    for (const char* module : { "GUI", "Game" })
        EXPECT_TRUE(m_log.Contains(Root::Enum_LogLevel::E_Verbose,
            String("Serialization self-test: the ") + module
                + " steps are skipped, the module's plug-in has not started."))
            << m_log.Text();
}

TEST_F(TestClasses, BranchLabelsThroughStreamAndLua)
{
    struct Case {
        const char* node;
        std::vector<String> texts;
        std::vector<String> cases;
        // Tells an empty case list from no list at all. BranchSwitch with no cases still gets an
        // empty array in the stream and {} in Lua, while BranchRange gets neither.
        bool hasCases;
        std::vector<String> labels;
    };
    // Texts go into the labels as they are, so " x " keeps its spaces and empty texts leave gaps.
    // BranchSwitch gives one label per case and a last one for no match: three cases make four
    // labels, and none makes one. BranchOnce and BranchTimes give no labels, even with an
    // argument.
    const Case cases[] = {
        { "BranchDifference", { "a", "b", "d" }, {}, false,
            { "a and b are within d of eachother", "a and b are not within d of eachother" } },
        { "BranchDifference", { " x ", "", "" }, {}, false,
            { " x  and  are within  of eachother", " x  and  are not within  of eachother" } },
        { "BranchRange", { "v", "1", "9" }, {}, false,
            { "v is less than 1", "v is within the range of 1 and 9", "v is greater than 9" } },
        { "BranchRange", { "", "", "" }, {}, false,
            { " is less than ", " is within the range of  and ", " is greater than " } },
        { "BranchSwitch", { "v" }, { "1", "two", "" }, true,
            { "v = 1", "v = two", "v = ", "v does not match any value" } },
        { "BranchSwitch", { "v" }, {}, true, { "v does not match any value" } },
        { "BranchOnce", {}, {}, false, {} },
        { "BranchTimes", { "5" }, {}, false, {} },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.node);
        Node node = Find(String("Root._Branches_") + item.node);
        ASSERT_TRUE(node);
        Root::StreamMemory stream;
        String luaArguments;
        for (const String& text : item.texts) {
            // The stream holds the arguments in the order of the parameters, with the texts first
            // and the case list after them.
            stream.Func_WriteString(text);
            // Turns a, b, d into 'a', 'b', 'd'. Nothing is escaped, so the texts in the table must
            // hold no single quote or backslash.
            luaArguments += (luaArguments.empty() ? "'" : ", '") + text + "'";
        }
        if (item.hasCases) {
            stream.Func_WriteArrayString(QEN::StringArray(item.cases.begin(), item.cases.end()));
            String list;
            for (const String& text : item.cases)
                list += (list.empty() ? "'" : ", '") + text + "'";
            // The leading comma expects at least one text before the list, as both BranchSwitch
            // cases have. For the first of them the arguments become 'v', {'1', 'two', ''}.
            luaArguments += ", {" + list + "}";
        }
        // Writing has moved the position to the end, and the call reads its arguments from the
        // start.
        stream.Set_Seek(0);
        const QEN::StringArray labels = node->Func_CallArrayString(stream, nullptr);
        EXPECT_EQ(std::vector<String>(labels.begin(), labels.end()), item.labels);

        // The same through the node's Lua function, joined with '|'.
        StrongPtr<Root::Script> script = Root::Script::Func__New();
        script->Code = String("local t = Root._Branches_") + item.node + "(" + luaArguments
            + ") local s = '#' .. #t for i = 1, #t do s = s .. '|' .. t[i] end "
              "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, s))";
        // The count comes first, so that no labels ("#0") and one empty label ("#1|") stay apart.
        String expected = "#" + std::to_string(item.labels.size());
        for (const String& label : item.labels)
            expected += "|" + label;
        QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
        context.mEngine->RunScript(script, context);
        context.ReleaseEngine();
        ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
        EXPECT_EQ(Root::Log::Entries.back().Message, expected) << m_log.Text();
    }
}

// Wrong arguments from a script are Lua errors with the member's name; the run goes on.
TEST_F(TestClasses, MisusedLabelAndPassThroughFunctionsAreLuaErrors)
{
    StrongPtr<Root::Script> script = Root::Script::Func__New();
    // pcall turns an error into false and a message, so the script goes on to log both results.
    // BranchRange gets one of its three arguments here, and TestScriptVariant gets none.
    script->Code = "(function() local a, e1 = pcall(Root._Branches_BranchRange, 'x') "
                   "local b, e2 = pcall(Root.TestScriptVariant) "
                   "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, "
                   "tostring(a) .. ' ' .. tostring(b) .. ' ' .. e1 .. ' ' .. e2)) end)()";
    QEN::ScriptContext context = QEN::ScriptContext::Create(nullptr);
    context.mEngine->RunScript(script, context);
    context.ReleaseEngine();
    ASSERT_FALSE(Root::Log::Entries.empty()) << m_log.Text();
    const String text = Root::Log::Entries.back().Message;
    // Both calls must have failed. The two messages follow this prefix, and the next checks look
    // in them for the member names.
    EXPECT_EQ(text.rfind("false false ", 0), 0u) << text;
    EXPECT_NE(text.find("_Branches_BranchRange"), String::npos) << text;
    EXPECT_NE(text.find("TestScriptVariant"), String::npos) << text;
}
