// Two real players run one project that declares network functions of its own: the client calls Add with three
// arguments through its send form, the host runs it and sends its result back through Result, which runs on the
// client. Both number the functions alike, after the modules' ones.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace QENTest;

namespace {

const std::string kLog = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, ";

// Builds one function node. With empty flags the NetworkFlags attribute is left out altogether,
// which makes a plain function such as Start, the one SendRPC refuses below. The code is escaped
// because scripts hold characters like ">" that matter in an attribute; name, flags and arguments
// go in as they are, so arguments must already be finished XML from Argument.
std::string Function(
    const std::string& name, const std::string& flags, const std::string& arguments, const std::string& code)
{
    return "<Children NodeType=\"function\" Name=\"" + name + "\""
        + (flags.empty() ? "" : " NetworkFlags=\"" + flags + "\"") + ">" + arguments + "<Script Code=\""
        + XmlAttribute(code) + "\"/></Children>";
}

// The order in which these nodes are joined is the order of the arguments in a call. The flags
// decide what Lua passes: "array" takes a table, "pointer" a handle.
std::string Argument(const std::string& name, const std::string& type, const std::string& flags = "")
{
    return "<Children NodeType=\"arg\" Name=\"" + name + "\" Type=\"" + type + "\""
        + (flags.empty() ? "" : " Flags=\"" + flags + "\"") + "/>";
}

// The project both players run: the network functions, and the roles' own start and done scripts.
std::string Project(const std::string& start, const std::string& done)
{
    // Runs on the host with the arguments as Lua variables. For the call (2, 3, 'sum', {0.5, 1.5})
    // it logs "2 + 3, sum, 2 weights" and answers with 5 and the same label, over the connection
    // the message came in on, so the reply reaches the caller.
    const std::string add = kLog
        + "'Add ran: ' .. a .. ' + ' .. b .. ', ' .. label .. ', ' .. #weights .. ' weights')) "
          "local back = App._Send_Result(Networking.ConnectionRPC.ReceivedMessageConnection, a + b, label) "
        + kLog + "'Result sent: ' .. back))";
    // Runs on the client. The global Got is the signal its done script waits for before it closes
    // the connection.
    const std::string result = kLog + "'Result arrived: ' .. value .. ' for ' .. label)) rawset(_G, 'Got', 1)";
    // The flag names the side that sends: Add is "client" and runs on the host, Result is "server"
    // and runs on the client. Result stands before Add here, yet Add gets 5 and Result 6, so the
    // numbers do not follow the order of declaration. A further network function whose URI sorts
    // before App.Result would shift the numbers the first test expects.
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/>"
           "<Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
        + Function("Start", "", "", start) + Function("PluginDone", "", "", done)
        + Function("Result", "server", Argument("value", "int") + Argument("label", "String"), result)
        + Function("Add", "client",
            Argument("a", "int") + Argument("b", "int") + Argument("label", "String")
                + Argument("weights", "double", "array"),
            add)
        + Function("Tag", "client",
            Argument("level", "Root.LogLevel") + Argument("who", "Networking.ConnectionRPC", "pointer"),
            kLog + "'Tag ran'))")
        + "</API></Root>";
}

QenRunOptions Options(const std::string& project, const std::string& name)
{
    QenRunOptions options;
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\""
        + name + "\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.timeoutSeconds = 120;
    return options;
}

// Matches the start of a message logged by a script, not the whole line: the caller may leave off
// the rest, or end with "\n" in a search of its own when the end matters.
bool Has(const QenResult& result, const std::string& line)
{
    return result.log.find("App [Info] " + line) != std::string::npos;
}

// Stricter than the exit code, as a warning fails it too. The misuse test provokes errors and so
// looks for "[Fatal]" alone.
void ExpectClean(const QenResult& result)
{
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// Both ends number the project's functions after the four of the module, in the order of their URIs.
const std::string kIds = "'Ids: ' .. Root.APINode.FindURI('App.Add').NetworkFunctionID .. ' ' .. "
                         "Root.APINode.FindURI('App.Result').NetworkFunctionID";

} // namespace

TEST(NetworkingProjectFunctions, AClientsCallRunsOnTheHostAndItsResultComesBack)
{
    // The host takes the port the system gives it and names it; the client connects there.
    const std::string hostStart = "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Frames', 0) "
        + kLog + kIds + ")) " + kLog + "'Hosting: ' .. s:Host('127.0.0.1', 0))) " + kLog
        + "'Hosting on ' .. s.ConnectionTCP.Port))";
    // Seen records that the client was in the list once. Without it the empty list of the first
    // frames would look like a client that has left, and the host would end before anyone
    // connected.
    const std::string hostDone = "local s = rawget(_G, 'S') local frames = rawget(_G, 'Frames') + 1 "
                                 "rawset(_G, 'Frames', frames) "
                                 "if frames > 40000 then "
        + kLog
        + "'Gave up')) return true end "
          "if rawget(_G, 'Seen') == nil and #s.Clients == 1 then rawset(_G, 'Seen', 1) end "
          "if rawget(_G, 'Seen') == 1 and #s.Clients == 0 then "
        + kLog
        + "'Client gone')) s:Close() return true end "
          "return false";
    // A function of the port, since the port is known only once the host is running.
    const auto clientStart = [](int port) {
        return "local c = Networking.ConnectionRPC() rawset(_G, 'C', c) rawset(_G, 'Phase', 0) rawset(_G, 'Frames', 0) "
            + kLog + kIds + ")) c:Connect('127.0.0.1', " + std::to_string(port) + ")";
    };
    // Phase 0 waits for the connection, because a send before that is refused and returns 0. Phase
    // 1 waits for Result to set Got. Closing then empties the host's client list, which is what
    // ends the host's run.
    const std::string clientDone = "local c = rawget(_G, 'C') local phase = rawget(_G, 'Phase') "
                                   "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                                   "if frames > 40000 then "
        + kLog
        + "'Gave up in phase ' .. phase)) return true end "
          "if phase == 0 and c.Connected == 1 then "
          "  local sent = App._Send_Add(c, 2, 3, 'sum', {0.5, 1.5}) "
        + kLog
        + "'Add sent: ' .. sent)) rawset(_G, 'Phase', 1) "
          "elseif phase == 1 and rawget(_G, 'Got') == 1 then "
          "  c:Close() "
        + kLog
        + "'Closed')) return true "
          "end "
          "return false";
    QenRunOptions hostOptions = Options(Project(hostStart, hostDone), "FnHost");
    // A promise cannot be copied; held through a shared pointer, it leaves the callback that
    // captures it copyable. It can be set only once.
    auto folder = std::make_shared<std::promise<std::string>>();
    hostOptions.started = [folder](const std::string& path) { folder->set_value(path); };
    // The host must run beside this thread: a deferred start would wait for host.get(), while the
    // next line already waits for the host's folder. The lambda refers to hostOptions, which is
    // declared earlier and so outlives the future.
    auto host = std::async(std::launch::async, [&] { return RunQen(hostOptions); });
    const int port = PortNamedInLog(folder->get_future().get(), "App [Info] Hosting on ");
    EXPECT_GT(port, 0);
    // Runs to its end before the host is collected, as the host finishes only after this client
    // has come and gone.
    const QenResult clientResult = RunQen(Options(Project(clientStart(port), clientDone), "FnClient"));
    const QenResult hostResult = host.get();
    // Giving up also ends a run through "return true", so the exit code alone does not prove the
    // exchange; the logged lines below do.
    EXPECT_EQ(hostResult.exitCode, 0) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Ids: 5 6")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Add ran: 2 + 3, sum, 2 weights")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Result sent: 1")) << hostResult.log;
    EXPECT_TRUE(Has(hostResult, "Client gone")) << hostResult.log;
    ExpectClean(hostResult);
    EXPECT_EQ(clientResult.exitCode, 0) << clientResult.log;
    EXPECT_TRUE(Has(clientResult, "Ids: 5 6")) << clientResult.log;
    EXPECT_TRUE(Has(clientResult, "Add sent: 1")) << clientResult.log;
    EXPECT_TRUE(Has(clientResult, "Result arrived: 5 for sum")) << clientResult.log;
    // The client's own Add never ran: the send form sent it.
    EXPECT_FALSE(Has(clientResult, "Add ran")) << clientResult.log;
    EXPECT_TRUE(Has(clientResult, "Closed")) << clientResult.log;
    ExpectClean(clientResult);
}

// A script can send only registered functions; a plain project function named to SendRPC is refused by name, and a
// send form with the wrong count, or given a value of the wrong Lua type, is a Lua error with the generated glue's
// text, raised before anything is sent; a table given for text is logged and read as the empty text.
TEST(NetworkingProjectFunctions, MisuseOfTheSendFormsIsAnError)
{
    // Every case runs under pcall inside Start, so one refusal does not stop the next, and ipairs
    // keeps the log in the order of the list. The connection c is never opened, and m serves as a
    // handle of the wrong class.
    const std::string start
        = "local c = Networking.ConnectionRPC() "
          "local m = Root.StreamMemory._New() "
          "local cases = { "
          "  { 'count', function() return App._Send_Add(c, 1) end }, "
          "  { 'int from a handle', function() return App._Send_Add(c, m, 2, 'x', {}) end }, "
          "  { 'text from a table', function() return App._Send_Add(c, 1, 2, {}, {}) end }, "
          "  { 'array from a number', function() return App._Send_Add(c, 1, 2, 'x', 5) end }, "
          "  { 'element from a handle', function() return App._Send_Add(c, 1, 2, 'x', {0.5, m}) end }, "
          "  { 'enum from a handle', function() return App._Send_Tag(c, m, c) end }, "
          "  { 'handle of another class', function() return App._Send_Tag(c, 1, m) end }, "
          "  { 'no connection', function() return App._Send_Add(nil, 1, 2, 'x', {}) end }, "
          "  { 'unconnected', function() return App._Send_Add(c, 1, 2, 'x', {}) end }, "
          "  { 'plain', function() return c:SendRPC(Root.APINode.FindURI('App.Start'), Root.StreamMemory._New(), "
          "Root.StreamMemory._New()) end }, "
          "} "
          "for _, case in ipairs(cases) do "
          "  local ok, result = pcall(case[2]) "
        + kLog + "'Case ' .. case[1] .. ': ' .. tostring(ok) .. ' ' .. tostring(result))) end";
    const QenResult result = RunQen(Options(Project(start, "return true"), "FnMisuse"));
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_TRUE(Has(result, "Case count: false ")) << result.log;
    // The connection counts as an argument: it and Add's four make 5, and (c, 1) makes 2.
    EXPECT_NE(
        result.log.find("Function 'App._Send_Add' expected 5 argument(s), but 2 was provided."), std::string::npos)
        << result.log;
    // An enum argument is read as an integer, hence the same text for both. In the case of the
    // other class the level 1 is valid, so the refusal comes from the second argument, who.
    const char* const refusals[][2] = {
        { "int from a handle", "Integer value expected; found: Root.StreamMemory" },
        { "array from a number", "Array expected but non-array was provided." },
        { "element from a handle", "Floating-point value expected; found: Root.StreamMemory" },
        { "enum from a handle", "Integer value expected; found: Root.StreamMemory" },
        { "handle of another class", "Value of type 'Networking.ConnectionRPC' expected; found: Root.StreamMemory" },
    };
    for (const auto& [name, text] : refusals) {
        const std::string line = "App [Info] Case " + std::string(name) + ": false ";
        const size_t at = result.log.find(line);
        ASSERT_NE(at, std::string::npos) << line << result.log;
        // Cut down to the case's own line, since the same refusal text occurs in more than one
        // case and a search of the whole log could find another's.
        const std::string logged = result.log.substr(at, result.log.find('\n', at) - at);
        EXPECT_NE(logged.find(text), std::string::npos) << logged;
    }
    // A table read as text is logged and read as the empty text: that send goes on, as the unconnected one below.
    const size_t table = result.log.find("Engine [Error] Array cannot be converted to string.\n");
    EXPECT_NE(table, std::string::npos) << result.log;
    const size_t read = result.log.find("App [Info] Case text from a table: true 0\n");
    ASSERT_NE(read, std::string::npos) << result.log;
    EXPECT_LT(table, read) << result.log;
    // Two sends get as far as the unopened connection: "text from a table" and "unconnected". A
    // higher count would mean that a call with bad arguments was not stopped before sending.
    size_t sent = 0;
    for (size_t at = result.log.find("could not be sent"); at != std::string::npos;
         at = result.log.find("could not be sent", at + 1))
        ++sent;
    EXPECT_EQ(sent, 2u) << result.log;
    EXPECT_TRUE(Has(result, "Case no connection: true 0")) << result.log;
    // A nil connection is no Lua error: pcall reports true, the send returns 0 and the log holds a
    // warning.
    EXPECT_NE(
        result.log.find("Engine [Warning] No connection to send 'Func__Send_Add'. (_Send_Add: its first argument, the "
                        "Networking.ConnectionRPC to send on, is null)"),
        std::string::npos)
        << result.log;
    EXPECT_TRUE(Has(result, "Case unconnected: true 0")) << result.log;
    EXPECT_NE(result.log.find("Engine [Error] Network function requiring connection could not be sent: App.Add"),
        std::string::npos)
        << result.log;
    EXPECT_TRUE(Has(result, "Case plain: true 0")) << result.log;
    EXPECT_NE(result.log.find("Engine [Error] Function is not a network function: App.Start"), std::string::npos)
        << result.log;
    EXPECT_FALSE(Has(result, "Add ran")) << result.log;
    EXPECT_FALSE(Has(result, "Tag ran")) << result.log;
    // The done script ends the run at once and pcall caught the Lua errors, but errors were
    // logged, and the run ends with 1.
    EXPECT_EQ(result.exitCode, 1);
}
