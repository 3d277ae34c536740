// Binding source generator: node handles, functions, arguments, enums and events.
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/sourcetree/SourceGeneratorInternal.h"

namespace Bindgen {

using Root::Enum_APINodeType;

namespace {

const char* const kNodeTypeNames[] = { "root", "node", "namespace", "type", "class", "property", "function", "event",
    "arg", "enum", "flags", "const", "unresolved" };

String NodeTypeName(const Root::APINode& node)
{
    return size_t(node.NodeType) < std::size(kNodeTypeNames) ? kNodeTypeNames[node.NodeType] : "node";
}

struct ArgumentTexts {
    String declParams, defParams, names, list, namesWithoutFirst, notes;
    int required = 0;
    bool noStream = false;
};

ArgumentTexts MakeArgumentTexts(const std::vector<ArgumentRecord>& arguments, const String& indent)
{
    ArgumentTexts t;
    for (size_t k = 0; k < arguments.size(); ++k) {
        const ArgumentRecord& a = arguments[k];
        const String separator = k == 0 ? "" : ", ";
        t.declParams += separator + a.CR + " " + a.name + (a.defaultText.empty() ? String() : " = " + a.defaultText);
        t.defParams += separator + a.CR + " " + a.name;
        t.names += separator + a.name;
        t.list += separator + "arg" + std::to_string(k + 1);
        if (k > 0)
            t.namesWithoutFirst += (k == 1 ? "" : ", ") + a.name;
        if (a.defaultText.empty())
            t.required = int(k + 1);
        if (!a.description.empty())
            t.notes += indent + "// @" + a.name + ": " + CommentText(a.description) + "\n";
        if ((uint32_t(a.flags) & Bits::cpointer)
            || (a.type && a.type->Is(Enum_APINodeType::E_type) && a.type->Name.find('.') != String::npos))
            t.noStream = true;
    }
    return t;
}

} // namespace

void SourceGenerator::GenerateNodeHandle(Context& c)
{
    Root::APINode& node = c.node;
    const bool handled = node.Is(Enum_APINodeType::E_function) || node.Is(Enum_APINodeType::E_property)
        || node.Is(Enum_APINodeType::E_enum) || node.Is(Enum_APINodeType::E_flags)
        || node.Is(Enum_APINodeType::E_event);
    if (!handled || node.Name.empty() || node.Name == "~")
        return;
    const uint32_t generated = GeneratedOf(node);
    if (generated & (Bits::gArrayKinds | Bits::gSetter | Bits::gGetter | Bits::gResource))
        return;
    Node parent = ParentOf(node);
    const bool parentPrimary = parent && (GeneratedOf(*parent) & Bits::gPrimary);
    if (parentPrimary && !(generated & (Bits::gCallbacker | Bits::gScripted))
        && !(FlagsOf(node) & (Bits::tick | Bits::callback)))
        return;
    if (generated & (Bits::gSender | Bits::gCallbacker)) {
        Node source = node.CloneSource.lock();
        if (source)
            c.handle = "g_" + NodeTypeName(*source) + "_" + ReplaceAllText(c.prefix + source->Name, "::", "_");
        return;
    }
    if (HasSecretScope(node) && !node.Is(Enum_APINodeType::E_event))
        return;
    c.handle = "g_" + NodeTypeName(node) + "_" + ReplaceAllText(c.fullName, "::", "_");
    const String& root = c.state.RootNode->Name;
    c.state.out.InlineDefinitions
        += "namespace " + root + " {\n" + c.indent + "extern StrongPtr<Root::APINode> " + c.handle + ";\n}\n";
    c.state.out.Definitions += "StrongPtr<Root::APINode> " + root + "::" + c.handle + ";\n";
    c.state.out.Registration += c.indent + c.handle + " = gAPI->Find(\"" + c.dottedName + "\");\n" + c.indent + c.handle
        + "->Set_GeneratedFlags(" + c.handle
        + "->Get_GeneratedFlags()|Root::Enum_APINodeGeneratedFlags::E_registered);\n";
}

void SourceGenerator::GenerateArgument(Context& c)
{
    Root::APINode& node = c.node;
    ArgumentRecord record;
    record.name = node.Name;
    record.description = node.Get_Description();
    record.V = c.types.V;
    record.R = c.types.R;
    record.CR = c.types.CR;
    record.pointer = c.types.pointer;
    record.valueObject = c.types.valueObject;
    record.type = TypeOf(node);
    record.flags = node.Flags;
    record.networkFlags = node.NetworkFlags;
    if (!node.Default.empty()) {
        if (record.type && record.type->Get_IsEnumInt()) {
            if (FlagsOf(node) & Bits::array) {
                String inner = node.Default;
                if (!inner.empty() && inner.front() == '{')
                    inner.erase(0, 1);
                if (!inner.empty() && inner.back() == '}')
                    inner.pop_back();
                String joined;
                for (const String& part : QEN::SplitString(inner, ","))
                    joined += (joined.empty() ? "" : ", ") + EnumDefaultText(record.type, part);
                record.defaultText = "{" + joined + "}";
            } else {
                record.defaultText = EnumDefaultText(record.type, node.Default);
            }
        } else {
            record.defaultText = node.Default == "null" ? String("nullptr") : node.Default;
        }
    }
    c.state.lists.Arguments.push_back(std::move(record));
}

void SourceGenerator::GenerateFunction(Context& c)
{
    Root::APINode& node = c.node;
    GeneratorState& state = c.state;
    const uint32_t flags = FlagsOf(node);
    const uint32_t generated = GeneratedOf(node);
    const uint32_t network = uint32_t(node.NetworkFlags);
    if (flags & Bits::intrinsic)
        return;
    const std::vector<ArgumentRecord>& arguments = c.localLists.Arguments;
    const ArgumentTexts a = MakeArgumentTexts(arguments, c.indent);
    const String native = NativeName(node);
    const bool regular = native.rfind("Func_", 0) == 0;
    const String& indent = c.indent;
    const String& prefix = c.prefix;
    Node parent = ParentOf(node);
    Node source = node.CloneSource.lock();
    Node type = TypeOf(node);
    const String T = type ? IdentifierPath(*type) : String();
    const String constant = (!c.isStatic && (flags & Bits::readonly)) ? " const" : "";

    String returnType = c.types.V;
    const bool sourceStored = source && !(FlagsOf(*source) & (Bits::readonly | Bits::transparent));
    if ((generated & (Bits::gGetter | Bits::gGetAt | Bits::gGetBackAt)) && sourceStored)
        returnType = c.types.R;
    if (IsIntrinsicNamed(type, "bool"))
        returnType = c.types.V;
    if (!c.types.hasType)
        returnType = "void";
    if (regular && (network & Bits::client) && !(network & Bits::server)) {
        c.guardOpen = "#ifdef QEN_SERVER\n";
        c.guardClose = "#endif\n";
    }

    // Array members work on the array property they were made from.
    String sourceName, member;
    std::vector<String> parentSetters;
    if ((generated & Bits::gArrayKinds) && source) {
        sourceName = source->Name;
        Node sourceParent = ParentOf(*source);
        if (!IsKind(sourceParent.Ptr(), Enum_APINodeType::E_class))
            member = "g_" + sourceName;
        else if (FlagsOf(*source) & Bits::isStatic)
            member = "s_" + sourceName;
        else
            member = source->Get_Union().empty() ? "m_" + sourceName : "m_" + source->Get_Union() + ".m_" + sourceName;
        if (!(FlagsOf(*source) & (Bits::resource | Bits::cpointer))) {
            const bool handleElements = (FlagsOf(*source) & (Bits::pointer | Bits::weak)) != 0;
            for (const Node& p : ParentPointerProperties(*source))
                parentSetters.push_back((handleElements ? "->Set_" : ".Set_") + ParentSetterCall(*p, *parent));
        }
    }

    if (native == "Constructor") {
        if (arguments.empty()) {
            state.HasDefaultConstructor = true;
        } else {
            state.lists.ConstructorDeclParams.push_back(a.declParams);
            state.lists.ConstructorDefParams.push_back(a.defParams);
            state.lists.ConstructorArgNames.push_back(a.names);
            state.lists.ConstructorRequiredCounts.push_back(a.required);
        }
    } else if (native == "Destructor") {
        state.HasDestructor = true;
    }
    if (regular && IsKind(parent.Ptr(), Enum_APINodeType::E_class) && c.isStatic
        && (flags & (Bits::pointer | Bits::weak)) && !(flags & Bits::poly) && IsIntrinsicNamed(type, "Abstract")
        && arguments.size() == 1 && node.Name == "FindURI" && !HasSecretScope(node))
        state.out.Registration += indent + "gAPI->RegisterURI<" + state.Scope + ">();\n";
    String p0, p1;
    if (regular && (generated & Bits::gScripted)) {
        const size_t split = node.Name.find('_');
        p0 = node.Name.substr(0, split);
        p1 = split == String::npos ? String() : node.Name.substr(split + 1);
        state.out.Registration += indent + "Root::SystemInfo::Func_RegisterInternalScript("
            + QuotedLiteral(parent ? parent->Get_Description() : String()) + ", \"" + p0 + "\", \"Event_" + p1 + "\", &"
            + prefix + native + ");\n";
    }

    // Native stream caller.
    const bool qualifies = (flags & (Bits::tick | Bits::callback)) || (node.Visibility >= 10 && node.Visibility <= 13)
        || (network & (Bits::server | Bits::client)) || (generated & Bits::gConstructor)
        || node.Name.rfind("Plugin", 0) == 0;
    if (regular && !HasSecretScope(node) && !a.noStream
        && ((generated & Bits::gSetter)
            || (!(generated & (Bits::gCallbacker | Bits::gSender | Bits::gGetter)) && !c.handle.empty()
                && qualifies))) {
        const String caller = "_Scripter_Caller_" + ReplaceAllText(prefix, "::", "_") + native;
        const String call = (generated & Bits::gSetter) && native.rfind("Func__", 0) == 0 ? native.substr(6) : native;
        state.out.Registration += "#ifndef QEN_INCEPTION\n" + c.guardOpen
            + (c.handle.empty()
                    ? indent + "gAPI->Find(\"" + c.dottedName + "\")->Set_ScripterCaller(&" + caller + ");\n"
                    : indent + c.handle + "->Set_ScripterCaller(&" + caller + ");\n")
            + c.guardClose + "#endif\n";
        String text = "#ifndef QEN_INCEPTION\n" + c.guardOpen + "static " + returnType + " " + caller
            + "(Root::Stream& Parameters, void* This) {\n";
        for (size_t k = 0; k < arguments.size(); ++k) {
            const ArgumentRecord& argument = arguments[k];
            const String variable = "arg" + std::to_string(k + 1);
            text += IsIntrinsicNamed(argument.type, "Stream") ? indent + "Root::StreamMemory " + variable + ";\n"
                                                              : indent + argument.V + " " + variable + ";\n";
            text += indent
                + StreamExpression(false, argument.type, uint32_t(argument.flags), uint32_t(argument.networkFlags),
                    "Parameters", variable)
                + ";\n";
        }
        if (network & (Bits::server | Bits::client))
            text += indent
                + "if (!Networking::ConnectionRPC::Get_ReceivedMessageConnection()->Get_Connected()) return;\n";
        text += indent + (c.types.hasType ? "return " : "");
        if (c.isStatic)
            text += prefix + call + "(" + a.list + ");\n";
        else
            text += "static_cast<" + (parent ? IdentifierPath(*parent) : String()) + "*>(This)->" + call + "(" + a.list
                + ");\n";
        text += "}\n" + c.guardClose + "#endif\n\n";
        state.out.ScripterCallers += text;
    }

    if (generated & (Bits::gSetter | Bits::gGetter))
        return;
    const bool inNamespace = IsKind(parent.Ptr(), Enum_APINodeType::E_namespace);
    if (inNamespace)
        state.out.Declarations += "namespace " + state.RootNode->Name + " {\n";
    state.out.Declarations += CommentLine(node, indent) + a.notes + indent + c.modifier + returnType + " " + native
        + "(" + a.declParams + ")" + constant + (((flags & Bits::isVirtual) && (flags & Bits::pure)) ? " = 0" : "")
        + ";\n";

    if (!((flags & Bits::isVirtual) && (flags & Bits::pure))) {
        String lines;
        bool complete = false;
        const bool simple = (flags & Bits::simplearray) != 0;
        const bool sourceHandWritten = source && (FlagsOf(*source) & (Bits::readonly | Bits::transparent));
        auto simpleLines = [&](const String& middle) {
            return indent + "auto a = Get_" + sourceName + "();\n" + indent + middle + indent + "Set_" + sourceName
                + "(a);\n";
        };
        if (generated & Bits::gConstructor) {
            complete = true;
            if (type && (FlagsOf(*type) & Bits::structure))
                lines = indent + "return ::new " + T + "(" + a.names + ");\n";
            else
                lines = indent + "StrongPtr<" + T + "> mWeakThis = QEN::NewPtr<" + T + ">();\n" + indent
                    + "mWeakThis->Constructor(" + a.names + ");\n" + indent + "mWeakThis->PostInit();\n" + indent
                    + "return mWeakThis;\n";
        } else if (generated & Bits::gCloner) {
            complete = true;
            lines = indent + "return AbstractClone();\n";
        } else if (generated & Bits::gScripted) {
            complete = true;
            lines = indent + "StaticCast<" + state.Scope + ">(This)->Func_" + p0 + "_" + p1 + "(" + a.namesWithoutFirst
                + ");\n";
        } else if (generated & (Bits::gUser | Bits::gBranches)) {
        } else if (generated & Bits::gSender) {
            complete = true;
            const bool redundant = (network & Bits::redundant) != 0;
            lines = "#if !defined(QEN_INCEPTION) && !defined(QEN_PROCESS)\n" + indent
                + "if (!Connection) { QEN_LOG_MINOR(\"No connection to send '" + native + "'.\"); return false; }\n"
                + indent + "Root::StreamMemory stream;\n" + indent
                + "stream.Set_Flags(Root::StreamMemory::Enum_StreamMemoryFlags::E_PointerSwizzle);\n";
            if (redundant)
                lines += indent + "Root::StreamMemory streamRedundants;\n" + indent
                    + "streamRedundants.Func_WritePointer(" + c.handle + ");\n";
            for (size_t k = 1; k < arguments.size(); ++k) {
                const ArgumentRecord& argument = arguments[k];
                lines += indent
                    + StreamExpression(true, argument.type, uint32_t(argument.flags), uint32_t(argument.networkFlags),
                        "stream", argument.name)
                    + ";\n";
                if (redundant && (uint32_t(argument.networkFlags) & Bits::redundant))
                    lines += indent
                        + StreamExpression(true, argument.type, uint32_t(argument.flags),
                            uint32_t(argument.networkFlags), "streamRedundants", argument.name)
                        + ";\n";
            }
            lines += indent + "return Connection->Func_SendRPC(" + c.handle
                + (redundant ? String(", stream, streamRedundants);\n") : String(", stream, Root::StreamMemory());\n"))
                + "#else\n" + indent + "return false;\n#endif\n";
        } else if (generated & Bits::gCallbacker) {
            complete = true;
            lines = indent + "Root::StreamMemory stream;\n";
            const bool skipFirst = source && source->Get_HasInstanceParameter();
            for (size_t k = skipFirst ? 1 : 0; k < arguments.size(); ++k) {
                const ArgumentRecord& argument = arguments[k];
                lines += indent
                    + StreamExpression(true, argument.type, uint32_t(argument.flags), uint32_t(argument.networkFlags),
                        "stream", argument.name)
                    + ";\n";
            }
            lines += indent + "return Root::Callback(" + c.handle + ", stream, " + (skipFirst ? "This" : "nullptr")
                + ");\n";
        } else if ((generated & Bits::gSpawn) && native != "Destructor") {
            Node parentType = parent ? TypeOf(*parent) : nullptr;
            String call = (parentType ? IdentifierPath(*parentType) : String()) + "::" + native + "(" + a.names + ")";
            if (!type) {
                lines = indent + call + ";\n";
            } else {
                if (flags & Bits::poly)
                    call = c.types.smart ? "StaticCast<" + T + ">(" + call + ")"
                                         : "static_cast<" + returnType + ">(" + call + ")";
                lines = indent + "return " + call + ";\n";
            }
        } else if (generated & Bits::gAdd) {
            complete = simple;
            if (simple)
                lines = simpleLines("a.push_back(Value);\n");
            else {
                lines = indent + member + ".push_back(Value);\n";
                for (const String& s : parentSetters)
                    lines += indent + member + ".back()" + s + ";\n";
            }
        } else if (generated & Bits::gInsertAt) {
            complete = simple;
            if (simple)
                lines = simpleLines("a.insertat(Index, Value);\n");
            else {
                lines = indent + member + ".insertat(Index, Value);\n";
                for (const String& s : parentSetters)
                    lines += indent + member + ".at(Index)" + s + ";\n";
            }
        } else if (generated & (Bits::gInsert | Bits::gRemove)) {
            complete = true;
            const bool insert = (generated & Bits::gInsert) != 0;
            lines = indent + "for (int i = 0; i < Func__Size_" + sourceName + "(); ++i) {\n" + indent
                + "    if (Func__GetAt_" + sourceName + "(i) == " + (insert ? "Index" : "Value") + ") {\n" + indent
                + (insert ? "        Func__InsertAt_" + sourceName + "(i, Value);\n"
                          : "        Func__RemoveAt_" + sourceName + "(i);\n")
                + indent + "        return;\n" + indent + "    }\n" + indent + "}\n";
        } else if (generated & Bits::gRemoveAt) {
            complete = simple;
            lines = simple ? simpleLines("a.remove(Index);\n") : indent + member + ".remove(Index);\n";
        } else if (generated & Bits::gGetAt) {
            complete = simple;
            lines = (simple || sourceHandWritten) ? indent + "return Get_" + sourceName + "().at(Index);\n"
                                                  : indent + "return " + member + ".at(Index);\n";
        } else if (generated & Bits::gGetBackAt) {
            complete = true;
            lines = indent + "return Func__GetAt_" + sourceName + "(Func__Size_" + sourceName + "() - Index - 1);\n";
        } else if (generated & Bits::gSetAt) {
            complete = simple;
            if (simple)
                lines = simpleLines("a.at(Index) = Value;\n");
            else {
                lines = indent + member + ".at(Index) = Value;\n";
                for (const String& s : parentSetters)
                    lines += indent + member + ".at(Index)" + s + ";\n";
            }
        } else if (generated & Bits::gSetBackAt) {
            complete = true;
            lines = indent + "Func__SetAt_" + sourceName + "(Func__Size_" + sourceName + "() - Index - 1, Value);\n";
        } else if (generated & Bits::gClear) {
            complete = simple;
            lines = simple ? indent + "Set_" + sourceName + "({});\n" : indent + member + ".clear();\n";
        } else if (generated & Bits::gSize) {
            complete = simple;
            lines = (simple || sourceHandWritten) ? indent + "return (int)Get_" + sourceName + "().size();\n"
                                                  : indent + "return (int)" + member + ".size();\n";
        } else if (type) {
            lines = (flags & (Bits::pointer | Bits::weak | Bits::cpointer)) ? indent + "return nullptr;\n"
                                                                            : indent + "return " + c.types.V + "();\n";
        }
        const String body
            = returnType + " " + prefix + native + "(" + a.defParams + ")" + constant + " {\n" + lines + "}\n";
        const bool arrayInline = (generated & Bits::gArrayKinds) && source
            && !(FlagsOf(*source) & (Bits::readonly | Bits::scripted | Bits::transparent));
        if (complete || arrayInline)
            state.out.InlineDefinitions += CommentLine(node, "") + "inline " + body;
        else
            c.local.Definitions += GeneratedFileWriter::Marker + body;
    }

    if ((flags & Bits::tick) && !(generated & Bits::gSpawn)) {
        const String open = indent + "#if !defined(QEN_INCEPTION) && !defined(QEN_PROCESS)\n";
        const String close = indent + "#endif\n";
        if (c.isStatic) {
            state.out.Registration += open + indent + "    Root::SystemInfo::Func_RegisterTick(" + prefix
                + "Func__Callback_" + node.Name + "());\n" + close;
        } else {
            state.out.TickRegistrations += open + indent + "    Root::SystemInfo::Func_RegisterTick(" + prefix
                + "Func__Callback_" + node.Name + "(mWeakThis));\n" + close;
            state.out.TickUnregistrations += open + indent + "    if (QEN::gAPI) Root::SystemInfo::Func_UnregisterTick("
                + c.handle + ", this);\n" + close;
        }
    }
    if (c.isStatic && (network & (Bits::server | Bits::client)))
        state.out.Registration += indent + "#if !defined(QEN_INCEPTION) && !defined(QEN_PROCESS)\n" + indent
            + "    if (" + c.handle + ") Networking::ConnectionRPC::Func_RegisterNetworkFunction(" + c.handle + ");\n"
            + indent + "#endif\n";
    state.out.Declarations += inNamespace ? "}\n" : "\n";
}

void SourceGenerator::GenerateEnum(Context& c)
{
    Root::APINode& node = c.node;
    GeneratorState& state = c.state;
    Node parent = ParentOf(node);
    const bool inNamespace = IsKind(parent.Ptr(), Enum_APINodeType::E_namespace);
    const bool isFlags = node.Is(Enum_APINodeType::E_flags);
    const String U = UnderlyingType(node);
    const bool wide = isFlags && node.Children.size() >= 33;
    const String& indent = c.indent;
    String text = inNamespace ? "namespace " + state.RootNode->Name + " {\n" : String();
    text += indent + "enum class Enum_" + c.name + " : " + U + " {\n";
    bool anyValue = false;
    const auto& constants = c.localLists.Constants;
    for (size_t k = 0; k < constants.size(); ++k) {
        const ConstantRecord& constant = constants[k];
        if (!constant.description.empty())
            text += indent + "//" + CommentText(constant.description) + "\n";
        String value = constant.value;
        anyValue = anyValue || !value.empty();
        if (value.empty())
            value = isFlags ? "(" + String(wide ? "1ULL" : "1U") + " << " + std::to_string(k) + ")" : std::to_string(k);
        text += "    " + indent + "E_" + constant.name + " = " + value + ",\n";
    }
    text += indent + "};\n";
    String names;
    if (!anyValue) {
        text += indent
            + (inNamespace ? "extern const QEN::StringArray EnumNames_" : "static const QEN::StringArray EnumNames_")
            + c.name + ";\n";
        names = "QEN::StringArray const " + c.prefix + "EnumNames_" + c.name + " = {\n";
        for (const ConstantRecord& constant : constants)
            names += indent + "\"" + constant.name + "\",\n";
        names += "};\n\n";
    }
    if (!inNamespace) {
        state.out.Declarations += text + "\n";
        state.out.Definitions += names;
    } else {
        c.local.Declarations += text + "}\n";
        c.local.Definitions += names;
    }
    if (isFlags) {
        const String F = c.prefix + "Enum_" + c.name;
        String o;
        o += "inline " + U + " operator&(" + F + " a, " + F + " b) { return static_cast<" + U + ">(static_cast<" + U
            + ">(a) & static_cast<" + U + ">(b)); }\n";
        o += "inline " + U + " operator&(" + F + " a, " + U + " b) { return static_cast<" + U + ">(static_cast<" + U
            + ">(a) & b); }\n";
        o += "inline " + U + " operator&(" + U + " a, " + F + " b) { return static_cast<" + U + ">(a & static_cast<" + U
            + ">(b)); }\n";
        o += "inline " + F + " operator|(" + F + " a, " + F + " b) { return static_cast<" + F + ">(static_cast<" + U
            + ">(a)|static_cast<" + U + ">(b)); }\n";
        o += "inline " + F + " operator|(" + F + " a, " + U + " b) { return static_cast<" + F + ">(static_cast<" + U
            + ">(a)|b); }\n";
        o += "inline " + F + " operator|(" + U + " a, " + F + " b) { return static_cast<" + F + ">(a|static_cast<" + U
            + ">(b)); }\n";
        o += "inline " + F + " operator&=(" + F + "& a, " + F + " b) { return a = static_cast<" + F + ">(a&b); }\n";
        o += "inline " + F + " operator|=(" + F + "& a, " + F + " b) { return a = a|b; }\n";
        o += "inline " + F + " operator~(" + F + " e) { return static_cast<" + F + ">(~static_cast<" + U + ">(e)); }\n";
        o += "inline bool operator==(" + U + " a, " + F + " b) { return a == static_cast<" + U + ">(b); }\n";
        o += "inline bool operator==(" + F + " a, " + U + " b) { return static_cast<" + U + ">(a) == b; }\n";
        o += "inline bool operator!=(" + U + " a, " + F + " b) { return a != static_cast<" + U + ">(b); }\n";
        o += "inline bool operator!=(" + F + " a, " + U + " b) { return static_cast<" + U + ">(a) != b; }\n";
        o += "\n";
        if (inNamespace)
            c.local.InlineDefinitions += o;
        else
            state.out.InlineDefinitions += o;
    }
}

void SourceGenerator::GenerateEvent(Context& c)
{
    Root::APINode& node = c.node;
    if (FlagsOf(node) & Bits::override)
        return;
    const String E = "evt_" + c.name;
    const bool editor = (FlagsOf(node) & Bits::editor) != 0;
    c.state.out.Events += CommentLine(node, c.indent) + c.indent + "StrongPtr<Root::Script> " + E + ";\n";
    String statement;
    if (editor)
        statement += c.indent + "#if defined(QEN_EDITOR) || defined(QEN_PROCESS)\n";
    statement += c.indent + "SerializeEvent(serial, \"Event_" + c.name + "\", " + c.handle + ", " + E + ");\n";
    if (editor)
        statement += c.indent + "#endif\n";
    c.state.out.SerializeStatements += statement;
    c.state.out.CopyEventsStatements += c.indent + "if (Other." + E + ") " + E + " = Other." + E + "->Func__Clone();\n";
}

} // namespace Bindgen
