// Root::Script: creation, validity, clearing into a flow graph, cloning, equality and the stored form.
#include "API/Root/script/Script.h"

#include "API/Root/script/ScriptNode.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"

namespace Root {

namespace {

// Null equals only null; two objects compare through their own equality.
template <class T> bool SameValue(const QEN::StrongPtr<T>& a, const QEN::StrongPtr<T>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// Same null rule as SameValue, but present nodes are compared by APINode::Equal instead of their
// operator.
bool SameNode(const QEN::StrongPtr<APINode>& a, const QEN::StrongPtr<APINode>& b)
{
    if (!a || !b)
        return !a && !b;
    return APINode::Equal(*a, *b);
}

// Serialize passes this factory and the next one by address, so both return the base object type.
QEN::StrongPtr<QEN::Abstract> NewAPINode()
{
    return APINode::Func__New();
}

QEN::StrongPtr<QEN::Abstract> NewScriptNode()
{
    return ScriptNode::Func__New();
}

} // namespace

QEN::StrongPtr<Script> Script::Func__New()
{
    QEN::StrongPtr<Script> script = QEN::NewPtr<Script>();
    script->Constructor();
    // PostInit comes last so that it runs after Constructor has set the fields.
    script->PostInit();
    return script;
}

QEN::StrongPtr<Script> Script::Func__New(int32_t language, InternalFunction function, const String& code)
{
    QEN::StrongPtr<Script> script = QEN::NewPtr<Script>();
    script->Constructor(language, function, code);
    script->PostInit();
    return script;
}

void Script::Constructor(int32_t language, InternalFunction function, const String& code)
{
    Language = language;
    m_InternalFunction = function;
    Code = code;
}

void Script::Func_Clear()
{
    Language = int32_t(Enum_ScriptLanguage::E_Flow);
    // A fresh root replaces the old one instead of being emptied in place, so anyone still holding
    // the old graph keeps it unchanged.
    RootNode = ScriptNode::Func__New();
    RootNode->Func_InitializeStart();
}

bool Script::Get_Valid() const
{
    switch (Enum_ScriptLanguage(Language)) {
    case Enum_ScriptLanguage::E_None:
        return false;
    case Enum_ScriptLanguage::E_Flow:
        // The start node alone does not make a flow valid. After Func_Clear the root holds 1 node,
        // which gives false; adding a second directly under the root gives true.
        return RootNode && RootNode->Nodes.size() >= 2;
    case Enum_ScriptLanguage::E_Internal:
        // Either native handler is enough; the source text is not consulted.
        return m_InternalFunction != nullptr || m_DrawFunction != nullptr;
    default:
        return !Code.empty();
    }
}

void Script::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // Stored scripts without a language are Lua, as the stored projects are written.
    serial->Serialize("Language", EnumNames_ScriptLanguage, &Language, int32_t(Enum_ScriptLanguage::E_Lua));
    serial->Serialize("Code", &Code, String());
    serial->SerializePointer("API", &API, Root::NodeOf(APINode::sType), &NewAPINode, false);
    serial->SerializePointer("RootNode", &RootNode, Root::NodeOf(ScriptNode::sType), &NewScriptNode, false);
    // The domain is taken from the reader and is not part of the stored form.
    if (!serial->IsWriting())
        m_Domain = serial->GetDomain();
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Script::AbstractClone() const
{
    // The copy constructor shares the API node and the graph with the source, so both are replaced
    // by their own clones before PostInit runs.
    QEN::StrongPtr<Script> copy = QEN::NewPtr<Script>(*this);
    if (API)
        copy->API = QEN::StaticCast<APINode>(API->AbstractClone());
    if (RootNode)
        copy->RootNode = QEN::StaticCast<ScriptNode>(RootNode->AbstractClone());
    // The link is not carried over, so a clone of a linked script compares unequal to its source.
    copy->LinkedScript = nullptr;
    copy->PostInit();
    return copy;
}

void Script::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

// Event must be the very same node, or gone on both sides. LinkedScript is compared by content,
// which recurses along the chain of links.
bool Script::operator==(const Script& other) const
{
    // The cache, the locals, the domain and the counter are run state, not content.
    return Event.lock() == other.Event.lock() && Language == other.Language && Code == other.Code
        && SameNode(API, other.API) && SameValue(RootNode, other.RootNode)
        && m_InternalFunction == other.m_InternalFunction && m_DrawFunction == other.m_DrawFunction
        && SameValue(LinkedScript, other.LinkedScript) && MatchEntries(other);
}

} // namespace Root
