// One child process started by the program; scripts never see it.
#pragma once

#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>

namespace Root {

class Process : public QEN::Abstract {
    QEN_OBJECT(Process)

public:
    ~Process() override;

    void SetCommand(const String& path, const String& arguments);
    // Starts the child without waiting for it; true when it started. Nothing is logged.
    bool Launch();
    // The running child's process id, or -1 before a successful launch.
    int GetProcessId() const { return m_processId; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    String Path;
    String Arguments;
    int32_t ExitCode = 0;

protected:
    Process() = default;
    // A copy never shares the child: the process id stays with the object that launched it.
    Process(const Process& other);

private:
    int m_processId = -1;
};

// A new process object holding the command; it is not launched.
QEN::StrongPtr<Process> CreateProcessObject(const String& path, const String& arguments);
// CreateProcessObject and Launch; an empty handle when the child could not be started.
QEN::StrongPtr<Process> StartProcess(const String& path, const String& arguments);

} // namespace Root
