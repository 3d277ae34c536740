// The tick-function and wait-callback passes of the frame tick. They are templates over the entry
// type and the operations that call entries, so that the order and removal rules are one piece of
// code whatever the entries are.
#pragma once

#include "Base/Array.h"

#include <algorithm>
#include <deque>
#include <list>
#include <vector>

namespace QEN {

// A pass over the tick functions in progress. Passes nest when a call ticks the frame again (a modal loop).
struct TickPassLink {
    TickPassLink* outer = nullptr;
    // Copies the entries the pass has still to call or check, while their places in the list still hold them.
    virtual void CopyRemaining() = 0;

protected:
    ~TickPassLink() = default;
};

inline TickPassLink* gInnermostTickPass = nullptr;

// Told before entries leave the tick list, while a pass may run: every running pass copies what it still needs.
inline void CopyRemainingTickEntries()
{
    for (TickPassLink* pass = gInnermostTickPass; pass; pass = pass->outer)
        pass->CopyRemaining();
}

// Entries have TickCallTime and TickCallInterval (float seconds). Ops gives Equal (the entries' own
// equality), Runnable (its engine has started), Call (with the entry's step; it touches the entry no more once
// the entry's own work may run, as the entry may leave the list during its call; true when it ran nothing of the
// entry's and knows the entry valid), and Valid (checked after a call that answered false). changed is
// TickFunctionsChanged: set by unregistration, possibly during one of the calls.
// An entry's step is the time gathered since it last ran, not the last frame alone: an entry with an
// interval longer than the frame would otherwise advance its work at a fraction of real time.
// The pass behaves as if every due entry were copied before the first call, so that calls may register and
// unregister entries; but a copy costs allocations, so the due entries are called where they are listed while the
// list only grows, and copied only when entries are about to leave it (CopyRemainingTickEntries).
template <class Entry, class Ops> void RunTickFunctions(Array<Entry>& entries, float dt, const bool& changed, Ops& ops)
{
    struct Due {
        size_t index;
        float step;
        // The entry's copy among the pass's copies; null while it is still called where it is listed.
        Entry* copy;
    };
    // The due lists of the passes under way, one a nesting depth, kept from frame to frame: a frame makes none.
    static std::deque<std::vector<Due>> s_dueLists;
    static size_t s_depth = 0;
    struct Pass final : TickPassLink {
        explicit Pass(Array<Entry>& list)
            : entries(list)
            , due(TakeList())
        {
            outer = gInnermostTickPass;
            gInnermostTickPass = this;
        }
        ~Pass()
        {
            gInnermostTickPass = outer;
            --s_depth;
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        static std::vector<Due>& TakeList()
        {
            if (s_depth == s_dueLists.size())
                s_dueLists.emplace_back();
            std::vector<Due>& list = s_dueLists[s_depth++];
            list.clear();
            return list;
        }

        void CopyRemaining() override
        {
            for (size_t i = 0; i < left; ++i) {
                if (due[i].copy || due[i].index >= entries.size())
                    continue;
                // A list keeps the copies in place as it grows (a copy being called stays where it is), and an empty
                // one allocates nothing.
                due[i].copy = &copies.emplace_back(entries[due[i].index]);
                // As it was when it fell due: a pass nested in a call may have added to the listed one's time.
                due[i].copy->TickCallTime = 0.0f;
            }
        }
        bool Copied(const Due& item) const { return item.copy != nullptr; }
        Entry& Of(Due& item) { return item.copy ? *item.copy : entries[item.index]; }
        // Only a list cut short without telling the pass (a test clearing it) leaves an entry neither copied nor
        // listed: it is neither called nor checked.
        bool Gone(const Due& item) const { return !Copied(item) && item.index >= entries.size(); }

        Array<Entry>& entries;
        std::vector<Due>& due;
        std::list<Entry> copies;
        // Due entries not yet done: due[0, left), the one being called last.
        size_t left = 0;
    };
    Pass pass(entries);
    for (size_t index = 0; index < entries.size(); ++index) {
        Entry& entry = entries[index];
        entry.TickCallTime += dt;
        if (entry.TickCallTime >= entry.TickCallInterval) {
            const float step = entry.TickCallTime;
            // Reset first: a copy made later still equals the listed entry when it is looked up.
            entry.TickCallTime = 0.0f;
            pass.due.push_back(Due { index, step, nullptr });
        }
    }
    // Entries due in the same frame run newest registration first.
    for (pass.left = pass.due.size(); pass.left > 0; --pass.left) {
        Due& item = pass.due[pass.left - 1];
        if (pass.Gone(item) || !ops.Runnable(pass.Of(item)))
            continue;
        // An entry never copied is still in its place: nothing has left the list since the pass began.
        if (pass.Copied(item) && changed) {
            auto same = [&](const Entry& listed) { return ops.Equal(listed, pass.Of(item)); };
            if (std::find_if(entries.begin(), entries.end(), same) == entries.end())
                continue;
        }
        if (ops.Call(pass.Of(item), item.step) || pass.Gone(item))
            continue;
        if (!ops.Valid(pass.Of(item))) {
            CopyRemainingTickEntries();
            if (!pass.Copied(item))
                continue;
            auto same = [&](const Entry& listed) { return ops.Equal(listed, pass.Of(item)); };
            auto listed = std::find_if(entries.begin(), entries.end(), same);
            if (listed != entries.end())
                entries.erase(listed);
        }
    }
}

// Waits have Delay (double seconds). Ops gives ConditionMet (re-resolves the condition's function and
// asks it; a condition without a live function is met) and CallAction (on the wait, already taken out).
// removed is s_RemovedWaitCallbacks: set when user-interface events are pumped during the pass.
template <class Wait, class Ops> void RunWaitCallbacks(Array<Wait>& waits, double dt, bool& removed, Ops& ops)
{
    removed = false;
    // Waits added during the pass are looked at in the next frame.
    size_t count = waits.size();
    size_t index = 0;
    while (index < count && index < waits.size()) {
        waits[index].Delay -= dt;
        if (waits[index].Delay > 0.0) {
            ++index;
            continue;
        }
        if (!ops.ConditionMet(waits[index]) || index >= waits.size()) {
            ++index;
            continue;
        }
        // A condition that pumped events may have run this frame's actions already.
        if (removed)
            return;
        // Taken out whole: the wait's holds keep its action's target alive through the call.
        Wait wait = std::move(waits[index]);
        waits.erase(waits.begin() + static_cast<std::ptrdiff_t>(index));
        --count;
        ops.CallAction(wait);
        if (removed)
            return;
    }
}

} // namespace QEN
