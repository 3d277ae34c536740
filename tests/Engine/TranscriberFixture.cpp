// Loads the Root description for the transcriber tests and runs their outputs through real tools.
#include "TranscriberFixture.h"

#include "API/Root/RootModule.h"
#include "API/Root/variant/Variant.h"
#include "Engine/ApiBuilder.h"

#include "ApiTreeFixture.h"
#include "TestPaths.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The Root tree with its types bound, and with more registered when asked (what names it).
void UseRootTree(const std::string& what, void (*more)())
{
    // The string passed here names the recipe, so two callers with different registrations need
    // different values of what. Inside, each step builds on the one before: the builder must exist
    // before the text is read, and the types are registered last, on the spawned tree.
    QENTest::UseSharedApiTree("Root; Root types" + what, [more] {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        std::ifstream file(QENTest::SourceFolder() + "/API/Root/Root.xml");
        std::stringstream text;
        text << file.rdbuf();
        QEN::gAPI->ReadPluginText(text.str());
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->SpawnNode(QEN::gAPI->mRootNode);
        Root::RegisterTypes();
        if (more)
            more();
    });
}

} // namespace

void TranscriberFixture::SetUpTestSuite()
{
    QENTest::ShareApiTreeInThisSuite();
}

void TranscriberFixture::SetUp()
{
    SetUpWith("", nullptr);
}

// The tree comes first because AddVariable and Find look nodes up through gAPI. The function node
// set as the script's API is the parent under which AddVariable puts the variables.
void TranscriberFixture::SetUpWith(const std::string& what, void (*more)())
{
    UseRootTree(what, more);
    // The variant's type is bound by the member registration: without it the type is unbound, whatever an earlier
    // case's registration bound (and a transcription's node cache still holds).
    if (!more)
        Root::Variant::sType.reset();
    m_script = Root::Script::Func__New();
    m_script->API = Root::APINode::Func__New();
    m_script->API->NodeType = int32_t(Root::Enum_APINodeType::E_function);
    m_context.mScript = m_script;
}

// Undoes the set-up in reverse, releasing the tree last. Tests that loop over cases call SetUp and
// TearDown themselves, besides the calls by gtest, so both must bear being run twice in a row.
void TranscriberFixture::TearDown()
{
    m_context.mScript = nullptr;
    m_script = nullptr;
    QENTest::ReleaseSharedApiTree();
}

QEN::StrongPtr<Root::APINode> TranscriberFixture::Find(const String& uri) const
{
    return QEN::gAPI->Find(uri);
}

QEN::StrongPtr<Root::APINode> TranscriberFixture::AddVariable(const String& name, const String& typeURI, int32_t flags)
{
    QEN::StrongPtr<Root::APINode> variable = Root::APINode::Func__New();
    variable->NodeType = int32_t(Root::Enum_APINodeType::E_property);
    variable->Name = name;
    variable->Flags = flags;
    variable->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
    variable->Set_Type(Find(typeURI));
    m_script->API->AddChild(variable);
    return variable;
}

String TranscriberFixture::Transcribe(const String& text, bool isValue, int32_t language)
{
    QEN::ScriptTranscriber transcriber;
    transcriber.Language = language;
    transcriber.Context = &m_context;
    return QEN::TranscribeExpression(transcriber, text, isValue);
}

// With no entry or several, the result is the count and the whole log, so a failed comparison
// shows what was logged.
String TranscriberFixture::OnlyLogEntry() const
{
    const auto entries = m_log.Entries();
    if (entries.size() != 1)
        return "entries: " + std::to_string(entries.size()) + "\n" + m_log.Text();
    return std::to_string(int(entries[0].level)) + "|" + entries[0].message;
}

namespace {

// mkstemp makes a unique file and the rename adds the suffix, by which g++ picks the language. The
// unnamed stream closes at the end of its statement, so the text is on disk before the path is
// returned. The caller removes the file.
String WriteTemporary(const String& suffix, const String& text)
{
    char path[] = "/tmp/qen-transcriber-XXXXXX";
    const int descriptor = mkstemp(path);
    close(descriptor);
    const String named = String(path) + suffix;
    std::rename(path, named.c_str());
    std::ofstream(named) << text;
    return named;
}

} // namespace

// The exit status is dropped, so callers judge a command by its text alone.
String Capture(const String& command)
{
    String output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

namespace {

// Conditions yield 1 or 0 here, as transcribed text compares them with 0. Delay returns at once,
// so waits take no time. _QEN_ARRAY_MID counts its start from zero: {4, 5, 6} with start 1 and
// count 2 gives {5, 6}.
const char* const g_luaStub = R"(null = nil
_QEN_TONUMBER = function(v) return tonumber(v) end
_QEN_ARRAY_MERGE = function(...) local r = {} for _, a in ipairs({...}) do
  if type(a) == "table" then for _, v in ipairs(a) do r[#r + 1] = v end else r[#r + 1] = a end end return r end
_QEN_ARRAY_MID = function(a, s, n) local r = {} for i = s + 1, s + n do r[#r + 1] = a[i] end return r end
Root = { Structure = { PointerValid = function(p) return p ~= nil and 1 or 0 end },
  Time = function(s) return s end, Delay = function() end,
  Vector2 = function(x, y) return { X = x, Y = y } end }
Root.Array = { Size = function(a) return #a end }
)";

} // namespace

// The timeout ends a chunk whose loop does not stop after 20 seconds.
String RunLua(const String& chunk)
{
    const String path = WriteTemporary(".lua", String(g_luaStub) + chunk);
    String output = Capture("timeout 20 lua5.3 " + path);
    std::remove(path.c_str());
    return output;
}

// No stub is needed, as Lua resolves global names only when it runs.
String CompileLua(const String& chunk)
{
    const String path = WriteTemporary(".lua", chunk);
    String output = Capture("luac5.3 -p " + path);
    std::remove(path.c_str());
    return output;
}

// The body sits inside a function because labels and jumps are legal only there. A body may
// declare its own x, which then hides the header's global.
String CompileNative(const String& body)
{
    const String header = "#include <algorithm>\n#include <cmath>\n#include <string>\nusing String = std::string;\n"
                          "namespace Root { struct Vector2 { Vector2(float, float) {} }; }\n"
                          "int x = 0, y = 0; double d = 0; bool f = false; String s;\n";
    const String path = WriteTemporary(".cpp", header + "void Body() {\n" + body + "\n}\n");
    String output = Capture("g++ -std=c++20 -fsyntax-only " + path);
    std::remove(path.c_str());
    return output;
}
