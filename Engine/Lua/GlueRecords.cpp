// Walks the generated registration records against the built API tree.
#include "Engine/Lua/GlueRecords.h"

#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/LuaInternal.h"

#include <bit>

namespace QEN {

namespace {

GlueTotals gTotals;

} // namespace

// A packaged description that lacks a node the glue binds is a damaged package, not a fault of the player: the node
// is left unbound, reported with the description it belongs in, and the start goes on.
void ReportUndescribedNodes(const char* first, int count)
{
    const String uri = first;
    const String file = "API/" + uri.substr(0, uri.find('.')) + ".xml";
    const String others
        = count > 1 ? " and " + std::to_string(count - 1) + (count == 2 ? " more node" : " more nodes") : "";
    LogError(file + " does not describe " + uri + others + " that the player binds: left unbound.");
}

const GlueTotals& GlueRegistrationTotals()
{
    return gTotals;
}

void ResetGlueRegistrationTotals()
{
    gTotals = {};
}

namespace {

// The records of one run whose nodes the tree lacks: the first is named, the others counted.
struct MissingNodes {
    const char* first = nullptr;
    int count = 0;
};

void ReportMissing(const MissingNodes& missing)
{
    if (missing.first)
        ReportUndescribedNodes(missing.first, missing.count);
}

// Inlined into both walks, so that a packed record's fields never go through memory.
[[gnu::always_inline]] inline void RegisterRecord(const GlueRecord& record, bool lasting, MissingNodes& missing)
{
    ++gTotals.records;
    gTotals.declared += record.handle ? 1 : 0;
    gTotals.streamCallers += record.streamCaller ? 1 : 0;
    gTotals.luaCallers += record.luaCaller ? 1 : 0;
    gTotals.luaSetters += record.luaSetter ? 1 : 0;
    StrongPtr<Root::APINode> node = gAPI->FindInRun(record.uri, lasting);
    // A node the glue leaves alone is looked up all the same: the description must have it.
    if (!node) {
        if (!missing.first)
            missing.first = record.uri;
        ++missing.count;
        return;
    }
    if (record.handle) {
        *record.handle = node;
        node->GeneratedFlags |= int32_t(Root::Enum_APINodeGeneratedFlags::E_registered);
    }
    if (record.streamCaller)
        node->ScripterCaller = record.streamCaller;
    if (record.variantCaller)
        node->Caller = record.variantCaller;
    if (record.luaCaller) {
        node->LuaCaller = record.luaCaller;
        if (record.plainCaller)
            LuaMarkPlainCaller(record.luaCaller);
        if (record.fieldReader)
            LuaMarkFieldReader(record.luaCaller, record.fieldReader);
    }
    if (record.luaSetter)
        node->LuaSetter = record.luaSetter;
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
    MissingNodes missing;
    for (const GlueRecord& record : records)
        RegisterRecord(record, lasting, missing);
    gAPI->ForgetRun();
    ReportMissing(missing);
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
    MissingNodes missing;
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
        RegisterRecord(record, lasting, missing);
    }
    gAPI->ForgetRun();
    ReportMissing(missing);
}

} // namespace QEN
