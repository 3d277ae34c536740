// Root.TestSerial's steps on GUI classes: whole and single elements of nested menu arrays, and a boolean inside a
// label's font record.
#include "API/GUI/SerialSelfTest.h"

#include "API/GUI/Label.h"
#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/variant/Variant.h"
#include "Base/CheckPointer.h"
#include "Base/PropertyChanger.h"
#include "Base/PropertyGetter.h"

#include <any>
#include <memory>

namespace GUI {

namespace {

using Root::SelfTestRow;

// The objects of the GUI steps and the value the last step's serializer left.
struct GUISerialTest {
    // Built in step 10 and read by steps 11 to 14; steps 16 and 17 use menubarB and labelA
    // instead.
    QEN::StrongPtr<Menubar> menubarA;
    QEN::StrongPtr<Menubar> menubarB;
    QEN::StrongPtr<Label> labelA;
    Root::Variant variant;
};

// Sends one serializer through the object's own Serialize and keeps what it leaves in
// test.variant, where the step's rows look for it. Entry i of indices belongs to entry i of names.
// In these steps 0 picks the first element, while -1 either asks for a whole array, which comes
// back as its count, or goes with a property that is no array.
template <class Serializer, class Object>
void WalkGUIPath(GUISerialTest& test, Object& object, const QEN::StringArray& names, const QEN::Array<int32_t>& indices,
    const Root::Variant& value = Root::Variant())
{
    // The two serializers are constructed with different arguments, so the lambda chooses at
    // compile time; the branch not taken is dropped and plays no part in the return type.
    Serializer serial = [&] {
        if constexpr (std::is_same_v<Serializer, QEN::PropertyChanger>)
            return QEN::PropertyChanger(names, indices, std::any(value));
        else
            return QEN::PropertyGetter(names, indices);
    }();
    // For a getter this is a default Variant, so a walk that stores nothing cannot bring back the
    // result of an earlier step.
    serial.mVariant = value;
    object.Serialize(&serial);
    // The pointer form of any_cast gives null for another type instead of throwing, and the result
    // then falls back to a default Variant.
    const auto* held = std::any_cast<Root::Variant>(&serial.mVariant);
    test.variant = held ? *held : Root::Variant();
}

Menubar& SerialTestMenubarA(const GUISerialTest& test)
{
    return *QEN::CheckPointer(test.menubarA);
}

// Menu 0 of menubar A, the only one of its three menus that step 10 gives a submenu.
Menu& SerialTestFirstMenu(const GUISerialTest& test)
{
    return *QEN::CheckPointer(SerialTestMenubarA(test).Func__GetAt_Menus(0));
}

// The first row counts the menus on the object itself, the second checks that the serializer
// reported the same number.
const SelfTestRow<GUISerialTest> kGUISerialStep10[] = {
    { [](const GUISerialTest& t) { return SerialTestMenubarA(t).Func__Size_Menus() == 3; },
        "Failed assertion: menubarA->Func__Size_Menus() == 3" },
    { [](const GUISerialTest& t) { return t.variant.Get_Int() == 3; },
        "Failed assertion: serial.mVariant.Get_Int() == 3" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep11[] = {
    { [](const GUISerialTest& t) {
         return t.variant.Get_Pointer() == QEN::StrongPtr<QEN::Abstract>(SerialTestMenubarA(t).Func__GetAt_Menus(0));
     },
        "Failed assertion: serial.mVariant.Get_Pointer() == menubarA->Func__GetAt_Menus(0)" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep12[] = {
    { [](const GUISerialTest& t) {
         return t.variant.Get_Pointer() == QEN::StrongPtr<QEN::Abstract>(SerialTestFirstMenu(t).Func__GetAt_Menus(0));
     },
        "Failed assertion: serial.mVariant.Get_Pointer() == menubarA->Func__GetAt_Menus(0)->Func__GetAt_Menus(0)" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep13[] = {
    { [](const GUISerialTest& t) { return SerialTestFirstMenu(t).Func__Size_Menus() == 1; },
        "Failed assertion: menubarA->Func__GetAt_Menus(0)->Func__Size_Menus() == 1" },
    { [](const GUISerialTest& t) { return t.variant.Get_Int() == 1; },
        "Failed assertion: serial.mVariant.Get_Int() == 1" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep14[] = {
    { [](const GUISerialTest& t) {
         return QEN::CheckPointer(SerialTestFirstMenu(t).Func__GetAt_Menus(0))->Func__Size_Menus() == 1;
     },
        "Failed assertion: menubarA->Func__GetAt_Menus(0)->Func__GetAt_Menus(0)->Func__Size_Menus() == 1" },
    { [](const GUISerialTest& t) { return t.variant.Get_Int() == 1; },
        "Failed assertion: serial.mVariant.Get_Int() == 1" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep16[] = {
    { [](const GUISerialTest& t) { return t.variant.Get_Int() == 0; },
        "Failed assertion: serial.mVariant.Get_Int() == 0" },
};
// No walk runs in this step: it pins the new label's Bold to false, so the true found on the label
// in step 18 must come from the changer.
const SelfTestRow<GUISerialTest> kGUISerialStep17[] = {
    { [](const GUISerialTest& t) { return QEN::CheckPointer(t.labelA)->Get_Font().Bold == false; },
        "Failed assertion: labelA->Get_Font().Get_Bold() == false" },
};
const SelfTestRow<GUISerialTest> kGUISerialStep18[] = {
    { [](const GUISerialTest& t) { return QEN::CheckPointer(t.labelA)->Get_Font().Bold == true; },
        "Failed assertion: labelA->Get_Font().Get_Bold() == true" },
    { [](const GUISerialTest& t) { return t.variant.Get_Bool() == true; },
        "Failed assertion: serial.mVariant.Get_Bool() == true" },
};

// run changes the shared test state, and rows are checked against it afterwards. The span only
// views its array, which must outlive the table, as the namespace-scope arrays above do.
struct GUISerialStep {
    int32_t number;
    void (*run)(GUISerialTest& test);
    std::span<const SelfTestRow<GUISerialTest>> rows;
};

using GUIPathGetter = QEN::PropertyGetter;

// Steps build on each other: 11 to 14 read the menubar that step 10 fills, and 18 writes to the
// label that step 17 creates. RunStep returns false for a number that is not listed, such as 15.
const GUISerialStep kGUISerialSteps[] = {
    { 10,
        [](GUISerialTest& t) {
            t.menubarA = Menubar::Func__New();
            for (int i = 0; i < 3; ++i)
                SerialTestMenubarA(t).Func__Add_Menus(Menu::Func__New());
            // Makes a chain: the bar holds 3 menus, its menu 0 holds 1, and that one holds 1. The
            // rows of steps 10, 13 and 14 expect exactly these counts.
            SerialTestFirstMenu(t).Func__Add_Menus(Menu::Func__New());
            QEN::CheckPointer(SerialTestFirstMenu(t).Func__GetAt_Menus(0))->Func__Add_Menus(Menu::Func__New());
            WalkGUIPath<GUIPathGetter>(t, SerialTestMenubarA(t), { "Menus" }, { -1 });
        },
        kGUISerialStep10 },
    { 11, [](GUISerialTest& t) { WalkGUIPath<GUIPathGetter>(t, SerialTestMenubarA(t), { "Menus" }, { 0 }); },
        kGUISerialStep11 },
    { 12,
        [](GUISerialTest& t) {
            WalkGUIPath<GUIPathGetter>(t, SerialTestMenubarA(t), { "Menus", "Menus" }, { 0, 0 });
        },
        kGUISerialStep12 },
    { 13,
        [](GUISerialTest& t) {
            WalkGUIPath<GUIPathGetter>(t, SerialTestMenubarA(t), { "Menus", "Menus" }, { 0, -1 });
        },
        kGUISerialStep13 },
    { 14,
        [](GUISerialTest& t) {
            // Goes to menu 0, then to its menu 0, and asks there for the count of the innermost
            // array, which is 1.
            WalkGUIPath<GUIPathGetter>(t, SerialTestMenubarA(t), { "Menus", "Menus", "Menus" }, { 0, 0, -1 });
        },
        kGUISerialStep14 },
    { 16,
        [](GUISerialTest& t) {
            // A second bar whose only menu has no submenu gives the count 0 without disturbing the
            // chain in menubar A.
            t.menubarB = Menubar::Func__New();
            QEN::CheckPointer(t.menubarB)->Func__Add_Menus(Menu::Func__New());
            WalkGUIPath<GUIPathGetter>(t, *t.menubarB, { "Menus", "Menus" }, { 0, -1 });
        },
        kGUISerialStep16 },
    { 17, [](GUISerialTest& t) { t.labelA = Label::Func__New(); }, kGUISerialStep17 },
    { 18,
        [](GUISerialTest& t) {
            WalkGUIPath<QEN::PropertyChanger>(
                t, *QEN::CheckPointer(t.labelA), { "Font", "Bold" }, { -1, -1 }, Root::Variant(true));
        },
        kGUISerialStep18 },
};

// Keeps one test state for its whole life, so objects made in one RunStep call are still there for
// the next.
class GUISerialSteps : public Root::SerialSelfTestSteps {
public:
    bool RunStep(int32_t step) override
    {
        for (const GUISerialStep& own : kGUISerialSteps) {
            if (own.number != step)
                continue;
            // The action comes first, as the rows test the state it leaves.
            own.run(m_test);
            Root::CheckSelfTestRows<GUISerialTest>(m_test, own.rows);
            return true;
        }
        return false;
    }

private:
    GUISerialTest m_test;
};

std::unique_ptr<Root::SerialSelfTestSteps> MakeGUISerialSteps()
{
    return std::make_unique<GUISerialSteps>();
}

} // namespace

void InstallSerialSelfTestSteps()
{
    // Hands over the factory, not an object; each call of it makes steps with a new test state.
    Root::SetSerialSelfTestSteps(Root::SerialSelfTestModule::GUI, &MakeGUISerialSteps);
}

} // namespace GUI
