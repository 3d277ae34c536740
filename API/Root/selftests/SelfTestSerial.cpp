// Root.TestSerial: the property-path getter and changer on the test class, a colour and an instance; the steps
// on classes of higher modules run through the steps those modules install.
#include "API/Root/resources/Instance.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Diagnostics.h"
#include "Base/Log.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"

#include <any>

namespace Root {

namespace detail {

namespace {

using SerialTest = SerialSelfTest;

SerialSelfTestMaker g_guiSteps = nullptr;
SerialSelfTestMaker g_gameSteps = nullptr;

constexpr int32_t kLastSerialStep = 18;

// Builds the serializer for one step, gives it its value and flags word, walks the object with it and keeps the
// value it ends with.
template <class Serializer, class Object>
void WalkSerialPath(SerialTest& test, Object& object, const QEN::StringArray& names, const QEN::Array<int32_t>& indices,
    const Variant& value = Variant(), int32_t aspects = 0)
{
    Serializer serial(names, indices, std::any(value));
    serial.mVariant = value;
    serial.mAspects = aspects;
    object.Serialize(&serial);
    const auto* held = std::any_cast<Variant>(&serial.mVariant);
    test.variant = held ? *held : Variant();
}

// The getter takes no value of its own: it starts from an empty one.
struct SerialPathGetter : QEN::PropertyGetter {
    SerialPathGetter(const QEN::StringArray& names, const QEN::Array<int32_t>& indices, const std::any&)
        : QEN::PropertyGetter(names, indices)
    {
    }
};
using SerialPathChanger = QEN::PropertyChanger;

QEN::StrongPtr<QEN::Abstract> TypeNodeObject()
{
    return QEN::StrongPtr<QEN::Abstract>(Root::NodeOf(TestSerialObject::sType));
}

bool HoldsTypeNode(const Variant& value)
{
    QEN::StrongPtr<QEN::Abstract> type = TypeNodeObject();
    return type && value.Get_Pointer() == type;
}

TestSerialObject& ObjectA(SerialTest& test)
{
    return *QEN::CheckPointer(test.testObjectA);
}

const SelfTestRow<SerialTest> kStep1[] = {
    { [](const SerialTest& t) { return !QEN::CheckPointer(t.testObjectA)->Get_Prop(); },
        "Failed assertion: !testObjectA->Get_Prop()" },
    { [](const SerialTest& t) { return !t.variant.Get_Pointer(); },
        "Failed assertion: !serial.mVariant.Get_Pointer()" },
};
const SelfTestRow<SerialTest> kStep2[] = {
    { [](const SerialTest& t) { return QEN::CheckPointer(t.testObjectA)->Get_Prop() == t.testObjectB; },
        "Failed assertion: testObjectA->Get_Prop() == testObjectB" },
    { [](const SerialTest& t) { return t.variant.Get_Pointer() == t.testObjectB; },
        "Failed assertion: serial.mVariant.Get_Pointer() == testObjectB" },
};
const SelfTestRow<SerialTest> kStep3[] = {
    { [](const SerialTest& t) { return QEN::CheckPointer(t.testObjectA)->Get_Prop() == t.testObjectC; },
        "Failed assertion: testObjectA->Get_Prop() == testObjectC" },
    { [](const SerialTest& t) { return t.variant.Get_Pointer() == t.testObjectC; },
        "Failed assertion: serial.mVariant.Get_Pointer() == testObjectC" },
};
const SelfTestRow<SerialTest> kStep4[] = {
    { [](const SerialTest& t) { return !QEN::CheckPointer(t.testObjectA)->Get_Prop(); },
        "Failed assertion: !testObjectA->Get_Prop()" },
    { [](const SerialTest& t) { return !t.variant.Get_Pointer(); },
        "Failed assertion: !serial.mVariant.Get_Pointer()" },
};

bool HasFourElements(const SerialTest& t)
{
    return QEN::CheckPointer(t.testObjectA)->Func__Size_Array() == 4;
}
constexpr const char* kFourElements = "Failed assertion: testObjectA->Func__Size_Array() == 4";

const SelfTestRow<SerialTest> kStep5[] = {
    { &HasFourElements, kFourElements },
    { [](const SerialTest& t) { return t.variant.Get_Int() == 4; },
        "Failed assertion: serial.mVariant.Get_Int() == 4" },
};
const SelfTestRow<SerialTest> kStep6[] = {
    { &HasFourElements, kFourElements },
    { [](const SerialTest& t) { return HoldsTypeNode(t.variant); },
        "Failed assertion: serial.mVariant.Get_Pointer() == Root::TestSerialObject::sType" },
};
const SelfTestRow<SerialTest> kStep7[] = {
    { &HasFourElements, kFourElements },
    { [](const SerialTest& t) {
         const QEN::StrongPtr<TestSerialObject>& made = QEN::CheckPointer(t.testObjectA)->Func__GetAt_Array(2);
         QEN::StrongPtr<APINode> type = Root::NodeOf(TestSerialObject::sType);
         return type && Root::NodeOf(QEN::CheckPointer(made)->GetType()) == type;
     },
        "Failed assertion: testObjectA->Func__GetAt_Array(2)->GetType() == Root::TestSerialObject::sType" },
    { [](const SerialTest& t) { return !QEN::CheckPointer(t.testObjectA)->Func__GetAt_Array(3); },
        "Failed assertion: !testObjectA->Func__GetAt_Array(3)" },
};
const SelfTestRow<SerialTest> kStep8[] = {
    { [](const SerialTest& t) { return t.variant.Get_Byte() == 25; },
        "Failed assertion: serial.mVariant.Get_Byte() == 25" },
};
const SelfTestRow<SerialTest> kStep9[] = {
    { [](const SerialTest& t) { return t.variant.Get_String() == "B"; },
        "Failed assertion: serial.mVariant.Get_String() == \"B\"" },
};

const SerialSelfTestStep kSteps[] = {
    { 1, [](SerialTest& t) { WalkSerialPath<SerialPathGetter>(t, ObjectA(t), { "Prop" }, { -1 }); }, kStep1 },
    { 2,
        [](SerialTest& t) {
            ObjectA(t).Set_Prop(t.testObjectB);
            WalkSerialPath<SerialPathGetter>(t, ObjectA(t), { "Prop" }, { -1 });
        },
        kStep2 },
    { 3,
        [](SerialTest& t) {
            WalkSerialPath<SerialPathChanger>(
                t, ObjectA(t), { "Prop" }, { -1 }, Variant(QEN::StrongPtr<QEN::Abstract>(t.testObjectC)));
        },
        kStep3 },
    { 4,
        [](SerialTest& t) {
            WalkSerialPath<SerialPathChanger>(
                t, ObjectA(t), { "Prop" }, { -1 }, Variant(QEN::StrongPtr<QEN::Abstract>()));
        },
        kStep4 },
    { 5,
        [](SerialTest& t) {
            for (const QEN::StrongPtr<TestSerialObject>& element : { t.testObjectB, t.testObjectB,
                     QEN::StrongPtr<TestSerialObject>(), QEN::StrongPtr<TestSerialObject>() })
                ObjectA(t).Func__Add_Array(element);
            WalkSerialPath<SerialPathGetter>(t, ObjectA(t), { "Array" }, { -1 });
        },
        kStep5 },
    { 6,
        [](SerialTest& t) {
            WalkSerialPath<SerialPathGetter>(
                t, ObjectA(t), { "Array" }, { 0 }, Variant(), QEN::SerialPropertyPath::DynamicType);
        },
        kStep6 },
    { 7,
        [](SerialTest& t) {
            WalkSerialPath<SerialPathChanger>(
                t, ObjectA(t), { "Array" }, { 2 }, Variant(TypeNodeObject()), QEN::SerialPropertyPath::DynamicType);
        },
        kStep7 },
    { 8, [](SerialTest& t) { WalkSerialPath<SerialPathGetter>(t, t.color, { "Red" }, { -1 }); }, kStep8 },
    { 9,
        [](SerialTest& t) {
            Instance& instance = *QEN::CheckPointer(t.instance);
            instance.Tags = { "A", "B", "C" };
            WalkSerialPath<SerialPathGetter>(t, instance, { "Tags" }, { 1 });
        },
        kStep9 },
};

} // namespace

SerialSelfTest MakeSerialSelfTest()
{
    SerialSelfTest test;
    test.testObjectA = TestSerialObject::Func__New();
    test.testObjectB = TestSerialObject::Func__New();
    test.testObjectC = TestSerialObject::Func__New();
    test.instance = Instance::Func__New();
    return test;
}

std::span<const SerialSelfTestStep> OwnSerialSelfTestSteps()
{
    return kSteps;
}

std::unique_ptr<Root::SerialSelfTestSteps> MakeModuleSerialSteps(SerialSelfTestModule module)
{
    const SerialSelfTestMaker maker = module == SerialSelfTestModule::GUI ? g_guiSteps : g_gameSteps;
    return maker ? maker() : nullptr;
}

} // namespace detail

void SetSerialSelfTestSteps(SerialSelfTestModule module, SerialSelfTestMaker maker)
{
    (module == SerialSelfTestModule::GUI ? detail::g_guiSteps : detail::g_gameSteps) = maker;
}

void Func_TestSerial()
{
    if (gDebuggerAttached)
        return;
    detail::SerialSelfTest test = detail::MakeSerialSelfTest();
    std::unique_ptr<SerialSelfTestSteps> modules[] = { detail::MakeModuleSerialSteps(SerialSelfTestModule::GUI),
        detail::MakeModuleSerialSteps(SerialSelfTestModule::Game) };
    int32_t step = 1;
    for (const detail::SerialSelfTestStep& own : detail::OwnSerialSelfTestSteps()) {
        own.run(test);
        CheckSelfTestRows<detail::SerialSelfTest>(test, own.rows);
        step = own.number + 1;
    }
    // A step whose module is not in the project (or has installed no steps yet) is skipped, and the log says so.
    const char* const names[] = { "GUI", "Game" };
    for (size_t i = 0; i < std::size(modules); ++i)
        if (!modules[i])
            QEN::LogVerbose(String("Serialization self-test: the ") + names[i]
                + " steps are skipped, the module's plug-in has not started.");
    for (; step <= detail::kLastSerialStep; ++step) {
        for (const std::unique_ptr<SerialSelfTestSteps>& steps : modules) {
            if (steps && steps->RunStep(step))
                break;
        }
    }
}

} // namespace Root
