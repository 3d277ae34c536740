// One frame of the engine's wait callbacks, as the frame tick runs them: each whose condition holds runs its action
// and goes; the others wait for the next frame.
#pragma once

#include "API/Root/script/CCallback.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/system/SystemInfo.h"

namespace QENTest {

inline void RunWaitFrame()
{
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
}

} // namespace QENTest
