// Root::APINode concrete metadata: readable aliases, inherited texts, difficulty, icons and constant values.
#include "API/Root/tree/APINodeInternal.h"

#include "API/Root/resources/Image.h"
#include "Base/Assert.h"
#include "Engine/ApiBuilder.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

namespace Root {

using namespace detail;

namespace {

bool IsLower(char c)
{
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

bool IsUpperOrDigit(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isupper(byte) || std::isdigit(byte);
}

char ToUpper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// "mValue" gives "Value", "max_width" gives "Max Width", "HTTPServer" gives "HTTP Server".
String WordsFromIdentifier(const String& s)
{
    String out;
    bool afterUnderscore = false;
    bool inCapitals = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool hasNext = i + 1 < s.size();
        const char next = hasNext ? s[i + 1] : '\0';
        if (c == '_') {
            out += ' ';
            afterUnderscore = true;
            inCapitals = false;
        } else if (IsUpperOrDigit(c)) {
            if (inCapitals) {
                if (hasNext && IsLower(next))
                    out += ' ';
            } else {
                if (!out.empty() && !afterUnderscore)
                    out += ' ';
                inCapitals = true;
            }
            out += c;
            afterUnderscore = false;
        } else if (!out.empty()) {
            if (afterUnderscore) {
                out += ToUpper(c);
                inCapitals = true;
            } else {
                inCapitals = false;
                out += c;
            }
            afterUnderscore = false;
        } else if (s.size() > 1 && (next == '_' || !hasNext || !IsLower(next))) {
            // A lower-case prefix letter ("m" of "mValue") is dropped.
        } else {
            out += ToUpper(c);
            inCapitals = true;
        }
    }
    return out;
}

bool IsModuleNamespace(const APINode& node)
{
    return node.Is(Enum_APINodeType::E_namespace) && QEN::CheckPointer(node.Parent)->Is(Enum_APINodeType::E_root);
}

} // namespace

String APINode::Get_ConcreteAlias()
{
    if (!Get_Alias().empty())
        return Get_Alias();
    if (Get_CachedConcreteAliasSource() == Name && !Get_CachedConcreteAlias().empty())
        return Get_CachedConcreteAlias();
    String name = Name.rfind("_Get_", 0) == 0 ? Name.substr(5) : Name;
    String alias = WordsFromIdentifier(name);
    QEN::StrongPtr<APINode> parent = Parent.lock();
    if (Has(Enum_APINodeGeneratedFlags::E_local))
        alias = "Local: " + alias;
    else if (Has(Enum_APINodeGeneratedFlags::E_argument))
        alias = "Argument: " + alias;
    else if ((Is(Enum_APINodeType::E_property) || Has(Enum_APINodeGeneratedFlags::E_getter)) && parent
        && parent->Is(Enum_APINodeType::E_root))
        alias = "Global: " + alias;
    if (alias.empty() && Is(Enum_APINodeType::E_function))
        alias = "Constructor";
    Set_CachedConcreteAlias(alias);
    Set_CachedConcreteAliasSource(Name);
    return alias;
}

String APINode::Get_ConcreteMAlias()
{
    if (!Get_MAlias().empty())
        return Get_MAlias();
    if (Is(Enum_APINodeType::E_property))
        return (Has(Enum_APINodeFlags::E_array) ? "Access " : "Change ") + Get_ConcreteAlias();
    if (Is(Enum_APINodeType::E_event))
        return "Simulate: " + Get_ConcreteAlias();
    return Get_ConcreteAlias();
}

// The climbs below go up the parent links, which never close a loop, one node at a time.
String APINode::Get_ConcreteCategory()
{
    for (QEN::StrongPtr<APINode> node = Self(); node; node = node->Parent.lock()) {
        if (!node->Get_Category().empty())
            return node->Get_Category();
        if (node->Is(Enum_APINodeType::E_class)
            || (node->Is(Enum_APINodeType::E_namespace) && IsModuleNamespace(*node)))
            return node->Get_ConcreteAlias();
    }
    return String();
}

String APINode::Get_ConcreteSection()
{
    for (QEN::StrongPtr<APINode> node = Self(); node; node = node->Parent.lock()) {
        if (!node->Get_Section().empty())
            return node->Get_Section();
        if (node->Is(Enum_APINodeType::E_namespace) && IsModuleNamespace(*node))
            return node->Get_ConcreteAlias();
    }
    return String();
}

String APINode::Get_ConcreteDescription()
{
    return Get_Description().empty() ? Get_ConcreteAlias() : Get_Description();
}

String APINode::Get_ConcreteMDescriptionVerbose()
{
    if (!Get_MDescription().empty())
        return Get_MDescription();
    String description = Get_ConcreteDescription();
    return Is(Enum_APINodeType::E_property) ? "Changes " + description : description;
}

String APINode::Get_ConcreteMDescription()
{
    String verbose = Get_ConcreteMDescriptionVerbose();
    return verbose.rfind("Changes ", 0) == 0 ? verbose.substr(8) : verbose;
}

// The highest difficulty on the way up: a generated member stands for the node it was made from, a class with a base
// counts its base's own difficulty too. A loop of generated members standing for each other ends the climb.
int32_t APINode::Get_ConcreteDifficulty() const
{
    QEN::StrongPtr<APINode> node = Self();
    const APINode* at = this;
    std::optional<int32_t> highest;
    std::unordered_set<const APINode*> spawnedFrom;
    while (true) {
        if (at->Has(Enum_APINodeGeneratedFlags::E_spawn)) {
            if (!spawnedFrom.insert(at).second)
                return highest.value_or(Difficulty);
            node = at->CloneSource.lock();
            at = QEN::CheckPointer(node);
            continue;
        }
        highest = std::max(highest.value_or(at->Difficulty), at->Difficulty);
        QEN::StrongPtr<APINode> parent = at->Parent.lock();
        if (at->Is(Enum_APINodeType::E_class)) {
            if (QEN::StrongPtr<APINode> base = at->Type.lock()) {
                if (!parent)
                    QEN::FailAssertion("m_Parent");
                highest = std::max(*highest, base->Difficulty);
            }
        }
        if (!parent)
            return *highest;
        node = std::move(parent);
        at = node.Ptr();
    }
}

QEN::StrongPtr<APINode> APINode::Get_ConcreteVirtual() const
{
    if (Has(Enum_APINodeGeneratedFlags::E_spawn))
        return CloneSource.lock();
    return Self();
}

QEN::Array<QEN::StrongPtr<APINode>> APINode::Get_ConcreteTypeChain()
{
    QEN::Array<QEN::StrongPtr<APINode>> chain;
    for (QEN::StrongPtr<APINode> step = Get_Type().lock(); step && step.Ptr() != this; step = step->Get_Type().lock()) {
        if (!AddIfAbsent(chain, step))
            break;
    }
    return chain;
}

QEN::StrongPtr<Image> APINode::Func_GetConcreteIcon(bool fallback)
{
    if (Get_Icon())
        return Get_Icon();
    // Copies of copies stand for their first source, the first one on the way with an icon or without a source.
    std::unordered_set<const APINode*> seen { this };
    for (QEN::StrongPtr<APINode> source = CloneSource.lock(); source; source = source->CloneSource.lock()) {
        if (source->Get_Icon())
            return source->Get_Icon();
        if (!seen.insert(source.Ptr()).second)
            break;
        if (!source->CloneSource.lock())
            return source->ConcreteIconOfType(fallback);
    }
    return ConcreteIconOfType(fallback);
}

// The icon of the type chain, or of the node's kind.
QEN::StrongPtr<Image> APINode::ConcreteIconOfType(bool fallback)
{
    for (const QEN::StrongPtr<APINode>& step : Get_ConcreteTypeChain()) {
        if (step->Get_Icon())
            return step->Get_Icon();
    }
    if (!fallback || !QEN::gAPI)
        return {};
    // The generator links the core before the glue and its handles exist, so the core finds nodes by name.
    QEN::StrongPtr<APINode> kinds = QEN::gAPI->Find("Root.APINodeType");
    if (!kinds)
        return {};
    const int32_t index = Is(Enum_APINodeType::E_root) ? int32_t(Enum_APINodeType::E_namespace) : NodeType;
    const QEN::StrongPtr<APINode>& constant = kinds->Children.at(index);
    return constant ? constant->Get_Icon() : QEN::StrongPtr<Image>();
}

int32_t APINode::Get_ConstantIndex() const
{
    QEN::StrongPtr<APINode> parent = Parent.lock();
    if (!parent)
        return -1;
    int32_t index = 0;
    for (const QEN::StrongPtr<APINode>& child : parent->Children) {
        if (!QEN::CheckPointer(child)->Is(Enum_APINodeType::E_const))
            continue;
        if (child.Ptr() == this)
            return index;
        ++index;
    }
    return -1;
}

int32_t APINode::Get_ConstantValue() const
{
    const int32_t index = Get_ConstantIndex();
    const APINode* parent = QEN::CheckPointer(Parent);
    if (parent->Is(Enum_APINodeType::E_enum))
        return index;
    if (parent->Is(Enum_APINodeType::E_flags))
        return static_cast<int32_t>(1u << (static_cast<uint32_t>(index) & 31u));
    return -1;
}

} // namespace Root
