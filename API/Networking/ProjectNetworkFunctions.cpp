// The project's own network functions. Their arguments travel like those of the modules' network functions: typed
// writes in declaration order, pointers as instance ids. The send form of each is a Lua caller of its own, taken from
// a fixed set, since a caller learns nothing of the node it runs for.
#include "API/Networking/ProjectNetworkFunctions.h"

#include "API/Networking/ConnectionRPC.h"
#include "API/Networking/ConnectionRawInternal.h"
#include "API/Networking/NetworkFunctionGlue.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "API/Root/variant/StreamVariants.h"
#include "API/Root/variant/Variant.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

#include <lua.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace Networking {

namespace {

using Root::APINode;
using Root::Enum_APINodeFlags;
using Root::Enum_APINodeType;
using Root::Enum_LogLevel;
using Root::Variant;
using Node = QEN::StrongPtr<APINode>;

// ---- Arguments on the wire -------------------------------------------------------------------------

enum class Wire { None, Bool, Byte, Short, Int, Long, Float, Double, Text, Pointer };

// The wire shape of one argument: an element kind, and whether a whole array of that kind travels.
// The default, Wire::None, marks an argument that cannot travel, and both Send and
// ReadCallArguments test for it before they touch a stream.
struct WireForm {
    Wire kind = Wire::None;
    bool array = false;
};

// The form follows from the declaration alone, so sender and receiver agree as long as they hold
// the same declaration. A "Long" argument flagged as an array gives { Long, true }, an enum gives
// { Int, false }, and an argument whose type no longer locks gives the empty form.
WireForm FormOf(const APINode& argument)
{
    const Node type = argument.Type.lock();
    if (!type)
        return {};
    const bool array = argument.Has(Enum_APINodeFlags::E_array);
    if (type->Is(Enum_APINodeType::E_type)) {
        // Names are compared exactly, case included. LocalizedString shares the Text kind, so it
        // is carried as a plain string.
        static const std::pair<const char*, Wire> intrinsics[] = { { "bool", Wire::Bool }, { "byte", Wire::Byte },
            { "short", Wire::Short }, { "int", Wire::Int }, { "Long", Wire::Long }, { "float", Wire::Float },
            { "double", Wire::Double }, { "String", Wire::Text }, { "LocalizedString", Wire::Text } };
        for (const auto& [name, kind] : intrinsics) {
            if (type->Name == name)
                return { kind, array };
        }
        // An intrinsic type outside the table has no form, whatever flags the argument has.
        return {};
    }
    // Arrays are carried for the intrinsic types above and for nothing else, so an array of enums
    // or of pointers ends here with the empty form.
    if (array)
        return {};
    if (type->Is(Enum_APINodeType::E_enum) || type->Is(Enum_APINodeType::E_flags))
        return { Wire::Int, false };
    // Strong and weak pointers share one kind. A class held by value, or one flagged as a struct,
    // falls through to the empty form.
    const bool handle = argument.Has(Enum_APINodeFlags::E_pointer) || argument.Has(Enum_APINodeFlags::E_weak);
    if (type->Is(Enum_APINodeType::E_class) && handle && !type->Has(Enum_APINodeFlags::E_struct))
        return { Wire::Pointer, false };
    return {};
}

// The stream's array writers take typed arrays, so the variant's elements are converted one by one
// through the given getter. Order and count are kept, and an empty array gives an empty result.
template <class T> QEN::Array<T> ElementsAs(const Variant& value, T (Variant::*get)() const)
{
    QEN::Array<T> elements;
    for (const Variant& element : value.Get_Array())
        elements.push_back((element.*get)());
    return elements;
}

// Send uses this for arguments the script left out, whose defaults are at hand as Variants. The
// cases must stay paired with those in ReadValue: a kind written one way and read another would
// shift the position of each argument after it.
void WriteValue(const WireForm& form, const Variant& value, Root::Stream& stream)
{
    if (form.array) {
        switch (form.kind) {
        case Wire::Bool:
            return stream.Func_WriteArrayBool(ElementsAs(value, &Variant::Get_Bool));
        case Wire::Byte:
            return stream.Func_WriteArrayByte(ElementsAs(value, &Variant::Get_Byte));
        case Wire::Short:
            return stream.Func_WriteArrayShort(ElementsAs(value, &Variant::Get_Short));
        case Wire::Int:
            return stream.Func_WriteArrayInt(ElementsAs(value, &Variant::Get_Int));
        case Wire::Long:
            return stream.Func_WriteArrayLong(ElementsAs(value, &Variant::Get_Long));
        case Wire::Float:
            return stream.Func_WriteArrayFloat(ElementsAs(value, &Variant::Get_Float));
        case Wire::Double:
            return stream.Func_WriteArrayDouble(ElementsAs(value, &Variant::Get_Double));
        case Wire::Text:
            return stream.Func_WriteArrayString(ElementsAs(value, &Variant::Get_String));
        // FormOf sets the array flag for intrinsic kinds alone, so Pointer and None do not come
        // here with it.
        default:
            return;
        }
    }
    switch (form.kind) {
    case Wire::Bool:
        return stream.Func_WriteBool(value.Get_Bool());
    case Wire::Byte:
        return stream.Func_WriteByte(value.Get_Byte());
    case Wire::Short:
        return stream.Func_WriteShort(value.Get_Short());
    case Wire::Int:
        return stream.Func_WriteInt(value.Get_Int());
    case Wire::Long:
        return stream.Func_WriteLong(value.Get_Long());
    case Wire::Float:
        return stream.Func_WriteFloat(value.Get_Float());
    case Wire::Double:
        return stream.Func_WriteDouble(value.Get_Double());
    case Wire::Text:
        return stream.Func_WriteString(value.Get_String());
    case Wire::Pointer:
        return stream.Func_WritePointer(value.Get_Pointer());
    case Wire::None:
        return;
    }
}

// The counterpart of WriteValue and WriteGiven, run on the receiving side. The argument node is
// passed for the pointer case, where the Variant is given the declared type beside the pointer
// read.
Variant ReadValue(const WireForm& form, const APINode& argument, Root::Stream& stream)
{
    if (form.array) {
        switch (form.kind) {
        case Wire::Bool:
            return Variant(stream.Func_ReadArrayBool());
        case Wire::Byte:
            return Variant(stream.Func_ReadArrayByte());
        case Wire::Short:
            return Variant(stream.Func_ReadArrayShort());
        case Wire::Int:
            return Variant(stream.Func_ReadArrayInt());
        case Wire::Long:
            return Variant(stream.Func_ReadArrayLong());
        case Wire::Float:
            return Variant(stream.Func_ReadArrayFloat());
        case Wire::Double:
            return Variant(stream.Func_ReadArrayDouble());
        case Wire::Text:
            return Variant(stream.Func_ReadArrayString());
        default:
            return Variant();
        }
    }
    switch (form.kind) {
    case Wire::Bool:
        return Variant(stream.Func_ReadBool());
    case Wire::Byte:
        return Variant(stream.Func_ReadByte());
    case Wire::Short:
        return Variant(stream.Func_ReadShort());
    case Wire::Int:
        return Variant(stream.Func_ReadInt());
    case Wire::Long:
        return Variant(stream.Func_ReadLong());
    case Wire::Float:
        return Variant(stream.Func_ReadFloat());
    case Wire::Double:
        return Variant(stream.Func_ReadDouble());
    case Wire::Text:
        return Variant(stream.Func_ReadString());
    case Wire::Pointer:
        return Variant(stream.Func_ReadPointer(), argument.Type.lock());
    case Wire::None:
        break;
    }
    return Variant();
}

// A value the script gave, read with the reader the generated glue takes for the argument's kind: a value of the
// wrong Lua type is refused with the text and at the point the generated setters and send forms refuse it.
void WriteGiven(lua_State* state, int index, const WireForm& form, const APINode& argument, Root::Stream& stream)
{
    using QEN::Glue::LuaValue;
    // The same stream writers as in WriteValue, fed straight from the Lua stack. The type read
    // must match the width of the writer, for example int16_t for Short, since the receiver picks
    // its reader from the kind alone.
    if (form.array) {
        switch (form.kind) {
        case Wire::Bool:
            return stream.Func_WriteArrayBool(LuaValue<QEN::Array<bool>>::Read(state, index));
        case Wire::Byte:
            return stream.Func_WriteArrayByte(LuaValue<QEN::Array<uint8_t>>::Read(state, index));
        case Wire::Short:
            return stream.Func_WriteArrayShort(LuaValue<QEN::Array<int16_t>>::Read(state, index));
        case Wire::Int:
            return stream.Func_WriteArrayInt(LuaValue<QEN::Array<int32_t>>::Read(state, index));
        case Wire::Long:
            return stream.Func_WriteArrayLong(LuaValue<QEN::Array<int64_t>>::Read(state, index));
        case Wire::Float:
            return stream.Func_WriteArrayFloat(LuaValue<QEN::Array<float>>::Read(state, index));
        case Wire::Double:
            return stream.Func_WriteArrayDouble(LuaValue<QEN::Array<double>>::Read(state, index));
        case Wire::Text:
            return stream.Func_WriteArrayString(LuaValue<QEN::Array<String>>::Read(state, index));
        default:
            return;
        }
    }
    switch (form.kind) {
    case Wire::Bool:
        return stream.Func_WriteBool(LuaValue<bool>::Read(state, index));
    case Wire::Byte:
        return stream.Func_WriteByte(LuaValue<uint8_t>::Read(state, index));
    case Wire::Short:
        return stream.Func_WriteShort(LuaValue<int16_t>::Read(state, index));
    case Wire::Int:
        return stream.Func_WriteInt(LuaValue<int32_t>::Read(state, index));
    case Wire::Long:
        return stream.Func_WriteLong(LuaValue<int64_t>::Read(state, index));
    case Wire::Float:
        return stream.Func_WriteFloat(LuaValue<float>::Read(state, index));
    case Wire::Double:
        return stream.Func_WriteDouble(LuaValue<double>::Read(state, index));
    case Wire::Text:
        return stream.Func_WriteString(LuaValue<String>::Read(state, index));
    // A weak argument has its own Lua reader, but both branches hand a strong pointer to the same
    // write, so the receiver reads them alike. The lock yields null when the weak target is gone.
    case Wire::Pointer: {
        const Node type = argument.Type.lock();
        if (argument.Has(Enum_APINodeFlags::E_weak))
            return stream.Func_WritePointer(QEN::LuaReadWeakPtrTyped(state, index, type).lock());
        return stream.Func_WritePointer(QEN::LuaReadStrongPtrTyped(state, index, type));
    }
    case Wire::None:
        return;
    }
}

// A function's children may include nodes that are not arguments. Send and ReadCallArguments share
// this test so that both sides count and order the arguments in the same way.
bool IsArgument(const Node& child)
{
    return child && child->Is(Enum_APINodeType::E_arg);
}

// ---- Send forms ------------------------------------------------------------------------------------

struct SendForm {
    // Held weakly, so a slot does not keep its function alive; Send raises a Lua error once the
    // lock fails.
    QEN::WeakPtr<APINode> function;
    // The URI of the sender node, kept as text so that errors can name the send form even after
    // its function is gone.
    String name;
};

// One Lua caller per send form; a project with more network functions than this sends the rest by SendRPC only.
constexpr size_t kSendForms = 256;
// An entry's index is the slot compiled into its caller, so entries are appended and neither moved
// nor removed. Shifting one would make a caller that is already bound send another function.
std::vector<SendForm> g_sendForms;

// The Lua call takes the connection first and the function's arguments from position 2, and
// returns one boolean. Arguments are written to a stream in declaration order, then handed to
// Func_SendRPC together with the function.
int Send(lua_State* state, size_t slot)
{
    const SendForm& form = g_sendForms.at(slot);
    const Node function = form.function.lock();
    if (!function)
        QEN::LuaRaise(state, "Function '" + form.name + "' has no network function to send.");
    // The index of the first argument with a default becomes the required count, and -1 means none
    // was found yet. For (a, b, c = 5) the loop ends with total 3 and required 2.
    int32_t total = 0;
    int32_t required = -1;
    for (const Node& child : function->Children) {
        if (!IsArgument(child))
            continue;
        if (required < 0 && !child->Default.empty())
            required = total;
        ++total;
    }
    if (required < 0)
        required = total;
    // One is added to both bounds for the connection at position 1: the example above accepts 3 to
    // 4 Lua arguments.
    const int given = QEN::Glue::CheckLuaArguments(state, form.name.c_str(), false, required + 1, total + 1);
    QEN::StrongPtr<ConnectionRPC> connection;
    // A nil connection is let through here and answered with false further down, after the
    // arguments were read, so a wrong argument type raises an error with or without a connection.
    if (!lua_isnil(state, 1))
        connection
            = QEN::StaticCast<ConnectionRPC>(QEN::LuaReadStrongPtrOfType(state, 1, Root::NodeOf(ConnectionRPC::sType)));
    // The flag is set before the first write, because pointer arguments have to enter the stream
    // as instance ids.
    Root::StreamMemory arguments;
    arguments.Set_Flags(int32_t(Root::Enum_StreamMemoryFlags::E_PointerSwizzle));
    int position = 2;
    for (const Node& child : function->Children) {
        if (!IsArgument(child))
            continue;
        // Tested for omitted arguments too, so a function with an argument that has no form raises
        // an error on a send instead of producing a stream the receiver would misread.
        const WireForm wire = FormOf(*child);
        if (wire.kind == Wire::None)
            QEN::LuaRaise(state, "Argument '" + child->Name + "' of '" + function->GetURI() + "' cannot be sent.");
        // With three arguments and given at 3, positions 2 and 3 come from the script and position
        // 4 is built from the declared default text. The receiver gets a full list and need not
        // know which arguments were omitted.
        if (position <= given)
            WriteGiven(state, position, wire, *child, arguments);
        else
            WriteValue(
                wire, Variant::VariantOfType(child->Default, child->Type.lock(), uint32_t(child->Flags)), arguments);
        ++position;
    }
    if (!connection) {
        LogNoConnectionToSend(("Func__Send_" + function->Name).c_str());
        QEN::LuaPushBool(state, false);
        return 1;
    }
    QEN::LuaPushBool(state, connection->Func_SendRPC(function, arguments, Root::StreamMemory()));
    return 1;
}

// A Lua caller receives the state and an unused pointer, nothing that tells which function is
// meant. The slot is therefore part of the function itself, one instantiation per slot.
template <size_t Slot> int SendFormCaller(lua_State* state, void*)
{
    return Send(state, Slot);
}

// Expands to the addresses of SendFormCaller<0>, SendFormCaller<1> and so on, so element n serves
// slot n; BindSendForm relies on that match.
template <size_t... Slots>
constexpr std::array<APINode::LuaCallerType, sizeof...(Slots)> MakeSendFormCallers(std::index_sequence<Slots...>)
{
    return { &SendFormCaller<Slots>... };
}

// Built at compile time from kSendForms, which also bounds g_sendForms, so changing that constant
// moves the table and its limit together.
constexpr std::array<APINode::LuaCallerType, kSendForms> kSendFormCallers
    = MakeSendFormCallers(std::make_index_sequence<kSendForms>());

// ---- Registration ----------------------------------------------------------------------------------

void CollectFunctions(const Node& node, std::vector<Node>& functions)
{
    // Walks depth first through namespaces and classes. A function without a network role is
    // skipped, and children of other node types are not searched.
    for (const Node& child : node->Children) {
        if (!child)
            continue;
        // One role bit is enough, and a function with both is still collected once.
        if (child->Is(Enum_APINodeType::E_function)
            && (child->NetworkFlags & (ConnectionRPC::kServer | ConnectionRPC::kClient)))
            functions.push_back(child);
        else if (child->Is(Enum_APINodeType::E_namespace) || child->Is(Enum_APINodeType::E_class))
            CollectFunctions(child, functions);
    }
}

// The send form is a sibling of its function, recognised by the generated flag and by CloneSource,
// not by name. Null means there is no parent or no such sibling.
Node SenderOf(const Node& function)
{
    const Node owner = function->Parent.lock();
    if (!owner)
        return nullptr;
    for (const Node& child : owner->Children) {
        if (child && child->Has(Root::Enum_APINodeGeneratedFlags::E_sender) && child->CloneSource.lock() == function)
            return child;
    }
    return nullptr;
}

void BindSendForm(const Node& function)
{
    const Node sender = SenderOf(function);
    if (!sender)
        return;
    // Binding a function again reuses its slot, so repeated registration does not use up the
    // table. Entries whose function is gone lock to null, match nothing and keep their slot.
    for (size_t slot = 0; slot < g_sendForms.size(); ++slot) {
        if (g_sendForms[slot].function.lock() == function) {
            sender->LuaCaller = kSendFormCallers[slot];
            return;
        }
    }
    // With 256 entries the slots 0 to 255 are taken; a further function is logged and its sender
    // keeps the LuaCaller it had.
    if (g_sendForms.size() >= kSendForms) {
        QEN::LogError("Too many network functions for their send forms: " + function->GetURI());
        return;
    }
    // The entry goes in before the caller is handed out, so a bound caller finds its slot filled
    // when Send looks it up.
    g_sendForms.push_back({ function, sender->GetURI() });
    sender->LuaCaller = kSendFormCallers[g_sendForms.size() - 1];
}

} // namespace

void RegisterProjectFunctions()
{
    const QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    if (project && project->AppNode)
        RegisterProjectFunctions(project->AppNode);
}

void RegisterProjectFunctions(const QEN::StrongPtr<APINode>& application)
{
    if (!application)
        return;
    std::vector<Node> functions;
    CollectFunctions(application, functions);
    std::sort(
        functions.begin(), functions.end(), [](const Node& a, const Node& b) { return a->GetURI() < b->GetURI(); });
    // A reference to the live table, so a preset is checked against what earlier rounds of this
    // loop registered as well as against the modules' functions.
    QEN::Array<QEN::WeakPtr<APINode>>& table = ConnectionRPC::NetworkFunctions;
    for (const Node& function : functions) {
        // Zero stands for no preset. An id past the end of the table, or one whose function is
        // gone, has no holder and is free to take.
        const uint16_t preset = uint16_t(function->NetworkFunctionID);
        const Node holder = preset != 0 && preset < table.size() ? table[preset].lock() : nullptr;
        if (holder && holder != function) {
            // A project file chose the id: refused here, where the modules' own conflicts stop the process.
            QEN::LogError("Network function ID conflict: " + std::to_string(preset) + " with: '" + function->GetURI()
                + "' and '" + holder->GetURI() + "'");
            // A refused function gets neither a table entry nor a send form, and the loop goes on
            // with the next one.
            continue;
        }
        // A function that holds its id already is not entered twice, but its send form is still
        // bound below.
        if (!holder)
            ConnectionRPC::Func_RegisterNetworkFunction(function);
        BindSendForm(function);
    }
}

bool ReadCallArguments(const APINode& function, Root::Stream& wire, Root::StreamVariants& values)
{
    for (const Node& child : function.Children) {
        // The placeholder keeps value i in step with child i and takes nothing from the wire:
        // children (argument, other, argument) give (value, empty, value).
        if (!IsArgument(child)) {
            values.Func_WriteVariant(Variant());
            continue;
        }
        // A refusal can come after earlier arguments were read and written, so on false the
        // contents of values are incomplete.
        const WireForm form = FormOf(*child);
        if (form.kind == Wire::None) {
            QEN::LogError("Received network function whose arguments cannot be read: " + function.GetURI());
            return false;
        }
        // Bytes missing at the end are logged by the stream and read as the defaults, as for the modules' functions.
        values.Func_WriteVariant(ReadValue(form, *child, wire));
    }
    return true;
}

} // namespace Networking
