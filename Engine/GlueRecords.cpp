// Walks the generated registration records against the built API tree.
#include "Engine/GlueRecords.h"

#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/LuaInternal.h"

#include <bit>

namespace QEN {

namespace {

GlueTotals gTotals;

} // namespace

const GlueTotals& GlueRegistrationTotals()
{
    return gTotals;
}

void ResetGlueRegistrationTotals()
{
    gTotals = {};
}

namespace {

// Inlined into both walks, so that a packed record's fields never go through memory.
[[gnu::always_inline]] inline void RegisterRecord(const GlueRecord& record, bool lasting)
{
    ++gTotals.records;
    gTotals.declared += record.handle ? 1 : 0;
    gTotals.streamCallers += record.streamCaller ? 1 : 0;
    gTotals.luaCallers += record.luaCaller ? 1 : 0;
    gTotals.luaSetters += record.luaSetter ? 1 : 0;
    StrongPtr<Root::APINode> node = gAPI->FindInRun(record.uri, lasting);
    if (record.handle) {
        *record.handle = node;
        Root::APINode* declared = CheckPointer(node);
        declared->GeneratedFlags |= int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    }
    if (record.streamCaller)
        CheckPointer(node)->ScripterCaller = record.streamCaller;
    if (record.variantCaller)
        CheckPointer(node)->Caller = record.variantCaller;
    if (record.luaCaller) {
        CheckPointer(node)->LuaCaller = record.luaCaller;
        if (record.plainCaller)
            LuaMarkPlainCaller(record.luaCaller);
        if (record.fieldReader)
            LuaMarkFieldReader(record.luaCaller, record.fieldReader);
    }
    if (record.luaSetter)
        CheckPointer(node)->LuaSetter = record.luaSetter;
    // A node the glue leaves alone is looked up all the same: the description must have it.
    if (!record.handle && !record.streamCaller && !record.variantCaller && !record.luaCaller && !record.luaSetter)
        CheckPointer(node);
    if (record.after) {
        record.after(node);
        gAPI->ForgetRun();
    }
}

// The pieces a record of these bits has, its path included: one per bit below the plain bit, two for a stream.
size_t PieceCount(uint8_t bits)
{
    constexpr unsigned kPieceBits = kGlueHandle | kGlueStream | kGlueLua | kGlueSetter | kGlueAfter | kGlueField;
    return 1 + size_t(std::popcount(unsigned(bits) & kPieceBits)) + ((bits & kGlueStream) ? 1 : 0);
}

} // namespace

void RegisterGlueRecords(std::span<const GlueRecord> records, GluePaths paths)
{
    const bool lasting = paths == GluePaths::Lasting;
    for (const GlueRecord& record : records)
        RegisterRecord(record, lasting);
    gAPI->ForgetRun();
}

void RegisterGlueRecords(const GlueTable& table, GluePaths paths)
{
    const bool lasting = paths == GluePaths::Lasting;
    // Pieces that do not match their bits are a fault of the generator: nothing is read past them.
    size_t count = 0;
    for (const uint8_t bits : table.bits)
        count += PieceCount(bits);
    if (count != table.pieces.size())
        FatalStop("The glue records' pieces do not match their bits.");
    const GluePiece* piece = table.pieces.data();
    for (const uint8_t bits : table.bits) {
        GlueRecord record { (piece++)->uri, nullptr, nullptr, nullptr, nullptr, nullptr };
        if (bits & kGlueHandle)
            record.handle = (piece++)->handle;
        if (bits & kGlueStream) {
            record.streamCaller = (piece++)->streamCaller;
            record.variantCaller = (piece++)->variantCaller;
        }
        if (bits & kGlueLua)
            record.luaCaller = (piece++)->luaCaller;
        if (bits & kGlueSetter)
            record.luaSetter = (piece++)->luaSetter;
        if (bits & kGlueAfter)
            record.after = (piece++)->after;
        if (bits & kGlueField)
            record.fieldReader = (piece++)->fieldReader;
        record.plainCaller = (bits & kGluePlain) != 0;
        RegisterRecord(record, lasting);
    }
    gAPI->ForgetRun();
}

} // namespace QEN
