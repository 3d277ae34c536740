// Temporary folder, package tool and child process plumbing for end-to-end tests.
#include "e2e/QenRun.h"
#include "TestPaths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

// POSIX leaves it to the program to declare this variable. EnvironmentWith reads the inherited
// variables from it.
extern char** environ;

namespace fs = std::filesystem;

namespace QENTest {

namespace {

// Makes the parent folders first, so that a name such as "API/Root.xml" works in an empty project
// folder. An existing file is replaced, and binary mode keeps the bytes as given.
void WriteWhole(const fs::path& path, const std::string& data)
{
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream << data;
}

// The process's environment with the changes applied; an empty value removes the variable.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Each changed name is dropped here, whether its new value is empty or not, and the second
        // loop adds back those with a value. No name can therefore appear twice.
        if (!changes.count(name))
            result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            result.push_back(name + "=" + value);
    }
    return result;
}

// Runs argv in folder with stdout/stderr sent to files; returns the exit code (-signal when killed).
int Spawn(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& out, const fs::path& err,
    int timeoutSeconds, const std::map<std::string, std::string>& environment = {})
{
    // The child carries out these actions in the order they are added, so the change of folder
    // comes before the files are opened.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A child that reads its standard input gets end of file at once and does not wait for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    // The pointers refer to the strings of argv, which outlive the call. The cast only meets the
    // signature of posix_spawn, and the null pointer ends the list.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // envp points into these strings, so the vector must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<std::string> variables = EnvironmentWith(environment);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] has to be a path. It returns the error number
    // itself, and the actions are destroyed before it is looked at so that both outcomes release
    // them.
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("could not start " + argv[0]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. The steady clock keeps a change
    // of the system time from moving the deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The second, blocking wait reaps the killed child and fills in status, so a run that
            // exceeds its time returns -9.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by signal 11 gives -11, which cannot be mistaken for an exit code, as those
    // are never negative.
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
}

// Keeps the folders until the test program ends, so that a test can still open files in
// QenResult::folder after RunQen has returned. The error code overload keeps a failed removal from
// throwing out of the destructor.
struct TemporaryFolders {
    std::vector<fs::path> paths;
    ~TemporaryFolders()
    {
        std::error_code ignored;
        for (const fs::path& path : paths)
            fs::remove_all(path, ignored);
    }
};

TemporaryFolders g_folders;

} // namespace

// The search goes on one character after each find, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(QENTest::SourceFolder()) + "/" + relative;
}

std::string QenBinary()
{
    return QENTest::BuildPath(QEN_BINARY_IN_BUILD);
}

// Writes the files, packs them into run/app.qen, starts the player in that folder, waits for it
// and collects its output and newest log. Trouble in the preparation throws, while the player's
// own end, good or bad, is reported in exitCode.
QenResult RunQen(const QenRunOptions& options)
{
    // mkdtemp writes the name it chose over the X characters, so it needs a string it may change,
    // and pattern holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "qen-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    fs::path root = pattern;
    // Registered as soon as it exists, so that the folder is also removed when a later step
    // throws.
    g_folders.paths.push_back(root);
    fs::path project = root / "project";
    fs::path run = root / "run";
    fs::create_directories(project);
    fs::create_directories(run);
    for (const auto& [path, data] : options.files)
        WriteWhole(project / path, data);

    if (options.makePackage) {
        std::vector<std::string> pack
            = { PYTHON_EXECUTABLE, SourcePath("tools/qenpack.py"), project.string(), "-o", (run / "app.qen").string() };
        pack.insert(pack.end(), options.packArguments.begin(), options.packArguments.end());
        if (Spawn(pack, root, root / "pack.out", root / "pack.err", 60) != 0)
            throw std::runtime_error("qenpack.py failed: " + ReadFileBytes(root / "pack.err"));
        // The edit comes after packing, which lets a test put in bytes that the package tool would
        // refuse. It happens only when a package is made.
        if (options.editPackage) {
            std::string package = ReadFileBytes(run / "app.qen");
            options.editPackage(package);
            WriteWhole(run / "app.qen", package);
        }
    }

    std::vector<std::string> argv = { QenBinary() };
    argv.insert(argv.end(), options.qenArguments.begin(), options.qenArguments.end());
    QenResult result;
    result.folder = run.string();
    // No box may wait for a user: without answers of its own the run gets an empty answers file.
    std::map<std::string, std::string> environment = options.environment;
    if (!environment.count("QEN_DIALOG_ANSWERS")) {
        WriteWhole(root / "dialog-answers.txt", "");
        environment["QEN_DIALOG_ANSWERS"] = (root / "dialog-answers.txt").string();
    }
    // The project's data folder and the libraries' caches and settings lie in the home folder: unless the test names
    // one, the run gets a home of its own in its folder. Mesa keeps its shader cache in the test's folder instead, so
    // that later runs find their shaders compiled.
    if (!environment.count("HOME")) {
        fs::create_directories(root / "home");
        environment["HOME"] = (root / "home").string();
        // emplace leaves a value the test has set. The empty one makes EnvironmentWith remove the
        // variable, because an inherited XDG folder would take precedence over the new home.
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            environment.emplace(name, "");
    }
    environment.emplace("MESA_SHADER_CACHE_DIR", std::string(QENTest::ProgramFolder()) + "/mesa-shader-cache");
    // Called before the child exists and on this thread, so a callback that waits for the player
    // would hold up its start. The folder it gets is the one PortNamedInLog expects.
    if (options.started)
        options.started(run.string());
    // The child takes the bound it is started with; the test's own goes back right after.
    rlimit kept {};
    const bool bounded = options.addressSpaceLimit > 0 && getrlimit(RLIMIT_AS, &kept) == 0;
    if (bounded) {
        rlimit bound = kept;
        // A soft limit above the hard one would be refused, so the request is capped at rlim_max.
        // The hard limit stays untouched, which is what allows the soft one to be raised again
        // afterwards.
        bound.rlim_cur = std::min<rlim_t>(options.addressSpaceLimit, kept.rlim_max);
        setrlimit(RLIMIT_AS, &bound);
    }
    result.exitCode = Spawn(argv, run, root / "qen.out", root / "qen.err", options.timeoutSeconds, environment);
    if (bounded)
        setrlimit(RLIMIT_AS, &kept);
    result.out = ReadFileBytes(root / "qen.out");
    result.err = ReadFileBytes(root / "qen.err");
    // A player that ended before it made its Logs folder leaves logFiles and log empty.
    if (fs::is_directory(run / "Logs")) {
        for (const auto& item : fs::directory_iterator(run / "Logs"))
            result.logFiles.push_back(item.path().filename().string());
        // A directory is listed in no particular order. After sorting, the last name is taken as
        // the log to read.
        std::sort(result.logFiles.begin(), result.logFiles.end());
        if (!result.logFiles.empty())
            result.log = ReadFileBytes(run / "Logs" / result.logFiles.back());
    }
    return result;
}

// Trailing line feeds are kept, so callers that compare the text cut them off. An empty result can
// mean that the command failed or that it printed nothing, which is how a missing tool shows with
// "command -v".
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// A file that is missing or cannot be opened gives an empty string and no exception.
std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The expression is Lua and is put in as it stands, so a fixed text brings its own quotes:
// Say("'went on'") logs "App [Info] went on".
std::string Say(const std::string& expression)
{
    return "Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, " + expression + "))";
}

namespace {

// Appends the lowest bytes first: the value 5 in 4 bytes gives 05 00 00 00. Bits above the given
// width are dropped.
void AppendLittleEndian(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

// Returns the compressed table alone, not a whole package. The new entry goes last and carries the
// offset and size as given, without a check that data lies there, so a test can also describe
// ranges that do not exist.
std::string TableWithSplitEntry(const std::string& package, const std::string& path, uint64_t offset, uint64_t size)
{
    uint32_t tableOffset = 0;
    if (package.size() < 4)
        throw std::runtime_error("package table");
    std::memcpy(&tableOffset, package.data(), 4);
    // tableSize goes in as the room available and comes out as the length used. A table larger
    // than this 1 MiB does not fit and ends in the exception.
    std::string table(1 << 20, '\0');
    uLongf tableSize = table.size();
    // The offset is compared first, because the unsigned subtraction below would wrap to a huge
    // length if it lay past the end.
    if (tableOffset > package.size()
        || uncompress(reinterpret_cast<Bytef*>(table.data()), &tableSize,
               reinterpret_cast<const Bytef*>(package.data() + tableOffset), package.size() - tableOffset)
            != Z_OK)
        throw std::runtime_error("package table");
    table.resize(tableSize);
    int32_t count = 0;
    std::memcpy(&count, table.data(), 4);
    std::string rewritten;
    // Only the count at the front changes. The existing entries follow byte for byte, and the new
    // one is appended behind them.
    AppendLittleEndian(rewritten, static_cast<uint32_t>(count + 1), 4);
    rewritten += table.substr(4);
    AppendLittleEndian(rewritten, path.size(), 4);
    rewritten += path;
    // Where a plain entry has two zeros and then its data, this one has a 1 followed by the
    // offset, a 1 followed by the size, and a data length of 0.
    AppendLittleEndian(rewritten, 1, 4);
    AppendLittleEndian(rewritten, offset, 8);
    AppendLittleEndian(rewritten, 1, 4);
    AppendLittleEndian(rewritten, size, 8);
    AppendLittleEndian(rewritten, 0, 4);
    // compressBound gives the worst case, so the output always fits. The buffer is cut to the real
    // length afterwards.
    uLongf compressedSize = compressBound(rewritten.size());
    std::string compressed(compressedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
            reinterpret_cast<const Bytef*>(rewritten.data()), rewritten.size())
        != Z_OK)
        throw std::runtime_error("compress");
    compressed.resize(compressedSize);
    return compressed;
}

// Builds a package whose data lies wholly in its compressed table. An entry "a" holding "xy" takes
// 19 bytes before compression: 4 for the path's length, 1 for the path, 8 zero bytes, 4 for the
// data's length and 2 for the data.
std::string PlainPackage(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string table;
    AppendLittleEndian(table, entries.size(), 4);
    for (const auto& [path, data] : entries) {
        AppendLittleEndian(table, path.size(), 4);
        table += path;
        AppendLittleEndian(table, 0, 4);
        AppendLittleEndian(table, 0, 4);
        AppendLittleEndian(table, data.size(), 4);
        table += data;
    }
    uLongf size = compressBound(table.size());
    std::string compressed(size, '\0');
    compress(
        reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(table.data()), table.size());
    compressed.resize(size);
    std::string package;
    // The table begins right after this four-byte offset, so the offset is 4.
    AppendLittleEndian(package, 4, 4);
    return package + compressed;
}

// Unpacks the table, replaces the data of the entry with this path and packs everything again in
// the same order. A path that is not in the package adds nothing, so a test first packs a small
// placeholder under that name.
std::string WithPlainEntry(const std::string& package, const std::string& path, const std::string& data)
{
    uint32_t tableOffset = 0;
    std::memcpy(&tableOffset, package.data(), 4);
    std::string table(16 << 20, '\0');
    uLongf tableSize = table.size();
    // PlainPackage writes nothing between the offset and the table, so a package with bytes there
    // could not be rebuilt and is refused.
    if (tableOffset != 4
        || uncompress(reinterpret_cast<Bytef*>(table.data()), &tableSize,
               reinterpret_cast<const Bytef*>(package.data() + tableOffset), package.size() - tableOffset)
            != Z_OK)
        throw std::runtime_error("not a package of plain entries");
    size_t at = 0;
    auto int32 = [&]() {
        int32_t value = 0;
        // The bound is tableSize and not the buffer's size: behind the table the buffer is filled
        // with zeros, which would read as valid numbers.
        if (at + 4 > tableSize)
            throw std::runtime_error("package table ends early");
        std::memcpy(&value, table.data() + at, 4);
        at += 4;
        return value;
    };
    auto text = [&]() {
        const int32_t size = int32();
        // The sign is tested before the conversion, which would turn a negative size into a huge
        // one.
        if (size < 0 || at + size_t(size) > tableSize)
            throw std::runtime_error("package table ends early");
        std::string bytes = table.substr(at, size_t(size));
        at += size_t(size);
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> entries;
    const int32_t count = int32();
    for (int32_t i = 0; i < count; ++i) {
        std::string name = text();
        if (int32() != 0 || int32() != 0)
            throw std::runtime_error("a split entry: " + name);
        std::string bytes = text();
        // The old data is read even when it is replaced, since that moves the position on to the
        // next entry.
        entries.emplace_back(name, name == path ? data : bytes);
    }
    return PlainPackage(entries);
}

// Lua for a handler that runs many times: it counts the calls made in phase 0 and runs the
// statement when the count is exactly 3, so only once. The count lives in a global named by
// counter, so two uses in one project need different names. rawget and rawset bypass any metatable
// on _G.
std::string OnThirdFrame(const std::string& counter, const std::string& statement)
{
    return "if GUI.ActiveRenderer.CurrentPhase == 0 then\n"
           "  rawset(_G, '"
        + counter + "', (rawget(_G, '" + counter + "') or 0) + 1)\n  if rawget(_G, '" + counter + "') == 3 then\n    "
        + statement + "\n  end\nend\n";
}

// Makes a single-quoted Lua literal: it's becomes 'it\'s'. When the script goes into a project,
// this comes first and XmlAttribute is applied to the whole script.
std::string LuaQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\'' || c == '\\')
            quoted += std::string("\\") + c;
        else
            quoted += c;
    }
    return quoted + "'";
}

// Each character is looked at once, so the & of an inserted entity is not escaped again. Single
// quotes pass unchanged, so the result belongs between double quotes.
std::string XmlAttribute(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\n':
            // An XML parser turns a raw line feed in an attribute into a space, which would run
            // the lines of a script together. The character reference survives.
            escaped += "&#10;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QenResult RunExample()
{
    std::ifstream in(QENTest::BuildPath("examples/hello/app.qen"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Without the built example the player is not started, and err names the path that was looked
    // for.
    if (bytes.str().empty()) {
        QenResult missing;
        missing.err = std::string("No example package at ") + QENTest::BuildPath("examples/hello/app.qen");
        return missing;
    }
    QenRunOptions options;
    // RunQen starts from files, so a minimal project is packed first and the edit then replaces
    // all its bytes with the example's. The lambda may refer to bytes, since RunQen is done with
    // it before this function returns.
    options.files["project.xml"] = "<Root/>";
    options.editPackage = [&](std::string& package) { package = bytes.str(); };
    return RunQen(options);
}

// The number of images comes first, then each image's size and bytes. A single image of 3 bytes
// gives 4 + 4 + 3 = 11 bytes.
std::string PackedImageList(const std::vector<std::string>& images)
{
    auto le32 = [](uint32_t value) {
        return std::string { char(value), char(value >> 8), char(value >> 16), char(value >> 24) };
    };
    std::string file = le32(uint32_t(images.size()));
    for (const std::string& image : images)
        file += le32(uint32_t(image.size())) + image;
    return file;
}

// Asks color for each pixel, row by row from the top, and takes the low 24 bits as 0xRRGGBB.
std::string RgbPng(int width, int height, const std::function<uint32_t(int x, int y)>& color)
{
    auto be32 = [](uint32_t value) {
        return std::string { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        // The length counts the data alone, while the checksum covers the type as well, as PNG
        // requires.
        return be32(uint32_t(data.size())) + body
            + be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with a filter byte, 0 for unfiltered, so a row 2 pixels wide takes 7
        // bytes. It is added as a character because the literal "\0" would append nothing.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = color(x, y);
            raw += std::string { char(rgb >> 16), char(rgb >> 8), char(rgb) };
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(
        reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    const std::string header = be32(uint32_t(width)) + be32(uint32_t(height)) + std::string { 8, 2, 0, 0, 0 };
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// Returns the first line not found at or after the match before it, or an empty string when all
// are there. For the log "b a" and the lines "a", "b" it returns "b".
std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t at = log.find(line, from);
        if (at == std::string::npos)
            return line;
        // The search goes on from the start of the match, not its end, so the same text listed
        // twice is satisfied by one occurrence. Tests that need an exact number use Count.
        from = at;
    }
    return {};
}

// Finds a loopback port that is free for both TCP and UDP, or gives 0 after 50 attempts. The port
// is not reserved on return, so the caller should bind it soon.
int FreePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in address is still 0, so the system picks one, and getsockname then writes it
        // back into address.
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        const int datagram = socket(AF_INET, SOCK_DGRAM, 0);
        // address already holds the port in network byte order, so it is used as it is. The TCP
        // probe stays open meanwhile, which keeps the port taken until both kinds are tested.
        const bool free = bind(datagram, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(datagram);
        close(probe);
        if (free)
            return ntohs(address.sin_port);
    }
    return 0;
}

// Waits for the player to log the text and returns the number right behind it, so text must end
// where the number begins. It looks at least once, even with 0 seconds, and returns 0 when the
// time is up.
int PortNamedInLog(const std::string& folder, const std::string& text, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        // The Logs folder may not exist yet. With an error code the iterator is then simply empty,
        // and the next round looks again.
        std::error_code error;
        fs::path newest;
        for (const auto& item : fs::directory_iterator(fs::path(folder) / "Logs", error)) {
            if (newest.empty() || item.path().filename() > newest.filename())
                newest = item.path();
        }
        if (!newest.empty()) {
            const std::string log = ReadFileBytes(newest);
            const size_t at = log.find(text);
            // The line is whole once its line feed is there.
            if (at != std::string::npos && log.find('\n', at) != std::string::npos)
                return std::atoi(log.c_str() + at + text.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

// Looks for a listening IPv4 socket without connecting to it, so the server sees no extra client.
bool Listening(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    // The table writes ports as four upper-case hexadecimal digits, so 8080 is searched for as
    // ":1F90 ".
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    while (std::getline(table, line)) {
        // "sl local_address rem_address st ...": the state 0A is LISTEN.
        const size_t local = line.find(wanted);
        // In a row with a short index the colon of the local port stands at position 14 and that
        // of the remote port at 28. The bound of 24 thus rejects rows where only the other end
        // uses this port.
        if (local != std::string::npos && local < 24 && line.find(" 0A ") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace QENTest
