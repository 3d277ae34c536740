// Property interpolations: the per-frame values and the assignment runs of the script engine's list.
#include "Engine/PropertyInterpolation.h"

#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Math.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/Scripter.h"

#include <algorithm>

namespace QEN {

namespace {

// The index AdvancePropertyInterpolations passes to GetScripter to get the scripter that runs the
// assignment scripts.
constexpr int kLuaScripter = 3;
// Bit tested in a variant's Flags before its type is looked up as a value-type block.
constexpr int32_t kCPointerFlag = 0x400;
// The name the assignment script reads its new value from; it must match the name used in that
// script's text.
constexpr const char* kSetValue = "__setvalue";

// T must be the structure that the type node describes, because CopyStructure receives only an
// address. The result is a new block, so neither start nor end is changed.
template <class T>
Root::Variant LerpBlocks(const Root::Variant& start, const Root::Variant& end, double fraction,
    const StrongPtr<Root::APINode>& type, T (*lerp)(const T&, const T&, double))
{
    const auto* from = static_cast<const T*>(start.GetCPointer());
    const auto* to = static_cast<const T*>(end.GetCPointer());
    // A null block on either side counts as a default-constructed T.
    const T value = lerp(from ? *from : T(), to ? *to : T(), fraction);
    // The type's own copy makes the block the variant releases.
    return Root::Variant(type->CopyStructure(&value), type);
}

// The colour types take their fraction as a float.
Root::Color ColorLerp(const Root::Color& a, const Root::Color& b, double t)
{
    return Root::Color::Lerp(a, b, static_cast<float>(t));
}

Root::ColorHDR ColorHDRLerp(const Root::ColorHDR& a, const Root::ColorHDR& b, double t)
{
    return Root::ColorHDR::Lerp(a, b, static_cast<float>(t));
}

// Null when the value holds no value-type block of one of the interpolated types.
const char* ValueTypeName(const Root::Variant& value, StrongPtr<Root::APINode>& type)
{
    if (!(value.Flags & kCPointerFlag))
        return nullptr;
    // The out parameter is written before the name is matched, so it means something to the caller
    // only when the result is not null.
    type = value.Get_Type();
    if (!type)
        return nullptr;
    static const char* const kTypes[]
        = { "Root.Vector2", "Root.Vector3", "Root.Vector4", "Root.Color", "Root.ColorHDR" };
    const String uri = type->GetURI();
    for (const char* name : kTypes) {
        // Returns the table's literal, not the text of the local uri, so the pointer stays valid
        // after the return.
        if (uri == name)
            return name;
    }
    return nullptr;
}

} // namespace

// Start alone picks the route: array first, then value type, then plain number. End is read the
// way Start's kind demands.
Root::Variant InterpolatedValue(const Root::Variant& start, const Root::Variant& end, double fraction)
{
    if (start.Get_IsArray()) {
        Array<double> values;
        // Start's length sets the length of the result; extra elements of a longer End are
        // ignored.
        const int32_t count = start.Size();
        for (int32_t k = 0; k < count; ++k) {
            // A shorter End array is read through the checked element access.
            values.push_back(Root::Math::Lerp(start.ElementAt(k).ToDouble(), end.ElementAt(k).ToDouble(), fraction));
        }
        return Root::Variant(values);
    }
    StrongPtr<Root::APINode> type;
    if (const char* name = ValueTypeName(start, type)) {
        // Held as a String so that the comparisons below compare text, not pointers.
        const String typeName = name;
        if (typeName == "Root.Vector2")
            return LerpBlocks<Root::Vector2>(start, end, fraction, type, &Root::Vector2::Lerp);
        if (typeName == "Root.Vector3")
            return LerpBlocks<Root::Vector3>(start, end, fraction, type, &Root::Vector3::Lerp);
        if (typeName == "Root.Vector4")
            return LerpBlocks<Root::Vector4>(start, end, fraction, type, &Root::Vector4::Slerp);
        if (typeName == "Root.Color")
            return LerpBlocks<Root::Color>(start, end, fraction, type, &ColorLerp);
        // The one name left from kTypes. A type added to that table needs its own branch above, or
        // its blocks would be read as ColorHDR here.
        return LerpBlocks<Root::ColorHDR>(start, end, fraction, type, &ColorHDRLerp);
    }
    return Root::Variant(Root::Math::Lerp(start.ToDouble(), end.ToDouble(), fraction));
}

// Makes the given engine the current gEngine while the scripts run, then puts the previous one
// back.
void AdvancePropertyInterpolations(Engine& engine, double tickInterval)
{
    Engine* previous = gEngine;
    gEngine = &engine;
    Scripter& scripter = engine.GetScripter(kLuaScripter);
    // The index moves on only when a record stays, since an erase shifts the next record into the
    // same place. The size is read again each round, so records appended during the pass are
    // visited too.
    for (size_t index = 0; index < engine.mInterpolations.size();) {
        PropertyInterpolation& record = *engine.mInterpolations[index];
        record.Elapsed += tickInterval;
        // With Duration 2, Elapsed 0.5 gives 0.25, and Elapsed 2.1 is capped at 1 instead of 1.05.
        // A Duration of zero or less skips the division and gives 1, so End is applied on the
        // first tick.
        const double fraction = record.Duration > 0.0 ? std::min(record.Elapsed / record.Duration, 1.0) : 1.0;
        if (!record.Context)
            FailAssertion("interpolation->Context");
        ScriptContext& context = *record.Context;
        Root::Script& script = *CheckPointer(context.mScript);
        // The same context runs again every frame, so its line is reset before each run.
        context.mLine = 0;
        const Root::Variant value = InterpolatedValue(record.Start, record.End, fraction);
        // The value goes into both the script's instance locals and the context's local, and must
        // be in place before Run.
        Root::InstanceValue(script.m_Locals, kSetValue) = value;
        context.Local(kSetValue) = value;
        // A transcribed setter runs its Lua lines; a Lua setter is its own code.
        scripter.Run(context, script.m_CachedLines.empty() ? script.Code : script.m_CachedSource);
        // The last frame applied End exactly (f = 1); the record ends with it.
        if (record.Elapsed >= record.Duration)
            engine.mInterpolations.erase(engine.mInterpolations.begin() + static_cast<std::ptrdiff_t>(index));
        else
            ++index;
    }
    gEngine = previous;
}

} // namespace QEN
