// Intrinsic functions written as operators and math calls, value casts, concatenation and conditions.
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ScriptTranscriber.h"
#include "Engine/ScriptTranscriberInternal.h"

namespace QEN {

using Root::APINode;
using Root::Enum_APINodeFlags;
using NodePtr = StrongPtr<APINode>;

namespace {

// The type two math operands are brought to.
NodePtr CommonMathType(const NodePtr& a, const NodePtr& b)
{
    // Same-type operands skip the ranking and keep their type, except that two strings become
    // Double, because arithmetic needs a number. For mixed types the widest wins: Double for a
    // string, Float or Double on either side, then Long, then Int. So Int with Long gives Long,
    // and String with Int gives Double.
    const TranscriberNodes& nodes = GetTranscriberNodes();
    if (a == b)
        return IsStringType(a) ? nodes.Double : a;
    auto either = [&](const NodePtr& type) { return SameNode(a, type) || SameNode(b, type); };
    if (either(nodes.Double) || either(nodes.Float) || IsStringType(a) || IsStringType(b))
        return nodes.Double;
    if (either(nodes.Long))
        return nodes.Long;
    return nodes.Int;
}

// Gives the exact operand count TranscribeIntrinsicCall insists on, with -1 for the two functions
// that take a list of any length. The handlers index their argument vector without checking it, so
// these numbers are what keep a[1] and a[2] in range.
int ExpectedArgumentCount(const NodePtr& function)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    if (SameNode(function, n.LoopBreak))
        return 0;
    for (const NodePtr* one : { &n.Not, &n.Return, &n.ArraySize, &n.BitNot, &n.Arctangent, &n.Cosine, &n.Sine,
             &n.Tangent, &n.SquareRoot, &n.Absolute, &n.GetByName }) {
        if (SameNode(function, *one))
            return 1;
    }
    for (const NodePtr* three : { &n.ArrayMid, &n.Compare, &n.Clamp, &n.IIf }) {
        if (SameNode(function, *three))
            return 3;
    }
    if (SameNode(function, n.ArrayMake) || SameNode(function, n.ArrayMerge))
        return -1;
    // Anything not listed above is taken as binary, so a new intrinsic with another operand count
    // must be added to one of the lists or its calls are refused.
    return 2;
}

// Returns false in one step with the report, so a handler can end with it before anything has been
// pushed on the stack.
bool Unsupported(ScriptTranscriber& t, const NodePtr& function)
{
    ReportError(t, "Intrinsic function not supported: " + function->GetURI());
    return false;
}

// Both texts are finished before the call, whichever language is active. A language other than Lua
// or C++ gets an empty string.
String Pick(const ScriptTranscriber& t, const String& lua, const String& cpp)
{
    return t.Language == kLanguageLua ? lua : t.Language == kLanguageCPP ? cpp : String();
}

// Strings pass as well as intrinsic types, since CastValueText can turn them into numbers. A value
// without a type is refused first, because the second test reads through the type pointer.
bool MathCheck(ScriptTranscriber& t, const TranscribedValue& value)
{
    NodePtr type = value.GetType();
    if (!type) {
        ReportError(t, "Math operator used on undefined \"" + value.Text + "\".");
        return false;
    }
    if (!type->Get_IsIntrinsic() && !type->Get_IsString()) {
        ReportError(
            t, "Math operator used on non-intrinsic type \"" + type->Name + "\" returned by \"" + value.Text + "\".");
        return false;
    }
    return true;
}

// Builds one expression text and its result type, then pushes them as a single value. Refusals
// return before the push, so the stack stays as it was. Operands go through the cast helper first,
// which is how a string or Variant becomes a number in the output.
bool MathCall(ScriptTranscriber& t, const NodePtr& f, const std::vector<TranscribedValue>& a)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    if (!MathCheck(t, a[0]) || (a.size() >= 2 && !MathCheck(t, a[1])))
        return false;
    auto cast = [&](size_t i, const NodePtr& type) { return CastValueText(t, a[i], type); };
    String text;
    NodePtr result;
    // Functions of this shape work in Double whatever the operand was. In Lua a string operand s
    // gives math.sqrt(tonumber(s)), with result type Double.
    auto unaryCall = [&](const char* lua, const char* cpp) {
        result = n.Double;
        const String operand = cast(0, n.Double);
        text = Pick(t, String(lua) + "(" + operand + ")", String(cpp) + "(" + operand + ")");
    };
    if (SameNode(f, n.BitNot)) {
        result = n.Int;
        text = OperatorText(t, "~", cast(0, n.Int), "", "");
    } else if (SameNode(f, n.Arctangent)) {
        unaryCall("math.atan", "atan");
    } else if (SameNode(f, n.Cosine)) {
        unaryCall("math.cos", "cos");
    } else if (SameNode(f, n.Sine)) {
        unaryCall("math.sin", "sin");
    } else if (SameNode(f, n.Tangent)) {
        unaryCall("math.tan", "tan");
    } else if (SameNode(f, n.SquareRoot)) {
        unaryCall("math.sqrt", "sqrt");
    } else if (SameNode(f, n.Absolute)) {
        // The absolute value keeps the operand's own type, so an Int stays an Int; a string has no
        // numeric type to keep and becomes Double.
        result = IsStringType(a[0].GetType()) ? n.Double : a[0].GetType();
        text = Pick(t, "math.abs(" + cast(0, result) + ")", "abs(" + cast(0, result) + ")");
    } else if (SameNode(f, n.Divide)) {
        result = n.Double;
        text = OperatorText(t, "/", cast(0, n.Double), cast(1, n.Double), "");
    } else if (SameNode(f, n.DivideInt)) {
        // Integer division has no operator of its own in the expression language.
        result = n.Int;
        // Lua needs its own // operator here, as its / yields a float even for two integers. C++
        // divides integers with / once both sides are cast to Int.
        text = Pick(t, "(" + cast(0, n.Int) + " // " + cast(1, n.Int) + ")",
            "(" + cast(0, n.Int) + " / " + cast(1, n.Int) + ")");
    } else if (SameNode(f, n.ModulusInt) || SameNode(f, n.BitAnd) || SameNode(f, n.BitOr) || SameNode(f, n.BitXor)) {
        result = n.Int;
        // These are operator names of the expression language, not of the target. OperatorText
        // turns "^" into Lua's binary ~, so BitXor must go through it rather than be written out
        // here.
        const char* op = SameNode(f, n.ModulusInt) ? "%"
            : SameNode(f, n.BitAnd)                ? "&"
            : SameNode(f, n.BitOr)                 ? "|"
                                                   : "^";
        text = OperatorText(t, op, cast(0, n.Int), cast(1, n.Int), "");
    } else if (SameNode(f, n.PowerOf)) {
        result = n.Double;
        // Written directly and not through OperatorText, where "^" means exclusive or. In Lua ^ is
        // the power operator, and C++ has none, hence pow.
        text = Pick(t, "(" + cast(0, n.Double) + " ^ " + cast(1, n.Double) + ")",
            "pow(" + cast(0, n.Double) + ", " + cast(1, n.Double) + ")");
    } else if (SameNode(f, n.Modulus)) {
        result = n.Double;
        text = Pick(t, "math.fmod(" + cast(0, n.Double) + ", " + cast(1, n.Double) + ")",
            "fmod(" + cast(0, n.Double) + ", " + cast(1, n.Double) + ")");
    } else if (SameNode(f, n.Maximum) || SameNode(f, n.Minimum)) {
        // Both operands are cast to one type because std::max and std::min deduce a single
        // template type and do not compile with an int beside a double.
        result = CommonMathType(a[0].GetType(), a[1].GetType());
        const String name = SameNode(f, n.Maximum) ? "max" : "min";
        text = Pick(t, "math." + name + "(" + cast(0, result) + ", " + cast(1, result) + ")",
            "std::" + name + "(" + cast(0, result) + ", " + cast(1, result) + ")");
    } else if (SameNode(f, n.Clamp)) {
        result = CommonMathType(a[0].GetType(), a[1].GetType());
        // Lua has no clamp function, so it is nested: with value 12, low 0 and high 10,
        // math.min(10, 12) gives 10 and math.max(0, 10) gives 10.
        text = Pick(t, "math.max(" + cast(1, result) + ", math.min(" + cast(2, result) + ", " + cast(0, result) + "))",
            "std::clamp(" + cast(0, result) + ", " + cast(1, result) + ", " + cast(2, result) + ")");
    } else if (SameNode(f, n.Add) || SameNode(f, n.Subtract) || SameNode(f, n.Multiply)) {
        result = CommonMathType(a[0].GetType(), a[1].GetType());
        const char* op = SameNode(f, n.Add) ? "+" : SameNode(f, n.Subtract) ? "-" : "*";
        // The brackets keep an operand such as x - 1 whole when it is multiplied. For an Int x and
        // a String y, adding in Lua gives ((x) + (tonumber(y))), of type Double.
        text = OperatorText(t, op, "(" + cast(0, result) + ")", "(" + cast(1, result) + ")", "");
    } else {
        return Unsupported(t, f);
    }
    t.Stack.push_back(TranscribedValue(text, result, 0));
    return true;
}

// Handles lookup by name, negation and the conditional first, since these do not fit the
// two-operand pattern. What remains is treated as a comparison or logical operator on a[0] and
// a[1], with a Bool result.
bool StructureCall(ScriptTranscriber& t, const NodePtr& f, const std::vector<TranscribedValue>& a)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    if (SameNode(f, n.GetByName)) {
        String text;
        if (t.Language == kLanguageLua) {
            // The emitted Lua builds a small chunk, "return(...)", at run time, loads it and calls
            // the loaded function. assert passes that function through, or raises the message if
            // the chunk does not compile. The result is typed Variant because its type is not
            // known while transcribing.
            text = "assert(load(\"return(\" .. Root.Structure.Transcribe(Root.ScriptLanguage.Lua, "
                + CastValueText(t, a[0], n.String) + ") .. \")\"))()";
        } else if (t.Language == kLanguageCPP) {
            LogError("Cannot call something by name in native code.");
        }
        t.Stack.push_back(TranscribedValue(text, n.Variant, 0));
        return true;
    }
    if (SameNode(f, n.Not)) {
        t.Stack.push_back(
            TranscribedValue(OperatorText(t, "!", "(" + CastValueText(t, a[0], n.Int) + ")", "", ""), n.Bool, 0));
        return true;
    }
    // Must come before the check on operand types below: TernaryText accepts a branch without a
    // type and takes the type of the other one.
    if (SameNode(f, n.IIf)) {
        t.Stack.push_back(TernaryText(t, a[0], a[1], a[2]));
        return true;
    }
    // Both types must be known from here on, because the same-type branch below calls methods on
    // them.
    for (const TranscribedValue& value : { a[0], a[1] }) {
        if (!value.GetType()) {
            ReportError(t, "Comparison operator used on undefined \"" + value.Text + "\".");
            return false;
        }
    }
    const std::pair<const NodePtr*, const char*> operators[]
        = { { &n.Equal, "=" }, { &n.NotEqual, "!=" }, { &n.LessThan, "<" }, { &n.GreaterThan, ">" },
              { &n.LessEqual, "<=" }, { &n.GreaterEqual, ">=" }, { &n.And, "&&" }, { &n.Or, "||" }, { &n.Xor, "^^" } };
    const char* op = nullptr;
    for (const auto& [node, text] : operators) {
        if (SameNode(f, *node))
            op = text;
    }
    // Reached when the function is in this group but has no entry in the table; op is then still
    // null and must not go to OperatorText.
    if (!op)
        return Unsupported(t, f);
    String x;
    String y;
    const NodePtr ta = a[0].GetType();
    const NodePtr tb = a[1].GetType();
    // Logical operators cast to Bool whatever the operand types are, so this test precedes the
    // choice by type.
    if (SameNode(f, n.And) || SameNode(f, n.Or) || SameNode(f, n.Xor)) {
        // In Lua the Bool cast does not round, and OperatorText adds the ~= 0 test itself.
        x = CastValueText(t, a[0], n.Bool);
        y = CastValueText(t, a[1], n.Bool);
    } else if (ta == tb && ta->Get_IsIntrinsic() == tb->Get_IsIntrinsic()) {
        x = CallWithoutArguments(t, a[0]);
        y = CallWithoutArguments(t, a[1]);
    } else if (IsFloatType(ta) || IsFloatType(tb)) {
        x = CastValueText(t, a[0], n.Double);
        y = CastValueText(t, a[1], n.Double);
    } else if (IsIntegerType(ta) || IsIntegerType(tb)) {
        x = CastValueText(t, a[0], n.Int);
        y = CastValueText(t, a[1], n.Int);
    } else {
        x = CallWithoutArguments(t, a[0]);
        y = CallWithoutArguments(t, a[1]);
    }
    t.Stack.push_back(TranscribedValue(OperatorText(t, op, "(" + x + ")", "(" + y + ")", ""), n.Bool, 0));
    return true;
}

// An empty list gives an empty text, so an array made without arguments comes out as {}.
String JoinArguments(ScriptTranscriber& t, const std::vector<TranscribedValue>& a)
{
    String text;
    for (size_t i = 0; i < a.size(); ++i)
        text += (i ? ", " : "") + CallWithoutArguments(t, a[i]);
    return text;
}

// Takes the intrinsics outside the math and structure groups. Return and LoopBreak are statements,
// so their values carry a null type; the array functions mark their result with the array flag.
bool OtherCall(ScriptTranscriber& t, const NodePtr& f, const std::vector<TranscribedValue>& a)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const int32_t array = int32_t(Enum_APINodeFlags::E_array);
    TranscribedValue result;
    if (SameNode(f, n.Return)) {
        result = TranscribedValue("return(" + CallWithoutArguments(t, a[0]) + ")", nullptr, 0);
    } else if (SameNode(f, n.LoopBreak)) {
        result = TranscribedValue("break", nullptr, 0);
    } else if (SameNode(f, n.ArraySize)) {
        const String operand = CallWithoutArguments(t, a[0]);
        result = TranscribedValue(Pick(t, "#" + operand, "(" + operand + ").size()"), n.Int, 0);
    } else if (SameNode(f, n.ArrayMake) || SameNode(f, n.ArrayMerge) || SameNode(f, n.ArrayMid)) {
        // The first argument decides the element type of the whole array. With no arguments there
        // is nothing to go by, so Variant is used; the emptiness test also guards a[0], as
        // ArrayMake and ArrayMerge accept any count.
        const NodePtr type = a.empty() ? n.Variant : a[0].GetType();
        const String list = JoinArguments(t, a);
        const String text = SameNode(f, n.ArrayMake) ? "{" + list + "}"
            : SameNode(f, n.ArrayMerge)              ? "_QEN_ARRAY_MERGE(" + list + ")"
                                                     : "_QEN_ARRAY_MID(" + list + ")";
        result = TranscribedValue(text, type, array);
    } else if (SameNode(f, n.Concatenate)) {
        result = TranscribedValue(
            ConcatenateText(t, CastValueText(t, a[0], n.String), CastValueText(t, a[1], n.String)), n.String, 0);
    } else {
        return Unsupported(t, f);
    }
    t.Stack.push_back(std::move(result));
    return true;
}

} // namespace

// Entry point for intrinsics: checks the argument count, rewrites a Compare with a constant
// operation, then chooses a handler by the function's parent node. On success the handler has
// pushed one value on t.Stack.
bool TranscribeIntrinsicCall(
    ScriptTranscriber& t, const NodePtr& function, const std::vector<TranscribedValue>& arguments)
{
    // Here false means that this is not an intrinsic at all, and no error is reported, unlike the
    // refusals further down.
    if (!function || !function->Has(Enum_APINodeFlags::E_intrinsic))
        return false;
    const int expected = ExpectedArgumentCount(function);
    // The sign is tested first because -1 converted to size_t would be a huge number, and a list
    // function would then fail for any length.
    if (expected >= 0 && size_t(expected) != arguments.size()) {
        ReportError(t,
            "Operation required \"" + std::to_string(expected) + "\" but received \"" + std::to_string(arguments.size())
                + "\" instead.");
        return false;
    }
    const TranscriberNodes& n = GetTranscriberNodes();
    // Only a constant operation can be resolved while transcribing. Reading arguments[1] is in
    // range because the count of three for Compare was checked above.
    if (SameNode(function, n.Compare) && IsIntegerType(arguments[1].GetType()) && n.CompareOperation
        && n.CompareOperation->Func_CanConvertConstantString(arguments[1].Text)) {
        // The order must match the numbers of the CompareOperation constants, since the converted
        // value is used as an index.
        const NodePtr* targets[] = { &n.Equal, &n.NotEqual, &n.LessThan, &n.GreaterThan, &n.LessEqual, &n.GreaterEqual,
            &n.StartsWith, &n.EndsWith, &n.Contains };
        const int32_t operation = n.CompareOperation->Func_ConvertConstantString(arguments[1].Text);
        // With operation 2 the call becomes LessThan on the first and third arguments, which goes
        // through the count check again with two. A value outside the table falls through to the
        // dispatch below.
        if (operation >= 0 && size_t(operation) < std::size(targets))
            return TranscribeIntrinsicCall(t, *targets[operation], { arguments[0], arguments[2] });
    }
    const NodePtr parent = function->Parent.lock();
    if (SameNode(parent, n.Math))
        return MathCall(t, function, arguments);
    if (SameNode(parent, n.Structure))
        return StructureCall(t, function, arguments);
    return OtherCall(t, function, arguments);
}

// Returns value.Text wrapped so that it yields the target type; the value itself is not changed.
// When no wrapping is needed the text comes back as it is, though a bare function name has already
// gained its "()".
String CastValueText(ScriptTranscriber& t, const TranscribedValue& value, const NodePtr& target)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const String text = CallWithoutArguments(t, value);
    const NodePtr type = value.GetType();
    if (!target || type == target)
        return text;
    if (t.Language == kLanguageCPP)
        return "(" + target->Name + ")(" + text + ")";
    if (t.Language != kLanguageLua)
        return text;
    // Bool is left out because rounding would change its meaning: 0.5 counts as true in a ~= 0
    // test, but floored it would be 0 and so false.
    if (target->Get_IsInteger() && !SameNode(target, n.Bool)) {
        // A Variant may hold a number or something else at run time, so it goes through the helper
        // instead of plain tonumber.
        if (SameNode(type, n.Variant))
            return "math.floor(_QEN_TONUMBER(" + text + "))";
        if (IsFloatType(type))
            return "math.floor(" + text + ")";
        if (IsStringType(type))
            return "math.floor(tonumber(" + text + "))";
        if (type && !type->Get_IsIntrinsic())
            // Booleans reach Lua as 0 and 1, and 0 is true in Lua: compare, do not test.
            return "(Root.Structure.PointerValid(" + text + ") ~= 0 and 1 or 0)";
        return text;
    }
    // Lua integers already work as floating operands, so only strings and Variants need
    // converting.
    if (target->Get_IsFloat()) {
        if (SameNode(type, n.Variant))
            return "_QEN_TONUMBER(" + text + ")";
        if (IsStringType(type))
            return "tonumber(" + text + ")";
        return text;
    }
    if (target->Get_IsString() && type && type->Get_IsStructure())
        return "tostring(" + text + ")";
    return text;
}

// In C++ two string literals cannot be added with +, so both sides are wrapped in String first.
String ConcatenateText(const ScriptTranscriber& t, const String& first, const String& second)
{
    return Pick(t, "(" + first + ") .. (" + second + ")", "(String(" + first + ") + String(" + second + "))");
}

// Writes one piece of a chain. If, ElseIf and Else leave their block open, and the next piece or
// End closes it, so a chain must finish with End. In C++ the closing brace of the previous block
// is part of the ElseIf and Else texts.
String IfElseText(
    ScriptTranscriber& t, const String& indent, IfElseKind kind, const String& condition, const String& body)
{
    const String c = TranscribeExpression(t, condition, true);
    const bool lua = t.Language == kLanguageLua;
    if (!lua && t.Language != kLanguageCPP)
        return "";
    switch (kind) {
    case IfElseKind::If:
        // Lua treats 0 as true, so the numeric condition is compared with 0; C++ tests it
        // directly.
        return lua ? indent + "if (" + c + ") ~= 0 then\n" + body : indent + "if (" + c + ") {\n" + body;
    case IfElseKind::ElseIf:
        return lua ? indent + "elseif (" + c + ") ~= 0 then\n" + body : indent + "} else if (" + c + ") {\n" + body;
    case IfElseKind::Else:
        return lua ? indent + "else\n" + body : indent + "} else {\n" + body;
    case IfElseKind::End:
        return lua ? indent + "end\n" : indent + "}\n";
    }
    return "";
}

} // namespace QEN
