// Editor toolbar tools: references kept with their URIs, found again after a rebuild, equality and the stored form.
#include "API/Root/project/EditorToolbarTool.h"
#include "tests/API/Root/script/ObjectModelFixture.h"
#include "tests/API/Root/values/ValueTestSupport.h"

namespace {

using QEN::StrongPtr;
using QEN::WeakPtr;
using QENTest::ObjectModelFixture;
using Root::APINode;
using Root::EditorToolbarTool;
using References = QEN::Array<WeakPtr<APINode>>;

// Checks a tool that keeps two parallel arrays, weak references to nodes and the URIs of those
// nodes. The setter fills the URIs from the nodes, and the getter uses the URIs to find a node
// again once its weak reference has expired. The fixture owns the nodes through strong handles, so
// a test decides when a reference dies by calling Remove. The remaining tests compare tools and
// send them through XML and binary, where the same pairing has to survive.
class EditorToolbarTools : public ObjectModelFixture {
protected:
    void SetUp() override
    {
        ObjectModelFixture::SetUp();
        sprite = UserClass("Sprite", abstractClass);
        actor = UserClass("Actor", abstractClass);
    }

    // Takes the node out of the tree; with the last handle gone the node is destroyed.
    void Remove(StrongPtr<APINode>& node)
    {
        auto& children = game->Children;
        for (uint32_t i = 0; i < children.Size(); ++i) {
            if (children[i] == node) {
                // The loop stops right after the erase, because the remaining elements have moved
                // down by one and the node is listed once.
                children.erase(children.begin() + i);
                break;
            }
        }
        // Cleared along with the child list, so no name entry for the removed node outlives it.
        game->ChildNameCache.Clear();
        // The parameter is a reference, so this drops the fixture's own handle and not a copy of
        // it.
        node.reset();
    }

    // These handles keep the nodes alive; the tools under test hold only weak references.
    StrongPtr<APINode> sprite;
    StrongPtr<APINode> actor;
};

TEST_F(EditorToolbarTools, SettingReferencesRecordsTheirURIs)
{
    EditorToolbarTool tool;
    tool.Set_ReferenceTypes(References { sprite, nullptr, actor });
    // A null reference keeps its slot as an empty URI, so index 1 means the same entry in both
    // arrays.
    EXPECT_EQ(tool.ReferenceTypeURIs, (QEN::StringArray { "Game.Sprite", "", "Game.Actor" }));
    // A second call replaces the list: one URI remains, not four.
    tool.Set_ReferenceTypes(References { actor });
    EXPECT_EQ(tool.ReferenceTypeURIs, (QEN::StringArray { "Game.Actor" }));
}

TEST_F(EditorToolbarTools, AReferenceToARebuiltNodeIsFoundAgainByItsURI)
{
    EditorToolbarTool tool;
    tool.Set_ReferenceTypes(References { sprite, actor });
    Remove(sprite);
    // Reads the field directly, because the getter would try to look the node up again.
    EXPECT_FALSE(tool.ReferenceTypes[0]);
    // The same name under the same parent gives the URI Game.Sprite again, although the node is a
    // new one.
    StrongPtr<APINode> rebuilt = UserClass("Sprite", abstractClass);
    const References& references = tool.Get_ReferenceTypes();
    EXPECT_EQ(references[0].lock(), rebuilt);
    EXPECT_EQ(references[1].lock(), actor);
}

TEST_F(EditorToolbarTools, ToolsWithEqualURIsAreEqualWhateverNodesTheyName)
{
    EditorToolbarTool a;
    EditorToolbarTool b;
    a.Set_ReferenceTypes(References { sprite });
    b.Set_ReferenceTypes(References { actor });
    EXPECT_TRUE(a != b);
    // Only the URIs are copied. The references still name sprite and actor, so the equality below
    // shows that the nodes themselves are not compared.
    b.ReferenceTypeURIs = a.ReferenceTypeURIs;
    EXPECT_TRUE(a == b);
    b.Icon = "tool.png";
    EXPECT_TRUE(a != b);
}

TEST_F(EditorToolbarTools, StoredFormRoundTrips)
{
    EditorToolbarTool tool;
    tool.TooltipText = "Paint tiles";
    tool.Window = int32_t(EditorToolbarTool::Enum_WindowType::E_ToolResources);
    tool.Set_ReferenceTypes(References { sprite, actor });
    tool.ReferenceFolders = { "Tiles", "Sprites/Big" };
    tool.SpecificObjects = true;
    tool.SpecificObjectArrayLabels = { "Layers" };
    tool.Icon = "paint.png";
    const String xml = WrittenXML(tool);
    // Window is held as an integer but written to XML under the name of its enum value.
    EXPECT_NE(xml.find("Window=\"ToolResources\""), String::npos) << xml;
    EXPECT_NE(xml.find("Game.Actor"), String::npos) << xml;
    const EditorToolbarTool fromXML = ReadXML<EditorToolbarTool>(xml);
    EXPECT_TRUE(fromXML == tool);
    EXPECT_EQ(fromXML.ReferenceTypes[1].lock(), actor);
    EXPECT_EQ(fromXML.ReferenceTypeURIs, tool.ReferenceTypeURIs);
    const EditorToolbarTool fromBinary = ReadBinary<EditorToolbarTool>(WrittenBinary(tool));
    EXPECT_TRUE(fromBinary == tool);
    EXPECT_EQ(fromBinary.ReferenceTypes[0].lock(), sprite);
    // Members that still have their default value are left out, so a fresh tool is stored as an
    // empty root element.
    EXPECT_EQ(WrittenXML(EditorToolbarTool()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n");
}

TEST_F(EditorToolbarTools, ReadingTheNodesAlreadyHeldLeavesTheURIsAlone)
{
    EditorToolbarTool tool;
    tool.Set_ReferenceTypes(References { sprite });
    const String xml = WrittenXML(tool);
    // A URI that the setter would never produce for sprite, so any run of the setter would show by
    // turning it back into Game.Sprite.
    tool.ReferenceTypeURIs = { "Game.OldSprite" };
    // The tool is also the starting value for the read. The nodes in the XML are the ones it
    // already holds, so the odd URI stays.
    tool = ReadXML(xml, tool);
    EXPECT_EQ(tool.ReferenceTypeURIs, (QEN::StringArray { "Game.OldSprite" }));
    EXPECT_EQ(tool.ReferenceTypes[0].lock(), sprite);
    // Other nodes are stored through the setter, so the URIs follow.
    EditorToolbarTool other;
    other.Set_ReferenceTypes(References { actor });
    tool = ReadXML(WrittenXML(other), tool);
    EXPECT_EQ(tool.ReferenceTypeURIs, (QEN::StringArray { "Game.Actor" }));
}

TEST_F(EditorToolbarTools, AnEmptyReferenceIsStoredAndReadBackAsEmpty)
{
    EditorToolbarTool tool;
    tool.Set_ReferenceTypes(References { nullptr, sprite });
    const EditorToolbarTool read = ReadBinary<EditorToolbarTool>(WrittenBinary(tool));
    // Asserted, since the next line indexes into the array.
    ASSERT_EQ(read.ReferenceTypes.Size(), 2u);
    EXPECT_FALSE(read.ReferenceTypes[0]);
    EXPECT_EQ(read.ReferenceTypeURIs, (QEN::StringArray { "", "Game.Sprite" }));
}

} // namespace
