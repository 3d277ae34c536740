// Named objects through the real player: the handlers of a stored scene see the scene's objects by their names
// beside their own locals and the globals; what a handler assigns to a named object's name is its own for the run,
// what it assigns to a global is seen by the next handler, and an object added during the tick is found by name.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

std::string Object(const std::string& name, const std::string& ticked = "")
{
    std::string text = "<Game.Object Name=\"" + name + "\" TickCallInterval=\"0\">";
    if (!ticked.empty())
        text += "<Event_Ticked Code=\"" + XmlAttribute(ticked) + "\"/>";
    return text + "</Game.Object>";
}

std::string NamedProject(const std::string& objects, const std::string& start)
{
    return "<Root Name=\"Named\"><Resources><Game.SceneResource Name=\"Field\" Type=\"Game.Scene\"><Formats>"
           "<Root.RFInternal/></Formats><Object><Game.Scene Name=\"Field\"><Children>"
        + objects
        + "</Children></Game.Scene></Object></Game.SceneResource></Resources><Plugins Plugin=\"Root\"><Config>"
          "<Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"Game\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

// One tick of the stored scene, run by hand: no window is needed.
const char* const kTickOnce = "local scene = Field\nscene.Frozen = false\nscene.AlwaysProcess = true\n"
                              "scene:SceneTick():CallVoid()\n";

TEST(NamedObjects, HandlersSeeTheScenesObjectsTheirLocalsAndTheGlobalsAsDeclaredForEachRun)
{
    const std::string alpha = Say("'alpha ' .. this.Name .. ' ' .. Beta.Name .. ' ' .. Gamma.Name .. ' ' .. Delta.Name")
        + "\nlocal Gamma = 5\n" + Say("'alpha local ' .. tostring(Gamma)") + "\nBeta = 7\n"
        + Say("'alpha assigned ' .. tostring(Beta)")
        + "\nshared = 'from alpha'\nlocal late = Game.Object()\nlate.Name = 'Late'\nField:_Add_Children(late)\n";
    const std::string beta = Say("'beta ' .. this.Name .. ' ' .. Beta.Name .. ' ' .. Gamma.Name .. ' ' .. Alpha.Name "
                                 ".. ' ' .. shared .. ' ' .. Delta.Name .. ' ' .. Late.Name");
    const std::string start = "rawset(_G, 'shared', 'start')\nrawset(_G, 'Delta', 'global delta')\n"
        + std::string(kTickOnce)
        + Say("'after ' .. Delta .. ' ' .. tostring(rawget(_G, 'Beta')) .. ' ' .. tostring(rawget(_G, 'Gamma')) .. "
              "' ' .. tostring(rawget(_G, 'Alpha')) .. ' ' .. shared")
        + "\nRoot.Quit()";
    QenRunOptions options;
    options.files["project.xml"]
        = NamedProject(Object("Alpha", alpha) + Object("Beta", beta) + Object("Gamma") + Object("Delta"), start);
    QenResult result = RunQen(options);
    // The warning is the run's worst entry, which its exit code tells.
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  {
                      "App [Info] alpha Alpha Beta Gamma Delta",
                      "App [Info] alpha local 5",
                      "App [Info] alpha assigned 7",
                      "App [Info] beta Beta Beta Gamma Alpha from alpha Delta Late",
                      "App [Info] after global delta nil nil nil from alpha",
                  }),
        "")
        << result.log;
    // The object named like a global takes its place in each run that uses it, said once.
    const std::string warning = "[Warning] Variable name conflict: Delta";
    const size_t conflict = result.log.find(warning);
    EXPECT_NE(conflict, std::string::npos) << result.log;
    EXPECT_EQ(result.log.find(warning, conflict + 1), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

} // namespace
