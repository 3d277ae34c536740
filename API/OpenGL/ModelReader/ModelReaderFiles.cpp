// The model reader's file access: Assimp reads the main file and every auxiliary file through an IO system of the
// source's kind, and each file it opens comes through the channel, past the guard's checks. The scene read is
// written as the answer.
#include "API/OpenGL/ModelReader/ModelReader.h"

#include "API/OpenGL/ModelReader/ModelImportChecks.h"
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"

#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <map>
#include <new>
#include <set>

namespace OpenGL {

namespace {

// Accepts exactly these three spellings. Null, a write mode such as "wb" or an update mode such as
// "r+" gives false, and OpenThroughChannel then returns null without asking the channel.
bool IsReadMode(const char* mode)
{
    return mode && (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0);
}

// Reads bytes it holds or that outlive it.
class ModelFileStream final : public Assimp::IOStream {
public:
    // m_bytes is only a view. Holding m_owned keeps a shared buffer alive as long as the stream;
    // when it is null, the bytes must lie in storage that outlives the stream.
    explicit ModelFileStream(const ModelFileChannel::File& file)
        : m_bytes(file.bytes)
        , m_owned(file.owned)
    {
    }
    size_t Read(void* buffer, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        // Counts whole items, as fread does. With 10 bytes, the position at 4, size 4 and count 3,
        // the 6 bytes left hold one item: 1 is returned, the position becomes 8, and the last 2
        // bytes stay unread. The subtraction cannot wrap because m_at never passes the size.
        const size_t items = std::min(count, (m_bytes.size() - m_at) / size);
        // An empty file's bytes lie nowhere: nothing is copied from them.
        if (items == 0)
            return 0;
        std::memcpy(buffer, m_bytes.data() + m_at, items * size);
        m_at += items * size;
        return items;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    // Keeps the position within 0 and the size; a refused seek leaves it where it was. Offsets are
    // unsigned, so aiOrigin_CUR moves only forward, and aiOrigin_END counts back from the end:
    // offset 10 in 100 bytes lands at 90. Comparing with size - m_at, not adding first, keeps a
    // huge offset from wrapping into range.
    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        const size_t size = m_bytes.size();
        size_t target = 0;
        if (origin == aiOrigin_SET && offset <= size)
            target = offset;
        else if (origin == aiOrigin_CUR && offset <= size - m_at)
            target = m_at + offset;
        else if (origin == aiOrigin_END && offset <= size)
            target = size - offset;
        else
            return aiReturn_FAILURE;
        m_at = target;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return m_at; }
    size_t FileSize() const override { return m_bytes.size(); }
    void Flush() override { }

private:
    std::string_view m_bytes;
    std::shared_ptr<const std::string> m_owned;
    size_t m_at = 0;
};

} // namespace

// The caller owns the stream returned and gives it up through the Close of its IO system.
Assimp::IOStream* NewModelFileStream(const ModelFileChannel::File& file)
{
    return new ModelFileStream(file);
}

// ---- Assimp's IO systems ----

bool ModelFileIOSystem::Exists(const char* file) const
{
    // Calling an empty std::function throws, so before SetExists has run the answer is simply
    // false.
    return m_exists && m_exists(file);
}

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
    // The virtual destructor makes this work for a GuardedStream too: deleting it reports the
    // close to the guard and frees the stream inside.
    delete stream;
}

// ---- What Assimp's readers are given ----

namespace {

// A main file's stream, reporting when the reader is done with it.
class GuardedStream final : public Assimp::IOStream {
public:
    // Takes ownership of inner, and runs closed once, from the destructor.
    GuardedStream(Assimp::IOStream* inner, std::function<void(Assimp::IOStream*)> closed)
        : m_inner(inner)
        , m_closed(std::move(closed))
    {
    }
    ~GuardedStream() override
    {
        // The pointer passed here serves as a key to forget. The object is already being
        // destroyed, so the callback must not read through it.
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

// Compares whole words of a space-separated list, so "ac" is not found in a list that holds only
// "ac3d". A null list holds nothing.
bool HasExtension(const char* list, std::string_view extension)
{
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        // After the last space find gives npos, which the minimum turns into the end of the list.
        const size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == extension)
            return true;
        // The extra one skips the space; the last word has none after it, and the bound keeps the
        // prefix within the view.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

} // namespace

// Gives Other until a reader is chosen, so files opened by probes count as Other. An index of 0 or
// more can come only from a set importer, which makes the next dereference valid.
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
    if (HasExtension(reader->mFileExtensions, "fbx"))
        return Reader::Fbx;
    if (HasExtension(reader->mFileExtensions, "ac"))
        return Reader::Ac3d;
    if (HasExtension(reader->mFileExtensions, "x"))
        return Reader::X;
    if (HasExtension(reader->mFileExtensions, "bvh"))
        return Reader::Bvh;
    // A kind added here needs its own case in Check, whose default branch treats the file as
    // COLLADA.
    const std::pair<const char*, Reader> others[]
        = { { "ogex", Reader::OpenGex }, { "smd", Reader::Smd }, { "ase", Reader::Ase } };
    for (const auto& [extension, kind] : others)
        if (HasExtension(reader->mFileExtensions, extension))
            return kind;
    return Reader::Other;
}

// Returns the fault, or an empty string when the file may be opened. Whatever it reads, it leaves
// the stream at the start, where the reader expects it.
std::string ModelFileGuard::Check(Reader reader, bool isMain, Assimp::IOStream& stream)
{
    const size_t size = stream.FileSize();
    // Comes first because the whole file may be copied into memory below.
    if (uint64_t(size) > uint64_t(kModelFileByteLimit))
        return "the file takes more than " + std::to_string(kModelFileByteLimit) + " bytes";
    // The OBJ reader opens its material libraries while it reads the main file, under any name, the main one too.
    const bool material = reader == Reader::Obj && !m_openMain.empty();
    // A main file that is a zip archive is read through its own archive reader by whichever reader tries it, the
    // readers' probes before any is chosen included.
    char signature[64] = {};
    const size_t head = isMain && !material ? stream.Read(signature, 1, std::min<size_t>(size, sizeof signature)) : 0;
    const bool zipped = head >= 4 && std::memcmp(signature, "PK\x03\x04", 4) == 0;
    if (isMain)
        stream.Seek(0, aiOrigin_SET);
    // Only OBJ material libraries, zipped main files and main files of a reader with its own check
    // are read in full. Others pass on size alone: a main file during a probe, an OBJ main file,
    // or a texture a COLLADA file names.
    if (!material && !zipped && !(isMain && reader != Reader::Other && reader != Reader::Obj))
        return {};
    std::string bytes(size, '\0');
    const size_t read = size > 0 ? stream.Read(bytes.data(), 1, size) : 0;
    stream.Seek(0, aiOrigin_SET);
    bytes.resize(read);
    // Tested before the reader, since an archive is handled alike whichever reader opens it. The
    // check also fills m_archive, which Admit hands out in place of the file.
    if (zipped)
        return CheckZippedCollada(bytes, m_archive);
    if (material)
        return CheckObjMaterialFile(bytes);
    switch (reader) {
    case Reader::Ply:
        return CheckPlyFile(bytes);
    case Reader::Off:
        return CheckOffFile(bytes);
    case Reader::Fbx:
        return CheckFbxFile(bytes);
    case Reader::Ac3d:
        return CheckAc3dFile(bytes);
    case Reader::X:
        return CheckXFile(bytes);
    case Reader::Bvh:
        return CheckBvhFile(bytes);
    case Reader::OpenGex:
        return CheckOpenGexFile(bytes);
    case Reader::Smd:
        return CheckSmdFile(bytes);
    case Reader::Ase:
        return CheckAseFile(bytes);
    // Only Collada gets here: Other and Obj main files have already returned.
    default:
        return CheckColladaFile(bytes);
    }
}

void ModelFileGuard::Refuse(const std::string& fault, const std::string& file)
{
    // The first fault is the cause; later ones may only follow from it. An empty fault means no
    // refusal, so callers must pass a text.
    if (m_refusal.fault.empty())
        m_refusal = { fault, file };
}

void ModelFileGuard::RefuseTooLarge(const char* file)
{
    Refuse("the file takes more than " + std::to_string(kModelFileByteLimit) + " bytes", file ? file : "");
}

// Takes over the stream: it is returned, wrapped, replaced or closed, and the caller must use only
// the result.
Assimp::IOStream* ModelFileGuard::Admit(
    Assimp::IOSystem& system, Assimp::IOStream* stream, const char* file, bool isMain)
{
    if (!stream)
        return nullptr;
    const std::string name = file ? file : "";
    const Reader reader = CurrentReader();
    // One verdict per reader, role and name. A probe stores "0main:a.ply" and the chosen PLY
    // reader looks up "1main:a.ply", so the probe's lighter check is not reused. An OBJ file
    // naming itself as its material library gets "3other:a.obj" and is checked as one.
    const std::string key = std::to_string(int(reader)) + (isMain && m_openMain.empty() ? "main:" : "other:") + name;
    auto found = m_checked.find(key);
    if (found == m_checked.end())
        found = m_checked.emplace(key, Check(reader, isMain, *stream)).first;
    if (!found->second.empty()) {
        Refuse(found->second, name);
        system.Close(stream);
        return nullptr;
    }
    if (isMain && !m_archive.empty()) {
        system.Close(stream);
        // The false leaves the bytes with m_archive, which must stay unchanged while this stream
        // is open.
        stream
            = new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t*>(m_archive.data()), m_archive.size(), false);
    }
    // Only a main file opened while no other is tracked gets wrapped, so m_openMain holds at most
    // one stream.
    if (!isMain || !m_openMain.empty())
        return stream;
    auto* guarded = new GuardedStream(stream, [this](Assimp::IOStream* closed) { m_openMain.erase(closed); });
    m_openMain.insert(guarded);
    return guarded;
}

namespace {

// Opens a file through the channel for the guard.
Assimp::IOStream* OpenThroughChannel(
    Assimp::IOSystem& system, ModelFileChannel& files, ModelFileGuard& guard, const char* file, const char* mode)
{
    if (!IsReadMode(mode))
        return nullptr;
    const std::string name = file ? file : "";
    const ModelFileChannel::File opened = files.Open(name, mode);
    if (opened.status == ModelFileChannel::Opened::TooLarge) {
        // Recorded as a refusal, so the read fails even if the reader carries on without the file.
        // A missing file just gives null, and the reader decides what that means.
        guard.RefuseTooLarge(file);
        return nullptr;
    }
    if (opened.status != ModelFileChannel::Opened::File)
        return nullptr;
    return guard.Admit(system, NewModelFileStream(opened), file, opened.isMain);
}

} // namespace

bool ReadModelAnswer(const std::string& mainName, ModelSourceKind kind, ModelFileChannel& files, std::string& answer,
    ModelReadFailure& failure)
{
    // Declared before the importer and so destroyed after it, which the callbacks holding a
    // reference to the guard depend on.
    ModelFileGuard guard;
    Assimp::Importer importer;
    guard.Watch(importer);
    auto exists = [&files](const char* file) { return files.Exists(file ? file : ""); };
    if (kind == ModelSourceKind::Disk) {
        auto* system = new ModelFileIOSystem();
        system->SetExists(exists);
        system->SetOpen([system, &files, &guard](const char* file, const char* mode) {
            return OpenThroughChannel(*system, files, guard, file, mode);
        });
        // The importer now owns the system and deletes it. The callback's plain pointer to it
        // stays valid because the system itself holds that callback.
        importer.SetIOHandler(system);
    } else {
        auto* system = new ModelMemoryIOSystem();
        system->SetExists(exists);
        system->SetOpen([system, &files, &guard](const char* file, const char* mode) {
            return OpenThroughChannel(*system, files, guard, file, mode);
        });
        importer.SetIOHandler(system);
    }
    // Every split mesh stays addressable by signed 16-bit indices.
    importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, kModelMeshVertexLimit);
    // Packed files can be damaged: Assimp's own check of the scene runs before the steps, some of which stop the
    // process on a scene they cannot handle, and refuses such a scene with its error.
    const aiScene* scene = importer.ReadFile(mainName.c_str(), kModelImportFlags | aiProcess_ValidateDataStructure);
    // Looked at before the scene: a reader may still produce one after an auxiliary file was
    // refused, and without a scene Assimp's own error would hide the real cause.
    if (!guard.Refusal().fault.empty()) {
        failure = guard.Refusal();
        return false;
    }
    if (!scene) {
        failure = { importer.GetErrorString(), mainName };
        return false;
    }
    // The scene belongs to the importer, so it has to be written out before this function returns.
    std::string fault = WriteModelAnswer(*scene, answer);
    if (!fault.empty()) {
        failure = { std::move(fault), mainName };
        return false;
    }
    return true;
}

} // namespace OpenGL
