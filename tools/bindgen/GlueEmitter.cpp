// Registration glue of one module: declared records with handles, generated records with their callers.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/APINode.h"
#include "Base/StringUtil.h"
#include "Engine/GeneratedFlagIndex.h"
#include "tools/bindgen/TextLiteral.h"

#include <algorithm>

namespace Bindgen {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;
using Node = QEN::StrongPtr<APINode>;

namespace {

constexpr uint32_t kArrayKinds = 0xFFE00;
constexpr uint32_t kUndeclaredKinds = uint32_t(Enum_APINodeGeneratedFlags::E_getter)
    | uint32_t(Enum_APINodeGeneratedFlags::E_setter) | uint32_t(Enum_APINodeGeneratedFlags::E_callbacker)
    | uint32_t(Enum_APINodeGeneratedFlags::E_sender) | uint32_t(Enum_APINodeGeneratedFlags::E_branches) | kArrayKinds;

const char* const kNodeTypeNames[] = { "root", "node", "namespace", "type", "class", "property", "function", "event",
    "arg", "enum", "flags", "const", "unresolved" };

bool HasGenerated(const APINode& node, Enum_APINodeGeneratedFlags flag)
{
    return (uint32_t(node.GeneratedFlags) & uint32_t(flag)) != 0;
}

bool IsMemberKind(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_property) || node.Is(Enum_APINodeType::E_function)
        || node.Is(Enum_APINodeType::E_event) || node.Is(Enum_APINodeType::E_enum)
        || node.Is(Enum_APINodeType::E_flags);
}

bool IsDeclared(const APINode& node)
{
    return IsMemberKind(node) && !node.Name.empty() && (uint32_t(node.GeneratedFlags) & kUndeclaredKinds) == 0;
}

Node Generated(const APINode& property, Enum_APINodeGeneratedFlags kind)
{
    const int index = QEN::GeneratedFlagIndex(uint32_t(kind));
    if (index < 0 || size_t(index) >= property.GeneratedFunctions.size())
        return nullptr;
    return property.GeneratedFunctions[size_t(index)].lock();
}

String TopClassName(const APINode& node)
{
    const APINode* top = &node;
    for (Node parent = node.Parent.lock(); parent && parent->Is(Enum_APINodeType::E_class);
         parent = parent->Parent.lock())
        top = parent.Ptr();
    return top->Name;
}

String ModuleOf(const APINode& node)
{
    const APINode* module = &node;
    for (Node parent = node.Parent.lock(); parent && !parent->Is(Enum_APINodeType::E_root);
         parent = parent->Parent.lock())
        module = parent.Ptr();
    return module->Name;
}

// The C++ type that carries a value of the node's type through a parameter stream, or empty when it cannot.
String StreamTypeText(const APINode& node, std::set<String>& headers)
{
    const uint32_t flags = uint32_t(node.Flags);
    if (flags & uint32_t(Enum_APINodeFlags::E_cpointer))
        return {};
    Node type = const_cast<APINode&>(node).Get_Type().lock();
    if (!type)
        return "void";
    String element;
    static const std::map<String, String> intrinsics = { { "byte", "uint8_t" }, { "short", "int16_t" },
        { "int", "int32_t" }, { "Long", "int64_t" }, { "float", "float" }, { "double", "double" }, { "bool", "bool" },
        { "String", "String" }, { "LocalizedString", "String" }, { "Abstract", "QEN::Abstract" } };
    if (type->Is(Enum_APINodeType::E_type)) {
        auto found = intrinsics.find(type->Name);
        if (found == intrinsics.end())
            return {};
        element = found->second;
    } else if (type->Is(Enum_APINodeType::E_enum) || type->Is(Enum_APINodeType::E_flags)) {
        if (flags & uint32_t(Enum_APINodeFlags::E_array))
            return {};
        return "QEN::Glue::EnumValue";
    } else if (type->Is(Enum_APINodeType::E_class)) {
        element = type->Func_GetIdentifierPath();
        headers.insert("API/" + ModuleOf(*type) + "/" + TopClassName(*type) + ".h");
    } else {
        return {};
    }
    if (flags & uint32_t(Enum_APINodeFlags::E_weak))
        element = "QEN::WeakPtr<" + element + ">";
    else if (flags & uint32_t(Enum_APINodeFlags::E_pointer))
        element = "QEN::StrongPtr<" + element + ">";
    if (flags & uint32_t(Enum_APINodeFlags::E_array))
        element = "QEN::Array<" + element + ">";
    return element;
}

// A function that reaches native code through its stream caller: plug-in callbacks, self-tests, ticks,
// callbacks, network functions and constructors.
bool QualifiesForStreamCaller(const APINode& function)
{
    const uint32_t flags = uint32_t(function.Flags);
    if (flags & (uint32_t(Enum_APINodeFlags::E_tick) | uint32_t(Enum_APINodeFlags::E_callback)))
        return true;
    if (function.Visibility >= 10 && function.Visibility <= 13)
        return true;
    if (function.NetworkFlags & 0x3)
        return true;
    if (HasGenerated(function, Enum_APINodeGeneratedFlags::E_constructor))
        return true;
    return function.Name.rfind("Plugin", 0) == 0;
}

// The caller exists only when every header it needs does; otherwise the record stores nothing.
String GuardedCaller(const std::set<String>& headers, const String& declarations, const String& name,
    const String& expression, const String& type = "Root::APINode::ScripterCallerType")
{
    String guard;
    String include;
    for (const String& header : headers) {
        guard += String(guard.empty() ? "" : " && ") + "__has_include(\"" + header + "\")";
        include += "#include \"" + header + "\"\n";
    }
    return "#if " + guard + "\n" + include + declarations + "constexpr " + type + " " + name + " = " + expression
        + ";\n#else\nconstexpr " + type + " " + name + " = nullptr;\n#endif\n";
}

// The argument types of a function as template arguments (", T1, T2"), and how many are required; false when one
// has no native form.
bool ArgumentList(const APINode& function, std::set<String>& headers, String& arguments, int& required)
{
    int index = 0;
    for (const Node& argument : function.Children) {
        if (!argument || !argument->Is(Enum_APINodeType::E_arg))
            continue;
        ++index;
        const String type = StreamTypeText(*argument, headers);
        if (type.empty() || type == "void")
            return false;
        arguments += ", " + type;
        if (argument->Default.empty())
            required = index;
    }
    return true;
}

// The adaptor that names a native member function, on the object or static.
String MemberAdaptor(const String& adaptor, const String& native, bool isStatic)
{
    return String(isStatic ? "QEN_GLUE_FUNCTION(" : "QEN_GLUE_METHOD(") + adaptor + ", " + native + ")\n";
}

// "_New" gives the empty number, "_New2" gives 2: the suffix of the creator's native names.
String ConstructorNumber(const APINode& constructor)
{
    return constructor.Name.rfind("_New", 0) == 0 ? constructor.Name.substr(4) : String();
}

} // namespace

GlueExceptions GlueExceptions::Parse(const String& text)
{
    GlueExceptions exceptions;
    for (String line : QEN::SplitString(text, "\n")) {
        const size_t comment = line.find('#');
        if (comment != String::npos)
            line.erase(comment);
        line = QEN::TrimString(line, " \t\r");
        if (line.empty())
            continue;
        if (line.find('.') == String::npos)
            exceptions.classes.insert(line);
        else
            exceptions.members.insert(line);
    }
    return exceptions;
}

GlueEmitter::GlueEmitter(const Node& module, String inputName, GlueExceptions exceptions)
    : m_module(module)
    , m_moduleName(module->Name)
    , m_inputName(std::move(inputName))
    , m_exceptions(std::move(exceptions))
{
}

String GlueEmitter::HandleName(const APINode& node)
{
    String path = node.Name;
    for (Node parent = node.Parent.lock(); parent && !parent->Is(Enum_APINodeType::E_root);
         parent = parent->Parent.lock())
        path = parent->Name + "_" + path;
    const size_t kind = size_t(node.NodeType) < std::size(kNodeTypeNames) ? size_t(node.NodeType) : 1;
    return String("g_") + kNodeTypeNames[kind] + "_" + path;
}

bool GlueEmitter::Excluded(const APINode& node) const
{
    return m_exceptions.members.count(node.GetURI()) != 0;
}

std::vector<GlueFile> GlueEmitter::Emit()
{
    m_blocks.clear();
    m_moduleRuns.clear();
    m_moduleGenerated.clear();
    m_handles.clear();
    m_adaptorCount = 0;
    std::vector<Record> run;
    for (const Node& child : m_module->Children) {
        if (!child)
            continue;
        if (child->Is(Enum_APINodeType::E_class)) {
            if (!run.empty())
                m_moduleRuns.emplace_back(m_blocks.size(), std::move(run));
            run.clear();
            Block block;
            block.className = child->Name;
            // Numbered per class, so that a change in one class leaves the other files unchanged.
            m_adaptorCount = 0;
            EmitClass(child, block);
            m_blocks.push_back(std::move(block));
        } else if (IsDeclared(*child) && (!child->IsSecret() || child->Is(Enum_APINodeType::E_event))) {
            Record record { child->GetURI(), HandleName(*child), {}, {}, {} };
            m_handles.push_back(record.handle);
            run.push_back(std::move(record));
        }
    }
    if (!run.empty())
        m_moduleRuns.emplace_back(m_blocks.size(), std::move(run));
    // The module's own generated part comes last: its branch lists.
    for (const Node& child : m_module->Children) {
        if (child && child->Is(Enum_APINodeType::E_function)
            && HasGenerated(*child, Enum_APINodeGeneratedFlags::E_branches) && !child->IsSecret()) {
            Record record { child->GetURI(), HandleName(*child), {}, {}, {} };
            m_handles.push_back(record.handle);
            m_moduleGenerated.push_back(std::move(record));
        }
    }

    std::vector<GlueFile> files;
    for (const Block& block : m_blocks)
        files.push_back({ block.className + ".gen.cpp", ClassFileText(block) });
    files.push_back({ m_moduleName + "Registration.gen.cpp", RegistrationText() });
    files.push_back({ m_moduleName + "Handles.gen.h", HandlesText() });
    return files;
}

void GlueEmitter::AddDeclared(const Node& member, const String& owner, Block& block)
{
    if (member->IsSecret() && !member->Is(Enum_APINodeType::E_event))
        return;
    Record record { member->GetURI(), HandleName(*member), {}, {}, {} };
    const bool bound = !Excluded(*member) && m_exceptions.classes.count(owner) == 0;
    if (member->Is(Enum_APINodeType::E_function) && bound) {
        record.streamCaller = StreamCallerOf(member, block);
        if (HasGenerated(*member, Enum_APINodeGeneratedFlags::E_constructor))
            record.luaCaller = LuaConstructorOf(member, block);
        else if (HasGenerated(*member, Enum_APINodeGeneratedFlags::E_cloner))
            record.luaCaller = LuaClonerOf(member, block);
        else if (member->Has(Enum_APINodeFlags::E_tick) || member->Has(Enum_APINodeFlags::E_callback))
            record.luaCaller = LuaCallbackOf(member, block);
        else
            record.luaCaller = LuaMethodOf(member, block);
    } else if (member->Is(Enum_APINodeType::E_property) && bound) {
        const LuaPropertyGlue& glue = LuaPropertyOf(member, block);
        record.luaCaller = glue.getter;
        record.luaSetter = glue.setter;
    }
    m_handles.push_back(record.handle);
    block.records.push_back(std::move(record));
}

void GlueEmitter::EmitClass(const Node& owner, Block& block)
{
    block.classURI = owner->GetURI();
    block.prologue.push_back(GuardedCaller({ "API/" + m_moduleName + "/" + owner->Name + ".h" }, {}, "kBindType",
        "&QEN::Glue::BindType<" + owner->Func_GetIdentifierPath() + ">", "QEN::Glue::BindFunction"));
    for (const Node& member : owner->Children) {
        if (member && IsDeclared(*member))
            AddDeclared(member, owner->Name, block);
    }
    if (m_exceptions.classes.count(owner->Name) != 0)
        return;
    for (const Node& member : owner->Children) {
        if (member && IsDeclared(*member))
            AddGenerated(member, block);
    }
}

void GlueEmitter::AddGenerated(const Node& member, Block& block)
{
    if (member->Is(Enum_APINodeType::E_function) && HasGenerated(*member, Enum_APINodeGeneratedFlags::E_branches)) {
        Record record { member->GetURI(), HandleName(*member), {}, {}, {} };
        m_handles.push_back(record.handle);
        block.records.push_back(std::move(record));
        return;
    }
    if (!member->Is(Enum_APINodeType::E_property) || Excluded(*member))
        return;
    if (HasGenerated(*member, Enum_APINodeGeneratedFlags::E_spawn)
        || HasGenerated(*member, Enum_APINodeGeneratedFlags::E_overrider))
        return;
    const LuaPropertyGlue& glue = LuaPropertyOf(member, block);
    Node getter = Generated(*member, Enum_APINodeGeneratedFlags::E_getter);
    if (getter && !glue.getter.empty())
        block.records.push_back({ getter->GetURI(), {}, {}, glue.getter, {} });
    const bool readonly = member->Has(Enum_APINodeFlags::E_readonly);
    Node setter = Generated(*member, Enum_APINodeGeneratedFlags::E_setter);
    if (!readonly && setter) {
        String caller = SetterStreamCallerOf(member, block);
        if (!caller.empty())
            block.records.push_back({ setter->GetURI(), {}, caller, {}, {} });
        if (!glue.setter.empty())
            block.records.push_back({ setter->GetURI(), {}, {}, glue.setter, {} });
    }
    if (!member->Has(Enum_APINodeFlags::E_array))
        return;
    std::vector<Enum_APINodeGeneratedFlags> kinds = { Enum_APINodeGeneratedFlags::E_arrayer_getat,
        Enum_APINodeGeneratedFlags::E_arrayer_getbackat, Enum_APINodeGeneratedFlags::E_arrayer_size };
    if (!readonly)
        kinds.insert(kinds.end(),
            { Enum_APINodeGeneratedFlags::E_arrayer_add, Enum_APINodeGeneratedFlags::E_arrayer_insertat,
                Enum_APINodeGeneratedFlags::E_arrayer_insert, Enum_APINodeGeneratedFlags::E_arrayer_removeat,
                Enum_APINodeGeneratedFlags::E_arrayer_remove, Enum_APINodeGeneratedFlags::E_arrayer_setat,
                Enum_APINodeGeneratedFlags::E_arrayer_setbackat, Enum_APINodeGeneratedFlags::E_arrayer_clear });
    for (Enum_APINodeGeneratedFlags kind : kinds) {
        Node operation = Generated(*member, kind);
        auto found = glue.arrayOperations.find(uint32_t(kind));
        if (operation && found != glue.arrayOperations.end())
            block.records.push_back({ operation->GetURI(), {}, {}, found->second, {} });
    }
}

Node GlueEmitter::OwnerClass(const Node& member, std::set<String>& headers) const
{
    Node owner = member->Parent.lock();
    if (member->IsSecret() || !owner || !owner->Is(Enum_APINodeType::E_class))
        return nullptr;
    headers.insert("API/" + m_moduleName + "/" + TopClassName(*owner) + ".h");
    return owner;
}

String GlueEmitter::StreamCallerOf(const Node& function, Block& block)
{
    if (function->IsSecret() || !QualifiesForStreamCaller(*function))
        return {};
    std::set<String> headers;
    Node owner = OwnerClass(function, headers);
    if (!owner)
        return {};
    String arguments;
    for (const Node& argument : function->Children) {
        if (!argument || !argument->Is(Enum_APINodeType::E_arg))
            continue;
        String type = StreamTypeText(*argument, headers);
        if (type.empty() || type == "void")
            return {};
        arguments += ", " + type;
    }
    const String className = owner->Func_GetIdentifierPath();
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "Adaptor" + number;
    const String caller = "kStream" + number;
    if (HasGenerated(*function, Enum_APINodeGeneratedFlags::E_constructor)) {
        const bool isRecord = owner->Has(Enum_APINodeFlags::E_struct);
        block.prologue.push_back(GuardedCaller(headers,
            "namespace {\nQEN_GLUE_CONSTRUCTOR(" + adaptor + ", " + ConstructorNumber(*function)
                + ")\n} // namespace\n",
            caller,
            String(isRecord ? "QEN::Glue::RecordConstructor<" : "QEN::Glue::StreamCaller<") + className + ", " + adaptor
                + arguments + ">()"));
        return caller;
    }
    const bool isStatic = function->Has(Enum_APINodeFlags::E_static);
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\n" + MemberAdaptor(adaptor, "Func_" + function->Name, isStatic) + "} // namespace\n", caller,
        "QEN::Glue::StreamCaller<" + className + ", " + adaptor + arguments + ">()"));
    return caller;
}

String GlueEmitter::SetterStreamCallerOf(const Node& property, Block& block)
{
    std::set<String> headers;
    Node owner = OwnerClass(property, headers);
    if (!owner)
        return {};
    const String type = StreamTypeText(*property, headers);
    if (type.empty() || type == "void")
        return {};
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "Adaptor" + number;
    const String caller = "kStream" + number;
    const String scope = property->Has(Enum_APINodeFlags::E_static) ? String("STATIC_") : String();
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\nQEN_GLUE_" + scope + "SETTER(" + adaptor + ", " + property->Name + ")\n} // namespace\n", caller,
        "QEN::Glue::StreamCaller<" + owner->Func_GetIdentifierPath() + ", " + adaptor + ", " + type + ">()"));
    return caller;
}

const GlueEmitter::LuaPropertyGlue& GlueEmitter::LuaPropertyOf(const Node& property, Block& block)
{
    auto cached = block.luaProperties.find(property.Ptr());
    if (cached != block.luaProperties.end())
        return cached->second;
    LuaPropertyGlue& glue = block.luaProperties[property.Ptr()];
    std::set<String> headers;
    Node owner = OwnerClass(property, headers);
    if (!owner)
        return glue;
    const String type = StreamTypeText(*property, headers);
    if (type.empty() || type == "void")
        return glue;
    const String className = owner->Func_GetIdentifierPath();
    const bool isStatic = property->Has(Enum_APINodeFlags::E_static);
    const String instance = isStatic ? "false" : "true";
    const String scope = isStatic ? String("STATIC_") : String();
    const String number = std::to_string(++m_adaptorCount);
    const String name = "Name" + number;
    const String nameText = className + "::" + property->Name;
    glue.getter = "kLuaGet" + number;
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\nQEN_GLUE_" + scope + "GETTER(Getter" + number + ", " + property->Name + ")\n} // namespace\n",
        glue.getter, "QEN::Glue::LuaGetter<" + className + ", Getter" + number + ">()",
        "Root::APINode::LuaCallerType"));
    if (!property->Has(Enum_APINodeFlags::E_readonly)) {
        glue.setter = "kLuaSet" + number;
        block.prologue.push_back(GuardedCaller(headers,
            "namespace {\nQEN_GLUE_" + scope + "SETTER(Setter" + number + ", " + property->Name + ")\nQEN_GLUE_NAME("
                + name + ", " + QuotedLiteral(nameText) + ")\n} // namespace\n",
            glue.setter,
            "QEN::Glue::LuaSetter<" + className + ", Setter" + number + ", " + name + ", " + instance + ", " + type
                + ">()",
            "Root::APINode::LuaSetterType"));
    }
    if (!property->Has(Enum_APINodeFlags::E_array) || type.rfind("QEN::Array<", 0) != 0)
        return glue;
    const String element = type.substr(11, type.size() - 12);
    static const std::pair<Enum_APINodeGeneratedFlags, const char*> operations[] = {
        { Enum_APINodeGeneratedFlags::E_arrayer_getat, "GetAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_getbackat, "GetBackAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_size, "Size" },
        { Enum_APINodeGeneratedFlags::E_arrayer_add, "Add" },
        { Enum_APINodeGeneratedFlags::E_arrayer_insertat, "InsertAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_insert, "Insert" },
        { Enum_APINodeGeneratedFlags::E_arrayer_removeat, "RemoveAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_remove, "Remove" },
        { Enum_APINodeGeneratedFlags::E_arrayer_setat, "SetAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_setbackat, "SetBackAt" },
        { Enum_APINodeGeneratedFlags::E_arrayer_clear, "Clear" },
    };
    const String arrayAdaptor = "Array" + number;
    String declarations = "namespace {\nQEN_GLUE_" + scope + "ARRAY(" + arrayAdaptor + ", " + property->Name + ")\n";
    for (const auto& [kind, operation] : operations) {
        Node node = Generated(*property, kind);
        if (!node)
            continue;
        declarations
            += "QEN_GLUE_NAME(" + name + operation + ", " + QuotedLiteral(className + "::" + node->Name) + ")\n";
        // The class's own member for the operation, where it has one ("_Add_X" has Func__Add_X).
        declarations += MemberAdaptor("Native" + String(operation) + number, "Func_" + node->Name, isStatic);
    }
    declarations += "} // namespace\n";
    bool first = true;
    for (const auto& [kind, operation] : operations) {
        Node node = Generated(*property, kind);
        if (!node)
            continue;
        const String caller = "kLua" + String(operation) + number;
        glue.arrayOperations[uint32_t(kind)] = caller;
        block.prologue.push_back(GuardedCaller(headers, first ? declarations : String(), caller,
            "QEN::Glue::LuaArrayCaller<" + className + ", " + arrayAdaptor + ", " + name + operation + ", " + instance
                + ", QEN::Glue::ArrayOperation::" + operation + ", " + element + ", Native" + operation + number
                + ">()",
            "Root::APINode::LuaCallerType"));
        first = false;
    }
    return glue;
}

String GlueEmitter::LuaMethodOf(const Node& function, Block& block)
{
    const uint32_t generated = uint32_t(function->GeneratedFlags);
    if (function->IsSecret() || function->Name.empty() || function->Name == "~" || function->Name[0] == '_'
        || (generated
            & (uint32_t(Enum_APINodeGeneratedFlags::E_constructor) | uint32_t(Enum_APINodeGeneratedFlags::E_cloner)
                | uint32_t(Enum_APINodeGeneratedFlags::E_branches))))
        return {};
    std::set<String> headers;
    Node owner = OwnerClass(function, headers);
    if (!owner)
        return {};
    String arguments;
    int required = 0;
    if (!ArgumentList(*function, headers, arguments, required))
        return {};
    const String className = owner->Func_GetIdentifierPath();
    const bool isStatic = function->Has(Enum_APINodeFlags::E_static);
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "LuaAdaptor" + number;
    const String native = "Func_" + function->Name;
    const String caller = "kLuaCall" + number;
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\n" + MemberAdaptor(adaptor, native, isStatic) + "QEN_GLUE_NAME(Name" + number + ", "
            + QuotedLiteral(className + "::" + function->Name) + ")\n} // namespace\n",
        caller,
        "QEN::Glue::LuaCaller<" + className + ", " + adaptor + ", Name" + number + ", " + (isStatic ? "false" : "true")
            + ", " + std::to_string(required) + arguments + ">()",
        "Root::APINode::LuaCallerType"));
    return caller;
}

String GlueEmitter::LuaConstructorOf(const Node& constructor, Block& block)
{
    std::set<String> headers;
    Node owner = OwnerClass(constructor, headers);
    if (!owner)
        return {};
    String arguments;
    int required = 0;
    if (!ArgumentList(*constructor, headers, arguments, required))
        return {};
    const String className = owner->Func_GetIdentifierPath();
    const String number = std::to_string(++m_adaptorCount);
    const String caller = "kLuaNew" + number;
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\nQEN_GLUE_CONSTRUCTOR(LuaConstructor" + number + ", " + ConstructorNumber(*constructor)
            + ")\nQEN_GLUE_NAME(Name" + number + ", " + QuotedLiteral(className + "::" + constructor->Name)
            + ")\n} // namespace\n",
        caller,
        "QEN::Glue::LuaCaller<" + className + ", LuaConstructor" + number + ", Name" + number + ", false, "
            + std::to_string(required) + arguments + ">()",
        "Root::APINode::LuaCallerType"));
    return caller;
}

String GlueEmitter::LuaClonerOf(const Node& cloner, Block& block)
{
    std::set<String> headers;
    Node owner = OwnerClass(cloner, headers);
    if (!owner)
        return {};
    const String caller = "kLuaClone" + std::to_string(++m_adaptorCount);
    block.prologue.push_back(GuardedCaller(headers, {}, caller,
        "QEN::Glue::LuaCloner<" + owner->Func_GetIdentifierPath() + ">()", "Root::APINode::LuaCallerType"));
    return caller;
}

String GlueEmitter::LuaCallbackOf(const Node& function, Block& block)
{
    std::set<String> headers;
    Node owner = OwnerClass(function, headers);
    if (!owner)
        return {};
    String arguments;
    int required = 0;
    if (!ArgumentList(*function, headers, arguments, required))
        return {};
    const String className = owner->Func_GetIdentifierPath();
    const String number = std::to_string(++m_adaptorCount);
    const String caller = "kLuaCallback" + number;
    const bool instance = function->Get_HasInstanceParameter();
    // The callback names the member's own node, which the registration keeps in its handle.
    block.prologue.push_back(GuardedCaller(headers,
        "namespace {\nQEN_GLUE_NAME(Name" + number + ", " + QuotedLiteral(className + "::_Callback_" + function->Name)
            + ")\n} // namespace\n",
        caller,
        "QEN::Glue::LuaCallbackCaller<" + className + ", &" + m_moduleName + "::" + HandleName(*function) + ", Name"
            + number + ", " + (instance ? "true" : "false") + arguments + ">()",
        "Root::APINode::LuaCallerType"));
    return caller;
}

String GlueEmitter::Banner() const
{
    return "// Generated by qen-bindgen from " + m_inputName + ": do not edit.\n";
}

String GlueEmitter::RecordsText(const String& name, const std::vector<Record>& records) const
{
    String text = "const QEN::GlueRecord " + name + "[] = {\n";
    for (const Record& record : records) {
        auto caller = [](const String& expression) { return expression.empty() ? String("nullptr") : expression; };
        text += "    { " + QuotedLiteral(record.uri) + ", "
            + (record.handle.empty() ? String("nullptr") : "&" + record.handle) + ", " + caller(record.streamCaller)
            + ", " + caller(record.luaCaller) + ", " + caller(record.luaSetter) + " },\n";
    }
    return text + "};\n";
}

String GlueEmitter::ClassFileText(const Block& block) const
{
    String text = Banner();
    text += "#include \"" + m_moduleName + "/" + m_moduleName + "Handles.gen.h\"\n";
    text += "#include \"Engine/GlueLua.h\"\n#include \"Engine/GlueRecords.h\"\n#include \"Engine/GlueStream.h\"\n\n";
    for (const String& prologue : block.prologue)
        text += prologue + "\n";
    text += "namespace " + m_moduleName + " {\n\n";
    for (const Record& record : block.records) {
        if (!record.handle.empty())
            text += "QEN::StrongPtr<Root::APINode> " + record.handle + ";\n";
    }
    text += "\nnamespace {\n\n" + RecordsText("kRecords", block.records) + "\n} // namespace\n\n";
    // The class is bound to its node before its members, so their glue finds the type.
    text += "void RegisterMembers_" + block.className + "()\n{\n    QEN::Glue::BindClass(kBindType, "
        + QuotedLiteral(block.classURI) + ");\n    QEN::RegisterGlueRecords(kRecords);\n}\n\n";
    text += "} // namespace " + m_moduleName + "\n";
    return text;
}

String GlueEmitter::RegistrationText() const
{
    String text = Banner();
    text += "#include \"" + m_moduleName + "/" + m_moduleName + "Handles.gen.h\"\n";
    text += "#include \"API/" + m_moduleName + "/" + m_moduleName + "Module.h\"\n";
    text += "#include \"Engine/GlueRecords.h\"\n\nnamespace " + m_moduleName + " {\n\n";
    for (const Block& block : m_blocks)
        text += "void RegisterMembers_" + block.className + "();\n";
    std::vector<Record> moduleRecords;
    for (const auto& run : m_moduleRuns)
        moduleRecords.insert(moduleRecords.end(), run.second.begin(), run.second.end());
    moduleRecords.insert(moduleRecords.end(), m_moduleGenerated.begin(), m_moduleGenerated.end());
    text += "\n";
    for (const Record& record : moduleRecords)
        text += "QEN::StrongPtr<Root::APINode> " + record.handle + ";\n";
    text += "\nnamespace {\n\n";
    for (size_t i = 0; i < m_moduleRuns.size(); ++i)
        text += RecordsText("kModuleRun" + std::to_string(i), m_moduleRuns[i].second) + "\n";
    text += RecordsText("kModuleGenerated", m_moduleGenerated);
    text += "\n} // namespace\n\n// One straight run in the description's order: module runs stand where the "
            "description declares "
            "them.\nvoid RegisterMembers()\n{\n";
    size_t next = 0;
    for (size_t block = 0; block <= m_blocks.size(); ++block) {
        while (next < m_moduleRuns.size() && m_moduleRuns[next].first == block) {
            text += "    QEN::RegisterGlueRecords(kModuleRun" + std::to_string(next) + ");\n";
            ++next;
        }
        if (block < m_blocks.size())
            text += "    RegisterMembers_" + m_blocks[block].className + "();\n";
    }
    text += "    QEN::RegisterGlueRecords(kModuleGenerated);\n}\n\n} // namespace " + m_moduleName + "\n";
    return text;
}

String GlueEmitter::HandlesText() const
{
    String text = Banner()
        + "#pragma once\n\n#include \"Base/Ptr.h\"\n\nnamespace Root {\nclass APINode;\n} // namespace Root\n\n";
    text += "namespace " + m_moduleName + " {\n\n";
    std::vector<String> handles = m_handles;
    for (const String& handle : handles)
        text += "extern QEN::StrongPtr<Root::APINode> " + handle + ";\n";
    return text + "\n} // namespace " + m_moduleName + "\n";
}

} // namespace Bindgen
