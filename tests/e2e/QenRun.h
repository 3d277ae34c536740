// Runs the real `qen` binary in a temporary folder on a package built by the package tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QENTest {

struct QenResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string folder; // where qen ran; kept until the result is destroyed
    std::vector<std::string> logFiles; // names of the files under "Logs/", sorted
    std::string log; // content of the newest log file, empty when there is none
};

struct QenRunOptions {
    std::map<std::string, std::string> files; // project folder content: path -> bytes
    std::vector<std::string> packArguments; // extra qenpack.py arguments, e.g. "--split", "a.bin"
    std::vector<std::string> qenArguments; // command-line arguments of qen
    bool makePackage = true; // false: run qen in a folder without "app.qen"
    // Given the packed bytes before qen starts; may change or replace them.
    std::function<void(std::string& package)> editPackage;
    int timeoutSeconds = 60;
    // The bound on qen's address space in bytes (0: none); a sanitized qen cannot start under one.
    uint64_t addressSpaceLimit = 0;
    // Environment variables set for qen, over the test's own; an empty value removes the variable. Unless given
    // here, QEN_DIALOG_ANSWERS names an empty file, so that every box takes the answer of a closed box, and HOME an
    // empty folder of the run's own, without the XDG folders that would lead elsewhere.
    std::map<std::string, std::string> environment;
    // Called with the folder qen runs in just before it starts, on the thread that runs it: its "Logs/" can be read
    // while it runs.
    std::function<void(const std::string& folder)> started;
};

// Packs the files (the repository's API descriptions are added by the tool), runs qen in
// the folder and collects what it wrote. The folder is removed when the process exits.
QenResult RunQen(const QenRunOptions& options);

// Runs qen on the bundled example project's package as the build made it; a missing package gives exit code -1
// and the reason in err.
QenResult RunExample();

// What a shell command prints on its standard output (its errors dropped); empty when it cannot run.
std::string RunCommand(const std::string& command);

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Text as the value of an XML attribute in a project file: markup characters and line feeds as references.
std::string XmlAttribute(const std::string& text);
// Text as a Lua string literal on one line.
std::string LuaQuoted(const std::string& text);
// A Lua statement that logs the value of the expression as an App line at Info.
std::string Say(const std::string& expression);
// A canvas Draw script that counts the frames drawn (the Draw phase only) in the global named, and runs the statement
// on the third.
std::string OnThirdFrame(const std::string& counter, const std::string& statement);

// How often the part stands in the text (overlapping places counted).
size_t Count(const std::string& text, const std::string& part);

// The first of the lines that the log lacks after those before it, or empty when it holds them all in that order.
std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines);

// An RGB PNG whose pixel (x, y) has the colour 0xRRGGBB that the function gives, written with zlib.
std::string RgbPng(int width, int height, const std::function<uint32_t(int x, int y)>& color);
// The packed file of an image list: the image count, then each image's length and bytes (32-bit little-endian).
std::string PackedImageList(const std::vector<std::string>& images);

// The package's entry table, zlib-compressed, with one more entry: a split entry of one part of the size at the offset.
// The package's first four bytes give its table's position; the table is read from there. Throws on a bad table.
std::string TableWithSplitEntry(const std::string& package, const std::string& path, uint64_t offset, uint64_t size);

// A package of plain entries in this order, written independently of the player and of the package tool.
std::string PlainPackage(const std::vector<std::pair<std::string, std::string>>& entries);
// The package with one plain entry's bytes replaced: a file the package tool would refuse to pack (a description
// that is not well-formed) reaches the player this way. The package must hold plain entries only; throws otherwise.
std::string WithPlainEntry(const std::string& package, const std::string& path, const std::string& data);

// The path of a file in the source or build tree, as configured by CMake.
std::string SourcePath(const std::string& relative);
std::string QenBinary();

// A loopback port that nothing used a moment ago, for TCP and for UDP (0 when none was found). Only a candidate: a
// test that must name a port before its player binds it (a guest started before its host) runs again on another when
// the bind finds it taken. Hosts that can bind port 0 do, and name the port they got (PortNamedInLog).
int FreePort();
// The number the newest log under the folder names right after the text (as in "App [Info] Hosting on 45678"), read
// while the player runs: the port a player bound to port 0 says it got. 0 when no such line comes within the time.
int PortNamedInLog(const std::string& folder, const std::string& text, int seconds = 60);
// Whether a socket listens on the loopback TCP port.
bool Listening(int port);

} // namespace QENTest
