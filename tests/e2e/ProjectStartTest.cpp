// What a project file or a package gives never ends the start without naming it, through the real player: resource
// elements that make no resource, types the project names that exist nowhere, engine classes a description renames,
// and package entries the reader refuses.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QENTest;

namespace {

const char* const kRootPlugin
    = "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>";

// A start function that logs the text and quits.
std::string StartSaying(const std::string& expression)
{
    return "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(Say(expression) + " Root.Quit()") + "\"/></Children></API>";
}

// The repository's descriptions of Root alone, as the project's own: they sort before "project.xml" in the package.
void WithOwnRootDescription(QenRunOptions& options, const std::string& description)
{
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/></Root>";
    options.files["API/Root.xml"] = description;
}

void ExpectNoStop(const QenResult& result)
{
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.err.find("[Fatal]"), std::string::npos) << result.err;
    EXPECT_EQ(result.log.find("Failed assertion"), std::string::npos) << result.log;
    for (const char* fault : { "Sanitizer", "runtime error" })
        EXPECT_EQ(result.err.find(fault), std::string::npos) << result.err;
}

} // namespace

// A one-byte typo in a resource element's name, or a class that is no resource: one Error names project.xml, the
// element's line and the element, and the rest of the project runs.
TEST(ProjectStart, AResourceElementThatMakesNoResourceIsAnErrorNamingItsLine)
{
    const struct {
        const char* name;
        std::string element;
        std::string shown; // the element's name in the Error, as valid UTF-8
        std::string warning;
    } cases[] = {
        { "an unknown class", "<Nonsense/>", "Nonsense", "Engine [Warning] Type does not exist: 'Nonsense'." },
        { "a byte that is no UTF-8", "<Re\xffsource Name=\"X\"/>", "Re\xEF\xBF\xBDsource",
            "Engine [Warning] Type does not exist: 'Re\xffsource'." },
        { "a class that is no resource", "<Root.Vector3 Name=\"X\"/>", "Root.Vector3",
            "Engine [Warning] Dynamic type 'Root.Vector3' is not a 'Root.Resource'." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = "<?xml version=\"1.0\"?>\n<Root Name=\"T\">\n<Resources>\n<!-- <Resources> -->\n"
            + c.element + "\n<Root.Resource Name=\"Greeting\"/>\n</Resources>\n" + kRootPlugin
            + StartSaying("'greeting ' .. Greeting.Name") + "\n</Root>\n";
        QenRunOptions options;
        options.files["project.xml"] = "<Root/>";
        // The package tool refuses a project that is not well-formed: the bytes go in after it.
        options.editPackage = [&](std::string& package) { package = WithPlainEntry(package, "project.xml", project); };
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(MissingInOrder(result.log,
                      { c.warning,
                          "Engine [Error] project.xml line 5: the resource element <" + c.shown
                              + "> names no resource class; the project goes on without it.",
                          "App [Info] greeting Greeting", "Engine [Info] Finishing application with exit code: 0x1" }),
            "")
            << result.log;
        EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
        EXPECT_EQ(result.exitCode, 1);
        ExpectNoStop(result);
    }
}

// A packaged description that renames, by one byte, a class the start-up reads itself: the Errors that name the
// unbound class, and the project runs without it.
TEST(ProjectStart, AnEngineClassTheDescriptionRenamesIsItsErrorAndTheStartGoesOn)
{
    const std::string original = ReadFileBytes(SourcePath("API/Root/Root.xml"));
    ASSERT_FALSE(original.empty());
    for (const std::string name : { "Config", "RootConfig", "Resource", "Plugin", "Project", "ProjectPlugin" }) {
        SCOPED_TRACE(name);
        std::string description = original;
        const std::string declared = "\n    <class Name=\"" + name + "\"";
        const size_t at = description.find(declared);
        ASSERT_NE(at, std::string::npos);
        description[at + declared.size() - 2] ^= 1;
        QenRunOptions options;
        WithOwnRootDescription(options, description);
        options.files["project.xml"] = std::string("<Root Name=\"T\"><Resources><Root.Resource Name=\"Greeting\"/>")
            + "</Resources>" + kRootPlugin + StartSaying("'started'") + "</Root>";
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(MissingInOrder(result.log,
                      { "Engine [Error] API/Root.xml does not describe Root." + name
                              + " that the player binds: left unbound.",
                          "App [Info] started", "Engine [Info] Finishing application with exit code: 0x1" }),
            "")
            << result.log;
        ExpectNoStop(result);
    }
}

// A package whose table holds an entry the reader refuses (a plain entry over 64 MiB, as a packer that did not check
// wrote it): the reader names that entry and reads nothing after it, the entries before stand, and an entry the
// start needs that was after it is missing for that reason, which the stop gives.
TEST(ProjectStart, AnEntryThePackageReaderRefusesIsNamed)
{
    const std::string oversized(0x4000001, 'x');
    const std::string description = ReadFileBytes(SourcePath("API/Root/Root.xml"));
    const struct {
        const char* name;
        std::string entry;
        bool ownDescriptions;
        std::string stop; // empty: the project runs
    } cases[] = {
        { "after the project and its descriptions", "zz.bin", true, "" },
        { "between the project and the descriptions", "zz.bin", false,
            "Engine [Fatal] Could not find plain package entry: API/plugins.xml (the entry table was not read from its "
            "invalid entry zz.bin on)" },
        { "the project itself", "project.xml", true,
            "Engine [Fatal] Could not find plain package entry: project.xml (the entry table was not read from its "
            "invalid entry project.xml on)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QenRunOptions options;
        // The data file is named by a file list, so that the package holds it as a plain entry.
        options.files["project.xml"] = std::string("<Root Name=\"T\"><Resources><Root.Raw Name=\"Z\"><Formats>"
                                                   "<Root.RFFilenames><Files Path=\"zz.bin\"/></Root.RFFilenames>"
                                                   "</Formats></Root.Raw></Resources>")
            + kRootPlugin + StartSaying("'started'") + "</Root>";
        options.files["zz.bin"] = "small";
        if (c.ownDescriptions)
            WithOwnRootDescription(options, description);
        options.editPackage = [&](std::string& package) { package = WithPlainEntry(package, c.entry, oversized); };
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 1);
        const std::vector<std::string> refusal = { "Engine [Error] Invalid count value for Data: 67108865",
            "Engine [Error] Invalid package entry: " + c.entry + "; the entry table is not read from there on." };
        EXPECT_EQ(MissingInOrder(result.err, refusal), "") << result.err;
        if (c.stop.empty()) {
            EXPECT_EQ(MissingInOrder(result.log, { "App [Info] started", "Engine [Info] Quitting application." }), "")
                << result.log;
            ExpectNoStop(result);
        } else {
            EXPECT_EQ(MissingInOrder(result.err, { refusal.back(), c.stop }), "") << result.err;
            EXPECT_EQ(Count(result.err, "[Fatal]"), 1u) << result.err;
        }
    }
}

// A type the project's own API names with a one-byte typo: one Error names the node and the type, the node is left
// without a type, and the script that uses it goes on.
TEST(ProjectStart, ATypeTheProjectNamesThatExistsNowhereLeavesItsNodeUntyped)
{
    const struct {
        const char* name;
        std::string node;
        std::string use;
        std::string uri;
    } cases[] = {
        { "a property",
            "<Children NodeType=\"property\" Name=\"Held\" Type=\"Root.Timex\" Flags=\"pointer\" "
            "GeneratedFlags=\"user\"/>",
            "App.Held = Root.Timer() local held = App.Held", "App.Held" },
        { "a function's result",
            "<Children NodeType=\"function\" Name=\"Make\" Type=\"Root.Timex\" Flags=\"pointer\">"
            "<Script Code=\"return Root.Timer()\"/></Children>",
            "local made = App.Make()", "App.Make" },
        { "an argument",
            "<Children NodeType=\"function\" Name=\"Take\"><Children NodeType=\"argument\" Name=\"Value\" "
            "Type=\"Root.Timex\" Flags=\"pointer\"/><Script Code=\"local v = Value\"/></Children>",
            "App.Take(Root.Timer())", "App.Take.Value" },
        { "a class's base", "<Children NodeType=\"class\" Name=\"Mine\" Type=\"Root.Timex\"/>",
            "local mine = pcall(App.Mine)", "App.Mine" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QenRunOptions options;
        options.files["project.xml"] = std::string("<Root Name=\"T\">") + kRootPlugin + "<API NodeType=\"namespace\">"
            + c.node + "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
            + XmlAttribute("pcall(function() " + c.use + " end) " + Say("'went on'") + " Root.Quit()")
            + "\"/></Children></API></Root>";
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        const std::string error = "Engine [Error] " + c.uri
            + " names the type Root.Timex, which does not exist: it is left without a type.";
        EXPECT_EQ(
            MissingInOrder(result.log, { error, "App [Info] went on", "Engine [Info] Quitting application." }), "")
            << result.log;
        EXPECT_EQ(Count(result.log, c.uri + " names the type"), 1u) << result.log;
        ExpectNoStop(result);
    }
}
