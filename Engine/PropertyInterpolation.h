// A running property interpolation of the script engine: the frame tick moves the property from Start
// to End over Duration seconds by running the context's assignment script with "__setvalue".
#pragma once

#include "API/Root/variant/Variant.h"
#include "Engine/Lua/ScriptContext.h"

#include <memory>

namespace QEN {

class Engine;

struct PropertyInterpolation {
    Root::Variant Start;
    Root::Variant End;
    // Its script assigns "__setvalue" to the interpolated property path; owned by the record.
    std::unique_ptr<ScriptContext> Context;
    double Elapsed = 0.0;
    double Duration = 0.0;
};

// The value at fraction f of the way: number arrays element by element, the vector and colour types
// by their own Lerp (Slerp for Vector4), anything else as a double.
Root::Variant InterpolatedValue(const Root::Variant& start, const Root::Variant& end, double fraction);

// Advances every interpolation of the engine by the frame time, applies its value and drops the
// ones that reached their end.
void AdvancePropertyInterpolations(Engine& engine, double tickInterval);

} // namespace QEN
