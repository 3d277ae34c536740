// Shared set-up of the image format tests: the Root and GUI trees as the start-up registers them with the format
// prototypes, image resources over files and memory, the PIL corpus and a way to run Python oracles.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/RFImage.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "GUI/GUIHandles.gen.h"
#include "TestPaths.h"
#include "Toolkit/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ImageTests {

inline String ReadFile(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const String& path, const String& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command line and gives its standard output; the exit status goes to status.
inline String RunCommand(const String& command, int* status = nullptr)
{
    String output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return output;
}

// The system Python, which has PIL.
inline const char* kPython = "/usr/bin/python3";

// A private scratch folder for the test program, inside the working folder, which the file access allows; the process
// that made it removes it when it ends.
inline const String& ScratchFolder()
{
    struct Folder {
        String path;
        pid_t owner = getpid();
        ~Folder()
        {
            std::error_code ignored;
            if (getpid() == owner)
                std::filesystem::remove_all(path.c_str(), ignored);
        }
    };
    static const Folder folder { [] {
        char cwd[4096] = {};
        String path = String(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/image-scratch-" + std::to_string(getpid());
        RunCommand("mkdir -p '" + path + "'");
        return path;
    }() };
    return folder.path;
}

// The corpus written by make-image-corpus.py, once per program.
inline const String& Corpus()
{
    static const String folder = [] {
        String path = ScratchFolder() + "/corpus";
        int status = -1;
        RunCommand(
            String(kPython) + " '" + QENTest::SourceFolder() + "/tests/API/GUI/make-image-corpus.py' '" + path + "'",
            &status);
        EXPECT_EQ(status, 0) << "the corpus script failed";
        return path;
    }();
    return folder;
}

class ImageFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        QENTest::RegisterRootAndGUI();
        Root::MakeFormatPrototypes();
    }
    void TearDown() override
    {
        GUI::Func_Tick();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::ResourceFormat::ResourceFormats.clear();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // A new image resource, kept to the end of the test, with an empty image format of its own.
    QEN::StrongPtr<GUI::RFImage> NewFormat(QEN::StrongPtr<Root::Image>* imageOut = nullptr)
    {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        m_kept.push_back(image);
        QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
        image->AddFormat(format);
        if (imageOut)
            *imageOut = image;
        return format;
    }

    static QEN::StrongPtr<Root::RFFilenames> FilesOf(std::initializer_list<String> paths)
    {
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        for (const String& path : paths) {
            Root::ResourceFilename entry;
            entry.Path = path;
            files->Files.push_back(std::move(entry));
        }
        return files;
    }

    static QEN::StrongPtr<Root::RFMemoryFiles> MemoryOf(const String& bytes)
    {
        QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
        Root::ResourceMemoryFile file;
        file.Stream.Set_Data(bytes);
        memory->Files.push_back(std::move(file));
        return memory;
    }

    // An image resource read from a file through the resource conversion, as a project's images are.
    static QEN::StrongPtr<Root::Image> ImageFromFile(const String& path)
    {
        QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
        image->AddFormat(FilesOf({ path }));
        return image;
    }

    // A BGRA32 image of the given pixels (R, G, B, A each), w x h.
    QEN::StrongPtr<GUI::RFImage> RasterFormat(
        int32_t w, int32_t h, const std::vector<Root::Color>& pixels, QEN::StrongPtr<Root::Image>* imageOut = nullptr)
    {
        QEN::StrongPtr<Root::Image> image;
        QEN::StrongPtr<GUI::RFImage> format = NewFormat(&image);
        format->RasterImage = std::make_shared<Toolkit::gui_image>(w, h, Toolkit::GUI_IMAGE_BGRA32);
        image->Width = w;
        image->Height = h;
        for (int32_t i = 0; i < w * h; ++i)
            format->Func_SetPixel(i % w, i / w, pixels[size_t(i) % pixels.size()]);
        if (imageOut)
            *imageOut = image;
        return format;
    }

    std::vector<QEN::StrongPtr<Root::Image>> m_kept;
};

} // namespace ImageTests
