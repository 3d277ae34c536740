// Root::ScriptEvaluation: the result of a run and its termination.
#include "API/Root/script/ScriptEvaluation.h"

#include "Base/Serial.h"
#include "Engine/Lua/ScriptContext.h"

namespace Root {

// Wraps a shared script context so that its holder can read the run's result or end it; without a
// context the result is empty and terminating does nothing.
QEN::StrongPtr<ScriptEvaluation> ScriptEvaluation::Func__New()
{
    QEN::StrongPtr<ScriptEvaluation> evaluation = QEN::NewPtr<ScriptEvaluation>();
    evaluation->Constructor();
    evaluation->PostInit();
    return evaluation;
}

void ScriptEvaluation::SetContext(std::shared_ptr<QEN::ScriptContext> context)
{
    m_context = std::move(context);
}

Variant ScriptEvaluation::Get_Return() const
{
    return m_context ? m_context->Returned() : Variant();
}

void ScriptEvaluation::Func_Terminate()
{
    QEN::ScriptContext* context = m_context.get();
    // Follows the child contexts downwards and stops at the first one already terminated, leaving
    // those below it untouched.
    while (context && !context->mTerminated) {
        context->mTerminated = true;
        context = context->mChildContext;
    }
}

void ScriptEvaluation::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

bool ScriptEvaluation::operator==(const ScriptEvaluation& other) const
{
    // Contexts compare by identity, so copies bound to one run match.
    return m_context == other.m_context && MatchEntries(other);
}

} // namespace Root
