// What the model record and model format tests share: the Root and OpenGL trees registered with an engine for
// scripts, and small builders of records.
#pragma once

#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "LuaEval.h"
#include "OpenGLTestTree.h"

#include <gtest/gtest.h>

#include <memory>

namespace QENTest {

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRootGUIAndOpenGL();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
    }
    void TearDown() override
    {
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    String Eval(const String& chunk)
    {
        lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
        return EvalChunk(state, chunk);
    }

    std::unique_ptr<QEN::Engine> m_engine;
};

// A mesh of count default vertices placed along X, without indices.
inline OpenGL::ModelMesh MeshOfVertices(size_t count)
{
    OpenGL::ModelMesh mesh;
    mesh.Vertices.resize(count);
    for (size_t i = 0; i < count; ++i)
        mesh.Vertices[i].X = float(i);
    return mesh;
}

// A chain of nodes, levels deep, whose node at depth d drives bone d.
inline OpenGL::ModelNode NodeChain(int levels)
{
    OpenGL::ModelNode root;
    OpenGL::ModelNode* current = &root;
    for (int depth = 0; depth < levels; ++depth) {
        current->Bone = depth;
        if (depth + 1 < levels) {
            current->Nodes.resize(1);
            current = &current->Nodes[0];
        }
    }
    return root;
}

inline int ChainDepth(const OpenGL::ModelNode& root)
{
    int depth = 1;
    for (const OpenGL::ModelNode* node = &root; !node->Nodes.empty(); node = &node->Nodes[0])
        ++depth;
    return depth;
}

} // namespace QENTest
