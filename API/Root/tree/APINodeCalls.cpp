// Root::APINode calls through a parameter stream, URI look-up by type, constants, constructors and creation.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/script/Script.h"
#include "API/Root/variant/Stream.h"
#include "Base/InstanceMeta.h"
#include "Engine/UserFunctionRunner.h"

#include <unordered_set>

namespace Root {

using namespace detail;

// Carries out calls on a node, either through its ScripterCaller or by running its user script,
// and also handles constants, constructor choice, object creation and structure copies. The
// Func_Call variants and CallPointer share one path: unresolved nodes yield an empty result, the
// parameter stream is rewound, and ScripterCaller wins over the script. CallUserScript turns the
// stream into named locals and passes them to sUserFunctionRunner when it is set, otherwise to
// QEN::RunUserFunction. Creation climbs the base chain to a class with a factory, then applies
// each user class on the way back down. Constant conversion reports success through a file-level
// flag, because zero is also a valid value.
APINode::UserFunctionRunner APINode::sUserFunctionRunner = nullptr;

namespace {

// Read back at once by the operation that set it.
bool g_constantConversionSucceeded = false;

// A constructor is recognised as a function child with an empty name, so constructor look-ups must
// test this rather than search by name.
bool IsConstructor(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_function) && node.Name.empty();
}

int32_t RequiredArguments(const APINode& constructor)
{
    // Counting stops at the first argument with a default, so parameters (a, b = 1, c) give 1 even
    // though c has none.
    int32_t required = 0;
    for (const QEN::StrongPtr<APINode>& argument : constructor.Children) {
        if (!QEN::CheckPointer(argument)->Default.empty())
            break;
        ++required;
    }
    return required;
}

// The user-function part of the call sequence; false when there is no runnable script.
bool CallUserScript(APINode& function, Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self,
    bool keepPausedContext, APINode::UserFunctionRun*& runOut, std::unique_ptr<APINode::UserFunctionRun>& holder)
{
    if (!function.Get_Script() || !function.Get_Script()->Get_Valid())
        return false;
    // The holder belongs to the caller and must outlive every use of runOut, which points into it.
    // Callers read the result only after this function has returned.
    holder = std::make_unique<APINode::UserFunctionRun>(
        APINode::UserFunctionRun { .function = function, .self = self, .locals = {}, .result = {} });
    holder->keepPausedContext = keepPausedContext;
    for (const QEN::StrongPtr<APINode>& child : function.Children) {
        Variant value;
        // Arguments are stored without names, so they are read strictly in the order of Children.
        // Skipping or reordering a child would shift each later value to the wrong local.
        parameters.Func_ReadVariant(value);
        holder->locals.push_back({ QEN::CheckPointer(child)->Name, value });
    }
    if (APINode::sUserFunctionRunner)
        APINode::sUserFunctionRunner(*holder);
    else
        QEN::RunUserFunction(*holder);
    runOut = holder.get();
    return true;
}

// Stream callers of instance members do not check their object, and scripts and remote calls choose the node:
// a member of a class runs only on an object of that class.
bool RefusesObject(const APINode& member, const QEN::StrongPtr<QEN::Abstract>& self)
{
    // Three kinds of member need no matching object: those without an instance parameter,
    // constructors, and names that begin with "_New". The rfind call with position 0 is a prefix
    // test.
    if (!member.Get_HasInstanceParameter() || IsConstructor(member) || member.Name.rfind("_New", 0) == 0)
        return false;
    // Nothing here runs code that could release a node, and the caller holds the member and the object: the links
    // are read without taking references. Every tick function's call asks.
    const APINode* owner = member.Parent.PtrIfAlive();
    if (!owner || owner->Get_IsStructure())
        return false;
    // A null object leaves the type null, so a class member called without an object is refused,
    // just like one called on an unrelated class.
    const APINode* type = self ? Root::NodeOf(self->GetType().PtrIfAlive()) : nullptr;
    if (type && type->IsA(owner))
        return false;
    QEN::LogError("Function expected instance: " + member.GetURI());
    return true;
}

} // namespace

void APINode::Func_Call(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved))
        return;
    if (ScripterCaller && RefusesObject(*this, self))
        return;
    // The caller may have just finished writing arguments, leaving the position at the end.
    // Rewinding lets the reader start at the first one.
    parameters.Set_Seek(0);
    if (ScripterCaller) {
        ScripterCaller(parameters, self.Ptr(), nullptr);
        return;
    }
    UserFunctionRun* run = nullptr;
    std::unique_ptr<UserFunctionRun> holder;
    CallUserScript(*this, parameters, self, false, run, holder);
}

bool APINode::Func_CallBool(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved))
        return false;
    if (ScripterCaller && RefusesObject(*this, self))
        return false;
    parameters.Set_Seek(0);
    if (ScripterCaller) {
        // The result travels through an untyped pointer, so the local must have the type the
        // called function writes. Its initial value is the answer if nothing is written.
        bool result = false;
        ScripterCaller(parameters, self.Ptr(), &result);
        return result;
    }
    UserFunctionRun* run = nullptr;
    std::unique_ptr<UserFunctionRun> holder;
    if (!CallUserScript(*this, parameters, self, false, run, holder))
        return false;
    return run->result.ToBool();
}

QEN::Array<String> APINode::Func_CallArrayString(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved))
        return {};
    if (ScripterCaller && RefusesObject(*this, self))
        return {};
    parameters.Set_Seek(0);
    if (ScripterCaller) {
        QEN::Array<String> result;
        ScripterCaller(parameters, self.Ptr(), &result);
        return result;
    }
    UserFunctionRun* run = nullptr;
    std::unique_ptr<UserFunctionRun> holder;
    QEN::Array<String> result;
    // A script result that is not an array gives an empty list; array elements are each converted
    // to text.
    if (CallUserScript(*this, parameters, self, false, run, holder) && run->result.Get_IsArray()) {
        for (const Variant& element : run->result.GetElements())
            result.push_back(element.ToString());
    }
    return result;
}

void* APINode::CallPointer(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved))
        return nullptr;
    parameters.Set_Seek(0);
    if (ScripterCaller) {
        void* result = nullptr;
        ScripterCaller(parameters, self.Ptr(), &result);
        return result;
    }
    UserFunctionRun* run = nullptr;
    std::unique_ptr<UserFunctionRun> holder;
    if (!CallUserScript(*this, parameters, self, false, run, holder))
        return nullptr;
    return run->result.ToRawPointer();
}

// Only script functions can answer here. A node with a ScripterCaller logs an error and returns an
// empty variant, since its result type is not known as a variant.
Variant APINode::Func_CallUserVariant(Stream& parameters, const QEN::StrongPtr<QEN::Abstract>& self)
{
    if (Is(Enum_APINodeType::E_unresolved))
        return Variant();
    parameters.Set_Seek(0);
    if (ScripterCaller) {
        QEN::LogError("Cannot call user variant function on a system function.");
        return Variant();
    }
    UserFunctionRun* run = nullptr;
    std::unique_ptr<UserFunctionRun> holder;
    if (!CallUserScript(*this, parameters, self, true, run, holder))
        return Variant();
    // The run was started with keepPausedContext set to true, unlike in the other call variants. A
    // paused run has no final result yet, so the caller receives the context pointer wrapped in a
    // variant.
    if (run->paused)
        return Variant::FromRawPointer(run->pausedContext);
    return run->result;
}

QEN::StrongPtr<QEN::Abstract> APINode::Func_CallFindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<APINode>& type)
{
    if (Get_FindURI())
        return Get_FindURI()(uri, domain, type);
    QEN::LogWarning("Cannot find URI via type: " + GetURI());
    return {};
}

// Splits the text at each bar and combines the matching constants with bitwise or. With constants
// 1 and 4, "1|4" gives 5. One unknown part discards the whole result: "1|9" returns 0 and leaves
// the success flag false.
int32_t APINode::Func_ConvertConstantString(const String& text)
{
    g_constantConversionSucceeded = false;
    if (text.empty()) {
        g_constantConversionSucceeded = true;
        return 0;
    }
    int32_t result = 0;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        const String part = text.substr(start, bar == String::npos ? String::npos : bar - start);
        bool matched = false;
        for (const QEN::StrongPtr<APINode>& entry : Children) {
            APINode* child = QEN::CheckPointer(entry);
            if (!child->Is(Enum_APINodeType::E_const))
                continue;
            const int32_t value = child->Get_ConstantValue();
            // A part may be the constant's full URI or its decimal value. The comparison is exact,
            // so surrounding spaces prevent a match.
            if (child->GetURI() == part || std::to_string(value) == part) {
                result |= value;
                matched = true;
                break;
            }
        }
        if (!matched)
            return 0;
        if (bar == String::npos)
            break;
        // After a trailing bar this equals the text length, which substr accepts, so one more
        // empty part is looked up.
        start = bar + 1;
    }
    g_constantConversionSucceeded = true;
    return result;
}

bool APINode::Func_CanConvertConstantString(const String& text)
{
    Func_ConvertConstantString(text);
    return g_constantConversionSucceeded;
}

// Prefers the first constructor whose range from required to total arguments includes the count.
// If none fits, it falls back to the longest one, so a result does not prove that the count is
// acceptable.
QEN::StrongPtr<APINode> APINode::Func_GetDefaultConstructor(int32_t argumentCount) const
{
    for (const QEN::StrongPtr<APINode>& entry : Children) {
        APINode* child = QEN::CheckPointer(entry);
        if (!IsConstructor(*child))
            continue;
        const auto total = static_cast<int32_t>(child->Children.size());
        if (RequiredArguments(*child) <= argumentCount && argumentCount <= total)
            return entry;
    }
    QEN::StrongPtr<APINode> longest;
    int32_t most = -1;
    for (const QEN::StrongPtr<APINode>& entry : Children) {
        APINode* child = QEN::CheckPointer(entry);
        const auto total = static_cast<int32_t>(child->Children.size());
        // Starting from -1 admits a constructor without arguments, and on equal length the later
        // one wins.
        if (IsConstructor(*child) && total >= most) {
            longest = entry;
            most = total;
        }
    }
    return longest;
}

QEN::StrongPtr<APINode> APINode::Func_GetLongestConstructor() const
{
    QEN::StrongPtr<APINode> longest;
    // Starting from 0 with a strict comparison means a constructor without arguments is never
    // returned, and on equal length the first one wins.
    int32_t most = 0;
    for (const QEN::StrongPtr<APINode>& entry : Children) {
        APINode* child = QEN::CheckPointer(entry);
        const auto total = static_cast<int32_t>(child->Children.size());
        if (IsConstructor(*child) && total > most) {
            longest = entry;
            most = total;
        }
    }
    return longest;
}

QEN::StrongPtr<QEN::Abstract> APINode::Func_New()
{
    // A base chain that loops is cut where it meets a class already on the way down.
    std::unordered_set<const APINode*> seen;
    return NewOnChain(seen);
}

QEN::StrongPtr<QEN::Abstract> APINode::NewOnChain(std::unordered_set<const APINode*>& seen)
{
    // Meeting a class twice returns null, which each caller up the chain passes on, so a looping
    // chain creates nothing.
    if (!seen.insert(this).second)
        return {};
    // A class with a factory ends the climb. A structure goes on to the plain object below even
    // when it has a factory.
    if (Get_NewFunction() && !Get_IsStructure())
        return Get_NewFunction()();
    if (!Get_NewFunction() && !Has(Enum_APINodeGeneratedFlags::E_user)) {
        QEN::LogWarning("Cannot create instance of class: " + GetURI());
        return {};
    }
    QEN::StrongPtr<APINode> base = Type.lock();
    QEN::StrongPtr<QEN::Abstract> object;
    if (!base || Get_IsStructure()) {
        object = QEN::NewPtr<QEN::Abstract>();
        object->Constructor();
        object->PostInit();
    } else {
        object = base->NewOnChain(seen);
    }
    if (!object)
        return {};
    if (!object->mMeta)
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
    // Runs on the way back from the recursion, base first. For user class A on user class B on a
    // factory class, B is applied before A, so the override type ends as A.
    object->mMeta->SetOverrideType(Self());
    object->mMeta->InitializeMembers(object, Self());
    object->PostInit();
    return object;
}

void* APINode::CopyStructure(const void* source)
{
    if (this == AbstractType().Ptr() || (Is(Enum_APINodeType::E_class) && !Has(Enum_APINodeFlags::E_struct))) {
        QEN::LogWarning("Cannot create copy of class that is not actually a structure: " + GetURI());
        return nullptr;
    }
    if (CopyFunctionType copy = Get_CopyFunction())
        return copy(source);
    if (Has(Enum_APINodeGeneratedFlags::E_user)) {
        // The caller takes the object over; a structure copy lives outside any handle.
        QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
        object->mMeta = std::make_unique<QEN::InstanceMeta>();
        object->mMeta->SetOverrideType(Self());
        // The stored handle keeps the object alive after the local one is destroyed; without it
        // the returned raw pointer would dangle.
        m_rarities.Writable().UserStructureCopies.push_back(object);
        return object.Ptr();
    }
    QEN::LogWarning("Cannot create copy of structure: " + GetURI());
    return nullptr;
}

bool APINode::CompareStructure(const void* a, const void* b)
{
    if (EqualFunctionType equal = Get_EqualFunction())
        return equal(a, b);
    if (Has(Enum_APINodeGeneratedFlags::E_user))
        return a == b;
    QEN::LogWarning("Cannot compare structure: " + GetURI());
    return false;
}

} // namespace Root
