// Binding source generator: the recursion over the API tree, stale entries and the files of each node.
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/sourcetree/SourceGeneratorInternal.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

namespace Bindgen {

using Root::Enum_APINodeType;
using Root::Enum_LogLevel;
using Root::Enum_LogProcess;

// Walks the API tree of one module depth first and writes header and source files for the nodes
// that have text. GenerateSource builds the root state and GenerateNode recurses from it: a
// child's finished texts are appended to its parent's context before the parent is closed and
// written, so a parent's files can include those of its children. Registration texts and global
// includes climb further, up to the root. A container's folder is listed before its children write
// into it and compared afterwards, so that leftovers are renamed, archived or make the node stop.
void GeneratorTexts::Append(const GeneratorTexts& o)
{
    Declarations += o.Declarations;
    DataMembers += o.DataMembers;
    Events += o.Events;
    InlineDefinitions += o.InlineDefinitions;
    Definitions += o.Definitions;
    Includes += o.Includes;
    GlobalsIncludes += o.GlobalsIncludes;
    ScripterCallers += o.ScripterCallers;
    SerializeStatements += o.SerializeStatements;
    MemberInits += o.MemberInits;
    Registration += o.Registration;
    Preregistration += o.Preregistration;
    TickRegistrations += o.TickRegistrations;
    CopyEventsStatements += o.CopyEventsStatements;
    TickUnregistrations += o.TickUnregistrations;
    ForwardDeclarations += o.ForwardDeclarations;
    EqualityStatements += o.EqualityStatements;
    CopyStatements += o.CopyStatements;
    MoveStatements += o.MoveStatements;
}

// FolderEntries is not merged here: GenerateNode gathers the children's entries in
// expectedEntries, because for a container they describe the folder below it and not the one it
// sits in.
void GeneratorLists::Append(const GeneratorLists& o)
{
    auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    add(ConstructorDeclParams, o.ConstructorDeclParams);
    add(ConstructorDefParams, o.ConstructorDefParams);
    add(ConstructorArgNames, o.ConstructorArgNames);
    add(ConstructorRequiredCounts, o.ConstructorRequiredCounts);
    add(Arguments, o.Arguments);
    add(Constants, o.Constants);
}

// ---- Helpers shared by the text parts ----

uint32_t FlagsOf(const Root::APINode& node)
{
    return uint32_t(node.Flags);
}

uint32_t GeneratedOf(const Root::APINode& node)
{
    return uint32_t(node.GeneratedFlags);
}

// The result is null for a node without a type, so it has to be tested before use; MakeTypeTexts,
// for one, falls back to void.
Node TypeOf(Root::APINode& node)
{
    return node.Get_Type().lock();
}

Node ParentOf(const Root::APINode& node)
{
    return node.Parent.lock();
}

// A null node is of no kind, which lets callers pass the parent of a parentless node without a
// test of their own.
bool IsKind(const Root::APINode* node, Enum_APINodeType kind)
{
    return node && node->Is(kind);
}

String IdentifierPath(const Root::APINode& node)
{
    return node.Func_GetIdentifierPath();
}

// An empty search text would match at every position, so the text is then returned unchanged.
String ReplaceAllText(String text, const String& from, const String& to)
{
    if (from.empty())
        return text;
    size_t position = 0;
    while ((position = text.find(from, position)) != String::npos) {
        text.replace(position, from.size(), to);
        // Stepping over the inserted text keeps a replacement that itself contains the search text
        // from being matched again without end.
        position += to.size();
    }
    return text;
}

// Alias Jump with description "Leaves the ground" gives the comment "Jump: Leaves the ground".
// CommentText folds line breaks into blanks, since a second line would land in the generated code
// as code.
String CommentLine(const Root::APINode& node, const String& indent)
{
    if (node.Get_Alias().empty() && node.Get_Description().empty())
        return {};
    return indent + "//"
        + CommentText((node.Get_Alias().empty() ? String() : node.Get_Alias() + ": ") + node.Get_Description()) + "\n";
}

// Compares node identity, not names: the type must be the very node that gAPI holds for the
// intrinsic. A name missing from the table gives false, as does a call before gAPI is set.
bool IsIntrinsicNamed(const Node& type, const char* name)
{
    if (!type || !QEN::gAPI)
        return false;
    const std::pair<const char*, const Node*> intrinsics[] = { { "byte", &QEN::gAPI->mByte },
        { "short", &QEN::gAPI->mShort }, { "int", &QEN::gAPI->mInt }, { "Long", &QEN::gAPI->mLong },
        { "float", &QEN::gAPI->mFloat }, { "double", &QEN::gAPI->mDouble }, { "bool", &QEN::gAPI->mBool },
        { "String", &QEN::gAPI->mString }, { "LocalizedString", &QEN::gAPI->mLocalizedString },
        { "Abstract", &QEN::gAPI->mAbstract }, { "Resource", &QEN::gAPI->mResource }, { "Stream", &QEN::gAPI->mStream },
        { "StreamMemory", &QEN::gAPI->mStreamMemory } };
    for (const auto& [intrinsic, handle] : intrinsics) {
        if (String(intrinsic) == name)
            return *handle && handle->Ptr() == type.Ptr();
    }
    return false;
}

// Wider than IsIntrinsicNamed, as a derived type counts too. The name is looked up as written and
// then under Root, so "Resource" can resolve as "Root.Resource"; a name found in neither place
// gives false.
bool TypeIsA(const Node& type, const char* name)
{
    if (!type || !QEN::gAPI)
        return false;
    if (IsIntrinsicNamed(type, name))
        return true;
    Node target = QEN::gAPI->Find(name);
    if (!target)
        target = QEN::gAPI->Find(String("Root.") + name);
    return target && type->Func_IsA(target);
}

// Spells the C++ forms of a node's type. The first flag that is set decides, in the order
// cpointer, weak, pointer; without any of them the type stands by value. For a weak Foo, A becomes
// StrongPtr<Foo> while B, C and T become WeakPtr<Foo>.
TypeTexts MakeTypeTexts(Root::APINode& node)
{
    TypeTexts t;
    Node type = TypeOf(node);
    const uint32_t flags = FlagsOf(node);
    t.hasType = bool(type);
    t.T0 = type ? IdentifierPath(*type) : String("void");
    if (flags & Bits::cpointer) {
        t.A = t.B = t.T = t.T0 + "*";
        t.C = t.T0 + "* const";
        t.pointer = true;
    } else if (flags & Bits::weak) {
        t.A = "StrongPtr<" + t.T0 + ">";
        t.B = t.C = t.T = "WeakPtr<" + t.T0 + ">";
        t.pointer = t.smart = true;
    } else if (flags & Bits::pointer) {
        t.A = t.C = t.T = "StrongPtr<" + t.T0 + ">";
        t.B = "WeakPtr<" + t.T0 + ">";
        t.pointer = t.smart = true;
    } else {
        t.A = t.B = t.T = t.T0;
        t.C = t.T0 + " const";
        // An intrinsic type counts as a pointer here although it is held by value, so a plain int
        // gets int as its CR, where a class Foo gets Foo const&.
        t.pointer = type && type->Get_IsIntrinsic();
    }
    // V, R, CR, A and B turn into array forms while T and C keep the form of one element. With the
    // pointer flag on Foo, V is QEN::Array<StrongPtr<Foo>> and elementConst is StrongPtr<Foo>
    // const&.
    if (flags & Bits::array) {
        t.V = "QEN::Array<" + t.T + ">";
        t.R = t.V + "&";
        t.CR = t.V + " const&";
        t.A = "QEN::Array<" + t.A + ">";
        t.B = "QEN::Array<" + t.B + ">";
        t.elementValue = t.T;
        t.elementConst = (!type || IsIntrinsicNamed(type, "bool")) ? t.T : t.T + " const&";
    } else {
        // Without a type or a pointer flag, R and CR are left unset, as C++ has no reference to
        // void.
        t.V = t.T;
        if (t.smart) {
            t.R = t.T + "&";
            t.CR = t.C;
        } else if (t.pointer) {
            t.R = t.T + "&";
            t.CR = t.T;
        } else if (type) {
            t.R = t.T + "&";
            t.CR = t.C + "&";
            t.classObject = type->Get_IsClass();
        }
    }
    t.valueObject = type && !t.pointer;
    return t;
}

// Each part of a text such as "A|B" is compared with the URIs of the type's constants, and the
// matches are joined again as full identifier paths. A part that matches none is dropped, so an
// empty result means that nothing matched.
String MatchEnumConstants(const Node& type, const String& text)
{
    if (!type)
        return {};
    String result;
    for (const String& part : QEN::SplitString(text, "|")) {
        for (const Node& child : type->Children) {
            if (child && child->Is(Enum_APINodeType::E_const) && child->GetURI() == part) {
                result += (result.empty() ? "" : "|") + IdentifierPath(*child);
                break;
            }
        }
    }
    return result;
}

// A text in which no part names a constant is taken as a value and cast: "3" for an enum Mode
// becomes (Mode)3.
String EnumDefaultText(const Node& type, const String& text)
{
    String matched = MatchEnumConstants(type, text);
    if (!matched.empty())
        return matched;
    return "(" + (type ? IdentifierPath(*type) : String()) + ")" + text;
}

// A flags node with 33 or more children gets enum_int64, one with 32 still enum_int. The count
// takes all children, whatever their kind, and a plain enum stays enum_int at any size.
String UnderlyingType(const Root::APINode& enumNode)
{
    return enumNode.Is(Enum_APINodeType::E_flags) && enumNode.Children.size() >= 33 ? "enum_int64" : "enum_int";
}

// The name alone is not enough: the function must have exactly one child, and that child's type
// must be the class the function sits in.
bool IsSpecialMember(const Root::APINode& node, const String& name)
{
    if (!node.Is(Enum_APINodeType::E_function) || node.Name != name || node.Children.size() != 1)
        return false;
    Node child = node.Children[0];
    Node parent = ParentOf(node);
    return child && parent && child->Get_Type().lock().Ptr() == parent.Ptr();
}

// The fixed forms are tested before the general one. An empty name is the constructor, and _Copy
// is the copy constructor only if IsSpecialMember agrees, so a _Copy with two arguments becomes
// Func__Copy. FunctionBaseName derives file names from these results, so a change here renames
// files too.
String NativeName(const Root::APINode& function)
{
    if (function.Name.empty())
        return "Constructor";
    if (function.Name == "~")
        return "Destructor";
    if (IsSpecialMember(function, "_Copy"))
        return "CopyConstructor";
    if (IsSpecialMember(function, "_Move"))
        return "MoveConstructor";
    if (IsSpecialMember(function, "_Equal"))
        return "Equality";
    return "Func_" + function.Name;
}

bool HasSecretScope(const Root::APINode& node)
{
    return node.IsSecret();
}

// Builds one statement body that writes a variable to a stream or reads it back; both directions
// share the same kind, which keeps them symmetrical. An int array x on stream s gives
// s.Func_WriteArrayInt(x) and x = s.Func_ReadArrayInt(). Pointer flags are looked at before the
// type, so a flagged type does not reach the value cases.
String StreamExpression(
    bool write, const Node& type, uint32_t flags, uint32_t networkFlags, const String& stream, const String& variable)
{
    const String T0 = type ? IdentifierPath(*type) : String("void");
    String kind = (flags & Bits::array) ? "Array" : "";
    String readPrefix, readSuffix, writePrefix, writeSuffix, argument, prefix, suffix;
    bool raw = false;
    static const char* const scalars[][2] = { { "bool", "Bool" }, { "byte", "Byte" }, { "short", "Short" },
        { "int", "Int" }, { "Long", "Long" }, { "float", "Float" }, { "double", "Double" } };
    String scalar;
    for (const auto& entry : scalars) {
        if (IsIntrinsicNamed(type, entry[0]))
            scalar = entry[1];
    }
    if (flags & Bits::cpointer) {
        kind += "RawData";
        prefix = "&";
        suffix = ", sizeof(" + T0 + "*)";
    } else if (flags & (Bits::pointer | Bits::weak)) {
        // The order ranks the forms: the network object flag beats the resource flag, and a
        // resource-flagged type that is no Resource goes as a URI, whose read also needs the
        // type's sType.
        if (networkFlags & Bits::object)
            kind += "Object";
        else if ((flags & Bits::resource) && TypeIsA(type, "Resource"))
            kind += "Resource";
        else if (flags & Bits::resource) {
            kind += "URI";
            argument = T0 + "::sType";
        } else
            kind += "Pointer";
        // Arrays need a cast of the whole container. For a weak array of Foo the read is wrapped
        // twice, as VectorWeak(VectorCast<Foo>(...)), while a single weak pointer takes the
        // StaticCast result directly.
        if (flags & Bits::array) {
            readPrefix = "VectorCast<" + T0 + ">(";
            readSuffix = ")";
            if (flags & Bits::weak) {
                readPrefix = "VectorWeak(" + readPrefix;
                readSuffix += ")";
            }
            writePrefix = kind == "ArrayResource" ? "VectorCast<Root::Resource>(" : "VectorCast<Abstract>(";
        } else {
            readPrefix = "StaticCast<" + T0 + ">(";
            readSuffix = ")";
            writePrefix = "StaticCast<Abstract>(";
        }
        writeSuffix = ")";
    } else if (!scalar.empty()) {
        kind += scalar;
    } else if (IsIntrinsicNamed(type, "Stream") || IsIntrinsicNamed(type, "StreamMemory")) {
        kind += "Stream";
    } else if (TypeIsA(type, "String")) {
        // TypeIsA is used here instead of the identity test, so types derived from String are
        // streamed as String too.
        kind += "String";
    } else if (type && type->Get_IsEnumInt()) {
        kind += "Int";
        readPrefix = "(" + T0 + ")(";
        readSuffix = ")";
        writePrefix = "(" + UnderlyingType(*type) + ")(";
        writeSuffix = ")";
    } else {
        kind += "RawObject";
        raw = true;
    }
    if (raw) {
        // Types that no case above takes go through free functions. The read names its type
        // explicitly, as in x = StreamReadRawObject<Foo>(s), because the stream argument alone
        // does not tell it.
        if (write)
            return "StreamWrite" + kind + "(" + stream + ", " + variable + ")";
        return variable + " = StreamRead" + kind + "<" + T0 + ">(" + stream + ")";
    }
    if (write)
        return stream + ".Func_Write" + kind + "(" + prefix + writePrefix + variable + writeSuffix + suffix + ")";
    return variable + " = " + prefix + readPrefix + stream + ".Func_Read" + kind + "(" + argument + ")" + readSuffix
        + suffix;
}

// Finds the properties through which an object held by this property points back at its holder. A
// child counts if it has the parent flag and the owner is of its type; a weak property yields
// nothing.
std::vector<Node> ParentPointerProperties(Root::APINode& property)
{
    std::vector<Node> result;
    if (FlagsOf(property) & Bits::weak)
        return result;
    Node owner = ParentOf(property);
    std::set<const Root::APINode*> seen;
    // The walk follows each type to its own type in turn, and the seen set ends it if that chain
    // ever loops.
    for (Node type = TypeOf(property); type && seen.insert(type.Ptr()).second; type = TypeOf(*type)) {
        for (const Node& child : type->Children) {
            if (!child || !(FlagsOf(*child) & Bits::parent))
                continue;
            Node childType = TypeOf(*child);
            if (owner && childType && owner->Func_IsA(childType))
                result.push_back(child);
        }
    }
    return result;
}

// The cast is written only where the parent property's type differs from the owner: a property
// Holder gives Holder(GetThis()) for the same class, and Holder(StaticCast<Base>(GetThis())) for
// one typed Base.
String ParentSetterCall(Root::APINode& parentProperty, const Root::APINode& owner)
{
    Node type = TypeOf(parentProperty);
    if (type.Ptr() == &owner)
        return parentProperty.Name + "(GetThis())";
    return parentProperty.Name + "(StaticCast<" + (type ? IdentifierPath(*type) : String()) + ">(GetThis()))";
}

// ---- The recursion ----

SourceGenerator::SourceGenerator(GeneratorPolicy policy)
    : m_policy(std::move(policy))
{
}

void SourceGenerator::GenerateSource(const Node& node, const String& folder, const std::vector<String>& moduleNames)
{
    GeneratorState state;
    state.RootNode = state.Node = node;
    state.TopFolder = state.Folder = folder;
    state.ModuleNames = moduleNames;
    state.TimeStamp = m_policy.timeStamp;
    // The stamp is fixed once per run and copied into each child state, so everything archived in
    // one run lands under the same stamp folder. A stamp given by the policy makes that folder
    // predictable.
    if (state.TimeStamp.empty()) {
        char text[32] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        std::strftime(text, sizeof(text), "%Y-%m-%d.%H-%M-%S", &local);
        state.TimeStamp = text;
    }
    GenerateNode(state);
}

// Handles one node in a set order: check, open, children, own text, stale entries, files. The
// children come first because the node's own step uses what they collected, as GenerateEnum can
// only see constants already appended to localLists. Results go up through state.out and
// state.lists.
void SourceGenerator::GenerateNode(GeneratorState& state)
{
    Root::APINode& node = *state.Node;
    QEN::Array<String> problems = node.Func_CheckErrors();
    if (!problems.empty()) {
        String text;
        for (const String& problem : problems)
            text += (text.empty() ? "" : "\n") + problem;
        QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, node.GetURI() + ": " + text);
        // Nothing has been added to out at this point, so the parent goes on without this node's
        // text.
        return;
    }
    Context context(state, node);
    Context& c = context;
    Node parent = ParentOf(node);
    const bool isRoot = state.RootNode.Ptr() == &node;
    c.types = MakeTypeTexts(node);
    c.name = node.Name;
    c.prefix = state.Scope.empty() ? String() : state.Scope + "::";
    c.fullName = c.prefix + c.name;
    c.fileName = c.name;
    // Only the file name and the paths lose the five characters: _Res_Fonts is written as Fonts,
    // while name and fullName keep the prefix.
    if ((GeneratedOf(node) & Bits::gPrimary) && c.fileName.rfind("_Res_", 0) == 0)
        c.fileName = c.fileName.substr(5);
    c.path = state.Folder + "/" + c.fileName;
    c.relativePath = state.RelativeFolder.empty() ? c.fileName : state.RelativeFolder + "/" + c.fileName;
    const bool parentIsContainer
        = IsKind(parent.Ptr(), Enum_APINodeType::E_class) || IsKind(parent.Ptr(), Enum_APINodeType::E_namespace);
    c.dottedName = ReplaceAllText(c.fullName, "::", ".");
    const bool container = node.Is(Enum_APINodeType::E_namespace) || node.Is(Enum_APINodeType::E_class);

    // The listing has to be taken before the recursion, as the children write into this folder;
    // read later, it would mix new files with the leftovers.
    std::vector<String> existing;
    bool folderExisted = false;
    if (container) {
        // The container's folder counts as an expected entry of the folder above, which keeps the
        // parent's stale check from archiving it.
        state.lists.FolderEntries.push_back(c.fileName);
        if (QEN::PathExists(c.path)) {
            folderExisted = true;
            for (const String& entry : QEN::ListFolder(c.path, true, true, false, ""))
                existing.push_back(entry);
        }
    }
    // The class is opened before the children append their declarations and closed in CloseClass
    // after them. The root is neither opened nor closed as a class.
    if (!isRoot && node.Is(Enum_APINodeType::E_class))
        OpenClass(c);
    if (parentIsContainer)
        c.indent = "    ";

    for (const Node& child : node.Children) {
        if (!child)
            continue;
        // Type nodes are not recursed into; one with the forward flag only yields a declaration,
        // any other yields nothing.
        if (child->Is(Enum_APINodeType::E_type)) {
            if (FlagsOf(*child) & Bits::forward) {
                // The part before $$ is a namespace: Gfx$$Mesh gives "namespace Gfx { class Mesh;
                // }", and Mesh alone gives "class Mesh;".
                const size_t split = child->Name.find("$$");
                const String space = split == String::npos ? String() : child->Name.substr(0, split);
                const String typeName = split == String::npos ? child->Name : child->Name.substr(split + 2);
                const String keyword = (FlagsOf(*child) & Bits::structure) ? "struct" : "class";
                if (!space.empty())
                    c.local.Declarations += "namespace " + space + " {\n    " + keyword + " " + typeName + ";\n}\n";
                else
                    c.local.Declarations += keyword + " " + typeName + ";\n";
            }
            continue;
        }
        // Each child gets a state of its own with empty texts, so that what it returns can be
        // appended without repeating a sibling's text.
        GeneratorState childState;
        childState.RootNode = state.RootNode;
        childState.TopFolder = state.TopFolder;
        childState.TimeStamp = state.TimeStamp;
        childState.Node = child;
        childState.ModuleNames = state.ModuleNames;
        // Only containers open a new folder and scope. The children of a function or an enum stay
        // in the folder and scope of that node.
        childState.Folder = container ? c.path : state.Folder;
        childState.RelativeFolder = container ? c.relativePath : state.RelativeFolder;
        childState.Scope = container ? c.fullName : state.Scope;
        childState.lists.FolderEntries = state.lists.FolderEntries;
        GenerateNode(childState);
        c.local.Append(childState.out);
        c.localLists.Append(childState.lists);
        c.expectedEntries.insert(
            c.expectedEntries.end(), childState.lists.FolderEntries.begin(), childState.lists.FolderEntries.end());
        // A constructor or destructor found below is reported upwards, so the class knows of it by
        // the time CloseClass runs.
        if (childState.HasDefaultConstructor)
            state.HasDefaultConstructor = true;
        if (childState.HasDestructor)
            state.HasDestructor = true;
        c.childAbandoned = c.childAbandoned || childState.Abandoned;
    }

    c.isStatic = true;
    // A direct member of a namespace counts as static but gets no keyword. Elsewhere the flags
    // decide, and static wins over virtual if both are set.
    if (!IsKind(parent.Ptr(), Enum_APINodeType::E_namespace)) {
        const uint32_t flags = FlagsOf(node);
        c.isStatic = (flags & Bits::isStatic) != 0;
        c.modifier = c.isStatic ? "static " : (flags & Bits::isVirtual) ? "virtual " : "";
    }
    GenerateNodeHandle(c);
    switch (Root::Enum_APINodeType(node.NodeType)) {
    case Enum_APINodeType::E_function:
        GenerateFunction(c);
        break;
    case Enum_APINodeType::E_property:
        GenerateProperty(c);
        break;
    case Enum_APINodeType::E_arg:
        GenerateArgument(c);
        break;
    case Enum_APINodeType::E_enum:
    case Enum_APINodeType::E_flags:
        GenerateEnum(c);
        break;
    case Enum_APINodeType::E_const:
        // The constants go into the node's own lists; the enclosing enum receives them through
        // localLists and writes them in GenerateEnum. A constant elsewhere adds nothing to the
        // list.
        if (IsKind(parent.Ptr(), Enum_APINodeType::E_enum) || IsKind(parent.Ptr(), Enum_APINodeType::E_flags))
            state.lists.Constants.push_back({ node.Name, node.Default, node.Get_Description() });
        break;
    case Enum_APINodeType::E_event:
        GenerateEvent(c);
        break;
    case Enum_APINodeType::E_namespace:
        CloseNamespace(c);
        break;
    case Enum_APINodeType::E_class:
        if (!isRoot)
            CloseClass(c);
        break;
    default:
        break;
    }
    // The files of an abandoned child are not stale: its folder is left as it is for this run.
    if (folderExisted && !c.childAbandoned && !HandleStaleEntries(c, existing)) {
        // The node's own files stay unwritten, while those its children wrote earlier in this run
        // remain. The parent reads the flag into childAbandoned and then skips its own stale
        // check.
        state.Abandoned = true;
        return;
    }
    WriteFiles(c);
}

// Compares the earlier listing with what the children reported. A leftover is renamed, moved to
// the archive or, if its name does not mark it as generated and moveStale is off, ends the check
// with false. Entries sorted ahead of that one have been dealt with by then.
bool SourceGenerator::HandleStaleEntries(Context& c, const std::vector<String>& existing)
{
    std::set<String> expected(c.expectedEntries.begin(), c.expectedEntries.end());
    std::vector<String> sorted = existing;
    std::sort(sorted.begin(), sorted.end());
    std::set<String> expectedLowered;
    std::map<String, String> byLowered;
    for (const String& entry : expected)
        byLowered[QEN::ToLowerCase(entry)] = entry;
    for (const String& entry : sorted) {
        if (expected.count(entry))
            continue;
        // An entry that differs from an expected one only in case, such as foo.h.gen for
        // Foo.h.gen, takes the expected spelling and is not archived.
        auto caseMatch = byLowered.find(QEN::ToLowerCase(entry));
        if (caseMatch != byLowered.end()) {
            QEN::RenamePath(c.path + "/" + entry, c.path + "/" + caseMatch->second);
            continue;
        }
        // The name alone decides: files ending in .gen or .gen.new are archived without asking.
        // The member files of WriteFiles have no such ending and so fall under moveStale.
        const bool generated = (entry.size() >= 4 && entry.compare(entry.size() - 4, 4, ".gen") == 0)
            || (entry.size() >= 8 && entry.compare(entry.size() - 8, 8, ".gen.new") == 0);
        if (!generated) {
            QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Info,
                "Removing generated file: " + c.relativePath + "/" + entry);
            // Without the option the answer is Cancel: the hand-edited file stays and this node is not written.
            if (!m_policy.moveStale)
                return false;
        }
        // The archive stays inside the target folder, beside the module's folder.
        const String archive = c.state.TopFolder + "/Archives/API/" + c.state.TimeStamp + "/" + c.relativePath;
        QEN::CreateFolders(archive);
        QEN::RenamePath(c.path + "/" + entry, archive + "/" + entry);
    }
    return true;
}

namespace {

// Gives a function's files their base name: Jump becomes Method_Jump, and the special members keep
// their NativeName. Overloaded constructors share one native name, so those with arguments need a
// number to tell their files apart.
String FunctionBaseName(const Root::APINode& node)
{
    const String native = NativeName(node);
    if (native != "Constructor")
        return native.rfind("Func_", 0) == 0 ? "Method_" + node.Name : native;
    bool hasArguments = false;
    for (const Node& child : node.Children)
        hasArguments = hasArguments || (child && child->Is(Enum_APINodeType::E_arg));
    if (!hasArguments)
        return "Constructor";
    int before = 0;
    if (Node parent = ParentOf(node)) {
        // The number counts all functions ahead of the constructor, not just constructors:
        // standing third among the functions gives Constructor_2. Adding or moving a function
        // ahead of it therefore changes its file name.
        for (const Node& sibling : parent->Children) {
            if (sibling.Ptr() == &node)
                break;
            if (sibling && sibling->Is(Enum_APINodeType::E_function))
                ++before;
        }
    }
    return "Constructor_" + std::to_string(before);
}

bool EndsWith(const String& text, const String& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// The text placed at the top of the root header. The forward declarations follow the includes and
// stand in the module's own namespace, ahead of the declarations that may name those classes.
String ModulePrologue(const String& name, const std::vector<String>& moduleNames, const String& forwardDeclarations)
{
    auto include = [](const String& path) { return "#include \"" + path + ".h\"\n"; };
    String text = include("Base/Serial") + include("Base/Abstract") + include("Engine/Lua/ScriptContext");
    if (name != "Root")
        text += include("Engine/SerialRoot");
    text += include("API/" + name + "/" + name + "_Include");
    for (const String& module : moduleNames)
        text += "#include \"API/" + module + "/" + module + ".h.gen\"\n";
    text += "using namespace QEN;\n";
    if (!forwardDeclarations.empty())
        text += "namespace " + name + " {\n" + forwardDeclarations + "}\n";
    return text;
}

// The opening of the .gen sources. Member files go without it, since the source that includes them
// has already brought these headers in.
String SourcePrologue(const String& root)
{
    auto include = [](const String& path) { return "#include \"" + path + ".h\"\n"; };
    return include("Base/PCH") + include("API/" + root + "/" + root + "_Header") + "#include \"API/" + root + "/" + root
        + ".h.gen\"\n" + include("Engine/Engine") + include("Base/Scripting") + "using namespace " + root + ";\n";
}

// Turns the collected texts into files in state.Folder, which for a container is the folder beside
// its own and not inside it. It also adds the matching include lines to state.out, so the parent
// pulls these files in. Each written name is entered in FolderEntries; without that the parent's
// stale check would treat the file as a leftover.
void SourceGenerator::WriteFiles(Context& c)
{
    GeneratorState& state = c.state;
    Root::APINode& node = c.node;
    const bool isRoot = state.RootNode.Ptr() == &node;
    Node parent = ParentOf(node);
    const bool ownDeclarations = !c.local.Declarations.empty();

    String header = c.local.Declarations;
    if (!c.local.DataMembers.empty())
        header += "protected:\n" + c.local.DataMembers;
    if (!c.local.Events.empty())
        header += "public:\n" + c.local.Events;
    if (node.Is(Enum_APINodeType::E_class) && !isRoot)
        header += "};\n}\n\n";
    // The inline definitions follow the closing of the class, where its type is complete.
    header += c.local.InlineDefinitions;

    String baseName = c.fileName;
    if (node.Is(Enum_APINodeType::E_function))
        baseName = FunctionBaseName(node);
    else if (node.Is(Enum_APINodeType::E_property))
        baseName = "Property_" + node.Name;
    else if (node.Is(Enum_APINodeType::E_enum) || node.Is(Enum_APINodeType::E_flags))
        baseName = "Enum_" + node.Name;

    // These texts belong to the module as a whole. Each node passes them up and clears its own
    // copy, as otherwise its GlobalsIncludes would also be written to a file at this level.
    if (!isRoot) {
        state.out.Registration += c.local.Registration;
        state.out.Preregistration += c.local.Preregistration;
        state.out.ForwardDeclarations += c.local.ForwardDeclarations;
        state.out.ScripterCallers += c.local.ScripterCallers;
        state.out.GlobalsIncludes += c.local.GlobalsIncludes;
        c.local.Registration.clear();
        c.local.Preregistration.clear();
        c.local.ForwardDeclarations.clear();
        c.local.ScripterCallers.clear();
        c.local.GlobalsIncludes.clear();
    } else {
        header = ModulePrologue(node.Name, state.ModuleNames, c.local.ForwardDeclarations) + header;
    }
    // The check comes after the hand-over above, so a node that has only module-wide texts still
    // delivers them but gets no file.
    if (header.empty() && c.local.Definitions.empty() && c.local.Includes.empty() && c.local.GlobalsIncludes.empty()
        && c.local.ScripterCallers.empty())
        return;

    // Functions and properties that are neither scripted nor user ones get plain .h and .cpp
    // names, and their sources are passed to the writer with true as the last argument, where all
    // other files pass false.
    const bool memberFiles = (node.Is(Enum_APINodeType::E_function) || node.Is(Enum_APINodeType::E_property))
        && !(GeneratedOf(node) & (Bits::gScripted | Bits::gUser));
    const String suffix = memberFiles ? "" : ".gen";
    const String includeBase = "API/" + state.RootNode->Name + "/" + state.RelativeFolder + "/" + baseName;
    if (!c.local.Definitions.empty() || !c.local.Includes.empty()) {
        // The root's own definitions move to the front of its globals file, and its source keeps
        // only an include of it. The name must match the one written at the end, and both files
        // lie in the same folder.
        if (isRoot && !header.empty()) {
            c.local.GlobalsIncludes = c.local.Definitions + c.local.GlobalsIncludes;
            c.local.Definitions = "#include \"" + baseName + ".globals.cpp.gen\"\n";
        }
        c.local.Definitions += c.local.Includes;
        const String line = c.guardOpen + "#include \"" + includeBase + ".cpp" + suffix + "\"\n" + c.guardClose;
        // Under a class, and for classes anywhere, the source is included by the parent's source.
        // Functions, properties and the like directly in a namespace go to GlobalsIncludes instead
        // and so climb to the root's globals file.
        if (!IsKind(parent.Ptr(), Enum_APINodeType::E_namespace) || node.Is(Enum_APINodeType::E_class))
            state.out.Includes += line;
        else
            state.out.GlobalsIncludes += line;
    }
    // The parent's header gets the include in place of the text itself, so a member's declarations
    // land inside the body of the class that includes them.
    if (ownDeclarations) {
        state.out.Declarations += "#include \"" + includeBase + ".h" + suffix + "\"\n";
        header = "#pragma once\n" + header;
    }

    QEN::CreateFolders(state.Folder);
    if (!header.empty()) {
        state.lists.FolderEntries.push_back(baseName + ".h" + suffix);
        m_writer.WriteGeneratedFile(state.Folder + "/" + baseName + ".h" + suffix, header, false);
    }
    if (!c.local.Definitions.empty()) {
        String source = c.local.Definitions;
        if (!memberFiles)
            source = SourcePrologue(state.RootNode->Name) + source;
        // The #ifdef encloses the prologue as well, so a build without QEN_EDITOR compiles nothing
        // of the node named Editor beyond the one header ahead of it.
        if (node.Name == "Editor")
            source = "#include \"Engine/Debug.h\"\n#ifdef QEN_EDITOR\n" + source + "#endif\n";
        state.lists.FolderEntries.push_back(baseName + ".cpp" + suffix);
        m_writer.WriteGeneratedFile(state.Folder + "/" + baseName + ".cpp" + suffix, source, memberFiles);
    }
    // Only the root gets here with text, since the other nodes handed theirs up and cleared it.
    if (!c.local.GlobalsIncludes.empty()) {
        state.lists.FolderEntries.push_back(baseName + ".globals.cpp" + suffix);
        m_writer.WriteGeneratedFile(
            state.Folder + "/" + baseName + ".globals.cpp" + suffix, c.local.GlobalsIncludes, false);
    }
    (void)EndsWith;
}

} // namespace Bindgen
