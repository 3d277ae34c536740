// Small engine classes for the object-model tests.
#pragma once

#include "Base/Abstract.h"
#include "Base/TypeName.h"

#include <atomic>

namespace QENTest {

// Counts its live instances and can tell a test when it dies.
class Probe : public QEN::Abstract {
    QEN_OBJECT(Probe)

public:
    // Balances both constructors, so s_alive is back at its former value once the probes a test
    // made are gone.
    ~Probe() override
    {
        s_alive.fetch_sub(1);
        if (m_destroyed)
            *m_destroyed = true;
    }

    QEN::StrongPtr<Abstract> AbstractClone() const override { return CloneAs<Probe>(*this); }
    void CopyEvents() override
    {
        Abstract::CopyEvents();
        ++copyEvents;
    }
    void PostInit()
    {
        Abstract::PostInit();
        ++postInits;
    }

    int value = 0;
    int copyEvents = 0;
    int postInits = 0;
    static inline std::atomic<int> s_alive { 0 };

protected:
    // The flag is borrowed and written in the destructor, so it has to outlive the probe.
    explicit Probe(bool* destroyed = nullptr)
        : m_destroyed(destroyed)
    {
        s_alive.fetch_add(1);
    }
    // Leaves m_destroyed at its null default: the death of a clone does not set the flag given to
    // its source. The counters carry over, so a clone of a probe with postInits 1 starts at 1.
    Probe(const Probe& other)
        : Abstract(other)
        , value(other.value)
        , copyEvents(other.copyEvents)
        , postInits(other.postInits)
    {
        s_alive.fetch_add(1);
    }

public:
    Probe& operator=(const Probe& other) = default;

private:
    bool* m_destroyed = nullptr;
};

} // namespace QENTest

QEN_READABLE_TYPE_NAME(QENTest::Probe, "class QENTest::Probe")
