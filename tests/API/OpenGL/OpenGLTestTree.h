// The Root, GUI and OpenGL trees built from their descriptions and registered as the start-up registers them, for
// the OpenGL tests that draw. Needs QEN_SOURCE_DIR.
#pragma once

#include "API/GUI/GUITestTree.h"
#include "API/OpenGL/OpenGLModule.h"

namespace QENTest {

inline void RegisterRootGUIAndOpenGL()
{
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
}

} // namespace QENTest
