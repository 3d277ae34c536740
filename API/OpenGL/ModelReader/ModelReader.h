// The model reader: Assimp reads one model file, with the auxiliary files it asks for, and the scene it gives is
// written as a model answer (ModelAnswer.h). The player runs it in a program of its own (qen-model-reader, started
// by ModelReaderChild.cpp) under a memory and a time limit; test programs may link it in. Nothing here uses the
// engine: every file the reader opens comes through the channel, from the side that owns the model's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace OpenGL {

// The bounds of one read in the reader's program: its address space and its wall-clock time. A real model reads
// within a fraction of both.
constexpr uint64_t kModelReaderMemoryLimit = uint64_t(1) << 30;
constexpr int kModelReaderSecondsLimit = 30;

// What the reader may open and know of: the files of the import that runs.
class ModelFileChannel {
public:
    enum class Opened { Missing, File, TooLarge };
    struct File {
        Opened status = Opened::Missing;
        // The main file of the import, as the engine matches file names.
        bool isMain = false;
        // The bytes: in owned when it is set, else in storage that outlives the read.
        std::string_view bytes;
        std::shared_ptr<const std::string> owned;
    };

    virtual ~ModelFileChannel() = default;
    virtual bool Exists(const std::string& name) = 0;
    // Only read modes are served.
    virtual File Open(const std::string& name, const std::string& mode) = 0;
};

// Why a read failed: the fault, and the file it names (the main file when the reader gives no other).
struct ModelReadFailure {
    std::string fault;
    std::string file;
};

enum class ModelSourceKind : uint8_t { Memory = 0, Disk = 1 };

// Reads mainName through the channel and writes the answer. False with the failure when nothing was read.
bool ReadModelAnswer(const std::string& mainName, ModelSourceKind kind, ModelFileChannel& files, std::string& answer,
    ModelReadFailure& failure);

} // namespace OpenGL
