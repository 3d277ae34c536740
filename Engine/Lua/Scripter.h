// QEN::Scripter: the runner of one script language, held by the engine under that language.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/StringUtil.h"

namespace Root {
class APINode;
class Variant;
} // namespace Root

namespace QEN {

class ScriptContext;

class Scripter {
public:
    virtual ~Scripter() = default;
    // The Root::Enum_ScriptLanguage value it runs.
    virtual int GetLanguage() const = 0;
    // Runs the source lines in the context; the outcome is left in the context.
    virtual void Run(ScriptContext& context, const Array<String>& lines) = 0;
    // Runs a script's source text; a scripter that keeps what it made of a text overrides it. Lines
    // it does not keep go into holder, which the caller keeps until it is done with the run's context.
    virtual void RunSource(ScriptContext& context, const String& code, Array<String>& holder)
    {
        holder = SplitString(code, "\n");
        if (!holder.empty())
            Run(context, holder);
    }
    // Makes the node and its children known to the language.
    virtual void RegisterType(StrongPtr<Root::APINode> type) = 0;
    virtual void DefineVariable(const String& name, bool global, Root::Variant& value, bool quiet) = 0;
    virtual void UndefineVariable(const String& name, bool global, bool copyBack, Root::Variant& value) = 0;
    virtual String ToScriptIdentifier(const String& name) const = 0;
    virtual String FromScriptIdentifier(const String& name) const = 0;
};

} // namespace QEN
