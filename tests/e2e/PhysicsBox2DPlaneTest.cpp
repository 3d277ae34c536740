// Boxes of a 2-D world that all lie in one plane through the real player: two boxes dropped at the same off-plane
// coordinate land on the ground; a script then moves one of them (one that never sleeps) off the plane, and it falls
// through the ground while the other stays, and a box the script adds beside the plane falls through from the start.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

using namespace QENTest;

namespace {

std::string PlaneProject(const std::string& code)
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Plane\"><Size X=\"200\" "
                               "Y=\"100\"/></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Plane\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsBox2D\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

std::string Report(const std::string& phase, const std::string& box)
{
    return Say("string.format('" + phase + " %s %.2f %.2f %.2f', " + box + ".Name, " + box + ".Position.X, " + box
        + ".Position.Y, " + box + ".Position.Z)");
}

// One statement per line: the player resumes a delayed script only as such.
std::string PlaneScript()
{
    std::string script = R"(
local scene = Game.Scene()
scene.Frozen = false
scene.AlwaysProcess = true
scene.Gravity = Root.Vector3(0, -980, 0)
local physics = PhysicsBox2D.Physics()
scene.Physics = physics
physics.Scene = scene
physics:RegisterObject(scene)
local ground = Game.Object()
ground.PhysicsType = Game.PhysicsType.Static
ground.BoundingBox = Root.Box(-1000, -50, -50, 2000, 100, 100)
scene:_Add_Children(ground)
local stays = Game.Object()
stays.Name = 'Stays'
stays.BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)
stays.Position = Root.Vector3(-200, 150, 0)
scene:_Add_Children(stays)
local leaves = Game.Object()
leaves.Name = 'Leaves'
leaves.BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)
leaves.Position = Root.Vector3(200, 150, 0)
leaves.PhysicsSleep = false
scene:_Add_Children(leaves)
while scene.Time < 1.5 do
Root.Delay(Root.Time(0.25))
end
)";
    script += Report("landed", "stays") + "\n" + Report("landed", "leaves") + "\n";
    script += R"(leaves.Position = Root.Vector3(leaves.Position.X, leaves.Position.Y, 300)
local beside = Game.Object()
beside.Name = 'Beside'
beside.BoundingBox = Root.Box(-25, -25, -25, 50, 50, 50)
beside.Position = Root.Vector3(0, 150, 200)
scene:_Add_Children(beside)
while scene.Time < 3 do
Root.Delay(Root.Time(0.25))
end
)";
    script += Report("after", "stays") + "\n" + Report("after", "leaves") + "\n" + Report("after", "beside") + "\n";
    return script + "Root.Quit()\n";
}

struct Place {
    double x = 0, y = 0, z = 0;
};

} // namespace

TEST(PhysicsBox2D, ABoxThatLeavesTheSharedPlaneFallsThroughTheGroundTheOthersRestOn)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = PlaneProject(PlaneScript());
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    std::map<std::string, Place> places;
    const std::regex line(R"(App \[Info\] (landed|after) (\w+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+))");
    for (auto it = std::sregex_iterator(result.log.begin(), result.log.end(), line); it != std::sregex_iterator(); ++it)
        places[(*it)[1].str() + " " + (*it)[2].str()]
            = { std::stod((*it)[3]), std::stod((*it)[4]), std::stod((*it)[5]) };
    ASSERT_EQ(places.size(), 5u) << result.log;
    // Resting on the ground's top (50) plus half a box, within Box2D's skin of the polygons.
    for (const char* key : { "landed Stays", "landed Leaves", "after Stays" }) {
        SCOPED_TRACE(key);
        EXPECT_NEAR(places[key].y, 76.5, 1.0);
        EXPECT_EQ(places[key].z, 0.0);
    }
    EXPECT_NEAR(places["after Stays"].x, -200, 1.0);
    // Over a second of free fall from rest is more than 4.9 metres: far below the ground's bottom (-50).
    EXPECT_LT(places["after Leaves"].y, -200) << result.log;
    EXPECT_EQ(places["after Leaves"].z, 300.0);
    EXPECT_NEAR(places["after Leaves"].x, 200, 1.0);
    EXPECT_LT(places["after Beside"].y, -200) << result.log;
    EXPECT_EQ(places["after Beside"].z, 200.0);
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}
