// One frame of the engine's wait callbacks, as the frame tick runs them: each whose condition holds runs its action
// and goes; the others wait for the next frame. Then the paused runs whose waits end in a frame of TickInterval go on.
#pragma once

#include "API/Root/script/CCallback.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/Lua/WaitingRuns.h"

namespace QENTest {

inline void RunWaitFrame()
{
    QEN::WaitingRuns& runs = QEN::GetWaitingRuns();
    runs.BeginPass(static_cast<int64_t>(Root::SystemInfo::TickInterval * 1e9));
    QEN::Array<Root::WaitCallback> pending;
    pending.swap(Root::SystemInfo::WaitCallbacks);
    for (Root::WaitCallback& wait : pending) {
        auto* condition = dynamic_cast<Root::CCallback*>(wait.ConditionHold.Ptr());
        if (condition && !condition->CallBool()) {
            Root::SystemInfo::WaitCallbacks.push_back(wait);
            continue;
        }
        if (auto* action = dynamic_cast<Root::CCallback*>(wait.ActionHold.Ptr()))
            action->CallVoid();
    }
    const bool removed = false;
    runs.RunDue(removed);
}

} // namespace QENTest
