// A walk over the whole API tree for the few nodes a test accepts (the start-up's self-test functions).
#pragma once

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"

#include <vector>

namespace QEN {

namespace detail {

// The first handle from start on, in the order ApiBuilder::NextHandle walks, whose node test accepts; null when
// the walk ends first. The places this scan descended through are kept on its own stack, so that moving to the next
// sibling is one step rather than a climb with a search; a place that does not hold (a parent that does not list its
// child there) is left to NextHandle. Nothing changes the tree while this runs: test only reads a node.
template <class Test>
const StrongPtr<Root::APINode>* ScanForNode(const StrongPtr<Root::APINode>* start, const Test& test)
{
    struct Place {
        const Root::APINode* parent;
        // The parent's block: a child whose parent link names it names this parent, which its handle keeps alive.
        const PtrBlock* block;
        size_t index;
    };
    std::vector<Place> places;
    places.reserve(64);
    const StrongPtr<Root::APINode>* at = start;
    while (at && *at) {
        const Root::APINode& node = **at;
        if (test(node))
            return at;
        if (!node.Children.empty()) {
            places.push_back({ &node, at->Block(), 0 });
            at = &node.Children[0];
            continue;
        }
        const Root::APINode* current = &node;
        while (true) {
            if (current->Is(Root::Enum_APINodeType::E_root))
                return nullptr;
            if (places.empty()) {
                at = ApiBuilder::NextHandle(node);
                break;
            }
            Place& place = places.back();
            const auto& siblings = place.parent->Children;
            if (current->Parent.Block() != place.block || place.index >= siblings.size()
                || siblings[place.index].Ptr() != current) {
                places.clear();
                at = ApiBuilder::NextHandle(node);
                break;
            }
            if (place.index + 1 < siblings.size()) {
                ++place.index;
                at = &siblings[place.index];
                break;
            }
            current = place.parent;
            places.pop_back();
        }
    }
    return nullptr;
}

} // namespace detail

// ApiBuilder::VisitNodes for a test that few nodes pass: the same nodes in the same order, each held while visit runs
// (visit may change the tree) and the node after it until the next one is visited.
template <class Test, class Visit>
void VisitFewNodes(const StrongPtr<Root::APINode>& root, const Test& test, const Visit& visit)
{
    const StrongPtr<Root::APINode>* handle = &root;
    StrongPtr<Root::APINode> kept;
    while ((handle = detail::ScanForNode(handle, test))) {
        const StrongPtr<Root::APINode> held = *handle;
        visit(held);
        const StrongPtr<Root::APINode>* next = ApiBuilder::NextHandle(*held);
        StrongPtr<Root::APINode> following = next ? *next : nullptr;
        kept = std::move(following);
        handle = &kept;
    }
}

} // namespace QEN
