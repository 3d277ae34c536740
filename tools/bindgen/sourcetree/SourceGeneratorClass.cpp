// Binding source generator: the texts of namespaces and classes.
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include "Base/Files.h"
#include "Base/Log.h"
#include "tools/bindgen/sourcetree/SourceGeneratorInternal.h"

#include <algorithm>
#include <set>

namespace Bindgen {

using Root::Enum_APINodeType;
using Root::Enum_LogLevel;
using Root::Enum_LogProcess;

namespace {

struct SpecialMembers {
    Node copyOwner;
    Node moveOwner;
    Node equalityOwner;
    bool hasEvent = false;
};

SpecialMembers FindSpecialMembers(Root::APINode& node)
{
    SpecialMembers found;
    std::set<const Root::APINode*> seen;
    for (Node current = node.Self(); current && seen.insert(current.Ptr()).second; current = TypeOf(*current)) {
        if (!current->Is(Enum_APINodeType::E_class))
            break;
        for (const Node& child : current->Children) {
            if (!child)
                continue;
            if (!found.copyOwner && IsSpecialMember(*child, "_Copy"))
                found.copyOwner = current;
            if (!found.moveOwner && IsSpecialMember(*child, "_Move"))
                found.moveOwner = current;
            if (!found.equalityOwner && IsSpecialMember(*child, "_Equal"))
                found.equalityOwner = current;
            if (child->Is(Enum_APINodeType::E_event))
                found.hasEvent = true;
        }
    }
    return found;
}

} // namespace

void SourceGenerator::OpenClass(Context& c)
{
    Root::APINode& node = c.node;
    const bool isStruct = (FlagsOf(node) & Bits::structure) != 0;
    Node base = TypeOf(node);
    String& header = c.local.Declarations;
    String& source = c.local.Definitions;
    header += "namespace " + c.state.RootNode->Name + " {\n";
    header += "class " + c.name;
    if (base)
        header += " : public " + c.types.T;
    else if (!isStruct)
        header += " : public QEN::Abstract";
    header += " {\npublic:\n";
    if (!HasSecretScope(node)) {
        header += "    static WeakPtr<Root::APINode> sType;\n\n";
        source += "class WeakPtr<Root::APINode> " + c.fullName + "::sType;\n\n";
        header += isStruct ? "    const WeakPtr<Root::APINode>& GetType(bool baseType = false) const;\n\n"
                           : "    virtual const WeakPtr<Root::APINode>& GetType(bool baseType = false) const;\n\n";
        String body = "const class WeakPtr<Root::APINode>& " + c.fullName + "::GetType(bool baseType) const {\n";
        if (!isStruct)
            body += "    #ifndef QEN_INCEPTION\n"
                    "        if (mMeta && mMeta->GetOverrideType() && !baseType) return mMeta->GetOverrideType();\n"
                    "    #endif\n";
        body += "    return sType;\n}\n\n";
        if (FlagsOf(node) & Bits::customtype) {
            c.expectedEntries.push_back("CustomGetType.cpp");
            QEN::CreateFolders(c.path);
            m_writer.WriteGeneratedFile(c.path + "/CustomGetType.cpp", GeneratedFileWriter::Marker + body, true);
            c.local.Includes
                += "#include \"API/" + c.state.RootNode->Name + "/" + c.relativePath + "/CustomGetType.cpp\"\n";
        } else {
            source += body;
        }
    }
    if (!isStruct) {
        header += "    virtual void Overwrite(StrongPtr<Abstract> other);\n\n";
        source += "void " + c.fullName + "::Overwrite(StrongPtr<Abstract> other) {\n    *this = *StaticCast<"
            + c.fullName + ">(other).Ptr();\n}\n\n";
    }
}

void SourceGenerator::CloseClass(Context& c)
{
    Root::APINode& node = c.node;
    GeneratorState& state = c.state;
    const bool isStruct = (FlagsOf(node) & Bits::structure) != 0;
    Node baseNode = TypeOf(node);
    const String base = baseNode ? IdentifierPath(*baseNode) : String();
    const bool realBase = baseNode && !baseNode->Is(Enum_APINodeType::E_type);
    const String& indent = c.indent;
    const String& name = c.name;
    const String& full = c.fullName;
    String& header = c.local.Declarations;
    String& source = c.local.Definitions;

    c.local.ForwardDeclarations += indent + "class " + name + ";\n";
    if (!HasSecretScope(node)) {
        String line;
        Node constructor = node.GeneratedFunctions.size() > 0 ? node.GeneratedFunctions[0].lock() : nullptr;
        if (!isStruct && constructor)
            line = indent + "gAPI->RegisterType<" + full + ">(\"" + c.dottedName + "\");\n";
        else
            line = indent + "gAPI->RegisterStruct<" + full + ">(\"" + c.dottedName + "\");\n";
        if (GeneratedOf(node) & Bits::gPrimary)
            c.local.Registration += line;
        else
            c.local.Preregistration += line;
    }
    const SpecialMembers special = FindSpecialMembers(node);

    if (!state.HasDefaultConstructor) {
        header += indent + "void Constructor();\n\n";
        source += "void " + full + "::Constructor() {\n";
        if (baseNode)
            source += indent + base + "::Constructor();\n";
        if (isStruct)
            source += c.local.MemberInits;
        if (!baseNode && !isStruct)
            source += indent + "Abstract::Constructor();\n";
        source += "}\n\n";
    }
    if (state.HasDestructor || !c.local.TickUnregistrations.empty()) {
        header += isStruct ? indent + "~" + name + "();\n\n" : indent + "virtual ~" + name + "();\n\n";
        source += full + "::~" + name + "() {\n" + (state.HasDestructor ? indent + "Destructor();\n" : String())
            + c.local.TickUnregistrations + "}\n\n";
    }
    if (isStruct) {
        const auto& counts = c.localLists.ConstructorRequiredCounts;
        if (counts.empty() || *std::min_element(counts.begin(), counts.end()) >= 1) {
            header += indent + name + "();\n\n";
            source += full + "::" + name + "() {\n" + indent + "Constructor();\n" + c.local.TickRegistrations + "}\n\n";
        }
        for (size_t i = 0; i < c.localLists.ConstructorDeclParams.size(); ++i) {
            header += indent + name + "(" + c.localLists.ConstructorDeclParams[i] + ");\n\n";
            source += full + "::" + name + "(" + c.localLists.ConstructorDefParams[i] + ") {\n" + indent
                + "Constructor(" + c.localLists.ConstructorArgNames[i] + ");\n" + c.local.TickRegistrations + "}\n\n";
        }
        auto ownerCall = [&](const Node& owner, const char* function) {
            if (owner.Ptr() == &node)
                return indent + function + "(Other);\n";
            return indent + function + "(StaticCast<" + IdentifierPath(*owner) + ">(Other));\n";
        };
        const String destructorLine = state.HasDestructor ? indent + name + "::Destructor();\n" : String();
        if (special.copyOwner) {
            const String call = ownerCall(special.copyOwner, "CopyConstructor");
            header += indent + name + "(const " + full + "& Other);\n\n";
            source += full + "::" + name + "(const " + full + "& Other) {\n" + c.local.CopyStatements + call + "}\n\n";
            header += indent + full + "& operator=(const " + full + "& Other);\n\n";
            source += full + "& " + full + "::operator=(const " + full + "& Other) {\n" + destructorLine
                + c.local.CopyStatements + call + indent + "return *this;\n}\n\n";
        }
        if (special.moveOwner) {
            const String call = ownerCall(special.moveOwner, "MoveConstructor");
            header += indent + name + "(" + full + "&& Other);\n\n";
            source += full + "::" + name + "(" + full + "&& Other) {\n" + destructorLine + c.local.MoveStatements + call
                + "}\n\n";
            header += indent + full + "& operator=(" + full + "&& Other);\n\n";
            source += full + "& " + full + "::operator=(" + full + "&& Other) {\n" + c.local.MoveStatements + call
                + indent + "return *this;\n}\n\n";
        }
    } else {
        header += indent + "template<typename T, class... Types> friend StrongPtr<T> QEN::NewPtr(Types&&... Args);\n";
        header += indent + "template<typename T> friend void QEN::DeletePtr(T* ptr);\n\n";
        c.local.DataMembers += indent + "void* operator new(size_t) = delete;\n" + indent
            + "void* operator new[](size_t) = delete;\n" + indent + "void operator delete(void*) = delete;\n" + indent
            + "void operator delete[](void*) = delete;\n\n";
        header += indent + name + "();\n\n";
        source += full + "::" + name + "() {\n" + c.local.MemberInits + "}\n\n";
        header += indent + "void PostInit();\n\n";
        source += "void " + full + "::PostInit() {\n"
            + (baseNode ? indent + base + "::PostInit();\n" : indent + "Abstract::PostInit();\n")
            + c.local.TickRegistrations + "}\n\n";
        if (special.hasEvent) {
            header += indent + "virtual void CopyEvents();\n\n";
            source += "void " + full + "::CopyEvents() {\n"
                + (baseNode ? indent + base + "::CopyEvents();\n" : indent + "Abstract::CopyEvents();\n")
                + ReplaceAllText(c.local.CopyEventsStatements, "Other.", "") + "}\n\n";
        }
        bool pureVirtual = false;
        for (const Node& child : node.Children) {
            if (child && child->Is(Enum_APINodeType::E_function) && (FlagsOf(*child) & Bits::isVirtual)
                && (FlagsOf(*child) & Bits::pure))
                pureVirtual = true;
        }
        if (!pureVirtual) {
            header += "    virtual StrongPtr<Abstract> AbstractClone() const;\n\n";
            source += "StrongPtr<Abstract> " + full + "::AbstractClone() const {\n" + indent + "StrongPtr<" + full
                + "> mWeakThis = NewPtr<" + full + ">(*this);\n";
            if (!special.copyOwner)
                source += indent + "mWeakThis->CopyConstructor(static_cast<const Abstract&>(*this));\n";
            else if (special.copyOwner.Ptr() != &node)
                source += indent + "mWeakThis->CopyConstructor(static_cast<const " + IdentifierPath(*special.copyOwner)
                    + "&>(*this));\n";
            else
                source += indent + "mWeakThis->CopyConstructor(*this);\n";
            source += indent + "mWeakThis->PostInit();\n" + indent + "return mWeakThis;\n}\n\n";
        }
        header += "    WeakPtr<" + full + "> GetThis() const;\n\n";
        source += "WeakPtr<" + full + "> " + full + "::GetThis() const {\n" + indent + "return mWeakThis;\n}\n\n";
    }

    header += indent + "bool operator==(const " + full + "& other) const;\n\n";
    header += indent + "bool operator!=(const " + full + "& other) const;\n\n";
    String equality = c.local.EqualityStatements;
    if (realBase)
        equality = indent + "if (*static_cast<const " + base + "*>(this) != static_cast<const " + base
            + "&>(other)) return false;\n" + equality;
    if (!equality.empty() || special.equalityOwner || !isStruct) {
        source += "bool " + full + "::operator==(const " + full + "& other) const {\n" + equality;
        if (special.equalityOwner.Ptr() == &node || (!isStruct && !baseNode))
            source += "    if (!Equality(other)) return false;\n";
        source += indent + "return true;\n}\n\n";
        source += "bool " + full + "::operator!=(const " + full + "& other) const {\n" + indent
            + "return !(*this == other);\n}\n\n";
    } else {
        source += "bool " + full + "::operator==(const " + full + "& other) const {\n" + indent
            + "return this == &other;\n}\n\n";
        source += "bool " + full + "::operator!=(const " + full + "& other) const {\n" + indent
            + "return this != &other;\n}\n\n";
    }

    header += isStruct ? indent + "void Serialize(QEN::Serial* serial);\n\n"
                       : indent + "virtual void Serialize(QEN::Serial* serial);\n\n";
    source += "void " + full + "::Serialize(Serial* serial) {\n";
    if (!isStruct) {
        if (FlagsOf(node) & Bits::domain)
            source += "    serial->SetDomain(StaticCast<Abstract>(GetThis()));\n";
        source += "    serial->SetThis(StaticCast<Abstract>(GetThis()));\n";
    }
    source += c.local.SerializeStatements;
    if (FlagsOf(node) & Bits::customserial) {
        source += "    SerializeCustom(serial);\n";
        header += indent + "void SerializeCustom(QEN::Serial* serial);\n\n";
    }
    if (realBase)
        source += indent + base + "::Serialize(serial);\n";
    else if (!isStruct)
        source += indent + "Abstract::Serialize(serial);\n";
    source += "}\n";
    if (FlagsOf(node) & Bits::customserial) {
        c.expectedEntries.push_back("SerializeCustom.cpp");
        QEN::CreateFolders(c.path);
        m_writer.WriteGeneratedFile(c.path + "/SerializeCustom.cpp",
            String(GeneratedFileWriter::Marker) + "void " + full + "::SerializeCustom(Serial* serial) {\n\n}\n", true);
        c.local.Includes
            += "#include \"API/" + state.RootNode->Name + "/" + c.relativePath + "/SerializeCustom.cpp\"\n";
    }
}

void SourceGenerator::CloseNamespace(Context& c)
{
    GeneratorTexts& local = c.local;
    if (local.Registration.empty() && local.Preregistration.empty() && local.SerializeStatements.empty())
        return;
    const String& name = c.name;
    local.Declarations += "namespace " + name + " {\n";
    if (!local.SerializeStatements.empty()) {
        if (name == "Root" || name == "GUI")
            QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error,
                "Plug-ins used by the editor processor cannot be serialized. This is due to the following:\n"
                    + local.SerializeStatements);
        local.Declarations += "    void Serialize(QEN::Serial* serial);\n";
        local.Definitions += "void " + name + "::Serialize(Serial* serial) {\n" + local.SerializeStatements + "}\n\n";
        local.Preregistration += "    Root::SystemInfo::Func_RegisterPlugin(\"" + name + "\");\n";
    }
    local.Declarations += "    void Preregister();\n    void Register();\n";
    local.Definitions += local.ScripterCallers;
    local.Definitions += "void " + name + "::Preregister() {\n" + local.Preregistration + "}\n\n";
    local.Definitions += "void " + name + "::Register() {\n" + local.Registration + "}\n\n";
    local.Declarations += "}\n";
}

} // namespace Bindgen
