// The paused script runs of every engine, kept by when their waits end: a frame's pass looks only at the runs whose
// wait ends in it, and those go on in the order they would have had if each were asked on every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace QEN {

class Engine;
class ScriptContext;

// A run's wait that ends at the next pass, whatever the frame times (a call made again, a zero delay).
inline constexpr int64_t kWakeAtNextPass = std::numeric_limits<int64_t>::min();
// A run's wait that ends once the paused context's own test says so (a resource that has loaded): asked each pass.
inline constexpr int64_t kWakeWhenReady = kWakeAtNextPass + 1;

// One kept chain of paused runs: its outermost context and the innermost one, whose wait decides when the chain goes
// on. The engine owns the contexts; the record only says where the chain stands. A record fills one cache line of its
// own: with thousands waiting, a pass reads each from memory, and one read ahead brings all of it. The frame-time sum
// at which a wait ends is kept by the queue's entry, which the pass orders by.
struct alignas(64) WaitingRun {
    enum class Place : uint8_t { Free, Ready, Later, Asking, Due, Running };

    Engine* engine = nullptr;
    ScriptContext* top = nullptr;
    ScriptContext* paused = nullptr;
    // The first pass that may end the wait.
    uint64_t earliestPass = 0;
    // Where the chain stands in the order of going on: a larger label goes on later.
    uint64_t label = 0;
    WaitingRun* earlier = nullptr;
    WaitingRun* later = nullptr;
    // Told apart from a record made anew at the same place since a pass noted it.
    uint32_t generation = 0;
    Place place = Place::Free;
};
static_assert(sizeof(WaitingRun) == 64);

class WaitingRuns {
public:
    WaitingRuns();
    ~WaitingRuns();
    WaitingRuns(const WaitingRuns&) = delete;
    WaitingRuns& operator=(const WaitingRuns&) = delete;

    // The frame-time sum at which a wait of this length that starts now ends: the sum counts the passes so far,
    // the one under way included. A length below zero waits like zero.
    int64_t DueAfter(int64_t nanoseconds) const;
    int64_t FrameTimeSum() const { return m_frameTimeSum; }

    // Starts a frame's pass: its frame time counts from now, and a chain kept from now on waits for the next pass.
    // Chains kept before RunDue (by the frame's other waits) go on before those already waiting.
    void BeginPass(int64_t frameNanoseconds);
    // Resumes the chains whose waits end in this pass, in their order; those left when events were pumped during the
    // pass (removed) go on in the next.
    void RunDue(const bool& removed);

    // A record for a new chain, in its place in the order of going on.
    WaitingRun& NewRun(Engine& engine, ScriptContext& top);
    // The chain waits (again) for what its innermost context (paused) waits for; waiting again, it goes on after the
    // chains kept before.
    void Wait(WaitingRun& run, ScriptContext& paused, int64_t wakeAt);
    // The chain has ended: its record goes.
    void Free(WaitingRun& run);

    // The chains in the order of going on; the list also holds a pass's place marks, whose place is Free.
    const WaitingRun* First() const { return m_first; }
    WaitingRun* First() { return m_first; }
    // Chains waiting or going on, of every engine.
    size_t Count() const { return m_count; }
    // The most chains that waited at once so far: as many runs may end in one frame and give back what they held.
    size_t MostCount() const { return m_mostCount; }

private:
    struct Noted {
        WaitingRun* run;
        uint32_t generation;
        // The due sum the heap orders by, as it was when the entry was made.
        int64_t due = 0;
        // The chain's label then: entries due together leave the heap in the order of going on, as a pass takes them,
        // where no relabelling came between.
        uint64_t label = 0;
    };
    // A pass under way: where the chains it keeps go in the order, and the chains due in it.
    struct Pass {
        // Stands in the order before the chains that waited when the pass began, while the frame's other waits run.
        WaitingRun front;
        // The chain the pass resumes now.
        WaitingRun* resuming = nullptr;
        bool running = false;
        std::vector<Noted> due;
        // The first of the due chains the pass has not come to yet: a pass nested in a resumed chain (a script that
        // pumps events) takes those as a frame of its own would.
        size_t next = 0;
    };
    bool Holds(const Noted& noted, WaitingRun::Place place) const
    {
        return noted.run->generation == noted.generation && noted.run->place == place;
    }
    // Appends the chain's entry, its fields written in place: an entry made first on the stack is read back in loads
    // wider than its stores, which are not forwarded to them, and the append stalls until they have reached the cache.
    template <class Entries> static void Append(Entries& entries, WaitingRun& run, int64_t due = 0, uint64_t label = 0)
    {
        Noted& noted = entries.emplace_back();
        noted.run = &run;
        noted.generation = run.generation;
        noted.due = due;
        noted.label = label;
    }
    void InsertBefore(WaitingRun& run, WaitingRun* next);
    void Unlink(WaitingRun& run);
    void Relabel();
    void PushLater(WaitingRun& run, int64_t due);
    // The first of those due later, while its due sum is not past the frame-time sum: true, taken off.
    bool PopLaterDue(Noted& noted);
    void DropStaleLater();
    void TakeDue(std::vector<Noted>& due);
    // Asks for what the resumes of the chains a few places after index read, while the one at index goes on.
    void PrefetchAhead(const std::vector<Noted>& due, size_t index) const;

    // The records, made as chains come and kept for the next ones.
    std::deque<WaitingRun> m_records;
    std::vector<WaitingRun*> m_free;
    // Every chain in the order of going on.
    WaitingRun* m_first = nullptr;
    WaitingRun* m_last = nullptr;
    // Chains due at the next pass, in the order they were kept, those due later, and those whose paused context is
    // asked each pass whether its wait has ended. Those due later are a run in the heap's order while each comes after
    // the last (waits of one length kept one after another), a heap by their due sum otherwise.
    std::vector<Noted> m_ready;
    std::deque<Noted> m_laterInOrder;
    std::vector<Noted> m_later;
    std::vector<Noted> m_asking;
    size_t m_staleLater = 0;
    // The passes under way, one a nesting depth, kept from frame to frame.
    std::deque<Pass> m_passes;
    size_t m_depth = 0;
    int64_t m_frameTimeSum = 0;
    uint64_t m_passCount = 0;
    size_t m_count = 0;
    size_t m_mostCount = 0;
};

WaitingRuns& GetWaitingRuns();

} // namespace QEN
