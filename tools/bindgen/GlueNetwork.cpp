// The glue of network functions: the dispatch caller run by the RPC connection for a received call, the send form
// that scripts call on a connection, the sender Func__Send_<F> behind it, and the network-function table entry made
// right after the node's record.
#include "tools/bindgen/GlueEmitter.h"

#include "API/Root/tree/APINode.h"
#include "tools/bindgen/TextLiteral.h"

namespace Bindgen {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Node = QEN::StrongPtr<APINode>;

namespace {

// Everything a network function's glue includes: the RPC connection and the adaptor of its dispatch caller.
constexpr const char* kNetworkHeader = "API/Networking/NetworkFunctionGlue.h";
constexpr const char* kRegisterFunction = "Networking::ConnectionRPC::Func_RegisterNetworkFunction";
constexpr const char* kConnectionType = "QEN::StrongPtr<Networking::ConnectionRPC>";

// The typed write of a parameter in the argument stream, as the dispatch side's stream caller reads it back; empty
// for a type that has none.
String TypedWrite(const String& type, const String& name)
{
    static const std::pair<const char*, const char*> writes[] = {
        { "bool", "Func_WriteBool" },
        { "uint8_t", "Func_WriteByte" },
        { "int16_t", "Func_WriteShort" },
        { "int32_t", "Func_WriteInt" },
        { "int64_t", "Func_WriteLong" },
        { "float", "Func_WriteFloat" },
        { "double", "Func_WriteDouble" },
        { "String", "Func_WriteString" },
        { "QEN::Array<bool>", "Func_WriteArrayBool" },
        { "QEN::Array<uint8_t>", "Func_WriteArrayByte" },
        { "QEN::Array<int16_t>", "Func_WriteArrayShort" },
        { "QEN::Array<int32_t>", "Func_WriteArrayInt" },
        { "QEN::Array<int64_t>", "Func_WriteArrayLong" },
        { "QEN::Array<float>", "Func_WriteArrayFloat" },
        { "QEN::Array<double>", "Func_WriteArrayDouble" },
        { "QEN::Array<String>", "Func_WriteArrayString" },
    };
    for (const auto& [written, write] : writes) {
        if (type == written)
            return "    arguments." + String(write) + "(" + name + ");\n";
    }
    if (type == "QEN::Glue::EnumValue")
        return "    arguments.Func_WriteInt(int32_t(" + name + "));\n";
    if (type.rfind("QEN::StrongPtr<", 0) == 0)
        return "    arguments.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(" + name + "));\n";
    if (type.rfind("QEN::WeakPtr<", 0) == 0)
        return "    arguments.Func_WritePointer(QEN::StrongPtr<QEN::Abstract>(" + name + ".lock()));\n";
    return {};
}

// How the sender takes a parameter of the type: numbers by value, the rest by reference.
String SenderParameter(const String& type, const String& name)
{
    static const char* const byValue[] = { "bool", "uint8_t", "int16_t", "int32_t", "int64_t", "float", "double" };
    for (const char* scalar : byValue) {
        if (type == scalar)
            return type + " " + name;
    }
    if (type == "QEN::Glue::EnumValue")
        return "int32_t " + name;
    return "const " + type + "& " + name;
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

bool GlueEmitter::IsNetworkFunction(const APINode& node)
{
    constexpr int32_t peers
        = int32_t(Root::Enum_APINodeNetworkFlags::E_server) | int32_t(Root::Enum_APINodeNetworkFlags::E_client);
    return node.Is(Enum_APINodeType::E_function) && (node.NetworkFlags & peers) != 0;
}

void GlueEmitter::RegisterNetworkFunction(Record& record, Block& block)
{
    if (!record.after.empty()) {
        m_errors.push_back(record.uri + ": a natives hook and the network-function registration share the node");
        return;
    }
    record.after = kRegisterFunction;
    AddCaller(block, { kNetworkHeader }, {}, "kAfter" + std::to_string(++m_adaptorCount),
        String("&") + kRegisterFunction, "QEN::GlueRecord::AfterFunction", {});
}

void GlueEmitter::NetworkFunctionOf(const Node& function, Record& record, Block& block, const String& require)
{
    std::set<String> headers = { kNetworkHeader };
    Owner owner;
    if (!OwnerOf(function, owner, headers)) {
        Require(require, "its owner has no native");
        return;
    }
    // The sender is a member of the function's class, next to the function itself.
    if (owner.module || !function->Has(Enum_APINodeFlags::E_static)) {
        Require(record.uri, "a network function must be a static member of a class");
        return;
    }
    std::vector<std::pair<String, String>> parameters;
    String arguments;
    int index = 0;
    for (const Node& argument : function->Children) {
        if (!argument || !argument->Is(Enum_APINodeType::E_arg))
            continue;
        ++index;
        const String type = StreamTypeText(*argument, headers);
        if (type.empty() || type == "void") {
            Require(require, "argument " + argument->Name + " has no native form");
            return;
        }
        // Description names become parameter names only where they cannot clash with the sender's own.
        const String name = IsIdentifier(argument->Name) && argument->Name != "connection"
                && argument->Name != "arguments" && argument->Name != "function"
            ? argument->Name
            : "argument" + std::to_string(index);
        if (TypedWrite(type, name).empty()) {
            Require(require, "argument " + argument->Name + " has no typed write into a call's arguments");
            return;
        }
        parameters.emplace_back(type, name);
        arguments += ", " + type;
    }

    // The dispatch side: reads every argument, runs the native only for a dispatched call on a connected connection.
    const String number = std::to_string(++m_adaptorCount);
    record.streamCaller = "kStream" + number;
    AddCaller(block, headers,
        "QEN_GLUE_NETWORK_FUNCTION(Adaptor" + number + ", " + (owner.plain ? function->Name : "Func_" + function->Name)
            + ")\n",
        record.streamCaller, "QEN::Glue::StreamCaller<" + owner.type + ", Adaptor" + number + arguments + ">()",
        "Root::APINode::ScripterCallerType", require);

    // The send form: the connection, then the parameters, all required; the sender's answer as 0 or 1.
    const String sender = "Func__Send_" + function->Name;
    const String send = std::to_string(++m_adaptorCount);
    record.luaCaller = "kLuaSend" + send;
    AddCaller(block, headers,
        "QEN_GLUE_FUNCTION(SendAdaptor" + send + ", " + sender + ")\nQEN_GLUE_NAME(Name" + send + ", "
            + QuotedLiteral(owner.type + "::_Send_" + function->Name) + ")\n",
        record.luaCaller,
        "QEN::Glue::LuaCaller<" + owner.type + ", SendAdaptor" + send + ", Name" + send + ", false, "
            + std::to_string(parameters.size() + 1) + ", " + kConnectionType + arguments + ">()",
        "Root::APINode::LuaCallerType", require);

    // The sender, a static member the class declares: the arguments in declaration order, sent with the node.
    String text = "bool " + owner.type + "::" + sender + "(const " + kConnectionType + "& connection";
    for (const auto& [type, name] : parameters)
        text += ", " + SenderParameter(type, name);
    text += ")\n{\n    if (!connection) {\n        Networking::LogNoConnectionToSend(" + QuotedLiteral(sender)
        + ");\n        return false;\n    }\n    Root::StreamMemory arguments;\n"
          "    arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));\n";
    for (const auto& [type, name] : parameters)
        text += TypedWrite(type, name);
    text += "    return connection->Func_SendRPC(" + m_moduleName + "::" + record.handle
        + ", arguments, Root::StreamMemory());\n}\n";
    block.senders.push_back(std::move(text));
}

} // namespace Bindgen
