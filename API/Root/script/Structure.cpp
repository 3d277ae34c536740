// Root::Structure: runs, evaluations, assignments by name, transcription and validation of script text in
// copies of the running context; type and handle tests.
#include "API/Root/script/Structure.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/ScriptEvaluation.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Time.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/LuaSyntaxCheck.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/Lua/Scripter.h"
#include "Engine/PropertyInterpolation.h"
#include "Engine/ScriptTranscriber.h"

#include <memory>

namespace Root {

namespace {

constexpr int32_t kLua = int32_t(Enum_ScriptLanguage::E_Lua);

constexpr const char* kSetValue = "__setvalue";

// A copy of the running script's context, so that the text sees the caller's owner, this and locals.
std::unique_ptr<QEN::ScriptContext> CopyRunningContext()
{
    std::unique_ptr<QEN::ScriptContext> context;
    if (QEN::gEngine && QEN::gEngine->mContext) {
        QEN::ScriptContext& running = *QEN::gEngine->mContext;
        QEN::ScriptContext* latest = running.mLatestCopy;
        context = std::make_unique<QEN::ScriptContext>(running);
        // A derived context is not the copy a resume continues with, and it may end first.
        running.mLatestCopy = latest;
    } else {
        context = std::make_unique<QEN::ScriptContext>();
    }
    context->mEngine = QEN::gEngine;
    context->mLine = 0;
    context->mTypedReturn = false;
    return context;
}

std::shared_ptr<QEN::ScriptContext> DerivedContext()
{
    auto release = [](QEN::ScriptContext* copy) {
        if (copy->mWaited)
            return;
        copy->ReleaseParentCopies();
        std::unique_ptr<QEN::ScriptContext> owned(copy);
    };
    return std::shared_ptr<QEN::ScriptContext>(CopyRunningContext().release(), release);
}

QEN::Scripter* FindScripter(int32_t language)
{
    if (!QEN::gEngine)
        return nullptr;
    auto found = QEN::gEngine->mScripters.find(language);
    return found == QEN::gEngine->mScripters.end() ? nullptr : found->second.get();
}

QEN::StrongPtr<Script> ExpressionScript(const String& code)
{
    QEN::StrongPtr<Script> script = Script::Func__New();
    script->Language = int32_t(Enum_ScriptLanguage::E_Expression);
    script->Code = code;
    script->CachedTestInstanceCounter = SystemInfo::TestInstanceLaunchedCounter;
    return script;
}

String TranscribeToLua(
    QEN::ScriptContext* context, const String& text, bool isValue, bool reportErrors, bool* failed = nullptr)
{
    QEN::ScriptTranscriber transcriber;
    transcriber.Language = kLua;
    transcriber.Context = context;
    transcriber.ReportErrors = reportErrors;
    transcriber.Scripter = FindScripter(kLua);
    const String lua = QEN::TranscribeExpression(transcriber, text, isValue);
    if (failed)
        *failed = transcriber.Failed;
    return lua;
}

// The name becomes part of a statement: only a dotted path of identifiers may get there.
bool CheckAssignedName(const String& name)
{
    if (Structure::IsDottedName(name))
        return true;
    QEN::LogError("Invalid name for assignment: " + name);
    return false;
}

// Gives the context a script that assigns "__setvalue" to the named member, transcribed to Lua with "=" kept
// as the assignment, and the value as that variable.
void PrepareAssignment(QEN::ScriptContext& context, const String& name, const Variant& value)
{
    QEN::StrongPtr<Script> script = ExpressionScript(name + " = " + kSetValue);
    context.mScript = script;
    context.mLine = 0;
    InstanceValue(script->m_Locals, kSetValue) = value;
    context.Local(kSetValue) = value;
    script->m_CachedSource = TranscribeToLua(&context, script->Code, false, true);
    script->m_CachedLines = QEN::SplitString(script->m_CachedSource, "\n");
}

// Runs the text on the scripter with the context as the engine's running one.
void RunText(QEN::Scripter& scripter, QEN::ScriptContext& context, const String& code)
{
    QEN::Engine& engine = *QEN::gEngine;
    QEN::ScriptContext* saved = engine.mContext;
    engine.mContext = &context;
    scripter.Run(context, code);
    engine.mContext = saved;
}

} // namespace

bool Structure::IsDottedName(const String& name)
{
    if (name.empty())
        return false;
    bool start = true;
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (start)
                return false;
            start = true;
        } else if (letter || (digit && !start)) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

Variant Structure::Func_CallByName(
    const String& name, const QEN::Array<Variant>&, const QEN::StrongPtr<QEN::Abstract>& object)
{
    QEN::StrongPtr<APINode> node = APINode::Func_FindURI(name);
    if (node && node->Is(Enum_APINodeType::E_function) && node->Get_HasInstanceParameter() && !object)
        QEN::LogError("Function expected instance: " + node->GetURI());
    return Variant();
}

QEN::StrongPtr<ScriptEvaluation> Structure::Func_Run(int32_t language, const String& code)
{
    const bool transcribed
        = language == int32_t(Enum_ScriptLanguage::E_Flow) || language == int32_t(Enum_ScriptLanguage::E_Expression);
    QEN::Scripter* scripter = FindScripter(transcribed ? kLua : language);
    if (!scripter) {
        QEN::LogError("Cannot evaluate expression with selected language.");
        return nullptr;
    }
    QEN::StrongPtr<ScriptEvaluation> evaluation = ScriptEvaluation::Func__New();
    std::shared_ptr<QEN::ScriptContext> context = DerivedContext();
    evaluation->SetContext(context);
    QEN::StrongPtr<Script> script = ExpressionScript(code);
    context->mScript = script;
    script->m_CachedSource = transcribed ? TranscribeToLua(context.get(), code, true, true) : code;
    script->m_CachedLines = QEN::SplitString(script->m_CachedSource, "\n");
    RunText(*scripter, *context, script->m_CachedSource);
    return evaluation;
}

Variant Structure::Func_Evaluate(int32_t language, const String& expression)
{
    QEN::StrongPtr<ScriptEvaluation> evaluation = Func_Run(language, expression);
    return QEN::CheckPointer(evaluation)->Get_Return();
}

void Structure::Func_SetByName(const String& name, const Variant& value)
{
    if (!CheckAssignedName(name))
        return;
    QEN::Scripter* scripter = FindScripter(kLua);
    if (!scripter) {
        QEN::LogError("Cannot evaluate expression with selected language.");
        return;
    }
    std::shared_ptr<QEN::ScriptContext> context = DerivedContext();
    PrepareAssignment(*context, name, value);
    RunText(*scripter, *context, context->mScript->m_CachedSource);
}

void Structure::Func_Interpolate(const String& name, const Variant& value, const Time& duration)
{
    if (!CheckAssignedName(name))
        return;
    if (!FindScripter(kLua)) {
        QEN::LogError("Cannot evaluate expression with selected language.");
        return;
    }
    auto record = std::make_unique<QEN::PropertyInterpolation>();
    record->Duration = duration.Get_TotalSeconds();
    record->Start = Func_Evaluate(int32_t(Enum_ScriptLanguage::E_Expression), "Return(" + name + ")");
    record->End = value;
    record->Context = CopyRunningContext();
    // The record outlives the caller's run: it keeps no copies of the caller's parents.
    record->Context->ReleaseParentCopies();
    PrepareAssignment(*record->Context, name, value);
    QEN::gEngine->mInterpolations.push_back(std::move(record));
}

String Structure::Func_Transcribe(int32_t language, const String& expression)
{
    if (language != kLua) {
        QEN::LogError("Invalid transcription language.");
        return String();
    }
    return TranscribeToLua(QEN::gEngine ? QEN::gEngine->mContext : nullptr, expression, true, true);
}

bool Structure::Func_Validate(int32_t language, const String& code)
{
    if (language <= int32_t(Enum_ScriptLanguage::E_None) || language > kLua) {
        QEN::LogError("Invalid transcription language.");
        return false;
    }
    if (language == kLua) {
        auto* lua = dynamic_cast<QEN::LuaScripter*>(FindScripter(kLua));
        return lua && QEN::LuaCompiles(*lua, code);
    }
    std::shared_ptr<QEN::ScriptContext> context = DerivedContext();
    context->mScript = nullptr;
    bool failed = false;
    TranscribeToLua(context.get(), code, true, false, &failed);
    return !failed;
}

bool Structure::Func_IsType(
    const QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type, bool derived)
{
    if (!type) {
        QEN::LogError("Invalid type being checked.");
        return false;
    }
    if (!object) {
        QEN::LogError("Pointer is null and cannot have its object's type checked.");
        return false;
    }
    QEN::StrongPtr<APINode> own = Root::NodeOf(object->GetType(false));
    if (!derived)
        return own == type;
    return QEN::CheckPointer(own)->Func_IsA(type);
}

bool Structure::Func_PointerEqual(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    return a.Ptr() == b.Ptr();
}

bool Structure::Func_PointerValid(const QEN::StrongPtr<QEN::Abstract>& object)
{
    return bool(object);
}

} // namespace Root
