// First projects as a new user writes them from the README, packed by the package tool and run by the real player:
// a notes app with a menu bar, dialogs and a text box driven by xdotool, a hand-written flow graph with a branch and a
// loop, and a TOTP, QR code and MariaDB utility whose results outside tools (oathtool, zbarimg, the server's own
// client) read back.
#include "API/DatabaseMySQL/MariaDBServer.h"
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

using namespace QENTest;

namespace {

// The rest of the first App Info line that starts with the prefix.
std::string LoggedValue(const std::string& log, const std::string& prefix)
{
    // A prefix such as "code " carries its own trailing space, so for the line "App [Info] code
    // 004711" the value is "004711".
    const std::string marker = "App [Info] " + prefix;
    const size_t at = log.find(marker);
    // A line that was never logged gives an empty text, so the caller's comparison fails and shows
    // the log instead of throwing.
    if (at == std::string::npos)
        return {};
    // On a last line without a line break find gives npos; the count is then larger than what is
    // left and substr stops at the end of the log.
    const size_t start = at + marker.size();
    return log.substr(start, log.find('\n', start) - start);
}

// These are EXPECT checks, so the calling test goes on after a failure and can report its own
// findings too. A single Warning is enough to fail the run, even when the exit code is 0.
void ExpectCleanRun(const QenResult& result)
{
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// Command-line tools end their output with a line break; without it the result can be compared
// with, or built into, an exact text.
std::string Output(const std::string& command)
{
    std::string output = RunCommand(command);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Root always comes first and is the only plug-in given a configuration; the names follow in the
// order given. An empty list leaves Root alone, as the flow graph's project uses it.
std::string Plugins(const std::vector<std::string>& names)
{
    std::string text = "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
                       "</Plugins>";
    for (const std::string& name : names)
        text += "<Plugins Plugin=\"" + name + "\"/>";
    return text;
}

// --- A flow graph written by hand ---

std::string LogNode(const std::string& message, const std::string& connections = {})
{
    // The message is placed unescaped inside a quoted text inside an XML attribute, so it must
    // hold no quotes, ampersands or angle brackets.
    return "<Nodes><Entries Node=\"Root.Log.Add\" Arguments0=\"Root.LogEntry(Root.LogProcess.App, "
           "Root.LogLevel.Info, &quot;"
        + message + "&quot;)\"/>" + connections + "</Nodes>";
}

// The index counts the sibling Nodes of the same list from zero, so inserting a node shifts the
// number of each one after it. The nodes of a loop's body are a list of their own.
std::string Connect(int index)
{
    return "<Connections Node=\"" + std::to_string(index) + "\"/>";
}

// Three rounds of a loop whose body branches, then a branch after the loop, then a call into a Lua function with an
// expression for its argument. Each branch logs which way it went.
std::string FlowGraph()
{
    // Within the body 0 is the comparison, 1 its true way and 2 its false way: the first
    // connection is taken when the comparison holds, the second when it does not.
    const std::string body = "<Nodes><Entries Node=\"Root.Structure.LessThan\" Arguments0=\"1\" Arguments1=\"2\"/>"
        + Connect(1) + Connect(2) + "</Nodes>" + LogNode("Flow: one is below two") + LogNode("Flow: wrong way");
    // The outer list is 0 Start, 1 "counting", 2 the loop, 3 the comparison of 3 with 2, 4 "wrong
    // way", 5 "three is not below two", 6 "counted", 7 the call of App.Report. The loop's
    // Connect(3) is followed once its rounds are over, and both ways of the branch meet again at
    // 6. The last argument is an expression, 3 * 11, which must arrive as 33.
    return "<Script Language=\"Flow\"><RootNode>"
           "<Nodes><Entries Node=\"Root.Start\"/>"
        + Connect(1) + "</Nodes>" + LogNode("Flow: counting", Connect(2))
        + "<Nodes><Entries Node=\"Root.LoopRepeat\" Arguments0=\"3\"/>" + body + Connect(3) + "</Nodes>"
        + "<Nodes><Entries Node=\"Root.Structure.LessThan\" Arguments0=\"3\" Arguments1=\"2\"/>" + Connect(4)
        + Connect(5) + "</Nodes>" + LogNode("Flow: wrong way", Connect(6))
        + LogNode("Flow: three is not below two", Connect(6)) + LogNode("Flow: counted", Connect(7))
        + "<Nodes><Entries Node=\"App.Report\" Arguments0=\"3 * 11\"/></Nodes></RootNode></Script>";
}

} // namespace

TEST(FirstProjects2, AHandWrittenFlowGraphBranchesInsideItsLoop)
{
    // The graph hands its total to a Lua function of the project.
    const std::string report = "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info,\n"
                               "  'total ' .. Value))\n";
    // Nothing in this project calls Root.Quit: the run has to end by itself once Start is through.
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Tally\">" + Plugins({})
        + "<API NodeType=\"namespace\">"
          "<Children NodeType=\"function\" Name=\"Start\">"
        + FlowGraph()
        + "</Children>"
          "<Children NodeType=\"function\" Name=\"Report\"><Children NodeType=\"arg\" Name=\"Value\" "
          "Type=\"int\"/><Script Code=\""
        + XmlAttribute(report) + "\"/></Children></API></Root>";
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    ExpectCleanRun(result);
    EXPECT_EQ(
        MissingInOrder(result.log,
            { "App [Info] Flow: counting\n", "App [Info] Flow: one is below two\n",
                "App [Info] Flow: one is below two\n", "App [Info] Flow: one is below two\n",
                "App [Info] Flow: three is not below two\n", "App [Info] Flow: counted\n", "App [Info] total 33\n" }),
        "")
        << result.log;
    // The ordered list above would still be met by a fourth round or by a stray message from the
    // other branch; the counts rule both out.
    EXPECT_EQ(Count(result.log, "Flow: one is below two"), 3u) << result.log;
    EXPECT_EQ(Count(result.log, "Flow: three is not below two"), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "Flow: wrong way"), 0u) << result.log;
}

// --- A two-factor vault: TOTP key and code, its QR code, the account stored in MariaDB ---

namespace {

// Each result is logged as a prefix and a value for LoggedValue to pick out, so the prefixes here
// and in the test must agree. The code is a number, and %06d gives back its leading zeros: 4711
// becomes "004711". The picture's name takes part of the key, which is new on each run. The key
// reaches the INSERT as a query value in place of the asterisks, and a row of Size 0 ends the
// reading loop. The same code is checked twice on purpose: the second check must refuse it.
const char* const kVaultScript = R"lua(local function say(text)
  Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text))
end

-- A PNG of the image, in the project's data folder.
local function export(image, path)
  local files = Root.RFFilenames._New()
  local entry = Root.ResourceFilename()
  entry.Path = path
  files:_Add_Files(entry)
  return image:_GetAt_Formats(0):Export(files)
end

local account = "bob@example.org"
local key = TOTP.GenerateRandomKey()
local code = TOTP.GenerateTOTP(key)
say("key " .. key)
say("code " .. string.format("%06d", code))

local url = TOTP.GenerateURL("Vault", account, key)
local png = Root.Filesystem.DataPath .. "/vault-" .. key:sub(1, 12) .. ".png"
say("url " .. url)
say("exported " .. export(QRCode.GenerateQRCode(url, 330, 330), png))
say("png " .. png)

local db = DatabaseMySQL.Database()
if db:Connect("localhost", "qen", "secret", "qen_test") == 1 then
  db:Query("CREATE OR REPLACE TABLE vault (id INT AUTO_INCREMENT PRIMARY KEY, account TEXT, secret TEXT)")
  db:Query("INSERT INTO vault (account, secret) VALUES ('" .. db:EscapeString(account) .. "', '********')", key)
  local rows = db:Query("SELECT account, secret FROM vault ORDER BY id")
  local row = rows:FetchRow()
  while row.Size > 0 do
    local same = row:Get("secret").String == key and "the key" or "another key"
    say("stored " .. row:Get("account").String .. " with " .. same)
    row = rows:FetchRow()
  end
  db:Close()
else
  say("no database: " .. db.Error)
end

local typed = string.format("%06d", code)
say("first check " .. TOTP.ValidateTOTP(key, typed))
say("replayed " .. TOTP.ValidateTOTP(key, typed))
Root.Quit()
)lua";

// Whole 30-second steps since the Unix epoch, the period of a TOTP code: second 59 lies in step 1,
// second 60 in step 2.
long TotpStep()
{
    return long(std::time(nullptr) / 30);
}

} // namespace

TEST(FirstProjects2, AVaultMakesACodeOathtoolAgreesWithAQRCodeZbarReadsAndARowMariaDBKeeps)
{
    MySQLTest::MariaDBServer& server = MySQLTest::MariaDBServer::Get();
    ASSERT_TRUE(server.Running()) << server.Failure();
    QenRunOptions options;
    options.files["project.xml"] = "<Root Name=\"Vault\">" + Plugins({ "QRCode", "TOTP", "DatabaseMySQL" })
        + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kVaultScript) + "\"/></Children></API></Root>";
    // The run must fall into one 30-second step for oathtool's code to be the player's; a boundary is retried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Taken before the player starts and compared again after oathtool has run, so that equal
        // numbers prove both codes were made within one step.
        const long step = TotpStep();
        const QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        ExpectCleanRun(result);
        const std::string key = LoggedValue(result.log, "key ");
        // The key is built into a command and several expected texts below, so the test stops here
        // if it is absent or has another length.
        ASSERT_EQ(key.size(), 64u) << result.log;
        const std::string code = LoggedValue(result.log, "code ");
        std::filesystem::path png = LoggedValue(result.log, "png ");
        // The script builds the path from the player's DataPath; a relative one is resolved
        // against the folder of the run, not that of the test.
        if (png.is_relative())
            png = std::filesystem::path(result.folder) / png;
        const std::string read = Output("zbarimg --raw -q '" + png.string() + "'");
        // The picture is removed as soon as it has been read, since a retry makes another under a
        // new name.
        std::filesystem::remove(png);
        EXPECT_EQ(LoggedValue(result.log, "exported "), "1") << result.log;
        // The account's @ must be percent-encoded in the label, while the colon between issuer and
        // account stays as it is.
        EXPECT_EQ(read, "otpauth://totp/Vault:bob%40example.org?secret=" + key + "&issuer=Vault");
        EXPECT_EQ(LoggedValue(result.log, "url "), read);
        // The script compares the secret it reads back with the key it inserted, so this covers
        // the way through the query value and back.
        EXPECT_EQ(LoggedValue(result.log, "stored "), "bob@example.org with the key") << result.log;
        EXPECT_EQ(Count(result.log, "App [Info] stored "), 1u) << result.log;
        std::string stored;
        // Read without the player, columns parted by a tab. A retry still finds one row, because
        // the script replaces the table on each run.
        ASSERT_TRUE(server.Execute("SELECT account, secret FROM qen_test.vault", &stored));
        EXPECT_EQ(stored, "bob@example.org\t" + key + "\n");
        const std::string oathtool = Output("oathtool --totp -b " + key);
        // What was checked so far does not depend on the time. Only the code does, so an attempt
        // that crossed a boundary is dropped before the comparison.
        if (TotpStep() != step)
            continue;
        // Compared as text, so a lost leading zero would show.
        EXPECT_EQ(code, oathtool) << result.log;
        EXPECT_EQ(LoggedValue(result.log, "first check "), "1") << result.log;
        // A code that has been accepted once is refused the second time, though its step has not
        // passed.
        EXPECT_EQ(LoggedValue(result.log, "replayed "), "0") << result.log;
        return;
    }
    FAIL() << "a 30-second boundary fell into every attempt";
}

// --- A notes app: a menu bar, a text box, the file and input dialogs and a message box ---

namespace {

// The handlers hold double quotes and line breaks, so they must be escaped to stand in an
// attribute.
std::string Clicked(const std::string& lua)
{
    return "<Event_Clicked Code=\"" + XmlAttribute(lua) + "\"/>";
}

// The text serves as both name and label and goes in unescaped, so it must be a plain word. Each
// entry of the project has its own id.
std::string Entry(const std::string& text, int id, const std::string& lua)
{
    return "<Menus Name=\"" + text + "\" Text=\"" + text + "\" MenuID=\"" + std::to_string(id) + "\">" + Clicked(lua)
        + "</Menus>";
}

// The handlers read and write the page by its name, and share the log line through an App function.
const char* const kSave
    = R"lua(if GUI.ShowSaveFileDialog("Save the note", 0, "Notes|*.txt|All files|*.*", 0, "note.txt") == 1 then
  local path = GUI.FileDialogSelection[1]
  Root.Filesystem.FileWriteString(path, Page.Text)
  App.Note("saved " .. #Page.Text .. " bytes")
end)lua";

// A dialog that does not return 1 leaves the page alone and logs nothing; the test then notices
// the absent line.
const char* const kOpen = R"lua(if GUI.ShowOpenFileDialog("Open a note", 0, "Notes|*.txt|All files|*.*", 0) == 1 then
  local path = GUI.FileDialogSelection[1]
  Page.Text = Root.Filesystem.FileReadString(path)
  App.Note("opened " .. Root.Filesystem.GetFilenameAndExtension(path) .. ": " .. Page.Text)
end)lua";

// The caption is read back from the window for the log, so the line shows the title the window
// really has.
const char* const kRename = R"lua(if GUI.ShowInputDialog("Rename", "Title of the note:", "Untitled") == 1 then
  Main.Caption = "Notes - " .. GUI.InputText
  App.Note("renamed to " .. Main.Caption)
end)lua";

// The line is logged only after the box has been closed. Hiding the main window is what ends the
// run, as no handler calls Root.Quit.
const char* const kAbout = R"lua(GUI.ShowAlertBox("About", "Notes 1.0")
App.Note("about shown")
Main:Hide())lua";

std::string NotesProject()
{
    // The whole text is logged at each change, so typing may log several partial texts before the
    // full one.
    const std::string changed = "App.Note('page now ' .. this.Text)";
    // The order of the entries is part of the test: it reaches Open, Save and Rename by pressing
    // Down one, two and three times.
    const std::string window
        = "<GUI.WindowResource Name=\"Main\" Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object>"
          "<GUI.Window Name=\"Main\" Caption=\"Notes\"><Size X=\"360\" Y=\"240\"/><Children>"
          "<GUI.Container Name=\"Column\" ContainerStyle=\"Vertical\" Alignment=\"ExpandH,ExpandV\"><Children>"
          "<GUI.Menubar Name=\"Bar\"><Menus Name=\"File\" Text=\"File\">"
        + Entry("Open", 1, kOpen) + Entry("Save", 2, kSave) + Entry("Rename", 3, kRename)
        + "</Menus><Menus Name=\"Help\" Text=\"Help\">" + Entry("About", 4, kAbout)
        + "</Menus></GUI.Menubar>"
          "<GUI.Textbox Name=\"Page\" Multiline=\"1\" Alignment=\"ExpandH,ExpandV\"><Size X=\"360\" Y=\"200\"/>"
          "<Event_GotFocus Code=\""
        + XmlAttribute("App.Note('page focused')") + "\"/><Event_Changed Code=\"" + XmlAttribute(changed)
        + "\"/></GUI.Textbox></Children></GUI.Container></Children></GUI.Window></Object></GUI.WindowResource>";
    return "<Root Name=\"Notes\"><Resources>" + window
        + "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config>"
          "</Plugins><Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Note\">"
          "<Children NodeType=\"arg\" Name=\"Text\" Type=\"String\"/><Script Code=\""
        + XmlAttribute("Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, Text))")
        + "\"/></Children></API></Root>";
}

// Takes the whole display, not only the window, and is kept for a person to look at; no check
// reads it.
void Screenshot(const std::string& name)
{
    RunCommand("import -window root '" + std::string(QENTest::ProgramFolder()) + "/" + name + "'");
}

} // namespace

TEST(FirstProjects2, ANotesAppSavesOpensRenamesAndShowsItsAboutBox)
{
    if (!HaveDisplayTools())
        GTEST_SKIP() << "needs the test display with xdotool and ImageMagick";
    // The process id keeps test processes running side by side out of each other's folder; what an
    // earlier process with the same id left is removed first.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qen-first-notes-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Removes the folder on each way out, a failed start included. It is declared before the
    // future, which is destroyed first and waits for the run, so the player never loses its files
    // while running.
    struct Cleanup {
        std::filesystem::path at;
        ~Cleanup() { std::filesystem::remove_all(at); }
    } cleanup { folder };
    const std::string saved = (folder / "saved.txt").string();
    const std::string kept = (folder / "kept.txt").string();
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete before the player starts.
    std::ofstream(kept) << "Remember the keys";
    // One answer for each dialog in the order the test opens them: the path to save to, the path
    // to open, the text for Rename, the button of About. Changing the order of the steps below
    // means changing these lines too.
    std::ofstream(folder / "answers.txt") << saved << "\n" << kept << "\ntext:Groceries\nok\n";
    QenRunOptions options = GuiRunOptions();
    options.environment["QEN_DIALOG_ANSWERS"] = (folder / "answers.txt").string();
    options.environment["QEN_DIALOG_RECORD"] = (folder / "record.txt").string();
    options.files["project.xml"] = NotesProject();
    options.timeoutSeconds = 120;
    const LiveLog log(options);
    // RunQen returns only when the player has ended, so it runs on a thread of its own while this
    // one drives the window. The thread uses options by reference, so they must not change from
    // here on.
    std::future<QenResult> run = std::async(std::launch::async, [&] { return RunQen(options); });
    const std::string id = WaitForWindow("Notes", 60);
    if (id.empty()) {
        // Waits for the run to end, so that the failure can show its complete log.
        QenResult result = run.get();
        FAIL() << "no window titled Notes appeared\n" << result.log << result.err;
    }
    const WindowBox origin = WaitForSteadyGeometry(id, 20);
    // A line that does not come within 30 seconds fails its step without ending the test.
    auto expectLine = [&](const std::string& line, const char* step) {
        EXPECT_TRUE(log.WaitFor("[Info] " + line, 30)) << step << ": no \"" << line << "\" in the log\n" << log.Text();
    };
    // Opens a menu by its title and chooses its entry by the keys, as a user may.
    auto choose = [&](int titleX, int downs, const char* step) {
        // The menu is a window of its own, recognised by not being in the list taken before the
        // click.
        const std::vector<std::string> before = ViewableWindows();
        EXPECT_TRUE(ClickOn(id, origin.x + titleX, origin.y + 12)) << step;
        const std::string menu = WaitForNewWindow(before, 30, id);
        EXPECT_FALSE(menu.empty()) << step << ": no menu showed\n" << log.Text();
        // Without a menu the keys would go to the page and change its text, so none are sent.
        if (menu.empty())
            return;
        WaitForSteadyGeometry(menu, 10);
        // The first Down selects the first entry, so downs is the entry's place counted from one:
        // 2 gives "key Down Down Return", which chooses Save.
        std::string keys = "key";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        Xdo(keys + " Return", 0);
        EXPECT_TRUE(WaitUntilHidden(menu, 30)) << step << ": the menu stayed";
    };

    // The text box must have the focus before anything is typed, which the next line waits for.
    EXPECT_TRUE(ClickOn(id, origin.x + 180, origin.y + 120)) << "the page is covered";
    expectLine("page focused", "clicking the page");
    Xdo("type --delay 30 'Buy milk'", 0);
    // The line break makes this match only the finished text, not a longer one.
    expectLine("page now Buy milk\n", "typing");
    Screenshot("first-projects-notes.png");
    choose(20, 2, "File, Save");
    // "Buy milk" is 8 bytes long.
    expectLine("saved 8 bytes", "saving");
    choose(20, 1, "File, Open");
    expectLine("opened kept.txt: Remember the keys", "opening");
    choose(20, 3, "File, Rename");
    expectLine("renamed to Notes - Groceries", "renaming");
    Screenshot("first-projects-notes-renamed.png");
    // Help stands to the right of File in the bar, hence the larger offset. Its log line is
    // checked after the run, which this choice ends.
    choose(62, 1, "Help, About");

    EXPECT_EQ(run.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "qen did not end after About";
    const QenResult result = run.get();
    ExpectCleanRun(result);
    // The file holds exactly the typed text, with no line break added, and opening the other note
    // afterwards has not changed it.
    EXPECT_EQ(ReadFileBytes(saved), "Buy milk");
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] saved 8 bytes\n", "App [Info] opened kept.txt: Remember the keys\n",
                      "App [Info] renamed to Notes - Groceries\n", "App [Info] about shown\n" }),
        "")
        << result.log;
    // The record shows what the dialogs were asked to display: "Untitled" is the text offered at
    // first, not the answer "Groceries".
    const std::string record = ReadFileBytes(folder / "record.txt");
    EXPECT_NE(record.find("input-dialog\tcaption=Rename\tprompt=Title of the note:\ttext=Untitled"), std::string::npos)
        << record;
    EXPECT_NE(record.find("message-box\tcaption=About\ttext=Notes 1.0"), std::string::npos) << record;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
