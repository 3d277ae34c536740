// Model import: reading a model file with its auxiliary files from disk or from memory files, converting the read
// scene into the model records, and resolving material textures.
#pragma once

#include "API/OpenGL/ParticleEffects.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <cstdint>
#include <functional>
#include <memory>

struct aiScene;

namespace Root {
class Image;
class Model;
class RFFilenames;
class RFMemoryFiles;
} // namespace Root

namespace OpenGL {

class RFModel;

// The post-processing steps every model is read with.
constexpr unsigned kModelImportFlags = 0x01FF9ACF;
// Meshes are split at this many vertices, so that every index fits a signed 16-bit index.
constexpr int32_t kModelMeshVertexLimit = 32767;

// The resource and the source of one running import: exactly one of FileList and Memory is set.
struct ModelImportSource {
    Root::Model* Resource = nullptr;
    Root::RFFilenames* FileList = nullptr;
    Root::RFMemoryFiles* Memory = nullptr;

    size_t FileCount() const;
    // "Could not locate model '<URI>' <what>: <name>" at Warning.
    void ReportMissing(const char* kind, const String& what, const String& name) const;
};

// ---- File access (ModelImportFiles.cpp) ----

// The file names with extension are equal, ignoring case.
bool IsSameFileName(const String& a, const String& b);
// The first AuxPaths entry naming the same file; 0 for "null" when none does, else -1.
int32_t FindAuxPathIndex(const Root::Model& model, const String& name);
// Remembers a file the disk import opened: appended to the source's files and, as requested, to AuxPaths, unless
// it is known already. Only paths the filesystem sandbox accepts are recorded.
void RecordAuxFile(Root::Model& model, Root::RFFilenames& source, const String& name);
// The candidate a requested name resolves to beside the main file, or the last candidate.
String ChooseAuxFile(const Root::RFFilenames& source, const String& name, bool* exists = nullptr);
// Reads the main file with Assimp through an IO system of the source's kind and converts the scene. False, with
// "Failed to load model: " and Assimp's error logged, when nothing was read. The reader is a library of its own,
// loaded at the first read (ModelImportLoader.cpp); without it every read fails so, with the loader's reason.
bool ReadModelFile(RFModel& model, ModelImportSource& source, const String& mainName);
// The reader's own function, in the model reader's library, which gives it through its exported entry
// qen_model_file_reader (a program that links the reader in finds it there without loading anything).
using ModelFileReader = bool (*)(RFModel& model, ModelImportSource& source, const String& mainName);
bool ReadModelFileWithAssimp(RFModel& model, ModelImportSource& source, const String& mainName);
// The bytes of memory file index, read in place.
const uint8_t* ModelMemoryFileBytes(Root::RFMemoryFiles& memory, size_t index, int64_t& size);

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

// ---- Scene conversion (ModelImportScene.cpp) ----

// Replaces the materials, meshes, bones, animations and node tree of the model with the scene's.
void ConvertModelScene(RFModel& model, const aiScene& scene, ModelImportSource& source);

// ---- Material textures (ModelImportTextures.cpp) ----

enum class SpriteTextureResult { NotFound, Found, Delayed };
// The game module's look-up of a texture in the image list of the sprite that owns a model; until it installs one,
// models take no textures from sprites.
using SpriteTextureHook
    = SpriteTextureResult (*)(Root::Model& owner, const String& name, QEN::StrongPtr<Root::Image>& image);
inline SpriteTextureHook gSpriteTextureHook = nullptr;

// The image a material's texture name stands for, or empty (with a Warning) when it is found nowhere.
QEN::StrongPtr<Root::Image> ImportMaterialTexture(const aiScene& scene, ModelImportSource& source, const String& name);

} // namespace OpenGL
