// The instance walk over children lists: each instance once, in pre-order at its first place, whatever the lists hold,
// and a step from an instance that is not the last one walked goes on from that instance.
#include "API/Root/resources/InstanceWalk.h"

#include "Base/Abstract.h"
#include "Base/Array.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

class WalkNode : public QEN::Abstract {
    QEN_OBJECT(WalkNode)

public:
    QEN::Array<QEN::StrongPtr<WalkNode>> Children;
    std::string name;
};

// The nodes by name; the lists are cleared at the end, so that rings of strong handles go too.
struct Nodes : std::map<char, QEN::StrongPtr<WalkNode>> {
    Nodes() = default;
    Nodes(Nodes&&) = default;
    ~Nodes()
    {
        for (auto& [name, node] : *this)
            if (node)
                node->Children.clear();
    }
};

// "r:ab a:cc" gives r the children a and b, and a the child c twice; '.' is a null element. The root is 'r'.
Nodes Build(const std::string& lists)
{
    Nodes nodes;
    auto node = [&](char name) {
        QEN::StrongPtr<WalkNode>& made = nodes[name];
        if (!made) {
            made = QEN::NewPtr<WalkNode>();
            made->name = std::string(1, name);
        }
        return made;
    };
    node('r');
    std::istringstream words(lists);
    for (std::string word; words >> word;) {
        QEN::StrongPtr<WalkNode> holder = node(word[0]);
        for (char child : word.substr(2))
            holder->Children.push_back(child == '.' ? QEN::StrongPtr<WalkNode>() : node(child));
    }
    return nodes;
}

std::string Walk(Root::InstanceWalk<WalkNode>& walk, const Nodes& nodes, size_t mostLevels = 100)
{
    const QEN::StrongPtr<WalkNode>& root = nodes.at('r');
    std::string names = "r";
    QEN::StrongPtr<WalkNode> at = root;
    // Far more steps than nodes: a walk that went round would show as a long text.
    for (int steps = 0; steps < 100 && (at = walk.Next(root, at.Ptr(), mostLevels)); ++steps)
        names += at->name;
    return names;
}

struct Case {
    const char* what;
    const char* lists;
    const char* walked;
};

const Case kCases[] = {
    { "a tree", "r:ab a:cd b:e", "racdbe" },
    { "a child listed twice", "r:aba a:cc", "racb" },
    { "a child two instances hold", "r:ab a:c b:cd", "racbd" },
    { "a ring back to the root", "r:a a:b b:r", "rab" },
    { "a ring below the root", "r:ad a:b b:c c:a", "rabcd" },
    { "an instance that holds itself", "r:a a:ab", "rab" },
    { "null elements", "r:.a. a:.b", "rab" },
};

} // namespace

TEST(InstanceWalk, MeetsEachInstanceOnceAtItsFirstPlaceWhateverTheListsHold)
{
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.what);
        const Nodes nodes = Build(row.lists);
        Root::InstanceWalk<WalkNode> walk;
        EXPECT_EQ(Walk(walk, nodes), row.walked);
        // Again with the same walker: a finished walk leaves nothing behind.
        EXPECT_EQ(Walk(walk, nodes), row.walked);
        EXPECT_FALSE(walk.TooDeep());
    }
}

TEST(InstanceWalk, AStepFromAnotherInstanceGoesOnFromThatInstance)
{
    const Nodes nodes = Build("r:ab a:cd b:e");
    const QEN::StrongPtr<WalkNode>& root = nodes.at('r');
    Root::InstanceWalk<WalkNode> walk;
    EXPECT_EQ(walk.Next(root, nodes.at('a').Ptr(), 100).Ptr(), nodes.at('c').Ptr());
    // Out of order: from d, then from a again, then on from where that left.
    EXPECT_EQ(walk.Next(root, nodes.at('d').Ptr(), 100).Ptr(), nodes.at('b').Ptr());
    EXPECT_EQ(walk.Next(root, nodes.at('a').Ptr(), 100).Ptr(), nodes.at('c').Ptr());
    EXPECT_EQ(walk.Next(root, nodes.at('c').Ptr(), 100).Ptr(), nodes.at('d').Ptr());
    // The lists changed between two steps: the walk goes on through the lists as they are now.
    nodes.at('b')->Children.push_back(nodes.at('c'));
    QEN::StrongPtr<WalkNode> added = QEN::NewPtr<WalkNode>();
    added->name = "x";
    nodes.at('d')->Children.push_back(added);
    EXPECT_EQ(walk.Next(root, nodes.at('d').Ptr(), 100).Ptr(), added.Ptr());
    EXPECT_EQ(walk.Next(root, added.Ptr(), 100).Ptr(), nodes.at('b').Ptr());
    EXPECT_EQ(walk.Next(root, nodes.at('b').Ptr(), 100).Ptr(), nodes.at('e').Ptr());
    EXPECT_FALSE(walk.Next(root, nodes.at('e').Ptr(), 100));
    // An instance the walk never meets has nothing after it; no root, no walk.
    const QEN::StrongPtr<WalkNode> stranger = QEN::NewPtr<WalkNode>();
    EXPECT_FALSE(walk.Next(root, stranger.Ptr(), 100));
    EXPECT_FALSE(walk.Next(nullptr, root.Ptr(), 100));
}

TEST(InstanceWalk, ListsDeeperThanTheBoundAreNotFollowed)
{
    const Nodes nodes = Build("r:a a:b b:c c:d");
    Root::InstanceWalk<WalkNode> walk;
    EXPECT_EQ(Walk(walk, nodes, 2), "rab");
    EXPECT_TRUE(walk.TooDeep());
    EXPECT_EQ(Walk(walk, nodes, 4), "rabcd");
    EXPECT_FALSE(walk.TooDeep());
}
