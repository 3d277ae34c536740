// A run's variables through the real player, beside lua5.3 running the same text with them as globals: one variable
// for the run's own text, the functions it defines, code it makes with load and its reads and writes through _G,
// before and after a pause; a collection the script asks for raises its first failing collector's error there.
#include "TempFolder.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace QENTest;

namespace {

std::string Function(const std::string& name, const std::string& code, const std::string& arguments = "")
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\">" + arguments + "<Script Code=\"" + XmlAttribute(code)
        + "\"/></Children>";
}

QenResult RunFunctions(const std::string& functions)
{
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"App\"/><API NodeType=\"namespace\">"
        + functions + "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute("return rawget(_G, 'Done') == 1") + "\"/></Children></API></Root>";
    options.files["API/plugins.xml"]
        = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    return RunQen(options);
}

// What lua5.3 prints for the text with the prelude before it, the pause a no-op.
std::string RunLua(const std::string& prelude, const std::string& text)
{
    const TempFolder folder;
    const std::filesystem::path file = folder.File("script.lua");
    {
        std::ofstream out(file);
        out << "Root = { Delay = function() end, Time = tonumber } " << prelude << "\n" << text << "\n";
    }
    return RunCommand("lua5.3 " + file.string() + " 2>&1");
}

} // namespace

TEST(RunVariables, ARunsVariableIsOneVariableForItsTextLoadAndTheGlobalsTable)
{
    const std::string body = "Text = Text .. '+'\n"
                             "print(load('return Text')(), _G.Text)\n"
                             "local function get() return Text end\n"
                             "Text = 'second'\n"
                             "_G.Text = 'viaG'\n"
                             "print(Text, load('return Text')(), get())\n"
                             "Root.Delay(Root.Time(0))\n"
                             "load('Text = \"loaded\"')()\n"
                             "print(Text, _G.Text, get())\n"
                             "_G.Text = 'last'\n"
                             "print(Text, load('return Text')(), get())";
    const QenResult result
        = RunFunctions(Function("F", body, "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/>")
            + Function("Start", "App.F('t')\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua("Text = 't'", body);
    EXPECT_EQ(expected, "t+\tt+\nviaG\tviaG\tviaG\nloaded\tloaded\tloaded\nlast\tlast\tlast\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}

// collectgarbage raises the first failing "__gc" handler's error of the collection it runs, as lua5.3 does, and the
// script goes on past its pcall.
TEST(RunVariables, ACollectionAScriptAsksForRaisesItsCollectorsError)
{
    const std::string text = "setmetatable({}, { __gc = function() error('boom') end })\n"
                             "local ok, message = pcall(collectgarbage)\n"
                             "print(ok, (message:gsub('%(.*: boom%)', '(boom)')))\n"
                             "print(pcall(collectgarbage, 'collect'))\n"
                             "print('after')";
    const QenResult result = RunFunctions(Function("Start", text + "\nrawset(_G, 'Done', 1)"));
    const std::string expected = RunLua("", text);
    EXPECT_EQ(expected, "false\terror in __gc metamethod (boom)\ntrue\t0\nafter\n");
    EXPECT_EQ(result.out, expected) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}
