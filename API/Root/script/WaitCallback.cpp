// Root::WaitCallback: setting the action and the condition with their holds, equality and the stored form.
#include "API/Root/script/WaitCallback.h"

#include "API/Root/script/CCallback.h"
#include "API/Root/tree/APINodeInternal.h"
#include "Base/Serial.h"

namespace Root {

WaitCallback::WaitCallback(const Callback& action)
{
    Set_Action(action);
}

WaitCallback::WaitCallback(const Callback& action, const Callback& condition)
{
    SetActionCondition(action, condition);
}

WaitCallback::WaitCallback(const Callback& action, double delay)
{
    SetActionDelay(action, delay);
}

void WaitCallback::Set_Action(const Callback& action)
{
    Action = action;
    QEN::StrongPtr<QEN::Abstract> self = Action.This.lock();
    if (CCallback::IsNativeCallback(self))
        ActionHold = self;
    Delay = 0.0;
}

void WaitCallback::Set_Condition(const Callback& condition)
{
    Condition = condition;
    QEN::StrongPtr<QEN::Abstract> self = Condition.This.lock();
    if (CCallback::IsNativeCallback(self))
        ConditionHold = self;
    Delay = 0.0;
}

void WaitCallback::SetActionCondition(const Callback& action, const Callback& condition)
{
    Set_Action(action);
    Set_Condition(condition);
}

void WaitCallback::SetActionDelay(const Callback& action, double delay)
{
    Set_Action(action);
    Delay = delay;
}

bool WaitCallback::operator==(const WaitCallback& other) const
{
    return Action == other.Action && Condition == other.Condition && Delay == other.Delay && Info == other.Info
        && ResetFile == other.ResetFile && ResetLine == other.ResetLine
        && ResetReference.lock().Ptr() == other.ResetReference.lock().Ptr()
        && detail::ObjectsEqual(ActionHold, other.ActionHold)
        && detail::ObjectsEqual(ConditionHold, other.ConditionHold);
}

void WaitCallback::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Info", &Info, String());
}

} // namespace Root
