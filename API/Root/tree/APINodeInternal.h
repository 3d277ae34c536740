// Helpers shared by the APINode sources: object equality, well-known type nodes and log shorthands.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Log.h"

namespace Root::detail {

// The object equality: same object or both null, else same type node and the type's EqualFunction
// (through CompareStructure), else the fallback of the handle kind.
bool ObjectsEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b);

// One comparison of two objects by their values. Objects whose values hold further objects compare those in turn,
// one comparison inside the other: past kMaxNestedComparisons the objects count as unequal, with an Error.
class NestedObjectComparison {
public:
    static constexpr int32_t kMaxNestedComparisons = 256;
    NestedObjectComparison();
    ~NestedObjectComparison();
    NestedObjectComparison(const NestedObjectComparison&) = delete;
    NestedObjectComparison& operator=(const NestedObjectComparison&) = delete;
    bool TooDeep() const { return m_tooDeep; }

private:
    bool m_tooDeep;
};
bool NodesEqual(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b);
// Count -1 compares all (sizes must match); any other count the first count pairs, which both must hold.
bool NodeArraysEqual(
    const QEN::Array<QEN::StrongPtr<APINode>>& a, const QEN::Array<QEN::StrongPtr<APINode>>& b, int32_t count);

// The builder's intrinsic type node of that name, or null before the API is built.
QEN::StrongPtr<APINode> Intrinsic(const char* name);
QEN::StrongPtr<APINode> AbstractType();

// Message levels that follow the launch mode: Client and Process see warnings, the others verbose.
Enum_LogLevel LaunchModeLevel(Enum_LogLevel clientLevel);

} // namespace Root::detail
