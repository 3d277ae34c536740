// A small hand-written API tree with hand-written Lua glue, registered on an engine for the Lua tests.
#pragma once

#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "Engine/Lua/ScriptContext.h"

#include <gtest/gtest.h>

#include <memory>

struct lua_State;

namespace LuaTest {

using QEN::StrongPtr;

// The class behind "Test.Widget".
class Widget : public QEN::Abstract {
    QEN_OBJECT(Widget)

public:
    static QEN::StrongPtr<QEN::Abstract> Create();

    int32_t Count = 0;
    double Scale = 1.0;
    String Label;
    bool Enabled = false;
    QEN::StrongPtr<Widget> Peer;

protected:
    Widget() = default;
    Widget(const Widget&) = default;
};

// The class behind "Test.Gadget", unrelated to Widget.
class Gadget : public QEN::Abstract {
    QEN_OBJECT(Gadget)

protected:
    Gadget() = default;
};

// Builds the tree (Root basics and the module Test), binds the glue, makes an engine and registers the tree.
class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* State() const;
    QEN::LuaScripter& Scripter() const;
    QEN::StrongPtr<Root::APINode> Node(const String& uri) const;
    // Runs a script in a fresh context; the context is kept for inspection.
    QEN::ScriptContext& Run(const String& code, const QEN::StrongPtr<Root::APINode>& node = nullptr);
    // Runs Lua text directly on the state and returns the error text, empty on success.
    String DoString(const String& code);

    std::unique_ptr<QEN::Engine> m_engine;
    std::unique_ptr<QEN::ScriptContext> m_context;
    QEN::LogCapture m_log;
};

} // namespace LuaTest
