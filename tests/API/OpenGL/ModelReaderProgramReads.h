// Model reads in the reader's own program, as the player reads, for the tests and fuzz targets whose files the reader
// answers only there: a stack that runs out, memory the library loses on a file it gives up on.
#pragma once

#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/ModelReader/ModelReader.h"
#include "API/OpenGL/ModelReaderChild.h"
#include "TestPaths.h"

#include <string>

namespace QENTest {

inline bool ReadInTheReadersProgram(const std::string& mainName, OpenGL::ModelSourceKind kind,
    OpenGL::ModelFileChannel& files, std::string& answer, OpenGL::ModelReadFailure& failure)
{
    static const std::string program = BuildPath("qen-model-reader");
    return OpenGL::RunModelReaderChild(program, mainName, kind, files, answer, failure);
}

// While it lives, this program's model reads go through the reader's program of the build tree.
class ModelReadsInTheReadersProgram {
public:
    ModelReadsInTheReadersProgram() { OpenGL::ReadModelsThrough(&ReadInTheReadersProgram); }
    ~ModelReadsInTheReadersProgram() { OpenGL::ReadModelsThrough(&OpenGL::ReadModelAnswer); }
    ModelReadsInTheReadersProgram(const ModelReadsInTheReadersProgram&) = delete;
    ModelReadsInTheReadersProgram& operator=(const ModelReadsInTheReadersProgram&) = delete;
};

} // namespace QENTest
