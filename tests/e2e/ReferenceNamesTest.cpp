// The API reference against the player's own tree: a project's script walks every module's namespaces and classes in
// the real player and logs each function the player made (its name starts with "_"); each stands in its class's
// section of the committed reference page, and each name the pages list as made by the player is one the tree has.
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

const char* const kModules[] = { "Root", "GUI", "OpenGL", "QRCode", "Console", "Networking", "Audio", "Game",
    "PhysicsBox2D", "PhysicsJolt", "DatabaseMySQL", "TOTP", "OpenAI" };

// The URIs of the functions the player made, logged one a line.
std::set<std::string> PlayerMadeNames()
{
    std::string modules;
    for (const char* module : kModules)
        modules += std::string(modules.empty() ? "" : ", ") + "'" + module + "'";
    const std::string walk
        = "local function walk(node)\n"
          "    for _, child in ipairs(node.Children) do\n"
          "        if child.NodeType == Root.APINodeType.___function and child.Name:sub(1, 1) == '_' then\n"
          "            "
        + Say("'made ' .. child:GetURI()")
        + "\n"
          "        end\n"
          "        if child.NodeType == Root.APINodeType.class or child.NodeType == Root.APINodeType.namespace then\n"
          "            walk(child)\n"
          "        end\n"
          "    end\n"
          "end\n"
          "for _, name in ipairs({ "
        + modules + " }) do walk(Root.APINode.FindURI(name)) end\n" + Say("'walked'");
    QenRunOptions options;
    // No API/plugins.xml: the package carries every module's description.
    options.files["project.xml"]
        = "<Root Name=\"Walk\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
          "</Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\">"
          "<Script Code=\""
        + XmlAttribute(walk) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_NE(result.log.find("App [Info] walked"), std::string::npos) << result.log;
    std::set<std::string> names;
    std::istringstream in(result.log);
    const std::string marker = "App [Info] made ";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            names.insert(line.substr(at + marker.size()));
    }
    return names;
}

// A page cut at its "## " and "### " headings: heading -> the text below it.
std::map<std::string, std::string> Sections(const std::string& page)
{
    std::map<std::string, std::string> sections;
    std::istringstream in(page);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0)
            current = line.substr(line.find(' ') + 1);
        else if (!current.empty())
            sections[current] += line + "\n";
    }
    return sections;
}

} // namespace

TEST(ReferenceNames, EveryFunctionThePlayerMakesIsInItsClassesSectionAndNoOther)
{
    const std::set<std::string> made = PlayerMadeNames();
    // Every property's accessors and every array's eleven operations: thousands of names.
    ASSERT_GT(made.size(), 4000u);
    std::map<std::string, std::map<std::string, std::string>> pages;
    for (const char* module : kModules)
        pages[module] = Sections(ReadFileBytes(SourcePath(std::string("docs/api/") + module + ".md")));

    size_t missing = 0;
    for (const std::string& uri : made) {
        const size_t dot = uri.rfind('.');
        const std::string owner = uri.substr(0, dot);
        const std::string name = uri.substr(dot + 1);
        const std::string module = uri.substr(0, uri.find('.'));
        const auto& sections = pages[module];
        const auto section = sections.find(owner == module ? "Module members" : owner);
        const bool listed = section != sections.end()
            && (section->second.find("`" + name + "`") != std::string::npos
                || section->second.find("`" + name + "(") != std::string::npos);
        if (!listed && ++missing <= 20)
            ADD_FAILURE() << uri << " is not in docs/api/" << module << ".md under " << owner;
    }
    EXPECT_EQ(missing, 0u);

    // The other way: what a page lists as made by the player, the player made.
    const std::regex generated("`(_[A-Za-z0-9_]+)");
    size_t listed = 0;
    for (const auto& [module, sections] : pages) {
        for (const auto& [heading, text] : sections) {
            const std::string owner = heading == "Module members" ? module : heading;
            std::istringstream in(text);
            bool table = false;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("| Made by the player", 0) == 0) {
                    table = true;
                    continue;
                }
                if (line.rfind("|", 0) != 0) {
                    table = false;
                    continue;
                }
                if (!table || line.rfind("| ---", 0) == 0)
                    continue;
                const std::string names = line.substr(0, line.find(" | ", 1));
                for (auto it = std::sregex_iterator(names.begin(), names.end(), generated);
                     it != std::sregex_iterator(); ++it) {
                    ++listed;
                    EXPECT_TRUE(made.count(owner + "." + (*it)[1].str())) << owner << "." << (*it)[1].str();
                }
            }
        }
    }
    EXPECT_GT(listed, 4000u);
}
