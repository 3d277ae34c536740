// The tick-function and wait-callback passes of the frame tick. They are templates over the entry
// type and the operations that call entries, so that the order and removal rules are one piece of
// code whatever the entries are.
#pragma once

#include "Base/Array.h"

#include <algorithm>
#include <vector>

namespace QEN {

// Entries have TickCallTime and TickCallInterval (float seconds). Ops gives Equal (the entries' own
// equality), Runnable (its engine has started), Call (with the entry's step), and Valid (checked after
// the call). changed is TickFunctionsChanged: set by unregistration, possibly during one of the calls.
// An entry's step is the time gathered since it last ran, not the last frame alone: an entry with an
// interval longer than the frame would otherwise advance its work at a fraction of real time.
template <class Entry, class Ops> void RunTickFunctions(Array<Entry>& entries, float dt, const bool& changed, Ops& ops)
{
    struct Due {
        Entry entry;
        float step;
    };
    // Room for every entry at once: growing step by step would move the copies made so far.
    std::vector<Due> due;
    due.reserve(entries.size());
    for (Entry& entry : entries) {
        entry.TickCallTime += dt;
        if (entry.TickCallTime >= entry.TickCallInterval) {
            const float step = entry.TickCallTime;
            // Reset before the copy, so that the copy still equals the listed entry when it is looked up.
            entry.TickCallTime = 0.0f;
            due.push_back(Due { entry, step });
        }
    }
    // Entries due in the same frame run newest registration first.
    for (auto item = due.rbegin(); item != due.rend(); ++item) {
        Entry& copy = item->entry;
        if (!ops.Runnable(copy))
            continue;
        auto same = [&](const Entry& listed) { return ops.Equal(listed, copy); };
        if (changed && std::find_if(entries.begin(), entries.end(), same) == entries.end())
            continue;
        ops.Call(copy, item->step);
        if (!ops.Valid(copy)) {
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
