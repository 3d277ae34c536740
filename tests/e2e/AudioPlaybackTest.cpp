// A project script of the real player plays a packed WAV with a fade-in to the listener's right, streams a packed
// Ogg to the left and seeks it, stops the WAV with a fade and waits in its done question until the timeline is over.
// OpenAL Soft's wave-file output records what was heard; the file is measured after the process ended.
#include "TestPaths.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace QENTest;

namespace {

struct AudioWindow {
    double start = 0;
    double left = 0;
    double right = 0;
    double frequency = 0;
};

std::vector<AudioWindow> MeasureWave(const std::string& path)
{
    std::vector<AudioWindow> windows;
    const std::string command = std::string(PYTHON_EXECUTABLE) + " "
        + (QENTest::SourceFolder() + "/tests/API/Audio/wavstats.py") + " '" + path + "' 0.05";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return windows;
    AudioWindow w;
    while (std::fscanf(pipe, "%lf %lf %lf %lf", &w.start, &w.left, &w.right, &w.frequency) == 4)
        windows.push_back(w);
    pclose(pipe);
    return windows;
}

// The done question runs every frame: it steps through the timeline by the frames' time steps, logs the time at which
// it took each step, and answers true at its end.
std::string TimelineProject()
{
    const std::string start = "rawset(_G, 'Elapsed', 0) rawset(_G, 'Step', 0) "
                              "Audio.Seek(Tone, Root.Time.CreateMilliseconds(0))";
    const std::string done = "local t = rawget(_G, 'Elapsed') + Root.SystemInfo.TickInterval "
                             "rawset(_G, 'Elapsed', t) "
                             "local step = rawget(_G, 'Step') "
                             "if step == 0 and t >= 0.5 then "
                             "  Audio.Play(Tone, 1, 1, 1, 1, Root.Vector3(0, 5, 0)) rawset(_G, 'Step', 1) "
                             "elseif step == 1 and t >= 2.0 then "
                             "  Audio.Play(Music, 1, 1, 0, 0, Root.Vector3(0, -5, 0)) "
                             "  Audio.Seek(Music, Root.Time.CreateMilliseconds(1000)) rawset(_G, 'Step', 2) "
                             "elseif step == 2 and t >= 2.5 then "
                             "  Audio.Stop(Tone, 1) rawset(_G, 'Step', 3) "
                             "elseif step == 3 and t >= 4.0 then "
                             "  return true "
                             "end "
                             "if rawget(_G, 'Step') ~= step then "
        + Say("'step ' .. rawget(_G, 'Step') .. ' at ' .. string.format('%.4f', t)") + " end return false";
    return "<Root><Resources>"
           "<Root.Audio Name=\"Tone\"><Formats><Root.RFPackageEntry/></Formats></Root.Audio>"
           "<Root.Audio Name=\"Music\" Streaming=\"true\"><Formats><Root.RFPackageEntry/></Formats></Root.Audio>"
           "</Resources>"
           "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
           "<Plugins Plugin=\"Audio\"/><Plugins Plugin=\"App\"/>"
           "<API NodeType=\"namespace\">"
           "<Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children>"
          "<Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
}

// The first window at or after from in which the channel's peak is at least the level; -1 when none is.
int FirstAt(const std::vector<AudioWindow>& windows, double AudioWindow::*channel, double level, int from)
{
    for (int i = from; i < int(windows.size()); ++i) {
        if (windows[size_t(i)].*channel >= level)
            return i;
    }
    return -1;
}

// The times the script logged for its steps 1 to 3; a step starts on the first frame at or after its planned time, so
// a slow frame moves it, and what is heard is measured against these.
std::vector<double> StepTimes(const std::string& log)
{
    std::vector<double> times;
    for (int step = 1; step <= 3; ++step) {
        const std::string mark = "App [Info] step " + std::to_string(step) + " at ";
        const size_t at = log.find(mark);
        times.push_back(at == std::string::npos ? -1 : std::atof(log.c_str() + at + mark.size()));
    }
    return times;
}

std::string Describe(const std::vector<AudioWindow>& windows)
{
    std::ostringstream text;
    for (const AudioWindow& w : windows)
        text << w.start << " " << w.left << " " << w.right << " " << w.frequency << "\n";
    return text.str();
}

} // namespace

TEST(AudioPlayback, ScriptPlaysFadesPlacesStreamsSeeksAndStopsWhatTheListenerHears)
{
    char pattern[] = "/tmp/qen-e2e-audio-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    const std::string tone = (folder / "tone.wav").string();
    const std::string music = (folder / "music.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + tone + "' synth 2 sine 440").c_str()), 0);
    // One second at 660 Hz, then one at 880 Hz: the seek skips the first.
    ASSERT_EQ(
        std::system(("sox -n -r 44100 -c 1 -b 16 '" + music + "' synth 1 sine 660 : synth 1 sine 880").c_str()), 0);
    ASSERT_EQ(std::system(("oggenc -Q -q 6 -o '" + (folder / "music.ogg").string() + "' '" + music + "'").c_str()), 0);
    std::ofstream(folder / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << (folder / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);

    QenRunOptions options;
    options.files["project.xml"] = TimelineProject();
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Audio\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.files["tone.wav"] = ReadFileBytes(tone);
    options.files["music.ogg"] = ReadFileBytes(folder / "music.ogg");
    options.packArguments = { "--split", "Tone=tone.wav", "--split", "Music=music.ogg" };
    QenResult result = RunQen(options);
    unsetenv("ALSOFT_CONF");
    EXPECT_EQ(result.exitCode, 0) << result.err << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;

    const std::vector<double> steps = StepTimes(result.log);
    ASSERT_GE(steps[0], 0.5) << result.log;
    ASSERT_GE(steps[1], 2.0) << result.log;
    ASSERT_GE(steps[2], 2.5) << result.log;
    // What the script took as the stream's start after the tone's, and the stop after the stream's start.
    const double streamAfterTone = steps[1] - steps[0];
    const double stopAfterStream = steps[2] - steps[1];

    const std::vector<AudioWindow> w = MeasureWave((folder / "out.wav").string());
    std::filesystem::remove_all(folder);
    ASSERT_GT(w.size(), 60u) << Describe(w);
    const double loud = 1e-3;
    // Silence, then the tone rising on the right over one second while the left stays silent until the stream.
    const int rise = FirstAt(w, &AudioWindow::right, loud, 0);
    ASSERT_GE(rise, 4) << Describe(w);
    const int full = FirstAt(w, &AudioWindow::right, 0.95 * w[size_t(rise + 24)].right, rise);
    EXPECT_NEAR((full - rise) * 0.05, 1.0, 0.15) << Describe(w);
    EXPECT_NEAR(w[size_t(rise + 10)].right / w[size_t(rise + 24)].right, 0.5, 0.15) << Describe(w);
    const int quietUntil = rise + int(streamAfterTone / 0.05) - 2;
    for (int i = 0; i < quietUntil; ++i)
        EXPECT_LT(w[size_t(i)].left, 0.1 * w[size_t(rise + 24)].right) << "window " << i << "\n" << Describe(w);
    // When the script started it after the tone, the stream starts on the left at its second frequency and plays its
    // one second.
    const int stream = FirstAt(w, &AudioWindow::left, loud, rise);
    ASSERT_GT(stream, 0) << Describe(w);
    EXPECT_NEAR((stream - rise) * 0.05, streamAfterTone, 0.15) << result.log << Describe(w);
    int streamEnd = stream;
    while (streamEnd + 1 < int(w.size()) && w[size_t(streamEnd + 1)].left >= loud)
        ++streamEnd;
    EXPECT_NEAR((streamEnd - stream + 1) * 0.05, 1.0, 0.15) << Describe(w);
    const std::vector<double> leftOnly = [&] {
        std::vector<double> f;
        // The left channel alone carries the stream's frequency while the tone has faded out.
        for (int i = stream + 1; i < streamEnd; ++i)
            f.push_back(w[size_t(i)].left > 4 * w[size_t(i)].right ? w[size_t(i)].frequency : 880);
        return f;
    }();
    for (double f : leftOnly)
        EXPECT_NEAR(f, 880, 60) << Describe(w);
    // When the script stopped it after the stream began, the tone fades out over one second, then everything is silent.
    int toneEnd = stream;
    while (toneEnd + 1 < int(w.size()) && w[size_t(toneEnd + 1)].right >= loud)
        ++toneEnd;
    EXPECT_NEAR((toneEnd - stream + 1) * 0.05, stopAfterStream + 1.0, 0.2) << result.log << Describe(w);
    const int middle = stream + int((stopAfterStream + 0.5) / 0.05);
    EXPECT_GT(w[size_t(middle)].right, 0.2 * w[size_t(rise + 24)].right) << Describe(w);
    EXPECT_LT(w[size_t(middle)].right, 0.8 * w[size_t(rise + 24)].right) << Describe(w);
    for (int i = std::max(toneEnd, streamEnd) + 1; i < int(w.size()); ++i)
        EXPECT_LT(std::max(w[size_t(i)].left, w[size_t(i)].right), loud) << "window " << i;
}

// A streamed overlapping sound played again opens its file again; a file that became a WAV whose "data" chunk comes
// before its "fmt " chunk is refused there as at the first load, and the run goes on to its end.
TEST(AudioPlayback, PlayingAgainAfterTheFileBecameAWavWithDataFirstIsReported)
{
    char pattern[] = "/tmp/qen-e2e-audio-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    const std::string clip = (folder / "clip.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + clip + "' synth 3 sine 440").c_str()), 0);
    auto le32 = [](uint32_t value) {
        return std::string { char(value), char(value >> 8), char(value >> 16), char(value >> 24) };
    };
    auto le16 = [](uint16_t value) { return std::string { char(value), char(value >> 8) }; };
    const std::string data = "data" + le32(4) + std::string(4, '\0');
    const std::string format = "fmt " + le32(16) + le16(1) + le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16);
    std::ofstream(folder / "bad.wav", std::ios::binary)
        << "RIFF" + le32(uint32_t(4 + data.size() + format.size())) + "WAVE" + data + format;
    std::ofstream(folder / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << (folder / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);

    // Resource files live under the data root: the script copies the clip into the project's data folder, named after
    // this test's folder, and copies the broken file over it between the two plays.
    const std::string copy = "local function copy(from, to) local i = io.open(from, 'rb') local bytes = i:read('a') "
                             "i:close() local o = io.open(to, 'wb') o:write(bytes) o:close() end ";
    const std::string start = copy + "local path = Root.Filesystem.DataPath .. '/audio-" + folder.filename().string()
        + ".wav' copy(" + LuaQuoted(clip) + ", path) " + Say("'path: ' .. path")
        + " local a = Root.Audio() a.Name = 'Clip' a.Streaming = 1 a.Overlapping = 1 "
          "local files = Root.RFFilenames._New() local entry = Root.ResourceFilename() entry.Path = path "
          "files:_Add_Files(entry) a:_Add_Formats(files) "
        + Say("'first play: ' .. select('#', Audio.Play(a, 1, 1, 1, 0, Root.Vector3(0, 0, 0)))") + " copy("
        + LuaQuoted((folder / "bad.wav").string()) + ", path) "
        + Say("'second play: ' .. select('#', Audio.Play(a, 1, 1, 1, 0, Root.Vector3(0, 0, 0)))") + " "
        + Say("'still here'") + " Root.Quit()";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Audio\"/><Plugins Plugin=\"App\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start) + "\"/></Children></API></Root>";
    QenResult result = RunQen(options);
    unsetenv("ALSOFT_CONF");
    std::filesystem::remove_all(folder);
    ASSERT_NE(result.exitCode, -1) << result.err;
    const size_t at = result.log.find("App [Info] path: ");
    ASSERT_NE(at, std::string::npos) << result.log;
    std::filesystem::path copied = result.log.substr(at + 17, result.log.find('\n', at) - at - 17);
    if (copied.is_relative())
        copied = std::filesystem::path(result.folder) / copied;
    std::filesystem::remove(copied);
    EXPECT_EQ(
        MissingInOrder(result.log,
            { "App [Info] first play: 0\n",
                "Engine [Error] Could not repeatedly load audio file: " + copied.lexically_normal().string() + "\n",
                "App [Info] second play: 0\n", "App [Info] still here\n", "Engine [Info] Quitting application.\n" }),
        "")
        << result.err << result.log;
    EXPECT_EQ(result.log.find("[Fatal]"), std::string::npos) << result.log;
}

// With no output device the library says so on its own error stream only; the player's log says it once, at Warning,
// however many sounds load, and nothing is started, so no stream's thread keeps reporting the missing device on
// that stream while the run goes on. Play and Seek give the script no result.
TEST(AudioPlayback, WithoutAnOutputDeviceTheLogSaysSoOnce)
{
    char pattern[] = "/tmp/qen-e2e-audio-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder(pattern);
    const std::string tone = (folder / "tone.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + tone + "' synth 1 sine 440").c_str()), 0);
    // A configuration that names no back-end the library has: it finds no device to open.
    std::ofstream(folder / "alsoft.conf") << "[general]\ndrivers=none\n";

    const std::string start = Say("'play: ' .. select('#', Audio.Play(Tone, 1, 1, 0))") + " "
        + Say("'seek: ' .. select('#', Audio.Seek(Tone, Root.Time.CreateMilliseconds(500)))") + " "
        + Say("'play again: ' .. select('#', Audio.Play(Other))") + " rawset(_G, 'Elapsed', 0)";
    // A second of frames, in which a started stream would report the missing device many times.
    const std::string done = "local t = rawget(_G, 'Elapsed') + Root.SystemInfo.TickInterval rawset(_G, 'Elapsed', t) "
                             "if t < 1 then return false end "
        + Say("'done'") + " return true";
    QenRunOptions options;
    options.files["project.xml"]
        = "<Root><Resources>"
          "<Root.Audio Name=\"Tone\"><Formats><Root.RFPackageEntry/></Formats></Root.Audio>"
          "<Root.Audio Name=\"Other\" Streaming=\"true\"><Formats><Root.RFPackageEntry/></Formats></Root.Audio>"
          "</Resources>"
          "<Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/></Config></Plugins>"
          "<Plugins Plugin=\"Audio\"/><Plugins Plugin=\"App\"/>"
          "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(start)
        + "\"/></Children><Children NodeType=\"function\" Name=\"PluginDone\" Type=\"bool\"><Script Code=\""
        + XmlAttribute(done) + "\"/></Children></API></Root>";
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/><Plugin Name=\"Audio\"/>"
                                       "<Plugin Name=\"App\" ProjectName=\"Probe\"/></Root>";
    options.files["API/App.xml"] = "<App NodeType=\"namespace\"/>";
    options.files["tone.wav"] = ReadFileBytes(tone);
    options.packArguments = { "--split", "Tone=tone.wav", "--split", "Other=tone.wav" };
    options.environment["ALSOFT_CONF"] = (folder / "alsoft.conf").string();
    options.environment["ALSOFT_DRIVERS"] = "none";
    QenResult result = RunQen(options);
    std::filesystem::remove_all(folder);
    ASSERT_NE(result.exitCode, -1) << result.err;
    const std::string warning = "Engine [Warning] No audio output device could be opened: no sound is played.\n";
    EXPECT_EQ(MissingInOrder(result.log,
                  { warning, "App [Info] play: 0\n", "App [Info] seek: 0\n", "App [Info] play again: 0\n",
                      "App [Info] done\n", "Engine [Info] Quitting application.\n" }),
        "")
        << result.err << result.log;
    size_t warnings = 0;
    for (size_t at = result.log.find("[Warning]"); at != std::string::npos; at = result.log.find("[Warning]", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << result.log;
    for (const char* level : { "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
    // The warning is a recoverable failure: the exit code says the run had one.
    EXPECT_EQ(result.exitCode, 1) << result.log;
    EXPECT_NE(result.err.find("Failed to open the audio device"), std::string::npos) << result.err;
    EXPECT_LT(std::count(result.err.begin(), result.err.end(), '\n'), 400) << result.err;
}
