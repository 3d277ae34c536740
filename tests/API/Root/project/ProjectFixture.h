// The real Root API tree with the Root classes bound to it, the plug-in list "Root", "GUI", and a clean slate for
// the project globals.
#pragma once

#include "API/Root/RootModule.h"
#include "API/Root/project/Plugin.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"

#include "ApiTreeFixture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace QENTest {

using QEN::StrongPtr;
using Node = StrongPtr<Root::APINode>;

class ProjectFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShareApiTreeInThisSuite(); }
    void SetUp() override { SetUpWith("", nullptr); }
    // The set-up with more registered on the tree: what names the registrations, which make the tree's recipe.
    void SetUpWith(const std::string& what, void (*more)())
    {
        // The text passed in is appended as it stands, so it brings its own "; " separator. Two
        // different registration functions need different texts, or their trees would go by the
        // same recipe.
        UseSharedApiTree("Root; Root types" + what, [more] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
            std::stringstream text;
            text << file.rdbuf();
            // The tree is read, resolved and spawned before the native types are registered on it;
            // the caller's registrations come last and can build on both.
            QEN::gAPI->ReadPluginText(text.str());
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            Root::RegisterTypes();
            if (more)
                more();
        });
        // Tests rely on these positions: "Root" is index 0 and "GUI" is index 1. The list is
        // filled at each set-up, outside the tree's recipe, because TearDown empties it.
        for (const char* name : { "Root", "GUI" }) {
            StrongPtr<Root::Plugin> plugin = Root::Plugin::Func__New();
            plugin->Name = name;
            Root::Plugins.push_back(plugin);
        }
    }
    void TearDown() override
    {
        // Both globals outlive a test, so they are emptied here, before the tree is released.
        Root::Plugins.clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        ReleaseSharedApiTree();
    }

    static Node Find(const String& path) { return QEN::gAPI->Find(path); }

    // Reads without Func_Load, so a test that needs numbered resources or the named API node calls
    // that itself. A parse error marks the test as failed but does not stop it; the project is
    // still returned.
    static StrongPtr<Root::Project> Read(const String& xml)
    {
        StrongPtr<Root::Project> project = Root::Project::Func__New();
        QEN::SerialXMLRead reader;
        reader.Parse(xml);
        EXPECT_FALSE(reader.HasError()) << reader.GetError();
        project->Serialize(&reader);
        return project;
    }

    static String Write(Root::Project& project)
    {
        QEN::SerialXMLWrite writer;
        project.Serialize(&writer);
        String text;
        writer.Print(text);
        return text;
    }

    // As a member it exists before SetUp runs, so a test that expects zero messages also relies on
    // a silent set-up.
    QEN::LogCapture m_log;
};

} // namespace QENTest
