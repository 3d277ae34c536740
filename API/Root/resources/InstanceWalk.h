// The walk over an object resource's instances for resources whose instances hold lists of children: each instance
// once, in pre-order, at its first place in the lists, whatever the lists hold (an instance listed twice, one that two
// instances hold, a ring back to the root), so that every walk ends and takes time in step with the lists' length.
#pragma once

#include "Base/PointerSet.h"
#include "Base/Ptr.h"

#include <cstddef>
#include <vector>

namespace Root {

// T has `Children`, an array of strong handles of T. The walk is stepped one instance at a time, as GetNextInstance
// steps it: a step from the instance the last step gave goes on from where that step stood; a step from any other
// instance first walks again from the root up to it (and ends when the walk never meets it).
template <class T> class InstanceWalk {
public:
    InstanceWalk() = default;
    // A copy starts walks of its own.
    InstanceWalk(const InstanceWalk&) { }
    InstanceWalk& operator=(const InstanceWalk&)
    {
        Forget();
        return *this;
    }

    // The instance after current, or null at the end of the walk; lists are not followed deeper than mostLevels.
    QEN::StrongPtr<T> Next(const QEN::StrongPtr<T>& root, const T* current, size_t mostLevels)
    {
        if (!root || !current)
            return nullptr;
        m_mostLevels = mostLevels;
        if (m_root.PtrIfAlive() != root.Ptr() || m_last.PtrIfAlive() != current) {
            Forget();
            m_root = root;
            m_last = root;
            m_seen.Insert(root.Ptr());
            if (current != root.Ptr()) {
                QEN::StrongPtr<T> at;
                do
                    at = Step();
                while (at && at.Ptr() != current);
                if (!at)
                    return nullptr;
            }
        }
        return Step();
    }
    // Whether the walk met lists deeper than it follows.
    bool TooDeep() const { return m_tooDeep; }

private:
    struct Level {
        QEN::WeakPtr<T> holder;
        size_t next = 0;
    };

    void Forget()
    {
        m_root.reset();
        m_last.reset();
        m_path.clear();
        m_seen.Clear();
        m_tooDeep = false;
    }

    QEN::StrongPtr<T> Step()
    {
        if (QEN::StrongPtr<T> last = m_last.lock(); last && !last->Children.empty()) {
            if (m_path.size() < m_mostLevels)
                m_path.push_back({ last, 0 });
            else
                m_tooDeep = true;
        }
        while (!m_path.empty()) {
            Level& level = m_path.back();
            QEN::StrongPtr<T> holder = level.holder.lock();
            const size_t count = holder ? holder->Children.size() : 0;
            while (level.next < count) {
                QEN::StrongPtr<T> child = holder->Children[level.next++];
                if (child && m_seen.Insert(child.Ptr())) {
                    m_last = child;
                    return child;
                }
            }
            m_path.pop_back();
        }
        m_last.reset();
        return nullptr;
    }

    QEN::WeakPtr<T> m_root;
    QEN::WeakPtr<T> m_last;
    std::vector<Level> m_path;
    QEN::PointerSet m_seen;
    size_t m_mostLevels = 0;
    bool m_tooDeep = false;
};

} // namespace Root
