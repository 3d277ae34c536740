// Finding the model reader: linked into the program, or its library beside the player, loaded at the first read so
// that a program drawing no model never maps Assimp.
#include "API/OpenGL/ModelImport.h"

#include "Base/Log.h"
#include "Platform/DataFolders.h"
#include "Platform/DynamicLibrary.h"

extern "C" {
// Defined only where the reader is linked in: the test programs. The player's module leaves it undefined.
[[gnu::weak]] OpenGL::ModelFileReader qen_model_file_reader();
}

namespace OpenGL {

namespace {

constexpr const char* kModelReaderLibrary = "libqen-model-reader.so";
constexpr const char* kModelReaderEntry = "qen_model_file_reader";

struct FoundReader {
    ModelFileReader Reader = nullptr;
    String Failure;
};

FoundReader FindModelFileReader()
{
    if (qen_model_file_reader)
        return { qen_model_file_reader(), {} };
    const String program = Platform::ExecutableFile();
    const String path = program.substr(0, program.rfind('/') + 1) + kModelReaderLibrary;
    // It resolves the module's own functions, which are loaded already, and shares their definitions.
    void* library = Platform::OpenLibrary(path, Platform::LibraryScope::Shared);
    using Entry = ModelFileReader (*)();
    const auto entry = library ? reinterpret_cast<Entry>(Platform::LibrarySymbol(library, kModelReaderEntry)) : nullptr;
    if (!entry)
        return { nullptr, "the model reader " + path + " cannot be loaded: " + Platform::LibraryError() };
    return { entry(), {} };
}

} // namespace

bool ReadModelFile(RFModel& model, ModelImportSource& source, const String& mainName)
{
    static const FoundReader s_found = FindModelFileReader();
    if (!s_found.Reader) {
        QEN::LogWarning("Failed to load model: " + s_found.Failure);
        return false;
    }
    return s_found.Reader(model, source, mainName);
}

} // namespace OpenGL
