// Readable aliases, inherited texts, difficulty, type chains, icons and constant values of API nodes.
#include "APINodeTestTree.h"

#include "API/Root/resources/Image.h"

using Root::Enum_APINodeGeneratedFlags;
using Root::Enum_APINodeType;

// An upper-case letter after a lower-case one starts a new word, underscores become spaces, and a
// digit is split off. In a run of capitals the last one opens the next word, so "HTTPServer" gives
// "HTTP Server". A leading "m" before a capital and a leading "_Get_" are dropped.
TEST_F(APINode, AliasesAreMadeReadableFromIdentifiers)
{
    struct Case {
        const char* name;
        const char* alias;
    } cases[] = {
        { "mValue", "Value" },
        { "max_width", "Max Width" },
        { "HTTPServer", "HTTP Server" },
        { "x", "X" },
        { "Item2", "Item 2" },
        { "_Get_TotalCount", "Total Count" },
        { "value", "Value" },
        { "ValidateEmail", "Validate Email" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Root::APINode> node = NewNode(Enum_APINodeType::E_function, c.name);
        EXPECT_EQ(node->Get_ConcreteAlias(), c.alias);
    }
}

TEST_F(APINode, AliasPrefixesAndConstructor)
{
    // The constructor's name is empty, so there is no identifier to make an alias from and a fixed
    // word is given.
    EXPECT_EQ(Find("Shapes.Shape")->Children[0]->Get_ConcreteAlias(), "Constructor");
    QEN::StrongPtr<Root::APINode> local = NewNode(Enum_APINodeType::E_property, "count");
    // The prefix comes from the generated flag; the node has no parent here.
    local->GeneratedFlags = int32_t(Enum_APINodeGeneratedFlags::E_local);
    EXPECT_EQ(local->Get_ConcreteAlias(), "Local: Count");
    QEN::StrongPtr<Root::APINode> global = NewNode(Enum_APINodeType::E_property, "Score");
    // Hanging directly under the root makes the property a global. A loose property gets no
    // prefix, as "FirstName" in the next test shows.
    QEN::gAPI->mRootNode->AddChild(global);
    EXPECT_EQ(global->Get_ConcreteAlias(), "Global: Score");
}

TEST_F(APINode, AliasCacheFollowsTheNameAndAnAliasWinsAtOnce)
{
    QEN::StrongPtr<Root::APINode> node = NewNode(Enum_APINodeType::E_property, "FirstName");
    EXPECT_EQ(node->Get_ConcreteAlias(), "First Name");
    // The name is a plain field with no setter to announce the change, so an alias remembered for
    // "FirstName" has to be recognised as out of date when it is next asked for.
    node->Name = "LastName";
    EXPECT_EQ(node->Get_ConcreteAlias(), "Last Name");
    node->Set_Alias("Surname");
    EXPECT_EQ(node->Get_ConcreteAlias(), "Surname");
    EXPECT_EQ(Find("Shapes.Shape.Label")->Get_ConcreteAlias(), "Caption");
}

TEST_F(APINode, ConcreteTextsFallBack)
{
    QEN::StrongPtr<Root::APINode> width = Find("Shapes.Shape.Width");
    // With no description to give, the readable name stands in for it, and the verbose form puts a
    // verb in front.
    EXPECT_EQ(width->Get_ConcreteDescription(), "Width");
    EXPECT_EQ(width->Get_ConcreteMDescriptionVerbose(), "Changes Width");
    EXPECT_EQ(width->Get_ConcreteMDescription(), width->Get_ConcreteDescription());
    EXPECT_EQ(width->Get_ConcreteMAlias(), "Change Width");
    // The prefix depends on the node type: an event is simulated where a property is changed.
    EXPECT_EQ(Find("Shapes.Shape.Changed")->Get_ConcreteMAlias(), "Simulate: Changed");
    EXPECT_EQ(Find("Shapes.Shape")->Get_ConcreteDescription(), "A drawable shape.");
    EXPECT_EQ(width->Get_ConcreteCategory(), "Shape");
    EXPECT_EQ(width->Get_ConcreteSection(), "Shapes");
    // A member takes its class as category, but a constant skips its enumeration "Fill" and takes
    // the namespace.
    EXPECT_EQ(Find("Shapes.Fill.None")->Get_ConcreteCategory(), "Shapes");
}

TEST_F(APINode, ConcreteDifficultyIsTheHighestAlongTheParents)
{
    // The rating is raised on Shape alone. Width gets it through its parent and Circle through its
    // direct base, while Ring sees Circle's own rating, which is still beginner.
    Find("Shapes.Shape")->Difficulty = int32_t(Root::Enum_Difficulty::E_advanced);
    EXPECT_EQ(Find("Shapes.Shape.Width")->Get_ConcreteDifficulty(), int32_t(Root::Enum_Difficulty::E_advanced));
    // A class takes its direct base's own rating, not the base's inherited one.
    EXPECT_EQ(Find("Shapes.Circle")->Get_ConcreteDifficulty(), int32_t(Root::Enum_Difficulty::E_advanced));
    EXPECT_EQ(Find("Shapes.Ring")->Get_ConcreteDifficulty(), int32_t(Root::Enum_Difficulty::E_beginner));
}

TEST_F(APINode, ConcreteTypeChainStopsAtTheFirstRepeat)
{
    // The chain begins with the direct base; the node asked is not part of it.
    QEN::Array<QEN::StrongPtr<Root::APINode>> chain = Find("Shapes.Ring")->Get_ConcreteTypeChain();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], Find("Shapes.Circle"));
    EXPECT_EQ(chain[1], Find("Shapes.Shape"));
    EXPECT_EQ(chain[2], Find("Abstract"));

    QEN::StrongPtr<Root::APINode> a = NewNode(Enum_APINodeType::E_class, "A");
    QEN::StrongPtr<Root::APINode> b = NewNode(Enum_APINodeType::E_class, "B");
    QEN::StrongPtr<Root::APINode> c = NewNode(Enum_APINodeType::E_class, "C");
    a->Set_Type(b);
    b->Set_Type(c);
    // This closes a loop. From A the chain takes B and C, then meets B again and ends with two
    // entries; without the stop it would run forever.
    c->Set_Type(b);
    chain = a->Get_ConcreteTypeChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], b);
    EXPECT_EQ(chain[1], c);
}

TEST_F(APINode, ConcreteIconComesFromTheNodeItsSourceOrItsTypes)
{
    QEN::StrongPtr<Root::APINode> ring = Find("Shapes.Ring");
    EXPECT_FALSE(ring->Func_GetConcreteIcon(false));
    QEN::StrongPtr<Root::Image> icon = Root::Image::Func__New();
    // Shape is two bases above Ring, so the icon is found through the type chain.
    Find("Shapes.Shape")->Set_Icon(icon);
    EXPECT_EQ(ring->Func_GetConcreteIcon(false), icon);
    QEN::StrongPtr<Root::Image> own = Root::Image::Func__New();
    // An icon of the node's own wins over the inherited one.
    ring->Set_Icon(own);
    EXPECT_EQ(ring->Func_GetConcreteIcon(false), own);
}

TEST_F(APINode, ConstantIndexAndValue)
{
    EXPECT_EQ(Find("Shapes.Fill.Hatched")->Get_ConstantIndex(), 2);
    EXPECT_EQ(Find("Shapes.Fill.Hatched")->Get_ConstantValue(), 2);
    // Constants of a flag set count in powers of two: Left is 1 and Right is 4. In "Fill" the
    // value equals the index.
    EXPECT_EQ(Find("Shapes.Edges.Right")->Get_ConstantValue(), 4);
    EXPECT_EQ(Find("Shapes.Edges.Left")->Get_ConstantValue(), 1);
    // Without a parent there is no list to have a place in, hence -1.
    QEN::StrongPtr<Root::APINode> loose = NewNode(Enum_APINodeType::E_const, "Loose");
    EXPECT_EQ(loose->Get_ConstantIndex(), -1);
}
