// OpenGL::ModelNode: one node of a model's node tree; it owns its children by value.
#pragma once

#include "API/OpenGL/ModelNodeAnimation.h"
#include "API/OpenGL/OpenGLTypeNames.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

// A tree as deep as a script or a file makes it is copied, compared and destroyed without recursion.
class ModelNode {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    ModelNode() = default;
    ModelNode(const ModelNode& other);
    ModelNode(ModelNode&& other) noexcept = default;
    ModelNode& operator=(const ModelNode& other);
    ModelNode& operator=(ModelNode&& other) noexcept;
    ~ModelNode();

    QEN::Array<int32_t> MeshIndices;
    QEN::Array<ModelNode> Nodes;
    QEN::Array<ModelNodeAnimation> Animations;
    Root::Matrix4x4 TransformationLocal;
    Root::Matrix4x4 TransformationGlobal;
    Root::Matrix4x4 TransformationGlobalInverted;
    // -1: no bone.
    int32_t Bone = -1;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelNode& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);

private:
    // The members but the children.
    void CopyOwnMembers(const ModelNode& other);
};

// Each node of the tree under top, itself first, every node before its children and those in their order, without
// recursion: visit(node, value) is given what its parent's visit returned (start for top) and returns its children's.
template <class Node, class Value, class Visit> void WalkModelNodes(Node& top, const Value& start, Visit&& visit)
{
    // Most models are one node: they are visited without a list of pending nodes, so without an allocation.
    const Value first = visit(top, start);
    if (top.Nodes.empty())
        return;
    std::vector<std::pair<Node*, Value>> pending;
    for (size_t i = top.Nodes.size(); i-- > 0;)
        pending.emplace_back(&top.Nodes[i], first);
    while (!pending.empty()) {
        auto [node, value] = std::move(pending.back());
        pending.pop_back();
        const Value passed = visit(*node, value);
        for (size_t i = node->Nodes.size(); i-- > 0;)
            pending.emplace_back(&node->Nodes[i], passed);
    }
}

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelNode, "class OpenGL::ModelNode")
