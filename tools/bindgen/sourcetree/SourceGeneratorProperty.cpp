// Binding source generator: the texts of a property (storage, accessors, comparison, copying, serialization).
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/sourcetree/SourceGeneratorInternal.h"

namespace Bindgen {

using Root::Enum_APINodeType;

namespace {

bool IsApiNodeReference(Root::APINode& property)
{
    Node type = TypeOf(property);
    if (!(FlagsOf(property) & Bits::resource) || !type)
        return false;
    Node apiNode = QEN::gAPI ? QEN::gAPI->Find("Root.APINode") : nullptr;
    return apiNode && type.Ptr() == apiNode.Ptr();
}

String FirstConstantName(const Node& type)
{
    for (const Node& child : type->Children) {
        if (child && child->Is(Enum_APINodeType::E_const))
            return child->Name;
    }
    return {};
}

String FloatLiteral(const String& value)
{
    return value.find('.') != String::npos ? value + "f" : value + ".f";
}

} // namespace

void SourceGenerator::GenerateProperty(Context& c)
{
    Root::APINode& node = c.node;
    GeneratorState& state = c.state;
    const uint32_t flags = FlagsOf(node);
    const uint32_t generated = GeneratedOf(node);
    const TypeTexts& t = c.types;
    Node type = TypeOf(node);
    Node parent = ParentOf(node);
    const bool inNamespace = IsKind(parent.Ptr(), Enum_APINodeType::E_namespace);
    const String& name = c.name;
    const String& indent = c.indent;
    const String& prefix = c.prefix;
    const bool reference = IsApiNodeReference(node);
    const bool isArray = (flags & Bits::array) != 0;

    String m;
    if (inNamespace)
        m = "g_" + name;
    else if (c.isStatic)
        m = "s_" + name;
    else
        m = node.Get_Union().empty() ? "m_" + name : "m_" + node.Get_Union() + ".m_" + name;

    if (inNamespace) {
        if (generated & Bits::gInstance)
            state.out.Registration
                += t.smart ? indent + m + " = " + t.T0 + "::Func__New();\n" : indent + m + " = new " + t.T0 + "();\n";
        else if (generated & Bits::gResource)
            state.out.Registration += indent + m + " = " + t.T0 + "::Func_FindURI("
                + QuotedLiteral(node.Get_Description()) + ", " + t.T0 + "::sType);\n";
        state.out.Declarations += "namespace " + state.RootNode->Name + " {\n";
    }

    const bool handWritten = (flags & (Bits::readonly | Bits::scripted | Bits::transparent)) != 0;
    const bool unstored = (flags & (Bits::readonly | Bits::transparent)) != 0;
    const bool spawn = (generated & Bits::gSpawn) != 0;
    const String keyword = handWritten ? String(GeneratedFileWriter::Marker) : String("inline ");
    String& bodies = handWritten ? c.local.Definitions : state.out.InlineDefinitions;
    const String comment = CommentLine(node, indent);
    const String plainComment = CommentLine(node, "");
    Node parentType = parent ? TypeOf(*parent) : nullptr;
    const String parentTypePath = parentType ? IdentifierPath(*parentType) : String();

    // Getter.
    {
        const String returned = unstored ? t.V : t.R;
        state.out.Declarations += comment + indent + c.modifier + returned + " Get_" + name + "();\n\n";
        String lines;
        if (spawn) {
            lines = indent + "return " + parentTypePath + "::Get_" + name + "()" + ";\n";
        } else if (unstored) {
            if (flags & (Bits::pointer | Bits::weak | Bits::cpointer))
                lines = indent + "return nullptr;\n";
            else if (isArray)
                lines = indent + "return QEN::Array<" + t.T0 + ">();\n";
            else if (type && type->Is(Enum_APINodeType::E_enum))
                lines = indent + "return " + t.T0 + "::E_" + FirstConstantName(type) + ";\n";
            else if (type && type->Is(Enum_APINodeType::E_flags))
                lines = indent + "return (" + t.T0 + ")0;\n";
            // A text built from 0 would read a null character pointer.
            else if (t.pointer && t.V != "Variant" && !TypeIsA(type, "String"))
                lines = indent + "return 0;\n";
            else
                lines = indent + "return " + t.T0 + "();\n";
        } else {
            if (reference && isArray)
                lines += indent + "for (int i = 0; i < (int)" + m + ".size(); ++i) { if (!" + m
                    + ".at(i) && !m__TypeName_" + name + ".at(i).empty()) { " + m
                    + ".at(i) = Root::APINode::Func_FindURI(m__TypeName_" + name + ".at(i)); } }\n";
            else if (reference)
                lines += indent + "if (!" + m + " && !m__TypeName_" + name + ".empty()) { " + m
                    + " = Root::APINode::Func_FindURI(m__TypeName_" + name + "); }\n";
            lines += indent + "return " + m + ";\n";
        }
        bodies += plainComment + keyword + returned + " " + prefix + "Get_" + name + "() {\n" + lines + "}\n\n";
    }
    if (!c.isStatic) {
        const String returned = unstored ? t.V : t.CR;
        state.out.Declarations += indent + returned + " Get_" + name + "() const;\n\n";
        state.out.InlineDefinitions += plainComment + "inline " + returned + " " + prefix + "Get_" + name
            + "() const {\n" + indent + "return const_cast<" + state.Scope + "*>(this)->Get_" + name + "();\n}\n\n";
    }
    if (!(flags & Bits::readonly)) {
        state.out.Declarations += comment + indent + c.modifier + "void Set_" + name + "(" + t.CR + " value);\n\n";
        String lines;
        if (spawn) {
            lines = indent + parentTypePath + "::Set_" + name + "(value);\n";
        } else if (!unstored) {
            lines = indent + m + " = value;\n";
            if (reference && isArray)
                lines += indent + "m__TypeName_" + name + ".resize(" + m + ".size());\n" + indent
                    + "for (int i = 0; i < (int)" + m + ".size(); ++i) { m__TypeName_" + name + ".at(i) = (" + m
                    + ".at(i) ? " + m + ".at(i)->Func_GetURI() : String()); }\n";
            else if (reference)
                lines += indent + "m__TypeName_" + name + " = (" + m + " ? " + m + "->Func_GetURI() : String());\n";
            if (isArray && !(flags & Bits::cpointer)) {
                for (const Node& p : ParentPointerProperties(node))
                    lines += indent + "for (auto& i : " + m + ") i" + (t.smart ? "->Set_" : ".Set_")
                        + ParentSetterCall(*p, *parent) + ";\n";
            }
        }
        bodies
            += plainComment + keyword + "void " + prefix + "Set_" + name + "(" + t.CR + " value) {\n" + lines + "}\n\n";
    }
    if (isArray && !(flags & Bits::readonly) && !c.isStatic) {
        const String element = unstored ? t.T : t.elementConst;
        for (const char* accessor : { "Func__GetAt_", "Func__GetBackAt_" }) {
            state.out.Declarations += indent + c.modifier + element + " " + accessor + name + "(int Index) const;\n\n";
            state.out.InlineDefinitions += "inline " + element + " " + prefix + accessor + name
                + "(int Index) const {\n" + indent + "return const_cast<" + state.Scope + "*>(this)->" + accessor + name
                + "(Index);\n}\n\n";
        }
        state.out.Declarations += indent + c.modifier + "int Func__Size_" + name + "() const;\n\n";
        state.out.InlineDefinitions += "inline int " + prefix + "Func__Size_" + name + "() const {\n"
            + (unstored ? indent + "return const_cast<" + state.Scope + "*>(this)->Func__Size_" + name + "();\n"
                        : indent + "return (int)" + m + ".size();\n")
            + "}\n\n";
    }

    if (!unstored && !spawn) {
        // Initializer from the default.
        String initializer;
        const String& value = node.Default;
        if (!value.empty()) {
            if (value == "new") {
                if (t.smart && !c.isStatic)
                    initializer = " = " + t.T0 + "::Func__New()";
                else if (t.smart)
                    state.out.Registration += indent + prefix + "Set_" + name + "(" + t.T0 + "::Func__New());\n";
                else
                    initializer = " = new " + t.T0 + "()";
            } else if (value == "null") {
                initializer = " = nullptr";
            } else if (flags & (Bits::pointer | Bits::weak)) {
                initializer = " = " + t.T0 + "::Func_FindURI(" + value + ", " + t.T0 + "::sType)";
            } else if (type && type->Get_IsEnumInt()) {
                const String matched = MatchEnumConstants(type, value);
                initializer = matched.empty() ? " = (" + t.T0 + ")" + value : " = " + matched;
            } else if (IsIntrinsicNamed(type, "float")) {
                initializer = " = " + FloatLiteral(value);
            } else {
                initializer = " = " + value;
            }
        } else if (!isArray) {
            if (flags & Bits::cpointer)
                initializer = " = nullptr";
            else if (type && type->Is(Enum_APINodeType::E_enum))
                initializer = " = " + t.T0 + "::E_" + FirstConstantName(type);
            else if (type && type->Is(Enum_APINodeType::E_flags))
                initializer = " = (" + t.T0 + ")0";
            else if (t.pointer && !t.smart && t.V != "Variant" && !TypeIsA(type, "String"))
                initializer = " = 0";
        }
        const bool overrideSwitch = (flags & Bits::style) || ((generated & Bits::gUser) && (flags & Bits::override));
        const String typeNames = isArray ? "QEN::Array<String> " : "String ";
        if (c.isStatic) {
            if (!inNamespace) {
                c.state.out.DataMembers += comment + indent + "static " + t.V + " " + m + ";\n";
                if (overrideSwitch)
                    state.out.DataMembers += indent + "static bool m__Override_" + name + ";\n";
                if (reference)
                    state.out.DataMembers += indent + "static " + typeNames + prefix + "m__TypeName_" + name + ";\n";
            } else {
                state.out.Declarations += comment + indent + "extern " + t.V + " " + m + ";\n";
                if (overrideSwitch)
                    state.out.Declarations += indent + "extern bool m__Override_" + name + ";\n";
                if (reference)
                    state.out.Declarations += "extern " + typeNames + prefix + "m__TypeName_" + name + ";\n";
                state.out.Declarations += "\n";
            }
            state.out.Definitions += t.V + " " + prefix + m + initializer + ";\n";
            if (overrideSwitch)
                state.out.Definitions += "bool " + prefix + "m__Override_" + name + " = false;\n";
            if (reference)
                state.out.Definitions += typeNames + prefix + "m__TypeName_" + name + ";\n";
            state.out.Definitions += "\n";
        } else {
            if (!(flags & Bits::override)) {
                state.out.DataMembers += comment;
                Node previous = node.Get_Previous();
                if (!node.Get_Union().empty() && (!previous || previous->Get_Union().empty()))
                    state.out.DataMembers += indent + "union Union_" + node.Get_Union() + " {\n" + indent + "~Union_"
                        + node.Get_Union() + "() {}\n" + indent + "Union_" + node.Get_Union() + "() {}\n";
                state.out.DataMembers += indent + t.V + " " + (node.Get_Union().empty() ? m : "m_" + name) + ";\n";
                if (flags & Bits::style) {
                    if (!node.Get_Union().empty()) {
                        QEN::Log(Root::Enum_LogProcess::E_Engine, Root::Enum_LogLevel::E_Fatal,
                            "Failed assertion: state.node->Get_Union().empty()");
                        QEN::FatalExit();
                    }
                    state.out.DataMembers += indent + "bool m__Override_" + name + ";\n";
                }
                if (reference)
                    state.out.DataMembers += indent + typeNames + "m__TypeName_" + name + ";\n";
            }
            if (node.Get_Union().empty()) {
                if (!initializer.empty())
                    state.out.MemberInits += indent + m + initializer + ";\n";
                if (overrideSwitch)
                    state.out.MemberInits += indent + "m__Override_" + name + " = false;\n";
            } else if (!(flags & Bits::override)) {
                Node next = node.Get_Next();
                if (!next || next->Get_Union().empty())
                    state.out.DataMembers += indent + "} m_" + node.Get_Union() + ";\n";
            }
        }
        if (!(flags & Bits::override)) {
            if (!(flags & (Bits::isStatic | Bits::parent | Bits::nonequal))) {
                String statement;
                if (isArray && (flags & Bits::pointer))
                    statement = "if (!ArrayObjectEquals(" + m + ", other." + m + ")) return false;\n";
                else if (isArray && reference)
                    statement = "if (!ArrayEquals(" + m + ", other." + m + ") && !ArrayEquals(m__TypeName_" + name
                        + ", other.m__TypeName_" + name + ")) return false;\n";
                else if (isArray)
                    statement = "if (!ArrayEquals(" + m + ", other." + m + ")) return false;\n";
                else if (flags & Bits::pointer)
                    statement = "if (!ObjectEquals(" + m + ", other." + m + ")) return false;\n";
                else if (reference)
                    statement = "if (" + m + " != other." + m + " && m__TypeName_" + name + " != other.m__TypeName_"
                        + name + ") return false;\n";
                else
                    statement = "if (" + m + " != other." + m + ") return false;\n";
                state.out.EqualityStatements += indent + statement;
                if (flags & Bits::style)
                    state.out.EqualityStatements
                        += indent + "if (m__Override_" + name + " != other.m__Override_" + name + ") return false;\n";
            }
            if (node.Get_Union().empty() && parent && (FlagsOf(*parent) & Bits::structure))
                state.out.CopyStatements += indent + m + " = Other." + m + ";\n";
            state.out.MoveStatements += indent + m + " = std::move(Other." + m + ");\n";
        }
    }
    if (inNamespace)
        state.out.Declarations += "}\n";
    GeneratePropertySerialization(c);
}

void SourceGenerator::GeneratePropertySerialization(Context& c)
{
    Root::APINode& node = c.node;
    const uint32_t flags = FlagsOf(node);
    if (!((flags & Bits::transparent) || !(flags & Bits::readonly)))
        return;
    if (flags & (Bits::customserial | Bits::isStatic | Bits::transient | Bits::override))
        return;
    const TypeTexts& t = c.types;
    Node type = TypeOf(node);
    Node parent = ParentOf(node);
    const String& name = c.name;
    const String& indent = c.indent;
    const String& prefix = c.prefix;
    const bool transparent = (flags & Bits::transparent) != 0;
    const bool isArray = (flags & Bits::array) != 0;
    const bool reference = IsApiNodeReference(node);
    String m;
    if (IsKind(parent.Ptr(), Enum_APINodeType::E_namespace))
        m = "g_" + name;
    else
        m = node.Get_Union().empty() ? "m_" + name : "m_" + node.Get_Union() + ".m_" + name;
    if (transparent && (flags & (Bits::connection | Bits::array | Bits::dynamic)))
        return;
    String statement;
    if (flags & Bits::parent) {
        statement = indent + "if (serial->IsParenting()) " + m + " = serial->GetParent<" + t.T0 + ">();\n";
    } else {
        String X;
        if ((flags & (Bits::scripted | Bits::transparent)) || reference)
            X = ", this, &" + prefix + "Get_" + name + ", &" + prefix + "Set_" + name;
        const String D = node.Get_SerialDefault().empty() ? node.Default : node.Get_SerialDefault();
        const String U = type && type->Get_IsEnumInt() ? UnderlyingType(*type) : String("enum_int");
        if (!D.empty()) {
            const String matched = type && type->Get_IsEnumInt() ? MatchEnumConstants(type, D) : String();
            if (!matched.empty())
                X += ", (" + U + ")(" + matched + ")";
            else if (D == "new") {
            } else if (D == "null")
                X += ", nullptr";
            else if (IsIntrinsicNamed(type, "float"))
                X += ", " + (D.find('.') != String::npos ? D + "f" : D + ".f");
            else if (TypeIsA(type, "String"))
                X += ", String(" + D + ")";
            else
                X += ", " + D;
        }
        const String value
            = transparent ? "(" + t.A + "&)byref<" + t.A + ">(" + prefix + "Get_" + name + "())" + X : m + X;
        const String resourceValue
            = transparent ? "(" + t.B + "&)byref<" + t.B + ">(" + prefix + "Get_" + name + "())" + X : m + X;
        statement = indent + (transparent ? "if (serial->IsProcessor()) " : "");
        const uint32_t handles = Bits::pointer | Bits::weak;
        if (!(flags & handles)) {
            if (type && type->Is(Enum_APINodeType::E_enum))
                statement += "serial->Serialize(\"" + name + "\", " + type->Func_GetNamesPath() + ", (" + U + "&)"
                    + value + ");\n";
            else if (type && type->Is(Enum_APINodeType::E_flags))
                statement += "serial->SerializeFlags(\"" + name + "\", " + type->Func_GetNamesPath() + ", (" + U + "&)"
                    + value + ");\n";
            else if (t.classObject)
                statement += "serial->SerializeObject(\"" + name + "\", " + value + ");\n";
            else
                statement += "serial->Serialize(\"" + name + "\", " + value + ");\n";
        } else if (flags & Bits::connection) {
            statement += "serial->SerializeConnection(\"" + name + "\", " + m + ");\n";
        } else if (isArray) {
            if (flags & Bits::resource)
                statement += reference ? "serial->SerializeAPINode(\"" + name + "\", " + value + ");\n"
                                       : "serial->SerializeResource(\"" + name + "\", " + m + ");\n";
            else if (flags & Bits::dynamic)
                statement += "serial->SerializeDynamicChildren(\"" + name + "\", " + m + ");\n";
            else
                statement += "serial->SerializeChildren(\"" + name + "\", " + value + ");\n";
        } else if (flags & Bits::dynamic) {
            statement += "serial->SerializeDynamic(\"" + name + "\", " + m + ");\n";
        } else if (flags & Bits::resource) {
            statement += reference ? "serial->SerializeAPINode(\"" + name + "\", " + resourceValue + ");\n"
                                   : "serial->SerializeResource(\"" + name + "\", " + resourceValue + ");\n";
        } else {
            statement += "serial->SerializePointer(\"" + name + "\", " + value + ");\n";
        }
    }
    if (flags & Bits::style)
        statement += indent + "serial->SerializeOverride(\"" + name + "\", m__Override_" + name + ");\n";
    c.state.out.SerializeStatements += statement;
}

} // namespace Bindgen
