// The Root description loaded into the API builder, a script with variables and a context to transcribe in.
#pragma once

#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

#include <gtest/gtest.h>

#include <string>

class TranscriberFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    // The set-up with more registered on the tree: what names the registrations, which make the tree's recipe.
    void SetUpWith(const std::string& what, void (*more)());
    void TearDown() override;

    QEN::StrongPtr<Root::APINode> Find(const String& uri) const;
    // A variable of the script, typed by the node of typeURI.
    QEN::StrongPtr<Root::APINode> AddVariable(const String& name, const String& typeURI, int32_t flags = 0);
    // Transcribes with a fresh root transcriber of the language.
    String Transcribe(const String& text, bool isValue = true, int32_t language = 3);
    // The only log entry, as "level|text"; empty when there is not exactly one.
    String OnlyLogEntry() const;

    QEN::StrongPtr<Root::Script> m_script;
    QEN::ScriptContext m_context;
    QEN::LogCapture m_log;
};

// Runs a shell command and returns what it printed on its output and error streams.
String Capture(const String& command);
// Runs Lua text with lua5.3 over a small stub of the API and returns what it printed (or the error).
String RunLua(const String& chunk);
// Checks Lua text with luac5.3 -p; returns the compiler's complaint, empty when it compiles.
String CompileLua(const String& chunk);
// Checks native text with g++ -fsyntax-only over a small header; empty when it compiles.
String CompileNative(const String& body);
