// The waiting runs: chains of paused runs in the order of going on, those due at the next pass in a list and the others
// in a heap by the frame-time sum at which they are due.
#include "Engine/Lua/WaitingRuns.h"

#include "API/Root/system/SystemInfo.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"

#include <algorithm>
#include <memory>

namespace QEN {

namespace {

// The gap between the labels of chains kept one after another; new chains between two take the middle.
constexpr uint64_t kLabelSpacing = uint64_t(1) << 32;
constexpr uint64_t kInsertStep = uint64_t(1) << 16;
// From this many chains a pass takes, what it reads of each is asked for a few chains ahead.
constexpr size_t kReadAheadFrom = 2048;

// The heap's order: the earlier due sum first, then the earlier label.
template <class A, class B> bool LaterDueFirst(const A& a, const B& b)
{
    return a.due != b.due ? a.due > b.due : a.label > b.label;
}

// The paused context's own test, asked with what it waits on; a wait on something gone has ended.
bool WaitEnded(const ScriptContext& paused)
{
    return paused.Ready();
}

} // namespace

WaitingRuns::WaitingRuns() = default;

WaitingRuns::~WaitingRuns() = default;

int64_t WaitingRuns::DueAfter(int64_t nanoseconds) const
{
    if (nanoseconds <= 0)
        return m_frameTimeSum;
    if (nanoseconds > std::numeric_limits<int64_t>::max() - m_frameTimeSum)
        return std::numeric_limits<int64_t>::max();
    return m_frameTimeSum + nanoseconds;
}

void WaitingRuns::BeginPass(int64_t frameNanoseconds)
{
    ++m_passCount;
    if (frameNanoseconds > 0)
        m_frameTimeSum = frameNanoseconds > std::numeric_limits<int64_t>::max() - m_frameTimeSum
            ? std::numeric_limits<int64_t>::max()
            : m_frameTimeSum + frameNanoseconds;
    if (m_depth == m_passes.size())
        m_passes.emplace_back();
    Pass& pass = m_passes[m_depth++];
    pass.resuming = nullptr;
    pass.running = false;
    pass.due.clear();
    pass.next = 0;
    InsertBefore(pass.front, m_first);
}

void WaitingRuns::TakeDue(std::vector<Noted>& due)
{
    // Whether the due chains stand in the order of going on is seen as each is taken, while its record is in the
    // cache: a pass over them afterwards would read each record again, and with thousands due it has left by then.
    auto byLabel = [](const Noted& a, const Noted& b) { return a.run->label < b.run->label; };
    bool inOrder = std::is_sorted(due.begin(), due.end(), byLabel);
    uint64_t lastLabel = due.empty() ? 0 : due.back().run->label;
    auto take = [&](const Noted& noted) {
        noted.run->place = WaitingRun::Place::Due;
        inOrder = inOrder && noted.run->label >= lastLabel;
        lastLabel = noted.run->label;
        due.push_back(noted);
    };
    size_t kept = 0;
    for (const Noted& noted : m_ready) {
        if (!Holds(noted, WaitingRun::Place::Ready))
            continue;
        if (noted.run->earliestPass <= m_passCount)
            take(noted);
        else
            m_ready[kept++] = noted;
    }
    m_ready.resize(kept);
    // Asked only from the pass after the one that kept them, as a call made again would be.
    kept = 0;
    for (const Noted& noted : m_asking) {
        if (!Holds(noted, WaitingRun::Place::Asking))
            continue;
        if (noted.run->earliestPass <= m_passCount && WaitEnded(*noted.run->paused))
            take(noted);
        else
            m_asking[kept++] = noted;
    }
    m_asking.resize(kept);
    Noted noted { nullptr, 0 };
    while (PopLaterDue(noted)) {
        if (!Holds(noted, WaitingRun::Place::Later)) {
            m_staleLater -= m_staleLater > 0;
            continue;
        }
        // Kept during this pass: its wait ends in the next.
        if (noted.run->earliestPass > m_passCount) {
            noted.run->place = WaitingRun::Place::Ready;
            m_ready.push_back(noted);
            continue;
        }
        take(noted);
    }
    if (!inOrder)
        std::sort(due.begin(), due.end(), byLabel);
}

void WaitingRuns::RunDue(const bool& removed)
{
    if (m_depth == 0)
        return;
    Pass& pass = m_passes[m_depth - 1];
    Unlink(pass.front);
    pass.running = true;
    std::vector<Noted>& due = pass.due;
    // While the system is paused no run goes on: the waits that ended stay due.
    if (!removed && Root::SystemInfo::State != Root::Enum_SystemState::E_Paused) {
        // Nested in a pass that resumed a chain, this pass takes the chains that pass has not come to yet.
        if (m_depth >= 2 && m_passes[m_depth - 2].running) {
            const Pass& outer = m_passes[m_depth - 2];
            for (size_t index = outer.next; index < outer.due.size(); ++index) {
                if (Holds(outer.due[index], WaitingRun::Place::Due))
                    due.push_back(outer.due[index]);
            }
        }
        TakeDue(due);
    }
    for (size_t index = 0; index < due.size(); ++index) {
        pass.next = index + 1;
        PrefetchAhead(due, index);
        if (!Holds(due[index], WaitingRun::Place::Due))
            continue;
        // Events pumped during the pass (a resumed run's, or a wait's) ran a frame of their own: the rest go on at the
        // next pass.
        if (removed) {
            for (; index < due.size(); ++index) {
                if (!Holds(due[index], WaitingRun::Place::Due))
                    continue;
                due[index].run->place = WaitingRun::Place::Ready;
                m_ready.push_back(due[index]);
            }
            break;
        }
        WaitingRun& run = *due[index].run;
        run.place = WaitingRun::Place::Running;
        pass.resuming = &run;
        run.engine->Resume(run.paused);
        pass.resuming = nullptr;
    }
    due.clear();
    --m_depth;
}

void WaitingRuns::PrefetchAhead(const std::vector<Noted>& due, size_t index) const
{
    // Fewer chains stay in the cache from one pass to the next, where reading ahead costs more than it saves.
    if (due.size() < kReadAheadFrom)
        return;
    // Six places ahead the record, then the contexts it names and, a step each, what they point to, each asked for
    // once the step before has had a resume's time to come in. A chain ended meanwhile is passed over.
    auto ahead = [&](size_t places) -> const WaitingRun* {
        if (index + places >= due.size() || !Holds(due[index + places], WaitingRun::Place::Due))
            return nullptr;
        return due[index + places].run;
    };
    if (index + 6 < due.size())
        __builtin_prefetch(due[index + 6].run);
    if (const WaitingRun* run = ahead(5)) {
        run->paused->Prefetch();
        if (run->top != run->paused)
            run->top->Prefetch();
    }
    if (const WaitingRun* run = ahead(4)) {
        run->paused->PrefetchReferences();
        if (run->top != run->paused)
            run->top->PrefetchReferences();
    }
    if (const WaitingRun* run = ahead(3)) {
        run->paused->PrefetchReferenced();
        if (run->top != run->paused)
            run->top->PrefetchReferenced();
    }
    // The thread the paused context goes on in: its calls' records and the slots the resume reads first.
    if (const WaitingRun* run = ahead(2))
        run->paused->PrefetchCall();
    if (const WaitingRun* run = ahead(1))
        run->paused->PrefetchCallSlots();
}

WaitingRun& WaitingRuns::NewRun(Engine& engine, ScriptContext& top)
{
    WaitingRun* run = nullptr;
    if (!m_free.empty()) {
        run = m_free.back();
        m_free.pop_back();
        // The next chain's record, where so many are free that it has left the cache.
        if (m_free.size() >= kReadAheadFrom)
            __builtin_prefetch(m_free.back());
    } else {
        run = &m_records.emplace_back();
    }
    run->engine = &engine;
    run->top = &top;
    run->paused = nullptr;
    run->place = WaitingRun::Place::Running;
    // A chain kept by the frame's other waits stands before the chains that waited then; any other goes last, as a
    // chain that waits again does.
    WaitingRun* next = nullptr;
    if (m_depth > 0) {
        Pass& pass = m_passes[m_depth - 1];
        next = pass.running ? nullptr : &pass.front;
    }
    InsertBefore(*run, next);
    ++m_count;
    m_mostCount = std::max(m_mostCount, m_count);
    return *run;
}

void WaitingRuns::Wait(WaitingRun& run, ScriptContext& paused, int64_t wakeAt)
{
    // A chain that went on and waits again takes its place after every chain kept so far, as a new one would where
    // no other goes on: chains that wake together go on in the order they last paused.
    if (run.paused) {
        Unlink(run);
        InsertBefore(run, nullptr);
    }
    run.paused = &paused;
    run.earliestPass = m_passCount + 1;
    if (wakeAt == kWakeWhenReady) {
        run.place = WaitingRun::Place::Asking;
        Append(m_asking, run);
        return;
    }
    if (wakeAt == kWakeAtNextPass || wakeAt <= m_frameTimeSum) {
        run.place = WaitingRun::Place::Ready;
        Append(m_ready, run);
        return;
    }
    run.place = WaitingRun::Place::Later;
    PushLater(run, wakeAt);
}

void WaitingRuns::Free(WaitingRun& run)
{
    if (run.place == WaitingRun::Place::Free)
        return;
    if (run.place == WaitingRun::Place::Later)
        ++m_staleLater;
    for (size_t depth = 0; depth < m_depth; ++depth) {
        if (m_passes[depth].resuming == &run)
            m_passes[depth].resuming = run.later;
    }
    Unlink(run);
    run.place = WaitingRun::Place::Free;
    run.engine = nullptr;
    run.top = nullptr;
    run.paused = nullptr;
    ++run.generation;
    m_free.push_back(&run);
    --m_count;
    DropStaleLater();
}

// ---- The order ----

void WaitingRuns::InsertBefore(WaitingRun& run, WaitingRun* next)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const WaitingRun* earlier = next ? next->earlier : m_last;
        const uint64_t low = earlier ? earlier->label : 0;
        if (!next && low <= std::numeric_limits<uint64_t>::max() - kLabelSpacing) {
            run.label = low + kLabelSpacing;
            break;
        }
        // Chains kept one after another before the same one (a run that raises many events) take small steps, so that
        // the labels there last many of them before the order is labelled anew.
        if (next && next->label - low >= 2) {
            run.label = low + std::min((next->label - low) / 2, kInsertStep);
            break;
        }
        Relabel();
    }
    run.later = next;
    run.earlier = next ? next->earlier : m_last;
    (run.earlier ? run.earlier->later : m_first) = &run;
    (next ? next->earlier : m_last) = &run;
}

void WaitingRuns::Unlink(WaitingRun& run)
{
    (run.earlier ? run.earlier->later : m_first) = run.later;
    (run.later ? run.later->earlier : m_last) = run.earlier;
    run.earlier = nullptr;
    run.later = nullptr;
}

void WaitingRuns::Relabel()
{
    uint64_t label = 0;
    for (WaitingRun* run = m_first; run; run = run->later) {
        label += kLabelSpacing;
        run->label = label;
    }
}

// ---- The chains due later ----

void WaitingRuns::PushLater(WaitingRun& run, int64_t due)
{
    const struct {
        int64_t due;
        uint64_t label;
    } key { due, run.label };
    if (m_laterInOrder.empty() || !LaterDueFirst(m_laterInOrder.back(), key)) {
        Append(m_laterInOrder, run, due, run.label);
        return;
    }
    Append(m_later, run, due, run.label);
    std::push_heap(m_later.begin(), m_later.end(), [](const Noted& a, const Noted& b) { return LaterDueFirst(a, b); });
}

bool WaitingRuns::PopLaterDue(Noted& noted)
{
    // A pass takes every chain due in it, whichever comes first: it orders them by their places afterwards.
    if (!m_laterInOrder.empty() && m_laterInOrder.front().due <= m_frameTimeSum) {
        // The pass reads each record it takes: those a few places on are asked for ahead.
        constexpr size_t kAhead = 8;
        if (m_laterInOrder.size() >= kReadAheadFrom)
            __builtin_prefetch(m_laterInOrder[kAhead].run);
        noted = m_laterInOrder.front();
        m_laterInOrder.pop_front();
        return true;
    }
    if (m_later.empty() || m_later.front().due > m_frameTimeSum)
        return false;
    std::pop_heap(m_later.begin(), m_later.end(), [](const Noted& a, const Noted& b) { return LaterDueFirst(a, b); });
    noted = m_later.back();
    m_later.pop_back();
    return true;
}

void WaitingRuns::DropStaleLater()
{
    // Chains that ended while waiting long (their engine went) leave their entries behind; so many are dropped at once.
    if (m_staleLater < 1024 || m_staleLater < (m_later.size() + m_laterInOrder.size()) / 2)
        return;
    std::erase_if(m_laterInOrder, [this](const Noted& noted) { return !Holds(noted, WaitingRun::Place::Later); });
    std::erase_if(m_later, [this](const Noted& noted) { return !Holds(noted, WaitingRun::Place::Later); });
    std::make_heap(m_later.begin(), m_later.end(), [](const Noted& a, const Noted& b) { return LaterDueFirst(a, b); });
    m_staleLater = 0;
}

WaitingRuns& GetWaitingRuns()
{
    // Lives to the end of the process, as the run-time engine does: runs still waiting when the player ends stay
    // with it.
    static WaitingRuns* runs = std::make_unique<WaitingRuns>().release();
    return *runs;
}

} // namespace QEN
