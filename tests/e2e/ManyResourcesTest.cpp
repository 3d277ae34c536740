// A project of thousands of resources through the real player: every resource is still a script variable named by
// its identifier, plain resources and Game sprites as themselves, other object resources behind a placeholder that
// loads the object at the first read (the live object of the resource's own class). Each kind is checked over the
// whole range of names, so a step that treats a resource by its place among the others shows.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace QENTest;

namespace {

constexpr int kResources = 5000;
// Every 250th scene is read: each read loads its object, which the other checks do not need.
constexpr int kSceneReadEvery = 250;

// The resource at place i: a plain one (every fifth, and the next in a folder), a Game sprite, or a scene resource
// (a few of them in a folder).
std::string Resource(int i, bool game)
{
    const std::string n = std::to_string(i);
    const int kind = game ? i % 5 : i % 2;
    if (kind == 0)
        return "<Root.Resource Name=\"Note" + n + "\"/>";
    if (kind == 1)
        return "<Root.Resource Name=\"Note" + n + "\" FolderPath=\"Notes/Deep\"/>";
    if (kind == 2)
        return "<Game.Sprite Name=\"Sprite" + n + "\" Type=\"Game.SpriteData\"><Formats><Root.RFInternal/></Formats>"
            + "<Object><Game.SpriteData Name=\"Sprite" + n + "\"/></Object></Game.Sprite>";
    const std::string folder = i % 7 == 0 ? " FolderPath=\"Levels\"" : "";
    return "<Game.SceneResource Name=\"Scene" + n + "\"" + folder
        + " Type=\"Game.Scene\"><Formats><Root.RFInternal/></Formats><Object><Game.Scene Name=\"Scene" + n
        + "\"/></Object></Game.SceneResource>";
}

// Each variable's class (the text before ": " in tostring) and one field, against what it must be; the wrong ones
// are counted and the first few named.
std::string Script(bool game)
{
    return "local function class(v) return (tostring(v):match('^([%w%._]+): ')) end\n"
           "local wrong, scenes = {}, 0\n"
           "local function expect(name, kind, field, value)\n"
           "  local v = _G[name]\n"
           "  if class(v) ~= kind or v[field] ~= value then wrong[#wrong + 1] = name .. '=' .. tostring(v) end\n"
           "end\n"
           "for i = 1, "
        + std::to_string(kResources) + " do\n  local k = i % " + (game ? "5" : "2")
        + "\n"
          "  if k == 0 then expect('Note' .. i, 'Root.Resource', 'Name', 'Note' .. i)\n"
          "  elseif k == 1 then expect('Notes.Deep.Note' .. i, 'Root.Resource', 'FolderPath', 'Notes/Deep')\n"
          "  elseif k == 2 then expect('Sprite' .. i, 'Game.Sprite', 'Name', 'Sprite' .. i)\n"
          "  elseif i % "
        + std::to_string(kSceneReadEvery)
        + " == 3 then\n"
          "    local folder = i % 7 == 0 and 'Levels.' or ''\n"
          "    expect(folder .. 'Scene' .. i, 'App.' .. folder .. '_Res_Scene' .. i, 'Name', 'Scene' .. i)\n"
          "    scenes = scenes + 1\n"
          "  end\n"
          "end\n"
        + Say("'scenes read ' .. scenes .. ', wrong ' .. #wrong .. ': ' .. table.concat(wrong, ' ', 1, "
              "math.min(#wrong, 5))")
        + "\n" + Say("'listed ' .. #Root.SystemInfo.Resources") + "\nRoot.Quit()\n";
}

std::string Project(bool game)
{
    std::string resources;
    for (int i = 1; i <= kResources; ++i)
        resources += Resource(i, game);
    return "<Root Name=\"Many\"><Resources>" + resources
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins>"
        + (game ? "<Plugins Plugin=\"Game\"/>" : "")
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Script(game)) + "\"/></Children></API></Root>";
}

} // namespace

// With the Game module, and without it: then no type is a sprite and every resource is a plain one.
TEST(ManyResources, EveryResourceIsTheVariableItsKindMakes)
{
    for (const bool game : { true, false }) {
        SCOPED_TRACE(game ? "with Game" : "Root alone");
        QenRunOptions options;
        options.files["project.xml"] = Project(game);
        options.files["API/plugins.xml"]
            = std::string("<Root><Plugin Name=\"Root\"/>") + (game ? "<Plugin Name=\"Game\"/>" : "") + "</Root>";
        options.timeoutSeconds = 240;
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log;
        const int scenes = game ? kResources / kSceneReadEvery : 0;
        EXPECT_NE(
            result.log.find("App [Info] scenes read " + std::to_string(scenes) + ", wrong 0: \n"), std::string::npos)
            << result.log.substr(result.log.size() > 4000 ? result.log.size() - 4000 : 0);
        EXPECT_NE(result.log.find("App [Info] listed " + std::to_string(kResources) + "\n"), std::string::npos);
        for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
            EXPECT_EQ(result.log.find(level), std::string::npos) << level;
    }
}
