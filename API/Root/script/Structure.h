// Root::Structure: reflective scripting operations: members by name, evaluation and validation of text,
// type tests and handle tests.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Root/RootEnums.gen.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class ScriptEvaluation;
class Time;

class Structure : public StructureEnums {
public:
    // Checks only that an instance function has its object; nothing is called.
    static Variant Func_CallByName(
        const String& name, const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& object);
    static Variant Func_Evaluate(int32_t language, const String& expression);
    static bool Func_IsType(
        const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool derived = true);
    static bool Func_PointerEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b);
    static bool Func_PointerValid(const QEN::StrongPtr<QEN::Abstract>& object);
    // Runs text in a copy of the running script's context; null when the language has no scripter.
    static QEN::StrongPtr<ScriptEvaluation> Func_Run(int32_t language, const String& code);
    // Assigns the value to the member or variable of that dotted name, as the running script sees it.
    static void Func_SetByName(const String& name, const Variant& value);
    // Moves the named member from its current value to the target over the duration, one step per frame tick.
    static void Func_Interpolate(const String& name, const Variant& value, const Time& duration);
    static String Func_Transcribe(int32_t language, const String& expression);
    static bool Func_Validate(int32_t language, const String& code);

    // A dotted path of identifiers: the only names that become Lua text.
    static bool IsDottedName(const String& name);
    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const Structure& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
