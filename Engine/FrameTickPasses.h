// The tick-function and wait-callback passes of the frame tick. They are templates over the entry
// type and the operations that call entries, so that the order and removal rules are one piece of
// code whatever the entries are.
#pragma once

#include "Base/Array.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <list>
#include <type_traits>
#include <utility>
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

// The due entries between two stages of a pass's prefetch (Ops::Prefetch<stage>(entry), which answers whether later
// stages have anything to ask for, and Ops::kPrefetchStages, optional): the last stage asks this many entries ahead of
// the one being called, each earlier one as many more.
inline constexpr size_t kTickPrefetchAhead = 8;

// The times the tick entries gathered, kept apart from the entries between passes: a pass adds the frame's time to
// every entry, and thousands of entries of hundreds of bytes each are far more to read than their times alone. The
// entries' own TickCallTime is stale while the times are kept apart; anything but a pass that reads or changes the
// list has them written back first, and the next pass takes them from the entries again.
struct TickTimesLink {
    virtual void WriteBack() = 0;

protected:
    ~TickTimesLink() = default;
};

inline TickTimesLink* gTickTimes = nullptr;

inline void WriteBackTickTimes()
{
    if (gTickTimes)
        gTickTimes->WriteBack();
}

// Times entries were about to leave the tick list.
inline uint64_t gTickEntryCuts = 0;

// Told before entries leave the tick list, while a pass may run: every running pass copies what it still needs.
inline void CopyRemainingTickEntries()
{
    ++gTickEntryCuts;
    WriteBackTickTimes();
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
        // A stage of the prefetch found nothing more to ask for: the later ones skip the entry.
        bool asked = false;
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
    // The list's times and intervals while list is set, as runs of neighbouring entries whose time and interval are
    // the same to the bit: such entries gain the same time each frame and fall due together (entries registered in one
    // frame make one run). Entries registered since the last pass are appended: a list only grows between write-backs.
    struct Times final : TickTimesLink {
        struct Run {
            // The run's entries end there; they begin where the run before ends.
            size_t end;
            float time;
            float interval;
            bool Holds(float otherTime, float otherInterval) const
            {
                return std::bit_cast<uint32_t>(time) == std::bit_cast<uint32_t>(otherTime)
                    && std::bit_cast<uint32_t>(interval) == std::bit_cast<uint32_t>(otherInterval);
            }
        };
        void WriteBack() override
        {
            if (!list)
                return;
            size_t index = 0;
            for (const Run& run : runs) {
                for (; index < run.end && index < list->size(); ++index)
                    (*list)[index].TickCallTime = run.time;
            }
            list = nullptr;
        }
        void Take(Array<Entry>& entries)
        {
            if (list != &entries) {
                WriteBack();
                runs.clear();
                list = &entries;
            }
            for (size_t index = runs.empty() ? 0 : runs.back().end; index < entries.size(); ++index) {
                const Entry& entry = entries[index];
                if (!runs.empty() && runs.back().Holds(entry.TickCallTime, entry.TickCallInterval))
                    runs.back().end = index + 1;
                else
                    runs.push_back(Run { index + 1, entry.TickCallTime, entry.TickCallInterval });
            }
        }
        // Runs that came to the same time and interval (they fell due in the same frame) go on as one.
        void Join()
        {
            size_t kept = 0;
            for (size_t index = 1; index < runs.size(); ++index) {
                if (runs[kept].Holds(runs[index].time, runs[index].interval))
                    runs[kept].end = runs[index].end;
                else
                    runs[++kept] = runs[index];
            }
            if (!runs.empty())
                runs.resize(kept + 1);
        }

        Array<Entry>* list = nullptr;
        std::vector<Run> runs;
    };
    // Never destroyed, as the list itself: objects held by static handles unregister their entries while statics are
    // destroyed.
    alignas(Times) static unsigned char s_timesStorage[sizeof(Times)];
    static Times& s_times = *::new (s_timesStorage) Times();
    gTickTimes = &s_times;
    s_times.Take(entries);
    Pass pass(entries);
    size_t begin = 0;
    bool fell = false;
    for (typename Times::Run& run : s_times.runs) {
        const float time = run.time + dt;
        if (time >= run.interval) {
            // Reset first: a copy made later still equals the listed entry when it is looked up.
            run.time = 0.0f;
            for (size_t index = begin; index < run.end; ++index)
                pass.due.push_back(Due { index, time, false, nullptr });
            fell = true;
        } else {
            run.time = time;
        }
        begin = run.end;
    }
    if (fell)
        s_times.Join();
    // Entries due in the same frame run newest registration first.
    for (pass.left = pass.due.size(); pass.left > 0; --pass.left) {
        // Thousands of entries of hundreds of bytes, and what they point to, are more than the caches keep from frame
        // to frame: what the calls read of an entry some places on is asked for while this one runs, in stages that
        // each follow a pointer the stage before brought in. A prefetch changes nothing, so an entry that leaves the
        // list meanwhile costs nothing.
        if constexpr (requires(const Entry& entry) { ops.template Prefetch<0>(entry); }) {
            // Each stage is its own code: the stages' work is a few loads and prefetches an entry. The due list itself,
            // written whole before the first call and read back from its end, has left the caches where it is long.
            constexpr size_t dueAhead = (Ops::kPrefetchStages + 2) * kTickPrefetchAhead;
            if (pass.left > dueAhead)
                __builtin_prefetch(&pass.due[pass.left - 1 - dueAhead]);
            const size_t listed = entries.size();
            auto ask = [&]<size_t stage>(std::integral_constant<size_t, stage>) {
                constexpr size_t ahead = (Ops::kPrefetchStages - stage) * kTickPrefetchAhead;
                if (pass.left <= ahead)
                    return;
                Due& coming = pass.due[pass.left - 1 - ahead];
                if (!coming.copy && !coming.asked && coming.index < listed)
                    coming.asked = !ops.template Prefetch<stage>(entries[coming.index]);
            };
            [&]<size_t... stages>(std::index_sequence<stages...>)
            {
                (ask(std::integral_constant<size_t, stages>()), ...);
            }
            (std::make_index_sequence<Ops::kPrefetchStages>());
        }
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
