// A model read: the model reader runs in its own program beside the player (or in a test program that links it in),
// the player serves it the import's files and reads its answer into the model. The player itself never maps Assimp,
// and nothing the library does to a file ends the player.
#include "API/OpenGL/ModelImport.h"

#include "API/OpenGL/ModelReaderChild.h"
#include "Platform/DataFolders.h"

namespace OpenGL {

namespace {

constexpr const char* kModelReaderProgram = "qen-model-reader";
// Set only in a program that links the reader in; constant-initialized, so it may be set before main.
ModelAnswerReader g_inProcessReader = nullptr;

String ModelReaderProgram()
{
    const String program = Platform::ExecutableFile();
    return program.substr(0, program.rfind('/') + 1) + kModelReaderProgram;
}

} // namespace

void ReadModelsThrough(ModelAnswerReader reader)
{
    g_inProcessReader = reader;
}

bool ReadModelFile(RFModel& model, ModelImportSource& source, const String& mainName)
{
    // A packed model whose package holds no file for it (its entry is missing) has nothing to read.
    if (source.Memory && source.FileCount() == 0) {
        source.ReportFailure({ "the model's package holds no file for it", mainName });
        return false;
    }
    ModelSourceChannel files(source, mainName);
    const ModelSourceKind kind = source.FileList ? ModelSourceKind::Disk : ModelSourceKind::Memory;
    std::string answer;
    ModelReadFailure failure;
    const bool read = g_inProcessReader
        ? g_inProcessReader(mainName, kind, files, answer, failure)
        : RunModelReaderChild(ModelReaderProgram(), mainName, kind, files, answer, failure);
    if (!read) {
        source.ReportFailure(failure);
        return false;
    }
    ModelAnswerContent content;
    String fault;
    if (!ParseModelAnswer(answer, content, fault)) {
        source.ReportFailure({ "the model reader's answer is no model: " + fault, mainName });
        return false;
    }
    answer = std::string();
    InstallModelAnswer(model, source, content);
    return true;
}

} // namespace OpenGL
