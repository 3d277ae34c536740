// The glue of network functions: the dispatch caller run by the RPC connection for a received call, the send form
// that scripts call on a connection, the sender Func__Send_<F> behind it, and the network-function table entry made
// right after the node's record.
#include "tools/bindgen/GlueEmitter.h"

#include "tools/bindgen/GlueTemplates.h"
#include "tools/bindgen/Template.h"
#include "tools/bindgen/TextLiteral.h"

namespace Bindgen {

namespace Shape = GlueTemplates;

namespace {

// Everything a network function's glue includes: the RPC connection and the adaptor of its dispatch caller.
constexpr const char* kNetworkHeader = "API/Networking/NetworkFunctionGlue.h";
constexpr const char* kRegisterFunction = "Networking::ConnectionRPC::Func_RegisterNetworkFunction";
constexpr const char* kConnectionType = "QEN::StrongPtr<Networking::ConnectionRPC>";

// The typed write of a parameter in the argument stream, as the dispatch side's stream caller reads it back; empty
// for a type that has none.
String TypedWrite(const NativeType& type, const String& name)
{
    // Numbers and texts, one at a time or as arrays.
    static const std::pair<const char*, const char*> writes[] = {
        { "bool", "Bool" },
        { "uint8_t", "Byte" },
        { "int16_t", "Short" },
        { "int32_t", "Int" },
        { "int64_t", "Long" },
        { "float", "Float" },
        { "double", "Double" },
        { "String", "String" },
    };
    auto write = [](const String& function, const String& value) {
        return RenderTemplate(Shape::kTypedWrite, { { "write", function }, { "value", value } });
    };
    const bool plain = type.holder == NativeType::Holder::Plain;
    if (type.kind == NativeType::Kind::Value && plain) {
        for (const auto& [written, suffix] : writes) {
            if (type.name == written)
                return write(String("Func_Write") + (type.array ? "Array" : "") + suffix, name);
        }
    }
    if (type.kind == NativeType::Kind::Enum)
        return write("Func_WriteInt", RenderTemplate(Shape::kEnumWrite, { { "name", name } }));
    // Objects go as pointers, which the stream swizzles; an array of them has no typed write.
    if (type.array || plain || !(type.kind == NativeType::Kind::Value || type.kind == NativeType::Kind::Object))
        return {};
    return write("Func_WritePointer",
        RenderTemplate(type.holder == NativeType::Holder::Strong ? Shape::kPointerWrite : Shape::kWeakPointerWrite,
            { { "name", name } }));
}

// How the sender takes a parameter of the type: numbers by value, the rest by reference.
String SenderParameter(const NativeType& type, const String& name)
{
    static const char* const byValue[] = { "bool", "uint8_t", "int16_t", "int32_t", "int64_t", "float", "double" };
    if (type.kind == NativeType::Kind::Value && type.holder == NativeType::Holder::Plain && !type.array) {
        for (const char* scalar : byValue) {
            if (type.name == scalar)
                return RenderTemplate(Shape::kValueParameter, { { "type", type.name }, { "name", name } });
        }
    }
    if (type.kind == NativeType::Kind::Enum)
        return RenderTemplate(Shape::kValueParameter, { { "type", "int32_t" }, { "name", name } });
    return RenderTemplate(Shape::kReferenceParameter, { { "type", type.Text() }, { "name", name } });
}

bool IsIdentifier(const String& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

bool GlueEmitter::IsNetworkFunction(const GlueMember& member)
{
    return member.kind == GlueMember::Kind::Function && member.flags.network;
}

void GlueEmitter::RegisterNetworkFunction(Record& record, Block& block)
{
    if (!record.after.empty()) {
        m_errors.push_back(record.uri + ": a natives hook and the network-function registration share the node");
        return;
    }
    record.after = kRegisterFunction;
    AddCaller(block, { kNetworkHeader }, {}, "kAfter" + std::to_string(++m_adaptorCount),
        RenderTemplate(Shape::kAfterExpression, { { "function", kRegisterFunction } }), Shape::kAfterType, {});
}

void GlueEmitter::NetworkFunctionOf(const GlueMember& function, Record& record, Block& block, const String& require)
{
    std::set<String> headers = { kNetworkHeader };
    Owner owner;
    if (!OwnerOf(function, owner, headers)) {
        Require(require, "its owner has no native");
        return;
    }
    // The sender is a member of the function's class, next to the function itself.
    if (owner.module || !function.flags.isStatic) {
        Require(record.uri, "a network function must be a static member of a class");
        return;
    }
    std::vector<std::pair<NativeType, String>> parameters;
    String arguments;
    int index = 0;
    for (const GlueArgument& argument : function.arguments) {
        ++index;
        const NativeType type = NativeTypeOf(argument.type, argument.value, headers);
        if (!type.Carries()) {
            Require(require, "argument " + argument.name + " has no native form");
            return;
        }
        // Description names become parameter names only where they cannot clash with the sender's own.
        const String name = IsIdentifier(argument.name) && argument.name != "connection" && argument.name != "arguments"
                && argument.name != "function"
            ? argument.name
            : "argument" + std::to_string(index);
        if (TypedWrite(type, name).empty()) {
            Require(require, "argument " + argument.name + " has no typed write into a call's arguments");
            return;
        }
        parameters.emplace_back(type, name);
        arguments += ", " + type.Text();
    }

    // The dispatch side: reads every argument, runs the native only for a dispatched call on a connected connection.
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "Adaptor" + number;
    record.streamCaller = "kStream" + number;
    AddCaller(block, headers,
        RenderTemplate(Shape::kNetworkAdaptor,
            { { "adaptor", adaptor }, { "native", owner.plain ? function.name : "Func_" + function.name } }),
        record.streamCaller,
        RenderTemplate(
            Shape::kStreamCaller, { { "class", owner.type }, { "adaptor", adaptor }, { "arguments", arguments } }),
        Shape::kStreamCallerType, require);

    // The send form: the connection, then the parameters, all required; the sender's answer as 0 or 1.
    const String sender = "Func__Send_" + function.name;
    const String send = std::to_string(++m_adaptorCount);
    record.luaCaller = "kLuaSend" + send;
    const String sendAdaptor = "SendAdaptor" + send;
    const String name = "Name" + send;
    AddCaller(block, headers,
        RenderTemplate(Shape::kStaticAdaptor, { { "adaptor", sendAdaptor }, { "native", sender } })
            + RenderTemplate(
                Shape::kName, { { "name", name }, { "text", QuotedLiteral(owner.type + "::_Send_" + function.name) } }),
        record.luaCaller,
        RenderTemplate(Shape::kLuaCaller,
            { { "class", owner.type }, { "adaptor", sendAdaptor }, { "name", name }, { "instance", "false" },
                { "required", std::to_string(parameters.size() + 1) },
                { "arguments", ", " + String(kConnectionType) + arguments } }),
        Shape::kLuaCallerType, require);

    String senderParameters;
    String writes;
    for (const auto& [type, parameter] : parameters) {
        senderParameters += ", " + SenderParameter(type, parameter);
        writes += TypedWrite(type, parameter);
    }
    block.senders.push_back(RenderTemplate(Shape::kSender,
        { { "class", owner.type }, { "sender", sender }, { "connection", kConnectionType },
            { "parameters", senderParameters }, { "senderText", QuotedLiteral(sender) }, { "writes", writes },
            { "module", m_moduleName }, { "handle", record.handle } }));
}

} // namespace Bindgen
