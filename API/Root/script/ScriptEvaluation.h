// Root::ScriptEvaluation: a script run handed to scripts and native code, to read its result or end it.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"

#include <memory>

namespace QEN {
class ScriptContext;
}

namespace Root {

class ScriptEvaluation : public QEN::Abstract {
    QEN_OBJECT(ScriptEvaluation)

public:
    // Overwrite assigns through the base.
    ScriptEvaluation& operator=(const ScriptEvaluation& other) = default;

    static QEN::StrongPtr<ScriptEvaluation> Func__New();

    // The run's returned value; empty without a run.
    Variant Get_Return() const;
    // Marks the run and the runs it called as terminated; a terminated run is not resumed.
    void Func_Terminate();

    // Binds the evaluation to a run. Copies of the evaluation share the context, which goes with the last of
    // them, unless someone else waits for it (mWaited).
    void SetContext(std::shared_ptr<QEN::ScriptContext> context);
    QEN::ScriptContext* GetContext() const { return m_context.get(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs<ScriptEvaluation>(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    bool operator==(const ScriptEvaluation& other) const;

protected:
    ScriptEvaluation() = default;
    ScriptEvaluation(const ScriptEvaluation& other) = default;

private:
    std::shared_ptr<QEN::ScriptContext> m_context;
};

} // namespace Root
