// ModelNode values: copied, compared and destroyed without recursion, member by member.
#include "API/OpenGL/ModelNode.h"

namespace OpenGL {

void ModelNode::CopyOwnMembers(const ModelNode& other)
{
    MeshIndices = other.MeshIndices;
    Animations = other.Animations;
    TransformationLocal = other.TransformationLocal;
    TransformationGlobal = other.TransformationGlobal;
    TransformationGlobalInverted = other.TransformationGlobalInverted;
    Bone = other.Bone;
}

// Level by level: each copied node gets room for all its children first, so the places of the copies stay put while
// their own children are copied.
ModelNode::ModelNode(const ModelNode& other)
{
    CopyOwnMembers(other);
    std::vector<std::pair<const ModelNode*, ModelNode*>> pending { { &other, this } };
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->Nodes.reserve(source->Nodes.size());
        for (const ModelNode& child : source->Nodes) {
            ModelNode& copied = copy->Nodes.emplace_back();
            copied.CopyOwnMembers(child);
        }
        for (size_t i = 0; i < source->Nodes.size(); ++i) {
            if (!source->Nodes[i].Nodes.empty())
                pending.emplace_back(&source->Nodes[i], &copy->Nodes[i]);
        }
    }
}

ModelNode& ModelNode::operator=(const ModelNode& other)
{
    if (this != &other) {
        ModelNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ModelNode& ModelNode::operator=(ModelNode&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old children go through the destructor's walk; the other's are taken whole.
    ModelNode old;
    old.Nodes = std::move(Nodes);
    MeshIndices = std::move(other.MeshIndices);
    Nodes = std::move(other.Nodes);
    Animations = std::move(other.Animations);
    TransformationLocal = other.TransformationLocal;
    TransformationGlobal = other.TransformationGlobal;
    TransformationGlobalInverted = other.TransformationGlobalInverted;
    Bone = other.Bone;
    return *this;
}

// The children's arrays are taken out before they die, so no node dies holding children.
ModelNode::~ModelNode()
{
    if (Nodes.empty())
        return;
    std::vector<QEN::Array<ModelNode>> pending;
    pending.push_back(std::move(Nodes));
    while (!pending.empty()) {
        QEN::Array<ModelNode> nodes = std::move(pending.back());
        pending.pop_back();
        for (ModelNode& node : nodes) {
            if (!node.Nodes.empty())
                pending.push_back(std::move(node.Nodes));
        }
    }
}

bool ModelNode::operator==(const ModelNode& other) const
{
    std::vector<std::pair<const ModelNode*, const ModelNode*>> pending { { this, &other } };
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (!(a->MeshIndices == b->MeshIndices && a->Nodes.size() == b->Nodes.size() && a->Animations == b->Animations
                && a->TransformationLocal == b->TransformationLocal
                && a->TransformationGlobal == b->TransformationGlobal
                && a->TransformationGlobalInverted == b->TransformationGlobalInverted && a->Bone == b->Bone))
            return false;
        for (size_t i = a->Nodes.size(); i-- > 0;)
            pending.emplace_back(&a->Nodes[i], &b->Nodes[i]);
    }
    return true;
}

} // namespace OpenGL
