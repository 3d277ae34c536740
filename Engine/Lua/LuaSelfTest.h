// The script engine's self-test: a few script lines run on a private engine, each result checked.
#pragma once

#include "Base/String.h"

#include <cstdint>
#include <span>

namespace Root {
class Variant;
} // namespace Root

namespace QEN {

class Engine;
class ScriptContext;

// One script line of the self-test: what is done natively before and after its run, then its check.
struct ScriptSelfTestRow {
    const char* line;
    void (*before)(Engine& engine);
    void (*after)(Engine& engine);
    bool (*holds)(Engine& engine, const ScriptContext& context);
    const char* message;
};

std::span<const ScriptSelfTestRow> ScriptSelfTestRows();

// Runs the self-test on the engine, whose scripters know the API types; the engine keeps its "App" scope.
void RunScriptSelfTestOn(Engine& engine);
// Makes a private engine (gEngine stays as it is), publishes the API tree to it, runs the self-test and ends it.
void RunScriptSelfTest();

} // namespace QEN
