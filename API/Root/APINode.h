// A node of the API tree: type, class, member, enum or event, with its flags and function slots.
// This is the part the object model uses; the API tree grows it.
#pragma once

#include "API/Root/APINodeEnums.h"
#include "API/Root/Variant.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

#include <unordered_map>

namespace Root {

class Script;

class APINode : public QEN::Abstract {
    QEN_OBJECT(APINode)

public:
    // A native caller: takes the arguments in parameter order and the this object.
    using NativeCaller = void (*)(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self);

    String GetURI() const override;

    // For a class its base class, for a member its declared type; empty at the end of a chain.
    const QEN::WeakPtr<APINode>& Get_Type() const { return mType; }
    void Set_Type(const QEN::StrongPtr<APINode>& type) { mType = type; }
    QEN::StrongPtr<APINode> GetOwner() const { return mOwner.lock(); }

    // Appends a child and makes this node its owner.
    void AddChild(const QEN::StrongPtr<APINode>& child);

    bool IsA(const QEN::StrongPtr<APINode>& type) const;
    bool IsEnumInt() const;
    bool IsString() const;
    bool IsIntrinsic() const;
    bool HasInstanceParameter() const;
    String GetIdentifierPath(int32_t flag) const;
    // For a member with the override bit, the inherited member of the same name it overrides.
    QEN::StrongPtr<APINode> OverrideDestination() const;
    // The descendant reached by the names, through the child-name cache.
    QEN::StrongPtr<APINode> FindChild(const QEN::StringArray& names, int32_t flag);
    // Runs the node's native caller; an unresolved node does nothing.
    void Call(const QEN::Array<Variant>& arguments, const QEN::StrongPtr<QEN::Abstract>& self);

    // The node of a dotted path in the tree whose root is set, or empty ("" and "void" included).
    static QEN::StrongPtr<APINode> FindURI(const String& uri);
    static void SetTreeRoot(const QEN::StrongPtr<APINode>& root);
    static QEN::StrongPtr<APINode> GetTreeRoot();

    String Name;
    Enum_APINodeType NodeType = Enum_APINodeType::E_node;
    uint32_t Flags = 0;
    uint32_t GeneratedFlags = 0;
    String Default;
    Variant DefaultObject;
    QEN::Array<QEN::StrongPtr<APINode>> Children;
    QEN::StrongPtr<Script> GetterScript;
    // Indexed by the bit number of the generated-function kind; element 7 is the setter.
    QEN::Array<QEN::WeakPtr<APINode>> GeneratedFunctions;
    std::unordered_map<String, QEN::WeakPtr<APINode>> ChildNameCache;
    NativeCaller Caller = nullptr;

protected:
    APINode() = default;
    APINode(const APINode&) = default;

private:
    QEN::WeakPtr<APINode> mType;
    QEN::WeakPtr<APINode> mOwner;
};

} // namespace Root
