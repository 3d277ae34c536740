// Two real players transfer a resource: the host prepares a resource of three files (300000, 0 and 5 random bytes)
// for its accepted client; the client sets up the network-files format the host's resource carries (names, sizes
// and hashes passed by the test, managed id 0), converts it to memory files and writes each file out, which the
// test compares with md5sum. A second client run in the same folder takes the files from its editor cache, and the
// host serves no request.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace QENTest;
namespace fs = std::filesystem;

namespace {

const std::string kTransferLog = "rawset(_G, 'log', function(t) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
                                 "Root.LogLevel.Info, tostring(t))) end) ";

std::string TransferProject(const std::string& start, const std::string& done)
{
    return "<Root>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Networking\"/>"
           "<Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// Scripts reach files only in their data folder: the sources and the copies live there.
// The host takes the port the system gives it and names it.
std::string HostProject(const std::vector<std::string>& sources)
{
    std::string files;
    for (const std::string& source : sources)
        files += "local f = Root.ResourceMemoryFile() f.Path = " + LuaQuoted(source)
            + " f.Stream.Data = Root.Filesystem.FileReadString(" + LuaQuoted(source) + ") list:_Add_Files(f) ";
    const std::string start = kTransferLog
        + "local s = Networking.ConnectionRPC() rawset(_G, 'S', s) rawset(_G, 'Phase', 0) rawset(_G, 'Frames', 0) "
          "rawset(_G, 'Served', 0) log('Hosting: ' .. s:Host('127.0.0.1', 0)) "
          "log('Hosting on ' .. s.ConnectionTCP.Port)";
    const std::string done = "local s = rawget(_G, 'S') local phase = rawget(_G, 'Phase') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "if frames > 400000 then log('Gave up in phase ' .. phase) return true end "
                             "if phase == 0 then "
                             "  if #s.Clients == 1 then "
                             "    local o = s.Clients[1] "
                             "    local r = Root.Resource() r.Name = 'Pack' "
                             "    local list = r:CreateFormat(Root.RFMemoryFiles, 1) "
        + files
        + "    o:PrepareResource(r, 1) o:PrepareResource(r, 0) "
          "    local n = r:FindFormat(Networking.RFNetworkFiles) "
          "    log('Prepared MID ' .. n.ManagedID .. ', files ' .. #n.Files .. ', creator ' .. n.Creator) "
          "    rawset(_G, 'R', r) rawset(_G, 'O', o) rawset(_G, 'Phase', 1) "
          "  end "
          "elseif phase == 1 then "
          "  local o = rawget(_G, 'O') "
          "  if #o.PendingResourcesSend > 0 and rawget(_G, 'Served') == 0 then "
          "    rawset(_G, 'Served', 1) log('Serving a request') end "
          "  if #s.Clients == 0 then log('Client gone, served ' .. rawget(_G, 'Served')) s:Close() return true end "
          "end "
          "return false";
    return TransferProject(start, done);
}

struct NetworkFile {
    std::string name;
    size_t size;
    std::string hash;
};

// The client waits for the hand-shake and a little more (the host prepares when it sees the client), then asks for
// the resource as memory files and writes each file into its data folder once they are there.
std::string ClientProject(int port, const std::vector<NetworkFile>& files, const std::vector<std::string>& copies)
{
    std::string list;
    for (const NetworkFile& file : files)
        list += "local f = Networking.ResourceNetworkFile() f.Path = " + LuaQuoted(file.name)
            + " f.Size = " + std::to_string(file.size) + " f.Hash = " + LuaQuoted(file.hash) + " n:_Add_Files(f) ";
    std::string write;
    for (size_t i = 0; i < copies.size(); ++i)
        write += "log('Wrote file " + std::to_string(i) + ": ' .. Root.Filesystem.FileWriteString("
            + LuaQuoted(copies[i]) + ", m.Files[" + std::to_string(i + 1) + "].Stream.Data) .. ', ' .. #m.Files["
            + std::to_string(i + 1) + "].Stream.Data .. ' bytes') ";
    const std::string start = kTransferLog
        + "local c = Networking.ConnectionRPC() rawset(_G, 'C', c) rawset(_G, 'Phase', 0) rawset(_G, 'Frames', 0) "
          "rawset(_G, 'Since', 0) c:Connect('127.0.0.1', "
        + std::to_string(port) + ")";
    const std::string done = "local c = rawget(_G, 'C') local phase = rawget(_G, 'Phase') "
                             "local frames = rawget(_G, 'Frames') + 1 rawset(_G, 'Frames', frames) "
                             "local since = rawget(_G, 'Since') + 1 rawset(_G, 'Since', since) "
                             "if frames > 400000 then log('Gave up in phase ' .. phase) return true end "
                             "if phase == 0 then "
                             "  if c.CanUDP == 1 then rawset(_G, 'Phase', 1) rawset(_G, 'Since', 0) end "
                             "elseif phase == 1 and since > 200 then "
                             "  local r = Root.Resource() r.Name = 'Copy' "
                             "  local m = r:CreateFormat(Root.RFMemoryFiles, 1) "
                             "  local n = r:CreateFormat(Networking.RFNetworkFiles, 1) "
        + list
        + "  n.ManagedID = 0 n.Managed = 1 "
          "  Networking.ConnectionRPC.ReceivedMessageConnection = c "
          "  n:Initialize() "
          "  Networking.ConnectionRPC.ReceivedMessageConnection = null "
          "  m.Status = 2 "
          "  local status = n:Export(m) "
          "  if status == 1 then m.Status = 1 end "
          "  log('Converting, status ' .. status .. ', receiving ' .. #c.PendingResourcesReceive) "
          "  rawset(_G, 'R', r) rawset(_G, 'M', m) rawset(_G, 'Phase', 2) "
          "elseif phase == 2 then "
          "  local m = rawget(_G, 'M') "
          "  if m.Status == 1 then "
        + write
        + "    rawset(_G, 'Phase', 3) rawset(_G, 'Since', 0) "
          "  end "
          "elseif phase == 3 and since > 50 then "
          "  c:Close() log('Closed') return true "
          "end "
          "return false";
    return TransferProject(start, done);
}

// A player in a folder of the test's: the same folder can run twice, so that the second run finds the editor cache
// the first one wrote. The folder goes with the player.
struct Player {
    std::string folder;
    std::string dataHome;
    int exitCode = -1;
    std::string log;

    ~Player()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }

    void Run(const std::string& project, const std::string& name)
    {
        const fs::path root = folder;
        fs::create_directories(root / "project" / "API");
        std::ofstream(root / "project" / "project.xml") << project;
        std::ofstream(root / "project" / "API" / "plugins.xml")
            << "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Networking\"/><Plugin Name=\"App\" ProjectName=\"" + name
                + "\"/></Root>";
        std::ofstream(root / "project" / "API" / "App.xml") << "<App NodeType=\"namespace\"/>";
        fs::create_directories(root / "run");
        const std::string pack = "python3 " + SourcePath("tools/qenpack.py") + " " + (root / "project").string()
            + " -o " + (root / "run" / "app.qen").string() + " > " + (root / "pack.out").string() + " 2>&1";
        ASSERT_EQ(std::system(pack.c_str()), 0) << ReadFileBytes(root / "pack.out");
        std::ofstream(root / "answers.txt") << "";
        if (fs::is_directory(root / "run" / "Logs"))
            fs::remove_all(root / "run" / "Logs");
        const std::string command = "cd " + (root / "run").string()
            + " && QEN_DIALOG_ANSWERS=" + (root / "answers.txt").string() + " XDG_DATA_HOME=" + dataHome
            + " HOME=" + (root / "home").string() + " timeout 120 " + QenBinary() + " > " + (root / "qen.out").string()
            + " 2> " + (root / "qen.err").string();
        const int status = std::system(command.c_str());
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        log.clear();
        if (fs::is_directory(root / "run" / "Logs"))
            for (const auto& item : fs::directory_iterator(root / "run" / "Logs"))
                log += ReadFileBytes(item.path());
    }
    bool Has(const std::string& line) const { return log.find("App [Info] " + line) != std::string::npos; }
    // No warning or error but those whose line holds the text (none for an empty text).
    bool CleanBut(const std::string& allowed) const
    {
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            const bool failure = line.find("[Warning]") != std::string::npos
                || line.find("[Error]") != std::string::npos || line.find("[Fatal]") != std::string::npos;
            if (failure && (allowed.empty() || line.find(allowed) == std::string::npos))
                return false;
        }
        return true;
    }
};

// The host's log files while it runs: its start script logs "Hosting: " once it listens.
std::string Md5Sum(const std::string& path)
{
    FILE* pipe = popen(("md5sum " + path).c_str(), "r");
    char line[256] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe)
        pclose(pipe);
    return read ? std::string(line).substr(0, 32) : std::string();
}

std::string MakeFolder(const char* pattern)
{
    std::string path = (fs::temp_directory_path() / pattern).string();
    return mkdtemp(path.data()) ? path : std::string();
}

// Removes the folder, with all it holds, when it goes.
struct FolderRemoval {
    std::string folder;
    ~FolderRemoval()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
};

} // namespace

TEST(NetworkingTransfer, AClientReceivesTheHostsResourceAndLaterTakesItFromItsCache)
{
    const std::string dataHome = MakeFolder("qen-transfer-data-XXXXXX");
    ASSERT_FALSE(dataHome.empty());
    const FolderRemoval removal { dataHome };
    // The host's files in its data folder, random content made here.
    // Scripts of a project without an application name have the data folder "_".
    const fs::path sources = fs::path(dataHome) / "_" / "host";
    fs::create_directories(sources);
    std::mt19937 generator(std::random_device {}());
    const size_t sizes[] = { 300000, 0, 5 };
    std::vector<std::string> paths;
    std::vector<NetworkFile> files;
    for (size_t i = 0; i < 3; ++i) {
        std::string bytes(sizes[i], '\0');
        for (char& byte : bytes)
            byte = char(generator() & 0xFF);
        const fs::path path = sources / ("file" + std::to_string(i) + ".bin");
        std::ofstream(path, std::ios::binary) << bytes;
        paths.push_back(path.string());
        files.push_back({ "file" + std::to_string(i) + ".bin", sizes[i], Md5Sum(path.string()) });
        ASSERT_EQ(files.back().hash.size(), 32u);
    }
    const fs::path copies = fs::path(dataHome) / "_" / "client";
    fs::create_directories(copies);
    std::vector<std::string> copyPaths;
    for (size_t i = 0; i < 3; ++i)
        copyPaths.push_back((copies / ("copy" + std::to_string(i) + ".bin")).string());

    Player client { .folder = MakeFolder("qen-transfer-client-XXXXXX"), .dataHome = dataHome };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run, from the cache");
        for (const std::string& path : copyPaths)
            fs::remove(path);
        Player host { .folder = MakeFolder("qen-transfer-host-XXXXXX"), .dataHome = dataHome };
        auto hosting = std::async(std::launch::async, [&] { host.Run(HostProject(paths), "TransferHost"); });
        // The client connects once the host listens on the port its log names (a loaded machine can take seconds to
        // start).
        const int port = PortNamedInLog(host.folder + "/run", "App [Info] Hosting on ");
        EXPECT_GT(port, 0);
        client.Run(ClientProject(port, files, copyPaths), "TransferClient");
        hosting.get();
        EXPECT_EQ(client.exitCode, 0) << client.log;
        // The empty file goes out as an empty chunk, with the warning that it holds no data.
        const bool served = run == 0;
        EXPECT_EQ(host.exitCode, served ? 1 : 0) << host.log;
        EXPECT_EQ(host.log.find("Engine [Warning] Resource has no data to send: Pack") != std::string::npos, served)
            << host.log;
        EXPECT_TRUE(host.Has("Hosting: 1")) << host.log;
        EXPECT_TRUE(host.Has("Prepared MID 0, files 3, creator 1")) << host.log;
        EXPECT_TRUE(client.Has(run == 0 ? "Converting, status 2, receiving 1" : "Converting, status 1, receiving 0"))
            << client.log;
        EXPECT_TRUE(host.Has(run == 0 ? "Client gone, served 1" : "Client gone, served 0")) << host.log;
        EXPECT_TRUE(host.CleanBut(served ? "Resource has no data to send: Pack" : "")) << host.log;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(client.Has("Wrote file " + std::to_string(i) + ": 1, " + std::to_string(sizes[i]) + " bytes"))
                << client.log;
            EXPECT_EQ(Md5Sum(copyPaths[i]), files[i].hash) << i;
        }
        EXPECT_TRUE(client.Has("Closed")) << client.log;
    }
}
