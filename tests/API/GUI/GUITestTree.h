// The Root and GUI trees built from their descriptions and registered as the start-up registers them, for the tests
// of the GUI module and of the modules built on it. Finds the sources through TestPaths.h.
#pragma once

#include "API/GUI/GUIModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"

#include "ApiTreeFixture.h"
#include "TestPaths.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace QENTest {

// A file of the source tree as text.
inline String ReadSourceText(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Builds the Root and GUI trees and registers both modules, the system running at 96 dpi: the program's shared tree
// (ApiTreeFixture.h), which the case gives back with ReleaseSharedApiTree.
inline void RegisterRootAndGUI()
{
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::Dpi = 96;
    UseSharedApiTree("Root GUI; both registered", [] {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadSourceText("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadSourceText("API/GUI/GUI.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
    });
}

} // namespace QENTest
