// The API nodes that the transcriber recognises by identity, found once per built tree.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Ptr.h"

namespace QEN {

struct TranscriberNodes {
    using Node = StrongPtr<Root::APINode>;

    // Intrinsic types and classes.
    Node Int, Long, Float, Double, Bool, String, Abstract, Variant, ArrayValue, Structure, Math;
    // Intrinsic functions.
    Node Return, LoopBreak;
    Node Add, Subtract, Multiply, Divide, DivideInt, Modulus, ModulusInt, Absolute, PowerOf, SquareRoot, Clamp, Minimum,
        Maximum, Cosine, Sine, Tangent, Arctangent, BitAnd, BitOr, BitXor, BitNot;
    Node Compare, CompareOperation, IIf, Equal, NotEqual, GreaterThan, LessThan, GreaterEqual, LessEqual, And, Or, Xor,
        Not, GetByName;
    Node StartsWith, EndsWith, Contains, Concatenate;
    Node ArraySize, ArrayMake, ArrayMerge, ArrayMid;
    // Flow nodes of the graph walk.
    Node Start, Comment, Identifier, ValueSet, ValueBranch, SubScript, LoopRepeat, LoopArray, LoopArrayReverse,
        LoopNumeric, LoopInfinite, LoopWhile, LoopUntil, BranchSwitch, BranchDifference, BranchRange;
};

// The handles of the tree in use; looked up again when the tree was rebuilt.
const TranscriberNodes& GetTranscriberNodes();

// Splits at the commas outside double-quoted strings and outside ( ) and { } nesting; pieces stay untrimmed.
StringArray SplitTopLevel(const String& text);

constexpr int32_t kLanguageLua = 3;
constexpr int32_t kLanguageCPP = 7;

bool IsStringType(const StrongPtr<Root::APINode>& type);
bool IsFloatType(const StrongPtr<Root::APINode>& type);
bool IsIntegerType(const StrongPtr<Root::APINode>& type);

bool SameNode(const StrongPtr<Root::APINode>& a, const StrongPtr<Root::APINode>& b);

} // namespace QEN
