// Rows of a project that moves one object between two physics worlds of a back-end: a world that never held the
// object is asked to unregister it, and a second world registers an object the first one holds. Each case makes its
// own scenes and worlds, in both orders of making them; after two seconds of scene time each row logs where the
// bodies came to be.
#pragma once

#include "e2e/GameRows.h"
#include "e2e/QenRun.h"

#include <algorithm>
#include <string>
#include <vector>

namespace QENTest {

// The project: a shown window keeps the run going across the rows' delays; the back-end's plug-in is listed.
inline std::string WorldRowsProject(const std::string& plugin, const std::string& code)
{
    const std::string window = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/>"
                               "</Formats><Object><GUI.Window Name=\"Main\" Caption=\"Worlds\"><Size X=\"200\" "
                               "Y=\"100\"/></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Worlds\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"Game\"/><Plugins Plugin=\""
        + plugin + "\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// The cases: a row's name, the call that sets its case up, and what it reports.
struct WorldCase {
    const char* name;
    const char* setup;
    const char* result;
};

inline const std::vector<WorldCase>& WorldCases()
{
    static const std::vector<WorldCase> cases = {
        { "foreign made first", "foreign(true)", "0.5 0.5" },
        { "foreign made last", "foreign(false)", "0.5 0.5" },
        { "moved to a world made first", "moved(true)", "0.5 true" },
        { "moved to a world made last", "moved(false)", "0.5 true" },
    };
    return cases;
}

inline std::string WorldCaseSetup(const std::string& name)
{
    for (const WorldCase& entry : WorldCases())
        if (name == entry.name)
            return entry.setup;
    return "nil";
}

// Helpers, one function a line: a stepping scene with its world, boxes a metre wide, a floor at height 0. Lengths are
// in metres times the back-end's engine units per metre; the rows log metres. Each case is set up in the order of the
// rows, all of them wait together for two seconds of their scenes' time (the player resumes a delay only in a row of
// its own), and then each row reports its case.
inline std::string WorldRowsPrelude(const std::string& worldClass, int unitsPerMetre, const std::vector<Row>& rows)
{
    std::string prelude = "local u = " + std::to_string(unitsPerMetre)
        + "\nlocal function world() local physics = " + worldClass
        + "() local scene = Game.Scene() scene.Frozen = false scene.AlwaysProcess = true "
          "scene.Gravity = Root.Vector3(0, -9.81 * u, 0) scene.Physics = physics physics.Scene = scene "
          "physics:RegisterObject(scene) return physics, scene end\n"
          "local function box(scene, name, y) local object = Game.Object() object.Name = name "
          "object.BoundingBox = Root.Box(-0.5 * u, -0.5 * u, -0.5 * u, u, u, u) "
          "object.Position = Root.Vector3(0, y * u, 0) scene:_Add_Children(object) return object end\n"
          "local function floor(scene) local ground = Game.Object() ground.PhysicsType = Game.PhysicsType.Static "
          "ground.BoundingBox = Root.Box(-20 * u, -0.5 * u, -20 * u, 40 * u, u, 40 * u) "
          "ground.Position = Root.Vector3(0, -0.5 * u, 0) scene:_Add_Children(ground) end\n"
          // A world that never held the box unregisters it: the box still falls in its own world onto its floor.
          "local function foreign(otherFirst) local made = { { world() }, { world() } } "
          "local own = made[otherFirst and 2 or 1] local other = made[otherFirst and 1 or 2][1] floor(own[2]) "
          "local faller = box(own[2], 'Faller', 3) other:UnregisterObject(faller) "
          "return { made = made, scene = own[2], report = function() "
          "return string.format('%.1f %.1f', own[1]:GetPosition(faller).Y / u, faller.Position.Y / u) end } end\n"
          // A second world takes a box the first holds: the first keeps no body of it, so a probe dropped there meets
          // only the floor, and the box falls in the second world, which has none.
          "local function moved(targetFirst) local made = { { world() }, { world() } } "
          "local target = made[targetFirst and 1 or 2][1] local first = made[targetFirst and 2 or 1] floor(first[2]) "
          "local mover = box(first[2], 'Mover', 3) target:RegisterObject(mover) "
          "local probe = box(first[2], 'Probe', 6) "
          "return { made = made, scene = first[2], report = function() "
          "local fell = target:GetPosition(mover).Y < -5 * u "
          "return string.format('%.1f %s', first[1]:GetPosition(probe).Y / u, tostring(fell)) end } end\n"
          "local cases = {}\n";
    for (const Row& row : rows)
        prelude += std::string("cases['") + row.name + "'] = " + WorldCaseSetup(row.name) + "\n";
    return prelude
        + "local function settled() for _, case in pairs(cases) do if case.scene.Time < 2 then return false end end "
          "return true end\n"
          "while not settled() do\n"
          "Root.Delay(Root.Time(0.05))\n"
          "end\n";
}

// The four rows, in the order given or reversed: each reports the case the prelude set up under its name.
inline std::vector<Row> WorldRows(bool reversed)
{
    std::vector<Row> rows;
    for (const WorldCase& entry : WorldCases())
        rows.push_back({ entry.name, std::string("return cases['") + entry.name + "'].report()", entry.result, {} });
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace QENTest
