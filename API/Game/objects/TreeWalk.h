// Walks over object trees enter each object once. Scripts shape the children arrays: an object two arrays list, one
// array lists twice or a ring leads back to costs a walk one look after its first place, so that every walk ends and
// takes time in step with the objects and the links between them, whatever the arrays hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Game {

class Object;

// Each kind keeps a mark of its own on every object: a walk of one kind inside a walk of another (the matrices made
// stale during the tick) leaves the outer walk's marks alone.
enum class TreeWalkKind : uint8_t { Tick, Draw, Pass };
inline constexpr size_t kTreeWalkKinds = 3;

// The number of the last walk of each kind that entered the object. A copy starts unmarked, as a new object: a copy
// put in a tree during a walk is walked where it stands.
struct TreeWalkMarks {
    TreeWalkMarks() = default;
    TreeWalkMarks(const TreeWalkMarks&) { }
    TreeWalkMarks& operator=(const TreeWalkMarks&) { return *this; }

    uint64_t last[kTreeWalkKinds] = {};
};

// One walk, with a number no walk before it had. The walks run on the user-interface thread, as the trees' users do.
class TreeWalk {
public:
    // A walk of its own, the root already entered.
    TreeWalk(TreeWalkKind kind, Object& root)
        : m_kind(kind)
        , m_number(++s_lastNumber)
    {
        Enter(root);
    }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Enters the object: false when this walk entered it before (defined with Object).
    bool Enter(Object& object);

protected:
    TreeWalk(TreeWalkKind kind, uint64_t number)
        : m_kind(kind)
        , m_number(number)
    {
    }

    TreeWalkKind m_kind;
    uint64_t m_number;
    // In the module's own file: every library that walks trees draws from the one count.
    static uint64_t s_lastNumber;
};

// The walk that the steps of a recursive walk share (each object's own tick or draw walks its children): a step joins
// the walk of its kind in progress, or begins one with its object as the root. An event handler run in between
// pauses the walks in progress, so that a walk a script starts is one of its own.
class SharedTreeWalk : public TreeWalk {
public:
    SharedTreeWalk(TreeWalkKind kind, Object& object)
        : TreeWalk(kind, s_current[size_t(kind)])
        , m_began(m_number == 0)
    {
        if (m_began) {
            m_number = s_current[size_t(kind)] = ++s_lastNumber;
            Enter(object);
        }
    }
    ~SharedTreeWalk()
    {
        if (m_began)
            s_current[size_t(m_kind)] = 0;
    }

    // Whether this step began the walk (its object is the root).
    bool Began() const { return m_began; }

private:
    friend class TreeWalkPause;

    bool m_began;
    static uint64_t s_current[kTreeWalkKinds];
};

// Holds the walks in progress while a script runs, and gives them back after it.
class TreeWalkPause {
public:
    TreeWalkPause()
    {
        for (size_t i = 0; i < kTreeWalkKinds; ++i) {
            m_held[i] = SharedTreeWalk::s_current[i];
            SharedTreeWalk::s_current[i] = 0;
        }
    }
    ~TreeWalkPause()
    {
        for (size_t i = 0; i < kTreeWalkKinds; ++i)
            SharedTreeWalk::s_current[i] = m_held[i];
    }
    TreeWalkPause(const TreeWalkPause&) = delete;
    TreeWalkPause& operator=(const TreeWalkPause&) = delete;

private:
    uint64_t m_held[kTreeWalkKinds];
};

} // namespace Game
