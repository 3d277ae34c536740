// The Root, GUI and OpenGL trees built from their descriptions and registered as the start-up registers them, for
// the OpenGL tests that draw. Finds the sources through TestPaths.h.
#pragma once

#include "API/GUI/Config.h"
#include "API/GUI/GUITestTree.h"
#include "API/OpenGL/Config.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/ResourceTypes.h"
#include "Engine/Engine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QENTest {

// Bytes that differ between two RGBA frames of one size.
inline size_t DifferingBytes(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    size_t count = 0;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i)
        count += first[i] != second[i];
    return count + (first.size() > second.size() ? first.size() - second.size() : second.size() - first.size());
}

// Pixels of an RGBA frame that are not white: what was drawn on a white canvas.
inline size_t PaintedPixels(const std::vector<uint8_t>& rgba)
{
    size_t count = 0;
    for (size_t i = 0; i + 2 < rgba.size(); i += 4)
        count += rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255;
    return count;
}

// Builds the three trees and registers the modules, the system running at 96 dpi: the program's shared tree
// (ApiTreeFixture.h), which the case gives back with ReleaseSharedApiTree.
inline void RegisterRootGUIAndOpenGL()
{
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::Dpi = 96;
    UseSharedApiTree("Root GUI OpenGL; all three registered", [] {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadSourceText("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadSourceText("API/GUI/GUI.xml"));
        QEN::gAPI->ReadPluginText(ReadSourceText("API/OpenGL/OpenGL.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
        OpenGL::RegisterTypes();
        OpenGL::RegisterMembers();
    });
}

// The running application's project: the Root plug-in without branding, GUI, and OpenGL with the configuration given.
inline QEN::StrongPtr<Root::Project> StartGLTestProject(QEN::StrongPtr<OpenGL::Config> glConfig)
{
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    QEN::StrongPtr<Root::RootConfig> rootConfig = Root::RootConfig::Func__New();
    rootConfig->BrandingType = Root::Enum_BrandingType::E_NoBranding;
    project->Plugins.push_back({ {}, rootConfig });
    project->Plugins.push_back({ {}, GUI::Config::Func__New() });
    project->Plugins.push_back({ {}, glConfig });
    Root::SystemInfo::Set_AppProject(project);
    return project;
}

// The engine of a running player over the three trees with the format prototypes and the test project, for tests
// that convert resources (fonts) and run scripts; StopFontTestEngine undoes it, with the fonts and approved paths.
inline std::unique_ptr<QEN::Engine> StartFontTestEngine(QEN::StrongPtr<Root::Project>& project)
{
    Root::gSystemLogOptions = Root::SystemLogOptions();
    RegisterRootGUIAndOpenGL();
    Root::MakeFormatPrototypes();
    auto engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = engine.get();
    engine->RegisterType(QEN::gAPI->GetRoot());
    engine->mAppStarted = true;
    project = StartGLTestProject(OpenGL::Config::Func__New());
    return engine;
}

inline void StopFontTestEngine(std::unique_ptr<QEN::Engine>& engine, QEN::StrongPtr<Root::Project>& project)
{
    Root::SystemInfo::Set_AppProject(nullptr);
    Root::FontParameters::ManagedFonts.clear();
    Root::gApprovedPaths.clear();
    project = nullptr;
    Root::ResourceFormat::ResourceFormats.clear();
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    ReleaseSharedApiTree();
    Root::gSystemLogOptions = Root::SystemLogOptions();
    Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    Root::SystemInfo::Dpi = 0;
}

} // namespace QENTest
