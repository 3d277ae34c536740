// The bounds of the walks over object trees. Scripts shape these trees (children, parents, copies), so no walk
// follows them without a limit, and an attachment that would close a cycle or grow a tree past the limit is refused.
#pragma once

#include <cstdint>

namespace Game {

class Object;

// The most objects a chain from a topmost object down to a leaf may hold. Attachments are refused beyond it; a walk
// that meets a longer chain (only a copy of members or a stored tree can make one) goes no further.
inline constexpr int32_t kMaxTreeLevels = 1024;

inline constexpr const char* kOwnSubtreeText = "Cannot add an object to its own subtree.";
inline constexpr const char* kTreeTooDeepText = "Cannot add an object: its tree would be deeper than 1024 levels.";

// Counts the levels a recursive walk over object trees has entered on this thread.
class TreeLevel {
public:
    TreeLevel() { ++s_depth; }
    ~TreeLevel() { --s_depth; }
    TreeLevel(const TreeLevel&) = delete;
    TreeLevel& operator=(const TreeLevel&) = delete;

    // True when this level lies below the deepest one a walk enters; the first time in a run it is reported.
    bool TooDeep() const { return s_depth > kMaxTreeLevels && ReportTooDeep(); }
    // Reports, the first time in a run, a walk that went no deeper; true.
    static bool ReportTooDeep();

private:
    static inline thread_local int32_t s_depth = 0;
};

// Why the child may not go below the parent, or null: the child is the parent or one of its ancestors (by Parent
// links), the parent lies in the child's subtree (by Children), or the tree would be deeper than the limit.
const char* RefusedAttachment(const Object& parent, const Object& child);
// Whether the object lies in the subtree of root (root included), by Children, looking no deeper than the limit.
bool InSubtree(const Object& root, const Object* object);
// Whether the object is the start or one of its ancestors, by Parent links, looking no further than the limit.
bool InParentChain(const Object* start, const Object* object);

} // namespace Game
