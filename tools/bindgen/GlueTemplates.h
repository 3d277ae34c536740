// The glue's shapes as named templates, filled by the glue emitter from its member records.
#pragma once

namespace Bindgen::GlueTemplates {

// One caller of a member: its adaptor declarations in a file-local namespace, the constant, and for a member that
// must be bound the check that names it.
constexpr const char* kDeclarations = "namespace {\n{{declarations}}} // namespace\n";
constexpr const char* kCaller = "constexpr {{type}} {{name}} = {{expression}};\n";
constexpr const char* kRequired = "static_assert(QEN::Glue::kBound<{{name}}>, {{message}});\n";
constexpr const char* kRequiredMessage
    = "{{uri}} has no native to call: bind it or list it in {{module}}GlueExceptions.txt with the reason";

// An object operation names a native one, which must exist; it has no caller.
constexpr const char* kOperationHeader = "Engine/Lua/GlueOperations.h";
constexpr const char* kOperationCheck = "static_assert(QEN::Glue::{{trait}}<{{class}}>, {{message}});\n";
constexpr const char* kOperationMessage = "{{uri}} stands for the {{operation}} of {{class}}, which the class lacks: "
                                          "give it one or list the member in {{module}}GlueExceptions.txt with the "
                                          "reason";

// The caller types.
constexpr const char* kLuaCallerType = "Root::APINode::LuaCallerType";
constexpr const char* kLuaSetterType = "Root::APINode::LuaSetterType";
constexpr const char* kStreamCallerType = "Root::APINode::ScripterCallerType";
constexpr const char* kPlainType = "bool";
constexpr const char* kFieldType = "QEN::GlueFieldReader";
constexpr const char* kAfterType = "QEN::GlueRecord::AfterFunction";
constexpr const char* kBindType = "QEN::Glue::BindFunction";

// Adaptor declarations.
constexpr const char* kName = "QEN_GLUE_NAME({{name}}, {{text}})\n";
constexpr const char* kMethodAdaptor = "QEN_GLUE_METHOD({{adaptor}}, {{native}})\n";
constexpr const char* kStaticAdaptor = "QEN_GLUE_FUNCTION({{adaptor}}, {{native}})\n";
constexpr const char* kFreeAdaptor = "QEN_GLUE_FREE_FUNCTION({{adaptor}}, {{scope}}::{{native}})\n";
constexpr const char* kConstructorAdaptor = "QEN_GLUE_CONSTRUCTOR({{adaptor}}, {{number}})\n";
constexpr const char* kNetworkAdaptor = "QEN_GLUE_NETWORK_FUNCTION({{adaptor}}, {{native}})\n";
constexpr const char* kLink = "QEN_GLUE_LINK({{adaptor}}, {{field}})\n";
// {{scope}} is empty, STATIC_ or FREE_; {{where}} is the module namespace and a comma for a free accessor.
constexpr const char* kGetter = "QEN_GLUE_{{scope}}GETTER({{adaptor}}, {{where}}{{property}})\n";
constexpr const char* kSetter = "QEN_GLUE_{{scope}}SETTER({{adaptor}}, {{where}}{{property}})\n";
constexpr const char* kOwnerSetter = "QEN_GLUE_OWNER_SETTER({{adaptor}}, {{property}}, {{link}})\n";
constexpr const char* kFreeSetter = "QEN_GLUE_FREE_SETTER({{adaptor}}, {{scope}}, {{property}})\n";
constexpr const char* kArray = "QEN_GLUE_{{scope}}ARRAY({{adaptor}}, {{where}}{{property}})\n";
constexpr const char* kThroughArray = "QEN_GLUE_THROUGH_ARRAY({{adaptor}}, {{property}})\n";
constexpr const char* kNoOperation = "struct {{adaptor}} {\n};\n";

// Caller expressions.
constexpr const char* kBindExpression = "&QEN::Glue::BindType<{{class}}>";
constexpr const char* kAfterExpression = "&{{function}}";
constexpr const char* kLuaGetter = "QEN::Glue::LuaGetter<{{class}}, {{adaptor}}>()";
constexpr const char* kPlainGetter = "QEN::Glue::PlainGetter<{{class}}, {{adaptor}}>()";
constexpr const char* kFieldGetter = "QEN::Glue::RecordField<{{class}}, {{adaptor}}>()";
constexpr const char* kLuaSetter = "QEN::Glue::LuaSetter<{{class}}, {{adaptor}}, {{name}}, {{instance}}, {{type}}>()";
constexpr const char* kLuaSequence = "QEN::Glue::LuaSequence<{{type}}>";
constexpr const char* kLuaArrayCaller = "QEN::Glue::LuaArrayCaller<{{class}}, {{adaptor}}, {{name}}, {{instance}}, "
                                        "QEN::Glue::ArrayOperation::{{operation}}, {{element}}, {{native}}{{link}}>()";
constexpr const char* kLuaCaller
    = "QEN::Glue::LuaCaller<{{class}}, {{adaptor}}, {{name}}, {{instance}}, {{required}}{{arguments}}>()";
constexpr const char* kPlainCall
    = "QEN::Glue::PlainCall<{{class}}, {{adaptor}}, {{name}}, {{instance}}, {{required}}{{arguments}}>()";
constexpr const char* kLuaCloner = "QEN::Glue::LuaCloner<{{class}}>()";
constexpr const char* kLuaCallbackCaller
    = "QEN::Glue::LuaCallbackCaller<{{class}}, &{{module}}::{{handle}}, {{name}}, {{instance}}{{arguments}}>()";
constexpr const char* kStreamCaller = "QEN::Glue::StreamCaller<{{class}}, {{adaptor}}{{arguments}}>()";
constexpr const char* kRecordConstructor = "QEN::Glue::RecordConstructor<{{class}}, {{adaptor}}{{arguments}}>()";

// A network function's sender, a static member its class declares: the arguments written in declaration order,
// then sent with the function's node.
constexpr const char* kSender = R"(bool {{class}}::{{sender}}(const {{connection}}& connection{{parameters}})
{
    if (!connection) {
        Networking::LogNoConnectionToSend({{senderText}});
        return false;
    }
    Root::StreamMemory arguments;
    arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));
{{writes}}    return connection->Func_SendRPC({{module}}::{{handle}}, arguments, Root::StreamMemory());
}
)";
constexpr const char* kTypedWrite = "    arguments.{{write}}({{value}});\n";
constexpr const char* kEnumWrite = "int32_t({{name}})";
constexpr const char* kPointerWrite = "QEN::StrongPtr<QEN::Abstract>({{name}})";
constexpr const char* kWeakPointerWrite = "QEN::StrongPtr<QEN::Abstract>({{name}}.lock())";
constexpr const char* kValueParameter = "{{type}} {{name}}";
constexpr const char* kReferenceParameter = "const {{type}}& {{name}}";

// The registration records, packed: a byte per record saying which pieces it has, then every record's pieces in
// one stream (its URI first, then handle, stream caller and its variant form, Lua caller, Lua setter, after-step and
// field reader, those it has); the plain-caller constant only sets a bit.
constexpr const char* kRecords = R"(constexpr uint8_t {{name}}Bits[] = {
{{bits}}};
constexpr QEN::GluePiece {{name}}Pieces[] = {
{{pieces}}};
constexpr QEN::GlueTable {{name}} { {{name}}Bits, {{name}}Pieces };
)";
constexpr const char* kNoRecords = "constexpr QEN::GlueTable {{name}} {};\n";
constexpr const char* kRecordBits = "    {{bits}},\n";
constexpr const char* kRecordPieces = "   {{pieces}}\n";
constexpr const char* kRecordPiece = " { .{{field}} = {{value}} },";
constexpr const char* kVariantCaller = "QEN::Glue::VariantCaller<{{stream}}>()";
constexpr const char* kHandleDefinition = "QEN_GLUE_HANDLE QEN::StrongPtr<Root::APINode> {{handle}};\n";
constexpr const char* kHandleDeclaration = "extern QEN::StrongPtr<Root::APINode> {{handle}};\n";

// The files.
constexpr const char* kBanner = "// Generated by qen-bindgen from {{input}}: do not edit.\n";
constexpr const char* kIncludes = R"(#include "{{module}}/{{module}}Handles.gen.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/GlueRecords.h"
#include "Engine/Lua/GlueStream.h"
{{headers}}
)";
constexpr const char* kInclude = "#include \"{{header}}\"\n";
// Each class file has a namespace of its own, so that the glue compiles in batches; the class is bound to its node
// before its members, so their glue finds the type.
constexpr const char* kClassFile = R"({{banner}}{{includes}}namespace {{scope}} {

{{prologue}}{{records}}
} // namespace {{scope}}

namespace {{module}} {

{{handles}}
void RegisterMembers_{{class}}()
{
{{bind}}    QEN::RegisterGlueRecords({{scope}}::kRecords, QEN::GluePaths::Lasting);
}

} // namespace {{module}}
{{senders}})";
constexpr const char* kBindClass = "    QEN::Glue::BindClass({{scope}}::kBindType, {{uri}});\n";
constexpr const char* kRegistrationFile = R"({{banner}}{{includes}}namespace {{scope}} {

{{prologue}}{{records}}} // namespace {{scope}}

namespace {{module}} {

{{registers}}
{{handles}}
// One straight run in the description's order: module runs stand where the description declares them.
void RegisterMembers()
{
{{steps}}}

} // namespace {{module}}
)";
constexpr const char* kRegisterDeclaration = "void RegisterMembers_{{class}}();\n";
constexpr const char* kRegisterClassStep = "    RegisterMembers_{{class}}();\n";
constexpr const char* kRegisterRecordsStep
    = "    QEN::RegisterGlueRecords({{scope}}::{{records}}, QEN::GluePaths::Lasting);\n";
constexpr const char* kHandlesFile = R"({{banner}}#pragma once

#include "Base/Ptr.h"

namespace Root {
class APINode;
} // namespace Root

namespace {{module}} {

{{handles}}
} // namespace {{module}}
)";
constexpr const char* kStoreLate = R"(// The Lua caller of {{uri}} is stored after the class's accessor nodes.
void {{function}}(const QEN::StrongPtr<Root::APINode>&)
{
    QEN::CheckPointer({{module}}::{{handle}})->LuaCaller = {{caller}};
}
)";

} // namespace Bindgen::GlueTemplates
