// qen-bindgen-enums: writes a module's enumerations and name tables from its description. It links only Base, so
// that the core, whose own enumerations it writes, can be built from its output.
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/LogCore.h"
#include "tools/bindgen/EnumEmitter.h"
#include "tools/bindgen/GeneratedFileWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The command reports on its standard error; a warning or worse makes it fail.
class ConsoleLogCore : public QEN::LogCore {
public:
    void Add(const QEN::LogRecord& record) override
    {
        // Each record is printed at once, whatever its level; the level decides only whether the
        // run counts as failed.
        std::fprintf(stderr, "%s\n", QEN::FormatLogLine(record).c_str());
        if (record.level >= QEN::LogLevel::E_Warning)
            m_failed = true;
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

bool ReadWholeFile(const String& path, String& text)
{
    std::ifstream file(path, std::ios::binary);
    // The file is opened in binary mode, so CR LF line ends reach the parsers unchanged; the table
    // parser turns the CR into a blank.
    if (!file) {
        QEN::LogError("Could not read " + path);
        return false;
    }
    std::stringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

struct Options {
    String input;
    String natives;
    String headers;
    String output;
    String name;
};

// Arguments are read in pairs of option and value. A repeated option overwrites the earlier value,
// and an empty value counts as an option not given.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const String option = argv[i];
        String* target = option == "--input" ? &options.input
            : option == "--natives"          ? &options.natives
            : option == "--headers"          ? &options.headers
            : option == "--output"           ? &options.output
            : option == "--name"             ? &options.name
                                             : nullptr;
        if (!target) {
            QEN::LogError("Unknown option: " + option);
            return false;
        }
        *target = argv[i + 1];
    }
    // argc counts the program name, so complete pairs make it odd. With "--input a.xml --output"
    // argc is 4: the loop stops before the lone option and this test rejects the call.
    if (argc % 2 == 0 || options.input.empty() || options.output.empty()) {
        QEN::LogError("Usage: qen-bindgen-enums --input FILE --output FOLDER [--natives FILE] [--headers FILE] "
                      "[--name TEXT]");
        return false;
    }
    return true;
}

int Run(const Options& options)
{
    String xml;
    if (!ReadWholeFile(options.input, xml))
        return 1;
    Bindgen::EnumModule module;
    String problem;
    if (!Bindgen::ReadEnumModule(xml, module, problem)) {
        QEN::LogError(options.input + ": " + problem);
        return 1;
    }
    // Errors of the table parsers and of the emitter gather in one list, so a single run reports
    // them together.
    std::vector<String> errors;
    String text;
    if (!options.natives.empty()) {
        if (!ReadWholeFile(options.natives, text))
            return 1;
        module.handWritten = Bindgen::ParseHandWrittenEnums(text, errors);
        module.types = Bindgen::ParseTypeRowTable(text, errors);
    }
    Bindgen::HeaderIndex headers;
    if (!options.headers.empty()) {
        if (!ReadWholeFile(options.headers, text))
            return 1;
        headers = Bindgen::HeaderIndex::Parse(text);
    }
    // The module is moved into the emitter and must not be used after this line.
    Bindgen::EnumEmitter emitter(std::move(module), options.name.empty() ? options.input : options.name, headers);
    const std::vector<Bindgen::EnumFile> files = emitter.Emit();
    errors.insert(errors.end(), emitter.Errors().begin(), emitter.Errors().end());
    for (const String& error : errors)
        QEN::LogError(error);
    // Nothing is written while any error stands, so the output folder keeps the files of the last
    // good run.
    if (!errors.empty())
        return 1;
    QEN::CreateFolders(options.output);
    bool written = true;
    // The write stands left of the && so that it runs for every file; the other way round, one
    // failure would skip the files after it.
    for (const Bindgen::EnumFile& file : files)
        written = Bindgen::GeneratedFileWriter::WriteIfChanged(options.output + "/" + file.name, file.text) && written;
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    ConsoleLogCore core;
    QEN::SetLogCore(&core);
    Options options;
    const int result = ParseOptions(argc, argv, options) ? Run(options) : 1;
    // The log core is a local object, so it is taken out of the logger before it goes out of
    // scope.
    QEN::SetLogCore(nullptr);
    // A logged warning makes the exit code 1 even when Run returned 0, so a build step sees it as
    // a failure.
    return result != 0 || core.Failed() ? 1 : 0;
}
