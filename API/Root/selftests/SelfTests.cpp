// The Root self-tests of value types, text functions, the type tree and the test classes, their shared failure
// path, and the branch functions' labels.
#include "API/Root/selftests/SelfTests.h"

#include "API/Root/log/Log.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Diagnostics.h"
#include "Base/HexText.h"
#include "Base/Log.h"
#include "Engine/Lua/LuaSelfTest.h"

#include <algorithm>
#include <vector>

namespace Root {

using detail::NoSelfTestContext;

void FailSelfTest(const char* message)
{
    QEN::FatalStop(message);
}

namespace detail {

namespace {

bool IsIntrinsicNode(const char* uri)
{
    return QEN::CheckPointer(QEN::StaticCast<APINode>(APINode::Func_FindURI(uri)))->Get_IsIntrinsic();
}

const SelfTestRow<NoSelfTestContext> kClassesRows[] = {
    { [](const NoSelfTestContext&) {
         QEN::StrongPtr<TestClassesChild> child = TestClassesChild::Func__New();
         const TestClassesChild* checked = QEN::CheckPointer(child);
         return checked->Get_PropA() == "A" && checked->Get_PropB() == "B";
     },
        "Failed assertion: child->Get_PropA() == \"A\" && child->Get_PropB() == \"B\"" },
    { [](const NoSelfTestContext&) { return Matrix4x4().IsIdentity(); }, "Failed assertion: matrix.Get_IsIdentity()" },
    { [](const NoSelfTestContext&) {
         const String badString = "Root.XXXXX";
         QEN::StrongPtr<APINode> bad = APINode::Func_FindURI(badString);
         return bad && bad->Is(Enum_APINodeType::E_unresolved) && bad->Name == badString;
     },
        "Failed assertion: bad && bad->Get_NodeType() == Enum_APINodeType::E_unresolved && bad->Get_Name() == "
        "badString" },
};

const SelfTestRow<NoSelfTestContext> kGeneralNodeRows[] = {
    { [](const NoSelfTestContext&) { return IsIntrinsicNode("int"); },
        "Failed assertion: StaticCast<Root::APINode>(Root::APINode::Func_FindURI(\"int\"))->Get_IsIntrinsic()" },
    { [](const NoSelfTestContext&) { return !IsIntrinsicNode("LocalizedString"); },
        "Failed assertion: !StaticCast<Root::APINode>(Root::APINode::Func_FindURI(\"LocalizedString\"))->Get_"
        "IsIntrinsic()" },
};

const SelfTestRow<bool> kGeneralSearchRows[] = {
    { [](const bool& boo) { return boo == true; }, "Failed assertion: boo == true" },
    { [](const bool& boo) { return boo; }, "Failed assertion: boo" },
};

using TextRow = SelfTestRow<NoSelfTestContext>;
const TextRow kTextRows[] = {
    { [](const NoSelfTestContext&) { return Text::Func_Contains("ABCDEF", "CDE"); },
        "Failed assertion: Text::Func_Contains(\"ABCDEF\", \"CDE\")" },
    { [](const NoSelfTestContext&) { return Text::Func_Contains("ABC", "ABC"); },
        "Failed assertion: Text::Func_Contains(\"ABC\", \"ABC\")" },
    { [](const NoSelfTestContext&) { return !Text::Func_Contains("ABC", "E"); },
        "Failed assertion: !Text::Func_Contains(\"ABC\", \"E\")" },
    { [](const NoSelfTestContext&) { return Text::Func_CutLeft("ABC", 2) == "C"; },
        "Failed assertion: Text::Func_CutLeft(\"ABC\", 2) == \"C\"" },
    { [](const NoSelfTestContext&) { return Text::Func_CutRight("ABC", 2) == "A"; },
        "Failed assertion: Text::Func_CutRight(\"ABC\", 2) == \"A\"" },
    { [](const NoSelfTestContext&) { return Text::Func_CutSides("ABCDEF", 1, 2) == "BCD"; },
        "Failed assertion: Text::Func_CutSides(\"ABCDEF\", 1, 2) == \"BCD\"" },
    { [](const NoSelfTestContext&) { return Text::Func_StartsWith("ABC", "AB"); },
        "Failed assertion: Text::Func_StartsWith(\"ABC\", \"AB\")" },
    { [](const NoSelfTestContext&) { return Text::Func_EndsWith("ABC", "BC"); },
        "Failed assertion: Text::Func_EndsWith(\"ABC\", \"BC\")" },
    { [](const NoSelfTestContext&) { return !Text::Func_StartsWith("ABC", "ABX"); },
        "Failed assertion: !Text::Func_StartsWith(\"ABC\", \"ABX\")" },
    { [](const NoSelfTestContext&) { return !Text::Func_EndsWith("ABC", "B"); },
        "Failed assertion: !Text::Func_EndsWith(\"ABC\", \"B\")" },
    { [](const NoSelfTestContext&) { return Text::Func_Find("ABC", "B", 1) == 1; },
        "Failed assertion: Text::Func_Find(\"ABC\", \"B\", 1) == 1" },
    { [](const NoSelfTestContext&) { return Text::Func_Left("ABC", 2) == "AB"; },
        "Failed assertion: Text::Func_Left(\"ABC\", 2) == \"AB\"" },
    { [](const NoSelfTestContext&) { return Text::Func_Middle("ABCDEF", 2, 3) == "CDE"; },
        "Failed assertion: Text::Func_Middle(\"ABCDEF\", 2, 3) == \"CDE\"" },
    { [](const NoSelfTestContext&) { return Text::Func_Right("ABC", 2) == "BC"; },
        "Failed assertion: Text::Func_Right(\"ABC\", 2) == \"BC\"" },
    { [](const NoSelfTestContext&) { return Text::Func_Replace("ABCDEF", "C", "XX") == "ABXXDEF"; },
        "Failed assertion: Text::Func_Replace(\"ABCDEF\", \"C\", \"XX\") == \"ABXXDEF\"" },
    { [](const NoSelfTestContext&) { return Text::Func_TrimSides(" ABC ") == "ABC"; },
        "Failed assertion: Text::Func_TrimSides(\" ABC \") == \"ABC\"" },
    { [](const NoSelfTestContext&) { return QEN::ToHexString(10, 0) == "a"; },
        "Failed assertion: QEN::Hex(10) == \"a\"" },
    { [](const NoSelfTestContext&) { return !Text::Func_RegexMatch("ABC", "ABC").empty(); },
        "Failed assertion: !Root::Text::Func_RegexMatch(\"ABC\", \"ABC\").empty()" },
    { [](const NoSelfTestContext&) { return Text::Func_RegexMatch(" ABC ", "ABC").empty(); },
        "Failed assertion: Root::Text::Func_RegexMatch(\" ABC \", \"ABC\").empty()" },
    { [](const NoSelfTestContext&) {
         return !Text::Func_RegexMatch("Boop-555.9999-99-99.99-99-99.log", "Boop-555\\.[0-9-.]+\\.log").empty();
     },
        "Failed assertion: !Root::Text::Func_RegexMatch(\"Boop-555.9999-99-99.99-99-99.log\", "
        "\"Boop-555\\\\.[0-9-.]+\\\\.log\").empty()" },
    { [](const NoSelfTestContext&) {
         return !Text::Func_RegexMatch(
             "Boop-555.9999-99-99.99-99-99.log", "Boop-555\\.\\d{4}-\\d{2}-\\d{2}\\.\\d{2}-\\d{2}-\\d{2}\\.log")
                     .empty();
     },
        "Failed assertion: !Root::Text::Func_RegexMatch(\"Boop-555.9999-99-99.99-99-99.log\", "
        "\"Boop-555\\\\.\\\\d{4}-\\\\d{2}-\\\\d{2}\\\\.\\\\d{2}-\\\\d{2}-\\\\d{2}\\\\.log\").empty()" },
};

const SelfTestRow<NoSelfTestContext> kVariantRows[] = {
    { [](const NoSelfTestContext&) { return Variant(String("123")) == Variant(int32_t(123)); },
        "Failed assertion: Variant(String(\"123\")) == 123" },
};

// The float at the start of a value's memory: its first component.
template <class T> float FirstFloat(const T& value)
{
    return *reinterpret_cast<const float*>(&value);
}

const SelfTestRow<VectorSelfTest> kVectorRows[] = {
    { [](const VectorSelfTest& t) { return Vector2::Add(t.v2a, t.v2b) == Vector2(9.f, 9.f); },
        "Failed assertion: (v2a + v2b) == Root::Vector2(9.f, 9.f)" },
    { [](const VectorSelfTest& t) { return Vector3::_New3(t.v2a, 0.5f).X == 3.f; },
        "Failed assertion: Root::Vector3(v2a, 0.5f).Get_X() == 3.f" },
    { [](const VectorSelfTest& t) { return Vector3::_New3(t.v2a, 0.5f).Y == 4.f; },
        "Failed assertion: Root::Vector3(v2a, 0.5f).Get_Y() == 4.f" },
    { [](const VectorSelfTest& t) { return Vector3::_New3(t.v2a, 0.5f).Z == 0.5f; },
        "Failed assertion: Root::Vector3(v2a, 0.5f).Get_Z() == 0.5f" },
    { [](const VectorSelfTest& t) { return Vector3::Add(t.v3a, t.v3b) == Vector3(10.f, 10.f, 10.f); },
        "Failed assertion: (v3a + v3b) == Root::Vector3(10.f, 10.f, 10.f)" },
    { [](const VectorSelfTest& t) { return FirstFloat(t.v2a) == 3.f; },
        "Failed assertion: *reinterpret_cast<float*>(&v2a) == 3.f" },
    { [](const VectorSelfTest& t) { return FirstFloat(t.v3a) == 1.f; },
        "Failed assertion: *reinterpret_cast<float*>(&v3a) == 1.f" },
};

} // namespace

std::span<const SelfTestRow<NoSelfTestContext>> ClassesSelfTestRows()
{
    return kClassesRows;
}

std::span<const SelfTestRow<NoSelfTestContext>> GeneralNodeSelfTestRows()
{
    return kGeneralNodeRows;
}

bool GeneralSelfTestSearch(int32_t listCount)
{
    bool boo = false;
    for (int32_t list = 0; list < listCount; ++list) {
        const std::vector<int32_t> numbers { 1, 2, 3 };
        if (std::find(numbers.begin(), numbers.end(), 3) != numbers.end())
            boo = true;
    }
    return boo;
}

std::span<const SelfTestRow<bool>> GeneralSearchSelfTestRows()
{
    return kGeneralSearchRows;
}

std::span<const SelfTestRow<NoSelfTestContext>> TextSelfTestRows()
{
    return kTextRows;
}

std::span<const SelfTestRow<NoSelfTestContext>> VariantSelfTestRows()
{
    return kVariantRows;
}

std::span<const SelfTestRow<VectorSelfTest>> VectorSelfTestRows()
{
    return kVectorRows;
}

} // namespace detail

void Func_TestClasses()
{
    CheckSelfTestRows(NoSelfTestContext {}, detail::ClassesSelfTestRows());
}

void Func_TestColor() { }

void Func_TestConfig() { }

void Func_TestStreams() { }

void Func_TestGeneral()
{
    CheckSelfTestRows(NoSelfTestContext {}, detail::GeneralNodeSelfTestRows());
    for (int32_t listCount : { 1, 2 })
        CheckSelfTestRows(detail::GeneralSelfTestSearch(listCount), detail::GeneralSearchSelfTestRows());
}

void Func_TestText()
{
    CheckSelfTestRows(NoSelfTestContext {}, detail::TextSelfTestRows());
}

void Func_TestVariant()
{
    CheckSelfTestRows(NoSelfTestContext {}, detail::VariantSelfTestRows());
}

void Func_TestVector()
{
    CheckSelfTestRows(detail::VectorSelfTest {}, detail::VectorSelfTestRows());
}

Variant Func_TestScriptVariant(const Variant& value)
{
    return value;
}

void Func_TestScript()
{
    if (SystemInfo::LaunchMode != Enum_SystemLaunchMode::E_Client)
        return;
    QEN::RunScriptSelfTest();
}

// ---- Branch labels

QEN::StringArray Func__Branches_BranchDifference(const String& a, const String& b, const String& difference)
{
    return { a + " and " + b + " are within " + difference + " of eachother",
        a + " and " + b + " are not within " + difference + " of eachother" };
}

QEN::StringArray Func__Branches_BranchOnce()
{
    return {};
}

QEN::StringArray Func__Branches_BranchRange(const String& value, const String& low, const String& high)
{
    return { value + " is less than " + low, value + " is within the range of " + low + " and " + high,
        value + " is greater than " + high };
}

QEN::StringArray Func__Branches_BranchSwitch(const String& value, const QEN::StringArray& cases)
{
    QEN::StringArray labels;
    for (const String& c : cases)
        labels.push_back(value + " = " + c);
    labels.push_back(value + " does not match any value");
    return labels;
}

QEN::StringArray Func__Branches_BranchTimes(const String&)
{
    return {};
}

} // namespace Root
