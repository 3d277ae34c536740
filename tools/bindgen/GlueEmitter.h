// Emits a module's registration glue from its spawned API tree: one source per class, the module's
// registration run and the handles of the declared nodes.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <map>
#include <set>
#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace Bindgen {

// Members and classes whose glue breaks the naming scheme: their callers are written by hand.
struct GlueExceptions {
    std::set<String> classes;
    std::set<String> members;
    // Reads one dotted name a line; '#' starts a comment.
    static GlueExceptions Parse(const String& text);
};

struct GlueFile {
    String name;
    String text;
};

class GlueEmitter {
public:
    GlueEmitter(const QEN::StrongPtr<Root::APINode>& module, String inputName, GlueExceptions exceptions);

    // Every file of the module's glue, in a fixed order; the same tree always gives the same texts.
    std::vector<GlueFile> Emit();

    // The handle name of a declared node: "g_" + node kind + "_" + its path joined by "_".
    static String HandleName(const Root::APINode& node);

private:
    struct Record {
        String uri;
        String handle;
        String streamCaller;
        String luaCaller;
        String luaSetter;
    };
    struct LuaPropertyGlue {
        String getter;
        String setter;
        std::map<uint32_t, String> arrayOperations;
    };
    struct Block {
        String className;
        String classURI;
        std::vector<Record> records;
        std::vector<String> prologue;
        std::map<const Root::APINode*, LuaPropertyGlue> luaProperties;
    };

    void EmitClass(const QEN::StrongPtr<Root::APINode>& owner, Block& block);
    void AddDeclared(const QEN::StrongPtr<Root::APINode>& member, const String& owner, Block& block);
    void AddGenerated(const QEN::StrongPtr<Root::APINode>& member, Block& block);
    String StreamCallerOf(const QEN::StrongPtr<Root::APINode>& member, Block& block);
    String SetterStreamCallerOf(const QEN::StrongPtr<Root::APINode>& property, Block& block);
    const LuaPropertyGlue& LuaPropertyOf(const QEN::StrongPtr<Root::APINode>& property, Block& block);
    String LuaMethodOf(const QEN::StrongPtr<Root::APINode>& function, Block& block);
    String LuaConstructorOf(const QEN::StrongPtr<Root::APINode>& constructor, Block& block);
    String LuaClonerOf(const QEN::StrongPtr<Root::APINode>& cloner, Block& block);
    String LuaCallbackOf(const QEN::StrongPtr<Root::APINode>& function, Block& block);
    // The class that declares a member the glue binds, its header added to headers; null for a secret member or
    // one declared outside a class.
    QEN::StrongPtr<Root::APINode> OwnerClass(
        const QEN::StrongPtr<Root::APINode>& member, std::set<String>& headers) const;
    String ClassFileText(const Block& block) const;
    String RegistrationText() const;
    String HandlesText() const;
    String Banner() const;
    String RecordsText(const String& name, const std::vector<Record>& records) const;
    bool Excluded(const Root::APINode& node) const;

    QEN::StrongPtr<Root::APINode> m_module;
    String m_moduleName;
    String m_inputName;
    GlueExceptions m_exceptions;
    std::vector<Block> m_blocks;
    // Module-level runs between the classes: index of the block they precede, or the end.
    std::vector<std::pair<size_t, std::vector<Record>>> m_moduleRuns;
    std::vector<Record> m_moduleGenerated;
    std::vector<String> m_handles;
    int m_adaptorCount = 0;
};

} // namespace Bindgen
