// Model import: the model reader (ModelReader.h) reads a model file with its auxiliary files from disk or from memory
// files, served from here; its answer becomes the model records, and material textures are resolved here.
#pragma once

#include "API/OpenGL/ModelAnimation.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/ModelReader/ModelAnswer.h"
#include "API/OpenGL/ModelReader/ModelReader.h"
#include "API/OpenGL/ParticleEffects.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct aiScene;

namespace Root {
class Image;
class Model;
class RFFilenames;
class RFMemoryFiles;
} // namespace Root

namespace OpenGL {

class RFModel;

// The resource and the source of one running import: exactly one of FileList and Memory is set.
struct ModelImportSource {
    Root::Model* Resource = nullptr;
    Root::RFFilenames* FileList = nullptr;
    Root::RFMemoryFiles* Memory = nullptr;

    size_t FileCount() const;
    // "Could not locate model '<URI>' <what>: <name>" at Warning.
    void ReportMissing(const char* kind, const String& what, const String& name) const;
    // "Failed to load model: <fault> (<URI>, <file>)" at Warning; the file is left out when it is "null" or empty.
    void ReportFailure(const ModelReadFailure& failure) const;
};

// The files of one import as the model reader asks for them (ModelImportSource.cpp): from disk through the
// sandbox, each opened file recorded in the source's files and the model's AuxPaths; from memory found through
// AuxPaths and handed over in place.
class ModelSourceChannel final : public ModelFileChannel {
public:
    ModelSourceChannel(ModelImportSource& source, const String& mainName)
        : m_source(source)
        , m_mainName(mainName)
    {
    }
    bool Exists(const std::string& name) override;
    File Open(const std::string& name, const std::string& mode) override;

private:
    ModelImportSource& m_source;
    String m_mainName;
    // A file the readers ask for again and again is reported missing once.
    std::vector<String> m_reported;
};

// ---- File access (ModelImportSource.cpp) ----

// The file names with extension are equal, ignoring case.
bool IsSameFileName(const String& a, const String& b);
// The first AuxPaths entry naming the same file; 0 for "null" when none does, else -1.
int32_t FindAuxPathIndex(const Root::Model& model, const String& name);
// Remembers a file the disk import opened: appended to the source's files and, as requested, to AuxPaths, unless
// it is known already. Only paths the filesystem sandbox accepts are recorded.
void RecordAuxFile(Root::Model& model, Root::RFFilenames& source, const String& name);
// The candidate a requested name resolves to beside the main file, or the last candidate.
String ChooseAuxFile(const Root::RFFilenames& source, const String& name, bool* exists = nullptr);
// Reads the main file through the model reader and makes its answer the model's records. False, with
// "Failed to load model: " and the reason logged, when nothing was read (ModelImportLoader.cpp). The player runs
// the reader's program beside it (qen-model-reader, ModelReaderChild.cpp).
bool ReadModelFile(RFModel& model, ModelImportSource& source, const String& mainName);
// The reader's entry as a program that links it in calls it (ReadModelAnswer).
using ModelAnswerReader = bool (*)(const std::string& mainName, ModelSourceKind kind, ModelFileChannel& files,
    std::string& answer, ModelReadFailure& failure);
// The test seam: model reads go through this entry instead of the reader's program beside the player. A program that
// links the reader in (the test programs and benchmarks, through the OpenGLModelReader library,
// ModelReader/ModelReaderInProcess.cpp) reads in its own process through ReadModelAnswer; a test or fuzz target whose
// files the reader answers only in its own program (a stack that runs out, memory the library loses) points it at the
// program in the build tree. The player never sets it: it does not link the reader.
void ReadModelsThrough(ModelAnswerReader reader);
// The bytes of memory file index, read in place.
const uint8_t* ModelMemoryFileBytes(Root::RFMemoryFiles& memory, size_t index, int64_t& size);

// ---- The reader's answer (ModelAnswerReader.cpp) ----

struct ModelAnswerTexture {
    uint32_t Width = 0;
    // 0: Bytes is a picture file of Width bytes; else Width * Height texels of red, green, blue, alpha.
    uint32_t Height = 0;
    std::string Bytes;
};

struct ModelAnswerSlot {
    ModelAnswer::Slot Kind = ModelAnswer::Slot::None;
    String Name;
    uint32_t Embedded = 0;
};

// The records an answer holds, checked: every index within what it names, every count within the bytes.
struct ModelAnswerContent {
    QEN::Array<ModelMaterial> Materials;
    // The diffuse and normal texture of each material.
    std::vector<std::pair<ModelAnswerSlot, ModelAnswerSlot>> Slots;
    QEN::Array<ModelMesh> Meshes;
    QEN::Array<Root::Matrix4x4> Bones;
    QEN::Array<ModelAnimation> Animations;
    ModelNode RootNode;
    std::vector<ModelAnswerTexture> Textures;
};

// Reads the answer's bytes; false with what is wrong when they are no answer the player takes.
bool ParseModelAnswer(std::string_view bytes, ModelAnswerContent& content, String& fault);
// One embedded texture as the answer stores it, alone.
bool ParseModelAnswerTexture(std::string_view bytes, ModelAnswerTexture& texture);
// Replaces the materials (their textures resolved), meshes, bones, animations and node tree of the model.
void InstallModelAnswer(RFModel& model, ModelImportSource& source, ModelAnswerContent& content);

// Reads an effect file's bytes in place; a read past the end reads nothing.
class ModelEffectFileReader final : public ParticleEffects::FileReader {
public:
    ModelEffectFileReader(const uint8_t* data, int64_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    size_t Read(void* buffer, size_t size) override;
    void Seek(int64_t position) override { m_offset = position; }
    int64_t GetPosition() const override { return m_offset; }
    int64_t GetLength() const override { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_offset = 0;
};

// The effect library's file access for one import: opens through the opener while one is attached.
class ModelEffectFileInterface final : public ParticleEffects::FileInterface {
public:
    using Opener = std::function<std::unique_ptr<ParticleEffects::FileReader>(const std::u16string&)>;
    Opener Open;
    std::unique_ptr<ParticleEffects::FileReader> OpenRead(const std::u16string& path) override
    {
        return Open ? Open(path) : nullptr;
    }
};

// The openers of the two source kinds.
std::unique_ptr<ParticleEffects::FileReader> OpenEffectDiskFile(ModelImportSource& source, const std::u16string& path);
std::unique_ptr<ParticleEffects::FileReader> OpenEffectMemoryFile(
    ModelImportSource& source, const std::u16string& path);

// ---- Material textures (ModelImportTextures.cpp) ----

enum class SpriteTextureResult { NotFound, Found, Delayed };
// The game module's look-up of a texture in the image list of the sprite that owns a model; until it installs one,
// models take no textures from sprites.
using SpriteTextureHook
    = SpriteTextureResult (*)(Root::Model& owner, const String& name, QEN::StrongPtr<Root::Image>& image);
inline SpriteTextureHook gSpriteTextureHook = nullptr;

// The image of an embedded texture, or empty when its size is past the raster bound.
QEN::StrongPtr<Root::Image> ImportEmbeddedTexture(const ModelAnswerTexture& texture);
// The image a texture name stands for outside the file, or empty (with a Warning) when it is found nowhere.
QEN::StrongPtr<Root::Image> ImportNamedTexture(ModelImportSource& source, const String& name);

// ---- Where the reader is linked in (ModelReader/ModelReaderInProcess.cpp) ----

// The scene's records in the model, through the answer, as a read makes them.
void ConvertModelScene(RFModel& model, const aiScene& scene, ModelImportSource& source);
// The image a material's texture name stands for: the scene's embedded texture of that name, else as named.
QEN::StrongPtr<Root::Image> ImportMaterialTexture(const aiScene& scene, ModelImportSource& source, const String& name);

} // namespace OpenGL
