// Model import file access: Assimp reads the main file and every auxiliary file through an IO system of the source's
// kind. From disk each opened file is recorded in the source's files and the model's AuxPaths, index for index; from
// memory the files are found again through AuxPaths and read in place. This part is the model reader's library,
// loaded at the first model read.
#include "API/OpenGL/ModelImport.h"

#include "API/OpenGL/ModelImportChecks.h"
#include "API/OpenGL/ModelImportInternal.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/text/Text.h"
#include "Base/Assert.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/Unicode.h"

#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <map>
#include <set>

namespace OpenGL {

namespace {

bool IsReadMode(const char* mode)
{
    return mode && (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0);
}

} // namespace

// ---- Assimp's IO systems ----

Assimp::IOStream* ModelFileIOSystem::Open(const char* file, const char* mode)
{
    return m_open ? m_open(file, mode) : nullptr;
}

bool ModelMemoryIOSystem::Exists(const char* file) const
{
    return m_exists && m_exists(file);
}

Assimp::IOStream* ModelMemoryIOSystem::Open(const char* file, const char* mode)
{
    return m_open ? m_open(file, mode) : nullptr;
}

void ModelMemoryIOSystem::Close(Assimp::IOStream* stream)
{
    delete stream;
}

Assimp::IOStream* OpenModelDiskFile(
    ModelFileIOSystem& system, ModelImportSource& source, const char* file, const char* mode)
{
    // Names come from model files: only what the sandbox accepts is opened (a refusal is logged there).
    const std::optional<String> resolved = Root::Filesystem::ResolvePath(file ? file : "");
    if (!resolved)
        return nullptr;
    Assimp::IOStream* stream = system.DiskOpen(resolved->c_str(), mode);
    if (stream && IsReadMode(mode) && source.FileList && source.Resource)
        RecordAuxFile(*source.Resource, *source.FileList, file);
    return stream;
}

Assimp::IOStream* OpenModelMemoryFile(ModelImportSource& source, const char* file, const char* mode)
{
    if (!IsReadMode(mode) || !source.Memory || !source.Resource)
        return nullptr;
    const int32_t index = FindAuxPathIndex(*source.Resource, file ? file : "");
    if (index < 0 || size_t(index) >= source.FileCount()) {
        source.ReportMissing("model", "auxiliary file", file ? file : "");
        return nullptr;
    }
    int64_t size = 0;
    const uint8_t* bytes = ModelMemoryFileBytes(*source.Memory, size_t(index), size);
    static const uint8_t s_empty = 0;
    return new Assimp::MemoryIOStream(bytes ? bytes : &s_empty, size_t(size), false);
}

// ---- What Assimp's readers are given ----

namespace {

// A main file's stream, reporting when the reader is done with it.
class GuardedStream final : public Assimp::IOStream {
public:
    GuardedStream(Assimp::IOStream* inner, std::function<void(Assimp::IOStream*)> closed)
        : m_inner(inner)
        , m_closed(std::move(closed))
    {
    }
    ~GuardedStream() override
    {
        m_closed(this);
        delete m_inner;
    }
    size_t Read(void* buffer, size_t size, size_t count) override { return m_inner->Read(buffer, size, count); }
    size_t Write(const void* buffer, size_t size, size_t count) override { return m_inner->Write(buffer, size, count); }
    aiReturn Seek(size_t offset, aiOrigin origin) override { return m_inner->Seek(offset, origin); }
    size_t Tell() const override { return m_inner->Tell(); }
    size_t FileSize() const override { return m_inner->FileSize(); }
    void Flush() override { m_inner->Flush(); }

private:
    Assimp::IOStream* m_inner;
    std::function<void(Assimp::IOStream*)> m_closed;
};

bool HasExtension(const char* list, std::string_view extension)
{
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == extension)
            return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

} // namespace

ModelFileGuard::Reader ModelFileGuard::CurrentReader() const
{
    // Assimp records the reader it chose before that reader opens anything.
    const int index = m_importer ? m_importer->GetPropertyInteger("importerIndex", -1) : -1;
    const aiImporterDesc* reader = index >= 0 ? m_importer->GetImporterInfo(size_t(index)) : nullptr;
    if (!reader)
        return Reader::Other;
    if (HasExtension(reader->mFileExtensions, "ply"))
        return Reader::Ply;
    if (HasExtension(reader->mFileExtensions, "dae"))
        return Reader::Collada;
    if (HasExtension(reader->mFileExtensions, "obj"))
        return Reader::Obj;
    if (HasExtension(reader->mFileExtensions, "off"))
        return Reader::Off;
    if (HasExtension(reader->mFileExtensions, "gltf") || HasExtension(reader->mFileExtensions, "glb"))
        return Reader::Gltf;
    if (HasExtension(reader->mFileExtensions, "fbx"))
        return Reader::Fbx;
    if (HasExtension(reader->mFileExtensions, "ac"))
        return Reader::Ac3d;
    if (HasExtension(reader->mFileExtensions, "x"))
        return Reader::X;
    if (HasExtension(reader->mFileExtensions, "bvh"))
        return Reader::Bvh;
    const std::pair<const char*, Reader> others[]
        = { { "x3d", Reader::X3d }, { "xgl", Reader::Xgl }, { "ogex", Reader::OpenGex }, { "b3d", Reader::B3d },
              { "smd", Reader::Smd }, { "ase", Reader::Ase }, { "stl", Reader::Stl } };
    for (const auto& [extension, kind] : others)
        if (HasExtension(reader->mFileExtensions, extension))
            return kind;
    return Reader::Other;
}

String ModelFileGuard::Check(Reader reader, bool isMain, Assimp::IOStream& stream)
{
    const size_t size = stream.FileSize();
    if (uint64_t(size) > uint64_t(kModelFileByteLimit))
        return "the file takes more than " + std::to_string(kModelFileByteLimit) + " bytes";
    // The OBJ reader opens its material libraries while it reads the main file, under any name, the main one too.
    const bool material = reader == Reader::Obj && !m_openMain.empty();
    // A main file that is a zip archive is read through its own archive reader by whichever reader tries it, the
    // readers' probes before any is chosen included.
    char signature[64] = {};
    const size_t head = isMain && !material ? stream.Read(signature, 1, std::min<size_t>(size, sizeof signature)) : 0;
    const bool zipped = head >= 4 && std::memcmp(signature, "PK\x03\x04", 4) == 0;
    // The glTF readers' probes, before any reader is chosen, load a document's whole node tree by recursion, under
    // any name: a main file that may be one is checked as one from the first probe on.
    const std::string_view start(signature, head);
    const size_t text = start.find_first_not_of(" \t\r\n");
    const bool gltf = reader == Reader::Other
        && (start.substr(0, 4) == "glTF" || (text != std::string_view::npos && start[text] == '{'));
    if (isMain)
        stream.Seek(0, aiOrigin_SET);
    if (!material && !zipped && !gltf && !(isMain && reader != Reader::Other && reader != Reader::Obj))
        return {};
    String bytes(size, '\0');
    const size_t read = size > 0 ? stream.Read(bytes.data(), 1, size) : 0;
    stream.Seek(0, aiOrigin_SET);
    bytes.resize(read);
    if (zipped)
        return CheckZippedCollada(bytes, m_archive);
    if (material)
        return CheckObjMaterialFile(bytes);
    if (gltf)
        return CheckGltfFile(bytes);
    switch (reader) {
    case Reader::Ply:
        return CheckPlyFile(bytes);
    case Reader::Off:
        return CheckOffFile(bytes);
    case Reader::Gltf:
        return CheckGltfFile(bytes);
    case Reader::Fbx:
        return CheckFbxFile(bytes);
    case Reader::Ac3d:
        return CheckAc3dFile(bytes);
    case Reader::X:
        return CheckXFile(bytes);
    case Reader::Bvh:
        return CheckBvhFile(bytes);
    case Reader::X3d:
        return CheckX3dFile(bytes);
    case Reader::Xgl:
        return CheckXglFile(bytes);
    case Reader::OpenGex:
        return CheckOpenGexFile(bytes);
    case Reader::B3d:
        return CheckB3dFile(bytes);
    case Reader::Smd:
        return CheckSmdFile(bytes);
    case Reader::Ase:
        return CheckAseFile(bytes);
    case Reader::Stl:
        return CheckStlFile(bytes);
    default:
        return CheckColladaFile(bytes);
    }
}

Assimp::IOStream* ModelFileGuard::Admit(Assimp::IOSystem& system, Assimp::IOStream* stream, const char* file)
{
    if (!stream)
        return nullptr;
    const String name = file ? file : "";
    const bool isMain = IsSameFileName(name, m_mainName);
    const Reader reader = CurrentReader();
    const String key = std::to_string(int(reader)) + (isMain && m_openMain.empty() ? "main:" : "other:") + name;
    auto found = m_checked.find(key);
    if (found == m_checked.end())
        found = m_checked.emplace(key, Check(reader, isMain, *stream)).first;
    if (!found->second.empty()) {
        if (m_refusal.empty())
            m_refusal = found->second + " (" + name + ")";
        system.Close(stream);
        return nullptr;
    }
    if (isMain && !m_archive.empty()) {
        system.Close(stream);
        stream
            = new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t*>(m_archive.data()), m_archive.size(), false);
    }
    if (!isMain || !m_openMain.empty())
        return stream;
    auto* guarded = new GuardedStream(stream, [this](Assimp::IOStream* closed) { m_openMain.erase(closed); });
    m_openMain.insert(guarded);
    return guarded;
}

bool ReadModelFileWithAssimp(RFModel& model, ModelImportSource& source, const String& mainName)
{
    ModelFileGuard guard(mainName);
    Assimp::Importer importer;
    guard.Watch(importer);
    if (source.FileList) {
        auto* system = new ModelFileIOSystem();
        system->SetOpen([system, &source, &guard](const char* file, const char* mode) {
            return guard.Admit(*system, OpenModelDiskFile(*system, source, file, mode), file);
        });
        importer.SetIOHandler(system);
    } else {
        auto* system = new ModelMemoryIOSystem();
        system->SetExists([&source](const char* file) {
            return source.Resource && FindAuxPathIndex(*source.Resource, file ? file : "") != -1;
        });
        system->SetOpen([system, &source, &guard](const char* file, const char* mode) {
            return guard.Admit(*system, OpenModelMemoryFile(source, file, mode), file);
        });
        importer.SetIOHandler(system);
    }
    // Every split mesh stays addressable by signed 16-bit indices.
    importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, kModelMeshVertexLimit);
    // Packed files can be damaged: Assimp's own check of the scene runs before the steps, some of which stop the
    // process on a scene they cannot handle, and refuses such a scene with its error.
    const aiScene* scene = importer.ReadFile(mainName.c_str(), kModelImportFlags | aiProcess_ValidateDataStructure);
    if (!guard.Refusal().empty() || !scene) {
        QEN::LogWarning(
            "Failed to load model: " + (guard.Refusal().empty() ? String(importer.GetErrorString()) : guard.Refusal()));
        return false;
    }
    ConvertModelScene(model, *scene, source);
    return true;
}

} // namespace OpenGL

extern "C" OpenGL::ModelFileReader qen_model_file_reader()
{
    return &OpenGL::ReadModelFileWithAssimp;
}
