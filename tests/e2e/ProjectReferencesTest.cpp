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

// The picture's image is named in an inline object. While the project is read the reference is a placeholder; its
// domain is the project, so looking it up again there (as the picture does before it shows an image) finds the
// project's image with its stored ID.
TEST(ProjectReferences, AnInlineObjectFindsAnotherResourceOfTheProjectByName)
{
    const std::string panel = "<Root.ObjectResource Name=\"Panel\" Type=\"GUI.Picture\"><Formats><Root.RFInternal/>"
                              "</Formats><Object><GUI.Picture Name=\"Frame\" Image=\"Pics/Dot\"/></Object>"
                              "</Root.ObjectResource>";
    const std::string image = "<Root.Image Name=\"Dot\" FolderPath=\"Pics\" ID=\"7\"/>";
    const std::string start = "local image = Panel.Image\n"
        + Note("'image: ' .. image.Name .. ' ' .. image.ID .. ' ' .. "
               "tostring(Root.Resource.FindURI('Pics/Dot', image.UnresolvedDomain, Root.Image).ID)");
    QenRunOptions options;
    options.files["project.xml"] = Project(image + panel, start);
    QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] image: Dot 0 7\n"), std::string::npos) << result.log;
}
