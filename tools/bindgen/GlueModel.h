// The glue emitter's model: a module's classes and members as records read once from its spawned tree (names,
// kinds, flags as named fields, arguments with their default texts, owners, hidden accessor nodes), and the native
// type that carries a member's value. The emitter reads these records only.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

#include <array>
#include <map>
#include <set>
#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace Bindgen {

struct NativeType {
    enum class Kind {
        // No native form: the member gets no caller.
        None,
        // A function's missing result.
        Void,
        // A number, a text or an abstract value: name is its C++ type, held as holder says.
        Value,
        // An enumeration or flag set, carried as its number.
        Enum,
        // An object of an engine class (name), held as holder says.
        Object,
        // An object lent by reference: it crosses as the record Lua holds.
        Borrowed,
    };
    enum class Holder { Plain, Strong, Weak };

    Kind kind = Kind::None;
    String name;
    Holder holder = Holder::Plain;
    bool array = false;

    // A type that carries a value: neither none nor void.
    bool Carries() const { return kind != Kind::None && kind != Kind::Void; }
    NativeType Element() const;
    // The C++ spelling the glue's templates take ("QEN::Array<QEN::StrongPtr<GUI::Control>>").
    String Text() const;
};

// What a property's or an argument's type node is.
struct GlueType {
    enum class Kind {
        // No type: a function's missing result.
        None,
        // A built-in type; name is the description's ("int", "String").
        Intrinsic,
        // An enumeration or a flag set.
        Enumeration,
        // A class: classIndex in the module's classes.
        Class,
        // A name no description declares; name is the URI as written.
        Unresolved,
        // Any other kind of node.
        Other,
    };
    Kind kind = Kind::None;
    String name;
    size_t classIndex = 0;
};

// How a value of the type is held and passed.
struct GlueValueFlags {
    bool array = false;
    // A strong handle.
    bool pointer = false;
    bool weak = false;
    // Lent by reference.
    bool cpointer = false;
};

struct GlueArgument {
    String name;
    GlueType type;
    GlueValueFlags value;
    // The description's default text; empty for a required argument.
    String defaultText;
};

// The hidden nodes a property is spawned: its accessors, then the array operations in the order they are bound.
enum class GlueAccessor {
    Getter,
    Setter,
    GetAt,
    GetBackAt,
    Size,
    Add,
    InsertAt,
    Insert,
    RemoveAt,
    Remove,
    SetAt,
    SetBackAt,
    Clear,
};
constexpr size_t kGlueAccessorCount = size_t(GlueAccessor::Clear) + 1;

struct GlueHiddenNode {
    bool present = false;
    String uri;
    String name;
};

struct GlueMemberFlags {
    // The description's flags.
    bool isStatic = false;
    bool readonly = false;
    bool intrinsic = false;
    bool branches = false;
    bool tick = false;
    bool callback = false;
    // What the spawn made of it: a creator, the cloner, a branch-list node, a copy of an inherited member, a
    // redeclared one.
    bool constructor = false;
    bool cloner = false;
    bool branchList = false;
    bool inheritedCopy = false;
    bool overrider = false;
    // Secret itself or inside a secret node.
    bool secret = false;
    // One of the self-test visibilities (plain, boot, slow, continuous), which the test runner calls natively.
    bool selfTest = false;
    // A server or a client may receive it over an RPC connection.
    bool network = false;
};

// The node a member hangs from: the module's namespace (or another one), a class, or neither.
struct GlueOwner {
    enum class Kind { None, Namespace, Class };
    Kind kind = Kind::None;
    // A class owner: its index in the module's classes.
    size_t classIndex = 0;
    // A namespace owner's URI and name.
    String uri;
    String name;
};

struct GlueMember {
    enum class Kind { Property, Function, Event, Enumeration, Other };
    Kind kind = Kind::Other;
    String name;
    String uri;
    // The handle of its node: "g_" + node kind + "_" + its path joined by "_".
    String handle;
    GlueOwner owner;
    // Declared by the description, as opposed to a node the spawn made (accessors, branch lists).
    bool declared = false;
    GlueMemberFlags flags;
    // A property's type or a function's result, and how it is held (an array property's value is an array).
    GlueType type;
    GlueValueFlags value;
    std::vector<GlueArgument> arguments;
    std::array<GlueHiddenNode, kGlueAccessorCount> hidden;
    // An owned array's element field the description flags "parent" that points back at the owner; empty when none.
    String parentLink;

    const GlueHiddenNode& Hidden(GlueAccessor accessor) const { return hidden[size_t(accessor)]; }
};

// A class the module's glue meets: one of its own top-level classes (with its members) or the class of a type.
struct GlueClass {
    String uri;
    String name;
    // Its C++ name ("GUI::Control").
    String path;
    // The outermost class it is nested in (itself at top level): the owner of its header and natives.
    String topURI;
    String topName;
    // The module it belongs to.
    String module;
    // Flags "struct".
    bool record = false;
    // Derives from Root.Resource.
    bool resource = false;
    // A top-level class of the module: its members that are declared or are branch lists, in description order.
    std::vector<GlueMember> members;
};

// What the tree holds at a URI the tables name.
struct GlueNamedNode {
    // A node that the descriptions declare (not an unresolved name).
    bool resolved = false;
    bool arrayProperty = false;
};

struct GlueModule {
    String name;
    String uri;
    std::vector<GlueClass> classes;
    // Its module-level members that are declared or are branch lists.
    std::vector<GlueMember> members;
    // Its children in description order: a top-level class or a member, by index.
    struct Child {
        bool isClass = false;
        size_t index = 0;
    };
    std::vector<Child> children;
    // The URIs asked for, each as found in the whole tree.
    std::map<String, GlueNamedNode> named;
};

// Reads the module's records from its spawned tree, once; lookUps are URIs whose nodes the caller asks about.
GlueModule ReadGlueModule(const QEN::StrongPtr<Root::APINode>& module, const std::set<String>& lookUps);

} // namespace Bindgen
