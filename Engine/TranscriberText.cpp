// Operator texts, the conditional, string literals, the rewrites before parsing, quick locals, call
// arguments and default values.
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"
#include "Engine/ScriptTranscriberInternal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace QEN {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using NodePtr = StrongPtr<APINode>;

namespace {

// The length test keeps a lone "{" from matching as both its own opening and closing brace, which
// would make Unbraced subtract 2 from a length of 1.
bool Braced(const String& text)
{
    return text.size() >= 2 && text.front() == '{' && text.back() == '}';
}

String Unbraced(const String& text)
{
    return Braced(text) ? text.substr(1, text.size() - 2) : text;
}

// Types that need no constructor in the output: a braced list for one of them is just its content.
// A null type is not plain, so ConstructorCall tests for it separately.
bool PlainValue(const NodePtr& type)
{
    return type && (type->Get_IsIntrinsic() || type->Get_IsString());
}

// Turns the pieces of a braced list into a constructor call. The constructor is looked up by the
// number of pieces, and its arguments give the types for nested lists, so TranscribeArguments and
// this function call each other once per brace level. For a structure, pieces 1 and 2 give its URI
// followed by (1, 2); for a plain or unknown type just 1, 2.
String ConstructorCall(ScriptTranscriber& t, const NodePtr& type, const StringArray& list)
{
    NodePtr constructor = type ? type->Func_GetDefaultConstructor(int32_t(list.size())) : nullptr;
    const String inner = TranscribeArguments(t, constructor, list, nullptr, 0);
    if (PlainValue(type) || !type)
        return inner;
    return type->GetURI() + "(" + inner + ")";
}

} // namespace

// Splits at the commas outside double-quoted strings and outside ( ) and { } nesting; pieces stay untrimmed.
StringArray SplitTopLevel(const String& text)
{
    // Starting with one piece means the result is never empty: an empty text gives one empty
    // piece, and "a," gives "a" and an empty one. The text 1,f(2,3),"x,y" gives three pieces, as
    // the other commas are nested or quoted.
    StringArray pieces(1);
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '(' || c == '{'))
            ++depth;
        else if (!quoted && (c == ')' || c == '}'))
            --depth;
        // A depth below zero, left by a surplus closing bracket, still counts as top level.
        if (c == ',' && !quoted && depth <= 0) {
            pieces.emplace_back();
            continue;
        }
        pieces.back() += c;
    }
    return pieces;
}

// ---- Operators ----

String OperatorText(const ScriptTranscriber& t, const String& op, const String& a, const String& b, const String& c)
{
    const bool lua = t.Language == kLanguageLua;
    const bool cpp = t.Language == kLanguageCPP;
    struct Row {
        const char* op;
        const char* luaOperator;
        const char* cppOperator;
    };
    static const Row comparisons[] = { { "=", " == ", " == " }, { "!=", " ~= ", " != " }, { "<", " < ", " < " },
        { ">", " > ", " > " }, { "<=", " <= ", " <= " }, { ">=", " >= ", " >= " } };
    for (const Row& row : comparisons) {
        if (op == row.op) {
            // The form "(test) and 1 or 0" works because 1 is true in Lua. Operands x and y with
            // "!=" give ((x ~= y) and 1 or 0).
            if (lua)
                return "((" + a + row.luaOperator + b + ") and 1 or 0)";
            return cpp ? "(" + a + row.cppOperator + b + ")" : String();
        }
    }
    if (op == "&&" || op == "||") {
        // The ~= 0 tests turn numbers into Lua booleans first, since and and or on plain numbers
        // would treat 0 as true.
        if (lua)
            return "((" + a + " ~= 0 " + (op == "&&" ? "and " : "or ") + b + " ~= 0) and 1 or 0)";
        return cpp ? "(" + a + " " + op + " " + b + ")" : String();
    }
    if (op == "^^") {
        // In Lua not binds tighter than ==, so this compares the first truth value with the
        // opposite of the second. For 1 and 0 that is true == true, giving 1; for 1 and 1 it is
        // true == false, giving 0.
        if (lua)
            return "(((" + a + " ~= 0) == not (" + b + " ~= 0)) and 1 or 0)";
        // Bitwise ^ matches a logical exclusive or only when both sides are 0 or 1, as 2 ^ 1 is 3;
        // StructureCall casts both operands to Bool before it gets here.
        return cpp ? "!!(" + a + " ^ " + b + ")" : String();
    }
    if (op == "!") {
        if (lua)
            return "((not (" + a + " ~= 0)) and 1 or 0)";
        // The operand gets no brackets here, so a compound one must arrive bracketed, as
        // StructureCall passes it.
        return cpp ? "!" + a : String();
    }
    if (op == "~")
        return lua || cpp ? "~(" + a + ")" : String();
    if (op == "^") {
        // Lua writes exclusive or as a binary ~, its ^ being the power operator.
        if (lua)
            return "(" + a + " ~ " + b + ")";
        return cpp ? "(" + a + " ^ " + b + ")" : String();
    }
    if (op == "?") {
        // Lua has no conditional operator. Numbers and strings work in this form because 0 and ""
        // count as true there: (1 ~= 0) and 0 or 5 gives 0, not 5.
        if (lua)
            return "((" + a + " ~= 0) and " + b + " or " + c + ")";
        return cpp ? "(" + a + " ? " + b + ":" + c + ")" : String();
    }
    // An empty second operand marks a unary operator, so "-" with x gives (-(x)). Operators that
    // reach this point are written the same way in both languages.
    if (b.empty())
        return "(" + op + "(" + a + "))";
    return "(" + a + " " + op + " " + b + ")";
}

// Brings both branches to a common type so the conditional has the same kind of value either way,
// then casts the condition to Bool for the test.
TranscribedValue TernaryText(
    ScriptTranscriber& t, const TranscribedValue& condition, const TranscribedValue& a, const TranscribedValue& b)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    const NodePtr ta = a.GetType();
    const NodePtr tb = b.GetType();
    NodePtr common;
    auto plain = [](const NodePtr& type) { return type->Get_IsIntrinsic() || type->Get_IsString(); };
    // When one type is unknown the known one is used for both branches. This also keeps the plain
    // lambda below from being called with a null type.
    if (ta == tb || !ta || !tb) {
        common = ta ? ta : tb;
    } else if (plain(ta) && plain(tb)) {
        auto either = [&](const NodePtr& type) { return SameNode(ta, type) || SameNode(tb, type); };
        // A string wins over any number here, the reverse of CommonMathType, where a string
        // becomes a Double: a conditional must be able to hand on text, while arithmetic cannot.
        // Without a string, Int beside Long gives Long.
        if (IsStringType(ta) || IsStringType(tb))
            common = n.String;
        else if (either(n.Double) || either(n.Float))
            common = n.Double;
        else if (either(n.Long))
            common = n.Long;
        else
            common = n.Int;
    } else {
        // At least one side is an object or structure, which has no place in the numeric ranking,
        // so the first branch decides.
        common = ta;
    }
    const String whenFalse = CastValueText(t, b, common);
    const String whenTrue = CastValueText(t, a, common);
    const String test = CastValueText(t, condition, n.Bool);
    return TranscribedValue(OperatorText(t, "?", test, whenTrue, whenFalse), ta, a.Flags);
}

// ---- Literals and rewrites ----

String QuoteStringLiteral(const String& text)
{
    String quoted = "\"";
    // The byte must be unsigned: a signed char above 127 would be negative and print as eight hex
    // digits, too many for the buffer. As it is, a line feed becomes \x0a and byte 233 becomes
    // \xe9.
    for (unsigned char c : text) {
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '"') {
            quoted += "\\\"";
        } else if (c >= 32 && c <= 126) {
            quoted += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

// Rewrites brace lists as calls, so that they have the form of an ordinary function call: f({1,2})
// becomes f(_QEN_CURLY(1,2)). Braces inside quotes are text and stay.
String ReplaceBraceLists(const String& text)
{
    if (text.find('{') == String::npos)
        return text;
    String result;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '{')
            result += "_QEN_CURLY(";
        else if (!quoted && c == '}')
            result += ")";
        else
            result += c;
    }
    return result;
}

// Joins lines without changing the content of strings: a line break outside quotes is dropped,
// while one inside becomes the two characters \n. Nothing is put in place of a dropped break, so
// words on either side of it end up adjacent.
String FlattenLines(const String& text)
{
    if (text.find('\n') == String::npos)
        return text;
    String result;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped quote does not end the string. It is copied whole and the index moves past
        // it, so the next branch cannot toggle the quoted state on it.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            result += "\\\"";
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            result += c;
        } else if (c == '\n') {
            if (quoted)
                result += "\\n";
        } else {
            result += c;
        }
    }
    return result;
}

// ---- Quick locals ----

String DeclareQuickLocal(ScriptTranscriber& t, String& name, NodePtr type, const String& initial, const String& indent)
{
    ScriptTranscriber& root = t.GetRoot();
    // The counter is kept on the root, so nested transcribers draw from one sequence and do not
    // pick the same name. With the counter at 4, the next name is var5.
    name = "var" + std::to_string(++root.Counter);
    String output;
    if (t.Language == kLanguageCPP)
        output += indent + "int " + name + ";\n";
    if (!initial.empty()) {
        // The initial expression is transcribed on a child, whose stack then shows the type of the
        // result. That type is used only when the caller gave none.
        ScriptTranscriber child(t);
        const String value = TranscribeExpression(child, initial, true);
        output += indent + name + " = " + value;
        if (!type && !child.Stack.empty())
            type = child.Stack.back().GetType();
    }
    output += "\n";
    int32_t flags = 0;
    if (!type) {
        // This is a warning and not a failure: the local is still created, with a null type.
        LogWarning("Could not deduce type for quick local " + name + ", from: " + initial);
    } else if (type->Get_IsClass()) {
        flags = int32_t(Enum_APINodeFlags::E_pointer);
    }
    const Root::Variant value = Root::Variant::VariantOfType(String(), type, uint32_t(flags));
    if (!t.Context)
        FailAssertion("script");
    t.Context->Local(name) = value;
    if (!t.Context->mScript)
        FailAssertion("script");
    // The variant is stored in two places under the same name, the running context and the
    // script's own locals, and the two should stay in step.
    Root::InstanceValue(t.Context->mScript->m_Locals, name) = value;
    return output;
}

// ---- Calls ----

String CallWithoutArguments(ScriptTranscriber& t, const TranscribedValue& value)
{
    NodePtr node = value.GetNode();
    if (node && (node->Is(Enum_APINodeType::E_function) || node->Is(Enum_APINodeType::E_event))) {
        if (CountRequiredArguments(node).required >= 1)
            ReportError(t, "Function used without arguments.");
        return value.Text + "()";
    }
    return value.Text;
}

// Counts arguments up to the first one with a default, since defaults can be left out only from
// the end. For a, b = 1, c the required count is 1. Children that are not arguments are skipped.
ArgumentCounts CountRequiredArguments(const NodePtr& function)
{
    ArgumentCounts counts;
    if (!function)
        return counts;
    counts.total = int32_t(function->Children.size());
    for (const NodePtr& child : function->Children) {
        if (!child || !child->Is(Enum_APINodeType::E_arg))
            continue;
        if (!child->Default.empty())
            break;
        ++counts.required;
    }
    return counts;
}

// Sorts operands into three cases: one with a type is a value, one with only a node names a type,
// and one with neither is undefined. It goes on after a failure, so one call reports all bad
// operands.
bool CheckArgumentIdentifiers(
    ScriptTranscriber& t, const std::vector<TranscribedValue>& operands, const NodePtr& function)
{
    bool accepted = true;
    const int32_t secret = int32_t(Root::Enum_APINodeVisibility::E_secret);
    for (size_t i = 0; i < operands.size(); ++i) {
        const TranscribedValue& operand = operands[i];
        const String notDefined = "Identifier \"" + operand.Text + "\" not defined.";
        if (NodePtr type = operand.GetType()) {
            // Secret items get the same message as unknown names.
            if (type->Visibility == secret) {
                ReportError(t, notDefined);
                accepted = false;
            }
        } else if (NodePtr node = operand.GetNode()) {
            if (node->Visibility == secret) {
                ReportError(t, notDefined);
                accepted = false;
            } else if (function) {
                const bool hasChild = i < function->Children.size() && function->Children[i];
                // A bare type name is accepted only where the parameter itself expects an APINode.
                // Without a function there is no parameter to compare with, and the test is
                // skipped.
                if (!hasChild || Root::NodeOf(function->Children[i]->GetType(false)) != Root::NodeOf(APINode::sType)) {
                    ReportError(
                        t, "Identifier \"" + operand.Text + "\" specifies a type and not a variable or expression.");
                    accepted = false;
                }
            }
        } else {
            ReportError(t, notDefined);
            accepted = false;
        }
    }
    return accepted;
}

// ---- Call arguments and defaults ----

String TranscribeArguments(ScriptTranscriber& t, const NodePtr& function, const Array<String>& texts,
    const NodePtr& valueType, int32_t valueFlags)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    String result;
    for (size_t i = 0; i < texts.size(); ++i) {
        String text = texts[i];
        if (function && Braced(text)) {
            NodePtr parameter;
            size_t argIndex = 0;
            for (const NodePtr& child : function->Children) {
                // The index advances only on argument children because && stops before the
                // increment for the others, so it lines up with the positions in texts.
                if (child && child->Is(Enum_APINodeType::E_arg) && argIndex++ == i) {
                    parameter = child;
                    break;
                }
            }
            NodePtr type;
            int32_t flags = 0;
            if (parameter) {
                // For Return the list must fit what the surrounding function gives back, so type
                // and flags come from the context's node; without one, the type is Variant with no
                // flags.
                if (SameNode(function, n.Return)) {
                    ScriptContext* context = t.Context;
                    type = context && context->mNode ? context->mNode->Get_Type().lock() : n.Variant;
                    flags = context && context->mNode ? context->mNode->Flags : 0;
                } else {
                    type = parameter->Get_Type().lock();
                    flags = parameter->Flags;
                    // A Variant parameter says nothing about the list's elements, so the type
                    // passed by the caller takes its place when there is one.
                    if (SameNode(type, n.Variant) && valueType) {
                        type = valueType;
                        flags = valueFlags;
                    }
                }
            }
            if (parameter && type) {
                const StringArray list = SplitTopLevel(Unbraced(text));
                if (flags & int32_t(Enum_APINodeFlags::E_array)) {
                    // For an Int array {1,2} becomes Root.Array.Merge(1, 2). Braced elements are
                    // built as constructor calls of the element type, so a list of structures can
                    // be nested.
                    String merged = "Root.Array.Merge(";
                    for (const String& element : list)
                        merged
                            += (Braced(element) ? ConstructorCall(t, type, SplitTopLevel(Unbraced(element))) : element)
                            + ", ";
                    // The loop ends with a separator, which is cut off here. An empty list {} has
                    // one empty piece and so ends as Root.Array.Merge().
                    if (merged.size() >= 2 && merged.compare(merged.size() - 2, 2, ", ") == 0)
                        merged.resize(merged.size() - 2);
                    text = merged + ")";
                } else {
                    text = ConstructorCall(t, type, list);
                }
            }
        }
        result += text;
        if (i + 1 < texts.size())
            result += ", ";
    }
    return result;
}

// An explicit default is used first, then a neutral value chosen by type. Without a node or a type
// the result is empty.
String DefaultValueText(const NodePtr& node)
{
    const TranscriberNodes& n = GetTranscriberNodes();
    NodePtr type = node ? node->Get_Type().lock() : nullptr;
    if (!type)
        return "";
    // A default of {} counts as none given, so the type decides the value: an array still gets {},
    // while a structure gets its members filled in.
    if (!node->Default.empty() && node->Default != "{}") {
        // Booleans are numbers in the transcribed code, so the words become 1 and 0.
        if (node->Default == "true")
            return "1";
        if (node->Default == "false")
            return "0";
        return node->Default;
    }
    if (node->Has(Enum_APINodeFlags::E_array))
        return "{}";
    // An enum takes its first entry, or 0 when it has none to name.
    if (type->Is(Enum_APINodeType::E_enum))
        return type->Children.empty() || !type->Children[0] ? String("0") : type->Children[0]->GetURI();
    if (IsStringType(type))
        return "\"\"";
    // Variant is excluded and falls through to 0. Other classes that are not structures are held
    // by pointer, so their neutral value is null.
    if (type->Is(Enum_APINodeType::E_class) && !SameNode(type, n.Variant)) {
        if (!type->Get_IsStructure())
            return "null";
        NodePtr constructor = type->Func_GetDefaultConstructor(0);
        if (!constructor)
            return "{0}";
        // A structure whose constructor takes itself, or a structure that takes it again, would nest without end.
        static thread_local std::vector<const Root::APINode*> s_building;
        if (std::find(s_building.begin(), s_building.end(), type.Ptr()) != s_building.end()) {
            LogError("Structure default value holds itself: " + type->GetURI());
            return "{0}";
        }
        // Pushed before the recursion and popped after it with no return in between, so the list
        // holds exactly the structures being built on this thread.
        s_building.push_back(type.Ptr());
        String text;
        // The default constructor's arguments stand for the members: an Int and a String without
        // defaults give {0,""}, once the last comma is removed below.
        for (const NodePtr& child : constructor->Children) {
            if (child && child->Is(Enum_APINodeType::E_arg))
                text += DefaultValueText(child) + ",";
        }
        s_building.pop_back();
        if (!text.empty())
            text.pop_back();
        return "{" + text + "}";
    }
    return "0";
}

} // namespace QEN
