/*
 * Gives fuzz targets a process-wide type tree and log, plus helpers that turn raw input into
 * streams, strings or a file. UseModuleTree does the set-up once, with the global API pointer as
 * its guard, and installs the log before anything is parsed. The log, the tree and the scratch
 * path then last from one input to the next, while streams and kept objects belong to a single
 * call.
 */
#include "FuzzSupport.h"

#include "API/Root/RootModule.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/Abstract.h"
#include "Base/LogCore.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace QENFuzz {

namespace {

class AbortingLogCore : public QEN::LogCore {
public:
    void Add(const QEN::LogRecord& record) override
    {
        // QEN_FUZZ_LOG=1 shows the entries while an input is looked into.
        static const bool echo = std::getenv("QEN_FUZZ_LOG") != nullptr;
        if (echo)
            std::fprintf(stderr, "%s\n", QEN::FormatLogLine(record).c_str());
        if (record.level == Root::Enum_LogLevel::E_Fatal) {
            std::fprintf(stderr, "fatal stop: %s\n", record.message.c_str());
            std::abort();
        }
    }
};

} // namespace

void InstallLog()
{
    // Static because the logging code is handed its address and goes on using it after this call.
    static AbortingLogCore core;
    static bool installed = false;
    if (!installed) {
        QEN::SetLogCore(&core);
        installed = true;
    }
}

void UseRootTree()
{
    UseModuleTree({});
}

String ReadSourceFile(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void UseModuleTree(std::initializer_list<ModuleBinding> modules)
{
    InstallLog();
    // A later call returns here even with a different module list, so a target's first call must
    // name each module it needs.
    if (QEN::gAPI)
        return;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    static QEN::StrongPtr<Root::APINode> root = QEN::gAPI->ReadPluginText(ReadSourceFile("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    for (const ModuleBinding& module : modules)
        QEN::gAPI->ReadPluginText(ReadSourceFile(module.description));
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::Abstract::sType = QEN::gAPI->mAbstract;
    // As the start-up does: the classes, their members, then the tree spawned again with both bound.
    Root::RegisterTypes();
    Root::RegisterMembers();
    // In list order, after Root, each module's types before its members.
    for (const ModuleBinding& module : modules) {
        module.registerTypes();
        module.registerMembers();
    }
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
}

const char* const kSerializedClasses[] = {
    "Root.Project",
    "Root.ObjectResource",
    "Root.Resource",
    "Root.ResourceFormat",
    "Root.RFFilenames",
    "Root.RFMemoryFiles",
    "Root.RFStylesheet",
    "Root.Stylesheet",
    "Root.Script",
    "Root.ScriptNode",
    "Root.Instance",
    "Root.Config",
    "Root.RootConfig",
    "Root.Plugin",
    "Root.ThemeInfo",
    "Root.SystemLogOptions",
    "Root.ImageParameters",
    "Root.FontParameters",
    "Root.Abstract",
};
// Computed here because the header declares the array without a length, so sizeof works only
// beside the definition.
const size_t kSerializedClassCount = sizeof kSerializedClasses / sizeof kSerializedClasses[0];

// Both outputs are discarded; running the object's Serialize is the point.
void Store(QEN::Abstract& object, StoreAgain how)
{
    if (how == StoreAgain::XmlAndBinary) {
        QEN::SerialXMLWrite xml;
        object.Serialize(&xml);
    }
    String bytes;
    QEN::SerialBinaryWrite binary(&bytes);
    object.Serialize(&binary);
}

void WalkStreamSteps(const uint8_t* data, size_t size, size_t kinds, const StreamStep& step)
{
    if (size == 0)
        return;
    Root::Stream::sInflateLimit = 1 << 24;
    Root::StreamMemory stream(Text(data + 1, size - 1));
    stream.Set_Flags(data[0] & 1);
    Kept kept;
    // The cap of 64 also ends walks whose steps move the position back. With 24 kinds, a byte of
    // 50 picks kind 2.
    for (int count = 0; count < 64 && stream.Get_Seek() < stream.Get_Size(); ++count)
        step(size_t(stream.Func_ReadByte()) % kinds, stream, kept);
}

// "a|b|c" split at '|' gives "a" and "b|c". The input must not be the same string as first, which
// is assigned before the second half is read.
void Split(const String& input, char separator, String& first, String& second)
{
    const size_t at = input.find(separator);
    if (at == String::npos) {
        first = input;
        second.clear();
        return;
    }
    first = input.substr(0, at);
    second = input.substr(at + 1);
}

std::string WriteScratchFile(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/qen-fuzz-" + std::to_string(getpid());
    // Registered after path is built, so at exit the handler runs before path is destroyed.
    static const bool removeAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
    (void)removeAtExit;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a reader gets the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path;
}

} // namespace QENFuzz
