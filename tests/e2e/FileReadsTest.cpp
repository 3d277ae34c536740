// Files a project names that are no regular files, through the real player: a FIFO nobody writes as a model, as a
// model's material library, as an image, as a sound, as a text read by Root.Filesystem, as a file stream to read and to
// write and as a settings file, a folder as a text and as a model, and a device that never ends, picked in a file
// dialog, as a text and as a model. Each is one Error naming the path and one error box, and the script goes on to its
// next line (a blocking open of the FIFO would hold the player for good, and the run would end only at the test's time
// limit). A model whose file is a link out of the data folder is refused once, naming the link, and its Warning names
// it too; a texture name that leads out of it is refused once for the two materials that use it. A packed BDF font
// whose glyph has a box and no bitmap is measured.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <unistd.h>

using namespace QENTest;

namespace fs = std::filesystem;

namespace {

// The script's own lines, each read followed by a line that says it went on.
const char* const kScript = R"(Root.SystemInfo.AppName = 'Reads'
local data = Root.Filesystem.DataPath
local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, text)) end
local function files(name)
  local list = Root.RFFilenames._New()
  local entry = Root.ResourceFilename()
  entry.Path = name:sub(1, 1) == '/' and name or data .. '/' .. name
  list:_Add_Files(entry)
  return list
end
local function model(resource, name)
  local m = Root.Model()
  m.Name = resource
  m:_Add_Formats(files(name))
  local format = m.RFModel
  say(resource .. ' ' .. (format ~= Root.null and ('meshes ' .. #format.Meshes) or 'not read'))
end
say('data ' .. data)
-- A file the user picks may lie anywhere: here a device that never ends.
if GUI.ShowOpenFileDialog('Pick', 0, 'All files|*.*', 0) == 1 then
  local picked = GUI.FileDialogSelection[1]
  say('picked ' .. picked)
  say('device text [' .. Root.Filesystem.FileReadString(picked, 0, 16) .. ']')
  model('Device', picked)
end
model('Pipe', 'pipe.obj')
model('Side', 'side.obj')
model('Folder', 'folder')
local image = Root.Image()
image.Name = 'Picture'
image:_Add_Formats(files('pipe.png'))
say('Picture ' .. (image.RFImage ~= Root.null and 'read' or 'not read'))
local sound = Root.Audio()
sound.Name = 'Sound'
sound:_Add_Formats(files('pipe.wav'))
Audio.Play(sound, 1, 1, 0, 0, Root.Vector3(0, 0, 0))
say('Sound asked for')
say('text [' .. Root.Filesystem.FileReadString(data .. '/pipe.txt') .. ']')
say('folder text [' .. Root.Filesystem.FileReadString(data .. '/folder') .. ']')
local stream = Root.StreamFile(data .. '/pipe.txt', false)
say('stream read')
say('stream write ' .. stream:Open(data .. '/pipe.txt', true))
say('setting ' .. Root.Filesystem.ConfigReadString('Key', 'fallback', 'Config', data .. '/pipe.ini'))
model('Linked', 'link.obj')
model('Texture', 'texture.obj')
say('done')
Root.Quit()
)";

std::string ReadsProject()
{
    return "<Root Name=\"Reads\"><Resources/><Plugins Plugin=\"Root\"><Config><Root.RootConfig "
           "BrandingType=\"NoBranding\"/></Config></Plugins><Plugins Plugin=\"GUI\"/><Plugins Plugin=\"OpenGL\"/>"
           "<Plugins Plugin=\"Audio\"/>"
           "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(kScript) + "\"/></Children></API></Root>";
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const char* const kOutsideTexture = "../../../../../../../../qen-outside.png";

} // namespace

TEST(FileReads, WhatIsNoRegularFileIsOneErrorNamingItAndTheRunGoesOn)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = ReadsProject();
    std::string data;
    options.started = [&](const std::string& run) {
        const fs::path root = fs::path(run).parent_path();
        const fs::path folder = root / "home/.local/share/Reads";
        fs::create_directories(folder / "folder");
        for (const char* name : { "pipe.obj", "pipe.mtl", "pipe.png", "pipe.wav", "pipe.txt", "pipe.ini" })
            ASSERT_EQ(mkfifo((folder / name).c_str(), 0666), 0) << name;
        WriteFile(folder / "side.obj", std::string("mtllib pipe.mtl\nusemtl m\n") + kTriangle);
        WriteFile(root / "outside.obj", kTriangle);
        // Two materials whose texture lies outside the data folder.
        WriteFile(folder / "texture.mtl",
            std::string("newmtl a\nmap_Kd ") + kOutsideTexture + "\nnewmtl b\nmap_Kd " + kOutsideTexture + "\n");
        WriteFile(folder / "texture.obj",
            std::string("mtllib texture.mtl\n") + kTriangle + "usemtl a\nf 1 2 3\nusemtl b\nf 3 2 1\n");
        fs::create_symlink(root / "outside.obj", folder / "link.obj");
        data = folder.string();
    };
    // Each error box is answered, and the record tells how many there were.
    const fs::path boxes = fs::temp_directory_path() / ("qen-file-reads-" + std::to_string(getpid()));
    fs::create_directories(boxes);
    struct Cleanup {
        fs::path at;
        ~Cleanup() { fs::remove_all(at); }
    } cleanup { boxes };
    std::string answers = "/dev/zero\n";
    for (int i = 0; i < 40; ++i)
        answers += "ok\n";
    WriteFile(boxes / "answers.txt", answers);
    options.environment["QEN_DIALOG_ANSWERS"] = (boxes / "answers.txt").string();
    options.environment["QEN_DIALOG_RECORD"] = (boxes / "record.txt").string();
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.log << result.err;
    ASSERT_FALSE(data.empty());
    ASSERT_NE(result.log.find("App [Info] data " + data + "\n"), std::string::npos) << result.log;

    const std::string refused = "Engine [Error] Could not open file: " + data + "/";
    // The file named, then the script's next line: the read went on at once.
    const std::vector<std::string> lines = {
        "App [Info] picked /dev/zero",
        "Engine [Error] Could not open file: /dev/zero",
        "App [Info] device text []",
        "Engine [Error] Could not open file: /dev/zero",
        "App [Info] Device not read",
        refused + "pipe.obj",
        "Engine [Warning] Failed to load model: Failed to open file " + data + "/pipe.obj. (Pipe, " + data
            + "/pipe.obj)",
        "App [Info] Pipe not read",
        // The material library is refused; the model is read without it.
        refused + "pipe.mtl",
        "App [Info] Side meshes 1",
        refused + "folder",
        "App [Info] Folder not read",
        refused + "pipe.png",
        "App [Info] Picture not read",
        refused + "pipe.wav",
        "Engine [Error] Could not load audio file: " + data + "/pipe.wav",
        "App [Info] Sound asked for",
        refused + "pipe.txt",
        "App [Info] text []",
        refused + "folder",
        "App [Info] folder text []",
        refused + "pipe.txt",
        "App [Info] stream read",
        refused + "pipe.txt",
        "App [Info] stream write 0",
        refused + "pipe.ini",
        "App [Info] setting fallback",
        "Engine [Error] Unsafe file access outside of data root: " + data + "/link.obj",
        "Engine [Warning] Failed to load model: its file is outside the folders a project may read (Linked, " + data
            + "/link.obj)",
        "App [Info] Linked not read",
        std::string("Engine [Error] Unsafe file access outside of data root: ") + kOutsideTexture,
        std::string("Engine [Warning] Could not locate model 'Texture' texture: ") + kOutsideTexture,
        "App [Info] done",
        "Engine [Info] Quitting application.",
    };
    EXPECT_EQ(MissingInOrder(result.log, lines), "") << result.log;
    for (const char* name : { "pipe.obj", "pipe.mtl", "pipe.png", "pipe.wav", "pipe.ini" })
        EXPECT_EQ(Count(result.log, refused + name + "\n"), 1u) << name << "\n" << result.log;
    EXPECT_EQ(Count(result.log, refused + "pipe.txt\n"), 3u) << result.log;
    EXPECT_EQ(Count(result.log, refused + "folder\n"), 2u) << result.log;
    // The refused link and the refused texture are named once each; nothing stands in for them.
    EXPECT_EQ(Count(result.log, "Unsafe file access"), 2u) << result.log;
    EXPECT_EQ(Count(result.log, kOutsideTexture), 2u) << result.log;
    EXPECT_EQ(Count(result.log, "(Linked, "), 1u) << result.log;
    EXPECT_EQ(Count(result.log, "/dev/null"), 0u) << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(Count(result.log, "Could not open file: /dev/zero\n"), 2u) << result.log;
    // One box for each Error: the twelve refusals, the sound's failed load, the link and the texture.
    const std::string shown = ReadFileBytes(boxes / "record.txt");
    EXPECT_EQ(Count(shown, "message-box\t"), 15u) << shown;
    EXPECT_EQ(Count(shown, "link.obj"), 1u) << shown;
}

TEST(FileReads, ABdfGlyphWithoutABitmapIsMeasured)
{
    // A 90-byte font: its glyph has a box of 8 by 8 and no bitmap section.
    const std::string font
        = "STARTFONT\nFONT 0\nSIZE\nFONTBOUNDINGBOX\nCHARS\nSTARTCHAR A\nENCODING\nBBX 8 8 \nENDCHAR\n"
          "ENDFONT\n";
    ASSERT_EQ(font.size(), 90u);
    const std::string script = Say("'measuring'") + "\nlocal d = OpenGL.GetTextDimensions('A\\u{e9}', Packed)\n"
        + Say("'dims ' .. d.X .. ' ' .. d.Y") + "\nRoot.Quit()";
    QenRunOptions options = GuiRunOptions();
    options.files["font.bdf"] = font;
    options.files["project.xml"]
        = "<Root Name=\"T\"><Resources><Root.Font Name=\"Packed\" Characters=\"A&#233;\"><Parameters Family=\"Packed\" "
          "Size=\"8\"/><Formats><Root.RFPackageEntry/></Formats></Root.Font><GUI.WindowResource Name=\"Main\" "
          "Type=\"GUI.Window\"><Formats><Root.RFInternal/></Formats><Object><GUI.Window Name=\"Main\" "
          "Caption=\"QenMain\"><Size X=\"320\" Y=\"200\"/></GUI.Window></Object></GUI.WindowResource></Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"GUI\"><Config><GUI.Config StartingWindow=\"Main\"/></Config></Plugins><Plugins "
          "Plugin=\"OpenGL\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script "
          "Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    options.packArguments = { "--split", "Packed=font.bdf" };
    const QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.log << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log, { "App [Info] measuring", "App [Info] dims ", "Quitting application." }), "")
        << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("[Error]"), std::string::npos) << result.log;
}
