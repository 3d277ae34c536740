// The generated member registration as data: one record per node look-up, walked in order by one loop.
#pragma once

#include "API/Root/tree/APINode.h"

#include <cstdint>
#include <span>

// The generated handles are never destroyed: they hold description nodes only (properties, functions, enumerations),
// whose release has no effect the end of the process would not have, and a destructor registered for each of the
// thousands costs its exit list an entry from the start on. A compiler without the attribute destroys them as usual.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::no_destroy)
#define QEN_GLUE_HANDLE [[clang::no_destroy]]
#endif
#endif
#ifndef QEN_GLUE_HANDLE
#define QEN_GLUE_HANDLE
#endif

namespace QEN {

// The record field a getter hands out in place, as its address in the object and its type node (null when the type
// is not bound): the member reads find the field's kept value by these without running the getter. Returned by
// value: both words come back in registers.
struct GlueField {
    const void* object;
    const Root::APINode* type;
};
using GlueFieldReader = GlueField (*)(void* self);

struct GlueRecord {
    const char* uri;
    // Set for a declared node: the record keeps the node and marks it registered. Generated nodes have none.
    StrongPtr<Root::APINode>* handle;
    Root::APINode::ScripterCallerType streamCaller;
    Root::APINode::LuaCallerType luaCaller;
    Root::APINode::LuaSetterType luaSetter;
    // The argument-list form of the stream caller (APINode::Call): the arguments go through a variant stream.
    Root::APINode::NativeCaller variantCaller;
    // Runs right after the record, given its node: a module's own step that must stand at this place of the run.
    using AfterFunction = void (*)(const StrongPtr<Root::APINode>& node);
    AfterFunction after = nullptr;
    // The Lua caller needs less around it than a call into the engine does: a getter that reads a plain field in place
    // (Glue::PlainGetter) runs bare, a function of numbers alone (Glue::PlainCall) under the guard alone.
    bool plainCaller = false;
    // Set for a getter that hands out a record field of its object in place (Glue::RecordField).
    GlueFieldReader fieldReader = nullptr;
};

// The generated tables' packed form of the records: each record is one byte saying which pieces it has, and its
// pieces (its path first, then the pieces it has, in the order of the bits) follow one another in one stream. A
// record holds about three words rather than GlueRecord's nine, most of them null, and the pointer tables are pages
// the loader writes at the start and keeps in memory.
enum GluePieceBits : uint8_t {
    kGlueHandle = 1,
    // Two pieces: the stream caller, then its argument-list form.
    kGlueStream = 2,
    kGlueLua = 4,
    kGlueSetter = 8,
    kGlueAfter = 16,
    // A field reader piece, which may be null.
    kGlueField = 32,
    // No piece: the Lua caller is plain.
    kGluePlain = 64,
};

union GluePiece {
    const char* uri;
    StrongPtr<Root::APINode>* handle;
    Root::APINode::ScripterCallerType streamCaller;
    Root::APINode::NativeCaller variantCaller;
    Root::APINode::LuaCallerType luaCaller;
    Root::APINode::LuaSetterType luaSetter;
    GlueRecord::AfterFunction after;
    GlueFieldReader fieldReader;
};

struct GlueTable {
    std::span<const uint8_t> bits;
    std::span<const GluePiece> pieces;
};

// The field reader the records gave the Lua getter, null for none.
void LuaMarkFieldReader(Root::APINode::LuaCallerType getter, GlueFieldReader reader);
GlueFieldReader LuaFieldReaderOf(Root::APINode::LuaCallerType getter);

// How long the records' paths last. The generated tables' paths are texts of the program (or of a module library,
// which is never unloaded): the path cache keeps those as they are instead of a copy of each.
enum class GluePaths { Copied, Lasting };

// A node the tree lacks leaves its record unbound; one Error for the run names the first such node and the
// description it belongs in.
void RegisterGlueRecords(std::span<const GlueRecord> records, GluePaths paths = GluePaths::Copied);
// The pieces must be those the bits name: the generator writes both.
void RegisterGlueRecords(const GlueTable& table, GluePaths paths = GluePaths::Copied);

// The Error of nodes the glue binds that the packaged description lacks: the first is named with its description
// file, the others counted.
void ReportUndescribedNodes(const char* first, int count);

// What the registration runs have stored since the start, for the completeness check.
struct GlueTotals {
    int records = 0;
    int declared = 0;
    int streamCallers = 0;
    int luaCallers = 0;
    int luaSetters = 0;
};
const GlueTotals& GlueRegistrationTotals();
void ResetGlueRegistrationTotals();

} // namespace QEN
