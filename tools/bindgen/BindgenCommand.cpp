// Command-line front of the generator: option parsing, tree building, file output.
#include "tools/bindgen/BindgenCommand.h"

#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/GeneratedFileWriter.h"
#include "tools/bindgen/GlueEmitter.h"
#include "tools/bindgen/sourcetree/SourceGenerator.h"

#include <fstream>
#include <map>
#include <sstream>

namespace Bindgen {

using Root::Enum_LogLevel;
using Root::Enum_LogProcess;

namespace {

// Filled by ParseOptions. The exceptions, natives, headers, source and name fields are used in
// glue mode only, moduleNames and moveStale in source mode only.
struct Options {
    String mode;
    String module;
    std::vector<String> inputs;
    String output;
    String exceptions;
    String natives;
    String headers;
    String source;
    String name;
    std::vector<String> moduleNames;
    bool moveStale = false;
};

// Only logs; the caller still has to return its own failure value.
void Fail(const String& text)
{
    QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, text);
}

// Returns false only when the file cannot be opened, and then leaves text untouched. An empty file
// succeeds with empty text.
bool ReadWholeFile(const String& path, String& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

// Stops at the first bad option, leaving options partly filled. A repeated single-value option
// keeps its last value, while inputs and module names add up.
bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2) {
        Fail("Usage: qen-bindgen glue|source --module NAME --input FILE... --output FOLDER");
        return false;
    }
    options.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const String option = argv[i];
        // Advances the loop's own i, so the loop does not read the value as an option. The next
        // argument is taken whatever it looks like: "--module --input" sets the module to
        // "--input".
        auto value = [&](String& target) {
            if (i + 1 >= argc) {
                Fail("Missing value of option: " + option);
                return false;
            }
            target = argv[++i];
            return true;
        };
        String text;
        if (option == "--module") {
            if (!value(options.module))
                return false;
        } else if (option == "--input") {
            if (!value(text))
                return false;
            // Order matters: descriptions are read in this order, and the first path stands in for
            // a missing --name.
            options.inputs.push_back(text);
        } else if (option == "--output") {
            if (!value(options.output))
                return false;
        } else if (option == "--exceptions") {
            if (!value(options.exceptions))
                return false;
        } else if (option == "--natives") {
            if (!value(options.natives))
                return false;
        } else if (option == "--headers") {
            if (!value(options.headers))
                return false;
        } else if (option == "--source") {
            if (!value(options.source))
                return false;
        } else if (option == "--name") {
            if (!value(options.name))
                return false;
        } else if (option == "--module-names") {
            if (!value(text))
                return false;
            // Empty pieces are dropped, so "A,,B" adds A and B.
            for (const String& name : QEN::SplitString(text, ","))
                if (!name.empty())
                    options.moduleNames.push_back(name);
        } else if (option == "--move-stale") {
            options.moveStale = true;
        } else {
            Fail("Unknown option: " + option);
            return false;
        }
    }
    // The mode is first checked here, after the options, so an unknown option is reported before a
    // wrong mode.
    if ((options.mode != "glue" && options.mode != "source") || options.module.empty() || options.inputs.empty()
        || options.output.empty()) {
        Fail("Usage: qen-bindgen glue|source --module NAME --input FILE... --output FOLDER");
        return false;
    }
    return true;
}

// Returns the exit code. Each table is optional and stays default-constructed without a path, but
// a path that was given and cannot be read ends the run before anything is emitted.
int RunGlue(const Options& options, const QEN::StrongPtr<Root::APINode>& module)
{
    GlueExceptions exceptions;
    if (!options.exceptions.empty()) {
        String text;
        if (!ReadWholeFile(options.exceptions, text)) {
            Fail("Could not read exception table: " + options.exceptions);
            return 1;
        }
        exceptions = GlueExceptions::Parse(text);
    }
    GlueNatives natives;
    if (!options.natives.empty()) {
        String text;
        if (!ReadWholeFile(options.natives, text)) {
            Fail("Could not read natives table: " + options.natives);
            return 1;
        }
        natives = GlueNatives::Parse(text);
    }
    HeaderIndex headers;
    if (!options.headers.empty()) {
        String text;
        if (!ReadWholeFile(options.headers, text)) {
            Fail("Could not read header index: " + options.headers);
            return 1;
        }
        headers = HeaderIndex::Parse(text);
    }
    GlueEmitter emitter(module, options.name.empty() ? options.inputs.front() : options.name, exceptions, natives,
        options.source, headers);
    const std::vector<GlueFile> files = emitter.Emit();
    // Nothing is written while a declared member has neither a native nor an exception.
    if (!emitter.Errors().empty()) {
        for (const String& error : emitter.Errors())
            Fail(error);
        Fail(std::to_string(emitter.Errors().size()) + " member(s) of " + options.module
            + " have no native: bind them, or list them with the reason in the module's exceptions file");
        return 1;
    }
    QEN::CreateFolders(options.output);
    bool written = true;
    // The write stands left of &&, so the remaining files are still written after one fails; the
    // other way round, the first failure would skip them.
    for (const GlueFile& file : files)
        written = GeneratedFileWriter::WriteIfChanged(options.output + "/" + file.name, file.text) && written;
    return written ? 0 : 1;
}

} // namespace

// Replaces the global tree, so nodes from an earlier call must not be in use. On failure the new
// tree stays in gAPI, and the caller has to reset it, as RunCommand does.
QEN::StrongPtr<Root::APINode> BuildModuleTree(const std::vector<String>& descriptionPaths, const String& module)
{
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    for (const String& path : descriptionPaths) {
        String text;
        if (!ReadWholeFile(path, text)) {
            Fail("Could not read description: " + path);
            return nullptr;
        }
        QEN::gAPI->ReadPluginText(text);
        // Checked after each description: while mByte is unset the intrinsics are resolved again,
        // and once it is set later files skip the step.
        if (!QEN::gAPI->mByte)
            QEN::gAPI->ResolveIntrinsics();
    }
    // Runs once, after all descriptions are read, so the whole tree is spawned together and the
    // module is looked up afterwards.
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(module);
    // A name that belongs to another kind of node, such as a class, is refused like an unknown
    // one.
    if (!node || !node->Is(Root::Enum_APINodeType::E_namespace)) {
        Fail("No module node in the descriptions: " + module);
        return nullptr;
    }
    return node;
}

int RunCommand(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 1;
    QEN::StrongPtr<Root::APINode> module = BuildModuleTree(options.inputs, options.module);
    // Starts as failure, so a null module skips both branches and still reaches the cleanup below.
    int result = 1;
    if (module && options.mode == "glue") {
        result = RunGlue(options, module);
    } else if (module) {
        GeneratorPolicy policy;
        policy.moveStale = options.moveStale;
        SourceGenerator generator(policy);
        generator.GenerateSource(module, options.output, options.moduleNames);
        result = 0;
    }
    // The module handle goes first, then the tree it came from, so that no local reference is left
    // when the tree is dropped.
    module = nullptr;
    QEN::gAPI.reset();
    return result;
}

} // namespace Bindgen
