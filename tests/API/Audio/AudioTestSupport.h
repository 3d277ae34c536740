// Test support for the Audio module: the Root and Audio descriptions spawned and bound as start-up binds them, audio
// resources over files made with sox and oggenc, and OpenAL Soft's wave-file output, measured by wavstats.py.
#pragma once

#include "API/Audio/Audio.h"
#include "API/Audio/AudioModule.h"
#include "API/Audio/RFAudio.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Audio.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/ValueSettings.h"
#include "ApiTreeFixture.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace AudioTest {

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program's scratch folder, which is also its working folder and so the app root that resource paths are relative
// to. The audio library reads its configuration once, when the first sound object is made, so the wave output is
// chosen here before anything can make one. The folder goes when the program ends.
inline const std::filesystem::path& Scratch()
{
    static const std::filesystem::path folder = [] {
        static std::string pattern = (std::filesystem::temp_directory_path() / "qen-audio-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
        });
        const std::filesystem::path path(pattern);
        std::ofstream(path / "alsoft.conf")
            << "[general]\ndrivers=wave\n[wave]\nfile=" << (path / "out.wav").string() << "\n";
        setenv("ALSOFT_CONF", (path / "alsoft.conf").c_str(), 1);
        setenv("XDG_DATA_HOME", (path / "share").c_str(), 1);
        std::filesystem::current_path(path);
        return path;
    }();
    return folder;
}

inline std::string OutputPath()
{
    return (Scratch() / "out.wav").string();
}

inline int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A clip in the scratch folder made by sox from the synth arguments ("sine 440", "sine 440 : synth 1 sine 880");
// its name is its path from the app root.
inline std::string MakeClip(const std::string& name, const std::string& synth, double seconds = 1.0, int channels = 1)
{
    const std::string path = (Scratch() / name).string();
    if (!std::filesystem::exists(path)) {
        std::ostringstream command;
        command << "sox -n -r 44100 -c " << channels << " -b 16 '" << path << ".wav' synth " << seconds << " " << synth;
        EXPECT_EQ(Run(command.str()), 0) << command.str();
        if (path.size() > 4 && path.substr(path.size() - 4) == ".ogg")
            EXPECT_EQ(Run("oggenc -Q -q 6 -o '" + path + "' '" + path + ".wav'"), 0);
        else
            std::filesystem::rename(path + ".wav", path);
    }
    return name;
}

// One window of the output: its start in seconds, the peak of each channel and the frequency of the louder one.
struct Window {
    double start = 0;
    double left = 0;
    double right = 0;
    double frequency = 0;
    double Peak() const { return left > right ? left : right; }
};

// Reads a WAV file through the independent python measure; empty when it cannot be read.
inline std::vector<Window> Measure(const std::string& path, double windowSeconds = 0.05)
{
    std::vector<Window> windows;
    const std::string command = std::string(PYTHON_EXECUTABLE) + " " + (QENTest::SourceFolder() + "/tests/API/Audio")
        + "/wavstats.py '" + path + "' " + std::to_string(windowSeconds);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return windows;
    Window window;
    while (std::fscanf(pipe, "%lf %lf %lf %lf", &window.start, &window.left, &window.right, &window.frequency) == 4)
        windows.push_back(window);
    pclose(pipe);
    return windows;
}

// The first window whose peak reaches the level; -1 when none does.
inline int FirstLoud(const std::vector<Window>& windows, double level, int from = 0)
{
    for (int i = from; i < int(windows.size()); ++i) {
        if (windows[size_t(i)].Peak() >= level)
            return i;
    }
    return -1;
}

// Sleeps in frame steps of the given length, setting the frame's time step and running the step each time.
template <class Step> void RunFrames(double seconds, Step step, double frame = 0.02)
{
    Root::ValueSettings::SetTickInterval(frame);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 1; i * frame <= seconds + 1e-9; ++i) {
        step();
        std::this_thread::sleep_until(begin + std::chrono::duration<double>(i * frame));
    }
}

// Seconds since it was made; the rendered timeline follows the real clock, which a busy machine stretches.
class Stopwatch {
public:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

inline void Wait(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The Root and Audio descriptions read, spawned and bound as start-up binds them, with the format prototypes made.
class AudioApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        Scratch();
        QENTest::UseSharedApiTree("Root Audio; Root types, Audio registered", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadText(QENTest::SourceFolder() + "/API/Root/Root.xml"));
            QEN::gAPI->ReadPluginText(ReadText(QENTest::SourceFolder() + "/API/Audio/Audio.xml"));
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
            Root::RegisterTypes();
            Audio::RegisterTypes();
            Audio::RegisterMembers();
        });
        m_module = QEN::gAPI->Find("Audio");
        Root::MakeFormatPrototypes();
    }
    void TearDown() override
    {
        m_resources.clear();
        Root::ResourceFormat::ResourceFormats.clear();
        Audio::RFAudio::Audios.clear();
        Root::SystemInfo::GetTicks().clear();
        Audio::ListenerPosition = Root::Vector3();
        Audio::ListenerOrientation = Root::Vector4();
        Root::ValueSettings::SetTickInterval(0);
        QENTest::ReleaseSharedApiTree();
    }

    // An audio resource over one file, kept until the test ends.
    QEN::StrongPtr<Root::Audio> MakeAudio(const std::string& path, bool streaming = false, bool overlapping = false)
    {
        QEN::StrongPtr<Root::Audio> audio = Root::Audio::Func__New();
        audio->Name = std::filesystem::path(path).stem().string();
        audio->Streaming = streaming;
        audio->Overlapping = overlapping;
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        files->Files.emplace_back().Path = path;
        audio->AddFormat(files);
        m_resources.push_back(audio);
        return audio;
    }

    // An audio resource over the bytes of one memory file.
    QEN::StrongPtr<Root::Audio> MakeMemoryAudio(const std::string& bytes, bool streaming = false)
    {
        QEN::StrongPtr<Root::Audio> audio = Root::Audio::Func__New();
        audio->Streaming = streaming;
        QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
        memory->Files.emplace_back().Stream.Set_Data(bytes);
        audio->AddFormat(memory);
        m_resources.push_back(audio);
        return audio;
    }

    static QEN::StrongPtr<Audio::RFAudio> FormatOf(const QEN::StrongPtr<Root::Audio>& audio)
    {
        return audio->ConvertFormatAs<Audio::RFAudio>();
    }

    // Drops every resource, so that the audio library closes its device and finishes the wave file.
    void ReleaseAll()
    {
        m_resources.clear();
        Root::ResourceFormat::ResourceFormats.clear();
    }

    QEN::StrongPtr<Root::APINode> m_module;
    std::vector<QEN::StrongPtr<Root::Audio>> m_resources;
};

} // namespace AudioTest
