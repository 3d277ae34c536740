// Emits a module's registration glue from its spawned API tree: one source per class, the module's
// registration run and the handles of the declared nodes.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"
#include "tools/bindgen/GlueModel.h"
#include "tools/bindgen/HeaderIndex.h"

#include <map>
#include <set>
#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace Bindgen {

// Members and classes the generated glue leaves alone: one "<URI> <reason>" a line, '#' starts a comment. A class
// URI leaves the whole class; a "_Set_" node URI leaves only the property's setter.
struct GlueExceptions {
    std::map<String, String> entries;
    // Lines without a reason.
    std::vector<String> errors;
    static GlueExceptions Parse(const String& text);
    bool Has(const String& uri) const { return entries.count(uri) != 0; }
};

// Where the natives of a module live when not in the header of the module folder named after the class (found
// through the header index) under the names Func_X, Get_X and Set_X: one "<owner URI> <header> [plain]" a line. A
// header with a folder is a path from the source root; a bare file name is the header of that name in the table's
// own module folder, wherever it sits there. The owner is a class or the module itself (its module-level members);
// "plain" says the owner's functions are named X instead of Func_X. An owner may have several lines.
// "after <URI> <function> <header>" has the registration call the function right after the look-up of that node.
// "late <URI>" stores the Lua caller of that callback member after the last accessor node of its class, through
// the member's handle, instead of with its own record.
// "link <array URI> <field>" points each stored element's field back at the array's owner (an element class whose
// back link the description flags "parent" needs no line). "through <array URI>" edits the array through its
// property: a copy from Get_X, handed back to Set_X. "object <type URI> <class> <header>" names the engine class of
// a type the description names but declares no node for: its values are strong handles of that class.
// "reader <array URI> <C++ type> <header>" has the array's Lua setter read its value through that type, whose LuaValue
// specialization the header declares (an array with a refusal text of its own).
struct GlueNatives {
    struct Owner {
        std::vector<String> headers;
        bool plain = false;
    };
    struct Hook {
        String function;
        String header;
    };
    struct Object {
        String type;
        String header;
    };
    std::map<String, Owner> owners;
    std::map<String, Hook> hooks;
    std::set<String> late;
    std::map<String, String> links;
    std::set<String> through;
    std::map<String, Object> objects;
    // Arrays that scripts must give as sequences: other keys are refused instead of being read in table order.
    std::set<String> sequences;
    // Arrays whose Lua setter reads through a hand-written value type.
    std::map<String, Object> readers;
    std::vector<String> errors;
    static GlueNatives Parse(const String& text);
};

struct GlueFile {
    String name;
    String text;
};

class GlueEmitter {
public:
    // Reads the module's records from its spawned tree once; everything after reads only those records. A class's
    // header is found in the index; with a source folder the headers the glue includes must exist there. A member
    // whose native cannot be reached and that the exceptions do not name is an error.
    GlueEmitter(const QEN::StrongPtr<Root::APINode>& module, String inputName, GlueExceptions exceptions,
        GlueNatives natives = {}, String sourceFolder = {}, HeaderIndex headerIndex = {});

    // Every file of the module's glue, in a fixed order; the same tree always gives the same texts.
    std::vector<GlueFile> Emit();

    // What keeps the glue from being complete: members that can have no caller and are not excepted, missing
    // headers, exception entries that name nothing. Empty after a good Emit.
    const std::vector<String>& Errors() const { return m_errors; }

private:
    struct Record {
        String uri;
        String handle;
        String streamCaller;
        String luaCaller;
        String luaSetter;
        String after = {};
        // The constant that says whether the Lua caller is plain: a getter of a plain field, a function of numbers.
        String plainCaller = {};
        // A getter's constant that reads the record field it hands out in place (null for other getters).
        String fieldReader = {};
    };
    struct LuaPropertyGlue {
        String getter;
        String setter;
        String plainGetter;
        String fieldGetter;
        std::map<GlueAccessor, String> arrayOperations;
    };
    struct Block {
        String className;
        String classURI;
        bool bound = true;
        std::set<String> headers;
        std::vector<Record> records;
        std::vector<String> prologue;
        std::map<const GlueMember*, LuaPropertyGlue> luaProperties;
        // Definitions at file scope after the handles: the senders of the class's network functions.
        std::vector<String> senders;
    };
    // The native side of a member's owner: a class, or the module's own namespace.
    struct Owner {
        bool module = false;
        // The C++ type the callers take (the class, or the module scope).
        String type;
        // The namespace of module-level natives.
        String scope;
        bool plain = false;
    };

    // A Lua-called function as its shapes take it: the owner, the headers it needs, its argument types as template
    // arguments (", T1, T2") and how many of them are required.
    struct Call {
        Owner owner;
        std::set<String> headers;
        String arguments;
        int required = 0;
    };

    void EmitClass(const GlueClass& owner, Block& block);
    // Moves the Lua caller of a "late" callback member to a step after the class's last record.
    void StoreLate(Block& block);
    Record Declared(const GlueMember& member, bool ownerBound, Block& block);
    void AddGenerated(const GlueMember& member, Block& block, std::vector<Record>& out);
    String StreamCallerOf(const GlueMember& function, Block& block, const String& require);
    String SetterStreamCallerOf(const GlueMember& property, Block& block, const String& require);
    const LuaPropertyGlue& LuaPropertyOf(const GlueMember& property, Block& block, const String& require);
    // The call of a function; false, with the problem required of it, when its owner (a class's, for classOnly) or
    // an argument has no native.
    bool CallOf(const GlueMember& function, bool classOnly, const String& require, Call& call);
    String LuaMethodOf(const GlueMember& function, Block& block, const String& require, String& plain);
    String LuaConstructorOf(const GlueMember& constructor, Block& block, const String& require);
    // "_Copy", "_Move" and "_Equal": no caller, a compile-time check that the native operation exists.
    void CheckOperation(const GlueMember& function, Block& block, const String& require);
    String LuaClonerOf(const GlueMember& cloner, Block& block);
    String LuaCallbackOf(const GlueMember& function, Block& block, const String& require);
    // Network functions (GlueNetwork.cpp): the step that enters the node in the network-function table, run right
    // after its record even where its glue is left out; its dispatch caller, its send form and its sender.
    // A function that peers call over an RPC connection: one a server or a client may receive.
    static bool IsNetworkFunction(const GlueMember& member);
    void RegisterNetworkFunction(Record& record, Block& block);
    void NetworkFunctionOf(const GlueMember& function, Record& record, Block& block, const String& require);
    // The owner of a member the glue binds, its headers added to headers; false for a secret member or one whose
    // owner has no native.
    bool OwnerOf(const GlueMember& member, Owner& owner, std::set<String>& headers) const;
    // The native type that carries a value of the type held as value says, its headers added; of kind none when it
    // has none.
    NativeType NativeTypeOf(const GlueType& type, const GlueValueFlags& value, std::set<String>& headers) const;
    bool ArgumentList(const GlueMember& function, std::set<String>& headers, String& arguments, int& required) const;
    std::vector<String> HeadersOf(const GlueClass& owner) const;
    // The natives table's headers as paths from the source root.
    void ResolveNativesHeaders();
    String ResolvedHeader(const String& header);
    // The field of an array's elements that points back at the array's owner; empty for an unlinked array.
    String LinkFieldOf(const GlueMember& property) const;
    // Whether the URI names an array property of the module (one the model was asked about).
    bool OwnArrayProperty(const String& uri) const;
    const GlueNamedNode& Named(const String& uri) const;
    void AddHeaders(Block& block, const std::set<String>& headers);
    // Adds a constexpr caller to the block; a required caller gets a static_assert naming the member.
    void AddCaller(Block& block, const std::set<String>& headers, const String& declarations, const String& name,
        const String& expression, const String& type, const String& require);
    void Require(const String& require, const String& problem);
    String ClassFileText(const Block& block) const;
    String RegistrationText() const;
    String HandlesText() const;
    String Banner() const;
    String RecordsText(const String& name, const std::vector<Record>& records) const;
    static std::vector<String> HandlesOf(const std::vector<Record>& records);
    String Scope(const Block& block) const;
    bool Excluded(const GlueMember& member) const;

    String m_inputName;
    GlueExceptions m_exceptions;
    GlueNatives m_natives;
    // Read after the tables: it looks up the nodes they name.
    GlueModule m_model;
    String m_moduleName;
    String m_sourceFolder;
    HeaderIndex m_headerIndex;
    // The module's registration header, "<Module>Module.h" of its folder.
    String m_moduleHeader;
    // Classes whose header the index does not give, found while the const look-ups run.
    mutable std::set<String> m_headerErrors;
    std::vector<Block> m_blocks;
    Block m_moduleBlock;
    // Module-level runs between the classes: index of the block they precede, or the end.
    std::vector<std::pair<size_t, std::vector<Record>>> m_moduleRuns;
    std::vector<Record> m_moduleGenerated;
    std::vector<String> m_handles;
    std::vector<String> m_errors;
    std::set<String> m_missingHeaders;
    std::set<String> m_usedHooks;
    std::set<String> m_usedLate;
    int m_adaptorCount = 0;
};

} // namespace Bindgen
