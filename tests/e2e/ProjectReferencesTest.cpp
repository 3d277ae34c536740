// References and names a project gets from its own "project.xml", through the real player: an object written inline
// in the project refers to another resource of the project by name.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

std::string Note(const std::string& text)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, " + text + "))";
}

std::string Project(const std::string& resources, const std::string& start)
{
    return "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Resources>"
        + resources
        + "</Resources><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
}

} // namespace

// The picture's image is named in inline objects before and after the image's own entry: the later one is the
// project's image itself, with its stored ID, and the earlier one's placeholder finds it in the project.
TEST(ProjectReferences, AnInlineObjectFindsAnotherResourceOfTheProjectByName)
{
    auto panel = [](const std::string& name) {
        return "<Root.ObjectResource Name=\"" + name
            + "\" Type=\"GUI.Picture\"><Formats><Root.RFInternal/></Formats><Object><GUI.Picture Name=\"Frame\" "
              "Image=\"Pics/Dot\"/></Object></Root.ObjectResource>";
    };
    const std::string image = "<Root.Image Name=\"Dot\" FolderPath=\"Pics\" ID=\"7\"/>";
    // A reference to a resource read later is a placeholder until it is looked up again in its domain.
    const std::string start = "local early = Before.Image\n"
        + Note("'before: ' .. early.Name .. ' ' .. "
               "Root.Resource.FindURI('Pics/Dot', early.UnresolvedDomain, Root.Image).ID")
        + "\n"
        + Note("'after: ' .. After.Image.Name .. ' ' .. After.Image.ID .. ' ' .. "
               "tostring(After.Image.UnresolvedDomain == nil)");
    QenRunOptions options;
    options.files["project.xml"] = Project(panel("Before") + image + panel("After"), start);
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] before: Dot 7\n"), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("App [Info] after: Dot 7 true\n"), std::string::npos) << result.log;
}
