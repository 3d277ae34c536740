// The messages a project meets, through the real player: each row of a start script causes one, and its text gives
// the words the engine's own texts have, then, on the same line, the name the API reference gives the thing (and the
// cure where it is one rule). No message names a type as the compiler does or carries an assertion's text. Values a
// check refuses (a number for a variant element, an object for an API node, a null hologram mesh) leave what was
// there; a shader without the locations a mesh draw needs is an Error naming the shader and the location.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

struct Row {
    const char* name;
    std::string code; // the body of a Lua function; its error or its result ends the row
    std::string words; // the engine's own text
    std::string added; // what follows it on the same line; empty where nothing does
};

// The rows in App.Start, each under pcall between a "begin" and an "end" line.
std::string RowsScript(const std::vector<Row>& rows)
{
    std::string code;
    for (const Row& row : rows) {
        const std::string name = LuaQuoted(row.name);
        code += Say("'begin ' .. " + name) + "\nlocal ok, e = pcall(function() " + row.code + " end)\n"
            + Say("'end ' .. " + name + " .. ': ' .. tostring(ok) .. ' ' .. tostring(e)") + "\n";
    }
    return code + "Root.Quit()";
}

std::string Resources()
{
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Messages\"><Size X=\"200\" Y=\"100\"/><Children>"
          "<GUI.Container Name=\"Form\"><Children>"
          "<GUI.Button Name=\"First\" Text=\"One\"><Size X=\"80\" Y=\"30\"/>"
          "<Event_Clicked Code=\"local first = nil&#10;return first.Text\"/></GUI.Button>"
          "<GUI.Button Name=\"Second\" Text=\"Two\"><Position X=\"100\" Y=\"0\"/><Size X=\"80\" Y=\"30\"/>"
          "<Event_Clicked Code=\"local second = nil&#10;return second.Text\"/></GUI.Button>"
          "</Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    const std::string dialog
        = "<GUI.WindowResource Name=\"Dialog\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Dialog\" Caption=\"Dialog\"/></Object></GUI.WindowResource>";
    auto timer = [](const std::string& name) {
        return "<Root.ObjectResource Name=\"" + name
            + "\" Type=\"Root.Timer\"><Formats><Root.RFInternal/></Formats><Object><Root.Timer Limit=\"7\"/>"
              "</Object></Root.ObjectResource>";
    };
    const std::string scene = "<Game.SceneResource Name=\"Level\" Type=\"Game.Scene\"><Formats><Root.RFInternal/>"
                              "</Formats><Object><Game.Scene Name=\"Level\"/></Object></Game.SceneResource>";
    return window + dialog + timer("Clock") + timer("Alarm") + scene;
}

// A file of answers in the test's own folder: every box the run opens takes OK, so the run goes on past each Error.
std::string AnswersFile(const std::string& name)
{
    const std::string path = ProgramFolder() + "/" + name;
    std::ofstream answers(path);
    for (int i = 0; i < 200; ++i)
        answers << "ok\n";
    return path;
}

QenRunOptions MessagesProject(const std::vector<Row>& rows)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = "<Root Name=\"Messages\"><Resources>" + Resources()
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/><Plugins Plugin=\"Game\"/><Plugins Plugin=\"PhysicsBox2D\"/>"
          "<Plugins Plugin=\"Networking\"/><API NodeType=\"namespace\">"
          "<Children NodeType=\"property\" Name=\"Held\" Type=\"Root.Timer\" Flags=\"pointer\" "
          "GeneratedFlags=\"user\"/>"
          "<Children NodeType=\"function\" Name=\"Twice\" Type=\"int\"><Children NodeType=\"arg\" "
          "Name=\"A\" Type=\"int\"/><Script Code=\"return A * 2\"/></Children>"
          "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(RowsScript(rows)) + "\"/></Children></API></Root>";
    options.environment["QEN_DIALOG_ANSWERS"] = AnswersFile("project-messages-answers.txt");
    options.timeoutSeconds = 120;
    return options;
}

// The log from a row's begin line to its end line.
std::string RowLog(const std::string& log, const std::string& name)
{
    const size_t begin = log.find("App [Info] begin " + name + "\n");
    if (begin == std::string::npos)
        return {};
    const size_t end = log.find("App [Info] end " + name + ": ", begin);
    if (end == std::string::npos)
        return log.substr(begin);
    return log.substr(begin, log.find('\n', end) + 1 - begin);
}

// The line of the text that holds the part.
std::string LineWith(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return {};
    const size_t start = text.rfind('\n', at);
    const size_t stop = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, stop - (start == std::string::npos ? 0 : start + 1));
}

// Each row's message holds the engine's words, then what the row adds after them on the same line.
void ExpectRows(const std::vector<Row>& rows, const QenResult& result)
{
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    // No type named as the compiler names it, no assertion's text: no engine invariant broke.
    EXPECT_EQ(result.log.find("struct "), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Failed assertion"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Class.StrongPtr"), std::string::npos) << result.log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = RowLog(result.log, row.name);
        ASSERT_NE(text.find("App [Info] end "), std::string::npos) << "the row did not end\n" << text;
        const std::string line = LineWith(text, row.words);
        ASSERT_FALSE(line.empty()) << row.words << "\n" << text;
        EXPECT_NE(line.find(row.words + row.added), std::string::npos) << line;
        // The reference's words are added once, and nothing follows them but what the row's end line adds.
        EXPECT_EQ(Count(text, row.words), 1u) << text;
    }
}

} // namespace

// The inner names of the messages' own texts (a C++ function, a generated node, an accessor kind, a type as the
// compiler names it) come with the reference's names and the cure after them.
TEST(ProjectMessages, EachMessageGivesTheEnginesWordsThenTheReferencesNameAndCure)
{
    const std::string resourceCure = ": a window or object resource's name already is its object)";
    const std::string copyCure = " on a Lua table: an array property reaches Lua as a copy, so change the table and "
                                 "assign it back)";
    const std::vector<Row> rows = {
        // A resource's name is its object: its object's class is made for the resource.
        { "object resource", "return Clock.Object", "\"Object\" is not a member of \"_Res_Clock\".",
            " (the object of the resource Clock, a Root.Timer" + resourceCure },
        { "scene resource", "return Level.Object:Find('x')", "\"Object\" is not a member of \"_Res_Level\".",
            " (the object of the resource Level, a Game.Scene" + resourceCure },
        { "window resource", "Dialog.Object = 1", "\"Object\" is not a member of \"_Res_Dialog\".",
            " (the object of the resource Dialog, a GUI.Window" + resourceCure },
        // The cure belongs where the member missing is Object: any other is a member the class lacks.
        { "resource index", "return Clock[2]",
            "Attempting to access object of type \"_Res_Clock\" as if it were an array (index: \"2\").",
            " (the object of the resource Clock, a Root.Timer)" },
        { "resource member", "return Clock.Find", "\"Find\" is not a member of \"_Res_Clock\".",
            " (the object of the resource Clock, a Root.Timer)" },
        // The first touch of a resource through App makes its object, as its bare name does.
        { "resource through App", "return App.Alarm.Limit", "end resource through App: true 7", "" },
        // An array property is a copy: its methods are the table's.
        { "array copy", "local tags = Root.Resource().Tags tags:Add('x') return #tags",
            "Unimplemented Lua table accessor: 512", " (the array method Add" + copyCure },
        { "array copy clear", "local tags = Root.Resource().Tags tags:Clear()",
            "Unimplemented Lua table accessor: 262144", " (the array method Clear" + copyCure },
        // The C++ name of a call is followed by the call as the reference writes it.
        { "constructor", "return Root.StreamMemory()",
            "Function 'Root::StreamMemory::_New2' expected 1 argument(s), but 0 was provided.",
            " (Root.StreamMemory(Data: String))" },
        { "constructor of many forms", "return Root.Variant()",
            "Function 'Root::Variant::_New13' expected 3 argument(s), but 0 was provided.",
            " (Root.Variant(Text: String, Type: Root.APINode, Flags: Root.APINodeFlags), or one of its 27 other "
            "forms)" },
        { "function range", "return Networking.ConnectionRaw():Connect()",
            "Function 'Networking::ConnectionRaw::Connect' expected 3 to 5 arguments, but 0 was provided.",
            " (Networking.ConnectionRaw.Connect(" },
        { "static function", "return Root.Log._GetAt_Entries()",
            "Function 'Root::Log::_GetAt_Entries' expected 1 argument(s), but 0 was provided.",
            " (Root.Log._GetAt_Entries(Index: int))" },
        { "setter", "Game.Config():_Set_VRScale(1, 2)",
            "Setter function 'Game::Config::VRScale' expected 1 argument, but 2 was provided.",
            " (Game.Config.VRScale: float)" },
        // A member reached without an object says what it is and where the object went missing.
        { "null handle read", "return App.Held.Limit", "Function expected instance: Root.Timer.Limit",
            " (a property of Root.Timer, read through a handle that is null)" },
        { "null handle write", "App.Held.Limit = 3", "Property expected instance: Root.Timer.Limit",
            " (a property of Root.Timer, set through a handle that is null)" },
        { "null handle method", "return App.Held:Reset()", "Function expected instance: Root.Timer.Reset",
            " (a function of Root.Timer, read through a handle that is null)" },
        { "class read", "return Root.Timer.Interval", "Function expected instance: Root.Timer.Interval", "" },
        // A failing handler names its object beside the event's node.
        { "handler", "GUI.Windows[1].Children[1].Children[2]:Clicked()",
            "Lua error: GUI.Control.Clicked:2: attempt to index a nil value (local 'second')",
            " (in the handler of GUI.Button 'Second' in 'Main')" },
        // A checked array names its element type as the reference does.
        { "record index", "return Root.Log._GetAt_Entries(100000).Message",
            "Invalid 'Root.LogEntry' array index: ", "" },
        { "handle index", "return Root.Resource():_GetAt_Formats(3)", "Invalid 'Root.ResourceFormat' array index: 3",
            ", size: 0" },
        { "hand-written call", "OpenGL.DeleteTextures(1, 5)",
            "OpenGL::DeleteTextures: the texture names must be a table.",
            " (OpenGL.DeleteTextures(Count: int, Textures: int))" },
        // Names the reference gives as they stand get nothing after them.
        { "member", "return Root.Vector3(1, 2, 3).Q", "\"Q\" is not a member of \"Vector3\".", "" },
        { "argument type", "return Root.Vector3(1, 2, 3):Dot(5)",
            "Value of type 'Root.Vector3' expected; found: number", "" },
        { "project function count", "return App.Twice()",
            "Function 'App.Twice' expected 1 argument(s), but 0 was provided.", "" },
        // A value where an element or a node is read is refused by type.
        { "variant element", "local v = Root.Variant(1) v.Array = { 5 }",
            "Value of type 'Root.Variant' expected; found: number", "" },
        { "node from an object", "local c = Game.Config() c.Physics = Game.Scene()",
            "Value of type 'Root.APINode' expected; found: Game.Scene", "" },
        { "null hologram mesh",
            "Game.HologramParameters._Add_ManagedHolograms(null) return Game.HologramParameters():GetHologram()",
            "Game.HologramParameters.ManagedHolograms element 0 is null",
            " (the array holds the meshes GetHologram builds)." },
    };
    ExpectRows(rows, RunQen(MessagesProject(rows)));
}

// Values the checks refuse raise the reader's error and leave what was there: a variant array keeps its elements, a
// node property its node; a hologram mesh that is no hologram's is named by its place in the array.
TEST(ProjectMessages, RefusedValuesRaiseAndLeaveWhatWasThere)
{
    const std::string variant = "local v = Root.Variant({ 1 }) v.Array = { Root.Variant(2), Root.Variant(3) } ";
    const std::string variantKept = " end) return tostring(ok) .. ' ' .. v.Size .. ' ' .. v.Array[2].Int";
    const std::string config = "local c = Game.Config() c.Physics = PhysicsBox2D.Physics ";
    const std::string node = "local n = Root.APINode() n.Type = Root.Vector3 ";
    const std::vector<Row> rows = {
        { "variant number", variant + "local ok = pcall(function() v.Array = { Root.Variant(4), 5 }" + variantKept,
            "end variant number: true false 2 3", "" },
        { "variant record", variant + "local ok = pcall(function() v.Array = { Root.Vector2(1, 2) }" + variantKept,
            "end variant record: true false 2 3", "" },
        { "variant stream", "local s = Root.StreamVariants() s.Variants = { 5 }",
            "Value of type 'Root.Variant' expected; found: number", "" },
        { "variant call", "return #Root.Structure.CallByName('Root.Quit', { 'x' }, null)",
            "Value of type 'Root.Variant' expected; found: string", "" },
        { "variant good", "local v = Root.Variant(1) v.Array = { Root.Variant(5), Root.Variant(6) } return v.Size",
            "end variant good: true 2", "" },
        { "physics scene",
            config + "local ok, e = pcall(function() c.Physics = Game.Scene() end) return e .. ' | ' .. c.Physics.Name",
            "Value of type 'Root.APINode' expected; found: Game.Scene | Physics", "" },
        { "node timer",
            node + "local ok, e = pcall(function() n.Type = Root.Timer() end) return e .. ' | ' .. n.Type.Name",
            "Value of type 'Root.APINode' expected; found: Root.Timer | Vector3", "" },
        { "node record",
            node + "local ok, e = pcall(function() n.Type = Root.Vector2(1, 2) end) return e .. ' | ' .. n.Type.Name",
            "Value of type 'Root.APINode' expected; found: Root.Vector2 | Vector3", "" },
        { "node array", "local t = Root.EditorToolbarTool() t:_Add_ReferenceTypes(Root.Timer())",
            "Value of type 'Root.APINode' expected; found: Root.Timer", "" },
        { "node class table", "local n = Root.APINode() n.Type = Root.Vector2 return n.Type.Name",
            "end node class table: true Vector2", "" },
        { "node number", "local n = Root.APINode() n.Type = 5", "Could not resolve to type: number", "" },
        { "plain model",
            "Game.HologramParameters._Clear_ManagedHolograms() local m = Root.Model() m.Name = 'Ship' "
            "Game.HologramParameters._Add_ManagedHolograms(m) return Game.HologramParameters():GetHologram()",
            "Game.HologramParameters.ManagedHolograms element 0 is no hologram mesh: the model 'Ship' carries no "
            "hologram parameters",
            " (the array holds the meshes GetHologram builds)." },
        { "hologram after",
            "Game.HologramParameters._Clear_ManagedHolograms() "
            "local h = Game.HologramParameters() return tostring(h:GetHologram() == h:GetHologram())",
            "end hologram after: true true", "" },
    };
    ExpectRows(rows, RunQen(MessagesProject(rows)));
}

namespace {

// A canvas whose Draw script draws a triangle with a material whose shader has a position but no texture-coordinate
// transform, then quits after a few frames.
std::string ShaderProject()
{
    const std::string vertex = "#version 140\nin vec3 inPosition;\n"
                               "void main() { gl_Position = vec4(inPosition.xy / 100.0 - 1.0, 0.0, 1.0); }\n";
    const std::string fragment = "#version 140\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    const std::string draw
        = "if not rawget(_G, 'Flat') then\n"
          "    local found = {}\n"
          "    local resources = Root.SystemInfo.Resources\n"
          "    for i = 1, #resources do local entry = resources[i] found[entry and entry.Name or ''] = entry end\n"
          "    rawset(_G, 'Flat', OpenGL.ModelMaterial())\n"
          "    rawget(_G, 'Flat').Shader = found['Flat']\n"
          "    rawset(_G, 'Mesh', OpenGL.ModelMesh())\n"
          "    rawget(_G, 'Mesh').Vertices = { OpenGL.ModelMeshVertex._New5(20, 80, 0), "
          "OpenGL.ModelMeshVertex._New5(180, 80, 0), OpenGL.ModelMeshVertex._New5(180, 20, 0) }\n"
          "    rawget(_G, 'Mesh').Indices = { 0, 1, 2 }\n"
          "end\n"
          "RenderContext:Clear(Root.Color(255, 255, 255, 255))\n"
          "RenderContext:DrawMesh(rawget(_G, 'Mesh'), { rawget(_G, 'Flat') })\n"
          "rawset(_G, 'Frames', (rawget(_G, 'Frames') or 0) + 1)\n"
          "if rawget(_G, 'Frames') == 4 then Root.Quit() end\n";
    return "<Root Name=\"Shaders\"><Resources><OpenGL.Shader Name=\"Flat\" Type=\"OpenGL.ShaderData\"><Formats>"
           "<Root.RFInternal/></Formats><Object><OpenGL.ShaderData Name=\"Flat\"><Event_ProgramVertex "
           "Language=\"GLSL\" Code=\""
        + XmlAttribute(vertex) + "\"/><Event_ProgramFragment Language=\"GLSL\" Code=\"" + XmlAttribute(fragment)
        + "\"/></OpenGL.ShaderData></Object></OpenGL.Shader>"
          "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Shaders\"><Size X=\"200\" Y=\"100\"/><Children>"
          "<GUI.Canvas Name=\"View\" Renderer=\"OpenGL\"><Size X=\"200\" Y=\"100\"/><Event_Draw Code=\""
        + XmlAttribute(draw)
        + "\"/></GUI.Canvas></Children></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<Plugins Plugin=\"OpenGL\"/></Root>";
}

} // namespace

// The project's shader lacks the texture-coordinate transform every mesh draw sets: one Error names the shader
// resource and the location, its meshes are left out, and the run goes on to its end.
TEST(ProjectMessages, AShaderWithoutTheMeshDrawsLocationsIsNamedOnce)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ShaderProject();
    options.environment["QEN_DIALOG_ANSWERS"] = AnswersFile("project-messages-shader-answers.txt");
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.timeoutSeconds = 90;
    const QenResult result = RunQen(options);
    EXPECT_EQ(result.exitCode, 1) << result.log << result.err;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("Failed assertion"), std::string::npos) << result.log;
    const std::string error = "Engine [Error] Shader 'Flat' has no location 'inUV0Offset', which drawing a mesh sets: "
                              "meshes drawn with it are left out.\n";
    EXPECT_EQ(Count(result.log, error), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "[Error]"), 1u) << result.log;
    EXPECT_NE(result.log.find("Engine [Info] Quitting application."), std::string::npos) << result.log;
}
