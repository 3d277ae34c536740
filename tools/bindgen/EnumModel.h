// The enumerations of one module description as small records: what the enum headers and name tables are made of.
#pragma once

#include "Base/String.h"

#include <map>
#include <set>
#include <vector>

namespace Bindgen {

enum class EnumKind { Enumeration, FlagSet };

struct EnumConstant {
    String name;
    // The description's text for it, a comment of the generated declaration.
    String description;
};

// One <enum> or <flags> node: its constants in order give the values (position i, or bit i of a flag set).
struct EnumRecord {
    String uri;
    String name;
    String description;
    // The class path that declares it ("Structure"), empty at module level.
    String holder;
    EnumKind kind = EnumKind::Enumeration;
    std::vector<EnumConstant> constants;
};

// An enumeration declared by hand: "enum <URI> <C++ type> <header>" of the natives table. A module-level one is
// named Enum_<Name> in the module's namespace through an alias and gets its name table; a class-level one is its
// class's own, table included. Either way each value is checked against the description when the tables compile.
struct HandWrittenEnum {
    String type;
    String header;
};

// A class of the module's top level, in description order: its type row binds it to its node.
struct ClassRecord {
    String uri;
    String name;
    // A record (Flags "struct") has no creator.
    bool record = false;
};

// What the natives table says of the type rows: "types <header>..." generates them, the headers declaring TypeRow,
// BindCreatable<T>, BindPlain<T>, BindGlued<T> (where a "glued" line needs it) and TypeRows(size_t&);
// "abstract <class URI>..." binds classes without a creator although the description does not flag them records;
// "glued <class URI>..." binds classes through BindGlued, the glue's own binder, for classes without a type handle of
// their own; "custom <class URI>..." leaves classes the module binds by hand out of the rows; "unbound <class URI>..."
// leaves out classes no native type is bound to at all; "<owner URI> <header> [plain]" names a class's header.
struct TypeRowTable {
    std::vector<String> headers;
    std::set<String> abstract;
    std::set<String> glued;
    std::set<String> custom;
    std::set<String> unbound;
    std::map<String, String> classHeaders;
};

struct EnumModule {
    String name;
    std::vector<EnumRecord> enums;
    std::map<String, HandWrittenEnum> handWritten;
    std::vector<ClassRecord> classes;
    TypeRowTable types;
};

// A flag set of more constants than this is 64 bits wide.
constexpr size_t kFlagBitsNarrow = 32;
constexpr size_t kFlagBitsWide = 64;

// Reads the enumerations of the description's top-level namespace and of its classes, in document order; false
// with the reason when the text is no description.
bool ReadEnumModule(const String& xml, EnumModule& module, String& problem);

// The "enum" lines of a natives table; other lines are the glue generator's. Bad "enum" lines go to errors.
std::map<String, HandWrittenEnum> ParseHandWrittenEnums(const String& text, std::vector<String>& errors);

// The type-row lines of a natives table, and the first header each owner line names.
TypeRowTable ParseTypeRowTable(const String& text, std::vector<String>& errors);

} // namespace Bindgen
