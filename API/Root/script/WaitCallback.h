// Root::WaitCallback: one pending wait (an action, a condition, a remaining delay) for the frame tick.
#pragma once

#include "API/Root/script/Callback.h"
#include "Base/TypeName.h"

namespace Root {

class WaitCallback {
public:
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    WaitCallback() = default;
    explicit WaitCallback(const Callback& action);
    WaitCallback(const Callback& action, const Callback& condition);
    WaitCallback(const Callback& action, double delay);

    Callback Action;
    Callback Condition;
    // Seconds still to wait before the condition is asked.
    double Delay = 0.0;
    String Info;
    String ResetFile;
    int32_t ResetLine = 0;
    QEN::WeakPtr<QEN::Abstract> ResetReference;
    // Native callback objects stay alive while the wait is pending.
    QEN::StrongPtr<QEN::Abstract> ActionHold;
    QEN::StrongPtr<QEN::Abstract> ConditionHold;

    void SetActionCondition(const Callback& action, const Callback& condition);
    void SetActionDelay(const Callback& action, double delay);

    const Callback& Get_Action() const { return Action; }
    void Set_Action(const Callback& action);
    const Callback& Get_Condition() const { return Condition; }
    void Set_Condition(const Callback& condition);
    double Get_Delay() const { return Delay; }
    void Set_Delay(double delay) { Delay = delay; }
    const String& Get_Info() const { return Info; }
    void Set_Info(const String& info) { Info = info; }
    const String& Get_ResetFile() const { return ResetFile; }
    void Set_ResetFile(const String& file) { ResetFile = file; }
    int32_t Get_ResetLine() const { return ResetLine; }
    void Set_ResetLine(int32_t line) { ResetLine = line; }
    QEN::WeakPtr<QEN::Abstract> Get_ResetReference() const { return ResetReference; }
    void Set_ResetReference(const QEN::WeakPtr<QEN::Abstract>& reference) { ResetReference = reference; }

    bool operator==(const WaitCallback& other) const;

    // Only Info is stored.
    void Serialize(QEN::Serial* serial);
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::WaitCallback, "class Root::WaitCallback")
