// The Root module's self-tests, called through their API nodes by the boot and standard runs, and the label
// functions of the module's branch functions.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Root {

class Variant;

void Func_TestClasses();
void Func_TestColor();
void Func_TestConfig();
void Func_TestGeneral();
void Func_TestMatrix();
void Func_TestScript();
void Func_TestSerial();
void Func_TestStreams();
void Func_TestText();
void Func_TestVariant();
void Func_TestVector();
// Hands a value from Lua back to Lua unchanged: the script engine's self-test passes values through it.
Variant Func_TestScriptVariant(const Variant& value);

// One label per outgoing branch, in branch order.
QEN::StringArray Func__Branches_BranchDifference(const String& a, const String& b, const String& difference);
QEN::StringArray Func__Branches_BranchOnce();
QEN::StringArray Func__Branches_BranchRange(const String& value, const String& low, const String& high);
QEN::StringArray Func__Branches_BranchSwitch(const String& value, const QEN::StringArray& cases);
QEN::StringArray Func__Branches_BranchTimes(const String& times);

// The failure path every self-test shares: the message ("Failed assertion: " and the check's expression) goes to
// the fatal stop, and the process ends with exit code 1.
[[noreturn]] void FailSelfTest(const char* message);
inline void CheckSelfTest(bool holds, const char* message)
{
    if (!holds)
        FailSelfTest(message);
}

// One check of a self-test: its condition over the objects the test made, and its whole failure message.
template <class Context> struct SelfTestRow {
    bool (*holds)(const Context& context);
    const char* message;
};

// Checks the rows in order; the first that does not hold stops the process.
template <class Context> void CheckSelfTestRows(const Context& context, std::span<const SelfTestRow<Context>> rows)
{
    for (const SelfTestRow<Context>& row : rows)
        CheckSelfTest(row.holds(context), row.message);
}

// Steps of Root.TestSerial on classes of modules above Root. A module installs a maker when it registers; the
// test makes one set of steps per run, asks it for each step number it does not run itself, and drops it (with
// the objects it made) when it returns.
class SerialSelfTestSteps {
public:
    virtual ~SerialSelfTestSteps() = default;
    // Runs the step when it is one of this module's; false otherwise.
    virtual bool RunStep(int32_t step) = 0;
};

enum class SerialSelfTestModule { GUI, Game };
using SerialSelfTestMaker = std::unique_ptr<SerialSelfTestSteps> (*)();
// Null removes the module's steps: the test then skips them.
void SetSerialSelfTestSteps(SerialSelfTestModule module, SerialSelfTestMaker maker);

// Gives the "_Branches_" nodes of the branch functions their stream and Lua callers.
void InstallBranchLabelGlue();

} // namespace Root
