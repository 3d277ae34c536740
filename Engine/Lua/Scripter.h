// QEN::Scripter: the runner of one script language, held by the engine under that language.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class APINode;
class Variant;
} // namespace Root

namespace QEN {

class LuaScripter;
class ScriptContext;

class Scripter {
public:
    virtual ~Scripter() = default;
    // The Root::Enum_ScriptLanguage value it runs.
    virtual int GetLanguage() const = 0;
    // Runs a script's text in the context; the outcome is left in the context.
    virtual void Run(ScriptContext& context, const String& code) = 0;
    // Goes on with a resumed run of the scripter's own language that paused on its own, as Run would: false, having
    // done nothing, where only Run takes the run's case.
    virtual bool GoOnAlone(ScriptContext& context)
    {
        (void)context;
        return false;
    }
    // The Lua scripter itself, whose resumes the engine inlines; null for any other.
    virtual LuaScripter* AsLuaScripter() { return nullptr; }
    // Makes the node and its children known to the language.
    virtual void RegisterType(StrongPtr<Root::APINode> type) = 0;
    virtual void DefineVariable(const String& name, bool global, Root::Variant& value, bool quiet) = 0;
    virtual void UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value) = 0;
    virtual String ToScriptIdentifier(const String& name) const = 0;
    virtual String FromScriptIdentifier(const String& name) const = 0;
};

} // namespace QEN
